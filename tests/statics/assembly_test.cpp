// Assembly of the displacement kernels: rotating the receiver-source vector and the moment
// tensor together rotates the displacement; the r = 0 form is the limit of the general one.
#include "statics/assembly.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rudav {
namespace {

// Displacement vector of the moment tensor en (3x3, real) from the kernels.
std::array<cplx, 3> disp(const Uxyz& u, const double en[3][3]) {
  std::array<cplx, 3> g{};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      g[0] += en[a - 1][b - 1] * u.ux(b, a);
      g[1] += en[a - 1][b - 1] * u.uy(b, a);
      g[2] += en[a - 1][b - 1] * u.uz(b, a);
    }
  return g;
}

// Integrals of arbitrary but fixed complex values (they depend only on r, not on direction).
Qvw sample() {
  Qvw s;
  for (int m = 0; m < 3; ++m) {
    s.qx[m] = cplx(1.3 + m, -0.2 * m);
    s.qz[m] = cplx(-0.7 + 0.3 * m, 0.5);
    s.vx[m] = cplx(0.4 - m, 0.1);
    s.wx[m] = cplx(2.1, -0.3 + m);
    s.wz[m] = cplx(-1.1 * m, 0.9);
  }
  return s;
}

TEST(Assembly, RotationAboutTheVerticalAxis) {
  const Qvw s = sample();
  const double en[3][3] = {{0.3, -1.2, 0.5}, {-1.2, 0.8, 0.7}, {0.5, 0.7, -1.1}};
  const double rx = 3.0, ry = -1.5;
  Uxyz u;
  asmuxyz(s, rx, ry, u);
  const auto g = disp(u, en);
  for (double th : {0.4, 1.9, -2.6}) {
    const double c = std::cos(th), sn = std::sin(th);
    const double R[3][3] = {{c, -sn, 0}, {sn, c, 0}, {0, 0, 1}};
    double er[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) er[i][j] += R[i][k] * en[k][l] * R[j][l];
    Uxyz ur;
    asmuxyz(s, c * rx - sn * ry, sn * rx + c * ry, ur);
    const auto gr = disp(ur, er);
    for (int i = 0; i < 3; ++i) {
      cplx expect = 0;
      for (int k = 0; k < 3; ++k) expect += R[i][k] * g[static_cast<std::size_t>(k)];
      EXPECT_NEAR(std::abs(gr[static_cast<std::size_t>(i)] - expect), 0.0, 1e-12) << th;
    }
  }
}

TEST(Assembly, LimitAtZeroDistance) {
  // Integrals with the small-r behaviour of their Bessel weights: order-0 Q and V agree to
  // O(r^2), W and Qz of order 0 vanish like r, order-1 Q, V, Wz vanish like r.
  const cplx qa(1.2, 0.3), q2(-0.4, 0.8), w1(0.6, -0.2), z1(-1.5, 0.1), wz0(0.9, 0.2),
      wz2(0.3, -0.7);
  auto at = [&](double r) {
    Qvw s;
    s.qx = {qa + r * r * 0.7, r * cplx(0.2, 0.1), q2 + r * r * cplx(0.1, 0.4)};
    s.vx = {qa - r * r * 0.3, r * cplx(-0.5, 0.2), q2 - r * r * cplx(0.2, 0.1)};
    s.wx = {r * w1, w1 + r * r * 0.4, r * cplx(0.3, 0.3)};
    s.qz = {r * z1, z1 - r * r * 0.2, r * cplx(-0.1, 0.6)};
    s.wz = {wz0 + r * r, r * cplx(0.4, -0.4), wz2};
    return s;
  };
  Uxyz u0;
  asmuxyz(at(0.0), 0.0, 0.0, u0);
  for (double ang : {0.0, 0.8, 2.5, -1.7}) {
    const double r = 1e-5;
    Uxyz u;
    asmuxyz(at(r), r * std::cos(ang), r * std::sin(ang), u);
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        EXPECT_NEAR(std::abs(u.ux(a, b) - u0.ux(a, b)), 0.0, 1e-4) << a << b << ang;
        EXPECT_NEAR(std::abs(u.uy(a, b) - u0.uy(a, b)), 0.0, 1e-4) << a << b << ang;
        EXPECT_NEAR(std::abs(u.uz(a, b) - u0.uz(a, b)), 0.0, 1e-4) << a << b << ang;
      }
  }
  EXPECT_EQ(u0.ux(1, 3), q2);
  EXPECT_EQ(u0.uz(3, 3), -wz2);
}

}  // namespace
}  // namespace rudav
