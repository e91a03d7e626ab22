// Records of the dynamic terms: poles and branch points, the wavenumber grid, range hand-over.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// Phase velocities of the poles and branch points of every frequency.
struct Pole {
  Pole() : CS(kMaxFreqs, kMaxPoles + 1) {}
  Mat1<double> CS;          // CS(io, 1..NW(io)): ascending phase velocities, m/s
  Vec1<int, kMaxFreqs> NW;  // number of entries for each frequency
};

}  // namespace rudav

namespace rudav {

// Working list of the phase velocities of one frequency while it is merged.
struct Tmp1 {
  Vec1<double, kMaxPoles + 1> csw;
};

// The wavenumber grid of the current frequency, rad/m.
struct Wvnum {
  Vec1<double, kMaxWavenumbers> wn;  // grid points and panel midpoints of both ranges
  double dw2 = 0;                    // half-width of the panels of the second range
  double wk0 = 0;                    // start of the first range
  double wk1 = 0;                    // end of the first range, 1.2*omega/crmin
  double wk2 = 0;                    // end of the second range, omega/cfin
  int NWN = 0;                       // number of grid entries
};

// Ascending points of the first range while it is refined.
struct Tmp {
  Vec1<double, kMaxWavenumbers> wt;
};

// Where the Simpson stage stopped and the oscillatory tail begins.
struct Irange {
  int irg = 0;  // 1 stopped in range 1, 2 tail starts in range 2, 3 complete
  int ipn = 0;  // last panel of that range integrated by the Simpson stage
};

// Running maxima of the two convergence measures.
struct Sinteg {
  double smx1 = 0;  // family Qz, order 2
  double smx2 = 0;  // family Wz, order 2
};

}  // namespace rudav
