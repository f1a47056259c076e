#!/usr/bin/env bash
# Writes PNG pictures of every page of the main window, of both viewers after a run on
# examples/, of the selection page, the directory panel and both pair dialogs filled from
# examples/, without a desktop. Usage: screenshots.sh [OUTDIR]  (default out/screenshots)
#        screenshots.sh --readme  (the README's two pictures, into docs/images)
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
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
mkdir -p "$out"
TRELMOX_SCREENSHOT_DIR="$(cd "$out" && pwd)" QT_QPA_PLATFORM=offscreen \
  "$dir/tests/ui/screenshot_test" -silent
if $readme; then
  mkdir -p docs/images
  cp "$out/main_panel.png" "$out/viewer_side_by_side.png" docs/images/
  ls docs/images
else
  ls "$out"
fi
