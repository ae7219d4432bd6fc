#!/usr/bin/env bash
# Whole runs of the batch runner: peak resident memory of runs of 10^5, 10^6 and 10^7
# chirps in two modes (200 individuals), which must not grow with the run, and the time
# and memory of the automaton at 300 x 300 cells for 10,000 steps.
#   bench/batch_figures.sh [path/to/zirpenchor-batch]
# Needs GNU time (Debian package `time`).
set -euo pipefail
binary=$(realpath "${1:-build/release/zirpenchor-batch}")
# One run: "seconds peak_KB".
measure() {
  local file
  file=$(mktemp)
  /usr/bin/time -f '%e %M' -o "$file" "$@" >/dev/null
  cat "$file"
  rm -f "$file"
}
for mode in all plane8; do
  for chirps in 100000 1000000 10000000; do
    read -r seconds kb < <(measure "$binary" --mode "$mode" --seed 1 --chirps "$chirps" \
      --set individualCount=200)
    printf '%-7s %9d chirps: %6.2f s, peak %d KB\n' "$mode" "$chirps" "$seconds" "$kb"
  done
done
read -r seconds kb < <(measure "$binary" --mode ca2 --seed 1 --steps 10000 --set gridRows=300 \
  --set gridColumns=300)
printf 'ca2 300 x 300, 10000 steps: %.2f s, peak %d KB\n' "$seconds" "$kb"
