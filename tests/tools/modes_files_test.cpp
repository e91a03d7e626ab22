// rudav-modes end to end: the input records it reads, the four files it writes, and rudav's
// reading of those files (phsbrc) for every frequency.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "dynamics/poles.hpp"
#include "input/rayleigh.hpp"
#include "io/whole_file.hpp"
#include "modes.hpp"

namespace rudav::modes {
namespace {

namespace fs = std::filesystem;
const fs::path kExample = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "layered";

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A scratch directory named after the process and the running test (other builds may run the
// same tests at the same time).
struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() /
          ("rudav_modes_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
};

ModeInput readinp(const std::string& text, std::ostream& con) {
  std::istringstream in(text);
  io::RecordReader rr(in, "test-in.csv");
  std::ostringstream chk;
  Log log(con, chk);
  ModeInput inp;
  mdinp(rr, log, inp);
  return inp;
}

TEST(ModesInput, ReadsTheLayeredExample) {
  std::ostringstream con;
  const ModeInput inp = readinp(slurp(kExample / "layered-in.csv"), con);
  EXPECT_EQ(inp.strc.NL, 5);
  EXPECT_DOUBLE_EQ(inp.strc.vs(2), 1100.0);
  EXPECT_DOUBLE_EQ(inp.strc.vp(5), 6800.0);
  EXPECT_DOUBLE_EQ(inp.strc.thk(4), 4000.0);
  EXPECT_DOUBLE_EQ(inp.strc.ro(3), 2.5);
  // T = 512 * 0.0625 s = 32 s: dOM = 2 pi / 32, NOM = 32 / 0.5.
  EXPECT_NEAR(inp.freqf.dOM, 2 * std::numbers::pi / 32, 1e-15);
  EXPECT_EQ(inp.freqf.NOM, 64);
  EXPECT_DOUBLE_EQ(inp.freqf.omi, 0.1);
}

TEST(ModesInput, RejectsWhatItCannotCompute) {
  const std::string head = "t\nt\n0.0625, 512\nt\n0.5, 0.1\nt\nt\n";
  struct Case {
    std::string body, message;  // message empty: an input error is expected
  };
  const std::vector<Case> cases = {
      {"21, 0, 1.\nt\n", " NC < NL !!!!!!!!!!!!!"},
      {"2, 0, 1.\nt\n1, 2., 1000., 1, 0, 1200., 1, 0, 100.\n2, 2., 3000., 1, 0, 1500., 1, 0, 0.\n",
       " FROM RUDAV-MODES: layer 1 needs a positive density and 0 < Vs < Vp !!!"},
      {"2, 0, 1.\nt\n1, 2., 2000., 1, 0, 1000., 1, 0, -5.\n2, 2., 3000., 1, 0, 1500., 1, 0, 0.\n",
       " FROM RUDAV-MODES: layer 1 has a negative thickness !!!"},
      {"2, 0, 1.\nt\n1, 2., 2000., 1, 0, 1000., 1, 0, 100.\n", ""},
  };
  for (const Case& c : cases) {
    std::ostringstream con;
    if (c.message.empty()) {
      EXPECT_THROW(readinp(head + c.body, con), InputError);
    } else {
      EXPECT_THROW(readinp(head + c.body, con), RunStop);
      EXPECT_EQ(con.str(), c.message + "\n");
    }
  }
  // T/tmin = 8210.5 gives NOM = 8210, the largest grid; 8211.5 one frequency too many.
  std::ostringstream con;
  EXPECT_EQ(readinp("t\nt\n0.5, 16421\nt\n1, 0.1\nt\nt\n1, 0, 1.\nt\n"
                    "1, 2., 2000., 1, 0, 1000., 1, 0, 0.\n",
                    con)
                .freqf.NOM,
            8210);
  EXPECT_THROW(readinp("t\nt\n0.5, 16423\nt\n1, 0.1\n", con), RunStop);
  EXPECT_EQ(con.str(), " NOM+1 > MOM !!!!!!!!!!!!!\n");
}

// Computes the tables for a medium, writes the four files into dir and lets phsbrc read them.
struct ModeRun {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
  ModeTables tab;
  std::ostringstream con, chk;
  Log log{con, chk};
  void compute(const ModeInput& inp, const fs::path& dir) {
    phsmod(inp, ScanOpts{}, log, tab);
    std::ofstream mdl(dir / "mdl_dat"), mdr(dir / "mdr_dat"), pl(dir / "phsl1_dat"),
        pr(dir / "phsr1_dat");
    wrphs(tab, mdl, mdr, pl, pr);
    m->strc = inp.strc;
    m->freqf = inp.freqf;
  }
  void read(const fs::path& dir) { phsbrc(*m, *ws, log, dir); }
};

// Every mode velocity of frequency io appears in the pole list, which holds nothing else but
// the 2*NL layer velocities.
void expect_poles(const ModeRun& r, int io) {
  const Strc& s = r.m->strc;
  std::vector<double> modes;
  if (s.NL == 1) {
    modes.push_back(r.tab.cr(1, io));
  } else {
    for (int m = 1; m <= r.tab.mdl[io - 1] + 1; ++m)
      if (r.tab.cl(m, io) != 0) modes.push_back(r.tab.cl(m, io));
    for (int m = 1; m <= r.tab.mdr[io - 1] + 1; ++m)
      if (r.tab.cr(m, io) != 0) modes.push_back(r.tab.cr(m, io));
  }
  ASSERT_EQ(r.m->pole.NW(io), static_cast<int>(modes.size()) + 2 * s.NL) << io;
  for (double c : modes) {
    // The files carry 16 significant digits.
    bool found = false;
    for (int i = 1; i <= r.m->pole.NW(io); ++i)
      found = found || std::fabs(r.m->pole.CS(io, i) / c - 1) < 1e-15;
    EXPECT_TRUE(found) << "io " << io << " c " << c;
  }
}

TEST(ModesFiles, LayeredExamplePassesPhsbrcAtEveryFrequency) {
  Scratch sc;
  std::ostringstream con;
  const ModeInput inp = readinp(slurp(kExample / "layered-in.csv"), con);
  ModeRun r;
  r.compute(inp, sc.dir);
  ASSERT_NO_THROW(r.read(sc.dir)) << r.chk.str();
  for (int io = 1; io <= inp.freqf.NOM + 1; ++io) expect_poles(r, io);
  // Zero frequency: the limits of both fundamental modes as the frequency goes to zero.
  EXPECT_EQ(r.tab.mdl[0], 0);
  EXPECT_EQ(r.tab.mdr[0], 0);
  EXPECT_DOUBLE_EQ(r.tab.cl(1, 1), 3900.0);
  EXPECT_NEAR(r.tab.cr(1, 1) / frhf(6800.0, 3900.0), 1.0, 1e-6);
  // The first non-zero frequency has fundamentals just below those limits.
  EXPECT_LT(r.tab.cl(1, 2), 3900.0);
  EXPECT_GT(r.tab.cl(1, 2), 3300.0);
  EXPECT_LT(r.tab.cr(1, 2), r.tab.cr(1, 1));
}

TEST(ModesFiles, UnusualMediaKeepEveryPoleListValid) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 4>> layers;  // ro, vp, vs, thk
    int nf;
    double dom;
    bool empty;  // some non-zero frequency has no trapped mode
  };
  const std::vector<Case> cases = {
      {"half-space", {{2.7, 6000, 3464, 0}}, 8, 2.0, false},
      {"half-space slower than the layer",
       {{2.5, 5200, 3000, 2000}, {2.3, 3500, 2000, 0}},
       40,
       1.0,
       true},
      {"equal layers", {{2.5, 5200, 3000, 500}, {2.5, 5200, 3000, 0}}, 5, 3.0, false},
  };
  for (const Case& c : cases) {
    Scratch sc;
    ModeInput inp;
    inp.strc.NL = static_cast<int>(c.layers.size());
    for (int l = 1; l <= inp.strc.NL; ++l) {
      const auto& y = c.layers[static_cast<std::size_t>(l - 1)];
      inp.strc.ro(l) = y[0];
      inp.strc.vp(l) = y[1];
      inp.strc.vs(l) = y[2];
      inp.strc.thk(l) = y[3];
    }
    inp.freqf.nom1 = 1;
    inp.freqf.NOM = c.nf - 1;
    inp.freqf.dOM = c.dom;
    ModeRun r;
    r.compute(inp, sc.dir);
    ASSERT_NO_THROW(r.read(sc.dir)) << c.what << "\n" << r.chk.str();
    for (int io = 1; io <= c.nf; ++io) expect_poles(r, io);
    EXPECT_EQ(r.tab.nempty > 0, c.empty) << c.what;
    for (int io = 1; io <= c.nf; ++io) EXPECT_EQ(r.tab.cl(1, io), 0.0) << c.what;  // no Love
  }
}

TEST(ModesFiles, MoreModesThanTheFileHoldsAreCutAndReported) {
  // One 30 km layer over a half-space: at 9 and 18 Hz there are 222 and 443 Love modes.
  Scratch sc;
  ModeInput inp;
  inp.strc.NL = 2;
  inp.strc.ro(1) = 2.0, inp.strc.vp(1) = 3600, inp.strc.vs(1) = 2000, inp.strc.thk(1) = 30000;
  inp.strc.ro(2) = 2.6, inp.strc.vp(2) = 6300, inp.strc.vs(2) = 3500;
  inp.freqf.nom1 = 1;
  inp.freqf.NOM = 2;
  inp.freqf.dOM = 2 * std::numbers::pi * 9;
  ModeRun r;
  r.compute(inp, sc.dir);
  EXPECT_EQ(r.tab.mdl[1], kMaxModeIndex);
  EXPECT_EQ(r.tab.mdl[2], kMaxModeIndex);
  EXPECT_EQ(r.tab.ntrunc, 2);
  EXPECT_NE(r.con.str().find("WARNING: more than 202 modes"), std::string::npos) << r.con.str();
  EXPECT_NE(r.con.str().find("rudav will stop in PHSBRC"), std::string::npos);
  for (int io = 2; io <= 3; ++io)
    for (int m = 1; m < kMaxModes; ++m) EXPECT_LT(r.tab.cl(m, io), r.tab.cl(m + 1, io));
  // The slowest modes are the ones kept: mode 0 lies just above the layer's S velocity, and
  // exactly m modes are slower than the m-th velocity kept.
  EXPECT_LT(r.tab.cl(1, 3), 2001.0);
  for (int io = 2; io <= 3; ++io)
    for (int m = 1; m <= kMaxModes; m += 67)
      EXPECT_EQ(nlove(inp.strc, (io - 1) * inp.freqf.dOM, r.tab.cl(m, io) * (1 + 1e-10)), m);
  // What the warning announces: rudav's pole capacity is exceeded.
  EXPECT_THROW(r.read(sc.dir), RunStop);
  EXPECT_NE(r.chk.str().find("NW.GE.NC"), std::string::npos);
}

TEST(ModesProgram, WritesTheFilesFromTheCommandLineOrTheConsole) {
  const fs::path exe = fs::path(RUDAV_BINARY_DIR) / "tools" / "modes" / "rudav-modes";
  Scratch sc;
  fs::copy_file(kExample / "layered-in.csv", sc.dir / "layered-in.csv");
  std::ostringstream con;
  const ModeInput inp = readinp(slurp(kExample / "layered-in.csv"), con);
  ModeRun r;
  fs::create_directories(sc.dir / "ref");
  r.compute(inp, sc.dir / "ref");
  const std::string cd = "cd '" + sc.dir.string() + "' && ";
  for (const std::string& cmd : {cd + "'" + exe.string() + "' layered-in.csv > out.txt",
                                 cd + "echo layered-in.csv | '" + exe.string() + "' > out.txt"}) {
    for (const char* f : {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"}) fs::remove(sc.dir / f);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* f : {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"})
      EXPECT_EQ(slurp(sc.dir / f), slurp(sc.dir / "ref" / f)) << f;
  }
  EXPECT_NE(std::system((cd + "'" + exe.string() + "' missing.csv 2> err.txt").c_str()), 0);
  EXPECT_NE(slurp(sc.dir / "err.txt").find("missing.csv"), std::string::npos);
}

// At the file-size limit (its signal left as the shell gives it: the program ignores it itself,
// so that the write fails) the program says which file it could not write and why, ends with
// status 5 and leaves the four previous files as they were, never a file cut inside a number.
TEST(ModesProgram, AFullDiskIsAnErrorAndKeepsThePreviousFiles) {
  const fs::path exe = fs::path(RUDAV_BINARY_DIR) / "tools" / "modes" / "rudav-modes";
  Scratch sc;
  fs::copy_file(kExample / "layered-in.csv", sc.dir / "layered-in.csv");
  const std::array<const char*, 4> names = {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"};
  for (const char* f : names) std::ofstream(sc.dir / f) << "previous " << f << "\n";
  const std::string cmd = "cd '" + sc.dir.string() + "' && sh -c \"ulimit -f 4; exec '" +
                          exe.string() + "' layered-in.csv\" > out.txt 2> err.txt";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 5) << rc;
  EXPECT_EQ(slurp(sc.dir / "out.txt").find("Written"), std::string::npos);
  EXPECT_EQ(slurp(sc.dir / "err.txt"),
            "rudav-modes: \"phsl1_dat\": the Love phase-velocity file could not be written "
            "completely: the file-size limit (ulimit -f) is reached\n");
  for (const char* f : names) EXPECT_EQ(slurp(sc.dir / f), "previous " + std::string(f) + "\n");
}

// The four files are one group: when the last cannot be written (its temporary file on
// /dev/full), none of the three before it replaces its previous file either.
TEST(ModesFiles, TheFourFilesAreReplacedTogetherOrNotAtAll) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  Scratch sc;
  std::ostringstream con;
  ModeRun r;
  r.compute(readinp(slurp(kExample / "layered-in.csv"), con), sc.dir);
  const std::array<const char*, 4> names = {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"};
  for (const char* f : names) std::ofstream(sc.dir / f) << "previous\n";
  fs::create_symlink("/dev/full", io::temporary_name(sc.dir / "phsr1_dat"));
  try {
    io::FileSet files(sc.dir);
    wrfiles(r.tab, files);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), (sc.dir / "phsr1_dat").string());
  }
  for (const char* f : names) {
    EXPECT_EQ(slurp(sc.dir / f), "previous\n") << f;
    EXPECT_FALSE(fs::exists(fs::symlink_status(io::temporary_name(sc.dir / f)))) << f;
  }
  {
    io::FileSet files(sc.dir);
    wrfiles(r.tab, files);
  }
  r.read(sc.dir);
  EXPECT_EQ(r.m->pole.NW(65), r.tab.mdl[64] + r.tab.mdr[64] + 2 + 2 * 5);
}

}  // namespace
}  // namespace rudav::modes
