#!/usr/bin/env bash
# Fails, listing them, when C or C++ sources differ from what clang-format makes of them
# under the project's .clang-format. Checks the git tree it is run in, or the folder given
# as the first argument (any copy of the sources). CLANG_FORMAT names another binary.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
clang_format=${CLANG_FORMAT:-clang-format}
cd "$root"
command -v "$clang_format" >/dev/null || { echo "check-format: $clang_format not found" >&2; exit 2; }
[ -f .clang-format ] || { echo "check-format: no .clang-format in $root" >&2; exit 2; }

list_sources() {
  local folders=(lib src tests bench fuzz tools)
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}" "${folders[@]/%//*.c}"
  else
    find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 \
      2>/dev/null || true
  fi
}

# One clang-format per file, as many at once as there are processors; each prints the
# name of a file that differs.
differing=$(list_sources | xargs -0 -r -n 1 -P "$(nproc)" sh -c \
  '"$1" --style=file "$2" | cmp -s - "$2" || echo "$2"' check "$clang_format" | sort)
if [ -n "$differing" ]; then
  echo "These files differ from clang-format (run: clang-format -i FILE...):"
  echo "$differing" | sed 's/^/  /'
  exit 1
fi
echo "check-format: every source follows .clang-format"
