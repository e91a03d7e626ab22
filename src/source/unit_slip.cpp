// The moment tensors of unit slip along strike and up dip and the fields they make.
#include "source/unit_slip.hpp"

#include <cmath>

namespace rudav {

void unit_tensors(const Flt& flt, UnitTensors& t) {
  // e n^T + n e^T for e the unit vector along strike and the one up dip, n the fault normal.
  const double sp = std::sin(flt.strike), cp = std::cos(flt.strike);
  const double sd = std::sin(flt.dip), cd = std::cos(flt.dip);
  const double n[3] = {-sd * sp, sd * cp, -cd};
  const double e[kRakes][3] = {{cp, sp, 0.0}, {cd * sp, -cd * cp, -sd}};
  for (int r = 0; r < kRakes; ++r)
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) t.e[r](a, b) = e[r][a - 1] * n[b - 1] + e[r][b - 1] * n[a - 1];
}

void unit_fields(const UnitTensors& t, const Uxyz& u, cplx f, cplx* g) {
  // Tensor times kernels per direction and component, as the terms of a run sum them.
  for (int r = 0; r < kRakes; ++r) {
    cplx gx, gy, gz;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        const double en = t.e[r](a, b);
        gx += en * u.ux(b, a);
        gy += en * u.uy(b, a);
        gz += en * u.uz(b, a);
      }
    g[3 * r] = gx * f;
    g[3 * r + 1] = gy * f;
    g[3 * r + 2] = gz * f;
  }
}

}  // namespace rudav
