#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Data from outside the tree, cached; the tests that need it skip without it.
scripts/test-data.sh || true
dir=build-test
# The benchmark programs are built too, so that a change of the code they drive cannot break
# them unseen.
opts=(-DCMAKE_BUILD_TYPE=Debug -DTRELMOX_WERROR=ON -DBUILD_TESTING=ON -DTRELMOX_BUILD_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  opts+=(-DTRELMOX_SANITIZE=ON)
fi
scripts/build.sh "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
