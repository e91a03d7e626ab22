// Complex velocities under both Q models, and the layer lookup.
#include "medium/velocities.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "medium/layer_lookup.hpp"
#include "medium/media.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::set_medium;

// Pins down the small functions that the kernels build on, using values that can be worked by
// hand. The velocity tests fill a layer, pass a complex angular frequency and compare the complex
// P and S velocities with known ones. The root test fixes which of the two square roots is
// returned, and the lookup tests turn absolute depths into a layer number and a depth within that
// layer.
const double kPi = 4.0 * std::atan(1.0);

struct VelocityCase {
  const char* what;
  int ifutt;
  double fref;
  double n;   // exponent of the Q frequency dependence
  cplx om;    // angular frequency
  cplx want;  // for v = 1000 m/s, Q0 = 50
};

// The expected values follow v * (1 - i/(2Q)): Q = 50 gives 1000/100 = 10 for the imaginary part.
// At 4 Hz with exponent 0.5, Q is 50 * 2 = 100 and the part halves to 5. At 0.25 Hz the same power
// would halve Q, but it stays at Q0. Futterman keeps Q and raises the real part by ln(f/fref)/(pi
// Q), where the logarithm is 1 at fref*e.
TEST(Funcvsc, WorkedValuesOfBothQModels) {
  const double e = std::exp(1.0);
  const VelocityCase cases[] = {
      {"static, frequency-dependent", 0, 1.0, 0.5, {0.0, 3.0}, {1000.0, -10.0}},
      {"static, Futterman", 1, 2.0, 0.7, {0.0, 0.1}, {1000.0, -10.0}},
      {"f = 1 Hz equals static", 0, 1.0, 0.8, {2.0 * kPi, 0.4}, {1000.0, -10.0}},
      {"f = 0.25 Hz, guard keeps Q0", 0, 1.0, 0.5, {0.5 * kPi, 0.4}, {1000.0, -10.0}},
      {"f = 4 Hz, Q = 2 Q0", 0, 1.0, 0.5, {8.0 * kPi, 0.4}, {1000.0, -5.0}},
      {"exponent 0, f = 9 Hz", 0, 1.0, 0.0, {18.0 * kPi, 0.0}, {1000.0, -10.0}},
      {"Futterman at fref", 1, 3.0, 0.5, {6.0 * kPi, 0.2}, {1000.0, -10.0}},
      {"Futterman at fref*e",
       1,
       3.0,
       0.5,
       {6.0 * kPi * e, 0.2},
       {1000.0 * (1.0 + 1.0 / (50.0 * kPi)), -10.0}},
  };
  for (const auto& c : cases) {
    Bench b;
    set_medium(*b.m, {{2.0, 1000.0, 50.0, c.n, 1000.0, 50.0, c.n, 100.0}}, c.ifutt, c.fref);
    const cplx vs = funcvsc(*b.m, c.om, 1);
    const cplx vp = funcvpc(*b.m, c.om, 1);
    EXPECT_NEAR(vs.real(), c.want.real(), 1e-9) << c.what;
    EXPECT_NEAR(vs.imag(), c.want.imag(), 1e-9) << c.what;
    EXPECT_EQ(vs, vp) << c.what;  // equal P and S members give equal velocities
  }
}

TEST(Funcvsc, CausalConstantQIsFuttermansLawContinuedIntoTheUpperHalfPlane) {
  // On the real axis the law of the real frequencies; along Im(om) = omi an analytic function
  // (its difference quotients along the real and the imaginary direction agree: Cauchy-Riemann),
  // and at om = i*omi a real velocity, dispersed to the frequency omi/(2*pi).
  Bench b;
  set_medium(*b.m, {{2.0, 1000.0, 50.0, 0.0, 1000.0, 50.0, 0.0, 100.0}}, 1, 2.0);
  b.m->causal_q = true;
  const double e = std::exp(1.0);
  const cplx real_axis = funcvsc(*b.m, {4.0 * kPi * e, 0.0}, 1);
  EXPECT_NEAR(std::abs(real_axis - cplx(1000.0 * (1.0 + 1.0 / (50.0 * kPi)), -10.0)), 0.0, 1e-9);
  const cplx at_omi = funcvsc(*b.m, {0.0, 0.3}, 1);
  EXPECT_NEAR(at_omi.imag(), 0.0, 1e-12);
  EXPECT_NEAR(at_omi.real(), 1000.0 * (1.0 + std::log(0.3 / (4.0 * kPi)) / (50.0 * kPi)), 1e-9);
  for (const double w : {0.01, 0.5, 3.0, 40.0}) {
    const cplx om(w, 0.3), h = 1e-6 * (w + 0.3);
    const cplx along = (funcvsc(*b.m, om + h, 1) - funcvsc(*b.m, om - h, 1)) / (2.0 * h);
    const cplx up =
        (funcvsc(*b.m, om + cplx(0, 1) * h, 1) - funcvsc(*b.m, om - cplx(0, 1) * h, 1)) /
        (2.0 * cplx(0, 1) * h);
    EXPECT_NEAR(std::abs(along - up), 0.0, 1e-6 * std::abs(along)) << w;
  }
  // Without the switch the velocity at (0, omi) is the real frequencies' static value.
  b.m->causal_q = false;
  EXPECT_NEAR(std::abs(funcvsc(*b.m, {0.0, 0.3}, 1) - cplx(1000.0, -10.0)), 0.0, 1e-9);
}

// P and S differ in velocity, Q and exponent, and so do the layers, so reading the wrong member or
// layer changes the result.
TEST(Funcvpc, ReadsThePMembersOfTheLayer) {
  Bench b;
  set_medium(*b.m, {{2.0, 3000.0, 100.0, 0.5, 1500.0, 40.0, 0.0, 50.0},
                    {2.5, 5000.0, 200.0, 1.0, 2800.0, 80.0, 0.0, 0.0}});
  // At 4 Hz layer 2 has Qp = 200*4 and Qs = 80.
  const cplx om(8.0 * kPi, 0.0);
  EXPECT_NEAR(std::abs(funcvpc(*b.m, om, 2) - cplx(5000.0, -5000.0 / 1600.0)), 0.0, 1e-9);
  EXPECT_NEAR(std::abs(funcvsc(*b.m, om, 2) - cplx(2800.0, -2800.0 / 160.0)), 0.0, 1e-9);
}

TEST(Vertwn, RootsDecay) {
  // On the negative real axis, with either sign of zero, the root is the positive imaginary one.
  EXPECT_EQ(vertwn(cplx(1.0, 0.0), cplx(5.0, 0.0)), cplx(0.0, 2.0));
  // Here the difference is -4 with imaginary part -0.0, for which a plain principal square root
  // would give -2i.
  EXPECT_EQ(vertwn(cplx(1.0, -0.0), cplx(5.0, 0.0)), cplx(0.0, 2.0));
  const cplx cases[] = {{3.0, 4.0}, {3.0, -4.0}, {-3.0, 4.0}, {-3.0, -4.0}, {0.0, 1e-30}};
  for (cplx a : cases) {
    // With a zero second argument the root is that of a itself; -3-4i gives 1-2i, so only the real
    // part has a fixed sign.
    const cplx r = vertwn(a, 0.0);
    EXPECT_GE(r.real(), 0.0) << a;
    EXPECT_NEAR(std::abs(r * r - a), 0.0, 1e-14 * std::abs(a)) << a;
  }
}

struct LookupCase {
  double z;
  int l;
  double zl;
};

TEST(LayerOf, InterfacesBelongToTheLayerBelow) {
  Bench b;
  set_medium(*b.m, {{2, 3000, 100, 0, 1500, 50, 0, 100.0},
                    {2, 3000, 100, 0, 1500, 50, 0, 250.0},
                    {2, 3000, 100, 0, 1500, 50, 0, 400.0},
                    {2, 3000, 100, 0, 1500, 50, 0, 7.0}});
  // Layer tops lie at 0, 100, 350 and 750 m, so 349 m is 249 m into layer 2. The half-space's
  // thickness of 7 m must not limit it: 5750 m is still layer 4.
  const LookupCase cases[] = {{0.0, 1, 0.0},     {99.5, 1, 99.5},    {100.0, 2, 0.0},
                              {349.0, 2, 249.0}, {350.0, 3, 0.0},    {749.0, 3, 399.0},
                              {750.0, 4, 0.0},   {5750.0, 4, 5000.0}};
  for (const auto& c : cases) {
    // Neither start value is a valid answer, so an output left unset fails the checks.
    int l = -1;
    double zl = -1.0;
    layer_of(b.m->strc, c.z, l, zl);
    EXPECT_EQ(l, c.l) << c.z;
    EXPECT_DOUBLE_EQ(zl, c.zl) << c.z;
  }
}

TEST(LayerOf, HalfSpaceHoldsEveryDepth) {
  Bench b;
  // The only layer is the half-space, so its 10 m thickness sets no bottom, even for a depth of
  // exactly 10 m.
  set_medium(*b.m, {{2, 3000, 100, 0, 1500, 50, 0, 10.0}});
  for (double z : {0.0, 5.0, 10.0, 1e5}) {
    int l = -1;
    double zl = -1.0;
    layer_of(b.m->strc, z, l, zl);
    EXPECT_EQ(l, 1);
    EXPECT_DOUBLE_EQ(zl, z);
  }
}

}  // namespace
}  // namespace rudav
