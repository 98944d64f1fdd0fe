#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config git
  libwxgtk3.2-dev libgtk-3-dev libplist-dev libsqlite3-dev zlib1g-dev libgcrypt20-dev libexpat1-dev
  libcurl4-openssl-dev libheif-dev libturbojpeg0-dev libexif-dev libgtest-dev libgmock-dev libbenchmark-dev gettext
  libcli11-dev nlohmann-json3-dev libical-dev
  xvfb xauth sqlite3 clang clang-format ccache fonts-noto-cjk fonts-dejavu-core
  python3-vobject python3-icalendar librsvg2-bin help2man file dpkg-dev lintian desktop-file-utils appstream bash-completion zsh fish
  chromium fonts-noto-color-emoji)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
