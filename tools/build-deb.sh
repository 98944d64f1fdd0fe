#!/usr/bin/env bash
# Builds the Debian package kelvane_<version>_<arch>.deb: a release build with Debian's
# hardening flags in build-deb/ (BUILD_DIR names another), the user guide's pictures taken
# from the program by its test (on a virtual display of its own, Xvfb), packed by CPack
# into build-deb/package/, then checked by lintian (which fails the script on an error).
# Install it with: sudo apt install ./build-deb/package/kelvane_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor flags (_FORTIFY_SOURCE) go with the compiler's.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=ON -DKELVANE_BENCH=OFF
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -R '^Guide\.' --output-on-failure
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$(pwd)/package")
deb=$(ls "$build"/package/kelvane_*.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
echo "$deb"
