# The parameter file of a sweep, read the same way by docs/sweep.sh and docs/sweep.slurm
# (sourced by both), so that both run the same commands and make the same table.
# A parameter file is either lines "SEED SHIFTSPREAD", or a header line naming its columns
# and then one run a line. A column is seed, a setting by its --set name, or one of the
# options --chirps, --steps, --sample, --window, --burn-in, --sync-hold, --sync-level.
# Blank lines are skipped; a line of another number of fields, an unknown column, a header
# without seed, or a file without runs is refused (exit 2).

# Every run's fixed part; the columns come after it and override it. A sweep keeps every
# core busy with runs of its own, so each run computes its statistics on its own thread:
# the hand-overs to worker threads would cost CPU time that another run could use.
sweep_run=(zirpenchor-batch --threads 1 --mode line --set individualCount=8 --set periodSpread=0)

# sweep_read SCRIPT PARAMS RUNS: checks PARAMS and writes its runs to RUNS, one a line with
# the fields separated by one blank; sets sweep_header (the column names) and sweep_count.
sweep_read() {
  local script=$1 params=$2 runs=$3 first skip expected name
  first=$(awk 'NF > 0 { print; exit }' "$params") || return 2
  if [ -z "$first" ]; then
    echo "$script: $params holds no run (one a line after the header, if any)" >&2
    return 2
  fi
  case "$first" in
    [0-9-]*) sweep_header=(seed shiftSpread); skip=0; expected="SEED SHIFTSPREAD" ;;
    *) read -r -a sweep_header <<<"$first"; skip=1; expected="${#sweep_header[@]} fields as the header" ;;
  esac
  if [[ " ${sweep_header[*]} " != *" seed "* ]]; then
    echo "$script: $params: the header names no column seed" >&2
    return 2
  fi
  for name in "${sweep_header[@]}"; do
    case "$name" in
      seed | --chirps | --steps | --sample | --window | --burn-in | --sync-hold | --sync-level) ;;
      --* | *[!A-Za-z0-9]*)
        echo "$script: $params: unknown column $name (seed, a --set name, or one of --chirps" \
          "--steps --sample --window --burn-in --sync-hold --sync-level)" >&2
        return 2
        ;;
      *) ;;
    esac
  done
  awk -v name="$params" -v want="${#sweep_header[@]}" -v skip="$skip" -v expected="$expected" \
    -v script="$script" '
    NF == 0 { next }
    skip && !done { done = 1; next }
    NF != want {
      printf "%s: %s line %d: expected %s, found %d fields\n", script, name, NR, expected, NF \
        > "/dev/stderr"
      exit 2
    }
    { $1 = $1; print }' "$params" >"$runs" || return 2
  sweep_count=$(wc -l <"$runs")
  if [ "$sweep_count" = 0 ]; then
    echo "$script: $params holds no run (one a line after the header, if any)" >&2
    return 2
  fi
  # The settings' names (and the first run's values) are checked by the batch runner
  # itself, which knows which exist and which the mode reads: a run of no chirps.
  local k fields check=() message
  read -r -a fields <"$runs"
  for k in "${!sweep_header[@]}"; do
    case "${sweep_header[$k]}" in
      seed | --*) ;;
      *) check+=(--set "${sweep_header[$k]}=${fields[$k]}") ;;
    esac
  done
  if ! message=$("${sweep_run[@]}" --seed 0 --chirps 0 --events none --summary /dev/null \
    "${check[@]}" 2>&1); then
    echo "$script: $params: a column is refused: ${message#zirpenchor-batch: }" >&2
    return 2
  fi
}

# sweep_command FIELD...: sets sweep_args to the options of the run with these fields, in
# the order of sweep_header (parallel's {1} {2} ... serve as fields too).
sweep_command() {
  local k name chirps=${ZIRP_SWEEP_CHIRPS:-20000}
  local fields=("$@")
  sweep_args=()
  [[ " ${sweep_header[*]} " == *" --chirps "* ]] || sweep_args+=(--chirps "$chirps")
  for k in "${!sweep_header[@]}"; do
    name=${sweep_header[$k]}
    case "$name" in
      seed) sweep_args+=(--seed "${fields[$k]}") ;;
      --*) sweep_args+=("$name" "${fields[$k]}") ;;
      *) sweep_args+=(--set "$name=${fields[$k]}") ;;
    esac
  done
}

# The table's header line, from a run of no chirps.
sweep_table_header() {
  "${sweep_run[@]}" --seed 0 --chirps 0 --summary - | sed -n 1p
}
