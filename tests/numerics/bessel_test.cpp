// Bessel functions against the standard library and against identities of the complex
// functions (Wronskian, conjugate symmetry), the size of the jump at modulus 9, and the
// r-derivative of J1(kr)/(kr) down to r = 0.
#include "numerics/bessel.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rudav {
namespace {

// Largest allowed error of the truncated forms at argument modulus m: the J series is cut
// after the w^16 term (error below 1e-6 up to 9); the Y series also ends its innermost
// bracket without the harmonic weight, which costs up to about 1e-5 near 9; the asymptotic
// form stops after the third inverse power (error about 1e-5 at 9, shrinking like m^-4.5).
double tolerance(double m, bool second_kind = false) {
  if (m <= 9) return second_kind ? 1.5e-5 : 1e-6;
  return 1.5e-5 * std::pow(9.0 / m, 4.5) + 1e-9;
}

TEST(Bessel, RealArgumentMatchesStandardLibrary) {
  for (double x = 0.0; x <= 40.0; x += 0.173) {
    double j0 = 0, j1 = 0;
    bj01(x, j0, j1);
    EXPECT_NEAR(j0, std::cyl_bessel_j(0.0, x), tolerance(x)) << "x=" << x;
    EXPECT_NEAR(j1, std::cyl_bessel_j(1.0, x), tolerance(x)) << "x=" << x;
  }
  double j0 = 7, j1 = 7;
  bj01(0.0, j0, j1);
  EXPECT_EQ(j0, 1.0);
  EXPECT_EQ(j1, 0.0);
}

TEST(Bessel, RadialDerivativeOfJ1OverXDownToTheOrigin) {
  // -k*J2(x)/x at x = k*r from 1e-9 to 4, across the switch from the difference of J0 and
  // J1 to the series at x = kSmallKr: relative accuracy 1e-13 throughout (the difference alone
  // keeps 1e-11 at x = 0.01 and nothing at 1e-8), and 0 at the origin.
  const double k = 2.5e-3;
  for (double x : {1e-9, 1e-8, 1e-6, 1e-4, 0.01, 0.3, 0.999999, 1.0, 1.5, 4.0}) {
    double j0 = 0, j1 = 0;
    bj01(x, j0, j1);
    const double exact = -k * std::cyl_bessel_j(2.0, x) / x;
    EXPECT_NEAR(dbjk(j0, j1, k, x / k), exact, 1e-13 * std::fabs(exact)) << "x=" << x;
  }
  EXPECT_EQ(dbjk(1.0, 0.0, k, 0.0), 0.0);
}

TEST(Bessel, ComplexRoutinesOnThePositiveRealAxis) {
  for (double x = 0.05; x <= 40.0; x += 0.211) {
    cplx j0, y0, j1, y1;
    cbjn0(cplx(x, 0), j0, y0);
    cbjn1(cplx(x, 0), j1, y1);
    EXPECT_EQ(j0.imag(), 0.0);
    EXPECT_EQ(j1.imag(), 0.0);
    double r0 = 0, r1 = 0;
    bj01(x, r0, r1);
    EXPECT_EQ(j0.real(), r0) << "x=" << x;
    EXPECT_EQ(j1.real(), r1) << "x=" << x;
    const double sy0 = std::cyl_neumann(0.0, x), sy1 = std::cyl_neumann(1.0, x);
    EXPECT_NEAR(y0.real(), sy0, tolerance(x, true)) << "x=" << x;
    EXPECT_NEAR(y1.real(), sy1, tolerance(x, true)) << "x=" << x;
    EXPECT_NEAR(y0.imag(), 0.0, 1e-12);
    EXPECT_NEAR(y1.imag(), 0.0, 1e-12);
  }
}

TEST(Bessel, WronskianAndConjugateSymmetryInTheComplexPlane) {
  // J1 Y0 - J0 Y1 = 2/(pi z) for every z off the negative real axis; J(conj z) = conj J(z).
  const double kPi = std::acos(-1.0);
  for (double m : {0.3, 1.0, 4.0, 8.9, 9.1, 14.0, 25.0}) {
    for (double arg : {-1.3, -0.7, -0.2, 0.0, 0.4, 0.9, 1.5}) {
      const cplx z = std::polar(m, arg);
      cplx j0, y0, j1, y1;
      cbjn0(z, j0, y0);
      cbjn1(z, j1, y1);
      const cplx wz = (j1 * y0 - j0 * y1) * z * (kPi / 2);
      // Scale of the products: the functions grow like exp(|Im z|)/sqrt(|z|).
      const double scale = std::exp(2 * std::fabs(z.imag()));
      EXPECT_NEAR(std::abs(wz - 1.0), 0.0, 5 * tolerance(m, true) * m * scale) << "z=" << z;
      cplx cj0, cy0;
      cbjn0(std::conj(z), cj0, cy0);
      EXPECT_NEAR(std::abs(cj0 - std::conj(j0)), 0.0, 1e-12 * scale);
      EXPECT_NEAR(std::abs(cy0 - std::conj(y0)), 0.0, 1e-12 * scale);
    }
  }
}

TEST(Bessel, JumpAtModulusNine) {
  // The series is used at exactly 9, the asymptotic form just above; the two differ by
  // the truncation errors, of the order of 1e-5.
  const double a = 9.0, b = std::nextafter(9.0, 10.0);
  double ja0 = 0, ja1 = 0, jb0 = 0, jb1 = 0;
  bj01(a, ja0, ja1);
  bj01(b, jb0, jb1);
  const double d0 = std::fabs(jb0 - ja0), d1 = std::fabs(jb1 - ja1);
  EXPECT_GT(std::max(d0, d1), 1e-6);
  EXPECT_LT(d0, 3e-5);
  EXPECT_LT(d1, 3e-5);
  // The series side is the accurate one at 9.
  EXPECT_NEAR(ja0, std::cyl_bessel_j(0.0, a), 1e-6);
  EXPECT_NEAR(ja1, std::cyl_bessel_j(1.0, a), 1e-6);
  for (double arg : {0.0, 0.5, -1.0}) {
    const cplx za = std::polar(9.0, arg), zb = std::polar(std::nextafter(9.0, 10.0), arg);
    cplx j0a, y0a, j0b, y0b, j1a, y1a, j1b, y1b;
    cbjn0(za, j0a, y0a);
    cbjn0(zb, j0b, y0b);
    cbjn1(za, j1a, y1a);
    cbjn1(zb, j1b, y1b);
    const double s = std::exp(std::fabs(za.imag()));
    EXPECT_LT(std::abs(j0b - j0a), 3e-5 * s);
    EXPECT_LT(std::abs(y0b - y0a), 3e-5 * s);
    EXPECT_LT(std::abs(j1b - j1a), 3e-5 * s);
    EXPECT_LT(std::abs(y1b - y1a), 3e-5 * s);
  }
}

}  // namespace
}  // namespace rudav
