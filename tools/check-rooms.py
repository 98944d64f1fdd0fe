#!/usr/bin/env python3
"""Checks that every include between rooms goes down the layering below, so that a cycle
between rooms fails the tests instead of hiding behind a flat include path.

Each room may include its own files and those of the rooms listed after it; the boundary's
public header (service/service.h) carries the record types every room of the library
shares and may be included anywhere."""
import os
import re
import sys

# Highest room first; a room sees only the rooms it names.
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
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(root, header):
    for top in ("lib", "src"):
        if os.path.exists(os.path.join(root, top, header)):
            return top + "/" + os.path.dirname(header)
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(__file__))
    faults = []
    for room, below in LAYERS.items():
        folder = os.path.join(root, room)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cpp")):
                continue
            text = open(os.path.join(folder, name), encoding="utf-8").read()
            for header in INCLUDE.findall(text):
                if header in SHARED:
                    continue
                target = room_of(root, header)
                if target is None and "/" not in header:
                    faults.append("%s/%s: \"%s\" names no room" % (room, name, header))
                elif target not in (None, room) and target not in below:
                    faults.append("%s/%s includes %s (%s)" % (room, name, header, target))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
