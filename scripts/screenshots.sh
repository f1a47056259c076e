#!/usr/bin/env bash
# Writes PNG pictures of every page of the main window and of both viewers after a run on
# examples/, of page 1 of the printed report, the coloured-build question and the HTML report in
# a headless Chromium, without a desktop. Usage: screenshots.sh [OUTDIR]  (default out/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out/screenshots}
dir=build-test
scripts/install-deps.sh --screenshots
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
mkdir -p "$out"
TRELMOX_SCREENSHOT_DIR="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$dir/tests/ui/screenshot_test" -silent
# Page 1 of the printed report, and the HTML report as a browser shows it.
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$out/printed_report.pdf" "$out/printed_report_page1"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,760 \
  --screenshot="$(cd "$out" && pwd)/report_html.png" "file://$(cd "$out" && pwd)/report.html" \
  2>/dev/null
ls "$out"
