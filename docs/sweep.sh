#!/usr/bin/env bash
# A parameter sweep on GNU parallel: one zirpenchor-batch run for each line of a parameter
# file, each run's summary row into one table, the header written once, the rows in the
# order of the file (so the same file always gives the same bytes).
#   bash docs/sweep.sh PARAMS TABLE.csv            on this machine, one run per core
#   bash docs/sweep.sh PARAMS TABLE.csv 8/n1,8/n2  also over ssh (parallel's -S; every host
#                                                  needs zirpenchor-batch on its PATH)
# PARAMS is either lines "SEED SHIFTSPREAD", or a header line naming its columns and then
# one run a line: the column seed, any setting by its --set name, and the options
# --chirps --steps --sample --window --burn-in --sync-hold --sync-level, for example
#   seed shiftSpread chirpDuration --window
#   1 0.02 250 100
# (docs/sweep-params.sh has the rules). The runs are those of mode line with
# individualCount=8 and periodSpread=0, which the columns may change, each with --threads 1
# (one run a core, the statistics on the run's own thread). ZIRP_SWEEP_CHIRPS
# sets the scheduled chirps of each run (default 20000).
# Each run's row is kept in TABLE.csv.rows/ with parallel's job log until the table is
# complete: a sweep that was interrupted or had a run fail resumes when started again with
# the same arguments, running only what did not finish. A failed run exits 1 and leaves no
# table (an older one stays as it was).
set -euo pipefail
usage="usage: sweep.sh PARAMS TABLE.csv [HOSTS]"
params=${1:?$usage}
table=${2:?$usage}
hosts=${3:-}
# The parameter file's rules and each run's command are shared with docs/sweep.slurm.
source "$(dirname "${BASH_SOURCE[0]}")/sweep-params.sh"

rows="$table.rows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sweep_read sweep.sh "$params" "$work/runs" || exit 2
# The command of each run from the columns: {1}, {2}, ... in parallel's replacement.
placeholders=()
for k in "${!sweep_header[@]}"; do placeholders+=("{$((k + 1))}"); done
sweep_command "${placeholders[@]}"
mkdir -p "$rows"
# A changed parameter file starts afresh: the old rows are not its runs.
if ! cmp -s "$work/runs" "$rows/runs" 2>/dev/null; then
  rm -f "$rows"/*.csv "$rows/joblog"
  cp "$work/runs" "$rows/runs"
fi

# {#} is the run's line among the runs; its row is written under a temporary name and
# renamed when the run ends, so a row file is always whole.
if ! parallel --will-cite --halt now,fail=1 --joblog "$rows/joblog" --resume-failed \
  --colsep ' ' ${hosts:+-S "$hosts"} -a "$rows/runs" \
  "${sweep_run[@]}" "${sweep_args[@]}" --events none --summary "$rows/{#}.csv" --no-header; then
  echo "sweep.sh: a run failed; $table was not written (start it again to resume)" >&2
  exit 1
fi
partial="$table.partial.$$"
trap 'rm -rf "$work"; rm -f "$partial"' EXIT
sweep_table_header >"$partial"
for ((k = 1; k <= sweep_count; ++k)); do cat "$rows/$k.csv"; done >>"$partial"
mv "$partial" "$table"
rm -rf "$rows"
