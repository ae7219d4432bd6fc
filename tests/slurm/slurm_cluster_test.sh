#!/usr/bin/env bash
# A real one-node Slurm cluster from Debian's packages (munge, slurmctld, slurmd), with its
# key, configuration, state and logs in a scratch folder: docs/sweep.slurm is submitted as
# a real `sbatch --array` job over named settings, and the joined table must be byte for
# byte the table docs/sweep.sh makes with GNU parallel from the same parameter file. Every daemon it starts is stopped by its PID.
#   bash tests/slurm/slurm_cluster_test.sh SOURCE_DIR BUILD_DIR
# Exits 77 (skipped, with the reason) where the cluster cannot start: not root, or no
# slurm-wlm or munge installed.
set -euo pipefail
source_dir=$(realpath "${1:?usage: slurm_cluster_test.sh SOURCE_DIR BUILD_DIR}")
build_dir=$(realpath "${2:?usage: slurm_cluster_test.sh SOURCE_DIR BUILD_DIR}")
skip() { echo "slurm_cluster_test: skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "the daemons need root"
for program in munged slurmctld slurmd sbatch parallel; do
  command -v "$program" >/dev/null || skip "$program is not installed"
done

work=$(mktemp -d /tmp/zirp-slurm.XXXXXX)
chmod 755 "$work"
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "slurm_cluster_test: $*" >&2
  for log in "$work"/*.log "$work"/*.out; do [ -f "$log" ] && { echo "== $log" >&2; tail -20 "$log" >&2; }; done
  exit 1
}

# munge with a key of its own and its socket in the scratch folder.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --force --key-file="$work/munge/munge.key" --socket="$work/munge/munge.socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" \
  --seed-file="$work/munge/munged.seed"
for _ in $(seq 50); do [ -s "$work/munge/munged.pid" ] && break; sleep 0.1; done
[ -s "$work/munge/munged.pid" ] || fail "munged did not start"
pids+=("$(cat "$work/munge/munged.pid")")

# Ports of their own, so that another cluster on the machine does not answer.
port=$((20000 + RANDOM % 20000))
node=$(hostname -s)
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=zirpenchor
SlurmctldHost=$node
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$node CPUs=$cpus State=UNKNOWN
PartitionName=zirp Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$work/slurm.conf"
slurmctld -f "$SLURM_CONF"
for _ in $(seq 100); do [ -s "$work/slurmctld.pid" ] && break; sleep 0.1; done
[ -s "$work/slurmctld.pid" ] || fail "slurmctld did not start"
pids+=("$(cat "$work/slurmctld.pid")")
slurmd -f "$SLURM_CONF" -N "$node"
for _ in $(seq 100); do [ -s "$work/slurmd.pid" ] && break; sleep 0.1; done
[ -s "$work/slurmd.pid" ] || fail "slurmd did not start"
pids+=("$(cat "$work/slurmd.pid")")
for _ in $(seq 100); do
  sinfo -h -o %t 2>/dev/null | grep -qE '^(idle|mix|alloc)' && break
  sleep 0.2
done
sinfo -h -o %t | grep -qE '^(idle|mix|alloc)' || fail "the node did not come up: $(sinfo 2>&1)"

# The sweep over named settings and an option, 3 seeds x 2 x 2 values with a blank line,
# short runs, submitted as the README says a user types it.
cd "$work"
export PATH="$build_dir:$PATH" ZIRP_SWEEP_CHIRPS=300
{
  echo "seed shiftSpread chirpDuration --window"
  for s in 0 0.05; do for d in 200 300; do for seed in 1 2 3; do
    echo "$seed $s $d $((d / 2))"
  done; done; echo; done
} >params.txt
bash "$source_dir/docs/sweep.sh" params.txt parallel.csv
tasks=$(bash "$source_dir/docs/sweep.slurm" --count params.txt)
[ "$tasks" = 12 ] || fail "--count gives $tasks runs, not 12"
# Every task's record: its state and exit code, one line each.
task_states() {
  scontrol show job -o "$1" 2>/dev/null |
    sed -n 's/.* JobState=\([A-Z_]*\) .* ExitCode=\([0-9:]*\).*/\1 \2/p'
}
# The job's tasks once none is pending or running (scontrol asked again while it fails).
ended_states() {
  local states
  for _ in $(seq 300); do
    states=$(task_states "$1")
    if [ -n "$states" ] && ! grep -qvE '^(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY) ' <<<"$states"; then
      printf '%s\n' "$states"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
code=0
job=$(sbatch --wait --parsable --array=1-"$tasks" --output="$work/task-%a.out" \
  "$source_dir/docs/sweep.slurm" params.txt rows 2>"$work/sbatch.err") || code=$?
job=${job%%;*}
[ -n "$job" ] || fail "sbatch did not submit the job array: $(cat "$work/sbatch.err")"
states=$(ended_states "$job") || fail "the job array did not end: $(task_states "$job" | sort | uniq -c)"
# What counts is every task: under load sbatch --wait has been seen to fail for an array
# whose every task had completed with 0.
[ "$(grep -c '^COMPLETED 0:0$' <<<"$states")" = "$tasks" ] ||
  fail "the job array failed (sbatch exit $code): $(sort <<<"$states" | uniq -c | paste -sd' ') $(cat "$work/sbatch.err")"
[ "$code" = 0 ] ||
  echo "slurm_cluster_test: sbatch --wait exited $code though every task completed with 0: $(cat "$work/sbatch.err")" >&2
bash "$source_dir/docs/sweep.slurm" --join rows slurm.csv
cmp parallel.csv slurm.csv || fail "the job array's table differs from parallel's"
[ "$(wc -l <slurm.csv)" = 13 ] || fail "expected a header and 12 rows, got $(wc -l <slurm.csv) lines"
column=$(head -n 1 slurm.csv | tr ',' '\n' | grep -nx window_ms | cut -d: -f1)
[ "$(tail -n +2 slurm.csv | cut -d, -f"$column" | sort -u | paste -sd,)" = 100,150 ] ||
  fail "the --window column did not reach the runs"

# A task that fails is named by the join, and no table is written.
printf '%s\n' "seed shiftSpread" "1 0.01" "2 7" >failing.txt
sbatch --wait --quiet --array=1-2 --output="$work/failing-%a.out" \
  "$source_dir/docs/sweep.slurm" failing.txt failing_rows && fail "a failing array succeeded"
bash "$source_dir/docs/sweep.slurm" --join failing_rows failing.csv 2>join.err &&
  fail "the join of a failed array succeeded"
grep -qF "no row from task 2 of 2" join.err || fail "the join said: $(cat join.err)"
[ ! -e failing.csv ] || fail "the join of a failed array wrote the table"
echo "slurm_cluster_test: sbatch --array of $(($(wc -l <slurm.csv) - 1)) tasks on $node gives parallel's table"
