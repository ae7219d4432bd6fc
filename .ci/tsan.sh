#!/usr/bin/env bash
# The thread sanitizer on the two programs' threads: runs of different modes on threads
# of one process, the batch runner's statistics thread in the modes that feed it
# differently, and the window's presenting thread through a real-time run, the automaton
# and the strip chart under Xvfb. Any report fails (halt_on_error), as does any exit code
# but 0.
#   bash .ci/tsan.sh build/tsan
set -euo pipefail

dir=$(realpath "${1:?usage: tsan.sh path/to/tsan/build}")
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

"$dir/test_threads" --gtest_brief=1
echo "tsan: runs on threads clean"

for run in "all --chirps 300000" "plane8 --chirps 100000" "sequence --chirps 100000" \
  "ca2 --steps 2000"; do
  read -r mode length count <<<"$run"
  "$dir/zirpenchor-batch" --mode "$mode" --seed 3 "$length" "$count" --events none \
    --summary s.csv --timeline t.csv --individuals i.csv --plot p.png
  echo "tsan: batch $mode clean"
done

# Without a plot the chorus modes' phase sums run on a thread of their own behind the
# statistics' one, feeding the timeline's writer; a timeline that cannot be written stops
# all three. --threads 4 starts them however few CPUs the machine gives. Without pairs,
# --threads 6 also shares the phase sums between two lanes and sorts the onsets apart from
# the rest of the bookkeeping.
for run in "all --chirps 200000" "sequence --chirps 50000"; do
  read -r mode length count <<<"$run"
  "$dir/zirpenchor-batch" --mode "$mode" --seed 3 "$length" "$count" --events none \
    --summary s.csv --timeline t.csv --sample 7 --threads 6
  echo "tsan: batch $mode in lanes clean"
done
for run in "all --chirps 100000" "line --chirps 50000"; do
  read -r mode length count <<<"$run"
  "$dir/zirpenchor-batch" --mode "$mode" --seed 3 "$length" "$count" --events none \
    --summary s.csv --timeline t.csv --individuals i.csv --pairs p.csv --threads 4
  echo "tsan: batch $mode without plot clean"
done
for threads in 4 6; do
  status=0
  "$dir/zirpenchor-batch" --mode all --seed 3 --chirps 30000 --events none --summary s.csv \
    --timeline /dev/full --threads "$threads" 2>/dev/null || status=$?
  [ "$status" -eq 1 ] || { echo "tsan: a timeline to /dev/full gave exit $status"; exit 1; }
done
echo "tsan: failed timeline clean"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout 300 "$dir/zirpenchor" \
  --seed 1 --keys 'A<Enter><wait 2000><Esc>Z<Enter><wait 2000><Esc>S<Enter><wait 1500><Esc>X'
echo "tsan: window clean"
