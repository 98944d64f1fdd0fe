#!/usr/bin/env bash
# Builds the Debian package from this build, unpacks it into a temporary root and runs
# what it holds from there: kelvane-cli --version, a list, a dump and an export of demo
# backups, and kelvane on a virtual display. Skipped where dpkg-deb is missing.
set -euo pipefail
build=$1
demo=$2
version=$3
if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
  echo "dpkg-deb or cpack is not installed; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$work/package/kelvane_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $(basename "$deb"): $(ls "$work/package")"; exit 1; }
for field in Section:utils Priority:optional; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] || { echo "not $field"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *libwxgtk3.2*libplist*|*libplist*libwxgtk3.2*) ;; *)
  echo "the dependencies were not computed from the binaries: $depends"; exit 1 ;; esac
root=$work/root
dpkg-deb -x "$deb" "$root"
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || { echo "files outside /usr: $outside"; exit 1; }
[ -f "$root/usr/share/doc/kelvane/copyright" ] && gzip -t "$root/usr/share/doc/kelvane/changelog.gz" ||
  { echo "no copyright or changelog"; exit 1; }
# Debian's zsh reads completions from vendor-completions, not site-functions.
[ -f "$root/usr/share/zsh/vendor-completions/_kelvane-cli" ] || { echo "no zsh completion"; exit 1; }

run() { env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 HOME="$work/home" \
  XDG_DATA_HOME="$work/home/data" "$@"; }
cli=$root/usr/bin/kelvane-cli
[ "$(run "$cli" --version)" = "kelvane-cli $version" ] || { echo "kelvane-cli --version is wrong"; exit 1; }
library=$(ldd "$cli" | awk '$1 == "libquarn.so" { print $3 }')
[ "$(realpath "$library")" = "$root/usr/lib/kelvane/libquarn.so" ] ||
  { echo "kelvane-cli finds libquarn.so at '$library'"; exit 1; }

ASAN_OPTIONS=detect_leaks=0 "$demo" "$work/home" >/dev/null
[ "$(run "$cli" list --quiet | grep -c .)" -ge 3 ] || { echo "the demo backups are not listed"; exit 1; }
run "$cli" dump 1 contacts --format vcf --quiet >"$work/contacts.vcf"
grep -q '^BEGIN:VCARD' "$work/contacts.vcf" || { echo "the dump holds no contact"; exit 1; }
# The export's reports come from the packaged template (share/kelvane/template.html).
run "$cli" export 1 --to "$work/out" notes --quiet
grep -q '<html' "$work/out/Notes.html" || { echo "the export wrote no report"; exit 1; }

set +e
HOME=$work/home XDG_DATA_HOME=$work/home/data ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1600x1200x24" timeout 5 "$root/usr/bin/kelvane"
ran=$?
set -e
[ $ran -eq 124 ] || { echo "the packaged program ended early (status $ran)"; exit 1; }
[ -f "$work/home/data/com.tarvix.kelvane/language.txt" ] ||
  { echo "the packaged program did not start up"; exit 1; }
echo "$(basename "$deb") unpacks and runs: $(cd "$root" && find . -type f | wc -l) files"
