#!/usr/bin/env bash
# kelvane-demo-backup --help prints its usage and writes nothing, not even into a folder
# named after the option; an unknown option is refused the same way.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
out=$("$tool" --help)
case $out in usage:*) ;; *) echo "no usage for --help: $out"; exit 1 ;; esac
case $out in *"three demo device backups"*) ;; *) echo "the usage does not say three backups: $out"; exit 1 ;; esac
set +e
"$tool" --bogus 2>/dev/null
refused=$?
set -e
[ $refused -eq 2 ] || { echo "an unknown option was taken (status $refused)"; exit 1; }
[ -z "$(ls -A)" ] || { echo "files were written: $(ls -A)"; exit 1; }
echo "usage printed, nothing written"
