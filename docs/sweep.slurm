#!/usr/bin/env bash
#SBATCH --job-name=zirpenchor-sweep
#SBATCH --array=1-120
#SBATCH --ntasks=1
#SBATCH --time=00:10:00
#SBATCH --output=slurm-%A_%a.out
# The sweep of docs/sweep.sh as a Slurm job array: task N runs line N ("SEED SHIFTSPREAD")
# of the parameter file and writes its summary row to ROWS/N.csv (six digits, so that the
# names sort in task order). Submit with as many tasks as the file has lines:
#   sbatch --array=1-$(wc -l <docs/sweep-params.txt) docs/sweep.slurm docs/sweep-params.txt rows
# and join the rows, the header first, into the same table docs/sweep.sh makes:
#   bash docs/sweep.slurm --join rows sweep.csv
# ZIRP_SWEEP_CHIRPS sets the scheduled chirps of each run (default 20000).
set -euo pipefail
chirps=${ZIRP_SWEEP_CHIRPS:-20000}
run=(zirpenchor-batch --mode line --set individualCount=8 --set periodSpread=0)

if [ "${1:-}" = --join ]; then
  rows=${2:?usage: sweep.slurm --join ROWS TABLE.csv}
  table=${3:?usage: sweep.slurm --join ROWS TABLE.csv}
  { "${run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p; cat "$rows"/*.csv; } >"$table"
  exit 0
fi
params=${1:?usage: sweep.slurm PARAMS ROWS}
rows=${2:?usage: sweep.slurm PARAMS ROWS}
task=${SLURM_ARRAY_TASK_ID:?run as a Slurm array task (sbatch --array=...)}
read -r seed spread < <(sed -n "${task}p" "$params")
mkdir -p "$rows"
"${run[@]}" --chirps "$chirps" --seed "$seed" --set shiftSpread="$spread" --events none \
  --no-header --summary "$rows/$(printf %06d "$task").csv"
