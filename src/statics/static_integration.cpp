// Static wavenumber integrations. The integrands combine the SH and P-SV kernels at the
// static frequency with Bessel (real axis) or Hankel (complex paths) weights; an adaptive
// four-level closed Newton-Cotes scheme integrates them panel by panel, monitoring two of
// them, and extends the range pass by pass until the integrand has died away.
#include "statics/static_integration.hpp"

#include <array>
#include <cmath>

#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "medium/kernels_c.hpp"
#include "numerics/bessel.hpp"

namespace rudav {
namespace {

// Kernel values at one wavenumber: displacements and depth derivatives at the source point.
struct Kvals {
  cplx ux1, vl1, uz1x, ux1z, uz1z;        // urx(1,1), vlx(1), urx(2,1), urz(1,1), urz(2,1)
  cplx vlxz, urxz1, urzz1, urxz2, urzz2;  // depth derivatives from the tractions
};

// Weights of the transforms and their derivatives with respect to r.
struct Bw {
  cplx b0, b1, bk, bd, b0p, b1p, bkp, bdp;
};

// SH and P-SV kernels at wavenumber k, with the depth derivatives formed from the tractions.
void kernls(const Model& m, Workspace& ws, Log& log, cplx om, cplx k, Kvals& v) {
  std::array<cplx, 2> vlx;
  Mat2 urx, urz;
  rtshc(m, ws, log, om, k, vlx);
  rtpsvc(m, ws, log, om, k, urx, urz);
  const cplx mu = ws.fcqvw.cmu, lam = ws.fcqvw.clam, l2m = lam + 2.0 * mu;
  v.ux1 = urx(1, 1);
  v.vl1 = vlx[0];
  v.uz1x = urx(2, 1);
  v.ux1z = urz(1, 1);
  v.uz1z = urz(2, 1);
  v.vlxz = cdiv(vlx[1], mu);
  v.urxz1 = cdiv(urx(1, 2), mu) + k * urx(2, 1);
  v.urzz1 = cdiv(urz(1, 2), mu) + k * urz(2, 1);
  v.urxz2 = cdiv(urx(2, 2) - k * lam * urx(1, 1), l2m);
  v.urzz2 = cdiv(urz(2, 2) - k * lam * urz(1, 1), l2m);
}

// The fifteen integrand values from the kernels and the weights.
void qvwval(const Kvals& v, const Bw& b, Qvw& f) {
  f.qx[0] = v.ux1 * b.bd + v.vl1 * b.bk;
  f.vx[0] = v.ux1 * b.bk + v.vl1 * b.bd;
  f.wx[0] = v.uz1x * b.b1;
  f.qz[0] = v.ux1z * b.b1;
  f.wz[0] = v.uz1z * b.b0;
  f.qx[1] = v.ux1 * b.bdp + v.vl1 * b.bkp;
  f.vx[1] = v.ux1 * b.bkp + v.vl1 * b.bdp;
  f.wx[1] = v.uz1x * b.b1p;
  f.qz[1] = v.ux1z * b.b1p;
  f.wz[1] = v.uz1z * b.b0p;
  f.qx[2] = v.urxz1 * b.bd + v.vlxz * b.bk;
  f.vx[2] = v.urxz1 * b.bk + v.vlxz * b.bd;
  f.wx[2] = v.urxz2 * b.b1;
  f.qz[2] = v.urzz1 * b.b1;
  f.wz[2] = v.urzz2 * b.b0;
}

// Hankel weights at path point x (wavenumber k, distance r) from i/2 times H0 and H1.
Bw hankel(cplx h0, cplx h1, cplx x, cplx k, double r) {
  Bw b;
  b.b0 = h0;
  b.b1 = h1;
  b.bk = cdiv(h1, x);
  b.bd = h0 - b.bk;
  b.b0p = -h1 * k;
  b.b1p = b.bd * k;
  b.bkp = cdiv(b.b1p - h1 / r, x);
  b.bdp = b.b0p - b.bkp;
  return b;
}

// One dump row: the coordinate and the 30 real and imaginary parts.
void dumprow(std::ostream* dump, double x, const Qvw& f) {
  if (!dump) return;
  std::array<io::FVal, 31> v = {x,  0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0.,
                                0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0., 0.};
  std::size_t j = 1;
  for (int m = 0; m < 3; ++m) {
    for (const cplx c : {f.qx[m], f.vx[m], f.wx[m], f.qz[m], f.wz[m]}) {
      v[j++] = c.real();
      v[j++] = c.imag();
    }
  }
  *dump << io::fmt("(31E12.4)", v) << '\n';
}

// How a range ended.
enum class End { Decayed, Large, Limit };

// Widest panel of a later pass: half a period of the Bessel weights. Wider panels would leave
// fewer than four samples per oscillation even at level 4, and the integrand of a slowly
// decaying range would no longer be resolved.
constexpr double kMaxPanel = 3.141592653589793;

// Weights of the nine-point closed Newton-Cotes rule.
constexpr std::array<double, 9> kNc9 = {989, 5888, -928, 10496, -4540, 10496, -928, 5888, 989};

// The family whose order-2 integrand is monitored beside vx(2): qz, or wz on the vertical
// through the point (r = 0), where qz(2) carries J1(0) = 0 and vanishes identically, so that
// its ratios could never be formed and every range would run to the pass limit.
using Family = std::array<cplx, 3> Qvw::*;

// Samples f1..f17 of one panel (index 0 unused).
using Samples = std::array<Qvw, 18>;

// Integrates one panel [x3 - dx, x3] (h its width in k) with rules of rising order until the
// two monitored estimates settle: Simpson (level 1), five points (2), nine points (3), nine
// points on each half (4). Evaluates the new samples into f (f1 holds the panel's start),
// raises the running maxima smax1, smax2 and returns the level, with s1, s2 the monitored
// moduli of the accepted estimates; n counts the evaluations.
template <class Eval>
int panel(Eval& eval, Samples& f, Family fam, double x3, double dx, double h, double& smax1,
          double& smax2, double& s1, double& s2, int& n) {
  auto m1 = [&](int j) -> const cplx& { return (f[static_cast<std::size_t>(j)].*fam)[2]; };
  // Monitored moduli of an estimate sum (on qz(2) and vx(2)) times a factor.
  auto mon = [](const cplx& q, const cplx& v, double fac, double& t1, double& t2) {
    t1 = std::abs(q) * fac;
    t2 = std::abs(v) * fac;
  };
  auto raise = [&](double t1, double t2) {
    if (t1 >= smax1) smax1 = t1;
    if (t2 >= smax2) smax2 = t2;
  };
  // Level 1: Simpson on f1, f2, f3.
  eval(x3 - dx / 2, f[2]);
  eval(x3, f[3]);
  n += 2;
  mon(m1(1) + 4.0 * m1(2) + m1(3), f[1].vx[2] + 4.0 * f[2].vx[2] + f[3].vx[2], h / 6, s1, s2);
  raise(s1, s2);
  if (s1 / smax1 < 0.001 && s2 / smax2 < 0.001) return 1;
  // Level 2: five-point rule.
  eval(x3 - 0.75 * dx, f[4]);
  eval(x3 - 0.25 * dx, f[5]);
  n += 2;
  auto r5 = [&](const cplx& c1, const cplx& c4, const cplx& c2, const cplx& c5, const cplx& c3) {
    return 7.0 * c1 + 32.0 * c4 + 12.0 * c2 + 32.0 * c5 + 7.0 * c3;
  };
  double t1, t2;
  mon(r5(m1(1), m1(4), m1(2), m1(5), m1(3)),
      r5(f[1].vx[2], f[4].vx[2], f[2].vx[2], f[5].vx[2], f[3].vx[2]), h / 90, t1, t2);
  raise(t1, t2);
  const bool ok2 = std::fabs((s1 - t1) / t1) < 0.0001 && std::fabs((s2 - t2) / t2) < 0.0001;
  s1 = t1;
  s2 = t2;
  if (ok2) return 2;
  // Level 3: nine-point rule on f1, f6, f4, f7, f2, f8, f5, f9, f3.
  const double p3[4] = {0.875, 0.625, 0.375, 0.125};
  for (int j = 0; j < 4; ++j) eval(x3 - p3[j] * dx, f[6 + j]);
  n += 4;
  const int o3[9] = {1, 6, 4, 7, 2, 8, 5, 9, 3};
  cplx q = 0, v = 0;
  for (int j = 0; j < 9; ++j) {
    q += kNc9[j] * m1(o3[j]);
    v += kNc9[j] * f[o3[j]].vx[2];
  }
  mon(q, v, h / 28350, t1, t2);
  raise(t1, t2);
  const bool ok3 = std::fabs((s1 - t1) / t1) < 0.0001 && std::fabs((s2 - t2) / t2) < 0.0001;
  s1 = t1;
  s2 = t2;
  if (ok3) return 3;
  // Level 4: nine-point rule on each half.
  const double p4[8] = {0.9375, 0.8125, 0.6875, 0.5625, 0.4375, 0.3125, 0.1875, 0.0625};
  for (int j = 0; j < 8; ++j) eval(x3 - p4[j] * dx, f[10 + j]);
  n += 8;
  const int ol[9] = {1, 10, 6, 11, 4, 12, 7, 13, 2};
  const int orr[9] = {2, 14, 8, 15, 5, 16, 9, 17, 3};
  q = 0;
  v = 0;
  for (int j = 0; j < 9; ++j) {
    q += kNc9[j] * (m1(ol[j]) + m1(orr[j]));
    v += kNc9[j] * (f[ol[j]].vx[2] + f[orr[j]].vx[2]);
  }
  mon(q, v, h / 56700, s1, s2);
  raise(s1, s2);
  return 4;
}

// Adds the rule of the accepted level over the panel [x3 - dx, x3] (h its width in k) to all
// fifteen integrals g, and writes the panel's new samples to the dump in ascending order.
void accept(const Samples& f, int level, double x3, double dx, double h, Qvw& g,
            std::ostream* dump) {
  static constexpr int kOrd1[] = {2, 3};
  static constexpr int kOrd2[] = {4, 2, 5, 3};
  static constexpr int kOrd3[] = {6, 4, 7, 2, 8, 5, 9, 3};
  static constexpr int kOrd4[] = {10, 6, 11, 4, 12, 7, 13, 2, 14, 8, 15, 5, 16, 9, 17, 3};
  static constexpr double kPos[18] = {0,      0,      0.5,    1,      0.25,   0.75,
                                      0.125,  0.375,  0.625,  0.875,  0.0625, 0.1875,
                                      0.3125, 0.4375, 0.5625, 0.6875, 0.8125, 0.9375};
  if (level == 1) {
    g.addmul(f[1], h / 6);
    g.addmul(f[2], 4 * h / 6);
    g.addmul(f[3], h / 6);
    for (int j : kOrd1) dumprow(dump, x3 - dx + kPos[j] * dx, f[j]);
  } else if (level == 2) {
    const int o[5] = {1, 4, 2, 5, 3};
    const double w[5] = {7, 32, 12, 32, 7};
    for (int j = 0; j < 5; ++j) g.addmul(f[o[j]], w[j] * h / 90);
    for (int j : kOrd2) dumprow(dump, x3 - dx + kPos[j] * dx, f[j]);
  } else if (level == 3) {
    const int o[9] = {1, 6, 4, 7, 2, 8, 5, 9, 3};
    for (int j = 0; j < 9; ++j) g.addmul(f[o[j]], kNc9[j] * h / 28350);
    for (int j : kOrd3) dumprow(dump, x3 - dx + kPos[j] * dx, f[j]);
  } else {
    const int ol[9] = {1, 10, 6, 11, 4, 12, 7, 13, 2};
    const int orr[9] = {2, 14, 8, 15, 5, 16, 9, 17, 3};
    for (int j = 0; j < 9; ++j) {
      g.addmul(f[ol[j]], kNc9[j] * h / 56700);
      g.addmul(f[orr[j]], kNc9[j] * h / 56700);
    }
    for (int j : kOrd4) dumprow(dump, x3 - dx + kPos[j] * dx, f[j]);
  }
}

// Adaptive integration of eval over passes: the first pass covers [a1, len], pass iter + 1
// covers [iter*len, (iter + 1)*len]; r converts a step of the variable into a step of k.
// Extends while the last panel is below half of the largest estimates (always when
// extend_large). Returns how it ended; n counts the evaluations.
template <class Eval>
End adapt(Eval&& eval, double a1, double len, int ns, double r, bool extend_large, Family fam,
          Qvw& g, std::ostream* dump, int& n, int& iter) {
  Samples f;
  double smax1 = 0, smax2 = 0;
  double a = a1, b = len;
  iter = 0;
  for (;;) {
    ++iter;
    const double dx = (b - a) / ns, h = dx / r;
    eval(a, f[1]);
    ++n;
    dumprow(dump, a, f[1]);
    double sint1 = 0, sint2 = 0;
    for (int i = 1; i <= ns; ++i) {
      const double x3 = a + i * dx;
      const int level = panel(eval, f, fam, x3, dx, h, smax1, smax2, sint1, sint2, n);
      accept(f, level, x3, dx, h, g, dump);
      f[1] = f[3];
    }
    if (sint1 / smax1 < 1e-5 && sint2 / smax2 < 1e-5) return End::Decayed;
    if (!extend_large && !(sint1 / smax1 < 0.5 && sint2 / smax2 < 0.5)) return End::Large;
    if (iter > 20) return End::Limit;
    a = iter * len;
    b = (iter + 1) * len;
    if (ns > 1 && len / (ns / 2) <= kMaxPanel) {
      ns /= 2;
      smax1 *= 2;
      smax2 *= 2;
    }
  }
}

}  // namespace

double vsep(const Model& m, const Workspace& ws) {
  // Depth of each point: its depth in its layer plus the thicknesses of the layers above.
  double zr = ws.soly.zrl, zs = ws.soly.zsl;
  for (int l = 1; l < ws.soly.lrc; ++l) zr += m.strc.thk(l);
  for (int l = 1; l < ws.soly.lsc; ++l) zs += m.strc.thk(l);
  return std::fabs(zs - zr);
}

double vscale(const Model& m, const Workspace& ws) {
  // The horizontal distance, or the vertical one when the point is nearly below the receiver.
  const double r = ws.fcqvw.rhz, dz = vsep(m, ws);
  return r < kNearVertical * dz ? dz : r;
}

void integs1(const Model& m, Workspace& ws, Log& log, cplx om, double x, Qvw& f) {
  // Kernels at the real wavenumber k = x/scale with the Bessel weights J0(kr), J1(kr).
  const double r = ws.fcqvw.rhz;
  const double k = x / vscale(m, ws);
  Bw b;
  if (r > 0) {
    const double xr = k * r;
    double j0, j1;
    bj01(xr, j0, j1);
    const double bk = xr == 0 ? 0.5 : j1 / xr;
    const double bd = j0 - bk;
    b = {j0, j1, bk, bd, -k * j1, k * bd, dbjk(j0, j1, k, r), 0};
    b.bdp = b.b0p - b.bkp;
  } else {
    // Receiver on the vertical through the point: the weights' limits at r = 0.
    b = {1.0, 0.0, 0.5, 0.5, 0.0, k / 2, 0.0, 0.0};
  }
  Kvals v;
  kernls(m, ws, log, om, k, v);
  qvwval(v, b, f);
}

void integs2(const Model& m, Workspace& ws, Log& log, cplx om, double wkr1, double w, Qvw& f) {
  // Upper path with i/2 H(1), lower path with the conjugate weights, summed.
  const double r = ws.fcqvw.rhz;
  const cplx xu(wkr1, w), ku = xu / r;
  cplx j0, y0, j1, y1;
  cbjn0(xu, j0, y0);
  cbjn1(xu, j1, y1);
  const cplx ih(0, 0.5), i(0, 1);
  const cplx h0 = ih * (j0 + i * y0), h1 = ih * (j1 + i * y1);
  Kvals v;
  kernls(m, ws, log, om, ku, v);
  qvwval(v, hankel(h0, h1, xu, ku, r), f);
  const cplx xl(wkr1, -w), kl = xl / r;
  kernls(m, ws, log, om, kl, v);
  Qvw fl;
  qvwval(v, hankel(std::conj(h0), std::conj(h1), xl, kl, r), fl);
  f.addmul(fl, 1.0);
}

void qvwrzs1(const Model& m, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dump) {
  // Real-axis range from wkr0, extended by wkr1 per pass while the integrand is still there.
  const int ns = ws.counters.nsp1;
  ws.counters.xend = m.wvnums.wkr1;
  if (ns == 0) return;
  const double r = vscale(m, ws);
  const bool axis = r != ws.fcqvw.rhz;
  int n = 0, iter = 0;
  auto eval = [&](double x, Qvw& f) { integs1(m, ws, log, om, x, f); };
  const Family fam = ws.fcqvw.rhz == 0 ? &Qvw::wz : &Qvw::qz;
  const End e = adapt(eval, m.wvnums.wkr0, m.wvnums.wkr1, ns, r, axis, fam, g, dump, n, iter);
  ws.counters.xend = iter * m.wvnums.wkr1;
  if (e == End::Decayed || axis) ws.counters.nsp2 = 0;
  if (e == End::Limit) {
    log.chk(io::Free("iter > 20 !!"));
    log.chk(io::Free("SDEP,ODEP,LS,LO")
            << ws.soly.zrl << ws.soly.zsl << ws.soly.lrc << ws.soly.lsc);
    log.chk(io::Free("OM,RR") << om << ws.fcqvw.rhz);
  }
  ws.counters.nev1 += n;
}

void qvwrzs2(const Model& m, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dump) {
  // Complex paths from wkr1 up and down, extended by wki1 per pass.
  const int ns = ws.counters.nsp2;
  if (ns == 0) return;
  int n = 0, iter = 0;
  const double wkr1 = ws.counters.xend > 0 ? ws.counters.xend : m.wvnums.wkr1;
  auto eval = [&](double w, Qvw& f) { integs2(m, ws, log, om, wkr1, w, f); };
  const End e =
      adapt(eval, 0.0, m.wvnums.wki1, ns, ws.fcqvw.rhz, false, &Qvw::qz, g, dump, n, iter);
  if (e == End::Limit) log.chk(io::Free("iter > 20 !!"));
  ws.counters.nev2 += n;
}

}  // namespace rudav
