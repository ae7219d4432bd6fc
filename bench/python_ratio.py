#!/usr/bin/python3
"""What the Python module costs against the batch runner, as ratios.

1. zirpenchor.run() of 10^6 chirps (all together, 200 individuals), onsets returned as
   arrays, against zirpenchor-batch doing the same run with --events none: in turn RUNS
   times, the median of the pairwise ratios of wall time. run() is timed in the process
   (the interpreter is already up, as in a notebook), the batch runner as a whole process.
2. Peak memory: the Python process's peak after the run less what it held before it (a
   fresh process each) against the arrays' own size plus the batch runner's whole peak.
3. 20 seeds on 4 threads against the same 20 on one thread (wall time), and how long a
   Ctrl-C takes to stop a run.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_ratio.py \
        [build/release/zirpenchor-batch] [RUNS]
"""

import os
import resource
import signal
import statistics
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import zirpenchor

BATCH = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/release/zirpenchor-batch")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
CHIRPS = 10**6
SETTINGS = {"individualCount": 200}


def batch_args(chirps):
    return [BATCH, "--mode", "all", "--seed", "1", "--chirps", str(chirps), "--set",
            "individualCount=200", "--events", "none"]


def timed(work):
    start = time.perf_counter()
    result = work()
    return time.perf_counter() - start, result


def batch_run():
    subprocess.run(batch_args(CHIRPS), check=True, stdout=subprocess.DEVNULL)


def python_run():
    return zirpenchor.run("all", 1, chirps=CHIRPS, settings=SETTINGS)


def speed():
    python_run()  # warm-up
    batch_run()
    pairs = []
    for _ in range(RUNS):
        ours, _ = timed(python_run)
        theirs, _ = timed(batch_run)
        pairs.append((ours / theirs, ours, theirs))
    ratio = statistics.median(p[0] for p in pairs)
    print(f"run() 10^6 chirps, all, 200: {statistics.median(p[1] for p in pairs):.3f} s; "
          f"zirpenchor-batch --events none: {statistics.median(p[2] for p in pairs):.3f} s "
          f"(medians of {RUNS})")
    print(f"ratio of wall time run() / batch runner (median of {RUNS} pairs): {ratio:.3f} "
          "(goal <= 1.1)")


CHILD = """
import sys, zirpenchor
def status(field):
    return next(int(l.split()[1]) for l in open("/proc/self/status") if l.startswith(field))
# The peak so far is the imports'; Linux starts it afresh at what the process holds now.
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = status("VmRSS:")
r = zirpenchor.run("all", 1, chirps=int(sys.argv[1]), settings={"individualCount": 200})
after = status("VmHWM:")
print(before, after, r.onsets.nbytes)
"""


def memory():
    for chirps in (10**5, 10**6, 10**7):
        child = subprocess.run([sys.executable, "-c", CHILD, str(chirps)], check=True,
                               capture_output=True, text=True)
        before_kb, after_kb, nbytes = (int(v) for v in child.stdout.split())
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + batch_args(chirps), check=True, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        batch_kb = int(done.stderr.split()[-1])
        added = (after_kb - before_kb) * 1024
        allowed = 1.2 * nbytes + batch_kb * 1024
        print(f"{chirps:>8} chirps: run() adds {added / 1e6:.1f} MB to the peak; arrays "
              f"{nbytes / 1e6:.1f} MB, batch runner's peak {batch_kb / 1e3:.1f} MB; "
              f"ratio {added / allowed:.3f} of 1.2 x arrays + batch (goal <= 1)")


def one_seed(seed):
    return len(zirpenchor.run("all", seed, chirps=CHIRPS, settings=SETTINGS).onsets)


def threads(rounds=3):
    seeds = range(1, 21)
    pairs = []
    with ThreadPoolExecutor(max_workers=4) as pool:
        for _ in range(rounds):
            one, _ = timed(lambda: [one_seed(s) for s in seeds])
            four, _ = timed(lambda: list(pool.map(one_seed, seeds)))
            pairs.append((one / four, one, four))
    print(f"20 seeds (10^6 chirps each, all, 200): one thread "
          f"{statistics.median(p[1] for p in pairs):.2f} s, four threads "
          f"{statistics.median(p[2] for p in pairs):.2f} s; speed-up "
          f"{statistics.median(p[0] for p in pairs):.2f} (median of {rounds} rounds; goal >= 3)")


def interrupt():
    latencies = []
    for _ in range(5):
        sent = []

        def send():
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)

        timer = threading.Timer(0.2, send)
        timer.start()
        try:
            zirpenchor.run("all", 1, chirps=10**9, settings=SETTINGS)
        except KeyboardInterrupt:
            latencies.append(time.monotonic() - sent[0])
    print(f"Ctrl-C to KeyboardInterrupt: {1000 * max(latencies):.1f} ms at most of "
          f"{len(latencies)} (goal <= 200 ms)")


if __name__ == "__main__":
    speed()
    memory()
    threads()
    interrupt()
