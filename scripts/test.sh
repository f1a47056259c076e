#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole test suite.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer; with --tsan it
# uses ThreadSanitizer and runs the core and command-line tests only: the desktop program starts
# no threads of its own, and its directory runs are the core's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Data from outside the tree, cached; the tests that need it skip without it.
scripts/test-data.sh || true
dir=build-test
# The benchmark programs are built too, so that a change of the code they drive cannot break
# them unseen.
opts=(-DCMAKE_BUILD_TYPE=Debug -DTRELMOX_WERROR=ON -DBUILD_TESTING=ON -DTRELMOX_BUILD_BENCH=ON)
case "${1:-}" in
  --sanitize)
    dir=build-asan
    opts+=(-DTRELMOX_SANITIZE=ON)
    ;;
  --tsan)
    dir=build-tsan
    opts+=(-DTRELMOX_TSAN=ON -DTRELMOX_BUILD_GUI=OFF -DTRELMOX_BUILD_BENCH=OFF)
    # A race is reported with both threads' stacks and fails the test even when the run's
    # output came out right.
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
    ;;
esac
scripts/build.sh "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600
