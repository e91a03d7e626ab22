// Layer matrices, phase matrices and the interface matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "medium/media.hpp"
#include "medium/psv_coefficients.hpp"
#include "medium/psv_matrices.hpp"
#include "medium/sh_coefficients.hpp"
#include "medium/small_matrices.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::Layer;
using testing::set_medium;

const double kPi = 4.0 * std::atan(1.0);

double maxabs(const Mat2& a) {
  double w = 0;
  for (const cplx& x : a.v) w = std::max(w, std::abs(x));
  return w;
}

double diff(const Mat2& a, const Mat2& b) {
  return maxabs(sub(a, b));
}

TEST(Ifcblocks, MeetContinuityAtTheInterface) {
  // Two different layers, dynamic at small and large wavenumbers (the downgoing columns nearly
  // parallel far out) and in the static form: Ea*[I; R] = Eb*[T; 0] for a downgoing pair from
  // above and Ea*[0; T] = Eb*[R; I] for an upgoing pair from below, to rounding against the
  // size of the terms.
  Bench m;
  set_medium(*m.m, {{2.2, 3000.0, 100.0, 0.0, 1700.0, 50.0, 0.0, 500.0},
                    {2.7, 5800.0, 400.0, 0.0, 3400.0, 200.0, 0.0, 0.0}});
  const cplx om(6.0, 0.2), stat(0.0, 0.2);
  const struct {
    cplx om, wn;
  } cases[] = {{om, 0.001}, {om, 0.0025}, {om, 0.02}, {om, 0.2}, {stat, 1.0}};
  for (const auto& c : cases) {
    Mat4 ea, eb;
    cplx cms, cmp;
    mtxpsvc(*m.m, c.om, c.wn, 1, cms, cmp, ea);
    mtxpsvc(*m.m, c.om, c.wn, 2, cms, cmp, eb);
    const IfcBlocks f = ifcblocks(ea, eb, true);
    double worst = 0, size = 0;
    for (int r = 1; r <= 4; ++r)
      for (int j = 1; j <= 2; ++j) {
        cplx down = 0, up = 0;  // the two sides' difference for each incidence
        for (int i = 1; i <= 2; ++i) {
          const cplx terms[4] = {ea(r, 2 + i) * f.rdu(i, j), eb(r, i) * f.td(i, j),
                                 ea(r, 2 + i) * f.tu(i, j), eb(r, i) * f.rud(i, j)};
          down += terms[0] - terms[1];
          up += terms[2] - terms[3];
          for (const cplx& t : terms) size = std::max(size, std::abs(t));
        }
        worst = std::max({worst, std::abs(down + ea(r, j)), std::abs(up - eb(r, 2 + j))});
      }
    EXPECT_LT(worst, 1e-13 * size) << c.wn;
  }
}

TEST(Ddupsvc, StaticAndDynamicForms) {
  const cplx k(0.01, 0.001);
  const cplx stat(0.0, 0.3), dyn(5.0, 0.3);
  Mat2 du;
  ddupsvc(stat, k, 0.0, 0.0, 0.0, du);
  EXPECT_EQ(diff(du, eye2()), 0.0);
  const double h = 70.0;
  ddupsvc(stat, k, h, 0.0, 0.0, du);
  EXPECT_EQ(du(1, 2), cplx(0.0));
  EXPECT_NEAR(std::abs(du(1, 1) - std::exp(-k * h)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(du(2, 2) - std::exp(-k * h)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(du(2, 1) + h * k * std::exp(-k * h)), 0.0, 1e-15);
  // Carrying over h1 and then h2 is carrying over h1 + h2 (the z exp(-kz) coupling adds up).
  Mat2 d1, d2, d12;
  ddupsvc(stat, k, 30.0, 0.0, 0.0, d1);
  ddupsvc(stat, k, 40.0, 0.0, 0.0, d2);
  ddupsvc(stat, k, 70.0, 0.0, 0.0, d12);
  EXPECT_LT(diff(mul(d1, d2), d12), 1e-15);
  // Dynamic form with nu = gamma is a multiple of the identity.
  const cplx nu(0.02, 0.005);
  ddupsvc(dyn, k, h, nu, nu, du);
  EXPECT_EQ(du(1, 2), cplx(0.0));
  EXPECT_EQ(du(2, 1), cplx(0.0));
  EXPECT_EQ(du(1, 1), du(2, 2));
  EXPECT_NEAR(std::abs(du(1, 1) - std::exp(-nu * h)), 0.0, 1e-15);
}

// Checks that each column of ee, as a plane wave decaying away from its reference level,
// satisfies Hooke's law and the equations of motion for fields u_x = U(z) sin(kx),
// u_z = V(z) cos(kx) with shear traction S(z) sin(kx) and normal traction N(z) cos(kx).
// d holds, per column, the z-derivatives of that column's (U, V, S, N).
void expect_solves_motion(const Mat4& ee, const Mat4& d, cplx k, cplx mu, cplx lam, cplx rw2,
                          const char* what) {
  for (int c = 1; c <= 4; ++c) {
    const cplx u = ee(1, c), v = ee(2, c), s = ee(3, c), n = ee(4, c);
    const cplx du = d(1, c), dv = d(2, c), ds = d(3, c), dn = d(4, c);
    const double scale = std::abs(mu * k) * (std::abs(u) + std::abs(v));
    const double scale2 = scale * std::abs(k);
    EXPECT_LT(std::abs(s - mu * (du - k * v)), 1e-12 * scale) << what << " shear, col " << c;
    EXPECT_LT(std::abs(n - ((lam + 2.0 * mu) * dv + lam * k * u)), 1e-12 * scale)
        << what << " normal, col " << c;
    EXPECT_LT(std::abs(ds - k * ((lam + 2.0 * mu) * k * u + lam * dv) + rw2 * u), 1e-12 * scale2)
        << what << " x motion, col " << c;
    EXPECT_LT(std::abs(k * s + dn + rw2 * v), 1e-12 * scale2) << what << " z motion, col " << c;
  }
}

TEST(Mtxpsvc, ColumnsSolveTheEquationsOfMotion) {
  Bench b;
  set_medium(*b.m, {{2.4, 3000.0, 90.0, 0.3, 1600.0, 45.0, 0.5, 100.0}});
  const cplx ks[] = {{0.004, 0.0}, {0.02, 0.0}, {0.008, -0.003}};
  for (cplx k : ks) {
    // Dynamic form: column c varies as exp(-s z) (downgoing) or exp(+s z) (upgoing).
    const cplx om(2.0 * kPi * 1.7, 0.25);
    Mat4 ee, d;
    cplx nu = 0.0, ga = 0.0;
    mtxpsvc(*b.m, om, k, 1, nu, ga, ee);
    const cplx rate[4] = {-ga, -nu, ga, nu};
    for (int c = 1; c <= 4; ++c)
      for (int r = 1; r <= 4; ++r) d(r, c) = rate[c - 1] * ee(r, c);
    const cplx vs = funcvsc(*b.m, om, 1), vp = funcvpc(*b.m, om, 1);
    const double ro = b.m->strc.ro(1);
    const cplx mu = ro * vs * vs, lam = ro * vp * vp - 2.0 * mu;
    expect_solves_motion(ee, d, k, mu, lam, ro * om * om, "dynamic");

    // Static form: the pair a at depth zeta below its level gives ee * du(zeta) * a, whose
    // derivative at zeta = 0 is ee * [[-k, 0], [-k, -k]] * a (upgoing: the opposite sign).
    const cplx st(0.0, 0.25);
    mtxpsvc(*b.m, st, k, 1, nu, ga, ee);
    for (int r = 1; r <= 4; ++r) {
      d(r, 1) = -k * ee(r, 1) - k * ee(r, 2);
      d(r, 2) = -k * ee(r, 2);
      d(r, 3) = k * ee(r, 3) + k * ee(r, 4);
      d(r, 4) = k * ee(r, 4);
    }
    const cplx vs0 = funcvsc(*b.m, st, 1), vp0 = funcvpc(*b.m, st, 1);
    const cplx mu0 = ro * vs0 * vs0, lam0 = ro * vp0 * vp0 - 2.0 * mu0;
    expect_solves_motion(ee, d, k, mu0, lam0, 0.0, "static");
  }
}

TEST(Mtxpsvc, UpgoingColumnsMirrorTheDowngoingOnes) {
  Bench b;
  set_medium(*b.m, {{2.4, 3000.0, 90.0, 0.3, 1600.0, 45.0, 0.5, 100.0}});
  const cplx om(9.0, 0.2), k(0.006, 0.001);
  Mat4 ee;
  cplx nu = 0.0, ga = 0.0;
  mtxpsvc(*b.m, om, k, 1, nu, ga, ee);
  EXPECT_GE(nu.real(), 0.0);
  EXPECT_GE(ga.real(), 0.0);
  // P up is P down with gamma negated; SV up is SV down with nu negated and the whole column
  // negated. Both amount to flipping the signs of rows 2 and 3.
  const double sign[4] = {1.0, -1.0, -1.0, 1.0};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(ee(r, 3), sign[r - 1] * ee(r, 1)) << r;
    EXPECT_EQ(ee(r, 4), sign[r - 1] * ee(r, 2)) << r;
  }
}

struct FreqCase {
  const char* what;
  cplx om;
};
const FreqCase kFreqs[] = {{"dynamic", {12.0, 0.3}}, {"static", {0.0, 0.3}}};

TEST(IdenticalLayers, IdentityTransmissionsAndNoReflections) {
  const Layer y{2.2, 2500.0, 60.0, 0.0, 1300.0, 30.0, 0.0, 0.0};
  Bench b;
  std::vector<Layer> ls(4, y);
  ls[0].thk = 90.0;
  ls[1].thk = 140.0;
  ls[2].thk = 60.0;
  set_medium(*b.m, ls);
  b.ws->soly.lrc = 2;
  b.ws->soly.zrl = 50.0;
  const cplx k(0.007, 0.0005);
  for (const auto& f : kFreqs) {
    gnrtshc(*b.m, *b.ws, f.om, k);
    gnrtpsvc(*b.m, *b.ws, f.om, k);
    const cplx vs = funcvsc(*b.m, f.om, 1);
    const cplx nu = vertwn(k * k, testing::sh_ks2(f.om, vs));
    cplx cms = 0.0, cmp = 0.0;
    Mat4 ee;
    mtxpsvc(*b.m, f.om, k, 1, cms, cmp, ee);
    // Distances the downgoing waves of layers 1..3 travel to their interface.
    const double dd[4] = {0.0, 90.0, 90.0, 60.0};
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(std::abs(b.ws->mrtsh.mtd(i) - std::exp(-nu * dd[i])), 0.0, 1e-15) << f.what;
      EXPECT_NEAR(std::abs(b.ws->mrtsh.mrdu(i)), 0.0, 1e-15) << f.what;
      Mat2 ph;
      ddupsvc(f.om, k, dd[i], cms, cmp, ph);
      EXPECT_LT(diff(b.ws->mrtpsv.mtdp(i), ph), 1e-14) << f.what << " " << i;
      EXPECT_LT(maxabs(b.ws->mrtpsv.mrdup(i)), 1e-14) << f.what << " " << i;
      EXPECT_LT(diff(b.ws->grtpsv.gtdp(std::max(i, 2)), b.ws->mrtpsv.mtdp(std::max(i, 2))), 1e-14);
      EXPECT_LT(maxabs(b.ws->grtpsv.grdup(std::max(i, 2))), 1e-14) << f.what;
    }
    // Upgoing waves above the receiver: pure phase through interface 1.
    Mat2 ph;
    ddupsvc(f.om, k, 50.0, cms, cmp, ph);
    EXPECT_LT(diff(b.ws->mrtpsv.mtup(1), ph), 1e-14) << f.what;
    EXPECT_LT(maxabs(b.ws->mrtpsv.mrudp(1)), 1e-14) << f.what;
    EXPECT_NEAR(std::abs(b.ws->mrtsh.mtu(1) - std::exp(-nu * 50.0)), 0.0, 1e-15) << f.what;
  }
}

TEST(HalfSpace, OnlyTheFreeSurfaceReflects) {
  Bench b;
  set_medium(*b.m, {{2.2, 2500.0, 60.0, 0.2, 1300.0, 30.0, 0.2, 0.0}});
  const cplx k(0.009, 0.0);
  for (double zr : {0.0, 35.0})
    for (const auto& f : kFreqs) {
      b.ws->soly.lrc = 1;
      b.ws->soly.zrl = zr;
      gnrtshc(*b.m, *b.ws, f.om, k);
      gnrtpsvc(*b.m, *b.ws, f.om, k);
      const cplx vs = funcvsc(*b.m, f.om, 1);
      const cplx nu = vertwn(k * k, testing::sh_ks2(f.om, vs));
      EXPECT_NEAR(std::abs(b.ws->grtsh.grud(0) - std::exp(-nu * zr)), 0.0, 1e-15);
      Mat4 ee;
      cplx cms = 0.0, cmp = 0.0;
      mtxpsvc(*b.m, f.om, k, 1, cms, cmp, ee);
      Mat2 ph;
      ddupsvc(f.om, k, zr, cms, cmp, ph);
      // Free surface: the traction of the reflected down pair cancels that of the up pair.
      const Mat2 g = b.ws->grtpsv.grudp(0);
      const Mat2 t = add(mul(block(ee, 3, 1), g), mul(block(ee, 3, 3), ph));
      EXPECT_LT(maxabs(t), 1e-12 * maxabs(block(ee, 3, 3))) << f.what << " zr " << zr;
      EXPECT_LT(diff(b.ws->mrtpsv.mrudp(0), g), 1e-15);
    }
}

TEST(StaticForm, InterfaceBlocksFormedOnceEqualThoseOfEachWavenumber) {
  // The static form's interface and free-surface matrices taken from the blocks of the layer
  // constants must equal those solved at every wavenumber, real or complex, to rounding.
  Bench b;
  set_medium(*b.m, {{2.1, 3000.0, 80.0, 0.0, 1700.0, 40.0, 0.0, 400.0},
                    {2.5, 4200.0, 150.0, 0.0, 2400.0, 70.0, 0.0, 900.0},
                    {2.8, 6100.0, 500.0, 0.0, 3500.0, 250.0, 0.0, 0.0}});
  b.ws->soly.lrc = 2;
  b.ws->soly.zrl = 300.0;
  const cplx om(0.0, 0.125);
  auto scaled = [](const Mat2& a, const Mat2& x) { return diff(a, x) / maxabs(x); };
  for (const cplx k : {cplx(2e-5, 0.0), cplx(0.003, 0.0), cplx(0.004, -0.0007)}) {
    b.ws->cvel0 = Cvel{};
    gnrtpsvc(*b.m, *b.ws, om, k);
    const Mrtpsv each = b.ws->mrtpsv;
    setcvel(*b.m, om, b.ws->cvel0);
    gnrtpsvc(*b.m, *b.ws, om, k);
    const Mrtpsv& once = b.ws->mrtpsv;
    EXPECT_LT(scaled(once.mrudp(0), each.mrudp(0)), 1e-14) << k;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_LT(scaled(once.mtdp(i), each.mtdp(i)), 1e-13) << k << " " << i;
      EXPECT_LT(scaled(once.mrdup(i), each.mrdup(i)), 1e-13) << k << " " << i;
    }
    // The half-space's upgoing incidence is not formed for a receiver above it.
    EXPECT_LT(scaled(once.mtup(1), each.mtup(1)), 1e-13) << k;
    EXPECT_LT(scaled(once.mrudp(1), each.mrudp(1)), 1e-13) << k;
  }
}

}  // namespace
}  // namespace rudav
