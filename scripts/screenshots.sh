#!/usr/bin/env bash
# Writes PNG pictures of every page of the main window, of both viewers after a run on
# examples/, of page 1 of the printed report, the coloured-build question and the HTML report in
# a headless Chromium, of the selection page, the directory panel and both pair dialogs filled
# from examples/, without a desktop. Usage: screenshots.sh [OUTDIR]  (default out/screenshots)
#        screenshots.sh --readme  (the README's pictures, into docs/images)
set -euo pipefail
cd "$(dirname "$0")/.."
readme=false
if [ "${1:-}" = "--readme" ]; then
  readme=true
  out=$(mktemp -d)
  trap 'rm -rf "$out" /tmp/trelmox' EXIT
  # A run on a copy at a short place, so that the pictures name no checkout.
  rm -rf /tmp/trelmox && mkdir -p /tmp/trelmox && cp -rp examples /tmp/trelmox/
  export TRELMOX_SCREENSHOT_EXAMPLES=/tmp/trelmox/examples
else
  out=${1:-out/screenshots}
fi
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
if $readme; then
  mkdir -p docs/images
  cp "$out/main_panel.png" "$out/viewer_single.png" "$out/viewer_side_by_side.png" docs/images/
  ls docs/images
else
  ls "$out"
fi
