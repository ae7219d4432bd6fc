"""Bad input raises ValueError with the batch runner's own line, and the interpreter
survives it."""

import resource

import numpy as np
import pytest

import zirpenchor

# (keywords of run(), the batch runner's arguments for the same mistake)
SAME_AS_BATCH = [
    (dict(mode="chorus", seed=1), ["--mode", "chorus", "--seed", "1"]),
    (dict(mode="all", seed=-1), ["--mode", "all", "--seed", "-1"]),
    (dict(mode="all", seed=2**64), ["--mode", "all", "--seed", str(2**64)]),
    (dict(mode="all", seed=1, chirps=10**12 + 1),
     ["--mode", "all", "--seed", "1", "--chirps", str(10**12 + 1)]),
    (dict(mode="all", seed=1, chirps=-5), ["--mode", "all", "--seed", "1", "--chirps", "-5"]),
    (dict(mode="line", seed=1, steps=10), ["--mode", "line", "--seed", "1", "--steps", "10"]),
    (dict(mode="ca2", seed=1, chirps=10), ["--mode", "ca2", "--seed", "1", "--chirps", "10"]),
    (dict(mode="all", seed=1, settings={"loudness": 3}),
     ["--mode", "all", "--seed", "1", "--set", "loudness=3"]),
    (dict(mode="all", seed=1, settings={"gridRows": 3}),
     ["--mode", "all", "--seed", "1", "--set", "gridRows=3"]),
    (dict(mode="ca2", seed=1, settings={"individualCount": 3}),
     ["--mode", "ca2", "--seed", "1", "--set", "individualCount=3"]),
    (dict(mode="all", seed=1, settings={"shiftSpread": 0.7}),
     ["--mode", "all", "--seed", "1", "--set", "shiftSpread=0.7"]),
    (dict(mode="all", seed=1, settings={"individualCount": 0}),
     ["--mode", "all", "--seed", "1", "--set", "individualCount=0"]),
    (dict(mode="all", seed=1, settings={"individualCount": 2.5}),
     ["--mode", "all", "--seed", "1", "--set", "individualCount=2.5"]),
    (dict(mode="plane8", seed=1, settings={"fourNeighbours": True}),
     ["--mode", "plane8", "--seed", "1", "--set", "fourNeighbours=1"]),
    (dict(mode="all", seed=1, settings={"synchronousStart": "maybe"}),
     ["--mode", "all", "--seed", "1", "--set", "synchronousStart=maybe"]),
    (dict(mode="all", seed=1, settings={"phaseSpread": "0.1 "}),
     ["--mode", "all", "--seed", "1", "--set", "phaseSpread=0.1 "]),
    (dict(mode="all", seed=1, sample=0), ["--mode", "all", "--seed", "1", "--sample", "0"]),
    (dict(mode="all", seed=1, window=-1), ["--mode", "all", "--seed", "1", "--window", "-1"]),
    (dict(mode="all", seed=1, sync_level=2),
     ["--mode", "all", "--seed", "1", "--sync-level", "2"]),
]


@pytest.mark.parametrize("keywords,args", SAME_AS_BATCH,
                         ids=[" ".join(a[2:]) or a[1] for _, a in SAME_AS_BATCH])
def test_the_batch_runners_message(keywords, args, batch_refusal):
    with pytest.raises(ValueError) as refused:
        zirpenchor.run(**keywords)
    assert str(refused.value) == batch_refusal(args)


# Mistakes only Python can make: (keywords of run(), the start of the message)
PYTHON_ONLY = [
    (dict(mode="all", seed=1, settings=[("shiftSpread", 0.1)]), "settings must be a dict"),
    (dict(mode="all", seed=1, settings={"shiftSpread": [0.1]}), "--set shiftSpread: takes a number, a bool or a string, not list"),
    (dict(mode="all", seed=1, settings={3: 1}), "a setting's name is a string"),
    (dict(mode="all", seed=None), "--seed: takes a number, a bool or a string, not NoneType"),
    (dict(mode="all", seed=1.5), "--seed: takes a whole number"),
    (dict(mode="all", seed=1, chirps="many"), "--chirps: takes a whole number"),
    (dict(mode="all", seed=1, loudness=3), "no statistics option named loudness"),
    (dict(mode="all", seed=1, no_header=True), "no statistics option named no_header"),
    (dict(mode="all", seed=1, events="x.csv"), "no statistics option named events"),
]


@pytest.mark.parametrize("keywords,message", PYTHON_ONLY, ids=[m for _, m in PYTHON_ONLY])
def test_python_mistakes(keywords, message):
    with pytest.raises(ValueError) as refused:
        zirpenchor.run(**keywords)
    assert str(refused.value).startswith(message), str(refused.value)


def test_huge_counts_are_refused_before_allocating():
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with pytest.raises(ValueError, match=r"^--chirps 1000000000000: the onsets would take "
                                         r"12000\.0 GB, more than the .* GB of memory"):
        zirpenchor.run("all", 1, chirps=10**12)
    assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before < 10_000  # KiB


@pytest.fixture
def small_memory():
    zirpenchor._core._set_memory_limit(1e6)
    yield
    zirpenchor._core._set_memory_limit(0)


def test_runs_beyond_the_memory_are_refused(small_memory):
    with pytest.raises(ValueError, match=r"^--chirps 100000: the onsets would take 0\.0 GB, "
                                         r"more than the 0\.0 GB of memory of this machine$"):
        zirpenchor.run("all", 1, chirps=10**5)
    # The automaton's rows are counted as they come, and the run stops in time.
    with pytest.raises(ValueError, match=r"^--steps 100000: the onsets would outgrow the 0\.0 "
                                         r"GB of memory of this machine \(stopped after"):
        zirpenchor.run("ca2", 1, steps=10**5, settings={"gridRows": 100, "gridColumns": 100})
    assert len(zirpenchor.run("ca2", 1, steps=10).onsets) > 0


ONSETS = np.array([(0, 1), (10, 2)], dtype=[("time_ms", "<i8"), ("individual", "<i4")])
# (onsets, keywords of stats(), the start of the message)
BAD_ONSETS = [
    ([1, 2, 3], {}, "onsets: a structured array"),
    ((np.array([0.5, 1.0]), np.array([1, 2])), {}, "onsets: time_ms must hold whole numbers"),
    ((np.array(["0", "1"]), np.array([1, 2])), {}, "onsets: time_ms must hold whole numbers"),
    ((np.array([0, 1]), np.array([1.0, 2.0])), {}, "onsets: individual must hold whole"),
    ((np.zeros((2, 2), dtype=int), np.array([1, 2])), {}, "onsets: time_ms must be one-dim"),
    ((np.array([0, 1, 2]), np.array([1, 2])), {}, "onsets: 3 times but 2 individuals"),
    ((np.array([0, 1]), np.array([1, 0])), {}, "onsets: row 2: individual 0: individuals are "
                                               "numbered from 1"),
    ((np.array([0, 1]), np.array([1, -4])), {}, "onsets: row 2: individual -4"),
    (np.zeros(2, dtype=[("t", "<i8"), ("individual", "<i4")]), {}, "onsets: no field time_ms"),
    ((np.zeros(0, dtype=int), np.zeros(0, dtype=int)), {}, "onsets: there are none"),
    (ONSETS, {"individuals": 1}, "onsets: row 2: individual 2 is beyond the 1 individuals"),
    (ONSETS, {"individuals": 0}, "individuals must be a whole number from 1"),
    (ONSETS, {"individuals": "2"}, "individuals must be a whole number from 1"),
    (ONSETS, {"individuals": 10**6 + 1}, "individuals 1000001: takes a whole number from 1 "
                                         "to 1000000"),
    ((np.array([0, 2**62]), np.array([1, 2])), {}, "onsets: row 2: time_ms 4611686018427387904 "
                                                   "is beyond"),
    (ONSETS, {"sample": 0}, "--sample: takes a whole number from 1"),
    (ONSETS, {"color": 1}, "no statistics option named color"),
]


@pytest.mark.parametrize("onsets,keywords,message", BAD_ONSETS, ids=[m for *_, m in BAD_ONSETS])
def test_bad_onsets(onsets, keywords, message):
    with pytest.raises(ValueError) as refused:
        zirpenchor.stats(onsets, **keywords)
    assert str(refused.value).startswith(message), str(refused.value)


def test_no_onsets_with_a_count_are_fine():
    empty = zirpenchor.stats((np.zeros(0, dtype=int), np.zeros(0, dtype=int)), individuals=3)
    assert empty.summary["onsets"] == 0 and len(empty.individuals) == 3


def test_a_frame_without_the_columns():
    pandas = pytest.importorskip("pandas")
    with pytest.raises(ValueError, match="^onsets: no column individual"):
        zirpenchor.stats(pandas.DataFrame({"time_ms": [1, 2], "who": [1, 2]}))


def test_the_interpreter_survives_and_runs_on():
    for keywords, _ in SAME_AS_BATCH + PYTHON_ONLY:
        with pytest.raises(ValueError):
            zirpenchor.run(**keywords)
    assert len(zirpenchor.run("line", 7, chirps=5, settings={"individualCount": 3}).onsets) == 5
