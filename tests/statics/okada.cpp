// Okada's (1992) closed-form displacements of a finite rectangular source in a half-space:
// the real source (part A), its image (part A again) and the two surface-deformation parts
// (B and C), each summed over the four corners of the rectangle with Chinnery's notation.
#include "okada.hpp"

#include <cmath>

namespace rudav::okada {
namespace {

// One absolute threshold for cos(dip), coordinates and R + xi or R + eta. Smaller coordinates are
// snapped to exactly zero, which lets later tests compare with == 0.
constexpr double kEps = 1e-6;
constexpr double kPi2 = 6.283185307179586;

// Medium and dip constants.
struct Con0 {
  double alp1, alp2, alp3, alp4, alp5, sd, cd, sdsd, cdcd, sdcd;
};

// Corner quantities of one (xi, eta, q).
struct Con2 {
  double xi, et, q, xi2, et2, q2, r, r2, r3, r5, y, d, tt, alx, ale, x11, y11, x32, y32;
};

// Dip comes in degrees. For alpha = 2/3 the factors are alp1 = 1/6, alp2 = 1/3, alp3 = 1/2 and
// alp4 = 1/3; alpha must not be zero because alp3 divides by it.
Con0 con0(double alpha, double dip) {
  Con0 c;
  c.alp1 = (1 - alpha) / 2;
  c.alp2 = alpha / 2;
  c.alp3 = (1 - alpha) / alpha;
  c.alp4 = 1 - alpha;
  c.alp5 = alpha;
  const double p18 = kPi2 / 360;
  c.sd = std::sin(dip * p18);
  c.cd = std::cos(dip * p18);
  // The cosine of 90 degrees comes out near 6e-17 rather than 0, and ub divides by its square.
  // Snapping it to zero sends ub to its vertical-dip branch, and the sine becomes exactly 1 or -1
  // to match.
  if (std::fabs(c.cd) < kEps) {
    c.cd = 0;
    c.sd = c.sd > 0 ? 1 : -1;
  }
  c.sdsd = c.sd * c.sd;
  c.cdcd = c.cd * c.cd;
  c.sdcd = c.sd * c.cd;
  return c;
}

// Corner values; kxi/ket select the forms for a point on the negative extension of an edge.
bool con2(const Con0& c0, double xi, double et, double q, int kxi, int ket, Con2& c) {
  if (std::fabs(xi) < kEps) xi = 0;
  if (std::fabs(et) < kEps) et = 0;
  if (std::fabs(q) < kEps) q = 0;
  c.xi = xi;
  c.et = et;
  c.q = q;
  c.xi2 = xi * xi;
  c.et2 = et * et;
  c.q2 = q * q;
  c.r2 = c.xi2 + c.et2 + c.q2;
  c.r = std::sqrt(c.r2);
  // The point coincides with the corner and the terms below divide by R. The rest of c is left
  // unset, so the caller must skip this corner.
  if (c.r == 0) return false;
  c.r3 = c.r * c.r2;
  c.r5 = c.r3 * c.r2;
  c.y = et * c0.cd + q * c0.sd;
  c.d = et * c0.sd - q * c0.cd;
  c.tt = q == 0 ? 0 : std::atan(xi * et / (q * c.r));
  // (R + xi)(R - xi) = eta^2 + q^2, so log(R + xi) differs from -log(R - xi) by log(eta^2 + q^2).
  // That term is equal for both xi corners of one eta, which enter the sum with opposite signs, so
  // it is dropped. With xi = -5 and eta = q = 0, R + xi is 0 but alx becomes -log(10).
  if (kxi == 1) {
    c.alx = -std::log(c.r - xi);
    c.x11 = 0;
    c.x32 = 0;
  } else {
    const double rxi = c.r + xi;
    c.alx = std::log(rxi);
    c.x11 = 1 / (c.r * rxi);
    c.x32 = (c.r + rxi) * c.x11 * c.x11 / c.r;
  }
  // The same replacement with xi and eta exchanged; the dropped log(xi^2 + q^2) is shared by the
  // two eta corners of one xi.
  if (ket == 1) {
    c.ale = -std::log(c.r - et);
    c.y11 = 0;
    c.y32 = 0;
  } else {
    const double ret = c.r + et;
    c.ale = std::log(ret);
    c.y11 = 1 / (c.r * ret);
    c.y32 = (c.r + ret) * c.y11 * c.y11 / c.r;
  }
  return true;
}

using V3 = std::array<double, 3>;

// Part A: the infinite-medium terms (real source and image).
V3 ua(const Con0& k, const Con2& c, const V3& disl) {
  const double qx = c.q * c.x11, qy = c.q * c.y11;
  V3 u{};
  const double s = disl[0] / kPi2, dd = disl[1] / kPi2, t = disl[2] / kPi2;
  u[0] += s * (c.tt / 2 + k.alp2 * c.xi * qy);
  u[1] += s * (k.alp2 * c.q / c.r);
  u[2] += s * (k.alp1 * c.ale - k.alp2 * c.q * qy);
  u[0] += dd * (k.alp2 * c.q / c.r);
  u[1] += dd * (c.tt / 2 + k.alp2 * c.et * qx);
  u[2] += dd * (k.alp1 * c.alx - k.alp2 * c.q * qx);
  u[0] += t * (-k.alp1 * c.ale - k.alp2 * c.q * qy);
  u[1] += t * (-k.alp1 * c.alx - k.alp2 * c.q * qx);
  u[2] += t * (c.tt / 2 - k.alp2 * (c.et * qx + c.xi * qy));
  return u;
}

// Part B: the surface-deformation terms that do not depend on the depth of the point.
V3 ub(const Con0& k, const Con2& c, const V3& disl) {
  const double rd = c.r + c.d;
  double ai3, ai4;
  // The exact comparison works because con0 has snapped cos(dip). Vertical dip needs its own forms
  // of ai3 and ai4 since the general ones divide by cos(dip)^2.
  if (k.cd != 0) {
    if (c.xi == 0) {
      ai4 = 0;
    } else {
      const double x = std::sqrt(c.xi2 + c.q2);
      ai4 = 1 / k.cdcd *
            (c.xi / rd * k.sdcd + 2 * std::atan((c.et * (x + c.q * k.cd) + x * (c.r + x) * k.sd) /
                                                (c.xi * (c.r + x) * k.cd)));
    }
    ai3 = (c.y * k.cd / rd - c.ale + k.sd * std::log(rd)) / k.cdcd;
  } else {
    const double rd2 = rd * rd;
    ai3 = (c.et / rd + c.y * c.q / rd2 - c.ale) / 2;
    ai4 = c.xi * c.y / rd2 / 2;
  }
  const double ai1 = -c.xi / rd * k.cd - ai4 * k.sd;
  const double ai2 = std::log(rd) + ai3 * k.sd;
  const double qx = c.q * c.x11, qy = c.q * c.y11;
  V3 u{};
  const double s = disl[0] / kPi2, dd = disl[1] / kPi2, t = disl[2] / kPi2;
  u[0] += s * (-c.xi * qy - c.tt - k.alp3 * ai1 * k.sd);
  u[1] += s * (-c.q / c.r + k.alp3 * c.y / rd * k.sd);
  u[2] += s * (c.q * qy - k.alp3 * ai2 * k.sd);
  u[0] += dd * (-c.q / c.r + k.alp3 * ai3 * k.sdcd);
  u[1] += dd * (-c.et * qx - c.tt - k.alp3 * c.xi / rd * k.sdcd);
  u[2] += dd * (c.q * qx + k.alp3 * ai4 * k.sdcd);
  u[0] += t * (c.q * qy - k.alp3 * ai3 * k.sdsd);
  u[1] += t * (c.q * qx + k.alp3 * c.xi / rd * k.sdsd);
  u[2] += t * (c.et * qx + c.xi * qy - c.tt - k.alp3 * ai4 * k.sdsd);
  return u;
}

// Part C: the surface-deformation terms proportional to the depth of the point.
V3 uc(const Con0& k, const Con2& c, double z, const V3& disl) {
  // The depth of the corner itself, independent of z: c.d holds depth - z - aw sin(dip), and
  // adding z removes it. With depth 10, dip 30, aw 4 and z = -3, c.d is 11 and cc is 8.
  const double cc = c.d + z;
  const double h = c.q * k.cd - z;
  const double z32 = k.sd / c.r3 - h * c.y32;
  const double xy = c.xi * c.y11, qy = c.q * c.y11;
  V3 u{};
  const double s = disl[0] / kPi2, dd = disl[1] / kPi2, t = disl[2] / kPi2;
  u[0] += s * (k.alp4 * xy * k.cd - k.alp5 * c.xi * c.q * z32);
  u[1] += s * (k.alp4 * (k.cd / c.r + 2 * qy * k.sd) - k.alp5 * cc * c.q / c.r3);
  u[2] += s * (k.alp4 * qy * k.cd - k.alp5 * (cc * c.et / c.r3 - z * c.y11 + c.xi2 * z32));
  u[0] += dd * (k.alp4 * k.cd / c.r - qy * k.sd - k.alp5 * cc * c.q / c.r3);
  u[1] += dd * (k.alp4 * c.y * c.x11 - k.alp5 * cc * c.et * c.q * c.x32);
  u[2] += dd * (-c.d * c.x11 - xy * k.sd - k.alp5 * cc * (c.x11 - c.q2 * c.x32));
  u[0] += t * (-k.alp4 * (k.sd / c.r + qy * k.cd) - k.alp5 * (z * c.y11 - c.q2 * z32));
  u[1] += t * (k.alp4 * 2 * xy * k.sd + c.d * c.x11 - k.alp5 * cc * (c.x11 - c.q2 * c.x32));
  u[2] +=
      t * (k.alp4 * (c.y * c.x11 + xy * k.cd) + k.alp5 * c.q * (cc * c.et * c.x32 + c.xi * z32));
  return u;
}

// Flags for points on the negative extension of an edge (where R + xi or R + eta vanishes).
void kflags(const double xi[2], const double et[2], double q, int kxi[2], int ket[2]) {
  // R + xi grows with xi, so with al1 <= al2 testing xi[1] covers both ends. kxi is indexed by the
  // eta corner and ket by the xi corner. For xi = {-1, -3}, et[0] = 0 and q = 0, R = 3 and R +
  // xi[1] = 0, so kxi[0] = 1.
  kxi[0] = kxi[1] = ket[0] = ket[1] = 0;
  const double r12 = std::sqrt(xi[0] * xi[0] + et[1] * et[1] + q * q);
  const double r21 = std::sqrt(xi[1] * xi[1] + et[0] * et[0] + q * q);
  const double r22 = std::sqrt(xi[1] * xi[1] + et[1] * et[1] + q * q);
  if (xi[0] < 0 && r21 + xi[1] < kEps) kxi[0] = 1;
  if (xi[0] < 0 && r22 + xi[1] < kEps) kxi[1] = 1;
  if (et[0] < 0 && r12 + et[1] < kEps) ket[0] = 1;
  if (et[0] < 0 && r22 + et[1] < kEps) ket[1] = 1;
}

}  // namespace

// Check ok before using the result: a point rejected in the second pass returns the partial sum of
// the first.
std::array<double, 3> dc3d(const Fault& f, double x, double y, double z, bool& ok) {
  // Sum of the real-source and image contributions over the four corners.
  ok = true;
  V3 u{};
  const Con0 k = con0(f.alpha, f.dip);
  double xi[2] = {x - f.al1, x - f.al2};
  for (double& v : xi)
    if (std::fabs(v) < kEps) v = 0;
  // Real source.
  double d = f.depth + z;
  double p = y * k.cd + d * k.sd;
  double q = y * k.sd - d * k.cd;
  double et[2] = {p - f.aw1, p - f.aw2};
  if (std::fabs(q) < kEps) q = 0;
  for (double& v : et)
    if (std::fabs(v) < kEps) v = 0;
  // On the fault plane, a product <= 0 places the point within the span of one direction and a
  // product of 0 puts it on an edge line of the other. xi = {2, -3} with et = {0, -4} is rejected;
  // et = {1, -4} lies inside the rectangle and passes.
  if (q == 0 &&
      ((xi[0] * xi[1] <= 0 && et[0] * et[1] == 0) || (et[0] * et[1] <= 0 && xi[0] * xi[1] == 0))) {
    ok = false;
    return u;
  }
  int kxi[2], ket[2];
  kflags(xi, et, q, kxi, ket);
  for (int kk = 0; kk < 2; ++kk)
    for (int j = 0; j < 2; ++j) {
      Con2 c;
      if (!con2(k, xi[j], et[kk], q, kxi[kk], ket[j], c)) continue;
      const V3 a = ua(k, c, f.disl);
      const V3 du = {-a[0], -a[1] * k.cd + a[2] * k.sd, -a[1] * k.sd - a[2] * k.cd};
      const double sg = (j + kk == 1) ? -1 : 1;
      for (int i = 0; i < 3; ++i) u[i] += sg * du[i];
    }
  // Image source and surface terms.
  d = f.depth - z;
  // With z reversed, depth 10 and z = -3 give d = 13 here against 7 in the first pass. xi does not
  // depend on z and is kept, but et, q and the flags have to be renewed.
  p = y * k.cd + d * k.sd;
  q = y * k.sd - d * k.cd;
  et[0] = p - f.aw1;
  et[1] = p - f.aw2;
  if (std::fabs(q) < kEps) q = 0;
  for (double& v : et)
    if (std::fabs(v) < kEps) v = 0;
  if (q == 0 &&
      ((xi[0] * xi[1] <= 0 && et[0] * et[1] == 0) || (et[0] * et[1] <= 0 && xi[0] * xi[1] == 0))) {
    ok = false;
    return u;
  }
  kflags(xi, et, q, kxi, ket);
  for (int kk = 0; kk < 2; ++kk)
    for (int j = 0; j < 2; ++j) {
      Con2 c;
      if (!con2(k, xi[j], et[kk], q, kxi[kk], ket[j], c)) continue;
      const V3 a = ua(k, c, f.disl), b = ub(k, c, f.disl), cc = uc(k, c, z, f.disl);
      // The part C term changes sign in the vertical component only. At z = 0 both passes have the
      // same d, so the two part A sums cancel and only part B remains.
      const V3 du = {a[0] + b[0] + z * cc[0],
                     (a[1] + b[1] + z * cc[1]) * k.cd - (a[2] + b[2] + z * cc[2]) * k.sd,
                     (a[1] + b[1] - z * cc[1]) * k.sd + (a[2] + b[2] - z * cc[2]) * k.cd};
      const double sg = (j + kk == 1) ? -1 : 1;
      for (int i = 0; i < 3; ++i) u[i] += sg * du[i];
    }
  return u;
}

}  // namespace rudav::okada
