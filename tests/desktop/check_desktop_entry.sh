#!/usr/bin/env bash
# The menu entry and the AppStream description pass their validators, the entry speaks
# every interface language the program has a catalogue for, and the icon exists at every
# hicolor size with those pixel dimensions.
set -uo pipefail
source_dir=$1  # packaging/
build_dir=$2   # the build's packaging/
po_dir=$3      # resources/Language
entry=$source_dir/com.tarvix.kelvane.desktop
metainfo=$build_dir/com.tarvix.kelvane.metainfo.xml
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skipped=()

if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
else
  skipped+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"
else
  skipped+=(appstreamcli)
fi

grep -qx 'Exec=kelvane %f' "$entry" || fail "the entry does not start kelvane on a folder"
for po in "$po_dir"/*.po; do
  lang=$(basename "$po" .po)
  for key in Name GenericName Comment; do
    grep -q "^$key\[$lang\]=." "$entry" || fail "no $key[$lang] in the entry"
  done
  grep -q "<summary xml:lang=\"$lang\">" "$metainfo" || fail "no $lang summary in the metainfo"
done
# Each screenshot of the description is one of the user guide's (which the program's own
# test takes at build time).
for shot in $(grep -o 'screenshots/[a-z-]*\.png' "$metainfo" | sed 's|screenshots/||'); do
  grep -q "src=\"images/$shot\"" "$source_dir/../resources/Help/index.html" ||
    fail "screenshot $shot is not the guide's"
done

# The PNG header holds the width and height as two big-endian 32-bit numbers at byte 16.
for size in 16 22 24 32 48 64 128 256 512; do
  png=$build_dir/icons/${size}x${size}/com.tarvix.kelvane.png
  [ -f "$png" ] || { fail "no ${size}x${size} icon"; continue; }
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$dims" = "$size $size" ] || fail "the ${size}x${size} icon is $dims"
done

[ $failures -eq 0 ] || exit 1
if [ ${#skipped[@]} -gt 0 ]; then
  echo "${skipped[*]} not installed (tools/setup-deps.sh installs them); skipped"
  exit 77
fi
echo "menu entry, AppStream description and icons are valid"
