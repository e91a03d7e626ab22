#!/usr/bin/env python3
"""Writes N slip models of the finite benchmark case for rudav-scenario: copies of
finite-in.csv with random slip and rake on every sub-fault, a random hypocentre on the fault,
rupture velocity, random-delay range and seed, slip velocity function type (0 to 4) and rise
times; the medium, the fault geometry, the frequency grid and the stations stay.

    slip_models.py N OUTDIR     (writes OUTDIR/slip-001.csv ...)
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NSTR, NDIP, LENGTH, WIDTH = 10, 5, 20000.0, 10000.0
STRIKE, DIP, ZORG = math.radians(20.0), math.radians(45.0), 12000.0


def model(lines, k):
    """The lines of slip model k."""
    rnd = random.Random(k)
    out = list(lines)
    find = lambda text: next(i for i, l in enumerate(out) if l.startswith(text))
    vr, dtime = rnd.uniform(2000, 3200), rnd.uniform(0, 0.2)
    i = find("Time delay (s)")
    out[i + 1] = f"0.0, 20.0, 45.0, {vr:.1f}, {dtime:.3f}, {k + 1}"
    s, d = rnd.uniform(0, LENGTH), rnd.uniform(0, WIDTH)
    x = s * math.cos(STRIKE) + d * math.cos(DIP) * math.sin(STRIKE)
    y = s * math.sin(STRIKE) - d * math.cos(DIP) * math.cos(STRIKE)
    out[find("Hypocentre") + 1] = f"{x:.1f}, {y:.1f}, {ZORG - d * math.sin(DIP):.1f}"
    i = find("Time windows")
    out[i + 1] = f"1, 0.0, {k % 5}, 0.02, 10.0, 1.0, 1.0, 0.1, 1.0"
    i = find("Window, half rise-time")
    out[i + 1] = f"1, {rnd.uniform(0.2, 1.0):.2f}, {rnd.uniform(0.2, 1.0):.2f}"
    i = find("Row, slips")
    base_rake = rnd.uniform(60, 120)
    for r in range(NDIP):
        row = NDIP - r
        slips = [max(0.0, rnd.gauss(1.0, 0.6)) for _ in range(NSTR)]
        out[i + 1 + r] = f"{row}, " + ", ".join(f"{v:.2f}" for v in slips)
        rakes = [base_rake + rnd.uniform(-20, 20) for _ in range(NSTR)]
        out[i + 2 + NDIP + r] = f"{row}, " + ", ".join(f"{v:.1f}" for v in rakes)
    return out


def main():
    n, outdir = int(sys.argv[1]), sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(HERE, "finite-in.csv")) as f:
        lines = f.read().split("\n")
    for k in range(n):
        with open(os.path.join(outdir, f"slip-{k + 1:03d}.csv"), "w") as f:
            f.write("\n".join(model(lines, k)))


if __name__ == "__main__":
    main()
