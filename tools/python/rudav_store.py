"""Reader of the response stores of rudav (``rudav INPUT --store DIR``).

A store holds the medium's responses to unit slip of one run: for every frequency, station
and Gauss point of the fault the x, y and z spectra of unit slip along strike (rake 0) and
up dip (rake 90 degrees), times the source layer's rigidity, the sub-fault area and the Gauss
weight; and, per station, sub-fault and Gauss point of the static terms, the static fields
the same way. Its attributes describe the run (medium, fault geometry and Gauss points,
frequency grid and omi, integration settings, stations, answers).

    from rudav_store import Store
    with Store("st") as s:
        print(s.frequencies["dOM"], s.stations["x"])
        g = s.dynamic(2)           # complex, (stations, Gauss points, rake direction, component)

Every array read is checked against its checksums (HDF5's Fletcher-32 of each chunk, and
for the static terms the run's FNV-1a); a damaged store raises StoreError. Needs h5py and numpy (Debian python3-h5py).
"""

import os

import h5py
import numpy as np

FORMAT = "rudav-store"
FORMAT_VERSION = 1
GROUPS = ("medium", "fault", "frequencies", "integration", "stations", "answers")


class StoreError(Exception):
    """A file that is not a readable, intact response store of this version."""


def fnv1a64(data):
    """The 64-bit FNV-1a hash of the bytes data."""
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def _text(value):
    """An attribute string as str."""
    return value.decode() if isinstance(value, (bytes, np.bytes_)) else str(value)


class Store:
    """An open response store: a store file, or the folder holding store.h5."""

    def __init__(self, path):
        if os.path.isdir(path):
            path = os.path.join(path, "store.h5")
        self.path = path
        try:
            self._f = h5py.File(path, "r")
        except OSError as e:
            raise StoreError(f"{path}: cannot be read as a response store ({e})") from e
        f = self._f
        if _text(f.attrs.get("format", b"")) != FORMAT:
            raise StoreError(f"{path}: is not a response store of rudav")
        version = int(np.asarray(f.attrs.get("format_version", [0]))[0])
        if version != FORMAT_VERSION:
            raise StoreError(f"{path}: store format version {version}, this reader reads "
                             f"version {FORMAT_VERSION}")
        if "complete" not in f.attrs:
            raise StoreError(f"{path}: is incomplete")
        self.version = _text(f.attrs["version"])
        self.input_file = _text(f.attrs["input_file"])
        for g in GROUPS:
            setattr(self, g, {k: np.asarray(v) for k, v in f[g].attrs.items()})
        self.nob = len(self.stations["x"])
        if "dynamic" in f:
            first, last = (int(v) for v in f["dynamic"].attrs["frequency_numbers"])
            self.frequency_numbers = np.arange(first, last + 1)
            self.dynamic_points = f["dynamic/points"][...]
        else:
            self.frequency_numbers = np.arange(0)
            self.dynamic_points = np.zeros((0, 3))

    def close(self):
        self._f.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def omega(self, io):
        """The complex angular frequency of frequency number io: (io-1)*dOM + i*omi."""
        return complex((io - 1) * float(self.frequencies["dOM"][0]),
                       float(self.frequencies["omi"][0]))

    def dynamic(self, io):
        """The dynamic responses of frequency number io: complex array of shape (stations,
        Gauss points, 2 rake directions, 3 components x, y, z). HDF5 checks each chunk's
        Fletcher-32 checksum (and zlib its Adler-32) as it reads."""
        k = int(io) - int(self.frequency_numbers[0]) if len(self.frequency_numbers) else -1
        if k < 0 or k >= len(self.frequency_numbers):
            raise StoreError(f"{self.path}: no dynamic responses at frequency number {io}")
        try:
            raw = np.ascontiguousarray(self._f["dynamic/response"][k], dtype="<f8")
        except OSError as e:
            raise StoreError(f"{self.path}: frequency number {io} cannot be read: the store is "
                             f"damaged ({e})") from e
        ngp = raw.shape[1]
        return raw.view(np.complex128).reshape(self.nob, ngp, 2, 3)

    def statics(self, verify=True):
        """The static terms: a dict of "station" and "subfault" (numbers from 1), "points"
        (x, y, depth), "fields" and "fields0" (complex, terms x 2 rake directions x 3
        components: the static field and the field at (0, omi) with the dynamic layer matrices)."""
        if "static" not in self._f:
            return None
        g = self._f["static"]
        n = int(np.asarray(g.attrs["terms"])[0])
        try:
            index = g["index"][...].astype("<i4") if n else np.zeros((0, 2), "<i4")
            points = g["points"][...].astype("<f8") if n else np.zeros((0, 3))
            fields = g["fields"][...].astype("<f8") if n else np.zeros((0, 24))
        except OSError as e:
            raise StoreError(f"{self.path}: the static terms cannot be read: the store is "
                             f"damaged ({e})") from e
        if verify:
            text = " ".join(str(fnv1a64(np.ascontiguousarray(a).tobytes()))
                            for a in (index, points, fields))
            if "%016x" % fnv1a64(text.encode()) != _text(g.attrs["fnv1a64"]):
                raise StoreError(f"{self.path}: the static terms fail their checksum")
        c = np.ascontiguousarray(fields).view(np.complex128).reshape(n, 2, 2, 3)
        return {"station": index[:, 0], "subfault": index[:, 1], "points": points,
                "fields": c[:, 0], "fields0": c[:, 1]}
