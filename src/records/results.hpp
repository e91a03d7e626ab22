// The result tables of the run driver: static and total spectra per frequency and point.
#pragma once

#include "core/numbers.hpp"

namespace rudav {

// Complex spectra indexed (frequency number 1..nfreq, observation point 1..npoints); the
// static part gxs, gys, gzs and the totals gx, gy, gz written to the result file; smos is the
// work table of source spectra (frequency number, time window) handed to the static-term
// driver; gt0 (component x, y, z; point) is the first sample of the totals, the damped
// transform of the motion at (0, omi), which the static-term driver forms with the dynamic
// layer matrices; ust (component x, y, z; point) is the static displacement of each point, the
// static terms summed without the rupture delays and the source spectrum (m). The tables are
// sized to the run (at most the capacities) and start at zero.
struct ResultTables {
  ResultTables() = default;
  ResultTables(int nfreq, int npoints, int nwindows)
      : gxs(nfreq, npoints),
        gys(nfreq, npoints),
        gzs(nfreq, npoints),
        gx(nfreq, npoints),
        gy(nfreq, npoints),
        gz(nfreq, npoints),
        smos(nfreq, nwindows),
        gt0(3, npoints),
        ust(3, npoints) {}
  Mat1<cplx> gxs, gys, gzs;
  Mat1<cplx> gx, gy, gz;
  Mat1<cplx> smos;
  Mat1<cplx> gt0;
  Mat1<double> ust;
};

}  // namespace rudav
