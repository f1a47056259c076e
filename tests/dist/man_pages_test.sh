#!/usr/bin/env bash
# The man pages render without a warning, and they name every option that the programs' --help
# and docs/trelmox-cli.md name, and every exit status of the document.
# Usage: man_pages_test.sh MANDIR TRELMOX_CLI TRELMOX_CLI_MD [TRELMOX]
set -uo pipefail
mandir=$1 cli=$2 doc=$3 gui=${4:-}
status=0
fail() { echo "$*"; status=1; }

# Plain text of a page, one paragraph per line: no hyphenation, no line breaks inside a word.
page_text() { groff -t -man -Tascii -P-cbou -rLL=1000n -rHY=0 "$1" 2>&1; }

# The option names of a --help: the first word of a line that starts with an option, split at
# its commas ("-l,--list-type TEXT  ...").
help_options() { "$1" --help | sed -nE 's/^ +(-[^ ]+).*/\1/p' | tr ',' '\n'; }

check_names() {  # page text, where the names come from, names...
  local text=$1 from=$2 name
  shift 2
  for name in "$@"; do
    grep -qE -- "(^|[^-A-Za-z0-9])$name([^-A-Za-z0-9]|$)" <<<"$text" ||
      fail "$name ($from) is not in the man page"
  done
}

pages=("$mandir/trelmox-cli.1")
[ -n "$gui" ] && pages+=("$mandir/trelmox.1")
for page in "${pages[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

text=$(page_text "$mandir/trelmox-cli.1")
mapfile -t names < <(help_options "$cli")
[ ${#names[@]} -gt 10 ] || fail "trelmox-cli --help lists only ${#names[@]} options"
check_names "$text" "trelmox-cli --help" "${names[@]}"
# The document's option table: the names in the first cell of each row.
mapfile -t names < <(grep -E '^\| `-' "$doc" | sed -E 's/` \|.*//' |
  grep -oE '`--?[A-Za-z0-9][-A-Za-z0-9]*' | tr -d '`')
[ ${#names[@]} -gt 10 ] || fail "$doc lists only ${#names[@]} options"
check_names "$text" "$doc" "${names[@]}"
exits=$(sed -n '/^Exit status/,$p' "$doc" | sed -nE 's/^\| ([0-9]+) \|.*/\1/p')
[ -n "$exits" ] || fail "$doc lists no exit status"
for code in $exits; do
  grep -qxE " +$code" <<<"$text" || fail "exit status $code is not in the man page"
done

if [ -n "$gui" ]; then
  # --help and --version answer without a display.
  for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$gui" "$option" 2>&1)
    [ $? -eq 0 ] && grep -q '^\(Usage: \)\?trelmox' <<<"$out" || fail "trelmox $option: $out"
  done
  mapfile -t names < <(help_options "$gui")
  [ ${#names[@]} -ge 2 ] || fail "trelmox --help lists only ${#names[@]} options"
  check_names "$(page_text "$mandir/trelmox.1")" "trelmox --help" "${names[@]}"
fi
exit $status
