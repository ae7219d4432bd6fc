#!/usr/bin/env bash
# What --threads 1 gives a sweep that keeps every core busy: JOBS runs at once (default
# 15), each slot running RUNS runs one after the other (default 20, seeds 1, 2, ...), of
# 10^6 chirps all together with 200 individuals and --summary and --timeline, as a sweep
# runs them (TIMELINE no: --summary alone, as docs/sweep.sh runs them); once with
# --threads 1 and once with the default, in turn, ROUNDS times (default 5). Prints first the
# wall and CPU time of one such run alone (default, --threads 1, --events none), then each
# round's wall and CPU time of the whole batch, the runs per hour, and the medians of the
# rounds' ratios (default / --threads 1).
#   bench/sweep_threads.sh [path/to/zirpenchor-batch] [JOBS] [RUNS] [ROUNDS] [CHIRPS] [TIMELINE]
set -euo pipefail
binary=$(realpath "${1:-build/release/zirpenchor-batch}")
jobs=${2:-15}
runs=${3:-20}
rounds=${4:-5}
chirps=${5:-1000000}
timeline=${6:-yes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export binary chirps work timeline
# One slot: its runs in turn, each with its own files. $1 the slot, $2 the thread option.
slot() {
  local k seed timelineArgs=()
  [ "$timeline" = no ] || timelineArgs=(--timeline "$work/t$1.csv")
  for ((k = 0; k < runs; ++k)); do
    seed=$(($1 * runs + k + 1))
    "$binary" --mode all --seed "$seed" --set individualCount=200 --events none \
      --chirps "$chirps" --summary "$work/s$1.csv" "${timelineArgs[@]}" $2
  done
}
export -f slot
export runs
# The whole batch: "wall cpu" in seconds.
batch() {
  local TIMEFORMAT='%3R %3U %3S'
  { time seq 0 $((jobs - 1)) | xargs -P "$jobs" -I{} bash -c "slot {} '$1'"; } 2>&1 |
    awk '{ print $1, $2 + $3 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# First one run alone, 11 times in turn: "wall cpu" of the default, of --threads 1 and of
# --events none alone.
one() {
  local TIMEFORMAT='%3R %3U %3S'
  { time "$binary" --mode all --seed 1 --set individualCount=200 --events none \
    --chirps "$chirps" "$@" >/dev/null; } 2>&1 | awk '{ print $1, $2 + $3 }'
}
outputs=(--summary "$work/s.csv")
[ "$timeline" = no ] || outputs+=(--timeline "$work/t.csv")
alone=()
for ((k = 0; k < 11; ++k)); do
  alone+=("$(one "${outputs[@]}") $(one "${outputs[@]}" --threads 1) $(one)")
done
for field in 1 3 5; do
  case $field in 1) what="default" ;; 3) what="--threads 1" ;; 5) what="--events none alone" ;; esac
  wall=$(printf '%s\n' "${alone[@]}" | awk -v f="$field" '{ print $f }' | median)
  cpu=$(printf '%s\n' "${alone[@]}" | awk -v f="$field" '{ print $(f + 1) }' | median)
  echo "one run alone, $what: wall $wall s, cpu $cpu s (medians of 11)"
done
total=$((jobs * runs))
echo "$jobs runs at once, $total runs a batch, $chirps chirps each, timeline $timeline, $(nproc) CPUs"
batch "--threads 1" >/dev/null # warm-up
ratios=()
for ((r = 1; r <= rounds; ++r)); do
  read -r wallOne cpuOne < <(batch "--threads 1")
  read -r wallAll cpuAll < <(batch "")
  printf 'round %d: --threads 1 wall %s s cpu %s s (%.0f runs/h); default wall %s s cpu %s s (%.0f runs/h)\n' \
    "$r" "$wallOne" "$cpuOne" "$(awk -v w="$wallOne" -v n="$total" 'BEGIN { print n * 3600 / w }')" \
    "$wallAll" "$cpuAll" "$(awk -v w="$wallAll" -v n="$total" 'BEGIN { print n * 3600 / w }')"
  ratios+=("$(awk -v a="$wallAll" -v b="$wallOne" -v c="$cpuAll" -v d="$cpuOne" \
    'BEGIN { printf "%.4f %.4f", a / b, c / d }')")
done
printf '%s\n' "${ratios[@]}" | awk '{ print $1 }' | median |
  xargs printf 'wall time of the batch, default / --threads 1 (median of %d rounds): %s\n' "$rounds"
printf '%s\n' "${ratios[@]}" | awk '{ print $2 }' | median |
  xargs printf 'CPU time of the batch, default / --threads 1 (median of %d rounds): %s\n' "$rounds"
