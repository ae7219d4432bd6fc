"""The Zirpenchor chorus from Python: the batch runner's engines and statistics in process.

    import zirpenchor
    r = zirpenchor.run("line", seed=7, chirps=1000, settings={"individualCount": 10})
    r.onsets          # numpy structured array: time_ms (int64), individual (int32)
    r.summary         # dict: the batch runner's --summary row, column by column
    r.timeline        # structured array: the --timeline rows
    r.individuals     # structured array: the --individuals rows
    r.pairs           # structured array: the --pairs rows
    r.to_frame("onsets")   # the same as a pandas DataFrame

A run gives exactly the rows `zirpenchor-batch` writes with the same mode, seed and
settings. Bad input raises ValueError with the batch runner's one-line message.
"""

import math
import re

import numpy as np

from . import _core

__all__ = ["run", "stats", "recent_order", "settings", "modes", "Run", "Statistics",
           "__version__"]
__version__ = _core.version

# The options of the batch runner that the statistics read (--sample, --window,
# --sync-level, ...), taken from its command line so that new ones arrive by themselves.
_STATISTICS_OPTIONS = tuple(_core.statistics_options())


def modes():
    """The seven modes as (name, description) pairs, in the order of the batch runner."""
    return [(m["name"], m["description"]) for m in _core.modes()]


def settings():
    """Every setting: name, kind, default, range, unit and the modes that read it."""
    return [dict(s) for s in _core.settings()]


def _text(label, value):
    """A value as the batch runner's command line takes it; `label` names it in errors."""
    if isinstance(value, (bool, np.bool_)):
        return "1" if value else "0"
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        if not math.isfinite(value):
            return str(value)
        # Plain decimals, the shortest that read back as the same number.
        return np.format_float_positional(float(value), unique=True, trim="-")
    if isinstance(value, str):
        return value
    raise ValueError(f"{label}: takes a number, a bool or a string, not {type(value).__name__}")


def _option_name(keyword):
    return "--" + keyword.replace("_", "-")


def _statistics_args(options):
    args = []
    for keyword, value in options.items():
        name = _option_name(keyword)
        if name not in _STATISTICS_OPTIONS:
            known = ", ".join(o[2:].replace("-", "_") for o in _STATISTICS_OPTIONS)
            raise ValueError(f"no statistics option named {keyword} (known: {known})")
        args += [name, _text(name, value)]
    return args


def _command_line(mode, seed, chirps, steps, settings, statistics_options):
    if not isinstance(settings, dict):
        raise ValueError("settings must be a dict of NAME: VALUE, not "
                         f"{type(settings).__name__}")
    args = ["--mode", str(mode), "--seed", _text("--seed", seed)]
    if chirps is not None:
        args += ["--chirps", _text("--chirps", chirps)]
    if steps is not None:
        args += ["--steps", _text("--steps", steps)]
    for name, value in settings.items():
        if not isinstance(name, str):
            raise ValueError(f"a setting's name is a string, not {type(name).__name__}")
        args += ["--set", f"{name}={_text(f'--set {name}', value)}"]
    return args + _statistics_args(statistics_options)


_INTEGER = re.compile(r"-?[0-9]+\Z")


def _value(text):
    """A CSV field as Python: empty None, whole numbers int, other numbers float."""
    if text == "":
        return None
    if _INTEGER.match(text):
        return int(text)
    try:
        return float(text)
    except ValueError:
        return text


def _summary(text):
    lines = text.splitlines()
    if len(lines) != 2:
        raise RuntimeError("the summary is not one header and one row")
    return dict(zip(lines[0].split(","), (_value(v) for v in lines[1].split(","))))


def _column(fields):
    """One column of a table: int64 when every field is a whole number, else float64
    (empty fields NaN), else strings."""
    column = np.array(fields, dtype=str)
    if all(_INTEGER.match(f) for f in fields):
        return column.astype(np.int64)
    try:
        return np.where(column == "", "nan", column).astype(np.float64)
    except ValueError:
        return column


def _table(text):
    """A CSV table of the batch runner as a numpy structured array."""
    lines = text.splitlines()
    names = lines[0].split(",")
    rows = [line.split(",") for line in lines[1:]]
    columns = [_column(list(c)) for c in zip(*rows)] if rows else []
    if not columns:
        return np.zeros(0, dtype=[(n, np.float64) for n in names])
    table = np.empty(len(rows), dtype=[(n, c.dtype) for n, c in zip(names, columns)])
    for name, column in zip(names, columns):
        table[name] = column
    return table


def _frame(array_or_dict):
    try:
        import pandas
    except ImportError as missing:
        raise ImportError(
            "to_frame() needs pandas, which is not installed (Debian: apt-get install "
            "python3-pandas; or pip install pandas); the arrays themselves need only numpy"
        ) from missing
    if isinstance(array_or_dict, dict):
        return pandas.DataFrame([array_or_dict])
    return pandas.DataFrame(array_or_dict)


class Statistics:
    """The statistics of a set of onsets, as the batch runner's outputs hold them."""

    _TABLES = ("summary", "timeline", "individuals", "pairs")

    def __init__(self, texts):
        self._texts = texts
        self._parsed = {}

    def _research(self):
        return self._texts

    def _get(self, name, parse):
        if name not in self._parsed:
            self._parsed[name] = parse(self._research()[name])
        return self._parsed[name]

    @property
    def summary(self):
        """The --summary row as a dict, column by column (empty columns None)."""
        return self._get("summary", _summary)

    @property
    def timeline(self):
        """The --timeline rows: time_ms and the order parameter at every sample."""
        return self._get("timeline", _table)

    @property
    def individuals(self):
        """The --individuals rows, one per individual."""
        return self._get("individuals", _table)

    @property
    def pairs(self):
        """The --pairs rows, one per pair of neighbours a < b."""
        return self._get("pairs", _table)

    def to_frame(self, table="summary"):
        """One table as a pandas DataFrame (pandas is optional; ImportError without it)."""
        if table not in self._TABLES:
            raise ValueError(f"no table named {table} (known: {', '.join(self._TABLES)})")
        return _frame(getattr(self, table))


class Run(Statistics):
    """One run: its onsets as they were scheduled, and its statistics, computed from them
    the first time they are asked for (the run itself costs only the engine)."""

    _TABLES = ("onsets",) + Statistics._TABLES

    def __init__(self, args, mode, seed, onsets, texts, facts=None):
        super().__init__(texts)
        self._args = args
        self._facts = facts  # what the engine knew of each individual
        self.mode = mode
        self.seed = seed
        self.onsets = onsets

    def _research(self):
        if self._texts is None:
            self._texts = _core.research(self._args, self.onsets["time_ms"],
                                         self.onsets["individual"], self._facts)
        return self._texts

    def __repr__(self):
        return f"<zirpenchor.Run mode={self.mode} seed={self.seed} onsets={len(self.onsets)}>"


def run(mode, seed, chirps=None, steps=None, settings={}, **statistics_options):
    """Runs `mode` (see modes()) from `seed`, as `zirpenchor-batch --mode MODE --seed SEED`
    with --chirps (or --steps in mode ca2) and --set NAME=VALUE for every entry of
    `settings`; statistics options such as sample=100, window=250, sync_level=0.9 are the
    batch runner's --sample, --window, --sync-level. The GIL is released while the engine
    runs; Ctrl-C interrupts it."""
    args = _command_line(mode, seed, chirps, steps, settings, statistics_options)
    result = _core.run(args)
    return Run(args, str(mode), int(seed), result["onsets"], result["research"],
               result.get("facts"))


def _onset_columns(onsets):
    """time_ms and individual from a structured array, a DataFrame or a pair of arrays."""
    if isinstance(onsets, tuple) and len(onsets) == 2:
        times, individuals = onsets
    elif hasattr(onsets, "columns"):  # a DataFrame
        missing = [c for c in ("time_ms", "individual") if c not in onsets.columns]
        if missing:
            raise ValueError(f"onsets: no column {missing[0]} (need time_ms and individual)")
        times, individuals = onsets["time_ms"].to_numpy(), onsets["individual"].to_numpy()
    elif isinstance(onsets, np.ndarray) and onsets.dtype.names:
        missing = [c for c in ("time_ms", "individual") if c not in onsets.dtype.names]
        if missing:
            raise ValueError(f"onsets: no field {missing[0]} (need time_ms and individual)")
        times, individuals = onsets["time_ms"], onsets["individual"]
    else:
        raise ValueError("onsets: a structured array or DataFrame with time_ms and individual, "
                         "or a pair of arrays (time_ms, individual)")
    times, individuals = np.asarray(times), np.asarray(individuals)
    for name, column in (("time_ms", times), ("individual", individuals)):
        if column.ndim != 1:
            raise ValueError(f"onsets: {name} must be one-dimensional, not of shape "
                             f"{column.shape}")
        if column.dtype.kind not in "iu":
            raise ValueError(f"onsets: {name} must hold whole numbers, not {column.dtype}")
    if len(times) != len(individuals):
        raise ValueError(f"onsets: {len(times)} times but {len(individuals)} individuals")
    if len(individuals) and individuals.min() < 1:
        row = int(np.argmax(individuals < 1))
        raise ValueError(f"onsets: row {row + 1}: individual {int(individuals[row])}: "
                         "individuals are numbered from 1")
    if times.dtype.kind == "u" and len(times) and times.max() > np.iinfo(np.int64).max:
        raise ValueError("onsets: time_ms beyond the range of int64")
    return times.astype(np.int64, copy=False), individuals


def _checked_onsets(onsets, individuals):
    times, numbers = _onset_columns(onsets)
    count = int(numbers.max()) if individuals is None and len(numbers) else individuals
    if count is None:
        raise ValueError("onsets: there are none, so say how many individuals there are")
    if isinstance(count, bool) or not isinstance(count, (int, np.integer)) or count < 1:
        raise ValueError(f"individuals must be a whole number from 1, not {count!r}")
    if len(numbers) and numbers.max() > count:
        row = int(np.argmax(numbers > count))
        raise ValueError(f"onsets: row {row + 1}: individual {int(numbers[row])} is beyond "
                         f"the {count} individuals")
    return times, numbers, int(count)


def recent_order(onsets, span_ms=10_000, sample=100, individuals=None):
    """The Kuramoto-Daido order parameters R1 and R2 (|mean of e^(2 pi i k phase)|, k = 1,
    2) at the samples of the last `span_ms` before the latest onset (all of them when the
    span is as long as the onsets), as the live readout computes them: a dict of samples,
    mean_r1, mean_r2, last_r1, last_r2, first_ms and last_ms. Onsets as for stats()."""
    times, numbers, count = _checked_onsets(onsets, individuals)
    if count > np.iinfo(np.int32).max:
        raise ValueError(f"individuals must be at most {np.iinfo(np.int32).max}")
    for name, value in (("span_ms", span_ms), ("sample", sample)):
        if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
            raise ValueError(f"{name} must be a whole number, not {value!r}")
    return _core.recent_order(np.ascontiguousarray(times),
                              np.ascontiguousarray(numbers.astype(np.int32, copy=False)),
                              count, int(span_ms), int(sample))


def stats(onsets, individuals=None, sort=True, **statistics_options):
    """The batch runner's statistics of any onsets (a run's, or recorded ones), as
    zirpenchor-stats computes them: a structured array or DataFrame with time_ms and
    individual, or a pair of arrays, in any order. `individuals` is how many there are
    (default the largest number seen); with `sort` the onsets are put in time order first
    (ties by individual), as zirpenchor-stats does, so that none is too late for the
    statistics' reorder window; without it they go in as given, as a run hands them over.
    The summary has the batch summary's columns, those of a run (mode, seed, settings,
    chirps) None. Statistics options as for run()."""
    times, numbers, count = _checked_onsets(onsets, individuals)
    if count > np.iinfo(np.int32).max:
        raise ValueError(f"individuals must be at most {np.iinfo(np.int32).max}")
    if sort:
        order = np.lexsort((numbers, times))
        times, numbers = times[order], numbers[order]
    return Statistics(_core.recorded(_statistics_args(statistics_options),
                                     np.ascontiguousarray(times),
                                     np.ascontiguousarray(numbers.astype(np.int32, copy=False)),
                                     count))
