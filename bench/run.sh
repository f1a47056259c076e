#!/usr/bin/env bash
# Benchmarks trelmox-cli against GNU diff, cmp and git diff: builds Release into build-bench,
# generates the inputs from a fixed seed under a temporary directory (the lodash and typescript
# releases from the npm registry) and prints median times, peak memory and ratios. Usage: bench/run.sh [--no-avx512] [--quick] [--case N]... [--binary-size BYTES] [other bench.py options]
# --no-avx512 times what a processor without AVX-512 gets: trelmox-cli built without its 64-byte
# squeeze (in build-bench-noavx512), and it and every peer run with glibc told to take its AVX2
# string functions, so the whole table can be taken both ways on one machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
variant=()
if [ "${1:-}" = "--no-avx512" ]; then
  shift
  build=build-bench-noavx512
  variant=(-DTRELMOX_WIDE_SQUEEZE=OFF)
  # Inherited by every child bench.py starts, the peers' as well as ours.
  export GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD
fi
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTRELMOX_BUILD_GUI=ON -DTRELMOX_BUILD_BENCH=ON "${variant[@]}" >/dev/null
cmake --build "$build" -j "${TRELMOX_JOBS:-8}" --target trelmox-cli ui_bench
exec python3 bench/bench.py --cli "$build/cli/trelmox-cli" --ui-bench "$build/bench/ui_bench" \
  "$@"
