#!/usr/bin/env python3
"""Runs the room check on small trees, one per way an include can break the layering,
and on one that holds to it."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

# (case, file written, its text, whether the check must fail)
CASES = [
    ("quoted include down the layers", "src/bridge/a.cpp", '#include "base/x.h"\n', False),
    ("system header in angle brackets", "src/bridge/a.cpp", "#include <string>\n", False),
    ("angle brackets up the layers", "src/bridge/a.cpp", "#include <kinds/k.h>\n", True),
    ("quoted include up the layers", "src/bridge/a.cpp", '#include "kinds/k.h"\n', True),
    ("a room header that exists nowhere", "src/bridge/a.cpp", '#include "base/none.h"\n',
     True),
    ("a subfolder of a room", "src/bridge/deep/a.cpp", '#include "kinds/k.h"\n', True),
]


def run(path, text):
    with tempfile.TemporaryDirectory() as root:
        for name, body in (("lib/base/x.h", ""), ("lib/kinds/k.h", ""), (path, text)):
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as out:
                out.write(body)
        return subprocess.run([sys.executable, CHECK, root], capture_output=True).returncode


def main():
    wrong = [case for case, path, text, fails in CASES if (run(path, text) != 0) != fails]
    for case in wrong:
        print("wrong answer: " + case)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
