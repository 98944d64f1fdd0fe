#!/usr/bin/env bash
# Installs a build into a fresh prefix, checks that it holds the programs, the library, the
# program's files and the desktop files where the file-system hierarchy puts them, and
# nothing of the tests; then starts the installed program on a virtual display for a few
# seconds: it must still be running then, and have made its per-user folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/usr
cmake --install "$build" --prefix "$dir" >/dev/null
data=share/kelvane

status=0
for file in bin/kelvane bin/kelvane-cli lib/kelvane/libquarn.so $data/option.cfg $data/template.html \
  $data/Themes/face.xml $data/Themes/default.zip $data/Help/index.html \
  $data/Help/images/backup-list.png $data/Help/images/browse-contacts.png \
  share/applications/com.tarvix.kelvane.desktop share/metainfo/com.tarvix.kelvane.metainfo.xml \
  share/icons/hicolor/scalable/apps/com.tarvix.kelvane.svg \
  share/man/man1/kelvane.1.gz share/man/man1/kelvane-cli.1.gz \
  share/bash-completion/completions/kelvane-cli share/zsh/vendor-completions/_kelvane-cli \
  share/fish/vendor_completions.d/kelvane-cli.fish share/doc/kelvane/copyright \
  share/doc/kelvane/changelog.gz share/doc/kelvane/records.schema.json; do
  [ -f "$dir/$file" ] || { echo "missing: $file"; status=1; }
done
for size in 16 22 24 32 48 64 128 256 512; do
  [ -f "$dir/share/icons/hicolor/${size}x${size}/apps/com.tarvix.kelvane.png" ] ||
    { echo "missing: the ${size}x${size} icon"; status=1; }
done
for lang in de fr it ja zh_CN zh_TW; do
  for folder in Language Themes; do
    [ -f "$dir/$data/$folder/$lang/LC_MESSAGES/language.mo" ] ||
      { echo "missing: $folder/$lang catalogue"; status=1; }
  done
done
# Only the two programs are executables; nothing is a test, benchmark, tool or fixture.
extra=$(cd "$dir" && find . -type f \( -name '*test*' -o -name '*bench*' -o -name '*fuzz*' \
  -o -name '*_lists' -o -name theme_gen -o -name cli_docs -o -name '*demo*' -o \( -name '*.json' ! -name records.schema.json \) \
  -o \( -perm -u+x ! -path ./bin/kelvane ! -path ./bin/kelvane-cli ! -name '*.so' \) \))
[ -z "$extra" ] || { echo "not part of the program: $extra"; status=1; }
for program in kelvane kelvane-cli; do
  library=$(ldd "$dir/bin/$program" | awk '$1 == "libquarn.so" { print $3 }')
  [ "$(realpath "$library")" = "$dir/lib/kelvane/libquarn.so" ] ||
    { echo "$program finds libquarn.so at '$library', not in lib/kelvane"; status=1; }
done
# The command-line tool runs from the prefix without a display.
env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 "$dir/bin/kelvane-cli" --help >/dev/null ||
  { echo "the installed kelvane-cli does not run"; status=1; }
[ $status -eq 0 ] || exit $status

mkdir -p "$work/home"
set +e
HOME=$work/home XDG_DATA_HOME=$work/home/data ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1600x1200x24" timeout 5 "$dir/bin/kelvane"
ran=$?
set -e
if [ $ran -ne 124 ]; then
  echo "the installed program ended early (status $ran)"
  exit 1
fi
[ -f "$work/home/data/com.tarvix.kelvane/language.txt" ] ||
  { echo "the installed program did not start up (no language.txt)"; exit 1; }
echo "installed prefix runs: $(cd "$dir" && find . -type f | wc -l) files"
