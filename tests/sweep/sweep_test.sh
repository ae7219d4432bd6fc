#!/usr/bin/env bash
# The README's sweep recipes as written: docs/sweep.sh on GNU parallel for 3 seeds x 2
# settings, twice (the same bytes), the table checked row by row; the Slurm script's
# tasks run one by one as Slurm would, joined into the same table; the figure drawn.
#   bash tests/sweep/sweep_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(realpath "${1:?usage: sweep_test.sh SOURCE_DIR BUILD_DIR}")
build=$(realpath "${2:?usage: sweep_test.sh SOURCE_DIR BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build:$PATH"
export ZIRP_SWEEP_CHIRPS=3000
cd "$work"
fail() { echo "sweep_test: FAIL: $*" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (make deps installs it)"

printf '%s\n' "1 0.01" "2 0.01" "3 0.01" "1 0.1" "2 0.1" "3 0.1" >params.txt
bash "$source_dir/docs/sweep.sh" params.txt first.csv
bash "$source_dir/docs/sweep.sh" params.txt second.csv
cmp first.csv second.csv || fail "a second sweep gave other bytes"

[ "$(wc -l <first.csv)" = 7 ] || fail "expected a header and 6 rows, got $(wc -l <first.csv) lines"
header=$(head -n 1 first.csv)
[[ "$header" == version,mode,seed,* ]] || fail "the header is: $header"
columns=$(head -n 1 first.csv | tr ',' '\n' | wc -l)
seedColumn=$(head -n 1 first.csv | tr ',' '\n' | grep -nx seed | cut -d: -f1)
shiftColumn=$(head -n 1 first.csv | tr ',' '\n' | grep -nx shiftSpread | cut -d: -f1)
[ -n "$seedColumn" ] && [ -n "$shiftColumn" ] || fail "no seed or shiftSpread column"
while read -r seed shift; do
  found=$(tail -n +2 first.csv | awk -F, -v s="$seed" -v v="$shift" -v a="$seedColumn" \
    -v b="$shiftColumn" '$a == s && $b == v' | wc -l)
  [ "$found" = 1 ] || fail "seed $seed with shiftSpread $shift is in $found rows"
done <params.txt
tail -n +2 first.csv | awk -F, -v n="$columns" 'NF != n { exit 1 }' ||
  fail "a row has not the header's $columns fields"
tail -n +2 first.csv | awk -F, '$2 != "line" { exit 1 }' || fail "a row of another mode"

# The Slurm array, task by task.
for task in 1 2 3 4 5 6; do
  SLURM_ARRAY_TASK_ID=$task bash "$source_dir/docs/sweep.slurm" params.txt rows
done
bash "$source_dir/docs/sweep.slurm" --join rows joined.csv
cmp first.csv joined.csv || fail "the Slurm rows joined differ from the parallel table"

# Parameter files a hand may well write: blank lines are skipped (the same table), a third
# column and a file without runs are refused before anything runs, and a failed run
# leaves no table that looks complete (an older one stays).
{ echo; sed -n 1,3p params.txt; echo "   "; sed -n '4,$p' params.txt; echo; } >blanks.txt
bash "$source_dir/docs/sweep.sh" blanks.txt blanks.csv
cmp first.csv blanks.csv || fail "blank lines changed the table"
expect_refused() {  # CODE MESSAGE COMMAND...
  local code=$1 message=$2 status=0
  shift 2
  "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = "$code" ] || fail "$* exited $status, not $code: $(cat err.txt)"
  grep -qF -- "$message" err.txt || fail "$* said: $(cat err.txt)"
}
printf '1 0.01\n2 0.01 0.5\n' >third.txt
expect_refused 2 "third.txt line 2: expected SEED SHIFTSPREAD, found 3 fields" \
  bash "$source_dir/docs/sweep.sh" third.txt third.csv
: >empty.txt
expect_refused 2 "empty.txt holds no run" bash "$source_dir/docs/sweep.sh" empty.txt empty.csv
printf '1 0.01\n2 7\n3 0.01\n' >failing.txt
echo old >failing.csv
expect_refused 1 "a run failed; failing.csv was not written" \
  bash "$source_dir/docs/sweep.sh" failing.txt failing.csv
[ "$(cat failing.csv)" = old ] || fail "a failed sweep replaced the table"
for t in third empty; do [ ! -e "$t.csv" ] || fail "a refused sweep wrote $t.csv"; done
ls | grep -q partial && fail "a partial table was left: $(ls)"

# Resume: a sweep whose second run fails (one run at a time, so what finished is known)
# leaves no table; started again it runs only what did not finish and gives the table of
# an uninterrupted sweep.
mkdir wrap
cat >wrap/zirpenchor-batch <<WRAP
#!/usr/bin/env bash
echo "\$*" >>"$work/calls.log"
if [[ " \$* " == *" --seed 2 "* ]] && [ ! -e "$work/failed-once" ]; then
  touch "$work/failed-once"
  exit 1
fi
exec "$build/zirpenchor-batch" "\$@"
WRAP
chmod +x wrap/zirpenchor-batch
expect_refused 1 "a run failed; resumed.csv was not written" \
  env PATH="$work/wrap:$PATH" PARALLEL=-j1 bash "$source_dir/docs/sweep.sh" params.txt resumed.csv
[ ! -e resumed.csv ] || fail "an interrupted sweep wrote its table"
env PATH="$work/wrap:$PATH" PARALLEL=-j1 bash "$source_dir/docs/sweep.sh" params.txt resumed.csv
cmp first.csv resumed.csv || fail "the resumed sweep's table differs from an uninterrupted one"
[ "$(grep -c 'resumed.csv.rows/1.csv' calls.log)" = 1 ] || fail "a finished run ran again"
[ "$(grep -c 'resumed.csv.rows/2.csv' calls.log)" = 2 ] || fail "the failed run did not run again"
[ ! -e resumed.csv.rows ] || fail "the rows were left beside the finished table"

# Any settings: the header names the columns, seed among them.
printf '%s\n' "seed shiftSpread --window chirpDuration" "1 0.01 50 200" "2 0.1 80 300" >named.txt
bash "$source_dir/docs/sweep.sh" named.txt named.csv
[ "$(wc -l <named.csv)" = 3 ] || fail "the named sweep has $(wc -l <named.csv) lines"
for c in "seed:1,2" "shiftSpread:0.01,0.1" "window_ms:50,80" "chirpDuration:200,300"; do
  column=$(head -n 1 named.csv | tr ',' '\n' | grep -nx "${c%%:*}" | cut -d: -f1)
  [ "$(tail -n +2 named.csv | cut -d, -f"$column" | paste -sd,)" = "${c#*:}" ] ||
    fail "column ${c%%:*} of the named sweep is not ${c#*:}"
done
# The same file as a Slurm array, task by task: the same table.
[ "$(bash "$source_dir/docs/sweep.slurm" --count named.txt)" = 2 ] ||
  fail "--count of the named file is not 2"
for task in 1 2; do
  SLURM_ARRAY_TASK_ID=$task bash "$source_dir/docs/sweep.slurm" named.txt named_rows
done
bash "$source_dir/docs/sweep.slurm" --join named_rows named_joined.csv
cmp named.csv named_joined.csv || fail "the Slurm rows of the named sweep differ from parallel's"

# Headers both scripts refuse before anything runs.
while IFS='|' read -r header message; do
  printf '%s\n' "$header" "1 2" >header.txt
  expect_refused 2 "$message" bash "$source_dir/docs/sweep.sh" header.txt header.csv
  [ ! -e header.csv ] || fail "a refused header wrote a table: $header"
  expect_refused 2 "$message" bash "$source_dir/docs/sweep.slurm" --count header.txt
  expect_refused 2 "$message" env SLURM_ARRAY_TASK_ID=1 \
    bash "$source_dir/docs/sweep.slurm" header.txt header_rows
  [ ! -e header_rows/000001.csv ] || fail "a refused header left a row: $header"
done <<'CASES'
shiftSpread chirpDuration|the header names no column seed
seed shiftSpead|no setting named "shiftSpead"
seed gridRows|gridRows
seed --summary|unknown column --summary
seed shift=1|unknown column shift=1
CASES

# The Slurm join: blank lines count no task; a task that failed or never ran is named, and
# no table is written.
for task in 1 2 3 4 5 6; do
  SLURM_ARRAY_TASK_ID=$task bash "$source_dir/docs/sweep.slurm" blanks.txt blank_rows
done
bash "$source_dir/docs/sweep.slurm" --join blank_rows blank_joined.csv
cmp first.csv blank_joined.csv || fail "the Slurm rows of a file with blank lines differ"
expect_refused 2 "task 7: blanks.txt holds 6 runs" \
  env SLURM_ARRAY_TASK_ID=7 bash "$source_dir/docs/sweep.slurm" blanks.txt blank_rows
for task in 1 3; do SLURM_ARRAY_TASK_ID=$task bash "$source_dir/docs/sweep.slurm" failing.txt \
  failing_rows; done
expect_refused 2 "" env SLURM_ARRAY_TASK_ID=2 bash "$source_dir/docs/sweep.slurm" failing.txt \
  failing_rows
expect_refused 1 "no row from task 2 of 3 in failing_rows; failing_joined.csv was not written" \
  bash "$source_dir/docs/sweep.slurm" --join failing_rows failing_joined.csv
[ ! -e failing_joined.csv ] || fail "a join with a task missing wrote the table"
expect_refused 1 "no task has run" bash "$source_dir/docs/sweep.slurm" --join nothing x.csv

zirpenchor-sweep-plot first.csv --x shiftSpread --y mean_order_parameter --plot sweep.png
[ "$(head -c 8 sweep.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the sweep's figure is no PNG"
echo "sweep_test: ok"
