"""Rows of every mode's summary join into one table: the same header in every mode, read
back with the csv module, each column a value of its kind or empty where the mode has
none. Also the version's form and plane8's neighbourhood as it replays.
    python3 one_table.py path/to/zirpenchor-batch"""
import csv
import io
import re
import subprocess
import sys

batch = sys.argv[1]
RUNS = [
    ("all", ["--chirps", "300"]), ("line", ["--chirps", "300"]),
    ("plane4", ["--chirps", "300"]), ("plane8", ["--chirps", "300"]),
    ("sequence", ["--chirps", "300"]), ("ca1", ["--chirps", "300"]),
    ("ca2", ["--steps", "1000", "--set", "gridRows=5", "--set", "gridColumns=5"]),
]


def summary(mode, extra, header):
    args = [batch, "--mode", mode, "--seed", "3", "--summary", "-"] + extra
    if not header:
        args.append("--no-header")
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


table = summary(*RUNS[0], header=True)
for mode, extra in RUNS[1:]:
    alone = summary(mode, extra, header=True)
    assert alone.splitlines()[0] == table.splitlines()[0], f"{mode}: another header"
    table += summary(mode, extra, header=False)
rows = list(csv.DictReader(io.StringIO(table)))
assert [r["mode"] for r in rows] == [m for m, _ in RUNS]
names = table.splitlines()[0].split(",")
for row in rows:
    assert None not in row and len(row) == len(names), row["mode"]
    mode = row["mode"]
    assert re.fullmatch(r"0\.2\.0\+(g[0-9a-f]{7}(\.dirty)?|unknown)", row["version"]), row["version"]
    for name in ("seed", "onsets", "samples", "clusters", "late_onsets"):
        int(row[name])
    for name in ("mean_order_parameter", "mean_r2", "fraction_at_level"):
        assert 0 <= float(row[name]) <= 1, (mode, name, row[name])
    assert (row["steps"] != "") == (mode == "ca2") and (row["chirps"] != "") == (mode != "ca2")
    assert (row["individualCount"] == "") == (mode == "ca2"), mode
    assert (row["gridRows"] != "") == (mode == "ca2"), mode
    assert (row["sequenceTimeStep"] != "") == (mode in ("sequence", "ca1")), mode
    assert (row["fourNeighbours"] != "") == (mode in ("plane4", "plane8", "ca2")), mode
# The plane modes write the neighbourhood they used, which --set accepts again.
by_mode = {r["mode"]: r for r in rows}
assert by_mode["plane4"]["fourNeighbours"] == "1" and by_mode["plane8"]["fourNeighbours"] == "0"
again = summary("plane8", ["--chirps", "300", "--set", "fourNeighbours=0"], header=False)
assert again == summary("plane8", ["--chirps", "300"], header=False)
print("one_table: %d modes, %d columns" % (len(rows), len(names)))
