#!/usr/bin/env bash
# Builds everything and runs every test; then builds the library, the program and their
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer (build type Asan, in a
# folder of its own) and runs those; then builds the library suite under ThreadSanitizer
# (build type Tsan) and runs it, one shard per core side by side; then builds every fuzz
# target with clang and runs each for 30 seconds on its corpus; then checks that the
# sources follow .clang-format. Warnings fail the builds (-Werror). Every step runs even
# when an earlier one failed; the script fails when any did, and says how long each step
# took.
#
# BUILD_DIR, ASAN_BUILD_DIR, TSAN_BUILD_DIR and FUZZ_BUILD_DIR name other build folders;
# BUILD_TYPE another build type for the first build; FUZZ_SECONDS another time per fuzz
# target; SKIP_ASAN=1, SKIP_TSAN=1, SKIP_FUZZ=1 and SKIP_FORMAT=1 leave those steps out.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
asan_build=${ASAN_BUILD_DIR:-build-asan}
tsan_build=${TSAN_BUILD_DIR:-build-tsan}
fuzz_build=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc)
failed=()
times=()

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

# Each target starts from its corpus in tests/data (read only; none for a target without
# one) and writes what it finds into a scratch corpus and its findings into artifacts/,
# both in the fuzz build folder. A crash, a leak, undefined behaviour or one input running
# longer than 25 seconds fails the step; the log of a failing target is shown.
fuzz_all() {
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DKELVANE_FUZZ=ON \
    -DKELVANE_TESTS=OFF -DKELVANE_BENCH=OFF &&
    cmake --build "$fuzz_build" -j "$jobs" --target fuzzers || return 1
  local status=0 target name corpus
  mkdir -p "$fuzz_build/artifacts"
  for target in "$fuzz_build"/bin/*_fuzzer; do
    name=$(basename "$target" _fuzzer)
    corpus=()
    [ -d "tests/data/${name}_corpus" ] && corpus=("tests/data/${name}_corpus")
    mkdir -p "$fuzz_build/corpus/$name"
    if "$target" -max_total_time="$fuzz_seconds" -timeout=25 \
      -artifact_prefix="$fuzz_build/artifacts/${name}-" "$fuzz_build/corpus/$name" \
      "${corpus[@]}" >"$fuzz_build/$name.log" 2>&1; then
      echo "$(basename "$target"): $(grep -o 'Done [0-9]* runs in [0-9]* second' \
        "$fuzz_build/$name.log" | tail -n 1)s, no finding"
    else
      echo "$(basename "$target"): FAILED" >&2
      tail -n 60 "$fuzz_build/$name.log" >&2
      status=1
    fi
  done
  return $status
}

# Runs one step, noting its time and whether it failed.
step() {
  local name=$1
  shift
  echo "== $name"
  local start=$SECONDS
  "$@" || failed+=("$name")
  times+=("$name: $((SECONDS - start)) s")
}

step "tests ($build)" build_and_test "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"

if [ "${SKIP_ASAN:-0}" != 1 ]; then
  step "sanitizer tests ($asan_build)" build_and_test "$asan_build" -DCMAKE_BUILD_TYPE=Asan \
    -DKELVANE_BENCH=OFF
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  step "fuzz targets ($fuzz_build)" fuzz_all
fi

if [ "${SKIP_TSAN:-0}" != 1 ]; then
  step "thread sanitizer tests ($tsan_build)" tsan_library_tests "$tsan_build"
fi

if [ "${SKIP_FORMAT:-0}" != 1 ]; then
  step "format" ./tools/check-format.sh
fi

echo "== Times"
printf '  %s\n' "${times[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All steps passed."
