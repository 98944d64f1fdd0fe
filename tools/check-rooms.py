#!/usr/bin/env python3
"""Checks that every include between rooms goes down the layering below, so that a cycle
between rooms fails the tests instead of hiding behind a flat include path.

Each room may include its own files and those of the rooms listed after it; the boundary's
public header (service/service.h) carries the record types every room of the library
shares and may be included anywhere. Includes in angle brackets count too when they name a
room, as does every file in a room's subfolders."""
import os
import re
import sys

# Highest room first; a room sees only the rooms it names. lib/recovery is kept for the
# recovery engine, which arrives in its own room between the kinds and the base.
LAYERS = {
    "lib/service": ["lib/kinds", "lib/recovery", "lib/manifest", "lib/protection", "lib/base"],
    "lib/kinds": ["lib/recovery", "lib/manifest", "lib/protection", "lib/base"],
    "lib/recovery": ["lib/base"],
    "lib/manifest": ["lib/protection", "lib/base"],
    "lib/protection": ["lib/base"],
    "lib/base": [],
    "src/shell": ["src/window/content", "src/window/base", "src/export", "src/bridge",
                  "src/picture", "src/common", "lib/service", "lib/base"],
    "src/cli": ["src/export", "src/bridge", "src/picture", "src/common", "lib/service",
                "lib/base"],
    "src/window/content": ["src/window/base", "src/export", "src/bridge", "src/picture",
                           "src/common", "lib/service", "lib/base"],
    "src/window/base": ["src/bridge", "src/picture", "src/common", "lib/service", "lib/base"],
    "src/export": ["src/bridge", "src/picture", "src/common", "lib/service", "lib/base"],
    "src/bridge": ["src/picture", "src/common", "lib/service", "lib/base"],
    "src/picture": ["src/common", "lib/base"],
    "src/common": ["lib/base"],
}
SHARED = {"service/service.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
# The first folder of an include that points into a room ("kinds/contact.h").
ROOM_NAMES = {room.split("/")[1] for room in LAYERS}


def room_of_path(path):
    """The deepest room holding path ("lib/kinds/x.h"), or None."""
    best = None
    for room in LAYERS:
        if path.startswith(room + "/") and (best is None or len(room) > len(best)):
            best = room
    return best


def room_of(root, header):
    for top in ("lib", "src"):
        if os.path.exists(os.path.join(root, top, header)):
            return room_of_path(top + "/" + header)
    return None


def room_files(root, room):
    """Every source file of room, its subfolders included but not rooms nested in it."""
    folder = os.path.join(root, room)
    for parent, folders, names in os.walk(folder):
        relative = os.path.relpath(parent, root).replace(os.sep, "/")
        folders[:] = sorted(f for f in folders if relative + "/" + f not in LAYERS)
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield relative + "/" + name


def include_faults(root, room, below, path):
    faults = []
    text = open(os.path.join(root, path), encoding="utf-8").read()
    for bracket, header in INCLUDE.findall(text):
        names_room = header.split("/")[0] in ROOM_NAMES and "/" in header
        if header in SHARED or (bracket == "<" and not names_room):
            continue
        target = room_of(root, header)
        if target is None and names_room:
            faults.append("%s: \"%s\" names no file of a room" % (path, header))
        elif target is None and "/" not in header:
            faults.append("%s: \"%s\" names no room" % (path, header))
        elif target not in (None, room) and target not in below:
            faults.append("%s includes %s (%s)" % (path, header, target))
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(__file__))
    faults = []
    for room, below in LAYERS.items():
        for path in room_files(root, room):
            faults.extend(include_faults(root, room, below, path))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
