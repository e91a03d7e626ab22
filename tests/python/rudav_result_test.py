"""The Python reader of result files against the programs: rudav runs the half-space example,
rudav-time rebuilds its traces; the reader's arrays hold the description's stations and grid,
and its traces are rudav-time's to the tables' eight digits.

Usage: rudav_result_test.py RUDAV RUDAV_TIME EXAMPLE_DIR PYTHON_DIR WORK_DIR"""
import os
import shutil
import subprocess
import sys
import unittest

import numpy as np

RUDAV, RUDAV_TIME, EXAMPLE, PYDIR, WORK = sys.argv[1:6]
sys.path.insert(0, PYDIR)
import rudav_result  # noqa: E402


class ReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        shutil.copytree(EXAMPLE, WORK)
        subprocess.run([RUDAV, "halfspace-in.csv", "--quiet"], cwd=WORK, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([RUDAV_TIME, "--no-plot", "--components", "xyz", "--out", "time"],
                       cwd=WORK, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.r = rudav_result.read(os.path.join(WORK, "quendal.dxyz"))

    def test_grid_and_stations(self):
        r = self.r
        self.assertEqual(r.spectra.shape, (3, 3, 65))
        self.assertAlmostEqual(r.frequencies[-1], 2.0, places=12)
        self.assertEqual(r.omega[1], 2 * np.pi / 32 + 0.1j)
        self.assertEqual(r.names, ["1", "2", "3"])
        np.testing.assert_array_equal(r.x, [1500, 1500, 6000])
        np.testing.assert_array_equal(r.y, [2000, -4000, 3000])
        np.testing.assert_allclose(r.distances(), [2000, 4000, np.hypot(4500, 3000)])
        np.testing.assert_allclose(r.azimuths(), [90, 270, np.degrees(np.arctan2(3000, 4500))])
        # The file holds conjugated spectra (isgn 1); the reader undoes it.
        with open(os.path.join(WORK, "quendal.dxyz")) as f:
            first = f.read().split("\n")[5]
        self.assertAlmostEqual(r.spectra[0, 0, 0].imag, -float(first[13:25]), places=12)

    def test_traces_are_those_of_rudav_time(self):
        for q in ("disp", "vel", "acc"):
            t, y = self.r.time_histories(q)
            self.assertEqual(y.shape, (3, 3, 512))
            for p in range(3):
                c = np.loadtxt(os.path.join(WORK, "time", "p%03d_%s.csv" % (p + 1, q)),
                               delimiter=",", skiprows=1)
                np.testing.assert_allclose(c[:, 0], t, atol=5e-7)
                peak = np.max(np.abs(y[p]))
                self.assertLess(np.max(np.abs(c[:, 1:].T - y[p])), 1e-7 * peak, (q, p))

    def test_named_stations(self):
        # A station list in place of the input file's points: names NET.STA and positions.
        with open(os.path.join(WORK, "stations.txt"), "w") as f:
            f.write("#Network|Station|Latitude|Longitude|Depth\nXX|NRTH|45.02|10.0|0\n"
                    "YY|EAST|45.0|10.05|250\n")
        subprocess.run([RUDAV, "halfspace-in.csv", "--quiet", "--no-dynamic", "--stations",
                        "stations.txt", "--origin", "45,10", "--out", "named"], cwd=WORK,
                       check=True, stdout=subprocess.DEVNULL)
        r = rudav_result.read(os.path.join(WORK, "named", "quendal.dxyz"))
        self.assertEqual(r.names, ["XX.NRTH", "YY.EAST"])
        np.testing.assert_array_equal(r.latitude, [45.02, 45.0])
        np.testing.assert_array_equal(r.z, [0, 250])
        self.assertAlmostEqual(r.y[0], 0.0, places=6)
        self.assertGreater(r.y[1], 3900)
        self.assertEqual(r.spectra.shape, (2, 3, 65))

    def test_refuses_a_description_of_another_file(self):
        other = os.path.join(WORK, "other.dxyz")
        with open(os.path.join(WORK, "quendal.dxyz")) as f, open(other, "w") as g:
            g.write(f.read() + "\n")
        with self.assertRaises(ValueError):
            rudav_result.read(other, os.path.join(WORK, "quendal.json"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
