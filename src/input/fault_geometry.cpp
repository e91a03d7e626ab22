// Geometry of the fault plane: positions of its points, sub-fault centres and row depths.
#include "input/fault_geometry.hpp"

#include <cmath>

namespace rudav {

void fltpos(const Flt& flt, double s, double d, double& x, double& y, double& z) {
  // Fault-plane coordinates (s along strike, d up dip from the deepest edge) to x, y, z.
  const double cs = std::cos(flt.strike), ss = std::sin(flt.strike);
  const double cd = std::cos(flt.dip), sd = std::sin(flt.dip);
  x = flt.xorg + s * cs + d * cd * ss;
  y = flt.yorg + s * ss - d * cd * cs;
  z = flt.zorg - d * sd;
}

void sfcntr(const Flt& f, int r, int c, double& x, double& y, double& z) {
  // The fault-plane point half a sub-fault in from the corner of sub-fault (r, c).
  fltpos(f, (c - 1) * f.slen + f.slen / 2, (r - 1) * f.dwid + f.dwid / 2, x, y, z);
}

double rowdep(const Flt& f, int r) {
  // Depth of the row's centre line below the fault origin.
  return f.zorg - (r - 0.5) * f.dwid * std::sin(f.dip);
}

}  // namespace rudav
