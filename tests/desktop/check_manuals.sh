#!/usr/bin/env bash
# The manual pages say what --help says: every line of kelvane --help and of kelvane-cli's
# --help for the tool and each of its commands (descriptions, option names and option
# texts) must appear in the rendered page. Both programs answer --help and --version
# without a display.
set -uo pipefail
bin=$1
man_dir=$2
version=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# A page as one line of plain text: no hyphenation, no justification, ASCII.
render() {
  MANWIDTH=100000 man --no-hyphenation --no-justification -E ascii -l "$1" 2>/dev/null | col -b |
    tr -s ' \n' '  '
}
squeeze() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

# check PAGE HELP-TEXT: each line of the help is in the page.
check() {
  local page=$1 text=$2 rendered line names description
  rendered=$(render "$page")
  while IFS= read -r line; do
    case $line in
      "" | Usage:* | [A-Z]*[a-z]:) continue ;;
    esac
    if [[ $line =~ ^\ +([^ ].*[^ ])\ \ +([^ ].*)$ ]]; then
      names=${BASH_REMATCH[1]}
      description=${BASH_REMATCH[2]}
      # Every name of the option, without the type names CLI11 adds ("TEXT REQUIRED").
      for name in ${names//,/ }; do
        case $name in -* | [A-Z]*[A-Z]) ;; *) continue ;; esac
        case $name in TEXT | REQUIRED | INT | ...) continue ;; esac
        [[ $rendered == *"$name"* ]] || fail "$(basename "$page"): no '$name'"
      done
    else
      description=$line
    fi
    description=$(printf '%s' "$description" | squeeze)
    [[ $rendered == *"$description"* ]] || fail "$(basename "$page"): no '$description'"
  done <<<"$text"
}

nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0)
help=$("${nodisplay[@]}" "$bin/kelvane" --help) || fail "kelvane --help failed without a display"
[ "$("${nodisplay[@]}" "$bin/kelvane" --version)" = "kelvane $version" ] ||
  fail "kelvane --version does not print 'kelvane $version'"
check "$man_dir/kelvane.1" "$help"

[ "$("${nodisplay[@]}" "$bin/kelvane-cli" --version)" = "kelvane-cli $version" ] ||
  fail "kelvane-cli --version does not print 'kelvane-cli $version'"
help=$("${nodisplay[@]}" "$bin/kelvane-cli" --help)
check "$man_dir/kelvane-cli.1" "$help"
# The commands, as the tool's own help lists them.
commands=$(printf '%s\n' "$help" | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "kelvane-cli --help lists no commands"
for command in $commands; do
  check "$man_dir/kelvane-cli.1" "$("${nodisplay[@]}" "$bin/kelvane-cli" "$command" --help)"
done
[ $failures -eq 0 ] || exit 1
echo "the manual pages hold every line of --help: kelvane, kelvane-cli and $(echo $commands | wc -w) commands"
