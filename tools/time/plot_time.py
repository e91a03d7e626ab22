#!/usr/bin/env python3
"""Plots the time histories of rudav-time: one column per component, one stacked trace per
point, and, given the points' distances, a record section sorted by distance."""
import argparse
import errno
import os
import sys

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np
except ImportError as e:
    sys.stderr.write("plot_time.py: %s\n" % e)
    sys.exit(4)

# The exit status when a picture cannot be written: this plus the error number, which
# rudav-time turns into the cause (a full disk, the file-size limit).
WRITE_FAILED = 64


def save(fig, png):
    """Writes the picture whole: to a temporary name in the same folder, then renamed; a
    picture that cannot be written ends the script with WRITE_FAILED plus the error number."""
    tmp = "%s.part-%d.png" % (png, os.getpid())
    try:
        fig.savefig(tmp, dpi=110)
        os.replace(tmp, png)
    except OSError as e:
        sys.exit(WRITE_FAILED + (e.errno if e.errno and e.errno < 64 else errno.EIO))
    except MemoryError:
        sys.exit(WRITE_FAILED + errno.ENOMEM)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    plt.close(fig)


def components(csv):
    """The component titles of a CSV table's header: 'north (m)' gives 'north'."""
    with open(csv) as f:
        head = f.readline().strip().split(",")
    return [h.rsplit(" (", 1)[0] for h in head[1:4]]


def per_point(a, tables, names, comps):
    """One column per component, the points stacked in their order, each scaled to the
    largest peak of its column."""
    npt = len(tables)
    fig, axes = plt.subplots(1, 3, sharex=True, sharey=False,
                             figsize=(13, 1.6 + 0.9 * min(npt, 40)), squeeze=False)
    for c, comp in enumerate(comps):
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
    save(fig, a.png)


def section(a, tables, names, comps, dist):
    """A record section: each trace drawn at its epicentral distance against the (reduced)
    time, scaled to the largest peak of its component and to the mean distance spacing."""
    order = np.argsort(dist, kind="stable")
    d = np.asarray(dist)[order]
    span = d[-1] - d[0]
    gap = span / max(len(d) - 1, 1) if span > 0 else 1.0
    fig, axes = plt.subplots(1, 3, sharex=True, sharey=True, figsize=(13, 7), squeeze=False)
    for c, comp in enumerate(comps):
        ax = axes[0][c]
        peak = max(np.max(np.abs(t[:, c + 1])) for t in tables) or 1.0
        for i in order:
            t = tables[i]
            time = t[:, 0] - (dist[i] * 1000.0 / a.reduce if a.reduce > 0 else 0.0)
            ax.plot(time, dist[i] + 0.8 * gap * t[:, c + 1] / peak, lw=0.8, color="k")
            ax.text(time[-1], dist[i], " " + names[i], fontsize=6, va="center")
        ax.set_title("%s %s, %.3g %s = %.3g km" % (comp, a.quantity, peak, a.unit, 0.8 * gap),
                     fontsize=9)
        ax.set_xlabel("time - distance / %g m/s (s)" % a.reduce if a.reduce > 0 else "time (s)")
        ax.grid(lw=0.3)
    axes[0][0].set_ylabel("epicentral distance (km)")
    fig.suptitle("rudav-time: record section of %s, %d points" % (a.quantity, len(tables)))
    fig.tight_layout()
    save(fig, a.section)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--png", required=True)
    ap.add_argument("--quantity", default="displacement")
    ap.add_argument("--unit", default="m")
    ap.add_argument("--names", default="", help="station names, comma-separated")
    ap.add_argument("--section", help="PNG of the record section")
    ap.add_argument("--distances", default="", help="epicentral distances (km), comma-separated")
    ap.add_argument("--reduce", type=float, default=0.0, help="reduction velocity (m/s)")
    ap.add_argument("csv", nargs="+")
    a = ap.parse_args()

    tables = [np.loadtxt(f, delimiter=",", skiprows=1, ndmin=2) for f in a.csv]
    names = a.names.split(",") if a.names else [
        os.path.basename(f).split("_")[0].upper() for f in a.csv]
    comps = components(a.csv[0])
    per_point(a, tables, names, comps)
    if a.section:
        section(a, tables, names, comps, [float(x) for x in a.distances.split(",")])
    return 0


if __name__ == "__main__":
    sys.exit(main())
