#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each one for a fixed number of
# inputs from its seed corpus (a few seconds each), so a crash or a broken invariant fails here.
# Usage: scripts/fuzz.sh [RUNS] [TARGET...]   (default 2000 inputs per target, all targets;
# FUZZ_SECONDS caps each run). RUNS 0 fuzzes each target for FUZZ_SECONDS (600 unless given)
# however many inputs that takes: FUZZ_SECONDS=600 scripts/fuzz.sh 0 for a long run.
# A failing input is kept under build-fuzz/artifacts/. FUZZ_GROW_CORPUS=1 merges what a clean run
# found into the stored corpus (only the inputs that add coverage), so the long runs' finds seed
# the short ones.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
runs=${1:-2000}
shift || true
if [ "$runs" = 0 ]; then
  runs=-1  # libFuzzer's "no limit": the time ends the run
  seconds=${FUZZ_SECONDS:-600}
else
  seconds=${FUZZ_SECONDS:-60}
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRELMOX_FUZZ=ON -DBUILD_TESTING=OFF -DTRELMOX_BUILD_GUI=OFF >/dev/null
targets=()
for source in fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  # A target whose unit is not in the tree yet is not configured; leave it out.
  grep -q "trelmox_add_fuzz_target($target " fuzz/CMakeLists.txt || continue
  [ "$target" != profile_fuzz ] || [ -e platform/profile_file.h ] || continue
  targets+=("$target")
done
if [ $# -gt 0 ]; then targets=("$@"); fi
cmake --build build-fuzz -j "${TRELMOX_JOBS:-8}" --target "${targets[@]}"

# The reader and the whole compare take long lines: their inputs may grow to 12,000 bytes, and the
# length limit grows faster than libFuzzer's default once coverage stalls; several windows come
# from their stretched inputs, a few hundred bytes repeated. The pairing's trees need no more
# than a few dozen entries.
declare -A max_len=([reader_fuzz]=12000 [compare_fuzz]=12000 [unified_fuzz]=12000
  [pairing_fuzz]=512 [cli_fuzz]=256)
declare -A len_control=([reader_fuzz]=20 [compare_fuzz]=20)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  mkdir -p "$work/$name"
  if [ "$runs" = -1 ]; then echo "== $target: $seconds s"; else echo "== $target: $runs inputs"; fi
  # A target with a dictionary (fuzz/NAME.dict) gets its words.
  dict=()
  if [ -f "fuzz/$name.dict" ]; then dict=(-dict="fuzz/$name.dict"); fi
  # New inputs go to the scratch corpus (first directory); the seeds in the repo stay as they are.
  if ! build-fuzz/fuzz/"$target" "${dict[@]}" -runs="$runs" -seed=1 -max_total_time="$seconds" \
      -max_len="${max_len[$target]:-4096}" -len_control="${len_control[$target]:-100}" \
      -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target-" -print_final_stats=1 \
      "$work/$name" "fuzz/corpus/$name" >"$work/$target.log" 2>&1; then
    failed=1
    tail -40 "$work/$target.log"
    for crash in "$work/$target"-*; do
      [ -e "$crash" ] || continue
      mkdir -p build-fuzz/artifacts
      cp "$crash" build-fuzz/artifacts/
      echo "input kept as build-fuzz/artifacts/$(basename "$crash")"
    done
    echo "$target: FAILED"
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
    if [ "${FUZZ_GROW_CORPUS:-0}" = 1 ]; then
      build-fuzz/fuzz/"$target" -merge=1 -max_len="${max_len[$target]:-4096}" \
        "fuzz/corpus/$name" "$work/$name" >"$work/$target.merge.log" 2>&1 &&
        echo "stored corpus: $(ls "fuzz/corpus/$name" | wc -l) inputs"
    fi
    # The fuzzing rate once the seeds are in: the last status line's exec/s (libFuzzer gives 0
    # for a run shorter than a second).
    grep -oE 'exec/s: [0-9]+' "$work/$target.log" | tail -1 | grep -v ': 0$' |
      sed 's|^exec/s:|inputs per second:|' || true
    echo "$target: ok"
  fi
done
exit "$failed"
