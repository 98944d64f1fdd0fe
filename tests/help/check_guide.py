#!/usr/bin/env python3
"""Checks the user guide against the program it describes.

Every name the guide writes as the program's own (<b class="ui">: a menu entry, a button
or a box; <q class="ui">: a message; "File → Open Backup Folder…" names a menu and its entry) must
be one of the texts the program shows: a translatable text of its sources, as xgettext
extracts them, or the start of one that goes on with more (a message that names a file).
Every picture the guide shows must lie in the built guide's folder, where the program's
own test put it.

Usage: check_guide.py SOURCE_DIR BUILT_HELP_DIR
"""
import html
import pathlib
import re
import subprocess
import sys

KEYWORDS = ["_", "wxTRANSLATE", "wxGetTranslation:1", "wxPLURAL:1,2",
            "wxGETTEXT_IN_CONTEXT:1c,2", "wxTRANSLATE_IN_CONTEXT:1c,2"]


def program_texts(source_dir):
    files = sorted(str(p) for p in pathlib.Path(source_dir).rglob("*")
                   if p.suffix in (".cpp", ".h"))
    command = ["xgettext", "--language=C++", "--from-code=UTF-8", "--force-po",
               "--no-wrap", "--omit-header", "-o", "-"]
    command += ["--keyword=" + k for k in KEYWORDS] + files
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    texts = set()
    for match in re.finditer(r'^msgid "(.*)"$', out, re.M):
        text = re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)),
                      match.group(1))
        if text:
            texts.add(normalise(text))
    return texts


def normalise(text):
    text = text.split("\t")[0].replace("&&", "\0").replace("&", "").replace("\0", "&")
    # A menu entry that opens a dialog ends in an ellipsis, which xgettext may leave out.
    return text.replace("...", "\u2026").strip().rstrip("\u2026")


def known(name, texts, message=False):
    if name in texts:
        return True
    # A message may be named by its start: it goes on after a space, a colon or a
    # placeholder, never in the middle of a word. Entries, buttons and boxes are whole.
    return message and any(text.startswith(name) and text[len(name)] in " :%.,(\n"
                           for text in texts)


def main():
    source_dir, help_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    guide = (help_dir / "index.html").read_text(encoding="utf-8")
    texts = program_texts(source_dir)
    failures = []
    # The check itself: names the program never had are caught.
    for stale, message in (("Turn Encryption Off", False), ("cannot be scanned", True),
                           ("Check", False), ("Nothing was rec", True)):
        if known(normalise(stale), texts, message):
            failures.append(f'the check takes "{stale}" for a text of the program')
    names = [(re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]+>", "", n))).strip(), tag == "q")
             for tag, n in re.findall(r'<([bq]) class="ui">(.*?)</\1>', guide, re.S)]
    if not names:
        failures.append("the guide names nothing of the program")
    for name, message in names:
        for part in name.split(" \u2192 "):
            if not known(normalise(part), texts, message):
                failures.append(f'the guide names "{part}", which the program does not show')
    pictures = re.findall(r'<img src="([^"]+)"', guide)
    if not pictures:
        failures.append("the guide shows no picture")
    for picture in pictures:
        path = help_dir / picture
        if not path.is_file() or path.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            failures.append(f"the guide shows {picture}, which the program's test did not take")
    for failure in failures:
        print(failure)
    print(f"{len(names)} names and {len(pictures)} pictures checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
