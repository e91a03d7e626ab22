"""The comparison of result files against a perturbed copy of the half-space example's result:
the worst difference relative to the trace's peak (or, on a trace that vanishes by symmetry, to
a thousandth of the point's largest peak) and where it occurs, as the command line prints it.

Usage: rudav_compare_test.py RUDAV EXAMPLE_DIR PYTHON_DIR WORK_DIR"""
import math
import os
import re
import shutil
import subprocess
import sys
import unittest

import numpy as np

RUDAV, EXAMPLE, PYDIR, WORK = sys.argv[1:5]
sys.path.insert(0, PYDIR)
import rudav_compare  # noqa: E402
import rudav_result  # noqa: E402

LINE = re.compile(r"worst \|diff\|/peak (\S+) \(point (\S+), ([xyz]), (\S+) Hz\)")


def fortran_e(v):
    """v as the result file writes it: E12.5, a mantissa from 0.1 to 1."""
    m, e = 0.0, 0
    if v != 0:
        e = math.floor(math.log10(abs(v))) + 1
        m = round(v / 10.0 ** e, 5)
        if abs(m) >= 1:
            m, e = m / 10, e + 1
    return "%8.5fE%+03d" % (m, e)


def perturbed_copy(name, point, comp, k, value):
    """A copy of the result (and its description) with the real part of one sample replaced."""
    src = os.path.join(WORK, "quendal.dxyz")
    with open(src) as f:
        lines = f.read().split("\n")
    nf = int(lines[0].split()[2]) + 1
    i = 5 + point * nf + k
    width = (len(lines[i]) - 1) // 6
    start = 1 + width * 2 * comp
    lines[i] = lines[i][:start] + fortran_e(value).rjust(width) + lines[i][start + width:]
    out = os.path.join(WORK, name + ".dxyz")
    with open(out, "w") as f:
        f.write("\n".join(lines))
    shutil.copy(os.path.join(WORK, "quendal.json"), os.path.join(WORK, name + ".json"))
    return out


def compare(run):
    """The figure, point, component and frequency the command line prints against the result."""
    out = subprocess.run([sys.executable, os.path.join(PYDIR, "rudav_compare.py"), run,
                          os.path.join(WORK, "quendal.dxyz")], check=True,
                         capture_output=True, text=True).stdout
    m = LINE.fullmatch(out.strip())
    if m is None:
        raise AssertionError("unexpected output: %r" % out)
    return float(m.group(1)), m.group(2), m.group(3), float(m.group(4))


class CompareTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        shutil.copytree(EXAMPLE, WORK)
        subprocess.run([RUDAV, "halfspace-in.csv", "--quiet"], cwd=WORK, check=True,
                       stdout=subprocess.DEVNULL)
        cls.r = rudav_result.read(os.path.join(WORK, "quendal.dxyz"))

    def test_the_same_file_differs_by_nothing(self):
        self.assertEqual(compare(os.path.join(WORK, "quendal.dxyz"))[0], 0.0)

    def test_reports_the_perturbed_sample(self):
        s = np.abs(self.r.spectra)
        peak = s.max(axis=2)
        # (point, component, frequency, added share of the scale, scale): an ordinary trace
        # against its own peak; a trace that vanishes by symmetry (y of point 1, 1e-16 of the
        # point's largest) against a thousandth of the point's largest peak.
        cases = [(2, 0, 20, 0.01, peak[2, 0]), (0, 1, 30, 0.2, 1e-3 * peak[0].max())]
        for point, comp, k, share, scale in cases:
            self.assertGreater(peak[point].max(), 1e3 * peak[0, 1])
            value = self.r.spectra[point, comp, k].real + share * scale
            rel, name, c, hz = compare(perturbed_copy("p%d" % point, point, comp, k, value))
            # The five digits of the written value leave up to 5e-5 of its size.
            self.assertAlmostEqual(rel, share, delta=6e-5 * max(1, abs(value) / scale))
            self.assertEqual((name, c), (self.r.names[point], "xyz"[comp]))
            self.assertAlmostEqual(hz, self.r.frequencies[k], places=3)

    def test_refuses_results_of_other_points(self):
        other = rudav_result.read(os.path.join(WORK, "quendal.dxyz"))
        other.spectra = other.spectra[:2]
        with self.assertRaises(ValueError):
            rudav_compare.worst_difference(self.r, other)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
