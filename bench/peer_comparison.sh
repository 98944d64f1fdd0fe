#!/bin/sh
# End to end against the peer command-line tool iphonebackuptools: list the backups, analyse
# the generated 300,000-row backup, write one list (calls, then messages) as JSON, on the
# same backup in the same run; wall time and peak memory of each, five runs, the median.
#
# The peer is not a dependency of this project and is not installed by it. To run the
# comparison, install it from the npm registry first:
#
#     npm install -g ibackuptool
#
# then, from the source tree after a build:
#
#     bench/peer_comparison.sh [build folder, default build] [work folder, default a temp one]
#
# Without the peer tool the script says so and stops (exit 0). Adjust PEER_CALLS and
# PEER_MESSAGES below if your version of the peer takes other options.
set -eu

build=${1:-build}
work=${2:-$(mktemp -d)}
steps="$build/bin/scan_steps"
peer=$(command -v ibackuptool || true)

if [ -z "$peer" ]; then
    echo "peer tool ibackuptool not found: skipping (install it with: npm install -g ibackuptool)"
    exit 0
fi
if [ ! -x "$steps" ]; then
    echo "$steps is missing: build the benchmarks first" >&2
    exit 1
fi

home="$work/home"
root="$home/Library/Application Support/MobileSync/Backup"
udid=00008110-000A1B2C3D4E5F61
if [ ! -d "$root/$udid" ]; then
    echo "writing the generated backup into $home (a few minutes)..."
    "$steps" write "$home"
fi

PEER_CALLS="--dir $root -b $udid -r calls -f json"
PEER_MESSAGES="--dir $root -b $udid -r messages -f json"

# Prints "<seconds> <peak kB>" of one run of the command.
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > "$work/out.json" 2> /dev/null || true
    cat "$work/time.txt"
}

# Median of five runs: "<seconds> <peak kB>".
median() {
    for i in 1 2 3 4 5; do measure "$@"; done | sort -n | sed -n 3p
}

report() {
    name=$1
    ours=$2
    theirs=$3
    set -- $ours
    our_s=$1 our_kb=$2
    set -- $theirs
    peer_s=$1 peer_kb=$2
    awk -v n="$name" -v os="$our_s" -v ok="$our_kb" -v ps="$peer_s" -v pk="$peer_kb" 'BEGIN {
        printf "| %s | %.2f s, %.0f MB | %.2f s, %.0f MB | %.2fx faster, %.2f of its peak |\n",
               n, os, ok / 1024, ps, pk / 1024, ps / os, ok / pk }'
}

echo "| list | kelvane's library | ibackuptool | ratio |"
echo "|---|---|---|---|"
report calls "$(median "$steps" list "$home" 0)" "$(HOME=$home median "$peer" $PEER_CALLS)"
report messages "$(median "$steps" list "$home" 2)" "$(HOME=$home median "$peer" $PEER_MESSAGES)"
