#!/usr/bin/env bash
# A parameter sweep on GNU parallel: one zirpenchor-batch run for each line "SEED SHIFTSPREAD"
# of a parameter file, each run's summary row into one table, the header written once, the
# rows in the order of the file (so the same file always gives the same bytes).
#   bash docs/sweep.sh PARAMS TABLE.csv            on this machine, one run per core
#   bash docs/sweep.sh PARAMS TABLE.csv 8/n1,8/n2  also over ssh (parallel's -S; every host
#                                                  needs zirpenchor-batch on its PATH)
# ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default 20000). Blank lines are
# skipped; a line of other than two fields, or a file without runs, is refused (exit 2).
# The table is put in place only when every run has given its row: a failed run exits 1
# and leaves no table (an older one stays as it was).
set -euo pipefail
usage="usage: sweep.sh PARAMS TABLE.csv [HOSTS]"
params=${1:?$usage}
table=${2:?$usage}
hosts=${3:-}
chirps=${ZIRP_SWEEP_CHIRPS:-20000}
run=(zirpenchor-batch --mode line --set individualCount=8 --set periodSpread=0)

work=$(mktemp -d)
partial="$table.partial.$$"
trap 'rm -rf "$work"; rm -f "$partial"' EXIT
awk -v name="$params" '
  NF == 0 { next }
  NF != 2 {
    printf "sweep.sh: %s line %d: expected SEED SHIFTSPREAD, found %d fields\n", name, NR, NF \
      > "/dev/stderr"
    exit 2
  }
  { print $1, $2 }' "$params" >"$work/runs" || exit 2
if [ ! -s "$work/runs" ]; then
  echo "sweep.sh: $params holds no run (a line SEED SHIFTSPREAD for each)" >&2
  exit 2
fi

"${run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p >"$partial"
if ! parallel --will-cite -k --halt now,fail=1 --colsep ' ' ${hosts:+-S "$hosts"} \
  -a "$work/runs" "${run[@]}" --chirps "$chirps" --seed {1} --set shiftSpread={2} \
  --summary - --no-header >>"$partial"; then
  echo "sweep.sh: a run failed; $table was not written" >&2
  exit 1
fi
mv "$partial" "$table"
