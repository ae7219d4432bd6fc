#!/usr/bin/env bash
#SBATCH --job-name=zirpenchor-sweep
#SBATCH --array=1-120
#SBATCH --ntasks=1
#SBATCH --time=00:10:00
#SBATCH --output=slurm-%A_%a.out
# The sweep of docs/sweep.sh as a Slurm job array: task N runs the Nth run of the parameter
# file (its Nth line "SEED SHIFTSPREAD" that is not blank) and writes its summary row to
# ROWS/N.csv (six digits, so that the names sort in task order), and the number of runs
# to ROWS/tasks. Submit with as many tasks as the file has runs:
#   sbatch --array=1-$(grep -c '[^[:space:]]' docs/sweep-params.txt) docs/sweep.slurm \
#     docs/sweep-params.txt rows
# and join the rows, the header first, into the same table docs/sweep.sh makes:
#   bash docs/sweep.slurm --join rows sweep.csv
# The join names every task without a row and exits 1 without writing the table.
# ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default 20000).
set -euo pipefail
chirps=${ZIRP_SWEEP_CHIRPS:-20000}
run=(zirpenchor-batch --mode line --set individualCount=8 --set periodSpread=0)

if [ "${1:-}" = --join ]; then
  rows=${2:?usage: sweep.slurm --join ROWS TABLE.csv}
  table=${3:?usage: sweep.slurm --join ROWS TABLE.csv}
  if [ ! -s "$rows/tasks" ]; then
    echo "sweep.slurm: $rows/tasks is missing: no task has run" >&2
    exit 1
  fi
  count=$(cat "$rows/tasks")
  missing=()
  for ((n = 1; n <= count; n++)); do
    [ -s "$rows/$(printf %06d "$n").csv" ] || missing+=("$n")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "sweep.slurm: no row from task ${missing[*]} of $count in $rows; $table was not written" >&2
    exit 1
  fi
  partial="$table.partial.$$"
  trap 'rm -f "$partial"' EXIT
  {
    "${run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p
    for ((n = 1; n <= count; n++)); do cat "$rows/$(printf %06d "$n").csv"; done
  } >"$partial"
  mv "$partial" "$table"
  exit 0
fi
params=${1:?usage: sweep.slurm PARAMS ROWS}
rows=${2:?usage: sweep.slurm PARAMS ROWS}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task (sbatch --array=...)}
runs=$(awk -v name="$params" '
  NF == 0 { next }
  NF != 2 {
    printf "sweep.slurm: %s line %d: expected SEED SHIFTSPREAD, found %d fields\n", name, NR, NF \
      > "/dev/stderr"
    exit 2
  }
  { print $1, $2 }' "$params") || exit 2
count=$(printf '%s' "$runs" | grep -c . || true)
if [ "$task" -lt 1 ] || [ "$task" -gt "$count" ]; then
  echo "sweep.slurm: task $task: $params holds $count runs" >&2
  exit 2
fi
read -r seed spread < <(printf '%s\n' "$runs" | sed -n "${task}p")
mkdir -p "$rows"
printf '%s\n' "$count" >"$rows/tasks.$task"
mv "$rows/tasks.$task" "$rows/tasks"
# A row left by an earlier sweep must not stand in for this task's.
row="$rows/$(printf %06d "$task").csv"
rm -f "$row"
"${run[@]}" --chirps "$chirps" --seed "$seed" --set shiftSpread="$spread" --events none \
  --no-header --summary "$row"
