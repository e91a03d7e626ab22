"""Figures of the final-offset measurements (bench/offsets/README.md).

    plot.py thrust OUT.png LABEL=CURVE.csv ...     worst deviation from the analytic offset over time
    plot.py stations OUT.png LABEL=ERRORS.txt ...  per-station error of the final offset

CURVE.csv is measure.py thrust --csv; ERRORS.txt the output of measure.py newuser."""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np


def thrust(out, items):
    fig, ax = plt.subplots(figsize=(7, 4))
    for label, path in items:
        a = np.loadtxt(path, delimiter=",", skiprows=1)
        ax.semilogy(a[:, 0], np.maximum(a[:, 1], 1e-4), label=label)
    ax.axhline(0.5, color="k", lw=0.8, ls="--")
    ax.axvline(0.95, color="k", lw=0.8, ls=":")
    ax.set_xlim(0.2, 1.0)
    ax.set_xlabel("time / record length T")
    ax.set_ylabel("worst |u - u_okada| (% of largest offset)")
    ax.set_title("buried thrust 4x2 km, omi 0.1, T 64 s, low-pass 0.5 Hz")
    ax.legend()
    fig.tight_layout()
    fig.savefig(out, dpi=110)


def stations(out, items):
    fig, ax = plt.subplots(figsize=(7, 4))
    width = 0.8 / len(items)
    for n, (label, path) in enumerate(items):
        err = [float(l.split()[-1]) for l in open(path) if l.strip() and l.split()[0].isdigit()]
        x = np.arange(1, len(err) + 1) + (n - (len(items) - 1) / 2) * width
        ax.bar(x, err, width, label=label)
    ax.axhline(1.0, color="k", lw=0.8, ls="--")
    ax.set_yscale("log")
    ax.set_xlabel("station")
    ax.set_ylabel("|final - static| (% of station's largest offset)")
    ax.set_title("M6 strike-slip, 3-layer crust, 15 stations 2-50 km, omi 0.08, T 64 s")
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(out, dpi=110)


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    items = [a.split("=", 1) for a in sys.argv[3:]]
    (thrust if kind == "thrust" else stations)(out, items)
