// Complex-wavenumber kernels: closed forms of the half-space, the source jump, continuity
// across interfaces, reciprocity and the static limit.
#include <gtest/gtest.h>

#include <cmath>

#include "medium/kernel_eval.hpp"
#include "medium/media.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::eval_at;
using testing::Layer;
using testing::Response;
using testing::set_medium;
using testing::worst;

const double kPi = 4.0 * std::atan(1.0);
const double kTwoPi10 = 6.2831853072;  // 2 pi to ten decimals, the unit source's constant

struct FreqCase {
  const char* what;
  cplx om;
};
const FreqCase kFreqs[] = {{"real", {2.0 * kPi * 2.5, 0.0}},
                           {"complex", {2.0 * kPi * 0.8, 0.35}},
                           {"static", {0.0, 0.35}}};
const cplx kWns[] = {{0.004, 0.0}, {0.015, 0.0}, {0.009, 0.003}};

// Five different layers (the last the half-space); interfaces at 80, 230, 530, 730 m.
const std::vector<Layer> kLayered = {{2.0, 1800.0, 60.0, 0.5, 900.0, 30.0, 0.5, 80.0},
                                     {2.2, 2600.0, 80.0, 0.5, 1400.0, 40.0, 0.5, 150.0},
                                     {2.5, 3800.0, 120.0, 0.3, 2100.0, 60.0, 0.3, 300.0},
                                     {2.6, 4800.0, 150.0, 0.2, 2700.0, 75.0, 0.2, 200.0},
                                     {2.7, 6000.0, 200.0, 0.1, 3400.0, 100.0, 0.1, 0.0}};

TEST(HalfSpaceSurfaceReceiver, ShClosedForm) {
  Bench b;
  set_medium(*b.m, {kLayered[1]});
  for (const auto& f : kFreqs)
    for (cplx k : kWns)
      for (double zs : {0.0, 40.0, 300.0}) {
        const Response r = eval_at(*b.m, *b.ws, f.om, k, 1, 0.0, 1, zs);
        const cplx vs = funcvsc(*b.m, f.om, 1);
        const cplx mu = b.m->strc.ro(1) * vs * vs;
        const cplx nu = vertwn(k * k, testing::sh_ks2(f.om, vs));
        const cplx e = std::exp(-nu * zs);
        const cplx u = k * e / (kTwoPi10 * mu * nu), t = -k * e / kTwoPi10;
        EXPECT_LT(std::abs(r.vlx[0] - u), 1e-13 * std::abs(u)) << f.what << " zs " << zs;
        EXPECT_LT(std::abs(r.vlx[1] - t), 1e-13 * std::abs(t)) << f.what << " zs " << zs;
      }
}

TEST(HalfSpaceSurfaceReceiver, PsvSurfaceGreenMatrix) {
  // Surface displacements of a half-space under a surface traction: dynamic with the Rayleigh
  // denominator R = (2k^2 - kb^2)^2 - 4 k^2 gamma nu, static with (lambda+3mu)/(lambda+mu).
  Bench b;
  set_medium(*b.m, {kLayered[2]});
  for (const auto& f : kFreqs)
    for (cplx k : kWns) {
      const Response r = eval_at(*b.m, *b.ws, f.om, k, 1, 0.0, 1, 0.0);
      const cplx dqx = -k / kTwoPi10, dqz = k / kTwoPi10;
      const cplx vs = funcvsc(*b.m, f.om, 1), vp = funcvpc(*b.m, f.om, 1);
      const cplx mu = b.m->strc.ro(1) * vs * vs;
      cplx uxx, uzx, uxz, uzz;  // displacement (x or z) per unit traction (shear or normal)
      if (f.om.real() == 0.0) {
        const cplx x0 = (vp * vp + vs * vs) / (vp * vp - vs * vs);
        uxx = uzz = -(x0 + 1.0) / (4.0 * mu * k);
        uzx = uxz = (x0 - 1.0) / (4.0 * mu * k);
      } else {
        const cplx kb2 = f.om * f.om / (vs * vs), ka2 = f.om * f.om / (vp * vp);
        const cplx nu = vertwn(k * k, kb2), ga = vertwn(k * k, ka2);
        const cplx rr = (2.0 * k * k - kb2) * (2.0 * k * k - kb2) - 4.0 * k * k * ga * nu;
        uxx = nu * kb2 / (mu * rr);
        uzz = ga * kb2 / (mu * rr);
        uzx = uxz = k * (2.0 * ga * nu - 2.0 * k * k + kb2) / (mu * rr);
      }
      const double s = std::abs(uxx * dqx);
      EXPECT_LT(std::abs(r.urx(1, 1) - uxx * dqx), 1e-12 * s) << f.what << " k " << k;
      EXPECT_LT(std::abs(r.urx(2, 1) - uzx * dqx), 1e-12 * s) << f.what << " k " << k;
      EXPECT_LT(std::abs(r.urz(1, 1) - uxz * dqz), 1e-12 * s) << f.what << " k " << k;
      EXPECT_LT(std::abs(r.urz(2, 1) - uzz * dqz), 1e-12 * s) << f.what << " k " << k;
      // The tractions at the surface are the sources themselves.
      const double t = std::abs(dqx);
      EXPECT_LT(std::abs(r.urx(1, 2) - dqx), 1e-12 * t) << f.what;
      EXPECT_LT(std::abs(r.urx(2, 2)), 1e-12 * t) << f.what;
      EXPECT_LT(std::abs(r.urz(1, 2)), 1e-12 * t) << f.what;
      EXPECT_LT(std::abs(r.urz(2, 2) - dqz), 1e-12 * t) << f.what;
    }
}

// The response just below minus just above a receiver: displacement 0, traction the source.
void expect_source_jump(const Response& below, const Response& above, cplx k, double tol,
                        const std::string& what) {
  const cplx dq = -k / kTwoPi10;
  const double su = std::abs(below.vlx[0]),
               sx = std::abs(below.urx(1, 1)) + std::abs(below.urx(2, 1));
  const double sz = std::abs(below.urz(1, 1)) + std::abs(below.urz(2, 1));
  EXPECT_LT(std::abs(below.vlx[0] - above.vlx[0]), tol * su) << what;
  EXPECT_LT(std::abs(below.vlx[1] - above.vlx[1] - dq), tol * std::abs(dq)) << what;
  for (int r = 1; r <= 2; ++r) {
    EXPECT_LT(std::abs(below.urx(r, 1) - above.urx(r, 1)), tol * sx) << what << " x " << r;
    EXPECT_LT(std::abs(below.urz(r, 1) - above.urz(r, 1)), tol * sz) << what << " z " << r;
  }
  EXPECT_LT(std::abs(below.urx(1, 2) - above.urx(1, 2) - dq), tol * std::abs(dq)) << what;
  EXPECT_LT(std::abs(below.urx(2, 2) - above.urx(2, 2)), tol * std::abs(dq)) << what;
  EXPECT_LT(std::abs(below.urz(1, 2) - above.urz(1, 2)), tol * std::abs(dq)) << what;
  EXPECT_LT(std::abs(below.urz(2, 2) - above.urz(2, 2) + dq), tol * std::abs(dq)) << what;
}

struct Receiver {
  int lr;
  double zr;
};
const Receiver kReceivers[] = {{1, 0.0},   {1, 35.0}, {2, 0.0}, {3, 120.0},
                               {4, 199.0}, {5, 0.0},  {5, 60.0}};

TEST(Continuity, AcrossEveryInterface) {
  // The bottom of layer i and the top of layer i+1 are one point: displacement and traction
  // agree there, except where the receiver sits on that interface (then they jump by the source).
  Bench b;
  set_medium(*b.m, kLayered);
  const int nl = b.m->strc.NL;
  for (const auto& f : kFreqs)
    for (cplx k : kWns)
      for (const auto& rc : kReceivers)
        for (int i = 1; i <= nl - 1; ++i) {
          const Response up = eval_at(*b.m, *b.ws, f.om, k, rc.lr, rc.zr, i, b.m->strc.thk(i));
          const Response dn = eval_at(*b.m, *b.ws, f.om, k, rc.lr, rc.zr, i + 1, 0.0);
          const std::string what = std::string(f.what) + " receiver layer " +
                                   std::to_string(rc.lr) + " interface " + std::to_string(i);
          if (rc.lr == i + 1 && rc.zr == 0.0)
            expect_source_jump(dn, up, k, 1e-10, what);
          else
            EXPECT_LT(worst(up, dn), 1e-10) << what;
        }
}

TEST(Continuity, SourceJumpAtAnInteriorReceiver) {
  // Points a micrometre above and below the receiver inside its layer.
  Bench b;
  set_medium(*b.m, kLayered);
  const double h = 1e-6;
  for (const auto& f : kFreqs)
    for (cplx k : kWns)
      for (const auto& rc : kReceivers) {
        if (rc.zr == 0.0) continue;
        const Response above = eval_at(*b.m, *b.ws, f.om, k, rc.lr, rc.zr, rc.lr, rc.zr - h);
        const Response at = eval_at(*b.m, *b.ws, f.om, k, rc.lr, rc.zr, rc.lr, rc.zr);
        const Response below = eval_at(*b.m, *b.ws, f.om, k, rc.lr, rc.zr, rc.lr, rc.zr + h);
        const std::string what = std::string(f.what) + " receiver layer " + std::to_string(rc.lr);
        expect_source_jump(below, above, k, 1e-6, what);
        // A point at the receiver depth takes the values from below.
        EXPECT_LT(worst(at, below), 1e-6) << what;
      }
}

TEST(Reciprocity, ReceiverAndSourcePointExchange) {
  // The layered medium's Green's function is symmetric: exchanging the unit source and the
  // point of observation leaves each displacement per unit source unchanged.
  Bench b;
  set_medium(*b.m, kLayered);
  struct Pair {
    int la;
    double za;
    int lb;
    double zb;
  };
  const Pair pairs[] = {{1, 0.0, 3, 100.0},
                        {2, 40.0, 4, 150.0},
                        {3, 20.0, 3, 250.0},
                        {1, 30.0, 5, 500.0},
                        {5, 10.0, 2, 0.0}};
  for (const auto& f : kFreqs)
    for (cplx k : kWns)
      for (const auto& p : pairs) {
        const Response ab = eval_at(*b.m, *b.ws, f.om, k, p.la, p.za, p.lb, p.zb);
        const Response ba = eval_at(*b.m, *b.ws, f.om, k, p.lb, p.zb, p.la, p.za);
        const cplx dq = -k / kTwoPi10;  // SH and x-type strength; the z-type has -dq
        const std::string what =
            std::string(f.what) + " layers " + std::to_string(p.la) + "-" + std::to_string(p.lb);
        const double s = std::abs(ab.urx(1, 1)) + std::abs(ab.urz(2, 1));
        EXPECT_LT(std::abs(ab.vlx[0] - ba.vlx[0]), 1e-11 * std::abs(ab.vlx[0])) << what;
        EXPECT_LT(std::abs(ab.urx(1, 1) - ba.urx(1, 1)), 1e-11 * s) << what;
        EXPECT_LT(std::abs(ab.urz(2, 1) - ba.urz(2, 1)), 1e-11 * s) << what;
        // Vertical motion per horizontal source against horizontal motion per vertical source.
        EXPECT_LT(std::abs(ab.urx(2, 1) / dq - ba.urz(1, 1) / (-dq)), 1e-11 * s / std::abs(dq))
            << what;
      }
}

}  // namespace
}  // namespace rudav
