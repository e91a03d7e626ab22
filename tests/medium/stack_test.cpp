// A stack of identical layers over an identical half-space answers like the half-space itself.
#include <gtest/gtest.h>

#include <cmath>

#include "medium/kernel_eval.hpp"
#include "medium/media.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::eval_depths;
using testing::Layer;
using testing::Response;
using testing::set_medium;
using testing::worst;

// Tests the layered solver where the answer is known: cutting a uniform rock into layers adds
// interfaces that must neither reflect nor convert waves. The same material fills two benches, one
// cut into four layers over a half-space and one left whole. Both are evaluated at the same
// depths, frequencies and wavenumbers, and the two responses must agree to near rounding.
const double kPi = 4.0 * std::atan(1.0);

// One material, cut into layers of thickness 120, 80, 200, 150 m over the half-space.
std::vector<Layer> cut(const Layer& y, const std::vector<double>& thk) {
  std::vector<Layer> v;
  for (double t : thk) {
    // The copy keeps every property but the thickness; the last entry becomes the half-space,
    // hence the 0 that ends both lists.
    Layer x = y;
    x.thk = t;
    v.push_back(x);
  }
  return v;
}

// Depths count from the surface because the two media number their layers differently: 450 m is 50
// m into layer 4 of the stack, but 450 m into layer 1 of the uniform medium.
struct Placement {
  const char* what;
  double zrec, zsrc;  // absolute depths, m
};

TEST(IdenticalStack, EqualsTheHomogeneousHalfSpace) {
  const Layer rock{2.3, 2000.0, 80.0, 0.6, 1000.0, 40.0, 0.4, 0.0};
  Bench stack, half;
  set_medium(*stack.m, cut(rock, {120.0, 80.0, 200.0, 150.0, 0.0}));
  set_medium(*half.m, cut(rock, {0.0}));
  // Interfaces at 120, 200, 400, 550 m.
  const Placement places[] = {
      {"surface receiver, point in layer 1", 0.0, 50.0},
      {"surface receiver, point in the half-space", 0.0, 640.0},
      {"surface receiver, point on interface 2", 0.0, 200.0},
      {"receiver in layer 2, point in layer 1 above", 150.0, 30.0},
      {"receiver in layer 2, point below it in its layer", 150.0, 170.0},
      {"receiver in layer 2, point above it in its layer", 150.0, 130.0},
      {"receiver in layer 2, point at its depth", 150.0, 150.0},
      {"receiver in layer 2, point in layer 4", 150.0, 450.0},
      {"receiver in layer 2, point in the half-space", 150.0, 700.0},
      {"receiver in layer 1 below the surface, point in layer 3", 40.0, 300.0},
      {"receiver on interface 2, point in layer 1", 200.0, 100.0},
      {"receiver on interface 2, point just on interface 1", 200.0, 120.0},
      {"receiver on interface 2, point in layer 4", 200.0, 500.0},
      {"receiver in the half-space, point in layer 1", 700.0, 60.0},
      {"receiver in the half-space, point in layer 4", 700.0, 420.0},
      {"receiver in the half-space, point above it there", 700.0, 600.0},
      {"receiver in the half-space, point below it", 700.0, 820.0},
      {"receiver on the last interface, point in layer 2", 550.0, 180.0},
  };
  struct Freq {
    const char* what;
    cplx om;
  };
  const Freq freqs[] = {{"real", {2.0 * kPi * 2.0, 0.0}},
                        {"complex", {2.0 * kPi * 1.5, 0.4}},
                        {"static", {0.0, 0.5}}};
  // At 2 Hz om/vp is about 0.0063 and om/vs about 0.0126, so 0.003 lies below both (P and S
  // propagate) and 0.02 above both (both decay with depth).
  const cplx wns[] = {{0.003, 0.0}, {0.02, 0.0}, {0.01, 0.002}};
  for (const auto& f : freqs)
    for (cplx k : wns)
      for (const auto& p : places) {
        const Response a = eval_depths(*stack.m, *stack.ws, f.om, k, p.zrec, p.zsrc);
        const Response b = eval_depths(*half.m, *half.ws, f.om, k, p.zrec, p.zsrc);
        EXPECT_LT(worst(a, b), 1e-12) << p.what << ", " << f.what << " om, k = " << k;
      }
}

}  // namespace
}  // namespace rudav
