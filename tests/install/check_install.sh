#!/usr/bin/env bash
# Installs a build into a fresh folder, checks that the folder holds the program and its
# files and nothing of the tests, then starts the installed program on a virtual display
# for a few seconds: it must still be running then, and have made its per-user folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/Kelvane
cmake --install "$build" --prefix "$dir" >/dev/null

status=0
for file in kelvane kelvane-cli libquarn.so option.cfg template.html Themes/face.xml Themes/default.zip; do
  [ -f "$dir/$file" ] || { echo "missing: $file"; status=1; }
done
for lang in de fr it ja zh_CN zh_TW; do
  for folder in Language Themes; do
    [ -f "$dir/$folder/$lang/LC_MESSAGES/language.mo" ] ||
      { echo "missing: $folder/$lang catalogue"; status=1; }
  done
done
extra=$(cd "$dir" && find . -type f \( -name '*test*' -o -name '*bench*' -o \( -name 'kelvane-*' ! -name kelvane-cli \) \
  -o -name '*_lists' -o -name theme_gen \))
[ -z "$extra" ] || { echo "not part of the program: $extra"; status=1; }
library=$(ldd "$dir/kelvane" | awk '$1 == "libquarn.so" { print $3 }')
[ "$library" = "$dir/libquarn.so" ] ||
  { echo "the program finds libquarn.so at '$library', not beside itself"; status=1; }
# The command-line tool runs from the folder without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$dir/kelvane-cli" --help >/dev/null ||
  { echo "the installed kelvane-cli does not run"; status=1; }
[ $status -eq 0 ] || exit $status

mkdir -p "$work/home"
set +e
HOME=$work/home XDG_DATA_HOME=$work/home/data ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 1600x1200x24" timeout 5 "$dir/kelvane"
ran=$?
set -e
if [ $ran -ne 124 ]; then
  echo "the installed program ended early (status $ran)"
  exit 1
fi
[ -f "$work/home/data/com.tarvix.kelvane/language.txt" ] ||
  { echo "the installed program did not start up (no language.txt)"; exit 1; }
echo "installed folder runs: $(cd "$dir" && find . -type f | wc -l) files"
