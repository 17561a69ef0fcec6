#!/usr/bin/env bash
# Runs the bash completion of rxm5620-cli through bash's own machinery for a command, the
# record parameters of --params and the ports of the port directory.
# Usage: completion-test.sh COMPLETION-SCRIPT RXM5620-CLI
set -uo pipefail
script=$1 cli=$2
# shellcheck source=/dev/null
source "$script"
status=0
[[ $(complete -p rxm5620-cli) == "complete -F _rxm5620_cli rxm5620-cli" ]] ||
  { echo "not registered: $(complete -p rxm5620-cli 2>&1)"; status=1; }

expect() {  # expect "WHAT" EXPECTED... -- WORD...
  local what=$1; shift
  local expected=()
  while [[ $1 != -- ]]; do expected+=("$1"); shift; done
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _rxm5620_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  if [[ $got != "$(printf '%s\n' "${expected[@]}" | sort)" ]]; then
    echo "$what: expected [${expected[*]}], got [${COMPREPLY[*]}]"
    status=1
  fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/ports"
ln -s /nonexistent "$tmp/ports/COM2"
ln -s /nonexistent "$tmp/ports/COM17"
touch "$tmp/ports/COM17.pnp" "$tmp/ports/notes"
export RXM5620_PORT_DIR=$tmp/ports

expect "a command" read record report -- rxm5620-cli re
expect "a parameter name" '0,CH2\ Frequency' -- "$cli" record --params '0,ch2\ fre'
expect "a port" COM17 COM2 -- rxm5620-cli read --port C
exit $status
