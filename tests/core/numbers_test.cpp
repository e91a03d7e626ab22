// Smith's division and the complex operators of the build agree bit for bit.
#include "core/numbers.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rudav
