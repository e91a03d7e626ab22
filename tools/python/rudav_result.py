"""Reads a rudav result file (quendal.dxyz) and its description (quendal.json) into numpy
arrays: the frequencies, the complex spectra, the stations with their names and positions, and
the time histories rebuilt as rudav-time rebuilds them. Needs numpy only.

    import rudav_result
    r = rudav_result.read("quendal.dxyz")        # quendal.json is read from beside it
    r.frequencies                                 # Hz, shape (NOM+1,)
    r.spectra                                     # velocity spectra, shape (points, 3, NOM+1)
    r.names, r.x, r.y, r.z                        # stations (m; x north, y east, z down)
    t, d = r.time_histories("disp")               # d: shape (points, 3, samples), x, y, z down
"""
import json
import math
import os
import re

import numpy as np

__all__ = ["Result", "read"]


class Result:
    """One run's result: its grid, spectra, stations and hypocentre (see read)."""

    def __init__(self, head, spectra, desc):
        self.dOM = desc["dOM"]
        self.omi = desc["omi"]
        self.nom1, self.NOM = head["nom1"], head["NOM"]
        self.isgn = desc["isgn"]
        self.dt, self.nt = desc["dt"], desc["nt"]
        k = np.arange(self.NOM + 1)
        #: Frequencies of the samples, Hz (the real parts of the complex frequencies).
        self.frequencies = k * self.dOM / (2 * math.pi)
        #: The complex angular frequencies omega + i*omi of the samples, rad/s.
        self.omega = k * self.dOM + 1j * self.omi
        #: Spectra of ground velocity at omega, shape (points, 3, NOM+1): x (north), y (east)
        #: and z (down), with the sign change of isgn = 1 undone (S = int s(t) exp(+i w t) dt).
        self.spectra = np.conj(spectra) if self.isgn == 1 else spectra
        pts = desc["points"]
        self.labels = np.array([p["label"] for p in pts])
        self.network = [p.get("network", "") for p in pts]
        self.station = [p.get("station", str(p["label"])) for p in pts]
        #: Station names as the SAC files and tables show them (NET.STA or the label).
        self.names = [("%s.%s" % (n, s)) if n else s for n, s in zip(self.network, self.station)]
        self.x = np.array([p["x"] for p in pts], dtype=float)
        self.y = np.array([p["y"] for p in pts], dtype=float)
        self.z = np.array([p["z"] for p in pts], dtype=float)
        self.latitude = np.array([p.get("latitude", np.nan) for p in pts], dtype=float)
        self.longitude = np.array([p.get("longitude", np.nan) for p in pts], dtype=float)
        h = desc["hypocentre"]
        self.hypocentre = np.array([h["x"], h["y"], h["z"]], dtype=float)
        self.description = desc

    def distances(self):
        """Epicentral distances of the stations, m."""
        return np.hypot(self.x - self.hypocentre[0], self.y - self.hypocentre[1])

    def azimuths(self):
        """Azimuths of the stations seen from the epicentre, degrees clockwise from north."""
        a = np.degrees(np.arctan2(self.y - self.hypocentre[1], self.x - self.hypocentre[0]))
        return np.mod(a, 360.0)

    def time_histories(self, quantity="vel", dt=None, taper=True):
        """Times (s) and traces of 'disp', 'vel' or 'acc' (shape (points, 3, n); x north,
        y east, z down) over the record T = 2*pi/dOM in steps of dt (the run's dt by default;
        T must be a whole number of them). The spectra are zero above the computed band and,
        with taper (the default, as in rudav-time), brought to zero over its upper fifth by
        a raised cosine; the damping exp(-omi*t) is undone and the displacement loses its
        wrapped final offset, as rudav-time does (without its filter and shift)."""
        T = 2 * math.pi / self.dOM
        step = self.dt if dt is None else dt
        n = int(round(T / step))
        if n < 2 or abs(T / step - n) > 1e-5 * n:
            raise ValueError("the record length %.8g s is not a whole number of steps of %g s"
                             % (T, step))
        kmax = min(self.NOM, n // 2)
        s = self.spectra[:, :, :kmax + 1].copy()
        if taper:
            k = np.arange(kmax + 1)
            start = 0.8 * kmax
            w = np.cos(0.5 * np.pi * np.clip(k - start, 0, None) / (kmax - start)) ** 2
            s = s * np.where(k >= kmax, 0.0, np.where(k <= start, 1.0, w))
        miom = self.omi - 1j * np.arange(kmax + 1) * self.dOM  # -i * (omega + i*omi)
        if quantity == "disp":
            with np.errstate(divide="ignore", invalid="ignore"):
                s = np.where(miom != 0, s / miom, 0)
        elif quantity == "acc":
            s = s * miom
        elif quantity != "vel":
            raise ValueError("quantity must be 'disp', 'vel' or 'acc', not %r" % quantity)
        full = np.zeros(s.shape[:2] + (n,), dtype=complex)
        full[:, :, :kmax + 1] = s
        if 2 * kmax == n:
            full[:, :, kmax] = full[:, :, kmax].real
        upper = kmax if 2 * kmax < n else kmax - 1
        full[:, :, n - upper:] = np.conj(s[:, :, upper:0:-1])
        t = np.arange(n) * (T / n)
        y = np.fft.fft(full, axis=2).real * (self.dOM / (2 * math.pi)) * np.exp(self.omi * t)
        if quantity == "disp" and self.omi > 0:
            y -= math.exp(-self.omi * T) * y[:, :, -1:]
        return t, y


def _number(field):
    """A Fortran E field, also with a three-digit exponent that replaced the letter."""
    f = field.strip()
    if "E" not in f and "e" not in f:
        f = re.sub(r"(?<=\d)([+-]\d+)$", r"E\1", f)
    return float(f)


def _spectra(path):
    """The header and the spectra (points, 3, NOM+1) of a result file."""
    with open(path) as f:
        lines = f.read().split("\n")
    first = lines[0].split()
    if len(first) != 4:
        raise ValueError("%s, line 1: expected dOM, nom1, NOM, omi (is it a result file?)"
                         % path)
    head = {"dOM": float(first[0]), "nom1": int(first[1]), "NOM": int(first[2]),
            "omi": float(first[3]), "NOB": int(lines[1])}
    nf, nob = head["NOM"] + 1, head["NOB"]
    data = lines[5:5 + nob * nf]
    if len(data) < nob * nf or not data[-1].strip():
        raise ValueError("%s: ends before its %d lines of spectra" % (path, nob * nf))
    width = (len(data[0]) - 1) // 6
    values = np.array([[_number(ln[1 + width * i:1 + width * (i + 1)]) for i in range(6)]
                       for ln in data])
    v = values.reshape(nob, nf, 6)
    spectra = (v[:, :, 0::2] + 1j * v[:, :, 1::2]).transpose(0, 2, 1)
    return head, spectra


def read(result="quendal.dxyz", description=None):
    """Reads the result file and its description (the result file's name with .json unless
    given); the description must be of this file (its size and header values)."""
    if description is None:
        description = os.path.splitext(result)[0] + ".json"
    with open(description) as f:
        desc = json.load(f)
    if desc.get("format") != "rudav-description":
        raise ValueError("%s is not a rudav description file" % description)
    if desc.get("result_bytes") != os.path.getsize(result):
        raise ValueError("%s does not belong to %s (another size)" % (description, result))
    head, spectra = _spectra(result)
    if head["NOM"] != desc["NOM"] or head["NOB"] != len(desc["points"]):
        raise ValueError("%s does not match the header of %s" % (description, result))
    return Result(head, spectra, desc)
