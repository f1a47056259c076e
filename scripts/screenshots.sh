#!/usr/bin/env bash
# Writes PNG pictures of every page of the main window, of both viewers after a run on
# examples/, of the selection page, the directory panel and both pair dialogs filled from
# examples/, without a desktop. Usage: screenshots.sh [OUTDIR]  (default out/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out/screenshots}
dir=build-test
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
mkdir -p "$out"
TRELMOX_SCREENSHOT_DIR="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$dir/tests/ui/screenshot_test" -silent
ls "$out"
