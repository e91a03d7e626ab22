// Free-form output: the rendering of reals, the items of a record and the break before 80.
#include "io/free_form.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rudav::io {
namespace {

// Each real: the sign position, at most 9 significant digits (exactly rounded), trailing zeros
// dropped, a decimal point always, the shorter of fixed and exponent form (fixed on a tie),
// fixed only while at most 9 digits stand before the point.
TEST(FreeReal, RenderingTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1.0, " 1."},
      {1.5e20, " 1.5E+20"},
      {0.0, " 0."},
      {-0.0, " 0."},
      {-2.5, "-2.5"},
      {0.1, " 0.1"},
      {123456789.0, " 123456789."},
      {1234567891.0, " 1.23456789E+09"},  // fixed would need 10 digits before the point
      {999999999.4, " 999999999."},       // rounds within 9 digits
      {999999999.6, " 1.E+09"},           // rounds up to ten digits: exponent form
      {1.0e-5, " 1.E-05"},                // exponent form is shorter than 0.00001
      {1.0e-4, " 0.0001"},                // equally long: fixed form
      {1.23e-4, " 0.000123"},             // equally long as 1.23E-04: fixed form
      {1.234e-4, " 0.0001234"},           // equally long as 1.234E-04: fixed form
      {1.2345e-5, " 1.2345E-05"},
      {100.0, " 100."},
      {10000.0, " 10000."},  // equally long as 1.E+04: fixed form
      {100000.0, " 1.E+05"},
      {1000000.0, " 1.E+06"},
      {1234567.0, " 1234567."},
      {-12.25, "-12.25"},
      {3.14159265358979, " 3.14159265"},
      {2.718281828459045, " 2.71828183"},
      {0.1963495408493621, " 0.196349541"},
      {-1.6e-19, "-1.6E-19"},
      {6.02214076e23, " 6.02214076E+23"},
      {1.23456e99, " 1.23456E+99"},
      {1e100, " 1.E+100"},
      {-9.87654e-100, "-9.87654E-100"},
      {0.30000000000000004, " 0.3"},  // binary noise beyond 9 digits disappears
      {2.9999999999, " 3."},
      {1.0000000049, " 1."},
      {1.000000005, " 1."},  // its binary value lies just below the tie
      {1.0000000051, " 1.00000001"},
      {4.9e-324, " 4.94065646E-324"},
      {inf, " Infinity"},
      {-inf, "-Infinity"},
      {std::nan(""), " NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(free_real(c.v), c.text) << c.v;
}

TEST(Free, ItemsOfOneRecord) {
  const struct {
    Free f;
    const char* text;
  } cases[] = {
      {Free{}, ""},
      {Free{""}, " "},
      {Free{" "}, "  "},
      {Free{"FROM INDATA:"}, " FROM INDATA:"},
      {Free{"LENGTH,WIDTH="} << 12000.0 << 8000.5, " LENGTH,WIDTH=  12000.  8000.5"},
      {Free{"NSTR,NDIP,ngauss="} << 3 << 2 << -1, " NSTR,NDIP,ngauss= 3 2 -1"},
      {Free{"a"} << "b" << 7L << "c", " ab 7c"},
      {Free{} << -2.5 << 1.0, "  -2.5  1."},
      {Free{"z="} << std::complex<double>(1.5, -2.0), " z= (1.5,-2.)"},
      {Free{} << std::complex<double>(0.0, 1e-5), "  (0.,1.E-05)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.str(), c.text);
  const Free f = Free{"x"};
  EXPECT_EQ(std::string_view(f), " x");
}

// Lines hold at most 79 characters; the next item goes onto a line that starts with a blank.
TEST(Free, BreaksBeforeEightyColumns) {
  Free f{"V="};
  for (int k = 0; k < 30; ++k) f << 1.5;  // items of 5 characters
  const std::string& s = f.str();
  size_t start = 0;
  int lines = 0;
  std::string rebuilt;
  while (start <= s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    const std::string ln = s.substr(start, end - start);
    EXPECT_LE(ln.size(), 79u);
    EXPECT_EQ(ln[0], ' ');
    if (end < s.size()) {
      EXPECT_GT(ln.size() + 5, 79u) << "broken too early: " << ln;
    }
    rebuilt += lines ? ln.substr(1) : ln;
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 2);
  // the first line: " V=" and 15 items (3 + 75 = 78 columns); nothing lost or added
  EXPECT_EQ(s.substr(0, s.find('\n')).size(), 78u);
  std::string want = " V=";
  for (int k = 0; k < 30; ++k) want += "  1.5";
  EXPECT_EQ(rebuilt, want);

  // an item that by itself fills a line is never split, and an item landing exactly on
  // column 79 stays on the line
  EXPECT_EQ(Free(std::string(100, 'a')).str(), " " + std::string(100, 'a'));
  EXPECT_EQ((Free(std::string(70, 'a')) << std::string(8, 'b')).str(),
            " " + std::string(70, 'a') + std::string(8, 'b'));
  EXPECT_EQ((Free(std::string(70, 'a')) << std::string(9, 'b')).str(),
            " " + std::string(70, 'a') + "\n " + std::string(9, 'b'));
}

}  // namespace
}  // namespace rudav::io
