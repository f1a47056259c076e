#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh [DIR [cmake options...]]
# Without arguments it builds a Release tree in build/. TRELMOX_JOBS caps the parallel jobs
# (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  set -- build -DCMAKE_BUILD_TYPE=Release
fi
dir=$1; shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "${TRELMOX_JOBS:-$(nproc)}"
