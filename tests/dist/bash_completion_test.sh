#!/usr/bin/env bash
# The bash completion of trelmox-cli, loaded the way bash-completion loads it, completes partial
# command lines: option names (every one of --help), list types, Dp codes, keyword lists, files
# and directories. Usage: bash_completion_test.sh COMPLETION TRELMOX_CLI
set -uo pipefail
completion=$1 cli=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src" "$scratch/sub"
touch "$scratch/src.txt" "$scratch/notes.md"
cd "$scratch"

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"
status=0
fail() { echo "$*"; status=1; }
# Outside a real Tab press bash refuses compopt; what it would set does not change COMPREPLY.
compopt() { :; }

registered=$(complete -p trelmox-cli 2>&1)
[ "$registered" = "complete -F _trelmox_cli trelmox-cli" ] || fail "complete -p: $registered"

# The sorted completions of a command line whose last word is being typed, split into words
# as bash splits them ("=" stands alone).
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _trelmox_cli trelmox-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

while IFS='|' read -r line expected; do
  got=$(complete_line "$line")
  [ "$got" = "$expected" ] || fail "'$line': got '$got', expected '$expected'"
done <<'CASES'
trelmox-cli --li|--list-type
trelmox-cli -l |Chng Delta Long Ovsum
trelmox-cli --list-type=D|Delta
trelmox-cli --dp Dc|Dcob Dcpp
trelmox-cli -q --dp N|None
trelmox-cli -o I|Icas Ieof Inpn
trelmox-cli -o Icas,F|Icas,Fmvl Icas,Fscl
trelmox-cli --udc-embedded |No Yes
trelmox-cli --format |listing unified
trelmox-cli --color=a|always auto
trelmox-cli --color=|always auto never
trelmox-cli --color s|src src.txt sub
trelmox-cli --col|--color
trelmox-cli -U |
trelmox-cli --json n|notes.md
trelmox-cli -t |1 2 3 4
trelmox-cli --xtab 9|
trelmox-cli --ccol-new |
trelmox-cli s|src src.txt sub
trelmox-cli -o Icas s|src src.txt sub
trelmox-cli src s|src src.txt sub
trelmox-cli --report n|notes.md
CASES

# Every option of --help is offered; the names come from the program at build time.
offered=" $(complete_line 'trelmox-cli -') "
for option in $("$cli" --help | sed -nE 's/^ +(-[^ ]+).*/\1/p' | tr ',' ' '); do
  [[ $offered == *" $option "* ]] || fail "--help has $option, the completion does not offer it"
done
exit $status
