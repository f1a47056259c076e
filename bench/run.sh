#!/usr/bin/env bash
# Benchmarks trelmox-cli against GNU diff, cmp and git diff: builds Release into build-bench,
# generates the inputs from a fixed seed under a temporary directory (the lodash and typescript
# releases from the npm registry) and prints median times, peak memory and ratios. Usage: bench/run.sh [--quick] [--case N]... [--binary-size BYTES] [other bench.py options]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
command -v npm >/dev/null ||
  echo "npm is not installed: cases 6, 10 (typescript), 15, 17, 20 and 21 will be skipped" >&2
command -v git >/dev/null || { echo "git is missing: the git diff peers need it" >&2; exit 1; }
# GNU time gives the peak memory of each run.
if [ ! -x /usr/bin/time ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq time >/dev/null || echo "GNU time is missing: no peak memory" >&2
fi
# The desktop program's case (9) drives a real main window through ui_bench.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTRELMOX_BUILD_GUI=ON -DTRELMOX_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j "${TRELMOX_JOBS:-8}" --target trelmox-cli ui_bench
exec python3 bench/bench.py --cli build-bench/cli/trelmox-cli --ui-bench build-bench/bench/ui_bench \
  "$@"
