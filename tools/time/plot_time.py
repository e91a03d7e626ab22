#!/usr/bin/env python3
"""Plots the time histories of rudav-time: one column per component, one stacked trace per
point; given the points' distances, a record section sorted by distance; and, per point, the
response spectra and the Fourier amplitude spectra of acceleration."""
import argparse
import csv
import errno
import math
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

plt.rcParams.update({"font.size": 10, "axes.titlesize": 11})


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


def components(csv_file):
    """The component titles of a CSV table's header: 'north (m)' gives 'north'."""
    with open(csv_file) as f:
        head = f.readline().strip().split(",")
    return [h.rsplit(" (", 1)[0] for h in head[1:4]]


def where(dist, az):
    """A point's distance and azimuth from the epicentre as a short label ('' when unknown)."""
    if math.isnan(dist):
        return ""
    return "%.1f km, %.0f\N{DEGREE SIGN}" % (dist, az)


def per_point(a, tables, names, comps, dist, az):
    """One column per component, the points stacked in their order, each scaled to the
    largest peak of its column."""
    npt = len(tables)
    fig, axes = plt.subplots(1, 3, sharex=True, sharey=False,
                             figsize=(15, 1.8 + 1.0 * min(npt, 40)), squeeze=False)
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
            labels.append("%s %s\npeak %.3g, end %.3g %s"
                          % (names[i], where(dist[i], az[i]), ymax, y[-1], a.unit))
        ax.set_title("%s %s, half spacing = %.3g %s" % (comp, a.quantity, peak, a.unit))
        ax.set_xlabel("time (s)")
        ax.set_yticks(range(npt))
        ax.set_yticklabels(list(reversed(labels)), fontsize=8)
        ax.set_ylim(-0.8, npt - 0.2)
        ax.grid(axis="x", lw=0.3)
    fig.suptitle("rudav-time: %s, %d points" % (a.quantity, npt))
    fig.tight_layout(rect=(0, 0, 1, 1 - 0.5 / fig.get_figheight()))  # room for the title
    save(fig, a.png)


def spread(d, gap):
    """Positions for values d (ascending) at least `gap` apart: each pushed up where it comes
    too close to the one below, then all shifted together to sit on their values on average."""
    y = list(d)
    for i in range(1, len(y)):
        y[i] = max(y[i], y[i - 1] + gap)
    shift = sum(p - v for p, v in zip(y, d)) / len(y)
    return [p - shift for p in y]


def section(a, tables, names, comps, dist, az):
    """A record section: each trace drawn at its epicentral distance against the (reduced)
    time, scaled to its own peak (or by a common scale, or times distance^P), its name,
    distance and azimuth beside it; traces closer than their spacing are spread apart."""
    order = sorted(range(len(dist)), key=lambda i: dist[i])
    d = [dist[i] for i in order]
    span = d[-1] - d[0]
    gap = span / max(len(d) - 1, 1) if span > 0 else 1.0
    pos = dict(zip(order, spread(d, 0.8 * gap)))
    power = None if a.scale in ("trace", "common") else float(a.scale)
    fig, axes = plt.subplots(1, 3, sharex=True, sharey=True,
                             figsize=(16, 2.5 + 0.45 * min(len(d), 60)), squeeze=False)
    for c, comp in enumerate(comps):
        ax = axes[0][c]
        law = [1.0] * len(tables)
        if power is not None:
            law = [max(x, 1e-3) ** power for x in dist]
        peak = max(np.max(np.abs(t[:, c + 1])) * k for t, k in zip(tables, law)) or 1.0
        top = max(np.max(np.abs(t[:, c + 1])) for t in tables) or 1.0
        for i in order:
            t = tables[i]
            time = t[:, 0] - (dist[i] * 1000.0 / a.reduce if a.reduce > 0 else 0.0)
            # A trace that vanishes (by symmetry) stays flat instead of showing its rounding.
            own = max(np.max(np.abs(t[:, c + 1])), 1e-3 * top)
            scale = own if a.scale == "trace" else peak / law[i]
            ax.plot(time, pos[i] + 0.45 * gap * t[:, c + 1] / scale, lw=0.8, color="k")
            ax.text(time[-1], pos[i], " %s %s" % (names[i], where(dist[i], az[i])),
                    fontsize=8, va="center")
        what = {"trace": "each trace to its own peak", "common": "%.3g %s = %.3g km"
                % (peak, a.unit, 0.45 * gap)}.get(a.scale, "amplitude x distance^%s" % a.scale)
        ax.set_title("%s %s (%s)" % (comp, a.quantity, what))
        ax.set_xlabel("time - distance / %g m/s (s)" % a.reduce if a.reduce > 0 else "time (s)")
        ax.grid(lw=0.3)
    # Room inside the (shared) time axis for the labels at the traces' ends.
    ends = [t[:, 0] - (x * 1000.0 / a.reduce if a.reduce > 0 else 0.0)
            for t, x in zip(tables, dist)]
    lo, hi = min(e[0] for e in ends), max(e[-1] for e in ends)
    axes[0][0].set_xlim(lo, hi + 0.55 * (hi - lo))
    axes[0][0].set_ylabel("epicentral distance (km)")
    fig.suptitle("rudav-time: record section of %s, %d points" % (a.quantity, len(tables)))
    fig.tight_layout(rect=(0, 0, 1, 1 - 0.5 / fig.get_figheight()))
    save(fig, a.section)


def read_spectra(path):
    """The response spectra table: the periods and, per point number, {component: PSA}."""
    with open(path) as f:
        rows = list(csv.reader(f))
    periods = [float(h.split()[1]) for h in rows[0][3:]]
    table = {}
    for r in rows[1:]:
        table.setdefault(int(r[0]), {})[r[2]] = [float(x) for x in r[3:]]
    return periods, table


def finish(fig, ax, xlabel, ylabel, title, path):
    """Labels, a log grid and the legend on a spectrum picture, written to path."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(which="both", lw=0.3)
    ax.legend()
    fig.tight_layout()
    save(fig, path)


def spectra(a, names, comps, dist, az):
    """Per point: its 5 %-damped response spectra (the picture --psa) and the Fourier
    amplitude spectra of its acceleration (the picture --fas)."""
    periods, table = read_spectra(a.spectra)
    for i, acc in enumerate(a.acc):
        title = "%s %s" % (names[i], where(dist[i], az[i]))
        fig, ax = plt.subplots(figsize=(7, 5))
        for comp, ys in table[i + 1].items():
            ax.loglog(periods, ys, lw=2.0 if comp.startswith("horizontal") else 1.2, label=comp)
        finish(fig, ax, "period (s)", "pseudo-spectral acceleration (m/s**2)",
               "%s: response spectra, 5 %% damping" % title, a.psa[i])
        t = np.loadtxt(acc, delimiter=",", skiprows=1, ndmin=2)
        dt = t[1, 0] - t[0, 0]
        f = np.fft.rfftfreq(len(t), dt)[1:]
        fig, ax = plt.subplots(figsize=(7, 5))
        for c, comp in enumerate(comps):
            ax.loglog(f, np.abs(np.fft.rfft(t[:, c + 1]))[1:] * dt, lw=0.9, label=comp)
        finish(fig, ax, "frequency (Hz)", "Fourier amplitude of acceleration (m/s)",
               "%s: Fourier amplitude spectra" % title, a.fas[i])


def numbers(text, n):
    """A comma-separated list of numbers ('nan' for unknown), or n unknown values."""
    return [float(x) for x in text.split(",")] if text else [math.nan] * n


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--png", required=True)
    ap.add_argument("--quantity", default="displacement")
    ap.add_argument("--unit", default="m")
    ap.add_argument("--names", default="", help="station names, comma-separated")
    ap.add_argument("--section", help="PNG of the record section")
    ap.add_argument("--distances", default="", help="epicentral distances (km), comma-separated")
    ap.add_argument("--azimuths", default="", help="azimuths (degrees), comma-separated")
    ap.add_argument("--reduce", type=float, default=0.0, help="reduction velocity (m/s)")
    ap.add_argument("--scale", default="trace", help="trace, common or a power of distance")
    ap.add_argument("--spectra", help="the response spectra table")
    ap.add_argument("--acc", action="append", default=[], help="acceleration table of a point")
    ap.add_argument("--psa", action="append", default=[], help="response spectra PNG of a point")
    ap.add_argument("--fas", action="append", default=[], help="Fourier spectra PNG of a point")
    ap.add_argument("csv", nargs="+")
    a = ap.parse_args()

    tables = [np.loadtxt(f, delimiter=",", skiprows=1, ndmin=2) for f in a.csv]
    names = a.names.split(",") if a.names else [
        os.path.basename(f).split("_")[0].upper() for f in a.csv]
    dist = numbers(a.distances, len(tables))
    az = numbers(a.azimuths, len(tables))
    comps = components(a.csv[0])
    per_point(a, tables, names, comps, dist, az)
    if a.section:
        section(a, tables, names, comps, dist, az)
    if a.spectra and a.acc:
        spectra(a, names, comps, dist, az)
    return 0


if __name__ == "__main__":
    sys.exit(main())
