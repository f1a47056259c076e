#!/usr/bin/env bash
# Sharded runs of trelmox-cli end to end: the run of a tree cut into 1, 2, 4 and 7 shards (the
# four through GNU parallel, as docs/trelmox-cli.md runs them) and merged writes the listing, the
# JSON, HTML and RTF files and the unified diff of the run on one machine, byte for byte, with
# its exit status; shard files that are not the parts of one run are refused with a clear
# message. Usage: shard_test.sh TRELMOX_CLI
set -uo pipefail
cli=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
export LC_ALL=C TZ=UTC
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# A tree with what moves the state a pair's report depends on: a binary pair early (the binary
# size line of the totals of every later changed pair), changed and equal text pairs, pairs
# that write nothing, files without a partner and subdirectories for -r.
make_tree() {
  mkdir -p new/sub/deep old/sub/deep
  for i in $(seq 1 30); do
    for side in new old; do seq 1 $((i % 9 * 4 + 1)) | sed "s/^/line $i of /" >$side/f$i.txt; done
    case $((i % 5)) in
      0) printf 'changed %d\n' "$i" >>new/f$i.txt ;;
      1) sed -i '2d' old/f$i.txt ;;
      2) sed -i 's/of 3$/of   3/' new/f$i.txt ;;
    esac
  done
  printf 'GIF89a\0\1\2\3\4\5\6\7\16\17\20\21\22\23\24\25\26\27\30\31' >new/b03.bin
  cp new/b03.bin old/b03.bin
  printf 'MZ\0\1\2\3\4\5\6\7\16\17\20\21\22\23\24\25\26\27\30\31' >new/f17.bin
  printf 'MZ\0\1\2\3\4\5\6\7\16\17\20\21\22\23\24\25\26\27\30\32' >old/f17.bin
  for i in 1 2 3 4 5 6; do
    seq 1 $((i * 3)) >new/sub/s$i.c
    seq 2 $((i * 3 + 1)) >old/sub/s$i.c
    printf 'x\ny %d\n' "$i" >new/sub/deep/d$i.h
    printf 'x\ny\n' >old/sub/deep/d$i.h
  done
  echo only >new/only-new.txt
  echo only >old/only-old.txt
  echo only >new/sub/only-new.c
  # Entries that take part in nothing, which the merge must list as the single run does.
  mkfifo new/sub/pipe
  ln -s missing old/dangling.txt
  find new old -exec touch -h -d '2020-01-02 03:04:05' {} +
}
make_tree

# The viewers' header stamp of the RTF and HTML files is the moment of the run: "mm/dd/yy
# hh:nn" with no seconds, which no file stamp of the listing matches.
unstamp() {
  sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}([^:0-9]|$)#{stamp}\1#g' "$1"
}

# The outputs of a run into directory $1, in OUTS: the old side too when $2 is "yes".
outputs() {
  OUTS=(--report "$1/listing" --json "$1/run.json" --html "$1/run.html" --rtf "$1/run.rtf")
  [ "$2" = yes ] && OUTS+=(--old-report "$1/old-side")
}

# Runs one configuration whole and in shards; each argument after the name is one of its
# options.
check_config() {
  local name=$1
  shift
  local args=("$@") sides=no
  [[ " ${args[*]} " == *Sbsl* && " ${args[*]} " != *unified* ]] && sides=yes
  mkdir -p "$name/single"
  outputs "$name/single" $sides
  "$cli" -q "${args[@]}" "${OUTS[@]}" new old 2>"$name/single/err"
  local want=$?
  for n in 1 2 4 7; do
    local dir=$name/$n
    mkdir -p "$dir"
    if [ "$n" = 4 ]; then
      parallel --will-cite -q "$cli" -q --shard {}/4 --shard-file "$dir/{}.shard" "${args[@]}" \
        new old ::: 1 2 3 4 || fail "$name: a shard of 4 under GNU parallel failed"
    else
      for i in $(seq 1 "$n"); do
        "$cli" -q --shard "$i/$n" --shard-file "$dir/$i.shard" "${args[@]}" new old ||
          fail "$name: shard $i/$n exited $?"
      done
    fi
    outputs "$dir" $sides
    # The shards in any order.
    "$cli" -q --merge $(ls "$dir"/*.shard | sort -r) "${OUTS[@]}" 2>"$dir/err"
    local got=$?
    [ "$got" = "$want" ] || fail "$name, $n shards: exit status $got, the single run's $want"
    local f
    for f in listing run.json old-side; do
      [ -e "$name/single/$f" ] || continue
      cmp -s "$name/single/$f" "$dir/$f" ||
        fail "$name, $n shards: $f differs:"$'\n'"$(diff "$name/single/$f" "$dir/$f" | head -8)"
    done
    for f in run.html run.rtf; do
      cmp -s <(unstamp "$name/single/$f") <(unstamp "$dir/$f") || fail "$name, $n shards: $f differs"
    done
    cmp -s "$name/single/err" "$dir/err" || fail "$name, $n shards: standard error differs"
  done
}

check_config type2
check_config type2-sbsl -l Long -o "Sbsl Fmvl"
check_config recursive -r -l Delta -o "Aeqf Inpn"
check_config recursive-ovsum -r -l Ovsum --dp Dcob -o Icas
check_config type3 -t 3 -o Txfo --select f3.txt --select b03.bin --select f5.txt --select f10.txt \
  --select f11.txt --select f12.txt --select f17.bin --select f20.txt
# More shards than pairs: some shards hold none.
check_config type3-few -t 3 --select f2.txt --select f3.txt --select f4.txt
check_config type4 -t 4 -o "Ccol Xdpl" --ccol-new 3:eol --ccol-old 3:eol --pair f1.txt:f2.txt --pair b03.bin:f3.txt --pair f4.txt:f4.txt \
  --pair f5.txt:f6.txt --pair f7.txt:f9.txt --pair f10.txt:f10.txt --pair f12.txt:f13.txt
check_config unified -r --format unified

# Shard files that are not the parts of one run.
refused() {  # what, the message's part, merge arguments...
  local what=$1 message=$2
  shift 2
  local err
  err=$("$cli" -q --merge "$@" --report refused.txt 2>&1 >/dev/null)
  local got=$?
  [ "$got" = 2 ] || fail "$what: exit status $got, not 2"
  [[ "$err" == *"$message"* ]] || fail "$what: message '$err' does not say '$message'"
  [ ! -e refused.txt ] || fail "$what: a report was written"
}
s=type2/4
"$cli" -q --shard 2/4 --shard-file other.shard -o Icas new old
"$cli" -q --shard 2/3 --shard-file cut.shard new old
refused "another configuration" "are not parts of one run: the options differ" \
  $s/1.shard other.shard $s/3.shard $s/4.shard
refused "another cut" "are parts of different cuts (into 4 and 3 shards)" \
  $s/1.shard cut.shard $s/3.shard $s/4.shard
refused "a missing shard" "shard 3 of 4 is missing" $s/1.shard $s/2.shard $s/4.shard
refused "missing shards" "shards 1, 4 of 4 are missing" $s/2.shard $s/3.shard
refused "a shard given twice" "shard 2/4 is given twice" \
  $s/1.shard $s/2.shard $s/2.shard $s/3.shard $s/4.shard
head -c -20 $s/2.shard >truncated.shard
refused "a truncated shard" "truncated.shard\" is truncated" \
  $s/1.shard truncated.shard $s/3.shard $s/4.shard
cp $s/2.shard damaged.shard
size=$(stat -c %s damaged.shard)
printf 'Q' | dd of=damaged.shard bs=1 seek=$((size / 2)) conv=notrunc status=none
refused "a damaged shard" "damaged.shard\" is damaged" \
  $s/1.shard damaged.shard $s/3.shard $s/4.shard
echo "not a shard" >listing.shard
refused "not a shard file" "listing.shard\" is not a shard file" $s/1.shard listing.shard
refused "a directory" "cannot read the shard file \"new\": Is a directory" $s/1.shard new

# The shard's own command line.
usage() {  # what, the message's part, arguments...
  local what=$1 message=$2
  shift 2
  local err
  err=$("$cli" "$@" 2>&1 >/dev/null)
  local got=$?
  [ "$got" = 2 ] || fail "$what: exit status $got, not 2"
  [[ "$err" == *"$message"* ]] || fail "$what: message '$err' does not say '$message'"
}
usage "shard 0" "is not I/N" --shard 0/4 --shard-file x.shard new old
usage "shard beyond N" "is not I/N" --shard 5/4 --shard-file x.shard new old
usage "no shard file" "--shard needs --shard-file" --shard 1/4 new old
usage "a shard with a report" "name the outputs at --merge" --shard 1/4 --shard-file x.shard \
  --json x.json new old
usage "merge with options" "--list-type belongs on the shards' command line" \
  --merge $s/1.shard -l Long
usage "merge with another format" "compared for the listing format" --merge $s/*.shard \
  --format unified
exit $status
