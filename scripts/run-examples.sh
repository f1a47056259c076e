#!/usr/bin/env bash
# The main job: installs what is missing, builds, and compares examples/new with examples/old.
# With a display it opens the desktop program on them; without one it prints the report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/ui/trelmox ]; then
  exec build/ui/trelmox examples/new examples/old
fi
status=0
build/cli/trelmox-cli examples/new examples/old || status=$?
# 0 equivalent, 1 differences: both are a finished compare.
[ "$status" -le 1 ] || exit "$status"
