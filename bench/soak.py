#!/usr/bin/env python3
"""Soak benchmark: command A with 200 individuals for up to 24 hours of virtual real time.

Runs the headless program once per duration and prints its peak resident memory, and the
ratio of each peak to the one-hour run's: a flat line (ratios near 1.00) means nothing
grows with the length of a run. Each run must end with 0 after its Esc and X.

  bench/soak.py [BINARY] [--hours 1,6,12,24]      (needs /usr/bin/time: package time)
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def peak_kb(binary, hours):
    keys = "A<Bksp><Bksp><Bksp><Bksp>200<Enter><wait %d><Esc>X" % (hours * 3_600_000)
    # GNU time forks from a small process: a child forked from Python would carry
    # Python's own pages into the peak it reports.
    with tempfile.TemporaryDirectory(prefix="soak-") as folder:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", binary, "--headless", "--seed", "1",
                               "--keys", keys], cwd=folder, capture_output=True, text=True)
        seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("soak: the %d h run ended with %d: %s" % (hours, done.returncode, done.stderr))
    return int(done.stderr.strip().splitlines()[-1]), seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/release/zirpenchor")
    parser.add_argument("--hours", default="1,6,12,24")
    args = parser.parse_args()
    hours = [int(h) for h in args.hours.split(",")]
    first = None
    print("%8s %12s %10s %10s" % ("hours", "peak kB", "ratio", "seconds"))
    for h in hours:
        kb, seconds = peak_kb(os.path.abspath(args.binary), h)
        first = first or kb
        print("%8d %12d %10.2f %10.1f" % (h, kb, kb / first, seconds), flush=True)


if __name__ == "__main__":
    main()
