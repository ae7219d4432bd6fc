#!/usr/bin/env bash
# CPU time of a 10-second real-time run of command A with 200 individuals, as a
# fraction of its wall time: the loop should sleep while nothing falls due, where a
# loop that polls without pause would take 100 %. Runs headless on the real clock.
#   bench/cpu_fraction.sh [path/to/zirpenchor]   (default build/release/zirpenchor)
set -euo pipefail
binary=$(realpath "${1:-build/release/zirpenchor}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# Menu A, 200 into the dialog's first field, confirm, run 10 s, Esc, eXit.
keys='A200<Enter><wait 10000><Esc>X'
TIMEFORMAT='%3R %3U %3S'
if ! { time "$binary" --headless --clock real --seed 1 --keys "$keys" >out.txt 2>err.txt; } 2>times.txt; then
  echo "cpu_fraction: the run failed:" >&2
  cat err.txt >&2
  exit 1
fi
read -r wall user sys <times.txt
awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
  printf "wall %.3f s, user %.3f s, sys %.3f s, CPU/wall %.2f %%\n", w, u, s, 100 * (u + s) / w
}'
