#!/usr/bin/env bash
# A parameter sweep on GNU parallel: one zirpenchor-batch run for each line of a parameter
# file, each run's summary row into one table, the header written once, the rows in the
# order of the file (so the same file always gives the same bytes).
#   bash docs/sweep.sh PARAMS TABLE.csv            on this machine, one run per core
#   bash docs/sweep.sh PARAMS TABLE.csv 8/n1,8/n2  also over ssh (parallel's -S; every host
#                                                  needs zirpenchor-batch on its PATH)
# PARAMS is either lines "SEED SHIFTSPREAD", or a header line naming its columns and then
# one run a line: the column seed, any setting by its --set name, and any option of the
# batch runner by its name (--window, --sync-level, --burn-in, --chirps ...), for example
#   seed shiftSpread chirpDuration --window
#   1 0.02 250 100
# The runs are those of mode line with individualCount=8 and periodSpread=0, which the
# columns may change. ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default
# 20000). Blank lines are skipped; a line of another number of fields, or a file without
# runs, is refused (exit 2).
# Each run's row is kept in TABLE.csv.rows/ with parallel's job log until the table is
# complete: a sweep that was interrupted or had a run fail resumes when started again with
# the same arguments, running only what did not finish. A failed run exits 1 and leaves no
# table (an older one stays as it was).
set -euo pipefail
usage="usage: sweep.sh PARAMS TABLE.csv [HOSTS]"
params=${1:?$usage}
table=${2:?$usage}
hosts=${3:-}
chirps=${ZIRP_SWEEP_CHIRPS:-20000}
run=(zirpenchor-batch --mode line --set individualCount=8 --set periodSpread=0)

rows="$table.rows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The command of each run from the columns: {1}, {2}, ... in parallel's replacement.
first=$(awk 'NF > 0 { print; exit }' "$params")
if [ -z "$first" ]; then
  echo "sweep.sh: $params holds no run (one a line after the header, if any)" >&2
  exit 2
fi
case "$first" in
  [0-9-]*) header=(seed shiftSpread); skip=0; expected="SEED SHIFTSPREAD" ;;
  *) read -r -a header <<<"$first"; skip=1; expected="${#header[@]} fields as the header" ;;
esac
template=()
seeded=0
[[ " ${header[*]} " == *" --chirps "* ]] || template+=(--chirps "$chirps")
for k in "${!header[@]}"; do
  name=${header[$k]}
  field="{$((k + 1))}"
  case "$name" in
    seed) template+=(--seed "$field"); seeded=1 ;;
    --*) template+=("$name" "$field") ;;
    *) template+=(--set "$name=$field") ;;
  esac
done
if [ "$seeded" = 0 ]; then
  echo "sweep.sh: $params: the header names no column seed" >&2
  exit 2
fi
awk -v name="$params" -v want="${#header[@]}" -v skip="$skip" -v expected="$expected" '
  NF == 0 { next }
  skip && !done { done = 1; next }
  NF != want {
    printf "sweep.sh: %s line %d: expected %s, found %d fields\n", name, NR, expected, NF \
      > "/dev/stderr"
    exit 2
  }
  { $1 = $1; print }' "$params" >"$work/runs" || exit 2
if [ ! -s "$work/runs" ]; then
  echo "sweep.sh: $params holds no run (one a line after the header, if any)" >&2
  exit 2
fi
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
  "${run[@]}" "${template[@]}" --events none --summary "$rows/{#}.csv" --no-header; then
  echo "sweep.sh: a run failed; $table was not written (start it again to resume)" >&2
  exit 1
fi
partial="$table.partial.$$"
trap 'rm -rf "$work"; rm -f "$partial"' EXIT
"${run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p >"$partial"
count=$(wc -l <"$rows/runs")
for ((k = 1; k <= count; ++k)); do cat "$rows/$k.csv"; done >>"$partial"
mv "$partial" "$table"
rm -rf "$rows"
