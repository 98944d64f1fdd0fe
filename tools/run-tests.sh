#!/usr/bin/env bash
# Builds everything and runs every test; then builds the library, the program and their
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer (build type Asan, in a
# folder of its own) and runs those; then checks that the sources follow .clang-format.
# Every step runs even when an earlier one failed; the script fails when any did.
#
# BUILD_DIR and ASAN_BUILD_DIR name other build folders; BUILD_TYPE another build type for
# the first build; SKIP_ASAN=1 and SKIP_FORMAT=1 leave those steps out.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
asan_build=${ASAN_BUILD_DIR:-build-asan}
jobs=$(nproc)
failed=()

# Each window test starts its own virtual X server, so ctest needs no display of its own.
build_and_test() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja "$@" &&
    cmake --build "$folder" -j "$jobs" &&
    ctest --test-dir "$folder" --output-on-failure -j "$jobs"
}

echo "== Build and tests ($build)"
build_and_test "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" || failed+=("tests")

if [ "${SKIP_ASAN:-0}" != 1 ]; then
  echo "== Build and tests under ASan+UBSan ($asan_build)"
  build_and_test "$asan_build" -DCMAKE_BUILD_TYPE=Asan -DKELVANE_BENCH=OFF ||
    failed+=("sanitizer tests")
fi

if [ "${SKIP_FORMAT:-0}" != 1 ]; then
  echo "== Format"
  ./tools/check-format.sh || failed+=("format")
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All steps passed."
