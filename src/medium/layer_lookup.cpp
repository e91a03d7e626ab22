// Layer lookup of a depth in the layering.
#include "medium/layer_lookup.hpp"

namespace rudav {

void layer_of(const Strc& strc, double z, int& l, double& zl) {
  // Walk the layers from the top; the first whose [top, bottom) holds z, else the half-space.
  double t = 0.0;
  for (int j = 1; j <= strc.NL; ++j) {
    const double b = t + strc.thk(j);
    if (j == strc.NL || (t <= z && z < b)) {
      l = j;
      zl = z - t;
      return;
    }
    t = b;
  }
  l = strc.NL;
  zl = z - t;
}

}  // namespace rudav
