#!/usr/bin/env bash
# Report stability: runs trelmox-cli over a fixed corpus with a fixed set of options and compares
# every report byte for byte with the stored one under bench/golden/, so an optimisation that
# changes a report shows up at once. The corpus is copied to a fixed path with fixed stamps,
# because the pair headers show both. With --update the stored reports are written anew.
# Usage: bench/check_reports.sh [--update] [path to trelmox-cli]
# TRELMOX_CLI_JOBS=N runs every report with N workers (-j N); the reports must not change.
# TRELMOX_CLI_SHARDS=N runs every report as N shards (--shard) merged (--merge); nor then.
# TRELMOX_CLI_CPU=MODEL runs every report under qemu-x86_64 -cpu MODEL (e.g. Haswell, which has
# AVX2 and no AVX-512), so that the forms chosen for other processors are held to the same reports.
set -euo pipefail
cd "$(dirname "$0")/.."
update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
cli=${1:-}
if [ -z "$cli" ]; then
  cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTRELMOX_BUILD_GUI=OFF >/dev/null
  cmake --build build-bench -j "${TRELMOX_JOBS:-8}" --target trelmox-cli >/dev/null
  cli=build-bench/cli/trelmox-cli
fi
cli=$(realpath "$cli")
golden=$PWD/bench/golden
export LC_ALL=C TZ=UTC

# A fixed path, so that the file names in the headers are the same on every machine.
work=/tmp/trelmox-golden
# One run at a time on a machine: a second one would delete the corpus under the first.
exec 9>"$work.lock"
flock 9
rm -rf "$work"
mkdir -p "$work"
cp -r "$golden/corpus/new" "$golden/corpus/old" "$work/"
if [ -n "${TRELMOX_CLI_CPU:-}" ]; then
  command -v qemu-x86_64 >/dev/null || { echo "TRELMOX_CLI_CPU needs qemu-x86_64 (qemu-user)" >&2; exit 1; }
  # Outside the corpus, so that no directory case lists it.
  printf '#!/bin/sh\nexec qemu-x86_64 -cpu %s %s "$@"\n' "$TRELMOX_CLI_CPU" "$cli" >"$work.cli"
  chmod +x "$work.cli"
  cli=$work.cli
fi
python3 - "$work" <<'PY'
import sys
sys.path.insert(0, "bench")
import gen_inputs
# Two windows and more: too large to store, so made from a fixed seed.
import os
os.makedirs(f"{sys.argv[1]}/big/new")
os.makedirs(f"{sys.argv[1]}/big/old")
gen_inputs.write_text_pair(f"{sys.argv[1]}/big/new/windows.txt",
                           f"{sys.argv[1]}/big/old/windows.txt", 18000, 0.3, 12)
# Scattered edits over several windows, identical multi-window files, many small pairs and a
# binary pair larger than one read, for the paths that carry most of the time.
gen_inputs.write_text_pair(f"{sys.argv[1]}/big/new/scattered.txt",
                           f"{sys.argv[1]}/big/old/scattered.txt", 12000, 1.0, 7)
gen_inputs.write_same_pair(f"{sys.argv[1]}/big/new/same.txt",
                           f"{sys.argv[1]}/big/old/same.txt", 9000, 3)
gen_inputs.write_dirs(f"{sys.argv[1]}/many/new", f"{sys.argv[1]}/many/old", 60, 20.0, 5)
gen_inputs.write_binary_pair(f"{sys.argv[1]}/big/new/big.bin",
                             f"{sys.argv[1]}/big/old/big.bin", 3 << 20, 9)
# Shapes that make the matching passes work hardest: every line moved, a few texts repeated
# everywhere, one long text repeated, and one huge line cut into equal segments.
os.makedirs(f"{sys.argv[1]}/hard/new")
os.makedirs(f"{sys.argv[1]}/hard/old")
hard = f"{sys.argv[1]}/hard"
gen_inputs.write_shuffled_pair(f"{hard}/new/shuffled.txt", f"{hard}/old/shuffled.txt", 7990, 4)
gen_inputs.write_few_distinct_pair(f"{hard}/new/few.txt", f"{hard}/old/few.txt", 2500, 6)
gen_inputs.write_few_distinct_pair(f"{hard}/new/few2.txt", f"{hard}/old/few2.txt", 9000, 8)
gen_inputs.write_identical_lines_pair(f"{hard}/new/same_lines.txt", f"{hard}/old/same_lines.txt",
                                      7998, 300, 2)
gen_inputs.write_huge_line_pair(f"{hard}/new/huge.txt", f"{hard}/old/huge.txt", (3 << 20) + 1000, 3)
PY
find "$work" -type f -exec touch -d '2024-03-05 06:07:08' {} +

N=$work/new
O=$work/old
B=$work/big
W=$work/many
H=$work/hard
# name|arguments (one case a line; the report goes to <name>.txt)
cases=$(cat <<CASES
dir_chng|-t 2 $N $O
dir_delta|-t 2 -l Delta $N $O
dir_long|-t 2 -l Long $N $O
dir_ovsum|-t 2 -l Ovsum -o Inpn $N $O
dir_chgo|-t 2 -l Ovsum -o Chgo,Txfo $N $O
source_chng_icas_fmvl_lorl|-l Chng -o Icas,Fmvl,Lorl $N/source.txt $O/source.txt
source_delta_rovr|-l Delta -o Rovr $N/source.txt $O/source.txt
source_long_fscl|-l Long -o Fscl $N/source.txt $O/source.txt
source_ccol|-l Delta -o Ccol --ccol-new 9:40 --ccol-old 9:40 $N/source.txt $O/source.txt
prog_dcpp_long|-l Long --dp Dcpp -o Xtab --xtab 4 $N/prog.c $O/prog.c
prog_dcpp_xdpl|-l Chng --dp Dcpp -o Xdpl $N/prog.c $O/prog.c
prog_sbsl|-l Long -o Sbsl,Lorl $N/prog.c $O/prog.c
binary|-l Delta $N/data.bin $O/data.bin
windows_delta|-l Delta $B/new/windows.txt $B/old/windows.txt
windows_chng_fmvl|-l Chng -o Fmvl $B/new/windows.txt $B/old/windows.txt
scattered_chng|-l Chng $B/new/scattered.txt $B/old/scattered.txt
scattered_delta|-l Delta $B/new/scattered.txt $B/old/scattered.txt
scattered_long|-l Long $B/new/scattered.txt $B/old/scattered.txt
scattered_chng_fmvl_icas|-l Chng -o Fmvl,Icas $B/new/scattered.txt $B/old/scattered.txt
scattered_delta_dcpp_rovr|-l Delta --dp Dcpp -o Rovr,Lorl $B/new/scattered.txt $B/old/scattered.txt
scattered_long_sbsl|-l Long -o Sbsl,Fscl $B/new/scattered.txt $B/old/scattered.txt
scattered_drem_xdpl|-l Chng --dp Drem -o Xdpl,Noss $B/new/scattered.txt $B/old/scattered.txt
same_delta|-l Delta $B/new/same.txt $B/old/same.txt
same_long|-l Long $B/new/same.txt $B/old/same.txt
big_binary|-l Delta $B/new/big.bin $B/old/big.bin
many_ovsum|-t 2 -l Ovsum $W/new $W/old
many_delta|-t 2 -l Delta $W/new $W/old
many_chng_inpn|-t 2 -l Chng -o Inpn,Chgo $W/new $W/old
shuffled_chng_fmvl|-l Chng -o Fmvl $H/new/shuffled.txt $H/old/shuffled.txt
shuffled_delta|-l Delta $H/new/shuffled.txt $H/old/shuffled.txt
few_long_fmvl|-l Long -o Fmvl $H/new/few.txt $H/old/few.txt
few_chng|-l Chng $H/new/few.txt $H/old/few.txt
few2_delta_fmvl|-l Delta -o Fmvl,Icas $H/new/few2.txt $H/old/few2.txt
same_lines_chng|-l Chng $H/new/same_lines.txt $H/old/same_lines.txt
same_lines_delta_fmvl|-l Delta -o Fmvl $H/new/same_lines.txt $H/old/same_lines.txt
huge_chng|-l Chng $H/new/huge.txt $H/old/huge.txt
huge_delta_fmvl|-l Delta -o Fmvl $H/new/huge.txt $H/old/huge.txt
CASES
)

out=$work/reports
mkdir -p "$out"
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  status=0
  if [ -n "${TRELMOX_CLI_SHARDS:-}" ]; then
    mkdir -p "$work/shards/$name"
    for i in $(seq 1 "$TRELMOX_CLI_SHARDS"); do
      # shellcheck disable=SC2086
      "$cli" -q ${TRELMOX_CLI_JOBS:+-j "$TRELMOX_CLI_JOBS"} --shard "$i/$TRELMOX_CLI_SHARDS" \
        --shard-file "$work/shards/$name/$i.shard" $args >/dev/null 2>>"$out/$name.err"
    done
    "$cli" -q --merge "$work/shards/$name"/*.shard --report "$out/$name.txt" \
      >/dev/null 2>>"$out/$name.err" || status=$?
  else
    # shellcheck disable=SC2086
    "$cli" -q ${TRELMOX_CLI_JOBS:+-j "$TRELMOX_CLI_JOBS"} --report "$out/$name.txt" $args \
      >/dev/null 2>"$out/$name.err" || status=$?
  fi
  echo "exit status $status" >>"$out/$name.txt"
done <<<"$cases"

if [ "$update" = 1 ]; then
  mkdir -p "$golden/reports"
  rm -f "$golden/reports"/*.txt
  cp "$out"/*.txt "$golden/reports/"
  echo "stored $(ls "$out"/*.txt | wc -l) reports under bench/golden/reports"
  exit 0
fi
if [ ! -d "$golden/reports" ]; then
  echo "no stored reports yet: run bench/check_reports.sh --update on a known-good build" >&2
  exit 1
fi
failed=0
for stored in "$golden/reports"/*.txt; do
  name=$(basename "$stored")
  if ! cmp -s "$stored" "$out/$name"; then
    echo "report changed: $name"
    diff "$stored" "$out/$name" | head -20
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "all $(ls "$golden/reports"/*.txt | wc -l) reports unchanged"
exit "$failed"
