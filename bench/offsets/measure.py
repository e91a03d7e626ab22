"""Final-offset measurements of one run folder (bench/offsets/README.md).

    measure.py thrust RUN_DIR TIME_DIR --shift S --okada PROG [--summary OUT] [--csv CURVE]
    measure.py newuser RUN_DIR TIME_DIR --summary OUT [--neu]

thrust: for each window of the record (fractions of T, in the time of the samples), the
largest deviation of any point's displacement from the analytic offset of the rectangular
dislocation (okada_points), in % of the largest offset; and rudav-time's settled displacements
(its standard output, --summary) against the same offsets.
newuser: per station, rudav-time's settled displacement against the static displacement of
the description, in % of the station's largest static component."""
import argparse
import json
import os
import subprocess
import sys

import numpy as np

WINDOWS = [(0.3, 0.4), (0.4, 0.5), (0.5, 0.6), (0.6, 0.7), (0.7, 0.8), (0.8, 0.9), (0.9, 0.95),
           (0.95, 1.0)]


def summary_rows(path):
    """The point rows of a rudav-time summary: point number -> list of numbers."""
    rows = {}
    for line in open(path):
        parts = line.strip().split(",")
        if len(parts) >= 7 and parts[0].strip().isdigit():
            rows[int(parts[0])] = [float(x) for x in parts[1:]]
    return rows


def okada(tool, geom, points):
    """Analytic surface offsets (x, y, z down) of the points."""
    text = geom + "\n" + "\n".join(f"{x} {y}" for x, y in points) + "\n"
    out = subprocess.run([tool], input=text, capture_output=True, text=True, check=True).stdout
    return np.array([[float(v) for v in l.split()[2:]] for l in out.splitlines() if l.strip()])


def thrust(a):
    d = json.load(open(os.path.join(a.run, "quendal.json")))
    pts = [(p["x"], p["y"]) for p in d["points"]]
    ok = okada(a.okada, a.geom, pts)
    umax = np.abs(ok).max()
    T = 2 * np.pi / d["dOM"]
    worst = np.zeros(len(WINDOWS))
    curve = None
    for i in range(len(pts)):
        t_u = np.loadtxt(os.path.join(a.time, f"p{i + 1:03d}_disp.csv"), delimiter=",", skiprows=1)
        t = t_u[:, 0] + a.shift
        dev = np.abs(t_u[:, 1:] - ok[i]).max(axis=1) / umax
        curve = dev if curve is None else np.maximum(curve, dev)
        for w, (lo, hi) in enumerate(WINDOWS):
            m = (t >= lo * T) & (t < hi * T)
            worst[w] = max(worst[w], dev[m].max())
    print("window of T:   " + "  ".join(f"{lo:.2f}-{hi:.2f}" for lo, hi in WINDOWS))
    print("worst % of D:  " + "  ".join(f"{100 * e:9.3f}" for e in worst))
    if a.summary:
        rows = summary_rows(a.summary)
        dev = max(np.abs(np.array(rows[i + 1][:3]) - ok[i]).max() for i in range(len(pts)))
        print(f"rudav-time settled displacement against the analytic offset: {100 * dev / umax:.3f} % "
              "of the largest offset")
    if a.csv:
        np.savetxt(a.csv, np.column_stack([(t_u[:, 0] + a.shift) / T, 100 * curve]), delimiter=",",
                   header="t/T,worst deviation % of the largest offset", comments="")


def newuser(a):
    d = json.load(open(os.path.join(a.run, "quendal.json")))
    rows = summary_rows(a.summary)
    worst = 0
    print("station  distance(km)  static offset x, y, z down (m)              settled - static (% of largest)")
    for i, p in enumerate(d["points"]):
        us = p["static_displacement"]
        us = np.array([us["x"], us["y"], us["z"]])
        got = np.array(rows[i + 1][:3])
        if a.neu:
            got[2] = -got[2]
        top = np.abs(us).max()
        e = 100 * np.abs(got - us).max() / top
        worst = max(worst, e)
        r = np.hypot(p["x"] - d["hypocentre"]["x"], p["y"] - d["hypocentre"]["y"]) / 1000
        print(f"{i + 1:7d}  {r:11.1f}  {us[0]:+.4e} {us[1]:+.4e} {us[2]:+.4e}   {e:7.3f}")
    print(f"worst station: {worst:.3f} % of its largest static offset")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=["thrust", "newuser"])
    ap.add_argument("run")
    ap.add_argument("time")
    ap.add_argument("--shift", type=float, default=0.0)
    ap.add_argument("--summary", help="rudav-time's standard output")
    ap.add_argument("--okada", help="the okada_points program")
    ap.add_argument("--geom", default="4000 2000 3414.2136 30 45 90 1",
                    help="length width zorg strike dip rake slip of the thrust")
    ap.add_argument("--csv", help="thrust: the worst deviation over time, written as CSV")
    ap.add_argument("--neu", action="store_true", help="the summary is north, east, up")
    a = ap.parse_args()
    thrust(a) if a.case == "thrust" else newuser(a)


if __name__ == "__main__":
    sys.exit(main())
