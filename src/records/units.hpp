// Records of the medium's responses to unit slip, which a run keeps for a response store: the
// static terms of every Gauss point and the dynamic terms of every frequency.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/numbers.hpp"
#include "records/source.hpp"

namespace rudav {

// The two unit slip directions: 0 along strike (rake 0), 1 up dip (rake 90 degrees); a slip of
// rake lam is cos(lam) times the first plus sin(lam) times the second.
inline constexpr int kRakes = 2;

// Moment tensors of unit slip along the two directions on the fault plane.
struct UnitTensors {
  std::array<Ten3, kRakes> e;
};

// The static terms of one Gauss point of one sub-fault seen from one observation point: where
// it lies and its fields per unit slip (moment tensor times kernels, rigidity share and Gauss
// weight), g[3*r + c] for rake direction r and component c (x, y, z).
struct UnitStatic {
  int iob = 0, kflt = 0;
  double xf = 0, yf = 0, zd = 0;  // position, m (zd depth)
  std::array<cplx, 2 * 3> g{};    // the static field at (0, omi)
  std::array<cplx, 2 * 3> g0{};   // the field at (0, omi) with the dynamic layer matrices
};

// The dynamic terms of one frequency per unit slip at every Gauss point (sub-fault kflt, dip
// index id, strike index ig, gp = ((kflt-1)*ngauss + id-1)*ngauss + ig-1) and observation
// point: moment tensor times kernels, rigidity, sub-fault area and Gauss weight,
// g[((iob-1)*ngp + gp)*6 + 3*r + c] for rake direction r and component c (x, y, z); `at` holds
// each Gauss point's x, y and depth (m).
struct UnitDynamic {
  UnitTensors t;
  int ngp = 0;
  std::vector<std::array<double, 3>> at;
  std::vector<cplx> g;
};

// Takes the dynamic terms of frequency number io, in ascending order of io.
using UnitSink = std::function<void(int io, const UnitDynamic& d)>;

}  // namespace rudav
