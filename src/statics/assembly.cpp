// Displacement kernels from the fifteen integrals Q, Qz, V, W, Wz of orders 0, 1, 2.
#include "statics/assembly.hpp"

#include <algorithm>
#include <cmath>

namespace rudav {
namespace {

// A fraction of |Q0| + |V0| far above the rounding of the difference Q0 - V0: that rounding,
// measured as the departure of Q0 - V0 from r*(Q1 - V1)/2 near the vertical (where the two
// agree to O((kr)^2)), stays below 3e-15 of the integrals, static and dynamic, on the bundled
// half-space example and the test models.
constexpr double kRoundedDifference = 1e-10;

// The quotients by r of the order-0 integrals that vanish on the vertical: d = (Q0 - V0)/r,
// w = W0/r, z = Qz0/r, with their limits where r is too small to form them. On the vertical
// Q0 - V0 vanishes like r^2 and Q1 - V1 like r, so that d tends to (Q1 - V1)/2, exact to
// O((kr)^2); that form serves once both Q0 - V0 and r*(Q1 - V1)/2 are below kRoundedDifference
// of the integrals, where (Q0 - V0)/r would carry their rounding divided by r (and where both
// are that small, whatever r, the two forms differ by less than that fraction of Q0/r). W0/r and
// Qz0/r keep their accuracy down to r = 0, where their limits are W1 and Qz1.
struct Quotients {
  cplx d, w, z;
};

Quotients quotients(const Qvw& s, double r) {
  // The three quotients at distance r, or their limits.
  const cplx dq = s.qx[0] - s.vx[0], dq1 = s.qx[1] - s.vx[1];
  const double round = kRoundedDifference * (std::abs(s.qx[0]) + std::abs(s.vx[0]));
  Quotients q;
  if (r == 0.0 || std::max(std::abs(dq), std::abs(dq1) * r / 2) <= round) {
    q.d = dq1 / 2.0;
  } else {
    q.d = dq / r;
  }
  q.w = r == 0.0 ? s.wx[1] : s.wx[0] / r;
  q.z = r == 0.0 ? s.qz[1] : s.qz[0] / r;
  return q;
}

}  // namespace

void asmuxyz(const Qvw& s, double rx, double ry, Uxyz& u) {
  // The displacements of the three unit forces at the receiver, in cylindrical integrals:
  //   x force: ux = V + D c^2, uy = D c s, uz = -W c;  y force: ux = D c s, uy = V + D s^2,
  //   uz = -W s;  z force: ux = -Qz c, uy = -Qz s, uz = -Wz,
  // with D = Q - V and (c, s) the direction of (rx, ry), and their derivatives along x, y
  // (b = 1, 2: the chain rule through r and the direction) and depth (b = 3). Every term that
  // would divide by r goes through the quotients above, so that the kernels stay finite and
  // continuous on the vertical; there the direction is taken along x, which the terms that
  // still carry it no longer depend on.
  const double r = std::sqrt(rx * rx + ry * ry);
  const double c = r == 0.0 ? 1.0 : rx / r, sn = r == 0.0 ? 0.0 : ry / r;
  const double c2 = c * c, s2 = sn * sn, cs = c * sn;
  const Quotients q = quotients(s, r);
  const cplx v1 = s.vx[1], v2 = s.vx[2];
  const cplx d1 = s.qx[1] - s.vx[1], d2 = s.qx[2] - s.vx[2];
  const cplx w1 = s.wx[1], w2 = s.wx[2], z1 = s.qz[1], z2 = s.qz[2];
  // The shared term D c s and its derivatives.
  const cplx dcs_x = d1 * c2 * sn + q.d * sn * (s2 - c2);
  const cplx dcs_y = d1 * c * s2 + q.d * c * (c2 - s2);
  const cplx dcs_z = d2 * cs;
  // x force.
  u.ux(1, 1) = v1 * c + d1 * c2 * c + 2.0 * q.d * c * s2;
  u.ux(1, 2) = v1 * sn + d1 * c2 * sn - 2.0 * q.d * c2 * sn;
  u.ux(1, 3) = v2 + d2 * c2;
  u.ux(2, 1) = dcs_x;
  u.ux(2, 2) = dcs_y;
  u.ux(2, 3) = dcs_z;
  u.ux(3, 1) = -(w1 * c2 + q.w * s2);
  u.ux(3, 2) = -(w1 - q.w) * cs;
  u.ux(3, 3) = -w2 * c;
  // y force.
  u.uy(1, 1) = dcs_x;
  u.uy(1, 2) = dcs_y;
  u.uy(1, 3) = dcs_z;
  u.uy(2, 1) = v1 * c + d1 * c * s2 - 2.0 * q.d * c * s2;
  u.uy(2, 2) = v1 * sn + d1 * s2 * sn + 2.0 * q.d * c2 * sn;
  u.uy(2, 3) = v2 + d2 * s2;
  u.uy(3, 1) = -(w1 - q.w) * cs;
  u.uy(3, 2) = -(w1 * s2 + q.w * c2);
  u.uy(3, 3) = -w2 * sn;
  // z force.
  u.uz(1, 1) = -(z1 * c2 + q.z * s2);
  u.uz(1, 2) = -(z1 - q.z) * cs;
  u.uz(1, 3) = -z2 * c;
  u.uz(2, 1) = -(z1 - q.z) * cs;
  u.uz(2, 2) = -(z1 * s2 + q.z * c2);
  u.uz(2, 3) = -z2 * sn;
  u.uz(3, 1) = -s.wz[1] * c;
  u.uz(3, 2) = -s.wz[1] * sn;
  u.uz(3, 3) = -s.wz[2];
}

}  // namespace rudav
