// Love and Rayleigh mode roots of rudav-modes against closed forms and an independent
// boundary-condition determinant.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "input/rayleigh.hpp"
#include "modes.hpp"

namespace rudav::modes {
namespace {

constexpr double kPi = std::numbers::pi;

struct Lay {
  double ro, vp, vs, thk;
};

Strc medium(const std::vector<Lay>& ls) {
  Strc s;
  s.NL = static_cast<int>(ls.size());
  for (int l = 1; l <= s.NL; ++l) {
    const Lay& y = ls[static_cast<std::size_t>(l - 1)];
    s.ro(l) = y.ro;
    s.vp(l) = y.vp;
    s.vs(l) = y.vs;
    s.thk(l) = y.thk;
    s.qp(l) = s.qs(l) = 1000;
  }
  return s;
}

std::vector<double> roots(const Strc& s, Wave w, double om, ScanOpts opt = {}) {
  ModeRoots r;
  rtmode(s, mdbnds(s), w, om, opt, r);
  std::vector<double> v;
  for (int m = 1; m <= r.n; ++m) v.push_back(r.c(m));
  return v;
}

// Love modes of one layer over a half-space: mode n exists above the cut-off frequency
// f_n = n/(2H sqrt(1/b1^2 - 1/b2^2)) and solves
// tan(om H sqrt(1/b1^2 - 1/c^2)) = mu2 sqrt(1/c^2 - 1/b2^2) / (mu1 sqrt(1/b1^2 - 1/c^2)).
struct LoveCase {
  double h, b1, b2, r1, r2, fhz;
};

// The branch-n root of the closed form, by bisection of a function increasing in c.
double lovecf(const LoveCase& k, int n, double c) {
  const double om = 2 * kPi * k.fhz;
  const double q1 = std::sqrt(1 / (k.b1 * k.b1) - 1 / (c * c));
  const double q2 = std::sqrt(std::max(0.0, 1 / (c * c) - 1 / (k.b2 * k.b2)));
  return om * k.h * q1 - n * kPi - std::atan(k.r2 * k.b2 * k.b2 * q2 / (k.r1 * k.b1 * k.b1 * q1));
}

TEST(ModesLove, LayerOverHalfSpaceCountAndClosedForm) {
  const std::vector<LoveCase> cases = {
      {1000, 2000, 3500, 2.0, 2.6, 0.05}, {1000, 2000, 3500, 2.0, 2.6, 0.7},
      {1000, 2000, 3500, 2.0, 2.6, 3.3},  {500, 1200, 3000, 1.8, 2.5, 7.9},
      {30000, 2000, 3500, 2.0, 2.6, 5.0},  // 123 modes, k*h up to 470: no overflow
      {200, 300, 2500, 1.7, 2.4, 45.0},    // very thin and slow top layer at high frequency
  };
  for (const LoveCase& k : cases) {
    const Strc s = medium({{k.r1, 1.8 * k.b1, k.b1, k.h}, {k.r2, 1.8 * k.b2, k.b2, 0}});
    const double f1 = 1 / (2 * k.h * std::sqrt(1 / (k.b1 * k.b1) - 1 / (k.b2 * k.b2)));
    const int count = static_cast<int>(std::floor(k.fhz / f1)) + 1;
    const std::vector<double> c = roots(s, Wave::love, 2 * kPi * k.fhz);
    ASSERT_EQ(static_cast<int>(c.size()), count) << "H=" << k.h << " f=" << k.fhz;
    for (int n = 0; n < count; ++n) {
      // Mode n (n-th branch of the tangent) is the n-th root in ascending velocity.
      double lo = k.b1 * (1 + 1e-15), hi = k.b2;
      for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (lovecf(k, n, mid) > 0 ? hi : lo) = mid;
      }
      const double cn = 0.5 * (lo + hi);
      EXPECT_NEAR(c[static_cast<std::size_t>(n)] / cn, 1.0, 1e-9)
          << "H=" << k.h << " f=" << k.fhz << " mode " << n;
    }
  }
}

// Exact Rayleigh velocity from the cubic z^3 - 8z^2 + (24 - 16 sp^2) z - 16 (1 - sp^2) = 0,
// z = (c/vs)^2, by Newton's method from below its root.
double rcubic(double vp, double vs) {
  const double sp2 = (vs / vp) * (vs / vp);
  double z = 0.5;
  for (int it = 0; it < 100; ++it) {
    const double f = ((z - 8) * z + 24 - 16 * sp2) * z - 16 * (1 - sp2);
    const double d = (3 * z - 16) * z + 24 - 16 * sp2;
    z -= f / d;
  }
  return vs * std::sqrt(z);
}

TEST(ModesRayleigh, HalfSpaceGivesTheRayleighVelocity) {
  const std::vector<Lay> cases = {
      {2.7, 6000, 6000 / std::sqrt(3.0), 0}, {2.0, 1500, 300, 0}, {2.5, 5000, 3200, 0}};
  for (const Lay& y : cases) {
    const Strc s = medium({y});
    for (double om : {0.3, 6.0, 300.0}) {
      const std::vector<double> c = roots(s, Wave::rayleigh, om);
      ASSERT_EQ(c.size(), 1u);
      EXPECT_NEAR(c[0] / rcubic(y.vp, y.vs), 1.0, 1e-10);
      EXPECT_NEAR(c[0] / frhf(y.vp, y.vs), 1.0, 1e-8);
      EXPECT_TRUE(roots(s, Wave::love, om).empty());
    }
  }
  // A Poisson solid: c = vs sqrt(2 - 2/sqrt(3)).
  const Strc p = medium({cases[0]});
  EXPECT_NEAR(roots(p, Wave::rayleigh, 1.0)[0], cases[0].vs * std::sqrt(2 - 2 / std::sqrt(3.0)),
              1e-9 * cases[0].vs);
}

// An independent secular function: the determinant of the boundary conditions on the
// potentials phi = A cosh(g z) + B sinh(g z)/g, psi = C cosh(n z) + D sinh(n z)/n in each layer
// and decaying exponentials in the half-space (zero stress at the surface, continuity of both
// displacements and tractions at every interface), solved by Gaussian elimination.
struct Basis {
  double v, d1, d2;  // value and first two depth derivatives
};
Basis chb(double g2, double z) {
  const double c = g2 >= 0 ? std::cosh(std::sqrt(g2) * z) : std::cos(std::sqrt(-g2) * z);
  const double s = g2 > 0   ? std::sinh(std::sqrt(g2) * z) / std::sqrt(g2)
                   : g2 < 0 ? std::sin(std::sqrt(-g2) * z) / std::sqrt(-g2)
                            : z;
  return {c, g2 * s, g2 * c};
}
Basis shb(double g2, double z) {
  const double c = g2 >= 0 ? std::cosh(std::sqrt(g2) * z) : std::cos(std::sqrt(-g2) * z);
  const double s = g2 > 0   ? std::sinh(std::sqrt(g2) * z) / std::sqrt(g2)
                   : g2 < 0 ? std::sin(std::sqrt(-g2) * z) / std::sqrt(-g2)
                            : z;
  return {s, c, g2 * s};
}

// The four fields (Ux, Uz, Szz, Sxz) of a P potential basis function and an S one.
void fields(double k, double om, double ro, double vp, double vs, const Basis& p, const Basis& s,
            double* fp, double* fsv) {
  const double mu = ro * vs * vs, lam = ro * vp * vp - 2 * mu;
  fp[0] = k * p.v;
  fp[1] = p.d1;
  fp[2] = lam * (p.d2 - k * k * p.v) + 2 * mu * p.d2;
  fp[3] = 2 * mu * k * p.d1;
  fsv[0] = -s.d1;
  fsv[1] = -k * s.v;
  fsv[2] = -2 * mu * k * s.d1;
  fsv[3] = -mu * (s.d2 + k * k * s.v);
  (void)om;
}

// The sign of the determinant of the n x n row-major matrix a (0 when singular), by Gaussian
// elimination with partial pivoting; a is overwritten. Its zeros are where the sign flips.
double detsign(std::vector<double>& a, int n) {
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
  double det = 1;
  for (int j = 0; j < n; ++j) {
    int p = j;
    for (int i = j + 1; i < n; ++i)
      if (std::fabs(at(i, j)) > std::fabs(at(p, j))) p = i;
    if (at(p, j) == 0) return 0;
    if (p != j) {
      det = -det;
      for (int q = 0; q < n; ++q) std::swap(at(p, q), at(j, q));
    }
    det *= at(j, j) > 0 ? 1 : -1;  // keep the sign only
    const double piv = at(j, j);
    for (int i = j + 1; i < n; ++i) {
      const double f = at(i, j) / piv;
      for (int q = j; q < n; ++q) at(i, q) -= f * at(j, q);
    }
  }
  return det;
}

double detbc(const Strc& st, double om, double c) {
  const int nl = st.NL, n = 4 * (nl - 1) + 2;
  const double k = om / c;
  std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
  double fp[4], fs[4];
  for (int l = 1; l < nl; ++l) {
    const double g2 = k * k - om * om / (st.vp(l) * st.vp(l));
    const double n2 = k * k - om * om / (st.vs(l) * st.vs(l));
    for (int side = 0; side < 2; ++side) {  // top (z = 0) and bottom (z = thk) of the layer
      const double z = side == 0 ? 0.0 : st.thk(l);
      const int row0 = side == 0 ? (l == 1 ? 0 : 2 + 4 * (l - 2)) : 2 + 4 * (l - 1);
      const double sg = side == 0 ? -1.0 : 1.0;
      for (int b = 0; b < 2; ++b) {
        const Basis pb = b == 0 ? chb(g2, z) : shb(g2, z);
        const Basis sb = b == 0 ? chb(n2, z) : shb(n2, z);
        fields(k, om, st.ro(l), st.vp(l), st.vs(l), pb, sb, fp, fs);
        const int col = 4 * (l - 1);
        if (side == 0 && l == 1) {
          at(0, col + b) = fp[2];
          at(1, col + b) = fp[3];
          at(0, col + 2 + b) = fs[2];
          at(1, col + 2 + b) = fs[3];
        } else {
          for (int r = 0; r < 4; ++r) {
            at(row0 + r, col + b) = sg * fp[r];
            at(row0 + r, col + 2 + b) = sg * fs[r];
          }
        }
      }
    }
  }
  {  // the half-space below interface nl-1
    const double g = std::sqrt(k * k - om * om / (st.vp(nl) * st.vp(nl)));
    const double nu = std::sqrt(k * k - om * om / (st.vs(nl) * st.vs(nl)));
    fields(k, om, st.ro(nl), st.vp(nl), st.vs(nl), {1, -g, g * g}, {1, -nu, nu * nu}, fp, fs);
    const int row0 = 2 + 4 * (nl - 2), col = 4 * (nl - 1);
    for (int r = 0; r < 4; ++r) {
      at(row0 + r, col) = -fp[r];
      at(row0 + r, col + 1) = -fs[r];
    }
  }
  return detsign(a, n);
}

// The sign changes of det(s, om, c) on nscan equal steps of [lo, hi], each bisected to the
// last bit.
using Det = double (*)(const Strc&, double, double);
std::vector<double> bruteroots(Det det, const Strc& s, double om, double lo, double hi, int nscan) {
  std::vector<double> r;
  double c0 = lo, f0 = det(s, om, c0);
  for (int i = 1; i <= nscan; ++i) {
    const double c1 = lo + (hi - lo) * i / nscan, f1 = det(s, om, c1);
    if (f0 != f1) {
      double a = c0, b = c1;
      for (int it = 0; it < 100; ++it) {
        const double m = 0.5 * (a + b);
        (det(s, om, m) == f0 ? a : b) = m;
      }
      r.push_back(0.5 * (a + b));
    }
    c0 = c1;
    f0 = f1;
  }
  return r;
}

TEST(ModesRayleigh, LayeredModelsAgreeWithTheBoundaryDeterminant) {
  struct Case {
    std::vector<Lay> ls;
    double om;
  };
  const std::vector<Case> cases = {
      {{{2.0, 1800, 1000, 1000}, {2.5, 4000, 2000, 0}}, 2 * kPi * 0.4},
      {{{2.0, 1800, 1000, 1000}, {2.5, 4000, 2000, 0}}, 2 * kPi * 1.5},
      {{{2.2, 3500, 2000, 1500},
        {1.9, 2200, 1200, 800},
        {2.6, 5500, 3000, 2000},
        {2.8, 6500, 3700, 0}},
       2 * kPi * 0.8},
      {{{2.2, 3600, 2000, 1200},
        {1.8, 2000, 1000, 600},
        {2.3, 3900, 2200, 900},
        {1.9, 2300, 1150, 400},
        {2.7, 6000, 3400, 0}},
       2 * kPi * 1.1},
  };
  for (const Case& k : cases) {
    const Strc s = medium(k.ls);
    const ModeBounds b = mdbnds(s);
    const std::vector<double> mine = roots(s, Wave::rayleigh, k.om);
    const std::vector<double> ref = bruteroots(detbc, s, k.om, b.crlo, b.bhs * (1 - 1e-12), 20000);
    ASSERT_GE(ref.size(), 2u);  // the fundamental and at least the first higher mode
    ASSERT_EQ(mine.size(), ref.size());
    for (std::size_t m = 0; m < ref.size(); ++m) EXPECT_NEAR(mine[m] / ref[m], 1.0, 1e-9) << m;
  }
}

// The SH twin of detbc: v = A cosh(n z) + B sinh(n z)/n in each layer, a decaying exponential
// in the half-space, zero traction at the surface, continuous v and mu v' at the interfaces.
double detsh(const Strc& st, double om, double c) {
  const int nl = st.NL, n = 2 * (nl - 1) + 1;
  const double k = om / c;
  std::vector<double> a(static_cast<std::size_t>(n * n), 0.0);
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i * n + j)]; };
  for (int l = 1; l < nl; ++l) {
    const double n2 = k * k - om * om / (st.vs(l) * st.vs(l)), mu = st.ro(l) * st.vs(l) * st.vs(l);
    const int col = 2 * (l - 1);
    for (int b = 0; b < 2; ++b) {
      const Basis top = b == 0 ? chb(n2, 0) : shb(n2, 0);
      const Basis bot = b == 0 ? chb(n2, st.thk(l)) : shb(n2, st.thk(l));
      if (l == 1) {
        at(0, col + b) = mu * top.d1;
      } else {
        at(1 + 2 * (l - 2), col + b) = -top.v;
        at(2 + 2 * (l - 2), col + b) = -mu * top.d1;
      }
      at(1 + 2 * (l - 1), col + b) = bot.v;
      at(2 + 2 * (l - 1), col + b) = mu * bot.d1;
    }
  }
  const double nu = std::sqrt(k * k - om * om / (st.vs(nl) * st.vs(nl)));
  at(1 + 2 * (nl - 2), n - 1) = -1.0;
  at(2 + 2 * (nl - 2), n - 1) = st.ro(nl) * st.vs(nl) * st.vs(nl) * nu;
  return detsign(a, n);
}

TEST(ModesLove, LayeredModelsAgreeWithTheBoundaryDeterminant) {
  // Two low-velocity channels: their modes come in close pairs.
  const Strc s = medium({{2.2, 3600, 2000, 1200},
                         {1.8, 2000, 1000, 600},
                         {2.3, 3900, 2200, 900},
                         {1.9, 2300, 1150, 400},
                         {2.7, 6000, 3400, 0}});
  const ModeBounds b = mdbnds(s);
  for (double fhz : {0.3, 1.1, 2.1}) {
    const double om = 2 * kPi * fhz;
    const std::vector<double> ref = bruteroots(detsh, s, om, b.bmin, b.bhs * (1 - 1e-12), 40000);
    const std::vector<double> mine = roots(s, Wave::love, om);
    ASSERT_EQ(mine.size(), ref.size()) << fhz;
    for (std::size_t m = 0; m < ref.size(); ++m) EXPECT_NEAR(mine[m] / ref[m], 1.0, 1e-9) << m;
    // The Sturm count steps by one at every root.
    for (std::size_t m = 0; m < ref.size(); ++m) {
      EXPECT_EQ(nlove(s, om, ref[m] * (1 - 1e-9)), static_cast<int>(m));
      EXPECT_EQ(nlove(s, om, ref[m] * (1 + 1e-9)), static_cast<int>(m) + 1);
    }
  }
}

TEST(ModesRayleigh, ThickLayersAtHighFrequencyStayFinite) {
  // k*h reaches several thousand: unscaled hyperbolic terms would overflow. The fundamental
  // mode then equals the Rayleigh velocity of the top layer.
  const Strc s = medium({{2.0, 3000, 1700, 40000}, {2.4, 5000, 2900, 30000}, {3.3, 8000, 4500, 0}});
  const double om = 2 * kPi * 20;
  for (double c : {1500.0, 1700.0, 2500.0, 2900.0, 3000.0, 4499.0}) {
    EXPECT_TRUE(std::isfinite(fsecr(s, om, c)));
    EXPECT_TRUE(std::isfinite(fsecl(s, om, c)));
  }
  const std::vector<double> r = roots(s, Wave::rayleigh, 2 * kPi * 1.0);
  ASSERT_FALSE(r.empty());
  EXPECT_NEAR(r[0] / rcubic(3000, 1700), 1.0, 1e-9);
}

TEST(ModesScan, LowVelocityLayerLosesNoRootWhenRefined) {
  // A buried slow layer traps modes whose velocities come close to those of the upper layers;
  // the roots at the default scan step must equal those of ever finer scans.
  const Strc s = medium({{2.2, 3600, 2000, 1200},
                         {1.8, 2000, 1000, 600},
                         {2.3, 3900, 2200, 900},
                         {1.9, 2300, 1150, 400},
                         {2.7, 6000, 3400, 0}});
  for (int i = 1; i <= 12; ++i) {
    const double om = 2 * kPi * 0.35 * i;
    for (Wave w : {Wave::love, Wave::rayleigh}) {
      const std::vector<double> base = roots(s, w, om);
      for (double sp : {32.0, 128.0}) {
        ScanOpts fine;
        fine.steps_per_pi = sp;
        fine.min_steps = 1024;
        const std::vector<double> ref = roots(s, w, om, fine);
        ASSERT_EQ(base.size(), ref.size()) << "f=" << om / (2 * kPi) << " steps " << sp;
        for (std::size_t m = 0; m < ref.size(); ++m) EXPECT_NEAR(base[m] / ref[m], 1.0, 1e-10);
      }
    }
  }
}

}  // namespace
}  // namespace rudav::modes
