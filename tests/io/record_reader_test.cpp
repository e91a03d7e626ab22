// Free-form input: separators, records over several lines, null values, slashes, value syntax,
// line ends, header and text lines, and the errors with their line numbers.
#include "io/record_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"

namespace rudav::io {
namespace {

constexpr int kOldInt = -99;
constexpr double kOldReal = -99.5;

// Reads one record whose field kinds are given as letters ('i' integer, 'd' real), every field
// starting from an old value, and returns the values as reals.
struct Slots {
  explicit Slots(const std::string& kinds)
      : kinds(kinds), ints(kinds.size(), kOldInt), reals(kinds.size(), kOldReal) {}
  std::vector<Field> fields() {
    std::vector<Field> f;
    for (size_t k = 0; k < kinds.size(); ++k)
      f.push_back(kinds[k] == 'i' ? Field(ints[k]) : Field(reals[k]));
    return f;
  }
  std::vector<double> values() const {
    std::vector<double> v;
    for (size_t k = 0; k < kinds.size(); ++k) v.push_back(kinds[k] == 'i' ? ints[k] : reals[k]);
    return v;
  }
  std::string kinds;
  std::vector<int> ints;
  std::vector<double> reals;
};

TEST(RecordReader, RecordsTable) {
  const double o = kOldReal;
  const double n = kOldInt;
  const struct {
    const char* input;
    const char* kinds;
    std::vector<double> want;
    int last_line;  // number of the last line the record consumed
  } cases[] = {
      {"1 2 3.5\n", "iid", {1, 2, 3.5}, 1},
      {"1,2,3.5\n", "iid", {1, 2, 3.5}, 1},
      {"  1 ,  2 ,3.5", "iid", {1, 2, 3.5}, 1},     // no final line end
      {"\t1\t2,\t3.5\r\n", "iid", {1, 2, 3.5}, 1},  // tabs, CR LF
      {"1 2\n3.5 rest is ignored\n", "iid", {1, 2, 3.5}, 2},
      {"1\n\n   \n2\n3.5\n", "iid", {1, 2, 3.5}, 5},  // empty lines inside a record
      {"1,2\r\n3.5\r\n", "iid", {1, 2, 3.5}, 2},
      {"1,2,\n3.5\n", "iid", {1, 2, 3.5}, 2},  // a trailing comma only separates
      {"1 2 3.5,,,\n", "iid", {1, 2, 3.5}, 1},
      {"1 2 3.5 4 5 6\n7\n", "iid", {1, 2, 3.5}, 1},  // extra values ignored
      {"1 2 3.5 abc ; x\n", "iid", {1, 2, 3.5}, 1},   // so is text after the last value
      {"1,,3.5\n", "iid", {1, n, 3.5}, 1},            // empty field keeps the old value
      {"1, ,3.5\n", "iid", {1, n, 3.5}, 1},           // blanks between commas: still empty
      {",2,3.5\n", "iid", {n, 2, 3.5}, 1},            // a leading comma is an empty field
      {",,,\n", "iid", {n, n, o}, 1},                 // three empty fields
      {",,\n5.5\n", "iid", {n, n, 5.5}, 2},           // two, and the third on the next line
      {"1,\n,3.5\n", "iid", {1, n, 3.5}, 2},          // an empty field across a line end
      {"1 2 / 7\n", "iid", {1, 2, o}, 1},             // a slash ends the record
      {"1/7 8\n", "iid", {1, n, o}, 1},               // a slash right after a value
      {"/\n", "iid", {n, n, o}, 1},
      {"1\n2/\n3.5\n", "iid", {1, 2, o}, 2},
      {"+1 -2 -3.5e+2\n", "iid", {1, -2, -350}, 1},
      {"-0 0 -0.\n", "iid", {0, 0, -0.0}, 1},
      {"2147483647 -2147483648 1\n", "iid", {2147483647, -2147483648.0, 1}, 1},
      {"1.5D-3 2e4 .5 5. -.5E1 1d0 7 +8.25d+01\n",
       "dddddddd",
       {1.5e-3, 2e4, 0.5, 5.0, -5.0, 1.0, 7.0, 82.5},
       1},
      {"0.1 1e-320 1.7976931348623157e308\n", "ddd", {0.1, 1e-320, 1.7976931348623157e308}, 1},
      {"\xEF\xBB\xBF"
       "1 2 3.5\n",
       "iid",
       {1, 2, 3.5},
       1},  // byte-order mark of a CSV file
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    RecordReader rd(in, "data.csv");
    Slots s(c.kinds);
    const auto f = s.fields();
    rd.read(f, "the record");
    EXPECT_EQ(s.values(), c.want) << c.input;
    EXPECT_EQ(rd.line_number(), c.last_line) << c.input;
  }
}

// Each read starts on a new line: what follows a record's last value or its slash is skipped.
TEST(RecordReader, EachReadStartsOnANewLine) {
  std::istringstream in("1 2 3\n4 / 5\n6\n7 8\n");
  RecordReader rd(in, "f");
  int a = 0, b = 0, c = 0;
  rd.read({a}, "r1");
  EXPECT_EQ(a, 1);
  rd.read({a, b}, "r2");
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 0);
  rd.read({a, b, c}, "r3");
  EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({6, 7, 8}));
  EXPECT_EQ(rd.line_number(), 4);
}

TEST(RecordReader, HeaderLineAndSkip) {
  std::istringstream in("dt, nt (title: 1 2 3)\r\n0.25 128\n  my file.csv  \r\nlast\n");
  RecordReader rd(in, "in.csv");
  EXPECT_EQ(rd.line_number(), 0);
  rd.header();
  EXPECT_EQ(rd.line_number(), 1);
  double dt = 0;
  int nt = 0;
  rd.read({dt, nt}, "dt, nt");
  EXPECT_EQ(dt, 0.25);
  EXPECT_EQ(nt, 128);
  EXPECT_EQ(rd.line("the file name"), "  my file.csv  ");
  rd.read({}, "an empty record");  // consumes one line
  EXPECT_EQ(rd.line_number(), 4);
  EXPECT_FALSE(rd.skip_line());
  EXPECT_EQ(rd.line_number(), 4);
  EXPECT_EQ(rd.name(), "in.csv");
}

TEST(RecordReader, ErrorsTable) {
  const struct {
    const char* input;
    const char* kinds;
    int line;
    const char* expected;
  } cases[] = {
      {"1.5 2\n", "ii", 1, "expected an integer for value 1 of rec, found \"1.5\""},
      {"1\nabc\n", "ii", 2, "expected an integer for value 2 of rec, found \"abc\""},
      {"1 2e3\n", "ii", 1, "expected an integer for value 2 of rec, found \"2e3\""},
      {"1,,2.\n", "iii", 1, "expected an integer for value 3 of rec, found \"2.\""},
      {"2147483648\n", "i", 1, "expected an integer for value 1 of rec, found \"2147483648\""},
      {"-2147483649\n", "i", 1, "expected an integer for value 1 of rec, found \"-2147483649\""},
      {"--1\n", "i", 1, "expected an integer for value 1 of rec, found \"--1\""},
      {"+\n", "i", 1, "expected an integer for value 1 of rec, found \"+\""},
      {"1 x\n", "id", 1, "expected a real number for value 2 of rec, found \"x\""},
      {"3*1.5\n", "d", 1, "expected a real number for value 1 of rec, found \"3*1.5\""},
      {"1.5.3\n", "d", 1, "expected a real number for value 1 of rec, found \"1.5.3\""},
      {"1e\n", "d", 1, "expected a real number for value 1 of rec, found \"1e\""},
      {"e5\n", "d", 1, "expected a real number for value 1 of rec, found \"e5\""},
      {".\n", "d", 1, "expected a real number for value 1 of rec, found \".\""},
      {"1.5x\n", "d", 1, "expected a real number for value 1 of rec, found \"1.5x\""},
      {"1e400\n", "d", 1, "expected a real number for value 1 of rec, found \"1e400\""},
      {"nan\n", "d", 1, "expected a real number for value 1 of rec, found \"nan\""},
      {"inf\n", "d", 1, "expected a real number for value 1 of rec, found \"inf\""},
      {"0x10\n", "d", 1, "expected a real number for value 1 of rec, found \"0x10\""},
      {"1.5+3\n", "d", 1, "expected a real number for value 1 of rec, found \"1.5+3\""},
      {"1;2\n", "dd", 1, "expected a real number for value 1 of rec, found \"1;2\""},
      {"\"1.5\"\n", "d", 1, "expected a real number for value 1 of rec, found \"\"1.5\"\""},
      {"1 2\n", "iii", 2, "unexpected end of file: expected rec"},
      {"1 2\n\n\n", "iii", 4, "unexpected end of file: expected rec"},
      {"", "i", 1, "unexpected end of file: expected rec"},
      {"1,\n", "ii", 2, "unexpected end of file: expected rec"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    RecordReader rd(in, "data.csv");
    Slots s(c.kinds);
    const auto f = s.fields();
    try {
      rd.read(f, "rec");
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "data.csv");
      EXPECT_EQ(e.line(), c.line) << c.input;
      EXPECT_EQ(e.expected(), c.expected) << c.input;
      EXPECT_EQ(std::string(e.what()),
                "\"data.csv\", line " + std::to_string(c.line) + ": " + c.expected);
    }
    // a failed value leaves its field as it was
    for (size_t k = 0; k < s.kinds.size(); ++k)
      if (s.kinds[k] == 'd') {
        EXPECT_EQ(s.reals[k], kOldReal) << c.input;
      }
  }
}

TEST(RecordReader, PrematureEndOfHeaderAndLine) {
  std::istringstream in("only\n");
  RecordReader rd(in, "f.csv");
  rd.header();
  try {
    rd.header("the layer titles");
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_EQ(e.expected(), "unexpected end of file: expected the layer titles");
  }
  try {
    rd.line("the file name");
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.expected(), "unexpected end of file: expected the file name");
  }
  EXPECT_THROW(rd.header(), InputError);
  EXPECT_FALSE(rd.skip_line());
}

// Input bytes echoed in an error line are shown so that a terminal prints them as text: control
// characters (C0, DEL, C1 in UTF-8), bytes that are not valid UTF-8 and the backslash are
// escaped; printable ASCII and valid UTF-8 pass unchanged.
TEST(ErrorLine, InputBytesAreShownWithControlCharactersEscaped) {
  const struct {
    const char* input;
    const char* shown;
  } cases[] = {
      {"2x", "2x"},
      {"1\x1b[2J\x1b[31m", "1\\x1b[2J\\x1b[31m"},  // clear screen, red
      {"\x07\x7f\x01", "\\x07\\x7f\\x01"},
      {"\xc2\x9bK", "\\xc2\\x9bK"},  // the one-byte CSI of C1 (erase line), in UTF-8
      {"\x9bK", "\\x9bK"},           // and as a raw byte
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xe2\x82", "\\xe2\\x82"},           // a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong form of '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"d\\x", "d\\\\x"},
      {"m\xc3\xa9tres\xe2\x80\xaf\xf0\x9f\x8c\x8d", "m\xc3\xa9tres\xe2\x80\xaf\xf0\x9f\x8c\x8d"},
  };
  for (const auto& c : cases) {
    std::istringstream in(std::string("1, ") + c.input + "\n");
    RecordReader rd(in, "dir/\x1b]0;title\x07\tin.csv");
    Slots s("ii");
    const auto f = s.fields();
    try {
      rd.read(f, "rec");
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("\"dir/\\x1b]0;title\\x07\\tin.csv\", line 1: expected an integer for "
                            "value 2 of rec, found \"") +
                    c.shown + "\"");
    }
  }
}

// The line number of an error is a 64-bit count: a line beyond 2^31 is named as it is.
TEST(ErrorLine, LineNumbersBeyondTwoToThe31) {
  const InputError e("big.csv", 3'000'000'000LL, "a real number");
  EXPECT_EQ(e.line(), 3'000'000'000LL);
  EXPECT_EQ(std::string(e.what()), "\"big.csv\", line 3000000000: a real number");
}

}  // namespace
}  // namespace rudav::io
