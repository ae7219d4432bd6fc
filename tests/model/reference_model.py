#!/usr/bin/env python3
"""A second, independent implementation of the model's draws, written from the rules
rather than from the C++ code; it prints the expected values of reference_run_test.cpp.
Python floats are IEEE doubles and Python never fuses a multiply with an add, so the
results are the bit-exact values the C++ build must reproduce.

    python3 tests/model/reference_model.py
"""
import math
from fractions import Fraction

MASK = (1 << 64) - 1


class Random:
    def __init__(self, seed):
        self.s = []
        x = seed
        for _ in range(4):
            x = (x + 0x9E3779B97F4A7C15) & MASK
            z = x
            z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
            z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
            self.s.append(z ^ (z >> 31))

    def next(self):
        s = self.s
        rotl = lambda x, k: ((x << k) | (x >> (64 - k))) & MASK
        result = (rotl((s[1] * 5) & MASK, 7) * 9) & MASK
        t = (s[1] << 17) & MASK
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = rotl(s[3], 45)
        return result

    def real(self):
        return (self.next() >> 11) * 2.0**-53


def round_half_away(v):
    # In exact rational arithmetic, so that no rounding of "+ 0.5" can intrude.
    r = math.floor(abs(Fraction(v)) + Fraction(1, 2))
    return r if v >= 0 else -r


def normal(rng, mean, spread):
    total = 0.0
    for _ in range(12):
        total = total + rng.real()
    return (total - 6.0) * spread + mean


BELOW = [-0.0467, 0.7127, -1.8697, 2.0308]
ABOVE = [-0.8445, 0.8773, 0.0, 0.0]


def curve(p):
    c = BELOW if p < 0.72 else ABOVE
    shift = ((c[1] * p + c[0]) + c[2] * p * p) + c[3] * p * p * p
    if p < 0.4 and shift < 0:
        shift = 0.0
    if p > 0.8 and shift > 0:
        shift = 0.0
    return shift


def respond(rng, period, cycle_start, chirp, phase_spread=0.02, shift_spread=0.02):
    phase = normal(rng, (chirp - cycle_start) / period, phase_spread)
    if not (0 < phase < 1):
        return cycle_start
    shift = normal(rng, curve(phase), shift_spread)
    return cycle_start + round_half_away(shift * period)


def main():
    print("// curve at 0.1, 0.3, 0.5, 0.75, 0.95")
    for p in (0.1, 0.3, 0.5, 0.75, 0.95):
        print(f"  {{{p}, {curve(p).hex()}}},")

    rng = Random(1)
    print("// seed 1: scatter of 16 in 280 x 240, then a random start")
    w, h = 280 - 10, 240 - 10
    placed = []
    for i in range(1, 17):
        period = round_half_away(normal(rng, 2000, 100))
        while True:
            x = round_half_away(w * rng.real()) + 5
            y = round_half_away(h * rng.real()) + 5
            if not any(abs(x - a) < 15 and abs(y - b) < 15 for _, a, b in placed):
                break
        placed.append((period, x, y))
    offsets = [round_half_away(p * rng.real()) for p, _, _ in placed]
    for (p, x, y), o in zip(placed, offsets):
        print(f"  {{{p}, {x}, {y}, {o}}},")

    rng = Random(7)
    print("// seed 7: hearer period 2000 at 0 hears chirps at 1000, 1500, 100 with default noise")
    for chirp in (1000, 1500, 100):
        print(f"  {{{chirp}, {respond(rng, 2000, 0, chirp)}}},")


main()
