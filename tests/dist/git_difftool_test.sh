#!/usr/bin/env bash
# trelmox-cli as git's difftool, in both forms docs/git.md gives: a small repository with a
# changed, a new and a deleted file, and git difftool --no-prompt gets each file's listing with
# the new side as New File. Usage: git_difftool_test.sh TRELMOX_CLI
set -uo pipefail
cli=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.com
export GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@example.com
cd "$scratch" && git init -q repo && cd repo || exit 1
printf 'alpha\nbravo\ncharlie\n' >changed.txt
printf 'gone\n' >deleted.txt
git add . && git commit -qm first
printf 'alpha\nBRAVO\ncharlie\ndelta\n' >changed.txt
printf 'fresh\n' >added.txt
git add -N added.txt
git rm -q deleted.txt
status=0
fail() { echo "$*"; status=1; }

check_listing() {  # what ran, its output
  local from=$1 out=$2 line
  while IFS= read -r line; do
    grep -qE "$line" <<<"$out" || fail "$from: no line matching '$line' in:"$'\n'"$out"
  done <<'EXPECTED'
^New File = changed\.txt 
^Old File = .*/changed\.txt 
^I - BRAVO +00002 INSERT\(NEW\)
^D - bravo +DELETED\(OLD\) 00002
^I - delta +00004 INSERT\(NEW\)
^New File = added\.txt 
^Old File = /dev/null 
^I - fresh +00001 INSERT\(NEW\)
^Old File = .*/deleted\.txt 
^D - gone +DELETED\(OLD\) 00001
^INFORM: The processed files have differences\.$
EXPECTED
}

out=$(git difftool --no-prompt -x "$cli --old-first -q" HEAD 2>&1)
check_listing "git difftool -x" "$out"
out=$(git -c difftool.trelmox-cli.cmd="$cli -q \"\$REMOTE\" \"\$LOCAL\"" \
  difftool --no-prompt -t trelmox-cli HEAD 2>&1)
check_listing "git difftool -t trelmox-cli" "$out"
exit $status
