// Result file writer: layout, line count, sign convention, the rendering of zero, and a
// previous result that survives a failed or killed write.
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

// The text for the file is what the stream form writes; spectra that are not finite numbers
// make no text (the run fails and the previous result file, which its description still
// matches, stays).
TEST(Otdat, TheFileTextAndSpectraThatAreNotFinite) {
  Out o = setup(1, 0, 1);
  EXPECT_EQ(testing::lines_of(otdat(*o.m, *o.r, std::filesystem::path("quendal.dxyz"))).size(), 6u);
  Out bad = setup(2, 4, 0);
  bad.r->gy(3, 2) = cplx(0.0, std::numeric_limits<double>::quiet_NaN());
  bad.r->gz(5, 2) = cplx(std::numeric_limits<double>::infinity(), 0.0);
  try {
    otdat(*bad.m, *bad.r, std::filesystem::path("quendal.dxyz"));
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "quendal.dxyz");
    EXPECT_NE(e.expected().find("2 spectrum values are not finite numbers, the first at point 2, "
                                "frequency number 3"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace rudav
