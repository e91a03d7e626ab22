// Rayleigh velocity of a half-space against the root of the Rayleigh equation found by bisection.
#include "input/rayleigh.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rudav {
namespace {

// Root z = (c/vs)^2 in (0, 1) of the Rayleigh equation, by bisection on the cubic.
double rayleigh_root(double sp) {
  double lo = 1e-6, hi = 1.0;  // frhf1 is 16(1 - sp^2) > 0 near z = 0 and -1 at z = 1
  const double flo = frhf1(sp, lo);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if ((frhf1(sp, mid) > 0) == (flo > 0))
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(Frhf, PoissonSolid) {
  const double vs = 3464;
  const double c = frhf(std::sqrt(3.0) * vs, vs);
  EXPECT_NEAR(c / vs, 0.9194, 5e-5);
  EXPECT_NEAR(c / vs, std::sqrt(rayleigh_root(1 / std::sqrt(3.0))), 1e-7);
}

// Every band of vs/vp, including its exact lower edges, ends at the root of its band.
TEST(Frhf, MatchesTheRootAcrossAndAtTheBandEdges) {
  for (double sp :
       {0.05, 0.19999, 0.2, 0.3, 0.4, 0.5, 0.57735, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9}) {
    const double vs = 2000, vp = vs / sp;
    const double c = frhf(vp, vs);
    EXPECT_NEAR(c / vs, std::sqrt(rayleigh_root(sp)), 2e-7) << sp;
    EXPECT_LT(c, vs) << sp;
  }
}

TEST(Frhf, RayleighFunctionValues) {
  // z = 1: 16*0 - 1 + 8 - 24 + 16 = -1; z = 0: -16 sp^2 + 16.
  EXPECT_DOUBLE_EQ(frhf1(0.5, 1.0), -1.0);
  EXPECT_DOUBLE_EQ(frhf1(0.5, 0.0), 12.0);
}

}  // namespace
}  // namespace rudav
