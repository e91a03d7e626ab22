// The damping rule: omi*T from pi to 7 says nothing; beyond it the warning names the product,
// the amplification or the wrap-around weight, and the advised omi = 5/T.
#include "input/damping.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rudav {
namespace {

TEST(Damping, WarnsOutsideTheRangeOfOmiTimesT) {
  const struct {
    double omi, T;
    const char* says;  // null: no warning
  } cases[] = {
      {0.08, 64, nullptr},  // 5.12
      {0.1, 64, nullptr},   // 6.4
      {0.1, 32, nullptr},   // 3.2
      {0.2, 64, "omi*T = 12.8 (omi 0.2 rad/s, record T = nt*dt = 64 s) is above 7: "},
      {0.2, 64,
       "by up to exp(omi*T) = 3.6e+05 at the end of the record; take omi near 5/T = "
       "0.0781 rad/s"},
      {0.05, 32,
       "omi*T = 1.6 (omi 0.05 rad/s, record T = nt*dt = 32 s) is below pi: motion "
       "that lasts past the record wraps onto its start with weight exp(-omi*T) = 0.2;"},
  };
  for (const auto& c : cases) {
    const std::string w = damping_warning(c.omi, c.T);
    if (c.says == nullptr)
      EXPECT_EQ(w, "") << c.omi << " " << c.T;
    else
      EXPECT_NE(w.find(c.says), std::string::npos) << w;
  }
}

}  // namespace
}  // namespace rudav
