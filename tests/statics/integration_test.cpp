// Static wavenumber integrations: against Boussinesq's closed form, orders 1 and 2 against
// finite differences of order 0, independence of the panel counts, and the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "statics/static_integration.hpp"

namespace rudav {
namespace {

// Homogeneous Poisson half-space with the bundled example's integration settings.
struct HalfSpaceInteg {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  std::ostringstream con, chk;
  Log log{con, chk};
  double mu = 0;
  explicit HalfSpaceInteg(int nint1 = 64, int nint2 = 32) {
    Strc& s = m->strc;
    s.NL = 1;
    s.ro(1) = 2.7;
    s.vs(1) = 3464;
    s.vp(1) = 3464 * std::sqrt(3.0);
    s.qs(1) = s.qp(1) = 1e7;
    m->freqf.omi = 1e-3;
    m->wvnums.wkr1 = 40;
    m->wvnums.wkr0 = 40.0 / 100000;
    m->wvnums.wki1 = 20;
    m->wvnums.nint1 = nint1;
    m->wvnums.nint2 = nint2;
    mu = 2.7 * 3464 * 3464;
    ws->fcqvw.cmu = cplx(mu, 0);
    ws->fcqvw.clam = cplx(mu, 0);
  }
  // Both ranges for a receiver at depth zr and a point at depth zs, horizontal distance r.
  Qvw integ(double r, double zs, double zr = 0) {
    ws->soly = {zr, zs, 1, 1};
    ws->fcqvw.rhz = r;
    ws->counters.nsp1 = m->wvnums.nint1;
    ws->counters.nsp2 = m->wvnums.nint2;
    Qvw g;
    const cplx om(0, m->freqf.omi);
    qvwrzs1(*m, *ws, log, om, g, nullptr);
    qvwrzs2(*m, *ws, log, om, g, nullptr);
    return g;
  }
};

TEST(StaticIntegration, VerticalForceAtTheSurface) {
  // Boussinesq: a unit vertical force on the surface of a Poisson solid gives at depth z and
  // distance r the vertical displacement (3/2 + z^2/R^2)/(4 pi mu R). The z-type source of
  // the kernels points upward. The real-axis range starts at wkr0 = 4e-4, which costs a
  // relative 4e-4.
  HalfSpaceInteg s;
  for (double r : {0.0, 10.0, 300.0, 1000.0, 3000.0, 10000.0}) {
    for (double z : {1.0, 30.0, 100.0, 1000.0}) {
      const Qvw g = s.integ(r, z);
      const double R = std::hypot(r, z);
      const double uz = (1.5 + z * z / (R * R)) / (4 * std::acos(-1.0) * s.mu * R);
      EXPECT_NEAR(-g.wz[0].real() / uz, 1.0, 1e-3) << "r=" << r << " z=" << z;
    }
  }
}

TEST(StaticIntegration, DerivativeOrdersMatchFiniteDifferences) {
  // Order 1 is the derivative with respect to r, order 2 with respect to the point's depth.
  // The adaptive decisions make order 0 a slightly rough function of r and z, so the check
  // is to 1 %: it catches lost or doubled pieces of the ranges, not the last digits.
  HalfSpaceInteg s;
  for (double zr : {0.0, 1500.0}) {
    for (double r : {50.0, 300.0, 1000.0, 3000.0}) {
      for (double dz : {10.0, 100.0, 1000.0}) {
        const double z = zr + dz, h = 1e-3 * std::min(r, dz);
        const Qvw g = s.integ(r, z, zr), rp = s.integ(r + h, z, zr), rm = s.integ(r - h, z, zr),
                  zp = s.integ(r, z + h, zr), zm = s.integ(r, z - h, zr);
        auto chk = [&](const char* n, const std::array<cplx, 3>& a, const std::array<cplx, 3>& ap,
                       const std::array<cplx, 3>& am, const std::array<cplx, 3>& bp,
                       const std::array<cplx, 3>& bm) {
          const cplx d1 = (ap[0] - am[0]) / (2 * h), d2 = (bp[0] - bm[0]) / (2 * h);
          const double scale = std::abs(a[0]) / std::max(r, dz);
          EXPECT_LT(std::abs(a[1] - d1), 0.01 * std::max(std::abs(d1), scale))
              << n << " r=" << r << " z=" << z << " zr=" << zr;
          EXPECT_LT(std::abs(a[2] - d2), 0.01 * std::max(std::abs(d2), scale))
              << n << " r=" << r << " z=" << z << " zr=" << zr;
        };
        chk("qx", g.qx, rp.qx, rm.qx, zp.qx, zm.qx);
        chk("vx", g.vx, rp.vx, rm.vx, zp.vx, zm.vx);
        chk("wx", g.wx, rp.wx, rm.wx, zp.wx, zm.wx);
        chk("qz", g.qz, rp.qz, rm.qz, zp.qz, zm.qz);
        chk("wz", g.wz, rp.wz, rm.wz, zp.wz, zm.wz);
      }
    }
  }
}

TEST(StaticIntegration, IndependentOfThePanelCounts) {
  // A point 15.5 m below a receiver at 1500 m, 805 m away: the real-axis range is extended
  // and then handed to the complex paths, which must start where it ended.
  HalfSpaceInteg a(64, 32), b(1024, 256);
  const Qvw ga = a.integ(805.241, 1515.544, 1500), gb = b.integ(805.241, 1515.544, 1500);
  for (int m = 0; m < 3; ++m) {
    double big = 0;
    for (const auto* f : {&gb.qx, &gb.vx, &gb.wx, &gb.qz, &gb.wz})
      big = std::max(big, std::abs((*f)[m]));
    EXPECT_LT(std::abs(ga.qx[m] - gb.qx[m]), 1e-3 * big) << m;
    EXPECT_LT(std::abs(ga.vx[m] - gb.vx[m]), 1e-3 * big) << m;
    EXPECT_LT(std::abs(ga.wx[m] - gb.wx[m]), 1e-3 * big) << m;
    EXPECT_LT(std::abs(ga.qz[m] - gb.qz[m]), 1e-3 * big) << m;
    EXPECT_LT(std::abs(ga.wz[m] - gb.wz[m]), 1e-3 * big) << m;
  }
  EXPECT_GT(a.ws->counters.nev2, 0);
}

TEST(StaticIntegration, CountersAndSkippedRanges) {
  HalfSpaceInteg s;
  const cplx om(0, 1e-3);
  s.ws->soly = {0.0, 500.0, 1, 1};
  s.ws->fcqvw.rhz = 800;
  // No panels: nothing evaluated, outputs and counters unchanged.
  s.ws->counters = {0, 7, 3, 4, 0};
  Qvw g;
  g.qx[1] = 2.0;
  qvwrzs1(*s.m, *s.ws, s.log, om, g, nullptr);
  EXPECT_EQ(s.ws->counters.nev1, 3);
  EXPECT_EQ(s.ws->counters.nsp2, 7);
  EXPECT_EQ(g.qx[1], cplx(2.0));
  s.ws->counters.nsp2 = 0;
  qvwrzs2(*s.m, *s.ws, s.log, om, g, nullptr);
  EXPECT_EQ(s.ws->counters.nev2, 4);
  EXPECT_EQ(g.wz[0], cplx(0.0));
  // Directly below the receiver the integrand dies away on the real axis: range 2 skipped.
  s.integ(0.0, 500.0);
  EXPECT_EQ(s.ws->counters.nsp2, 0);
  // Far from it the integrand is still large at wkr1 and range 2 runs.
  s.ws->counters.nev1 = s.ws->counters.nev2 = 0;
  s.integ(5000.0, 10.0);
  EXPECT_EQ(s.ws->counters.nsp2, 32);
  EXPECT_GT(s.ws->counters.nev2, 0);
  EXPECT_GE(s.ws->counters.nev1, 2 * 64 + 3);
}

TEST(StaticIntegration, DumpRowsInIntegrandOrder) {
  HalfSpaceInteg s(4, 2);
  const cplx om(0, 1e-3);
  s.ws->soly = {0.0, 20.0, 1, 1};
  s.ws->fcqvw.rhz = 8000;
  s.ws->counters = {4, 2, 0, 0, 0};
  std::ostringstream d1, d2;
  Qvw g;
  qvwrzs1(*s.m, *s.ws, s.log, om, g, &d1);
  qvwrzs2(*s.m, *s.ws, s.log, om, g, &d2);
  // One row per evaluation, 31 fields of 12 columns, the first column increasing in a pass.
  for (auto [text, nev] :
       {std::pair{d1.str(), s.ws->counters.nev1}, std::pair{d2.str(), s.ws->counters.nev2}}) {
    std::istringstream in(text);
    std::string row;
    int rows = 0;
    while (std::getline(in, row)) {
      EXPECT_EQ(row.size(), 31u * 12u);
      ++rows;
    }
    EXPECT_EQ(rows, nev);
  }
  EXPECT_EQ(d1.str().substr(0, 12), "  0.4000E-03");
  EXPECT_EQ(d2.str().substr(0, 12), "  0.0000E+00");
  EXPECT_GT(s.ws->counters.nev2, 0);
}

}  // namespace
}  // namespace rudav
