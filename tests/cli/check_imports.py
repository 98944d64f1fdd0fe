#!/usr/bin/python3
"""The vCard and iCalendar dumps of the demo backups imported by calendar and address-book
libraries other programs use (Debian's python3-vobject and python3-icalendar): every card
and every event or reminder of the JSON dump comes back, one each, with its name, its
day or its instant. Skips (77) when either library is missing.

usage: check_imports.py STAGE_DIR (the folder holding kelvane-cli and kelvane-demo-backup)"""
import datetime
import json
import os
import subprocess
import sys
import tempfile

try:
    import icalendar
    import vobject
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(77)


def run(stage, *arguments):
    done = subprocess.run([os.path.join(stage, "kelvane-cli")] + list(arguments),
                          capture_output=True, check=False)
    if done.returncode not in (0, 4):
        sys.exit("kelvane-cli %s: status %d: %s" % (" ".join(arguments), done.returncode,
                                                  done.stderr.decode()))
    return done.stdout


def check_cards(stage, root, backup):
    people = json.loads(run(stage, "dump", backup, "contacts", "--root", root))
    cards = list(vobject.readComponents(run(stage, "dump", backup, "contacts", "--root", root,
                                            "--format", "vcf").decode("utf-8")))
    assert len(cards) == len(people), (len(cards), len(people))
    for card, person in zip(cards, people):
        name = person["name"].strip() or person["organization"]
        assert card.fn.value == name, (card.fn.value, name)
        assert card.n.value.family == person["lastName"], card.n.value
        values = [p["kind"] for p in person["property_details"] if p["kind"] != "address"]
        kept = [c.name for c in card.getChildren() if c.name in ("TEL", "EMAIL", "URL", "IMPP")]
        assert len(kept) == len(values), (kept, values)
        if person["birthday"]:
            assert card.bday.value.replace("-", "") == person["birthday"].replace("-", "")
    return len(cards)


def entries_of(text, component):
    """(summary, uid, start) of each component, read by both libraries: python3-icalendar
    4.0.3 cannot read a VTIMEZONE whose RRULE ends (it hands dateutil a zone-aware DTSTART
    with the UNTIL in UTC that RFC 5545 requires), so it reads the --utc form, vobject the
    form with each item's own zone."""
    zoned = vobject.readOne(text["zoned"].decode("utf-8"))
    listed = []
    for entry in zoned.getChildren():
        if entry.name != component:
            continue
        when = getattr(entry, "dtstart" if component == "VEVENT" else "due", None)
        listed.append((entry.summary.value if hasattr(entry, "summary") else "",
                       entry.uid.value, when.value if when is not None else None))
    calendar = icalendar.Calendar.from_ical(text["utc"])
    plain = [c for c in calendar.walk() if c.name == component]
    assert len(plain) == len(listed), (len(plain), len(listed))
    for entry, (summary, uid, start) in zip(plain, listed):
        assert str(entry.get("SUMMARY", "")) == summary and str(entry["UID"]) == uid
        when = entry.get("DTSTART" if component == "VEVENT" else "DUE")
        if isinstance(start, datetime.datetime) and start.tzinfo is not None:
            assert when is not None and when.dt == start, (when, start)
    return listed


def check_calendar(stage, root, backup, kind, component):
    items = json.loads(run(stage, "dump", backup, kind, "--root", root, "--utc"))
    text = {"zoned": run(stage, "dump", backup, kind, "--root", root, "--format", "ics"),
            "utc": run(stage, "dump", backup, kind, "--root", root, "--format", "ics", "--utc")}
    entries = entries_of(text, component)
    assert len(entries) == len(items), (kind, len(entries), len(items))
    assert len({uid for _, uid, _ in entries}) == len(entries), "UIDs repeat"
    for (summary, _, value), item in zip(entries, items):
        assert summary == item["title"], (summary, item["title"])
        if not item["start_date"]:
            continue
        if item["all_day"]:
            assert value.isoformat() == item["start_date"], (value, item["start_date"])
        elif item["start_date"].endswith("Z"):
            assert value.tzinfo is not None, item
            utc = value.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
            assert utc == item["start_date"], (utc, item["start_date"])
    return len(entries)


def main():
    stage = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        subprocess.run([os.path.join(stage, "kelvane-demo-backup"), home], check=True,
                       capture_output=True)
        root = os.path.join(home, "Library/Application Support/MobileSync/Backup")
        counts = [0, 0]
        for backup in sorted(os.listdir(root)):
            counts[0] += check_cards(stage, root, backup)
            counts[1] += check_calendar(stage, root, backup, "calendar", "VEVENT")
            counts[1] += check_calendar(stage, root, backup, "reminders", "VTODO")
        assert counts[0] > 0 and counts[1] > 0, counts
        print("%d cards, %d events and reminders imported" % tuple(counts))


main()
