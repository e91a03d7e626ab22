// Assembly of the displacement kernels: rotation covariance and the limit on the receiver's
// vertical, with integrals of smooth synthetic kernels against the Bessel functions.
#include "statics/assembly.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace rudav {
namespace {

// The fifteen integrals at horizontal distance r of fixed smooth kernels, formed with the
// Bessel terms of the dynamic integrands (order 0, radial derivative, depth derivative), by
// Simpson's rule on k in [0, 30].
using Integrals = Qvw;

// Synthetic kernels: displacements (order 0 and 1) and their depth derivatives (order 2).
struct Kern {
  cplx urx11, vlx1, urx21, urz11, urz21;
};
Kern kern(double k, bool depth) {
  const double s = depth ? 1.7 : 1.0;
  return {cplx(1.0, 0.3) * std::exp(-k * s), cplx(0.5, -0.2) * std::exp(-1.3 * k * s),
          cplx(0.2, -0.1) * k * std::exp(-k * s), cplx(-0.4, 0.25) * std::exp(-0.9 * k * s),
          cplx(0.7, 0.1) * std::exp(-1.1 * k * s)};
}

Integrals integrate(double r) {
  Integrals g;
  const int n = 6000;
  const double kmax = 30.0, h = kmax / n;
  for (int i = 0; i <= n; ++i) {
    const double k = i * h, wgt = (i == 0 || i == n) ? h / 3 : (i % 2 ? 4 * h / 3 : 2 * h / 3);
    const double rk = k * r;
    const double j0 = std::cyl_bessel_j(0.0, rk), j1 = std::cyl_bessel_j(1.0, rk);
    std::array<double, 2> bj0{j0, -j1 * k}, bj1{j1, 0}, bjk{}, bjd{};
    bjk[0] = rk == 0 ? 0.5 : j1 / rk;
    bjd[0] = j0 - bjk[0];
    bj1[1] = bjd[0] * k;
    bjk[1] = rk == 0 ? 0.0 : (bj1[1] - j1 / r) / rk;
    bjd[1] = bj0[1] - bjk[1];
    for (int m = 0; m < 3; ++m) {
      const int b = m == 2 ? 0 : m;
      const Kern u = kern(k, m == 2);
      g.qx[m] += wgt * (u.urx11 * bjd[b] + u.vlx1 * bjk[b]);
      g.vx[m] += wgt * (u.urx11 * bjk[b] + u.vlx1 * bjd[b]);
      g.wx[m] += wgt * (u.urx21 * bj1[b]);
      g.qz[m] += wgt * (u.urz11 * bj1[b]);
      g.wz[m] += wgt * (u.urz21 * bj0[b]);
    }
  }
  return g;
}

// T[i][a][b]: displacement component i for the tensor term (a, b).
using T3 = std::array<std::array<std::array<cplx, 3>, 3>, 3>;

T3 assemble(const Integrals& g, double rx, double ry) {
  Uxyz u;
  asmuxyz(g, rx, ry, u);
  T3 t{};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      t[0][a - 1][b - 1] = u.ux(a, b);
      t[1][a - 1][b - 1] = u.uy(a, b);
      t[2][a - 1][b - 1] = u.uz(a, b);
    }
  return t;
}

// The kernels of a configuration rotated by th about the vertical through the receiver.
T3 rotate(const T3& t, double th) {
  const double c = std::cos(th), s = std::sin(th);
  const double rm[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  T3 o{};
  for (int i = 0; i < 3; ++i)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q)
            for (int r = 0; r < 3; ++r) o[i][a][b] += rm[i][p] * rm[a][q] * rm[b][r] * t[p][q][r];
  return o;
}

double maxabs(const T3& t) {
  double m = 0;
  for (const auto& x : t)
    for (const auto& y : x)
      for (const cplx& z : y) m = std::max(m, std::abs(z));
  return m;
}

double maxdiff(const T3& a, const T3& b) {
  double m = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m = std::max(m, std::abs(a[i][j][k] - b[i][j][k]));
  return m;
}

TEST(Asmuxyz, KernelsRotateWithTheSourcePosition) {
  const double r = 0.8;
  const Integrals g = integrate(r);
  const T3 t0 = assemble(g, r, 0.0);
  for (double th : {0.4, 1.9, -2.7}) {
    SCOPED_TRACE(th);
    const T3 t = assemble(g, r * std::cos(th), r * std::sin(th));
    EXPECT_LT(maxdiff(t, rotate(t0, th)), 1e-13 * maxabs(t0));
  }
}

TEST(Asmuxyz, OnTheVerticalTheKernelsAreTheLimitOfEveryDirection) {
  // Off the vertical the kernels differ from the limit by O(r): ten times closer, ten times
  // smaller, whatever the direction.
  const T3 t0 = assemble(integrate(0.0), 0.0, 0.0);
  ASSERT_GT(maxabs(t0), 0.1);
  for (double th : {0.0, 0.7, 2.2, -1.3}) {
    SCOPED_TRACE(th);
    double d[2];
    for (int j = 0; j < 2; ++j) {
      const double r = j == 0 ? 1e-4 : 1e-5;
      d[j] = maxdiff(assemble(integrate(r), r * std::cos(th), r * std::sin(th)), t0);
    }
    EXPECT_LT(d[0], 1e-3 * maxabs(t0));
    EXPECT_NEAR(d[0] / d[1], 10.0, 0.5);
  }
}

}  // namespace
}  // namespace rudav
