#!/usr/bin/env bash
# The menu entry and the AppStream entry pass their validators without a warning, and the menu
# entry offers Trelmox for text files and folders. Usage: desktop_entry_test.sh DESKTOP METAINFO
set -uo pipefail
desktop=$1 metainfo=$2
status=0

out=$(desktop-file-validate "$desktop" 2>&1) || status=1
# A hint is advice (two main categories are asked for on purpose); errors and warnings fail.
if grep -E ': (error|warning):' <<<"$out"; then status=1; fi

out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$out"; status=1; }
if grep -E '^(E|W):' <<<"$out"; then status=1; fi

for line in 'Exec=trelmox %F' 'GenericName=Compare Tool' 'Icon=trelmox'; do
  grep -qxF "$line" "$desktop" || { echo "missing: $line"; status=1; }
done
for type in text/plain inode/directory; do
  grep -qE "^MimeType=(.*;)?$type;" "$desktop" || { echo "MimeType lacks $type"; status=1; }
done
for category in Development Utility; do
  grep -qE "^Categories=(.*;)?$category;" "$desktop" || { echo "no category $category"; status=1; }
done
exit $status
