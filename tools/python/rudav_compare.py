"""Compares a rudav result file with a reference result of the same case (same frequencies and
points): the largest |difference| over frequency relative to the peak |value| of the
reference's trace, worst over every point and component, and where it occurs. A trace that
vanishes by symmetry (below a thousandth of the point's largest trace) holds only rounding, so
it is measured against that thousandth instead of its own peak, as rudav's accuracy report does.
Each result file needs its description (quendal.json) beside it. Needs numpy only.

    rudav_compare.py RUN.dxyz REFERENCE.dxyz
    worst |diff|/peak 4.5e-05 (point 3, z, 1.75 Hz)
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rudav_result  # noqa: E402

__all__ = ["Worst", "worst_difference"]

NODAL = 1e-3  # traces below this share of the point's largest are measured against it
COMPONENTS = "xyz"


class Worst:
    """The worst relative difference and where it occurs: station name, component, Hz."""

    def __init__(self, rel, point, component, hertz):
        self.rel, self.point, self.component, self.hertz = rel, point, component, hertz

    def __str__(self):
        return "worst |diff|/peak %.2g (point %s, %s, %.4g Hz)" % (
            self.rel, self.point, self.component, self.hertz)


def worst_difference(run, ref):
    """The worst difference of Result run against Result ref over the computed frequencies."""
    if run.spectra.shape != ref.spectra.shape or run.nom1 != ref.nom1:
        raise ValueError("the results have different frequencies or points: %s against %s"
                         % (run.spectra.shape, ref.spectra.shape))
    first = run.nom1 - 1  # the lowest computed frequency (nom1 counts from 1)
    a, b = run.spectra[:, :, first:], ref.spectra[:, :, first:]
    peak = np.max(np.abs(b), axis=2)
    scale = np.maximum(peak, NODAL * np.max(peak, axis=1, keepdims=True))
    with np.errstate(divide="ignore", invalid="ignore"):
        rel = np.abs(a - b) / scale[:, :, None]
    rel = np.where(np.isnan(rel), 0.0, rel)  # a point that is zero in both files
    p, c, k = np.unravel_index(np.argmax(rel), rel.shape)
    return Worst(float(rel[p, c, k]), ref.names[p], COMPONENTS[c],
                 float(ref.frequencies[first + k]))


def main(argv):
    """Prints the worst difference of the first result file against the second."""
    if len(argv) != 3:
        sys.stderr.write("usage: rudav_compare.py RUN.dxyz REFERENCE.dxyz\n")
        return 2
    try:
        print(worst_difference(rudav_result.read(argv[1]), rudav_result.read(argv[2])))
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("rudav_compare: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
