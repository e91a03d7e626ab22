// Smith's division and the complex operators of the build agree bit for bit, and so does the
// decay over no distance with the complex exponential.
#include "core/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rudav {
namespace {

TEST(Cdiv, AgreesWithBuiltInDivisionBitForBit) {
  const cplx cases[][2] = {{{1, 2}, {3, 4}},
                           {{-1.5, 0.25}, {1e-300, 2e-300}},
                           {{1e300, 1e300}, {1e300, -1e299}},
                           {{0, 1}, {0, -1}},
                           {{2, 0}, {5, 0}},
                           {{7, -3}, {-2, 11}}};
  for (const auto& c : cases) {
    const cplx q = cdiv(c[0], c[1]);
    const cplx b = c[0] / c[1];
    EXPECT_EQ(q.real(), b.real());
    EXPECT_EQ(q.imag(), b.imag());
  }
}

TEST(Cdiv, ScalesWithoutOverflow) {
  const cplx q = cdiv({1e300, 1e300}, {1e300, 1e300});
  EXPECT_DOUBLE_EQ(q.real(), 1.0);
  EXPECT_DOUBLE_EQ(q.imag(), 0.0);
}

TEST(Decay, OverNoDistanceIsTheExponentialsValueWithTheSignOfItsZero) {
  // Vertical wavenumbers of every sign of either part (the signs of -z*0 follow them), and the
  // non-finite ones that go to the exponential itself.
  const double inf = std::numeric_limits<double>::infinity();
  const cplx zs[] = {{0.3, 0.7},  {0.3, -0.7}, {-2, 5},  {0, 0},   {-0.0, -0.0},
                     {1e-310, 0}, {0, -4},     {inf, 1}, {1, inf}, {std::nan(""), 1}};
  for (const cplx z : zs)
    for (const double d : {0.0, -0.0, 125.0}) {
      const cplx a = decay(z, d), b = std::exp(-z * d);
      if (std::isnan(b.real()) || std::isnan(b.imag())) {
        EXPECT_TRUE(std::isnan(a.real()) || std::isnan(a.imag())) << z << " " << d;
        continue;
      }
      EXPECT_EQ(a, b) << z << " " << d;
      EXPECT_EQ(std::signbit(a.imag()), std::signbit(b.imag())) << z << " " << d;
      EXPECT_EQ(std::signbit(a.real()), std::signbit(b.real())) << z << " " << d;
    }
}

}  // namespace
}  // namespace rudav
