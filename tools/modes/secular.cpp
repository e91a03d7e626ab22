// Secular functions of Love and Rayleigh modes in a stack of elastic layers over a half-space.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "modes.hpp"

namespace rudav::modes {
namespace {

// Terms of one wave in one layer at horizontal wavenumber k: C = cosh(k*s*h), S = sinh(k*s*h)
// with s = sqrt(1 - c^2/v^2). When the wave is evanescent (c < v) C and S are divided by C,
// which is returned in fac = 1/C (a smooth factor, so the secular function stays smooth in c);
// when it propagates (c > v) they become cos and i*sin and need no scaling. sos = S/s and
// sxs = s*S are real in both cases.
struct Hyp {
  double ch, sos, sxs, fac;
};

// hyplay: the scaled terms C, S/s, s*S and the scale factor of one wave in one layer.
Hyp hyplay(double v, double c, double k, double h) {
  const double kh = k * h;
  const double u = 1.0 - (c / v) * (c / v);
  if (u >= 0) {
    const double s = std::sqrt(u), x = kh * s;
    const double ex = std::exp(-x), e2 = ex * ex;
    const double th = -std::expm1(-2.0 * x) / (1.0 + e2);  // tanh(x)
    const double thx = x > 1e-8 ? th / x : 1.0;            // tanh(x)/x
    return {1.0, kh * thx, s * th, 2.0 * ex / (1.0 + e2)};
  }
  const double s = std::sqrt(-u), x = kh * s;
  const double sx = x > 1e-8 ? std::sin(x) / x : 1.0;
  return {std::cos(x), kh * sx, -s * std::sin(x), 1.0};
}

// Values are kept below kBig by a continuous positive rescaling (no jump in the function).
constexpr double kBig = 1e100;

// vsqrt: the decay factor sqrt(1 - c^2/v^2) of the half-space (c <= v), zero beyond.
double vsqrt(double v, double c) {
  return std::sqrt(std::max(0.0, 1.0 - (c / v) * (c / v)));
}

}  // namespace

double fsecl(const Strc& strc, double om, double c) {
  // Displacement v and traction T = tau/(k*mu_hs) from the free surface (v = 1, T = 0) down to
  // the top of the half-space; a mode makes T + s_hs*v vanish there (decay into the half-space).
  const int nl = strc.NL;
  const double k = om / c;
  const double muhs = strc.ro(nl) * strc.vs(nl) * strc.vs(nl);
  double v = 1.0, t = 0.0;
  for (int l = 1; l < nl; ++l) {
    const double mr = strc.ro(l) * strc.vs(l) * strc.vs(l) / muhs;
    const Hyp hb = hyplay(strc.vs(l), c, k, strc.thk(l));
    const double v1 = hb.ch * v + hb.sos / mr * t;
    const double t1 = mr * hb.sxs * v + hb.ch * t;
    const double m = std::max(std::fabs(v1), std::fabs(t1));
    v = m > kBig ? v1 / (m / kBig) : v1;
    t = m > kBig ? t1 / (m / kBig) : t1;
  }
  return t + vsqrt(strc.vs(nl), c) * v;
}

int nlove(const Strc& strc, double om, double c) {
  // The SH problem is of Sturm-Liouville type in depth with eigenvalue k^2, so the number of
  // modes slower than c equals the number of zeros of the surface solution v above the
  // half-space, plus one when its angle passes the half-space condition (F/v < 0 there).
  const int nl = strc.NL;
  const double k = om / c;
  const double muhs = strc.ro(nl) * strc.vs(nl) * strc.vs(nl);
  const double pi = std::numbers::pi;
  double v = 1.0, t = 0.0;
  int nz = 0;
  for (int l = 1; l < nl; ++l) {
    const double mr = strc.ro(l) * strc.vs(l) * strc.vs(l) / muhs;
    const double u = 1.0 - (c / strc.vs(l)) * (c / strc.vs(l));
    double v1, t1;
    if (u < 0) {
      // Propagating: (v, T/a) turns by the angle x = k*s*h; count the multiples of pi passed.
      const double sp = std::sqrt(-u), a = mr * sp, x = k * strc.thk(l) * sp;
      const double p0 = std::atan2(v, t / a);
      nz += static_cast<int>(std::floor((p0 + x) / pi) - std::floor(p0 / pi));
      v1 = v * std::cos(x) + t / a * std::sin(x);
      t1 = -a * v * std::sin(x) + t * std::cos(x);
    } else {
      // Evanescent: at most one zero, present when v changes sign across the layer.
      const Hyp hb = hyplay(strc.vs(l), c, k, strc.thk(l));
      v1 = hb.ch * v + hb.sos / mr * t;
      t1 = mr * hb.sxs * v + hb.ch * t;
      if ((v1 > 0) != (v > 0)) ++nz;
    }
    const double m = std::max(std::fabs(v1), std::fabs(t1));
    v = m > kBig ? v1 / (m / kBig) : v1;
    t = m > kBig ? t1 / (m / kBig) : t1;
  }
  const double f = t + vsqrt(strc.vs(nl), c) * v;
  return nz + ((f > 0) != (v > 0) ? 1 : 0);
}

double fsecr(const Strc& strc, double om, double c) {
  // Fast delta matrix: five independent 2x2 minors of the P-SV solution carried from the free
  // surface down through each interface; each step multiplies by positive factors only (the
  // growth of the hyperbolic terms and a continuous rescaling), so the sign and the zeros remain.
  const int nl = strc.NL;
  const double k = om / c;
  const double t0 = 2.0 - (c / strc.vs(1)) * (c / strc.vs(1));
  double x[5] = {2.0 * t0, -t0 * t0, 0.0, 0.0, -4.0};
  for (int l = 1; l < nl; ++l) {
    const double g1 = (strc.vs(l) / c) * (strc.vs(l) / c);
    const double g2 = (strc.vs(l + 1) / c) * (strc.vs(l + 1) / c);
    const double eps = strc.ro(l + 1) / strc.ro(l);
    const double eta = 2.0 * (g1 - eps * g2);
    const double a = eps + eta, ak = a - 1.0, b = 1.0 - eta, bk = b - 1.0;
    const Hyp ha = hyplay(strc.vp(l), c, k, strc.thk(l));
    const Hyp hb = hyplay(strc.vs(l), c, k, strc.thk(l));
    const double p1 = hb.ch * x[1] + hb.sxs * x[2];
    const double p2 = hb.ch * x[3] + hb.sxs * x[4];
    const double p3 = hb.sos * x[1] + hb.ch * x[2];
    const double p4 = hb.sos * x[3] + hb.ch * x[4];
    const double q1 = ha.ch * p1 - ha.sxs * p2;
    const double q2 = -ha.sos * p3 + ha.ch * p4;
    const double q3 = ha.ch * p3 - ha.sxs * p4;
    const double q4 = -ha.sos * p1 + ha.ch * p2;
    const double x1 = x[0] * ha.fac * hb.fac;
    const double y1 = ak * x1 + a * q1, y2 = a * x1 + ak * q2;
    const double z1 = b * x1 + bk * q1, z2 = bk * x1 + b * q2;
    x[0] = bk * y1 + b * y2;
    x[1] = a * y1 + ak * y2;
    x[2] = eps * q3;
    x[3] = eps * q4;
    x[4] = bk * z1 + b * z2;
    double m = 0;
    for (double xi : x) m = std::max(m, std::fabs(xi));
    if (m > kBig)
      for (double& xi : x) xi /= m / kBig;
  }
  const double r = vsqrt(strc.vp(nl), c), s = vsqrt(strc.vs(nl), c);
  return x[1] + s * x[2] - r * (x[3] + s * x[4]);
}

double phint(const Strc& strc, double om, double c, bool withp) {
  // Sum over the layers of om*h*(vertical slowness), counting only propagating waves.
  const double p2 = 1.0 / (c * c);
  double ph = 0;
  for (int l = 1; l < strc.NL; ++l) {
    const double qs = 1.0 / (strc.vs(l) * strc.vs(l)) - p2;
    double q = qs > 0 ? std::sqrt(qs) : 0.0;
    if (withp) {
      const double qp = 1.0 / (strc.vp(l) * strc.vp(l)) - p2;
      if (qp > 0) q += std::sqrt(qp);
    }
    ph += strc.thk(l) * q;
  }
  return om * ph;
}

double crayl(double vp, double vs) {
  // The Rayleigh function (2 - z)^2 - 4 sqrt(1 - z vs^2/vp^2) sqrt(1 - z), z = (c/vs)^2, is
  // negative just above c = 0 and +1 at c = vs, with one root between.
  auto f = [&](double c) {
    const double z = (c / vs) * (c / vs);
    const double r = std::sqrt(std::max(0.0, 1.0 - z * (vs / vp) * (vs / vp)));
    const double s = std::sqrt(std::max(0.0, 1.0 - z));
    return (2.0 - z) * (2.0 - z) - 4.0 * r * s;
  };
  double lo = 0.5 * vs, hi = vs;
  while (f(lo) > 0 && lo > 1e-6 * vs) lo *= 0.5;
  for (int it = 0; it < 200 && hi - lo > 1e-16 * vs; ++it) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

ModeBounds mdbnds(const Strc& strc) {
  // Trapped modes lie below the half-space S velocity; Love modes above the smallest S
  // velocity, Rayleigh modes above a fraction of the smallest Rayleigh velocity of the layers.
  ModeBounds b;
  const int nl = strc.NL;
  b.bhs = strc.vs(nl);
  b.bmin = strc.vs(nl);
  double crmin = crayl(strc.vp(nl), strc.vs(nl));
  for (int l = 1; l < nl; ++l) {
    b.bmin = std::min(b.bmin, strc.vs(l));
    crmin = std::min(crmin, crayl(strc.vp(l), strc.vs(l)));
  }
  b.crlo = 0.85 * crmin;
  b.crhs = crayl(strc.vp(nl), strc.vs(nl));
  b.love = nl > 1 && b.bhs > b.bmin;
  return b;
}

}  // namespace rudav::modes
