// Reading the result file: the program's fixed layout and its malformed forms.
#include <gtest/gtest.h>

#include <sstream>

#include "core/errors.hpp"
#include "dxyz.hpp"

namespace rudav::timeh {
namespace {

const char* kHeader =
    "   0.196350         1         2 0.1000000\n"
    "          1\n\n\n\n";

TEST(TimeDxyz, ReadsTheProgramsFixedFields) {
  // Adjacent negative fields and the three-digit exponent form without the letter E.
  std::string text =
      std::string(kHeader) +
      "  0.12346E+01-0.12346E-03 0.00000E+00 0.12346+100-0.50000E+00 0.10000E+01\n"
      "  0.10000E+01 0.20000E+01 0.30000E+01 0.40000E+01 0.50000E+01 0.60000E+01\n"
      " -0.10000E-01-0.20000E-01-0.30000E-01-0.40000E-01-0.50000E-01-0.60000E-01\r\n";
  std::istringstream in(text);
  const Dxyz d = rddxyz(in, "quendal.dxyz");
  EXPECT_DOUBLE_EQ(d.dOM, 0.19635);
  EXPECT_EQ(d.NOM, 2);
  EXPECT_DOUBLE_EQ(d.omi, 0.1);
  EXPECT_EQ(d.NOB, 1);
  EXPECT_EQ(d.at(0, 1, 1), cplx(1.2346, -0.00012346));
  EXPECT_EQ(d.at(1, 1, 1), cplx(0.0, 0.12346e100));
  EXPECT_EQ(d.at(2, 1, 1), cplx(-0.5, 1.0));
  EXPECT_EQ(d.at(2, 2, 1), cplx(5.0, 6.0));
  EXPECT_EQ(d.at(1, 3, 1), cplx(-0.03, -0.04));
}

TEST(TimeDxyz, MalformedFilesNameTheLine) {
  struct Bad {
    std::string text;
    int line;
    const char* what;
  };
  const std::string ok =
      "  0.10000E+01 0.20000E+01 0.30000E+01 0.40000E+01 0.50000E+01 0.60000E+01\n";
  const Bad cases[] = {
      {std::string(kHeader) + ok + ok, 8, "end of file"},
      {std::string(kHeader) + ok + " ************" + ok.substr(13) + ok, 7, "asterisks"},
      {std::string(kHeader) + ok + "  0.1E+01 0.2E+01\n" + ok, 7, "six fields"},
      {std::string(kHeader) + "  0.10000E+01 0.2000xE+01" + ok.substr(25) + ok + ok, 6, "real"},
      {"   0.196350         2         2 0.1000000\n", 1, "nom1"},
      {"   0.196350         1         2 0.1000000\n       abc\n", 2, "integer"},
      // Damaged files: cut inside the last line (61 columns would re-split into six fields
      // of 10), a line cut amid the data, the header's NOM or NOB one below the data, a NOM
      // that would allocate gigabytes or overflow, and a value that is not a number.
      {std::string(kHeader) + ok + ok + ok.substr(0, 61), 8, "the file is cut"},
      {std::string(kHeader) + ok + ok.substr(0, 61) + "\n" + ok, 7, "six fields"},
      {"   0.196350         1         1 0.1000000\n          1\n\n\n\n" + ok + ok + ok, 8,
       "goes on after the NOB*(NOM+1) = 2 lines"},
      {std::string(kHeader) + ok + ok + ok + ok + ok + ok, 9, "goes on after"},
      {"   0.196350         1  40000000 0.1000000\n          1\n\n\n\n" + ok + ok + ok, 9,
       "after 3 of the NOB*(NOM+1) = 40000001 lines"},
      {"   0.196350         12147483647 0.1000000\n          1\n\n\n\n" + ok + ok + ok, 9,
       "after 3 of the NOB*(NOM+1) = 2147483648 lines"},
      {std::string(kHeader) + ok + "  0.10000E+01         NaN" + ok.substr(25) + ok, 7, "finite"},
  };
  for (const Bad& b : cases) {
    std::istringstream in(b.text);
    try {
      rddxyz(in, "quendal.dxyz");
      ADD_FAILURE() << "accepted: " << b.what;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), b.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(b.what), std::string::npos) << e.what();
    }
  }
}

TEST(TimeDxyz, WriterAndReaderAgreeAtEveryPrecision) {
  Dxyz d;
  d.dOM = 0.25;
  d.NOM = 3;
  d.omi = 0.125;
  d.NOB = 2;
  d.resize();
  for (int c = 0; c < 3; ++c)
    for (int p = 1; p <= 2; ++p)
      for (int k = 1; k <= 4; ++k) d.at(c, k, p) = {std::pow(-3.1, k) * (c + 1) / p, -1e-7 * k * p};
  for (int digits : {5, 16}) {
    std::stringstream f;
    wrdxyz(f, d, digits);
    const Dxyz e = rddxyz(f, "x");
    for (int c = 0; c < 3; ++c)
      for (int p = 1; p <= 2; ++p)
        for (int k = 1; k <= 4; ++k)
          EXPECT_LE(std::abs(e.at(c, k, p) - d.at(c, k, p)),
                    std::abs(d.at(c, k, p)) * (digits == 5 ? 5e-5 : 1e-15));
  }
}

}  // namespace
}  // namespace rudav::timeh
