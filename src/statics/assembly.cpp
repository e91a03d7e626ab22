// Displacement kernels from the fifteen integrals Q, Qz, V, W, Wz of orders 0, 1, 2.
#include "statics/assembly.hpp"

#include <cmath>

namespace rudav {
namespace {

// Limit of the kernels when the receiver lies exactly above or below the Gauss point: the
// terms that carry 1/r cancel, and only the axially symmetric entries survive.
void asmuxyz0(const Qvw& s, Uxyz& u) {
  u = Uxyz{};
  u.ux(1, 3) = s.qx[2];
  u.uy(2, 3) = s.qx[2];
  u.ux(3, 1) = -s.wx[1];
  u.uy(3, 2) = -s.wx[1];
  u.uz(1, 1) = -s.qz[1];
  u.uz(2, 2) = -s.qz[1];
  u.uz(3, 3) = -s.wz[2];
}

}  // namespace

void asmuxyz(const Qvw& s, double rx, double ry, Uxyz& u) {
  // Rotates the cylindrical integrals into x, y, z components for each tensor term.
  const double r = std::sqrt(rx * rx + ry * ry);
  if (r == 0.0) {
    asmuxyz0(s, u);
    return;
  }
  const double cr = rx / r, sr = ry / r;
  const double c2 = cr * cr, s2 = sr * sr, cs = cr * sr;
  const double cx = s2 / r, sy = c2 / r, cy = -cs / r, sx = cy;
  const auto& Q = s.qx;
  const auto& Qz = s.qz;
  const auto& V = s.vx;
  const auto& W = s.wx;
  const auto& Wz = s.wz;
  // Cylindrical-to-Cartesian pieces, index 0 (order 0), 1 and 2 (horizontal derivatives
  // along x and y), 3 (depth derivative).
  cplx qx[4], qy[4], qz[4], vx[4], vy[4], wx[4], wy[4], wz[4];
  qx[0] = Q[0] * cr;
  qy[0] = Q[0] * sr;
  qz[0] = -Qz[0];
  vx[0] = -V[0] * sr;
  vy[0] = V[0] * cr;
  wx[0] = -W[0] * cr;
  wy[0] = -W[0] * sr;
  wz[0] = -Wz[0];
  qx[1] = Q[1] * c2 + Q[0] * cx;
  qy[1] = Q[1] * cs + Q[0] * sx;
  qx[2] = Q[1] * cs + Q[0] * cy;
  qy[2] = Q[1] * s2 + Q[0] * sy;
  qz[1] = -Qz[1] * cr;
  qz[2] = -Qz[1] * sr;
  vx[1] = -(V[1] * cs + V[0] * sx);
  vy[1] = V[1] * c2 + V[0] * cx;
  vx[2] = -(V[1] * s2 + V[0] * sy);
  vy[2] = V[1] * cs + V[0] * cy;
  wx[1] = -(W[1] * c2 + W[0] * cx);
  wy[1] = -(W[1] * cs + W[0] * sx);
  wx[2] = -(W[1] * cs + W[0] * cy);
  wy[2] = -(W[1] * s2 + W[0] * sy);
  wz[1] = -Wz[1] * cr;
  wz[2] = -Wz[1] * sr;
  qx[3] = Q[2] * cr;
  qy[3] = Q[2] * sr;
  qz[3] = -Qz[2];
  vx[3] = -V[2] * sr;
  vy[3] = V[2] * cr;
  wx[3] = -W[2] * cr;
  wy[3] = -W[2] * sr;
  wz[3] = -Wz[2];
  for (int b = 1; b <= 2; ++b) {
    const double c = b == 1 ? cx : cy, sn = b == 1 ? sx : sy;
    u.ux(1, b) = qx[b] * cr + qx[0] * c - vx[b] * sr - vx[0] * sn;
    u.uy(1, b) = qy[b] * cr + qy[0] * c - vy[b] * sr - vy[0] * sn;
    u.uz(1, b) = qz[b] * cr + qz[0] * c;
    u.ux(2, b) = qx[b] * sr + qx[0] * sn + vx[b] * cr + vx[0] * c;
    u.uy(2, b) = qy[b] * sr + qy[0] * sn + vy[b] * cr + vy[0] * c;
    u.uz(2, b) = qz[b] * sr + qz[0] * sn;
    u.ux(3, b) = wx[b];
    u.uy(3, b) = wy[b];
    u.uz(3, b) = wz[b];
  }
  u.ux(1, 3) = qx[3] * cr - vx[3] * sr;
  u.uy(1, 3) = qy[3] * cr - vy[3] * sr;
  u.uz(1, 3) = qz[3] * cr;
  u.ux(2, 3) = qx[3] * sr + vx[3] * cr;
  u.uy(2, 3) = qy[3] * sr + vy[3] * cr;
  u.uz(2, 3) = qz[3] * sr;
  u.ux(3, 3) = wx[3];
  u.uy(3, 3) = wy[3];
  u.uz(3, 3) = wz[3];
}

}  // namespace rudav
