#!/usr/bin/env python3
"""Plots the time histories of rudav-time: one column per component, one stacked trace per point."""
import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--png", required=True)
    ap.add_argument("--quantity", default="displacement")
    ap.add_argument("--unit", default="m")
    ap.add_argument("csv", nargs="+")
    a = ap.parse_args()

    tables = [np.loadtxt(f, delimiter=",", skiprows=1, ndmin=2) for f in a.csv]
    names = [os.path.basename(f).split("_")[0].upper() for f in a.csv]
    npt = len(tables)
    fig, axes = plt.subplots(1, 3, sharex=True, sharey=False,
                             figsize=(13, 1.6 + 0.9 * min(npt, 40)), squeeze=False)
    for c, comp in enumerate(["X", "Y", "Z (down)"]):
        ax = axes[0][c]
        peak = max(np.max(np.abs(t[:, c + 1])) for t in tables) or 1.0
        labels = []
        for i, t in enumerate(tables):
            y = t[:, c + 1]
            base = npt - 1 - i
            ax.plot(t[:, 0], base + 0.45 * y / peak, lw=0.9, color="C%d" % (i % 10))
            ax.axhline(base, lw=0.3, color="0.7")
            ymax = y[np.argmax(np.abs(y))]
            labels.append("%s\npeak %.3g\nend %.3g %s" % (names[i], ymax, y[-1], a.unit))
        ax.set_title("%s %s, half spacing = %.3g %s" % (comp, a.quantity, peak, a.unit),
                     fontsize=9)
        ax.set_xlabel("time (s)")
        ax.set_yticks(range(npt))
        ax.set_yticklabels(list(reversed(labels)), fontsize=6)
        ax.set_ylim(-0.8, npt - 0.2)
        ax.grid(axis="x", lw=0.3)
    fig.suptitle("rudav-time: %s, %d points" % (a.quantity, npt))
    fig.tight_layout()
    fig.savefig(a.png, dpi=110)
    return 0


if __name__ == "__main__":
    sys.exit(main())
