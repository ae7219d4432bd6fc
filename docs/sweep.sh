#!/usr/bin/env bash
# A parameter sweep on GNU parallel: one zirpenchor-batch run for each line "SEED SHIFTSPREAD"
# of a parameter file, each run's summary row into one table, the header written once, the
# rows in the order of the file (so the same file always gives the same bytes).
#   bash docs/sweep.sh PARAMS TABLE.csv            on this machine, one run per core
#   bash docs/sweep.sh PARAMS TABLE.csv 8/n1,8/n2  also over ssh (parallel's -S; every host
#                                                  needs zirpenchor-batch on its PATH)
# ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default 20000).
set -euo pipefail
params=${1:?usage: sweep.sh PARAMS TABLE.csv [HOSTS]}
table=${2:?usage: sweep.sh PARAMS TABLE.csv [HOSTS]}
hosts=${3:-}
chirps=${ZIRP_SWEEP_CHIRPS:-20000}
run=(zirpenchor-batch --mode line --set individualCount=8 --set periodSpread=0)

"${run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p >"$table"
parallel --will-cite -k --halt now,fail=1 --colsep ' ' ${hosts:+-S "$hosts"} -a "$params" \
  "${run[@]}" --chirps "$chirps" --seed {1} --set shiftSpread={2} --summary - --no-header \
  >>"$table"
