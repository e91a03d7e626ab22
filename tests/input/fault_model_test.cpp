// Fault and rupture model: hypocentral sub-fault, random delays, rigidities, net slip, moments.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>

#include "input/deck.hpp"
#include "input/indat.hpp"
#include "input/indat_parts.hpp"
#include "input/random.hpp"
#include "io/record_reader.hpp"

namespace rudav {
namespace {

using testing::Deck;

std::unique_ptr<Model> read_deck(const Deck& d, std::string* check = nullptr) {
  auto m = std::make_unique<Model>();
  std::ostringstream con, chk;
  Log log(con, chk);
  std::istringstream in(d.text());
  io::RecordReader rd(in, "deck.csv");
  indat_records(*m, log, rd);
  if (check) *check = chk.str();
  return m;
}

// ran0 worked by hand from Schrage's steps: seed 0 is valid thanks to the mask.
TEST(Ran0, WorkedValuesAndSeedUpdate) {
  int seed = 0;
  // 0 ^ 123459876 = 123459876; k = 966; 16807*31158 - 2836*966 = 520932930.
  EXPECT_DOUBLE_EQ(ran0(seed), 520932930 * 4.656612875245797e-10);
  EXPECT_EQ(seed, 520932930 ^ 123459876);
  std::set<double> seen;
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const double r = ran0(seed);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    seen.insert(r);
    sum += r;
  }
  EXPECT_GT(seen.size(), 19990u);
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}

// Two sub-faults at the same distance from the hypocentre: the lower number is hypocentral.
TEST(FaultModel, HypocentreTieGoesToTheLowerNumber) {
  struct Case {
    double x, z;
    int j;
  } cases[] = {{1500, 3500, 2}, {1000, 3500, 1}, {2000, 3500, 2}, {2500, 3000, 3}, {0, 0, 4}};
  for (const Case& c : cases) {
    Deck d;
    d.xhyp = c.x;
    d.zhyp = c.z;
    EXPECT_EQ(hyposf(*read_deck(d)), c.j) << c.x << " " << c.z;
  }
}

// Random delays: within tdelay +- dtime, exactly tdelay at the hypocentral sub-fault, and the
// other sub-faults' delays do not depend on which sub-fault is hypocentral.
TEST(FaultModel, RandomDelaysAroundTdelay) {
  Deck d;
  d.tdelay = 1.5;
  d.dtime = 0.3;
  d.idum = 0;
  d.xhyp = 2500;  // sub-fault 3
  auto a = read_deck(d);
  d.xhyp = 500;
  d.zhyp = 2500;  // sub-fault 4
  auto b = read_deck(d);
  EXPECT_EQ(a->rantime.trand(3), 1.5);
  EXPECT_EQ(b->rantime.trand(4), 1.5);
  int seed = 0;
  for (int j = 1; j <= 6; ++j) {
    const double expect = 1.5 + 2 * (ran0(seed) - 0.5) * 0.3;
    if (j != 3) {
      EXPECT_EQ(a->rantime.trand(j), expect) << j;
    }
    if (j != 4) {
      EXPECT_EQ(b->rantime.trand(j), expect) << j;
    }
    EXPECT_GE(a->rantime.trand(j), 1.2);
    EXPECT_LT(a->rantime.trand(j), 1.8);
  }
  d.dtime = 0;
  auto c = read_deck(d);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(c->rantime.trand(j), 1.5);
}

// A row centre on an interface takes the lower layer's rigidity for its moments.
TEST(FaultModel, RowRigidityFromTheLayerOfItsCentre) {
  Deck d;
  d.NL = 2;
  d.layers = {{.ro = 2.5, .vp = 4000, .vs = 2000, .thk = 2500}, {}};
  // Vertical fault, rows centred at 3500 m (row 1) and 2500 m (row 2, on the interface).
  auto m = read_deck(d);
  const double area = 1e6;
  EXPECT_DOUBLE_EQ(m->flt.smom(1, 1), 0.5 * 2.7 * 3464 * 3464 * area * 1000);
  EXPECT_DOUBLE_EQ(m->flt.smom(4, 1), 0.25 * 2.7 * 3464 * 3464 * area * 1000);
  d.zorg = 3999;  // row 2 centre at 2499 m: the upper layer
  m = read_deck(d);
  EXPECT_DOUBLE_EQ(m->flt.smom(4, 1), 0.25 * 2.5 * 2000 * 2000 * area * 1000);
  EXPECT_DOUBLE_EQ(m->flt.smom(1, 1), 0.5 * 2.7 * 3464 * 3464 * area * 1000);
}

// The moment counts the vector sum of the window slips: opposite rakes cancel.
TEST(FaultModel, OppositeWindowsCancelInTheMoment) {
  Deck d;
  d.NSTR = 1;
  d.NDIP = 1;
  d.length = 1000;
  d.width = 1000;
  d.xhyp = 500;
  d.slip = [](int, int) { return 1.0; };
  d.rake = [](int, int i) { return i == 1 ? 0.0 : 180.0; };
  std::string chk;
  auto m = read_deck(d, &chk);
  const double mu = 2.7 * 3464 * 3464;
  EXPECT_LT(m->dtntsm.sm0, 1e-12 * mu * 1e6 * 1e10);
  EXPECT_DOUBLE_EQ(m->flt.smom(1, 2), mu * 1e6 * 1000);  // each window keeps its own moment
  d.rake = [](int, int i) { return i == 1 ? 0.0 : 90.0; };
  m = read_deck(d);
  EXPECT_DOUBLE_EQ(m->dtntsm.sm0, mu * std::sqrt(2.0) * 1e6 * 1e10);
  EXPECT_NE(chk.find("    1  2.000\n"), std::string::npos);  // slip table sums the sizes
}

// Sub-fault centres follow the strike and climb the dip from the deepest edge.
TEST(FaultModel, SubFaultCentres) {
  Flt f;
  f.slen = 1000;
  f.dwid = 500;
  f.xorg = 100;
  f.yorg = 200;
  f.zorg = 3000;
  f.strike = M_PI / 2;  // along y
  f.dip = M_PI / 6;     // 30 degrees, dipping towards -x
  double x, y, z;
  sfcntr(f, 2, 3, x, y, z);
  const double s = 2500, dd = 750;
  EXPECT_NEAR(x, 100 + dd * std::cos(M_PI / 6), 1e-9);
  EXPECT_NEAR(y, 200 + s, 1e-9);
  EXPECT_NEAR(z, 3000 - dd * 0.5, 1e-9);
}

}  // namespace
}  // namespace rudav
