"""run() against the batch runner: the same onsets, summary, timeline, individuals and pairs."""

import math

import numpy as np
import pytest

import zirpenchor

# One run of every mode, small enough to be quick, long enough for samples and clusters.
CASES = [
    ("all", 3, {"chirps": 3000}, {"individualCount": 30}),
    ("line", 7, {"chirps": 2000}, {"individualCount": 10, "shiftSpread": 0.05}),
    ("plane4", 2, {"chirps": 2000}, {"individualCount": 17, "synchronousStart": True}),
    ("plane8", 5, {"chirps": 2000}, {"individualCount": 25, "gaussianPeriods": False}),
    ("sequence", 11, {"chirps": 2000}, {"individualCount": 12, "phaseSpread": 0.1}),
    ("ca1", 4, {"chirps": 2000}, {"individualCount": 9, "periodSpread": 0}),
    ("ca2", 1, {"steps": 600}, {"gridRows": 8, "gridColumns": 9, "gridTorus": False}),
]
OPTIONS = {"sample": 50, "window": 120, "sync_level": 0.8}


def batch_args(mode, seed, length, settings, options):
    args = ["--mode", mode, "--seed", str(seed)]
    for name, value in length.items():
        args += [f"--{name}", str(value)]
    for name, value in settings.items():
        args += ["--set", f"{name}={int(value) if isinstance(value, bool) else value}"]
    return args + option_args(options)


def option_args(options):
    args = []
    for name, value in options.items():
        args += ["--" + name.replace("_", "-"), str(value)]
    return args


def field(text):
    """A field of the batch runner's CSV, read independently of the module."""
    if text == "":
        return None
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def same(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    return a == b and type(a) is type(b)


def assert_table(array, rows):
    header, body = rows[0], rows[1:]
    assert list(array.dtype.names) == header
    assert len(array) == len(body)
    for k, name in enumerate(header):
        got = array[name].tolist()
        # A column of text (the neighbours, "1 3") stays text, each row as written.
        text = array.dtype[name].kind in "UO"
        expected = [r[k] if text else field(r[k]) for r in body]
        for g, e in zip(got, expected):
            assert (e is None and math.isnan(g)) or g == e, (name, g, e)


@pytest.fixture(scope="module")
def runs():
    return {case[0]: zirpenchor.run(case[0], case[1], settings=case[3], **case[2], **OPTIONS)
            for case in CASES}


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_run_is_the_batch_runners_run(case, runs, batch):
    mode, seed, length, settings = case
    ours = runs[mode]
    theirs = batch(batch_args(mode, seed, length, settings, OPTIONS))

    events = theirs.rows("events")
    assert list(ours.onsets.dtype.names) == events[0]
    expected = np.array([[int(v) for v in row] for row in events[1:]], dtype=np.int64)
    got = np.column_stack([ours.onsets[n].astype(np.int64) for n in events[0]])
    np.testing.assert_array_equal(got, expected)

    header, row = theirs.rows("summary")
    assert list(ours.summary) == header
    for name, text in zip(header, row):
        assert same(ours.summary[name], field(text)), (name, ours.summary[name], text)
    assert_table(ours.timeline, theirs.rows("timeline"))
    assert_table(ours.individuals, theirs.rows("individuals"))
    assert_table(ours.pairs, theirs.rows("pairs"))
    assert len(ours.pairs) > 0
    assert ours.summary["samples"] > 0 and ours.summary["clusters"] > 0


def test_structured_dtypes(runs):
    assert runs["all"].onsets.dtype == np.dtype([("time_ms", "<i8"), ("individual", "<i4")])
    assert runs["ca2"].onsets.dtype == np.dtype(
        [("time_ms", "<i8"), ("row", "<i4"), ("column", "<i4"), ("onset_ms", "<i8")])
    assert runs["all"].timeline.dtype["order_parameter"] == np.float64


@pytest.mark.parametrize("mode", [c[0] for c in CASES if c[0] != "ca2"])
def test_stats_of_a_runs_onsets_are_the_runs_statistics(mode, runs):
    run = runs[mode]
    count = run.summary["individualCount"]
    for onsets in (run.onsets, (run.onsets["time_ms"], run.onsets["individual"])):
        for order in (True, False):
            computed = zirpenchor.stats(onsets, individuals=count, sort=order, **OPTIONS)
            assert list(computed.summary) == list(run.summary)
            for name, value in computed.summary.items():
                if value is not None:
                    assert same(value, run.summary[name]), (name, value, run.summary[name])
            assert computed.summary["mean_order_parameter"] is not None
            for name in ("mode", "seed", "individualCount", "chirps"):
                assert computed.summary[name] is None  # recorded onsets have no run
            np.testing.assert_array_equal(computed.timeline, run.timeline)
            # Who hears whom is the run's, not the onsets': stats() takes everyone as
            # neighbours, so the neighbours and the local order are the run's only in all.
            # What only the engine knew of each individual, onsets do not carry.
            facts = ("period_drawn_ms", "x", "y", "row", "column", "heard", "masked")
            own = [n for n in run.individuals.dtype.names
                   if n not in facts and
                   (mode == "all" or n not in ("neighbours", "local_order_parameter"))]
            np.testing.assert_array_equal(computed.individuals[own], run.individuals[own])
            for name in facts:
                assert np.isnan(computed.individuals[name]).all(), name
            assert not np.isnan(run.individuals["period_drawn_ms"]).any()
            # Where everyone hears everyone the run's pairs are all pairs, as stats() takes them.
            if mode in ("all", "sequence"):
                np.testing.assert_array_equal(computed.pairs, run.pairs)


def test_stats_are_zirpenchor_stats(runs, field_stats):
    run = runs["plane8"]
    rows = "\n".join(f"{t},{i}" for t, i in run.onsets.tolist())
    theirs = field_stats("time_ms,individual\n" + rows + "\n", option_args(OPTIONS))
    ours = zirpenchor.stats(np.random.default_rng(2).permutation(run.onsets), **OPTIONS)
    for name in ("summary", "timeline", "individuals", "pairs"):
        assert ours._research()[name] == theirs.text(name), name


def test_stats_take_rows_in_any_order(runs):
    run = runs["line"]
    shuffled = np.random.default_rng(1).permutation(run.onsets)
    computed = zirpenchor.stats(shuffled, individuals=10, **OPTIONS)
    assert computed.summary["mean_order_parameter"] == run.summary["mean_order_parameter"]
    assert computed.summary["seed"] is None and computed.summary["individualCount"] is None


def test_stats_of_recorded_onsets_in_a_frame():
    pandas = pytest.importorskip("pandas")
    # Two individuals in antiphase, then in step: R from 0 up to 1.
    recorded = pandas.DataFrame({
        "time_ms": [0, 500, 1000, 1500, 2000, 2000, 3000, 3000],
        "individual": [1, 2, 1, 2, 1, 2, 1, 2],
    })
    computed = zirpenchor.stats(recorded, sample=250)
    assert computed.summary["onsets"] == 8
    assert computed.summary["final_order_parameter"] == pytest.approx(1)
    assert computed.timeline["order_parameter"][0] == pytest.approx(0, abs=1e-12)


def test_frames(runs):
    pandas = pytest.importorskip("pandas")
    run = runs["line"]
    frame = run.to_frame("onsets")
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["time_ms", "individual"]
    assert frame["time_ms"].tolist() == run.onsets["time_ms"].tolist()
    assert run.to_frame("summary").iloc[0]["seed"] == 7
    assert len(run.to_frame("individuals")) == 10
    pairs = run.to_frame("pairs")
    assert list(pairs.columns) == list(run.pairs.dtype.names)
    assert pairs["individual_a"].tolist() == run.pairs["individual_a"].tolist()
    assert pairs["lead_ms"].tolist() == run.pairs["lead_ms"].tolist()
    with pytest.raises(ValueError, match="no table named neighbours"):
        run.to_frame("neighbours")


def test_to_frame_without_pandas_says_what_is_missing(runs, monkeypatch):
    import builtins

    real_import = builtins.__import__

    def no_pandas(name, *args, **kwargs):
        if name == "pandas":
            raise ImportError("No module named 'pandas'")
        return real_import(name, *args, **kwargs)

    monkeypatch.setattr(builtins, "__import__", no_pandas)
    with pytest.raises(ImportError, match="to_frame\\(\\) needs pandas"):
        runs["line"].to_frame()
    assert len(runs["line"].onsets) == runs["line"].summary["onsets"]  # no pandas needed


def test_recent_order_over_a_whole_run_is_its_mean_order_parameter(runs):
    run = runs["line"]
    order = zirpenchor.recent_order(run.onsets, span_ms=10**9, sample=OPTIONS["sample"],
                                    individuals=10)
    assert order["samples"] == run.summary["samples"]
    assert order["mean_r1"] == pytest.approx(run.summary["mean_order_parameter"], rel=1e-12)
    assert order["last_r1"] == pytest.approx(run.summary["final_order_parameter"], rel=1e-12)
    assert 0 <= order["mean_r2"] <= 1


def test_recent_order_sees_two_groups_in_antiphase():
    # Individuals 1-4 at 0, 1000, 2000 ...; 5-8 half a period later.
    times = [t + (500 if i > 4 else 0) for t in range(0, 20_000, 1000) for i in range(1, 9)]
    individuals = [i for _ in range(0, 20_000, 1000) for i in range(1, 9)]
    order = zirpenchor.recent_order((np.array(times), np.array(individuals)), span_ms=10**6)
    assert order["mean_r1"] < 1e-9 and order["mean_r2"] == pytest.approx(1)
