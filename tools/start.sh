#!/usr/bin/env bash
# Sets up, builds and starts Kelvane on a fresh Debian 12.
#
# The program needs a display. When the user's backup root holds no backup, a demo home
# with three generated backups (both manifest kinds, one of a modern phone) is written into
# build/demo-home
# and the program is started with HOME pointing at it, so there is something to look at.
# BUILD_DIR names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/setup-deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build"

# The user guide shows pictures of the program itself, which a test takes from the build
# (on a virtual display of its own) once per build folder.
if [ ! -f "$build/bin/Help/images/backup-list.png" ]; then
  ctest --test-dir "$build" -R '^Guide\.TakesItsPicturesFromTheProgram$' > /dev/null ||
    echo "The user guide's pictures could not be taken; the guide opens without them." >&2
fi

# Setting up and building work anywhere; only the program itself needs a display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Kelvane is a desktop program and needs a display, but neither DISPLAY nor
WAYLAND_DISPLAY is set. It has been set up and built; start it from a desktop
session, or under a virtual display:

    xvfb-run -a ./tools/start.sh
MSG
  exit 1
fi

# True when the folder holds at least one backup: a subfolder (or a link to one) with a
# manifest.
has_backup() {
  local root=$1 entry
  [ -d "$root" ] || return 1
  shopt -s nullglob dotglob
  for entry in "$root"/*/; do
    if [ -f "$entry/Manifest.mbdb" ] || [ -f "$entry/Manifest.db" ]; then
      shopt -u nullglob dotglob
      return 0
    fi
  done
  shopt -u nullglob dotglob
  return 1
}

backup_root="$HOME/Library/Application Support/MobileSync/Backup"
if has_backup "$backup_root"; then
  exec "$build/bin/kelvane"
fi

demo_home="$(pwd)/$build/demo-home"
if ! has_backup "$demo_home/Library/Application Support/MobileSync/Backup"; then
  echo "No device backup found in $backup_root."
  echo "Writing three demo backups into $demo_home ..."
  "$build/bin/kelvane-demo-backup" "$demo_home"
fi
echo "Starting Kelvane on the demo backups (HOME=$demo_home)."
echo "Your own backups will be listed once $backup_root holds one."
# The X server's cookie is found through HOME unless XAUTHORITY names it.
if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
  export XAUTHORITY="$HOME/.Xauthority"
fi
HOME="$demo_home" exec "$build/bin/kelvane"
