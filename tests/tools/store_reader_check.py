"""Checks the Python reader of response stores on a store and the description file of the run
that wrote it: the sampling and stations agree, the arrays have the shapes of the fault and
the stations, every frequency passes its checksums, and a copy with one damaged chunk or a
foreign file is refused. Usage: store_reader_check.py STORE_DIR DESCRIPTION_JSON"""
import json
import os
import shutil
import sys
import tempfile

import h5py
import numpy as np

from rudav_store import Store, StoreError


def expect(ok, what):
    if not ok:
        sys.exit("store reader check failed: " + what)


def main():
    store_dir, desc_path = sys.argv[1], sys.argv[2]
    desc = json.load(open(desc_path))
    with Store(store_dir) as s:
        expect(float(s.frequencies["dOM"][0]) == desc["dOM"], "dOM")
        expect(float(s.frequencies["omi"][0]) == desc["omi"], "omi")
        expect(int(s.frequencies["NOM"][0]) == desc["NOM"], "NOM")
        for k in "xyz":
            expect(list(s.stations[k]) == [p[k] for p in desc["points"]], "stations " + k)
        nf = int(s.fault["NSTR"][0] * s.fault["NDIP"][0])
        ngp = nf * int(s.fault["ngauss"][0]) ** 2
        expect(s.dynamic_points.shape == (ngp, 3), "Gauss points")
        expect(list(s.frequency_numbers) == list(range(2, desc["NOM"] + 2)), "frequency numbers")
        for io in s.frequency_numbers:
            g = s.dynamic(io)
            expect(g.shape == (len(desc["points"]), ngp, 2, 3), "response shape")
            expect(np.all(np.isfinite(g)) and np.abs(g).max() > 0, "response values")
        st = s.statics()
        n = len(st["station"])
        expect(n > 0 and st["fields"].shape == (n, 2, 3), "static terms")
        expect(set(st["station"]) == set(range(1, len(desc["points"]) + 1)), "static stations")
        expect(st["subfault"].min() >= 1 and st["subfault"].max() <= nf, "static sub-faults")
        path = s.path
    with tempfile.TemporaryDirectory() as tmp:
        bad = os.path.join(tmp, "store.h5")
        shutil.copy(path, bad)
        with h5py.File(bad, "r") as f:
            info = f["dynamic/response"].id.get_chunk_info(0)
        with open(bad, "r+b") as f:
            f.seek(info.byte_offset + info.size // 2)
            b = f.read(1)
            f.seek(info.byte_offset + info.size // 2)
            f.write(bytes([b[0] ^ 0x5A]))
        with Store(tmp) as s:
            try:
                s.dynamic(2)
                expect(False, "a damaged chunk was read")
            except StoreError:
                pass
        with open(bad, "w") as f:
            f.write("not a store\n")
        try:
            Store(bad)
            expect(False, "a foreign file was read")
        except StoreError:
            pass
    print("ok")


if __name__ == "__main__":
    main()
