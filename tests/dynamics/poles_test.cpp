// Poles and branch points: merge, insertion, echo, limits and malformed files.
#include "dynamics/poles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "dynamics/scenario.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;

// One frequency's mode lists as rudav-modes writes them.
struct Freq {
  // Each list is written one value per line and its count as length minus one, so {1100, 1500}
  // gives the count 1 and two lines, while an empty list gives -1 and no line.
  std::vector<double> love, rayleigh;
};

// A model with the given layers (vs, vp) and frequencies 1..nf, plus a scratch directory.
struct Fixture {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  std::ostringstream con, chk;
  // Must stay declared after con and chk: members are initialised in declaration order, and the
  // log is built from both streams.
  Log log{con, chk};
  fs::path dir;

  // Sets just the layer velocities and the frequency sampling, and leaves the four mode files to
  // write_all or write, which must come before run.
  Fixture(const std::vector<std::pair<double, double>>& layers, int nf) {
    m->strc.NL = static_cast<int>(layers.size());
    for (int l = 1; l <= m->strc.NL; ++l) {
      m->strc.vs(l) = layers[static_cast<std::size_t>(l - 1)].first;
      m->strc.vp(l) = layers[static_cast<std::size_t>(l - 1)].second;
    }
    m->freqf.nom1 = 1;
    // NOM is one less than the number of samples: nf = 2 gives NOM = 1, and the tests then read
    // samples 1 and 2.
    m->freqf.NOM = nf - 1;
    m->freqf.dOM = 0.5;
    dir = testing::scratch("poles");
  }
  ~Fixture() { fs::remove_all(dir); }

  // The temporary stream closes at the end of the statement, so the text is on disk before phsbrc
  // opens the file. Opening truncates, which lets a test replace one file after write_all.
  void write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }

  // Writes the four files for the given frequencies (counts are the list lengths minus one).
  void write_all(const std::vector<Freq>& fr) {
    // The frequencies follow one another in the same four files with no separator; the counts
    // alone tell where one frequency's velocities end. The streams keep their default six
    // significant digits, enough for values such as 1197.5.
    std::ostringstream mdl, mdr, pl, pr;
    for (const Freq& f : fr) {
      mdl << static_cast<int>(f.love.size()) - 1 << "\n";
      mdr << static_cast<int>(f.rayleigh.size()) - 1 << "\n";
      for (double v : f.love) pl << v << "\n";
      for (double v : f.rayleigh) pr << v << "\n";
    }
    write("mdl_dat", mdl.str());
    write("mdr_dat", mdr.str());
    write("phsl1_dat", pl.str());
    write("phsr1_dat", pr.str());
  }
  void run() { phsbrc(*m, *ws, log, dir); }
  // Copies the first NW entries of the 1-based row io, so that a comparison checks the length, the
  // order and the values together.
  std::vector<double> list(int io) const {
    std::vector<double> v;
    for (int i = 1; i <= m->pole.NW(io); ++i) v.push_back(m->pole.CS(io, i));
    return v;
  }
};

// Each expected list is the ascending union, duplicates kept, of the modes and the layers' S and P
// velocities. In the second case the modes 1050, 1100, 1100, 1500 are interleaved with 1000, 1800,
// 2000 and 3500, which makes eight entries.
TEST(Phsbrc, MergesListsAndInsertsBranchPoints) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> layers;
    Freq f;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"half-space takes the first Rayleigh velocity only",
       {{1000, 1800}},
       {{950, 990}, {920, 930}},
       {920, 1000, 1800}},
      {"shared mode value gives two entries",
       {{1000, 1800}, {2000, 3500}},
       {{1100, 1500}, {1050, 1100}},
       {1000, 1050, 1100, 1100, 1500, 1800, 2000, 3500}},
      {"a list ends at its first zero",
       {{1000, 1800}, {2000, 3500}},
       {{1100, 0, 1900}, {1050}},
       {1000, 1050, 1100, 1800, 2000, 3500}},
      {"a layer velocity equal to a mode goes after it",
       {{1000, 1800}, {2000, 3500}},
       {{1800}, {1000}},
       {1000, 1000, 1800, 1800, 2000, 3500}},
      {"P search starts at position 2",
       {{1000, 1800}, {500, 900}},
       {{}, {450}},
       {450, 500, 900, 1000, 1800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx(c.layers, 2);
    // The same lists at both frequencies must give the same result twice, so anything left over
    // from the first sample would show in the second.
    fx.write_all({c.f, c.f});
    fx.run();
    EXPECT_EQ(fx.list(1), c.expected);
    EXPECT_EQ(fx.list(2), c.expected);
    EXPECT_EQ(fx.m->pole.NW(2), static_cast<int>(c.expected.size()));
    // The work array must be back at zero after the run, one element past kMaxPoles included.
    // ASSERT stops at the first nonzero entry instead of reporting hundreds.
    for (int i = 1; i <= kMaxPoles + 1; ++i) ASSERT_EQ(fx.ws->tmp1.csw(i), 0.0);
  }
}

// Three modes and four layer velocities make seven entries; two lines of five have ten places, so
// the last three are filled with zeros. Sample io is printed with omega (io - 1) * 0.5.
TEST(Phsbrc, EchoesListsInLinesOfFiveWithZeroFill) {
  Fixture fx({{1000, 1800}, {2000, 3500}}, 2);
  fx.write_all({{{1100}, {1050, 1200}}, {{1100}, {1050, 1200}}});
  fx.run();
  const std::string expected =
      "\n\n From PHSBRC:\n"
      "Omega, Number of Phase Velocities= 0.00000    7\n"
      "Phase Velocities of Poles and Branch Points (m/s)=\n"
      "    0.1000D+04  0.1050D+04  0.1100D+04  0.1200D+04  0.1800D+04\n"
      "    0.2000D+04  0.3500D+04  0.0000D+00  0.0000D+00  0.0000D+00\n"
      "Omega, Number of Phase Velocities= 0.50000    7\n"
      "Phase Velocities of Poles and Branch Points (m/s)=\n"
      "    0.1000D+04  0.1050D+04  0.1100D+04  0.1200D+04  0.1800D+04\n"
      "    0.2000D+04  0.3500D+04  0.0000D+00  0.0000D+00  0.0000D+00\n";
  EXPECT_EQ(fx.chk.str(), expected);
  // The echo belongs to the check text alone; a normal run leaves the console empty.
  EXPECT_EQ(fx.con.str(), "");
}

// A list of n ascending values from v0 in steps of dv.
std::vector<double> ramp(int n, double v0, double dv) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(v0 + i * dv);
  return v;
}

TEST(Phsbrc, LimitsOfModeCountsAndListLength) {
  // With 98 modes in each list NW is 98 + 98 + 4 = 200, and one more Love mode makes it 201. The
  // second ramp starts half a unit higher, so the two lists interleave without ties.
  struct Case {
    const char* what;
    Freq f;
    bool stops;
    std::string chk_tail;
  };
  // One layer over a half-space: NW = n + 4.
  const std::vector<Case> cases = {
      {"NW = 200 accepted", {ramp(98, 1100, 1), ramp(98, 1100.5, 1)}, false, ""},
      {"NW = 201 stops",
       {ramp(99, 1100, 1), ramp(98, 1100.5, 1)},
       true,
       "  FROM PHSBRC: NW.GE.NC !!, IO 1\n"},
      {"both lists full stop without overrunning the list",
       {ramp(202, 1100, 1), ramp(202, 1100.5, 1)},
       true,
       "  FROM PHSBRC: NW.GE.NC !!, IO 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx({{1000, 1800}, {2000, 3500}}, 1);
    fx.write_all({c.f});
    if (c.stops) {
      EXPECT_THROW(fx.run(), RunStop);
      const std::string s = fx.chk.str();
      // The sizes are unsigned: without this check a shorter text would wrap the subtraction and
      // substr would throw.
      ASSERT_GE(s.size(), c.chk_tail.size());
      EXPECT_EQ(s.substr(s.size() - c.chk_tail.size()), c.chk_tail);
    } else {
      fx.run();
      EXPECT_EQ(fx.m->pole.NW(1), 200);
    }
  }
}

// The files hold the highest mode index, not the number of modes: 201 stands for 202 velocities
// and is the largest value accepted, for Love and Rayleigh alike.
TEST(Phsbrc, ModeIndexLimits) {
  struct Case {
    int mdl, mdr;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {{201, 0, ""},
                                   {202, 0, " FROM PHSBRC: MDL>NC !!\n"},
                                   {0, 201, ""},
                                   {0, 202, " FROM PHSBRC: MDR>NC !!\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mdl * 1000 + c.mdr);
    // A half-space, so that any number of modes fits into the list.
    Fixture fx({{1000, 1800}}, 1);
    std::ostringstream pl, pr;
    for (int i = 0; i <= c.mdl; ++i) pl << 1100 + i << "\n";
    for (int i = 0; i <= c.mdr; ++i) pr << 900 + i << "\n";
    fx.write("mdl_dat", std::to_string(c.mdl) + "\n");
    fx.write("mdr_dat", std::to_string(c.mdr) + "\n");
    fx.write("phsl1_dat", pl.str());
    fx.write("phsr1_dat", pr.str());
    if (c.message.empty()) {
      fx.run();
      // Of the hundreds of modes written, the half-space keeps just the first Rayleigh velocity,
      // 900, so the limit on the list length cannot interfere with the index limits.
      EXPECT_EQ(fx.list(1), (std::vector<double>{900, 1000, 1800}));
    } else {
      EXPECT_THROW(fx.run(), RunStop);
      // The whole text is compared, not its end: the stop comes before anything is echoed.
      EXPECT_EQ(fx.chk.str(), c.message);
    }
  }
}

// Bad mode lists are put in the second frequency, so their message must name IO 2. Bad layer
// velocities do not depend on the frequency, and their message carries no IO number.
TEST(Phsbrc, InvalidListsStopWithTheirMessages) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> layers;
    Freq f1, f2;
    std::string chk_tail;
    bool console;  // the message goes to the console too
  };
  const std::pair<double, double> hs{2000, 3500};
  const Freq good{{1100}, {1050}};
  const std::vector<Case> cases = {
      {"descending modes",
       {{1000, 1800}, hs},
       good,
       {{1300, 1200}, {}},
       "  FROM PHSBRC: CS(I)>CS(I+1) !!, IO 2\n",
       false},
      {"half-space without a Rayleigh velocity",
       {{1000, 1800}},
       good,
       {{}, {0}},
       "  FROM PHSBRC: CS=0 !!, IO 2\n",
       false},
      {"no mode at all",
       {{1000, 1800}, hs},
       good,
       {{0}, {0}},
       "  FROM PHSBRC: CS=0 !!, IO 2\n",
       false},
      {"a zero branch point", {{0, 1800}, hs}, good, good, "  FROM PHSBRC: CS=0 !!\n", true},
      {"a P velocity below the S velocity",
       {{1000, 900}, hs},
       {{1100}, {950}},
       good,
       "  FROM PHSBRC: CS(I)>CS(I+1) !!\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx(c.layers, 2);
    fx.write_all({c.f1, c.f2});
    EXPECT_THROW(fx.run(), RunStop);
    const std::string s = fx.chk.str();
    ASSERT_GE(s.size(), c.chk_tail.size());
    EXPECT_EQ(s.substr(s.size() - c.chk_tail.size()), c.chk_tail);
    // The console must hold exactly the message or nothing, whereas the check text may have other
    // output before it.
    EXPECT_EQ(fx.con.str(), c.console ? c.chk_tail : "");
  }
}

TEST(Phsbrc, MalformedFilesAreInputErrors) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
    const char* names;  // the file the error must name
    // Counted from 1 within the file; 0 means that the line is not checked.
    int line;
  };
  const std::vector<Case> cases = {
      {"missing file", "phsr1_dat", nullptr, "phsr1_dat", 0},
      {"premature end of a count file", "mdr_dat", "0\n", "mdr_dat", 0},
      {"non-numeric velocity", "phsl1_dat", "1100\nabc\n", "phsl1_dat", 2},
      {"real number as a count", "mdl_dat", "0\n0.5\n", "mdl_dat", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture fx({{1000, 1800}, {2000, 3500}}, 2);
    fx.write_all({{{1100}, {1050}}, {{1100}, {1050}}});
    // A null text stands for a missing file, so the valid one from write_all is deleted.
    if (c.text)
      fx.write(c.file, c.text);
    else
      fs::remove(fx.dir / c.file);
    // A try block instead of EXPECT_THROW, because the file, line and expected text carried by the
    // exception are checked too.
    try {
      fx.run();
      ADD_FAILURE() << "no input error";
    } catch (const InputError& e) {
      // Searching for the name lets the error report the file with its directory.
      EXPECT_NE(e.file().find(c.names), std::string::npos) << e.what();
      if (c.line > 0) {
        EXPECT_EQ(e.line(), c.line) << e.what();
      }
      EXPECT_FALSE(e.expected().empty());
    }
  }
}

}  // namespace
}  // namespace rudav
