#!/usr/bin/env bash
# What the automaton's screen adds to its step, in instructions (callgrind, so the figures
# repeat exactly from run to run and do not depend on the load of the machine):
# - a step of the headless view of a 300 x 300 grid of one-pixel cells by phase against
#   a step of the batch runner on the same grid (the same engine drawing nothing, writing
#   its chirp rows), each as the difference between runs of 200 and 400 steps over 200;
# - the time box's share of a step of the default 50 x 50 view, the same way from runs of
#   2,000 and 4,000 steps, and over the first 2,000 steps alone (which include building
#   the cache of the text's glyphs).
#   bench/grid_view_instructions.sh [build/release]
set -euo pipefail
build=$(realpath "${1:-build/release}")
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# callgrind's file of a run of the arguments.
profile() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log"
}
total() { grep -o 'Collected : [0-9]*' "$1.log" | grep -o '[0-9]*'; }
# The inclusive instructions of the first function matching $2 in file $1.
inclusive() {
  callgrind_annotate --inclusive=yes --show-percs=no "$1" 2>/dev/null | grep -E "$2" | head -1 |
    awk '{ gsub(",", "", $1); print $1 }'
}

# The view: the key script sets 300 columns and 300 rows (the cell size then fits to 1),
# and each <wait MS> lets MS / 10 steps of 10 ms pass on the virtual clock.
for steps in 200 400; do
  profile view$steps "$build/zirpenchor" --headless --pace real --seed 1 \
    --keys "Z300<Down>300<Enter><wait $((steps * 10))><Esc>x"
  profile batch$steps "$build/zirpenchor-batch" --mode ca2 --seed 1 --steps $steps \
    --set gridRows=300 --set gridColumns=300 --set cellSize=1
done
view=$((($(total view400) - $(total view200)) / 200))
batch=$((($(total batch400) - $(total batch200)) / 200))
echo "300 x 300 by phase, instructions a step: view $view, batch $batch," \
  "view/batch $(awk -v a="$view" -v b="$batch" 'BEGIN { printf "%.3f", a / b }')"

for steps in 2000 4000; do
  profile small$steps "$build/zirpenchor" --headless --pace real --seed 1 \
    --keys "Z<Enter><wait $((steps * 10))><Esc>x"
done
box='zirp::(updateGridTime|showGridTime)\('
run='zirp::runGrid\('
awk -v b2="$(inclusive small2000 "$box")" -v b4="$(inclusive small4000 "$box")" \
  -v r2="$(inclusive small2000 "$run")" -v r4="$(inclusive small4000 "$run")" 'BEGIN {
  step = (r4 - r2) / 2000; time = (b4 - b2) / 2000
  printf "50 x 50 time box: %.0f of %.0f instructions a step (%.1f %%); %.1f %% of the first 2,000 steps\n",
    time, step, 100 * time / step, 100 * b2 / r2 }'
