// Static-limit kernels read from the Chebyshev tables equal the kernels built directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "medium/kernel_eval.hpp"
#include "medium/media.hpp"
#include "medium/static_limit.hpp"
#include "medium/velocities.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::kContrasts;
using testing::Response;
using testing::set_medium;

// The ten values of a response, displacements first.
std::vector<cplx> values(const std::array<cplx, 2>& vlx, const Mat2& urx, const Mat2& urz) {
  return {vlx[0], urx(1, 1), urx(2, 1), urz(1, 1), urz(2, 1),
          vlx[1], urx(1, 2), urx(2, 2), urz(1, 2), urz(2, 2)};
}

// The table's worst error at n wavenumbers spread over [0, kmax] (denser near zero), each value's
// error relative to the larger of its own modulus and 1e-3 of the largest modulus of its kind
// over those wavenumbers.
double worst_error(const Model& m, Workspace& ws, const LimitTable& t, double zr, double zd,
                   int n) {
  const cplx om0(0.0, m.freqf.omi);
  std::vector<std::vector<cplx>> direct, table;
  double kind[2] = {0, 0};
  for (int i = 0; i <= n; ++i) {
    const double u = static_cast<double>(i) / n, k = t.kmax() * u * u * (0.999 + 0.001 * u);
    const Response d = testing::eval_depths(m, ws, om0, cplx(k, 0.0), zr, zd);
    LimitKernels v;
    t.at(k, v);
    direct.push_back(values(d.vlx, d.urx, d.urz));
    table.push_back(values(v.vlx, v.urx, v.urz));
    for (int j = 0; j < 10; ++j) kind[j / 5] = std::max(kind[j / 5], std::abs(direct.back()[j]));
  }
  double w = 0;
  for (std::size_t i = 0; i < direct.size(); ++i)
    for (int j = 0; j < 10; ++j) {
      const double s = std::max(std::abs(direct[i][j]), 1e-3 * kind[j / 5]);
      w = std::max(w, std::abs(table[i][j] - direct[i][j]) / s);
    }
  return w;
}

TEST(LimitTable, EqualsTheStaticKernelsBuiltDirectly) {
  // Receivers at the surface, inside a layer and on an interface; source points above, at and
  // below them, on and just below interfaces, and in the half-space.
  Bench b;
  set_medium(*b.m, kContrasts);
  b.m->freqf.omi = 0.35;
  setcvel(*b.m, cplx(0.0, b.m->freqf.omi), b.ws->cvel0);
  std::ostringstream con, chk;
  Log log(con, chk);
  const struct {
    double zr, zd, kmax;
  } cases[] = {{0, 0, 0.5},       {0, 10, 0.5},    {0, 399.99, 0.05},  {0, 400, 0.05},
               {0, 410, 0.05},    {0, 1500, 0.02}, {0, 5000, 0.01},    {250, 100, 0.1},
               {250, 250, 0.1},   {250, 260, 0.1}, {1000, 1000, 0.05}, {1000, 2600, 0.05},
               {2600, 1900, 0.05}};
  for (const auto& c : cases) {
    SCOPED_TRACE("receiver " + std::to_string(c.zr) + " m, source point " + std::to_string(c.zd) +
                 " m");
    StaticLimits limits;
    limits.add(*b.m, *b.ws, log, c.zr, c.zd, c.kmax);
    const LimitTable* t = limits.find(c.zr, c.zd);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(limits.find(c.zr, c.zd + 1.0), nullptr);
    EXPECT_DOUBLE_EQ(t->kmax(), c.kmax);
    const double w = worst_error(*b.m, *b.ws, *t, c.zr, c.zd, 400);
    EXPECT_LT(w, 1e-11);
  }
  EXPECT_TRUE(chk.str().empty());
}

}  // namespace
}  // namespace rudav
