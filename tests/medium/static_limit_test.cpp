// The static forms are the zero-frequency limit of the dynamic forms.
#include <gtest/gtest.h>

#include <cmath>

#include "medium/kernel_eval.hpp"
#include "medium/media.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::eval_at;
using testing::Layer;
using testing::Response;
using testing::set_medium;

// Relative difference of the SH part and of the P-SV part of two responses.
void parts(const Response& a, const Response& b, double& sh, double& psv) {
  sh = std::max(std::abs(a.vlx[0] - b.vlx[0]) / std::abs(b.vlx[0]),
                std::abs(a.vlx[1] - b.vlx[1]) / std::abs(b.vlx[1]));
  // Displacements and tractions differ in scale: measure each column against its own size.
  psv = 0;
  for (int c = 1; c <= 2; ++c)
    for (const auto* m : {&a.urx, &a.urz}) {
      const Mat2& x = *m;
      const Mat2& y = (m == &a.urx) ? b.urx : b.urz;
      const double s = std::max(std::abs(y(1, c)), std::abs(y(2, c)));
      psv = std::max(psv, std::max(std::abs(x(1, c) - y(1, c)), std::abs(x(2, c) - y(2, c))) / s);
    }
}

TEST(StaticLimit, DynamicKernelsApproachTheStaticOnes) {
  // om = (e, e) against the static forms at (0, e), e shrinking.
  // Frequency-dependent Q: below 1 Hz every Q is Q0, so the velocities meet the static ones.
  Bench b;
  set_medium(*b.m,
             {{2.0, 1800.0, 60.0, 0.5, 900.0, 30.0, 0.5, 80.0},
              {2.2, 2600.0, 80.0, 0.5, 1400.0, 40.0, 0.5, 150.0},
              {2.5, 3800.0, 120.0, 0.3, 2100.0, 60.0, 0.3, 300.0},
              {2.7, 6000.0, 200.0, 0.1, 3400.0, 100.0, 0.1, 0.0}},
             0);
  struct Config {
    const char* what;
    int lr;
    double zr;
    int ls;
    double zs;
    cplx k;
  };
  const Config configs[] = {
      {"surface receiver, point in layer 3", 1, 0.0, 3, 100.0, {0.004, 0}},
      {"receiver in layer 2, point in layer 1", 2, 50.0, 1, 30.0, {0.01, 0}},
      {"receiver in the half-space, point in layer 3", 4, 20.0, 3, 250.0, {0.006, 0.001}}};
  for (const auto& c : configs) {
    double sh_prev = 1e300, psv_prev = 1e300;
    for (double e = 1.0; e >= 2e-7; e /= std::sqrt(10.0)) {
      const Response st = eval_at(*b.m, *b.ws, {0.0, e}, c.k, c.lr, c.zr, c.ls, c.zs);
      const Response dy = eval_at(*b.m, *b.ws, {e, e}, c.k, c.lr, c.zr, c.ls, c.zs);
      double sh = 0, psv = 0;
      parts(dy, st, sh, psv);
      // SH has no separate static form: the difference shrinks like e^2 down to round-off.
      if (sh_prev > 1e-13) {
        EXPECT_LT(sh, 0.15 * sh_prev) << c.what << " e " << e;
      }
      // P-SV shrinks like e^2 as long as (om/(vs k))^2 stays above about 1e-3; closer to the
      // degenerate point the nearly parallel dynamic columns cancel and round-off takes over.
      if (e < 0.9 && e > 0.09) {
        EXPECT_LT(psv, 0.15 * psv_prev) << c.what << " e " << e;
      }
      if (e > 0.09 && e < 0.11) {
        EXPECT_LT(psv, 5e-4) << c.what;
      }
      sh_prev = sh;
      psv_prev = psv;
    }
    EXPECT_LT(sh_prev, 1e-13) << c.what;
  }
}

}  // namespace
}  // namespace rudav
