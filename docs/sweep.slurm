#!/usr/bin/env bash
#SBATCH --job-name=zirpenchor-sweep
#SBATCH --array=1-120
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --time=00:10:00
#SBATCH --output=slurm-%A_%a.out
# The sweep of docs/sweep.sh as a Slurm job array, from the same parameter file (the same
# rules: docs/sweep-params.sh): task N runs the Nth run of the file and writes its summary
# row to ROWS/N.csv (six digits, so that the names sort in task order), and the runs to
# ROWS/runs. Submit with as many tasks as the file has runs (--count says how many):
#   sbatch --array=1-$(bash docs/sweep.slurm --count params.txt) docs/sweep.slurm \
#     params.txt rows
# and join the rows, the header first, into the same table docs/sweep.sh makes:
#   bash docs/sweep.slurm --join rows sweep.csv
# The join names every task without a row and exits 1 without writing the table.
# ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default 20000). Each run takes
# one CPU: it computes its statistics on its own thread (--threads 1).
set -euo pipefail

# Slurm runs a copy of this script from its spool, so the shared rules are looked for
# beside the script that was submitted (in a folder the nodes share) as well.
here=$(dirname "${BASH_SOURCE[0]}")
if [ ! -f "$here/sweep-params.sh" ] && [ -n "${SLURM_JOB_ID:-}" ]; then
  # (An array's first tasks may be listed together, one line each: the first says it.)
  submitted=$(scontrol show job "$SLURM_JOB_ID" -o | sed -n 's/.* Command=\([^ ]*\).*/\1/p;T;q')
  here=$(dirname "$submitted")
fi
if [ ! -f "$here/sweep-params.sh" ]; then
  echo "sweep.slurm: sweep-params.sh is not beside the script (in $here)" >&2
  exit 2
fi
source "$here/sweep-params.sh"

if [ "${1:-}" = --count ]; then
  params=${2:?usage: sweep.slurm --count PARAMS}
  runs=$(mktemp)
  trap 'rm -f "$runs"' EXIT
  sweep_read sweep.slurm "$params" "$runs" || exit 2
  echo "$sweep_count"
  exit 0
fi

if [ "${1:-}" = --join ]; then
  rows=${2:?usage: sweep.slurm --join ROWS TABLE.csv}
  table=${3:?usage: sweep.slurm --join ROWS TABLE.csv}
  if [ ! -s "$rows/runs" ]; then
    echo "sweep.slurm: $rows/runs is missing: no task has run" >&2
    exit 1
  fi
  count=$(wc -l <"$rows/runs")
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
    sweep_table_header
    for ((n = 1; n <= count; n++)); do cat "$rows/$(printf %06d "$n").csv"; done
  } >"$partial"
  mv "$partial" "$table"
  exit 0
fi

params=${1:?usage: sweep.slurm PARAMS ROWS}
rows=${2:?usage: sweep.slurm PARAMS ROWS}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task (sbatch --array=...)}
mkdir -p "$rows"
runs="$rows/runs.$task"
row="$rows/$(printf %06d "$task").csv"
trap 'rm -f "$runs" "$row.$task"' EXIT
# A row left by an earlier sweep must not stand in for this task's, even if this task fails.
rm -f "$row"
sweep_read sweep.slurm "$params" "$runs" || exit 2
if [ "$task" -lt 1 ] || [ "$task" -gt "$sweep_count" ]; then
  echo "sweep.slurm: task $task: $params holds $sweep_count runs" >&2
  exit 2
fi
read -r -a fields < <(sed -n "${task}p" "$runs")
mv "$runs" "$rows/runs"
sweep_command "${fields[@]}"
# The row is written under a temporary name and renamed when the run has succeeded, so a
# row file is always whole.
"${sweep_run[@]}" "${sweep_args[@]}" --events none --no-header --summary "$row.$task"
mv "$row.$task" "$row"
