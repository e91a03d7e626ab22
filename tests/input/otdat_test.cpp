// Result file writer: layout, line count, sign convention and the rendering of zero.
#include "input/otdat.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>

#include "core/errors.hpp"
#include "input/deck.hpp"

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
  // Spectra that overflowed are written as they are, and the run fails.
  o.r->gy(1, 1) = cplx(0.0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(otdat(*o.m, *o.r, dir / "quendal.dxyz"), InputError);
  EXPECT_EQ(testing::lines_of(testing::slurp(dir / "quendal.dxyz")).size(), 6u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rudav
