#!/usr/bin/env python3
"""Key storm: random key scripts through the headless program, every exit checked.

Each script starts with a graphics command letter (so the save file is always taken),
then random keys, waits and named keys. Half of the scripts end there and must end with
exit code 3 (the script ended) or 0 (the keys chose eXit in the menu); the other half
end with Esc presses and X and must end with 0. Every run must leave a save file of
4,096 bytes. A failing script is written to the report folder with the program's output.

  tools/key_storm.py BINARY [--scripts N] [--keys N] [--seed S] [--jobs J] [--keep DIR]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

GRAPHICS = "ALFSEZalfsez"
NAMED = ["<Esc>", "<Enter>", "<Bksp>", "<Tab>", "<Space>", "<Up>", "<Down>", "<Left>",
         "<Right>", "<Home>", "<End>", "<PgUp>", "<PgDn>", "<Ins>", "<Del>"] + \
        ["<F%d>" % n for n in range(1, 13)]
# Everything but x and X, which would end the program at the menu.
PLAIN = "abcdefghijklmnopqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWYZ0123456789.,-+e ;äöüß"


def make_script(rng, keys, ends_with_exit):
    parts = [rng.choice(GRAPHICS)]
    for _ in range(keys):
        r = rng.random()
        if r < 0.35:
            parts.append(rng.choice(PLAIN))
        elif r < 0.55:
            parts.append(rng.choice(["<Enter>", "<Esc>"]))
        elif r < 0.60:
            parts.append(rng.choice(GRAPHICS))
        elif r < 0.62:
            parts.append("<wait %d>" % rng.choice([0, 10, 250, 1000, 5000, 60000]))
        else:
            parts.append(rng.choice(NAMED))
    if ends_with_exit:
        # Esc ends a run and cancels a form; a full strip-chart page takes any key first.
        parts.append("<Space><Esc><Esc><Esc><Esc><Esc>X")
    return "".join(parts)


def run_one(binary, index, seed, keys, keep):
    rng = random.Random(seed * 1_000_003 + index)
    ends_with_exit = index % 2 == 1
    script = make_script(rng, keys, ends_with_exit)
    folder = tempfile.mkdtemp(prefix="storm-")
    try:
        with open(os.path.join(folder, "keys.txt"), "w", encoding="utf-8") as f:
            f.write(script)
        try:
            done = subprocess.run(
                [binary, "--headless", "--seed", str(rng.getrandbits(64)), "--keys-file",
                 "keys.txt"], cwd=folder, capture_output=True, timeout=120)
            code, err = done.returncode, done.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired:
            code, err = "hang", "no exit within 120 s"
        wanted = (0,) if ends_with_exit else (3, 0)
        problem = None
        if code not in wanted:
            problem = "exit code %s, wanted %s" % (code, " or ".join(map(str, wanted)))
        else:
            save = os.path.join(folder, "SCHIRM.TMP")
            size = os.path.getsize(save) if os.path.exists(save) else -1
            if size != 4096:
                problem = "SCHIRM.TMP is %d bytes, wanted 4096" % size
        if problem and keep:
            os.makedirs(keep, exist_ok=True)
            name = os.path.join(keep, "storm-%d-%d" % (seed, index))
            with open(name + ".keys", "w", encoding="utf-8") as f:
                f.write(script)
            with open(name + ".err", "w", encoding="utf-8") as f:
                f.write(err)
        return index, problem, err
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--scripts", type=int, default=300)
    parser.add_argument("--keys", type=int, default=300)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--keep", default="/tmp/zirp-storm-failed")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    binary = os.path.abspath(args.binary)
    print("key storm: %d scripts of %d keys, seed %d" % (args.scripts, args.keys, seed),
          flush=True)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, binary, i, seed, args.keys, args.keep)
                   for i in range(args.scripts)]
        for future in concurrent.futures.as_completed(futures):
            index, problem, err = future.result()
            if problem:
                failures += 1
                print("key storm: script %d: %s\n%s" % (index, problem, err.strip()[-2000:]),
                      flush=True)
    print("storm: %d passed, %d failed" % (args.scripts - failures, failures))
    if failures:
        print("key storm: failing scripts kept in %s (rerun with --seed %d)" % (args.keep, seed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
