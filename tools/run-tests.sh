#!/usr/bin/env bash
# Builds everything and runs every test; then builds the library, the program and their
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer (build type Asan, in a
# folder of its own) and runs those; then builds the library suite under ThreadSanitizer
# (build type Tsan) and runs it, one shard per core side by side; then checks that the
# sources follow .clang-format. Every step runs even when an earlier one failed; the
# script fails when any did.
#
# BUILD_DIR, ASAN_BUILD_DIR and TSAN_BUILD_DIR name other build folders; BUILD_TYPE another
# build type for the first build; SKIP_ASAN=1, SKIP_TSAN=1 and SKIP_FORMAT=1 leave those
# steps out.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
asan_build=${ASAN_BUILD_DIR:-build-asan}
tsan_build=${TSAN_BUILD_DIR:-build-tsan}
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

# The library suite only: the program's tests start no threads of the library's beyond
# those. A shard's output is shown when it fails (a sanitizer report fails it).
tsan_library_tests() {
  local folder=$1 status=0 i
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DKELVANE_BENCH=OFF &&
    cmake --build "$folder" -j "$jobs" --target quarn_tests || return 1
  local pids=()
  for ((i = 0; i < jobs; i++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i \
      TSAN_OPTIONS="suppressions=$PWD/tools/tsan-suppressions.txt" \
      "$folder/bin/quarn_tests" >"$folder/shard-$i.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { status=1; cat "$folder/shard-$i.log"; }
  done
  [ $status -eq 0 ] && echo "library suite passed under ThreadSanitizer ($jobs shards)"
  return $status
}

echo "== Build and tests ($build)"
build_and_test "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" || failed+=("tests")

if [ "${SKIP_ASAN:-0}" != 1 ]; then
  echo "== Build and tests under ASan+UBSan ($asan_build)"
  build_and_test "$asan_build" -DCMAKE_BUILD_TYPE=Asan -DKELVANE_BENCH=OFF ||
    failed+=("sanitizer tests")
fi

if [ "${SKIP_TSAN:-0}" != 1 ]; then
  echo "== Library tests under TSan ($tsan_build)"
  tsan_library_tests "$tsan_build" || failed+=("thread sanitizer tests")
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
