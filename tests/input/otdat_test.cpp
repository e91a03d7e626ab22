// Result file writer: layout, line count, sign convention, the rendering of zero, and a
// previous result that survives a failed or killed write.
#include "input/otdat.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <limits>
#include <memory>
#include <sstream>

#include "core/errors.hpp"
#include "input/deck.hpp"
#include "io/whole_file.hpp"

namespace rudav {
namespace {

struct Out {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<ResultTables> r;
};

Out setup(int nob, int nom, int isgn) {
  Out o;
  o.m->freqf.dOM = 0.0015339808;
  o.m->freqf.omi = 0.05;
  o.m->freqf.nom1 = 1;
  o.m->freqf.NOM = nom;
  o.m->obs.NOB = nob;
  o.m->sign.isgn = isgn;
  o.r = std::make_unique<ResultTables>(nom + 1, nob, 1);
  return o;
}

TEST(Otdat, OnePointZeroFrequencyGivesSixLines) {
  Out o = setup(1, 0, 0);
  std::ostringstream s;
  otdat(*o.m, *o.r, s);
  const std::string zero = " 0.00000E+00";
  std::string six;
  for (int i = 0; i < 6; ++i) six += zero;
  EXPECT_EQ(s.str(),
            "   0.001534         1         0 0.0500000\n          1\n\n\n\n " + six + "\n");
}

// isgn = 1 writes the conjugates; 0 and 2 write the values as they are; zero keeps no sign.
TEST(Otdat, SignConvention) {
  for (int isgn : {0, 1, 2}) {
    Out o = setup(2, 1, isgn);
    o.r->gx(1, 1) = {1.23456, -0.000123456};
    o.r->gy(2, 1) = {0.0, 2.5};
    o.r->gz(2, 2) = {-1.0, 0.0};
    std::ostringstream s;
    otdat(*o.m, *o.r, s);
    const auto lines = testing::lines_of(s.str());
    ASSERT_EQ(lines.size(), 5u + 2 * 2);
    const bool flip = isgn == 1;
    EXPECT_EQ(lines[5], std::string("  0.12346E+01") + (flip ? " 0.12346E-03" : "-0.12346E-03") +
                            " 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00");
    EXPECT_EQ(lines[6], std::string("  0.00000E+00 0.00000E+00 0.00000E+00") +
                            (flip ? "-0.25000E+01" : " 0.25000E+01") + " 0.00000E+00 0.00000E+00");
    EXPECT_EQ(lines[8],
              "  0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00-0.10000E+01 0.00000E+00");
  }
}

TEST(Otdat, FileIsReplacedAndUncreatableFileIsAnError) {
  const auto dir = testing::scratch_dir("otdat");
  Out o = setup(1, 0, 1);
  std::ofstream(dir / "quendal.dxyz") << "old content that is longer than the new file\n";
  otdat(*o.m, *o.r, dir / "quendal.dxyz");
  EXPECT_EQ(testing::lines_of(testing::slurp(dir / "quendal.dxyz")).size(), 6u);
  EXPECT_THROW(otdat(*o.m, *o.r, dir / "no-such-folder" / "quendal.dxyz"), InputError);
  std::filesystem::remove_all(dir);
}

// A write that cannot complete leaves the previous result file as it was, byte for byte, and
// no temporary file: a full disk (the temporary file on /dev/full) and spectra that are not
// finite numbers (which make no result: the previous file keeps matching its description).
TEST(Otdat, AFailedWriteKeepsThePreviousResult) {
  const std::string previous = "the previous result\n";
  struct Case {
    const char* name;
    bool full_disk;
    const char* message;
  };
  for (const Case& c : {Case{"full disk", true, "could not be written completely"},
                        Case{"not finite", false,
                             "2 spectrum values are not finite numbers, "
                             "the first at point 2, frequency number 3"}}) {
    SCOPED_TRACE(c.name);
    if (c.full_disk && !std::filesystem::exists("/dev/full")) continue;
    const auto dir = testing::scratch_dir("otdat_fail");
    const auto path = dir / "quendal.dxyz";
    std::ofstream(path) << previous;
    Out o = setup(2, 4, 0);
    if (c.full_disk) {
      std::filesystem::create_symlink("/dev/full", io::temporary_name(path));
    } else {
      o.r->gy(3, 2) = cplx(0.0, std::numeric_limits<double>::quiet_NaN());
      o.r->gz(5, 2) = cplx(std::numeric_limits<double>::infinity(), 0.0);
    }
    try {
      otdat(*o.m, *o.r, path);
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), path.string());
      EXPECT_NE(e.expected().find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::slurp(path), previous);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(io::temporary_name(path))));
    std::filesystem::remove_all(dir);
  }
}

// A run killed while it writes the result file (here by the file-size limit, whose signal
// SIGXFSZ ends the process part-way through the text) leaves the previous file intact.
TEST(OtdatDeathTest, AKillDuringTheWriteKeepsThePreviousResult) {
  const auto dir = testing::scratch_dir("otdat_kill");
  const auto path = dir / "quendal.dxyz";
  const std::string previous = "the previous result\n";
  std::ofstream(path) << previous;
  Out o = setup(3, 200, 0);  // 603 lines of 74 bytes, far beyond the limit below
  const auto killed = [&] {
    const rlimit none{0, 0}, small{4096, 4096};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_FSIZE, &small);
    otdat(*o.m, *o.r, path);
  };
  EXPECT_EXIT(killed(), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(testing::slurp(path), previous);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rudav
