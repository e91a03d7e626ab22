// Assembly of the displacement kernels of a Gauss point from its fifteen wavenumber integrals.
#include "dynamics/assembly.hpp"

#include <cmath>

namespace rudav {

// Kernels from the integrals for a Gauss point at horizontal offset (rx, ry) from the receiver.
void asmuxyz(const Acc& q, const Acc& qz, const Acc& v, const Acc& w, const Acc& wz, double rx,
             double ry, Disp3& ux, Disp3& uy, Disp3& uz) {
  ux = Disp3{};
  uy = Disp3{};
  uz = Disp3{};
  if (rx == 0.0 && ry == 0.0) {
    // On the vertical through the receiver the direction is undefined and the terms in 1/r
    // cancel: (Q0 - V0)/r -> 0, W0/r -> W1 and Qz0/r -> Qz1 as r -> 0 (J1(kr)/r -> k/2).
    ux(1, 1) = q[1];
    ux(1, 3) = q[2];
    ux(3, 1) = -w[1];
    ux(3, 3) = -w[2];
    uy(2, 1) = v[1];
    uy(2, 3) = v[2];
    uy(3, 2) = -w[1];
    uz(1, 1) = -qz[1];
    uz(2, 2) = -qz[1];
    uz(1, 3) = -qz[2];
    uz(3, 1) = -wz[1];
    uz(3, 3) = -wz[2];
    return;
  }
  const double r = std::sqrt(rx * rx + ry * ry);
  const double cr = rx / r, sr = ry / r, c2 = cr * cr, s2 = sr * sr, cs = cr * sr;
  const double cx = s2 / r, sy = c2 / r, cy = -cs / r, sx = cy;
  std::array<cplx, 4> qx{}, qy{}, qzz{}, vx{}, vy{}, wx{}, wy{}, wzz{};
  qx[0] = q[0] * cr;
  qy[0] = q[0] * sr;
  qzz[0] = -qz[0];
  vx[0] = -v[0] * sr;
  vy[0] = v[0] * cr;
  wx[0] = -w[0] * cr;
  wy[0] = -w[0] * sr;
  wzz[0] = -wz[0];
  qx[1] = q[1] * c2 + q[0] * cx;
  qy[1] = q[1] * cs + q[0] * sx;
  qx[2] = q[1] * cs + q[0] * cy;
  qy[2] = q[1] * s2 + q[0] * sy;
  qzz[1] = -qz[1] * cr;
  qzz[2] = -qz[1] * sr;
  vx[1] = -(v[1] * cs + v[0] * sx);
  vy[1] = v[1] * c2 + v[0] * cx;
  vx[2] = -(v[1] * s2 + v[0] * sy);
  vy[2] = v[1] * cs + v[0] * cy;
  wx[1] = -(w[1] * c2 + w[0] * cx);
  wy[1] = -(w[1] * cs + w[0] * sx);
  wx[2] = -(w[1] * cs + w[0] * cy);
  wy[2] = -(w[1] * s2 + w[0] * sy);
  wzz[1] = -wz[1] * cr;
  wzz[2] = -wz[1] * sr;
  qx[3] = q[2] * cr;
  qy[3] = q[2] * sr;
  qzz[3] = -qz[2];
  vx[3] = -v[2] * sr;
  vy[3] = v[2] * cr;
  wx[3] = -w[2] * cr;
  wy[3] = -w[2] * sr;
  wzz[3] = -wz[2];
  for (int b = 1; b <= 2; ++b) {
    const double c = b == 1 ? cx : cy, s = b == 1 ? sx : sy;
    ux(1, b) = qx[b] * cr + qx[0] * c - vx[b] * sr - vx[0] * s;
    uy(1, b) = qy[b] * cr + qy[0] * c - vy[b] * sr - vy[0] * s;
    uz(1, b) = qzz[b] * cr + qzz[0] * c;
    ux(2, b) = qx[b] * sr + qx[0] * s + vx[b] * cr + vx[0] * c;
    uy(2, b) = qy[b] * sr + qy[0] * s + vy[b] * cr + vy[0] * c;
    uz(2, b) = qzz[b] * sr + qzz[0] * s;
    ux(3, b) = wx[b];
    uy(3, b) = wy[b];
    uz(3, b) = wzz[b];
  }
  ux(1, 3) = qx[3] * cr - vx[3] * sr;
  uy(1, 3) = qy[3] * cr - vy[3] * sr;
  uz(1, 3) = qzz[3] * cr;
  ux(2, 3) = qx[3] * sr + vx[3] * cr;
  uy(2, 3) = qy[3] * sr + vy[3] * cr;
  uz(2, 3) = qzz[3] * sr;
  ux(3, 3) = wx[3];
  uy(3, 3) = wy[3];
  uz(3, 3) = wzz[3];
}

}  // namespace rudav
