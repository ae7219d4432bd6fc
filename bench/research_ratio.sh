#!/usr/bin/env bash
# What the statistics cost a run: a run of 10^6 chirps (all together, 200 individuals)
# with --summary and --timeline against the same run with --events none alone, taken in
# turn RUNS times (default 11), and the medians of the pairwise ratios of wall and CPU
# time; the same for the automaton, 300 x 300 cells for 2,000 steps. Also the peak
# memory of the statistics run for 10^5 and 10^6 chirps, which must not grow with the run.
#   bench/research_ratio.sh [path/to/zirpenchor-batch] [RUNS]
set -euo pipefail
binary=$(realpath "${1:-build/release/zirpenchor-batch}")
runs=${2:-11}
run=("$binary" --mode all --seed 1 --set individualCount=200 --events none)
stats=(--summary /dev/null --timeline /dev/null)
# One run: "wall cpu", in seconds to the millisecond.
measure() {
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" >/dev/null; } 2>&1 | awk '{ print $1, $2 + $3 }'
}
# One run's peak resident memory in KB.
peak() {
  local file
  file=$(mktemp)
  /usr/bin/time -f '%M' -o "$file" "$@" >/dev/null
  cat "$file"
  rm -f "$file"
}
"${run[@]}" --chirps 1000000 "${stats[@]}" # warm-up
ratios=()
for ((k = 0; k < runs; ++k)); do
  read -r wallA cpuA < <(measure "${run[@]}" --chirps 1000000 "${stats[@]}")
  read -r wallB cpuB < <(measure "${run[@]}" --chirps 1000000)
  ratios+=("$(awk -v a="$wallA" -v b="$wallB" -v c="$cpuA" -v d="$cpuB" \
    'BEGIN { printf "%.4f %.4f %.3f %.3f %.3f %.3f", a / b, c / d, a, b, c, d }')")
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
printf '%s\n' "${ratios[@]}" | awk '{ print $3 }' | median | xargs printf 'with statistics: wall %s s (median), '
printf '%s\n' "${ratios[@]}" | awk '{ print $5 }' | median | xargs printf 'cpu %s s\n'
printf '%s\n' "${ratios[@]}" | awk '{ print $4 }' | median | xargs printf 'events none:     wall %s s (median), '
printf '%s\n' "${ratios[@]}" | awk '{ print $6 }' | median | xargs printf 'cpu %s s\n'
printf '%s\n' "${ratios[@]}" | awk '{ print $1 }' | median | xargs printf 'ratio of wall time (median of %d pairs): %s\n' "$runs"
printf '%s\n' "${ratios[@]}" | awk '{ print $2 }' | median | xargs printf 'ratio of CPU time (median of %d pairs): %s\n' "$runs"
# The automaton: its onsets and the plot's activity go to the worker thread too.
grid=("$binary" --mode ca2 --seed 1 --steps 2000 --set gridRows=300 --set gridColumns=300 --events none)
gridRatios=()
for ((k = 0; k < runs; ++k)); do
  read -r wallA cpuA < <(measure "${grid[@]}" "${stats[@]}")
  read -r wallB cpuB < <(measure "${grid[@]}")
  gridRatios+=("$(awk -v a="$wallA" -v b="$wallB" -v c="$cpuA" -v d="$cpuB" 'BEGIN { printf "%.4f %.4f", a / b, c / d }')")
done
printf '%s\n' "${gridRatios[@]}" | awk '{ print $1 }' | median | xargs printf 'ca2 300 x 300, 2,000 steps: ratio of wall time (median of %d pairs): %s\n' "$runs"
printf '%s\n' "${gridRatios[@]}" | awk '{ print $2 }' | median | xargs printf 'ca2 300 x 300, 2,000 steps: ratio of CPU time (median of %d pairs): %s\n' "$runs"
for chirps in 100000 1000000; do
  echo "peak resident memory with statistics, $chirps chirps: $(peak "${run[@]}" --chirps "$chirps" "${stats[@]}") KB"
done
