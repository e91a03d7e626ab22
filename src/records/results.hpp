// The result tables of the run driver: static and total spectra per frequency and point.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// Complex spectra indexed (frequency number 1..8211, observation point 1..91); the static
// part gxs, gys, gzs and the totals gx, gy, gz written to the result file; smos is the work
// table of source spectra (frequency number, time window) handed to the static-term driver.
struct ResultTables {
  ResultTables()
      : gxs(kMaxFreqs, kMaxPoints),
        gys(kMaxFreqs, kMaxPoints),
        gzs(kMaxFreqs, kMaxPoints),
        gx(kMaxFreqs, kMaxPoints),
        gy(kMaxFreqs, kMaxPoints),
        gz(kMaxFreqs, kMaxPoints),
        smos(kMaxFreqs, kMaxWindows) {}
  Mat1<cplx> gxs, gys, gzs;
  Mat1<cplx> gx, gy, gz;
  Mat1<cplx> smos;
};

}  // namespace rudav
