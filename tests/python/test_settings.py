"""settings() describes what run() accepts: names, ranges, defaults, the modes that read
each one."""

import pytest

import zirpenchor

SETTINGS = zirpenchor.settings()
MODES = [name for name, _ in zirpenchor.modes()]


def test_modes_are_the_batch_runners():
    assert MODES == ["all", "line", "plane4", "plane8", "sequence", "ca1", "ca2"]


@pytest.mark.parametrize("mode", MODES)
def test_defaults_are_what_a_run_uses(mode):
    length = {"steps": 1} if mode == "ca2" else {"chirps": 1}
    summary = zirpenchor.run(mode, 1, **length).summary
    read = [s for s in SETTINGS if mode in s["modes"]]
    assert read, mode
    for setting in read:
        expected = setting["default"]
        if mode == "plane8" and setting["name"] == "fourNeighbours":
            continue  # the plane modes say it by their name
        if mode in ("plane4", "plane8") and setting["name"] == "individualCount":
            expected = int(expected**0.5) ** 2  # rounded down to a square, as the dialog does
        assert summary[setting["name"]] == expected, setting


def nothing(mode):
    return {"steps": 0} if mode == "ca2" else {"chirps": 0}


@pytest.mark.parametrize("setting", SETTINGS, ids=[s["name"] for s in SETTINGS])
def test_ranges_and_modes_are_what_run_checks(setting):
    name = setting["name"]
    for mode in MODES:
        length = nothing(mode)
        values = [setting["low"], setting["default"], setting["high"]]
        if name == "fourNeighbours" and mode in ("plane4", "plane8"):
            values = [mode == "plane4"]  # the plane modes say it by their name
        if mode in setting["modes"]:
            for value in values:
                zirpenchor.run(mode, 1, settings={name: value}, **length)
        else:
            with pytest.raises(ValueError, match=f"mode {mode} does not read {name}"):
                zirpenchor.run(mode, 1, settings={name: values[0]}, **length)
    mode = setting["modes"][0]
    step = 1 if setting["kind"] != "real" else 0.001
    for beyond in (setting["low"] - step, setting["high"] + step):
        with pytest.raises(ValueError, match=f"^--set {name}=.*: {name} takes "):
            zirpenchor.run(mode, 1, settings={name: beyond}, **nothing(mode))
