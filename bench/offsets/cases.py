"""Input data files of the final-offset measurements (bench/offsets/README.md).

Two cases: "thrust", a buried 45-degree thrust of 4 x 2 km in a Poisson half-space (the
analytic offsets of tests/statics/okada apply), and "newuser", a M~6 vertical strike-slip
fault of 20 x 10 km in a three-layer crust with 15 surface stations 2 to 50 km away.
Every setting can be overridden by name (see DEFAULTS)."""

DEFAULTS = {
    "thrust": dict(
        title="Buried 45-degree thrust 4 x 2 km in a Poisson half-space",
        dt=0.0625, nt=1024, tmin=0.5, omi=0.1,
        layers=[(2.7, 6000.0, 10000.0, 0.0, 3464.0, 10000.0, 0.0, 0.0)],
        length=4000.0, width=2000.0, nstr=4, ndip=2, ngauss=3,
        strike=30.0, dip=45.0, rake=90.0, slip=1.0, vr=2800.0,
        hypo=(1500.0, -500.0, 2700.0), zorg=3414.2136,
        half_rise=1.0, n1=2000, n2=600, cfac=30.0,
        points=[(0, 2000), (3000, -1000), (-2000, 3000), (2000, 4000)],
    ),
    "newuser": dict(
        title="M6 strike-slip 20 x 10 km in a three-layer crust, 15 stations 2-50 km",
        dt=0.125, nt=512, tmin=1.0, omi=0.08,
        layers=[(2.4, 4000.0, 200.0, 0.0, 2300.0, 100.0, 0.0, 2000.0),
                (2.7, 5800.0, 400.0, 0.0, 3350.0, 200.0, 0.0, 13000.0),
                (2.9, 6800.0, 800.0, 0.0, 3900.0, 400.0, 0.0, 0.0)],
        length=20000.0, width=10000.0, nstr=10, ndip=5, ngauss=2,
        strike=0.0, dip=90.0, rake=0.0, slip=0.4, vr=2800.0,
        hypo=(10000.0, 0.0, 9000.0), zorg=12000.0,
        half_rise=1.0, n1=400, n2=400, cfac=10.0,
        points=[(10000, 2000), (10000, 5000), (10000, 10000), (10000, 20000), (10000, 35000),
                (10000, 50000), (25000, 3000), (30000, 12000), (-5000, -8000), (5000, -15000),
                (22000, -25000), (-20000, 30000), (45000, 0), (0, -40000), (16000, -2500)],
    ),
}


def settings(case, **over):
    """The settings of a case with the overrides applied."""
    s = dict(DEFAULTS[case])
    for k, v in over.items():
        if k not in s:
            raise KeyError(f"unknown setting {k}")
        s[k] = v
    return s


def input_file(s):
    """The input data file text of settings s."""
    nf = s["nstr"] * s["ndip"]
    out = [s["title"], "Time step (s), number of time samples", f"{s['dt']}, {s['nt']}",
           "Minimum period (s), imaginary part of the angular frequency (rad/s)",
           f"{s['tmin']}, {s['omi']}", "Medium",
           "Number of layers, Q model switch, reference frequency (Hz)",
           f"{len(s['layers'])}, 0, 1.0",
           "Layer, density, Vp, Qp, Fp, Vs, Qs, Fs, thickness (m)"]
    out += [f"{i + 1}, " + ", ".join(str(v) for v in lay) for i, lay in enumerate(s["layers"])]
    out += ["Fault", "Length (m), width (m), NSTR, NDIP, ngauss",
            f"{s['length']}, {s['width']}, {s['nstr']}, {s['ndip']}, {s['ngauss']}",
            "Time delay (s), strike, dip, rupture velocity, random delay half-range, seed",
            f"0., {s['strike']}, {s['dip']}, {s['vr']}, 0., 1", "Hypocentre x, y, z (m)",
            ", ".join(str(v) for v in s["hypo"]), "Fault origin x, y, z (m): end of the deepest edge",
            f"0., 0., {s['zorg']}", "ntw, dtw, ISVFunc, fdt, fmax, Vm, tr, TauS, TauR",
            "1, 0.5, 1, 0.0078125, 0., 0., 0., 0.25, 1.5",
            "Window, half rise-time 1, half rise-time 2 (s)",
            f"1, {s['half_rise']}, {s['half_rise']}", "Slip data pattern", "1", "Sub-fault, slip (m)"]
    out += [f"{j}, {s['slip']}" for j in range(1, nf + 1)]
    out += ["Sub-fault, rake (deg)"] + [f"{j}, {s['rake']}" for j in range(1, nf + 1)]
    out += ["Static wavenumber integration", "Upper limit, initial points", "40., 64",
            "Extent on the imaginary axis, initial points", "20., 32",
            "Dynamic wavenumber integration", "N1", str(s["n1"]), "N2", str(s["n2"]), "cfac",
            str(s["cfac"]), "Sign of the imaginary parts", "isgn", "0", "Observation points",
            "Number of points", str(len(s["points"])), "Point, x, y, z (m)"]
    out += [f"{i + 1}, {x}, {y}, 0." for i, (x, y) in enumerate(s["points"])]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    import ast
    import sys
    over = {}
    for a in sys.argv[2:]:
        k, v = a.split("=", 1)
        over[k] = ast.literal_eval(v)
    sys.stdout.write(input_file(settings(sys.argv[1], **over)))
