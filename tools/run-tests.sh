#!/usr/bin/env bash
# Builds everything and runs every test; window tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake --build "$build" -j "$(nproc)"
if [ -n "${DISPLAY:-}" ]; then
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
else
  xvfb-run -a -s "-screen 0 1600x1200x24" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
