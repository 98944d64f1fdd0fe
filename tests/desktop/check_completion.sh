#!/usr/bin/env bash
# Runs the generated bash completion of kelvane-cli the way bash does on Tab: each case
# gives the words of a command line (the last one being completed) and what the
# completion must offer. Where zsh and fish are installed, their scripts are checked for
# syntax and their completion is run on a few lines too.
set -uo pipefail
folder=$(realpath "$1")
loader=/usr/share/bash-completion/bash_completion
if [ ! -f "$loader" ]; then
  echo "bash-completion is not installed (tools/setup-deps.sh installs it); skipped"
  exit 77
fi
# shellcheck disable=SC1090
source "$loader"
# shellcheck disable=SC1091
source "$folder/kelvane-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/backups/one" "$work/backups/two"
touch "$work/backups/password.txt"
cd "$work"

failures=0
# complete WORD... : COMPREPLY for those words, the last one being completed.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kelvane_cli kelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
# expect "offered words" WORD... : the completion is exactly these words (sorted).
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$*' offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}
kinds="attachments calendar calls camera-roll contacts messages notes photos reminders safari voice-memos"
expect "decrypt dump export extract files list recover-db summary" kelvane-cli ""
expect "dump" kelvane-cli du
expect "--help --version" kelvane-cli --
expect "--format" kelvane-cli dump --fo
expect "csv ics json vcf" kelvane-cli dump 1 calls --format ""
expect "csv" kelvane-cli dump --format c
expect "vcf" kelvane-cli dump --format = v
expect "$kinds" kelvane-cli dump 1 ""
expect "messages" kelvane-cli dump --format csv 1 me
expect "" kelvane-cli dump 1 calls ""
expect "camera-roll" kelvane-cli export 1 --to out calls cam
expect "backups" kelvane-cli summary --root backups/ ""
expect "backups/one backups/two" kelvane-cli list --root backups/
expect "backups/one backups/password.txt backups/two" kelvane-cli dump 1 calls -o backups/
expect "--password-file --password-stdin" kelvane-cli export --pass
expect "--json" kelvane-cli list --j

if command -v zsh >/dev/null; then
  zsh -n "$folder/_kelvane-cli" || { echo "FAIL: zsh rejects _kelvane-cli"; failures=$((failures + 1)); }
  # An interactive zsh on a pseudo-terminal completes the line on Tab; a compadd wrapper
  # writes down every word the completion offers.
  cat >"$work/complete.zsh" <<'ZSH'
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "fpath=($1 \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z "compadd() { local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \$hits >> $2; builtin compadd \"\$@\" }"
zpty -n -w z "$3"$'\t'
sleep 1
zpty -d z
ZSH
  zsh_expect() {
    local want=$1 line=$2 got
    rm -f "$work/offered"
    timeout 20 zsh "$work/complete.zsh" "$folder" "$work/offered" "$line"
    got=$(grep -v '^$' "$work/offered" 2>/dev/null | sort -u | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] || { echo "FAIL: zsh offered '$got' for '$line', expected '$want'"; failures=$((failures + 1)); }
  }
  zsh_expect "decrypt dump export extract files list recover-db summary" "kelvane-cli "
  zsh_expect "csv ics json vcf" "kelvane-cli dump 1 calls --format "
  zsh_expect "$kinds" "kelvane-cli dump 1 "
  zsh_expect "--password-file --password-stdin" "kelvane-cli export --p"
fi
if command -v fish >/dev/null; then
  fish -n "$folder/kelvane-cli.fish" ||
    { echo "FAIL: fish rejects kelvane-cli.fish"; failures=$((failures + 1)); }
  offered=$(fish -N -c "source '$folder/kelvane-cli.fish'; complete -C'kelvane-cli dump 1 calls --format '" |
    cut -f1 | sort | tr '\n' ' ')
  [ "$offered" = "csv ics json vcf " ] ||
    { echo "FAIL: fish offered '$offered' for --format"; failures=$((failures + 1)); }
  offered=$(fish -N -c "source '$folder/kelvane-cli.fish'; complete -C'kelvane-cli '" | cut -f1 | sort | tr '\n' ' ')
  [ "$offered" = "decrypt dump export extract files list recover-db summary " ] ||
    { echo "FAIL: fish offered '$offered' for the commands"; failures=$((failures + 1)); }
fi
[ $failures -eq 0 ] || exit 1
echo "bash completion offers the commands, options, kinds, formats, folders and files"
