"""Runs on several threads give what each gives alone; Ctrl-C stops a run."""

import os
import signal
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import zirpenchor

# Different modes and seeds at once, so that runs that shared any state would differ.
JOBS = [("all", 1, {"individualCount": 40}), ("line", 2, {}), ("plane8", 3, {}),
        ("sequence", 4, {"individualCount": 30}), ("ca1", 5, {}), ("plane4", 6, {}),
        ("all", 7, {"shiftSpread": 0.1}), ("line", 8, {"individualCount": 200})]


def one(job):
    mode, seed, settings = job
    run = zirpenchor.run(mode, seed, chirps=4000, settings=settings)
    return run.onsets, run.summary


def test_parallel_threads_give_what_one_thread_gives():
    alone = [one(job) for job in JOBS]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(one, JOBS + JOBS))
    for (onsets, summary), (their_onsets, their_summary) in zip(alone + alone, together):
        np.testing.assert_array_equal(onsets, their_onsets)
        assert summary == their_summary


def test_the_grid_in_parallel_threads():
    def grid(seed):
        return zirpenchor.run("ca2", seed, steps=300,
                              settings={"gridRows": 20, "gridColumns": 20}).onsets

    alone = [grid(seed) for seed in range(4)]
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(grid, range(4)))
    for a, b in zip(alone, together):
        np.testing.assert_array_equal(a, b)


def interrupted_after(seconds, work):
    """Sends this process SIGINT after `seconds`; returns how long after the signal the
    KeyboardInterrupt arrived."""
    sent = []

    def send():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(seconds, send)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            work()
        return time.monotonic() - sent[0]
    finally:
        timer.cancel()


# Each would take minutes: only Ctrl-C ends them within the test's time. The tests hold
# that the interrupt arrives long before the work could end; how soon it arrives (the
# 0.2 s goal) is a figure of bench/python_ratio.py, since a loaded machine moves it.
INTERRUPT_BOUND_S = 5.0
LONG_WORK = {
    "all": lambda: zirpenchor.run("all", 1, chirps=10**9, settings={"individualCount": 200}),
    "sequence": lambda: zirpenchor.run("sequence", 1, chirps=10**9),
    "ca2": lambda: zirpenchor.run("ca2", 1, steps=10**9,
                                  settings={"gridRows": 300, "gridColumns": 300}),
}


@pytest.mark.parametrize("name", LONG_WORK)
def test_ctrl_c_interrupts_a_run(name):
    assert interrupted_after(0.3, LONG_WORK[name]) < INTERRUPT_BOUND_S


def test_ctrl_c_interrupts_the_statistics():
    onsets = zirpenchor.run("line", 1, chirps=10**6).onsets
    # Of the types the statistics take as they stand, so that no copy comes first.
    many = (np.tile(onsets["time_ms"], 40), np.tile(onsets["individual"], 40))
    assert interrupted_after(0.3, lambda: zirpenchor.stats(many, sort=False)) < INTERRUPT_BOUND_S


def test_a_run_after_an_interrupt_is_whole():
    before = zirpenchor.run("line", 9, chirps=3000).onsets
    interrupted_after(0.2, LONG_WORK["all"])
    np.testing.assert_array_equal(zirpenchor.run("line", 9, chirps=3000).onsets, before)
