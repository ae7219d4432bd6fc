"""What the tests of the Python module share: the batch runner to compare with."""

import csv
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def batch_binary():
    path = os.environ.get("ZIRP_BATCH_BINARY")
    if not path:
        pytest.fail("ZIRP_BATCH_BINARY names no batch runner (CTest sets it)")
    return path


@pytest.fixture(scope="session")
def stats_binary():
    path = os.environ.get("ZIRP_STATS_BINARY")
    if not path:
        pytest.fail("ZIRP_STATS_BINARY names no zirpenchor-stats (CTest sets it)")
    return path


class BatchRun:
    """The batch runner's outputs of one run, read back from its files."""

    def __init__(self, folder):
        self.folder = folder

    def text(self, name):
        with open(os.path.join(self.folder, name + ".csv"), encoding="utf-8") as f:
            return f.read()

    def rows(self, name):
        return list(csv.reader(self.text(name).splitlines()))


@pytest.fixture
def batch(batch_binary, tmp_path):
    """Runs the batch runner with every output in a file; returns its outputs."""

    counter = iter(range(1000))

    def run(args):
        folder = tmp_path / f"run{next(counter)}"
        folder.mkdir()
        outputs = []
        for name in ("events", "summary", "timeline", "individuals", "pairs"):
            outputs += [f"--{name}", str(folder / f"{name}.csv")]
        subprocess.run([batch_binary] + args + outputs, check=True)
        return BatchRun(folder)

    return run


@pytest.fixture
def batch_refusal(batch_binary):
    """The one line the batch runner prints when it refuses `args`, without its name
    and the pointer to --help."""

    def refusal(args):
        done = subprocess.run([batch_binary] + args + ["--events", "none"],
                              capture_output=True, text=True)
        assert done.returncode == 2, done
        line = done.stderr.strip()
        assert "\n" not in line
        line = line.removeprefix("zirpenchor-batch: ")
        return line.removesuffix(" (see --help)")

    return refusal


@pytest.fixture
def field_stats(stats_binary, tmp_path):
    """Runs zirpenchor-stats on `events` (CSV text) with every output in a file."""

    def run(events, args=()):
        folder = tmp_path / "field"
        folder.mkdir(exist_ok=True)
        (folder / "input.csv").write_text(events, encoding="utf-8")
        outputs = []
        for name in ("summary", "timeline", "individuals", "pairs"):
            outputs += [f"--{name}", str(folder / f"{name}.csv")]
        subprocess.run([stats_binary, str(folder / "input.csv")] + list(args) + outputs,
                       check=True)
        return BatchRun(folder)

    return run
