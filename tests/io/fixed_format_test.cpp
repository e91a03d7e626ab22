// The fixed-format writer against the reference table of formats, values and lines, and the
// rules the table does not reach (reversion details, escaped quotes, bad formats, threads).
#include "io/fixed_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rudav::io {
namespace {

// A JSON value, just enough for the reference table: numbers keep their text.
struct Json {
  enum Kind { Null, Bool, Num, Str, Arr, Obj } kind = Null;
  std::string text;  // number text or string contents
  std::vector<Json> items;
  std::map<std::string, Json> members;
  const Json& operator[](const std::string& k) const { return members.at(k); }
};

// Reads JSON text (objects, arrays, strings with simple escapes, numbers, literals).
class JsonReader {
 public:
  explicit JsonReader(std::string s) : s_(std::move(s)) {}
  Json value() {
    ws();
    Json j;
    const char c = s_.at(p_);
    if (c == '{') {
      j.kind = Json::Obj;
      ++p_;
      while (ws(), s_.at(p_) != '}') {
        const std::string k = string();
        ws();
        expect(':');
        j.members[k] = value();
        ws();
        if (s_.at(p_) == ',') ++p_;
      }
      ++p_;
    } else if (c == '[') {
      j.kind = Json::Arr;
      ++p_;
      while (ws(), s_.at(p_) != ']') {
        j.items.push_back(value());
        ws();
        if (s_.at(p_) == ',') ++p_;
      }
      ++p_;
    } else if (c == '"') {
      j.kind = Json::Str;
      j.text = string();
    } else if (c == 't' || c == 'f' || c == 'n') {
      j.kind = c == 'n' ? Json::Null : Json::Bool;
      j.text = c == 't' ? "true" : c == 'f' ? "false" : "null";
      p_ += j.text.size();
    } else {
      j.kind = Json::Num;
      while (p_ < s_.size() && std::string("+-.0123456789eE").find(s_[p_]) != std::string::npos)
        j.text += s_[p_++];
      if (j.text.empty()) throw std::runtime_error("bad JSON at " + std::to_string(p_));
    }
    return j;
  }

 private:
  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      char c = s_.at(p_++);
      if (c == '"') return out;
      if (c == '\\') {
        c = s_.at(p_++);
        if (c == 'n')
          c = '\n';
        else if (c == 't')
          c = '\t';
        else if (c == 'u') {
          const int code = std::stoi(s_.substr(p_, 4), nullptr, 16);
          p_ += 4;
          if (code > 127) throw std::runtime_error("non-ASCII escape in JSON");
          c = static_cast<char>(code);
        }
      }
      out += c;
    }
  }
  void expect(char c) {
    if (s_.at(p_++) != c) throw std::runtime_error(std::string("JSON: expected ") + c);
  }
  void ws() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  std::string s_;
  size_t p_ = 0;
};

// A JSON number without '.', 'e' or 'E' is an integer value, any other a real value.
FVal to_fval(const Json& n) {
  if (n.text.find_first_of(".eE") == std::string::npos) return FVal(std::stol(n.text));
  return FVal(std::stod(n.text));
}

std::string joined(const Json& lines) {
  std::string s;
  for (size_t k = 0; k < lines.items.size(); ++k) s += (k ? "\n" : "") + lines.items[k].text;
  return s;
}

TEST(FixedFormat, EveryReferenceCase) {
  std::ifstream in(RUDAV_FIXTURES "/io/data/fixed_format_cases.json");
  ASSERT_TRUE(in) << "missing reference table";
  std::stringstream ss;
  ss << in.rdbuf();
  const Json root = JsonReader(ss.str()).value();
  const Json& cases = root["cases"];
  ASSERT_GT(cases.items.size(), 600u);
  int failed = 0;
  for (const Json& c : cases.items) {
    std::vector<FVal> vals;
    for (const Json& v : c["values"].items) vals.push_back(to_fval(v));
    const std::string got = fmt(c["format"].text, vals);
    const std::string want = joined(c["lines"]);
    if (got != want) ++failed;
    EXPECT_EQ(got, want) << "format " << c["format"].text;
  }
  EXPECT_EQ(failed, 0);
}

struct Case {
  const char* format;
  std::vector<FVal> values;
  const char* text;
};

// Rules beyond the reference table, each case one rule.
TEST(FixedFormat, RulesTable) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      // a doubled quote inside a quoted piece is one quote; double quotes delimit too
      {"('it''s',I2)", {5}, "it's 5"},
      {"(\"say \"\"hi\"\"\",I2)", {5}, "say \"hi\" 5"},
      // blanks inside the format text and lower-case letters are accepted
      {"( 1x , i3 , f6.2 )", {7, 1.5}, "   7  1.50"},
      // X without a count is one blank; a repeated slash gives empty lines
      {"(X,I1,3/,I1)", {1, 2}, " 1\n\n\n2"},
      // no values: literal text, blanks and line ends before the first field are written
      {"(/,' A',2X,I3,' B')", {}, "\n A  "},
      {"(' only text')", {}, " only text"},
      // values run out inside a repeated group: the text before the next field still comes
      {"(I2,3(':',I2))", {1, 2}, " 1: 2:"},
      // reversion to the last top-level group with its repeat count, on a new line
      {"(' H',I2,2(' [',I1,']'))", {1, 2, 3, 4, 5, 6, 7}, " H 1 [2] [3]\n [4] [5]\n [6] [7]"},
      // reversion with no group restarts the whole format; values ending exactly at the end
      {"(' A',I2)", {1, 2}, " A 1\n A 2"},
      {"(2I3)", {1, 2, 3, 4}, "  1  2\n  3  4"},
      // nested groups
      {"(2(I1,2(',',I1)),'|')", {1, 2, 3, 4, 5, 6}, "1,2,34,5,6|"},
      // a format without fields ignores values instead of looping
      {"('x')", {1, 2}, "x"},
      // an integer in a real field and a real in an integer field (nearest integer)
      {"(F6.2,E10.3,I4,I4)", {3, 250, 2.6, -2.5}, "  3.00 0.250E+03   3  -3"},
      {"(I4)", {std::nan("")}, "****"},
      // F with no decimals keeps the point; negative zero and values rounding to zero lose the
      // sign; the optional zero is dropped only when the field would overflow
      {"(F4.0,F4.0,F5.1,F4.2,F3.2,F5.2)",
       {2.5, -0.4, -0.0, 0.5, -0.004, -0.5},
       "  2.  0.  0.00.50.00-0.50"},
      {"(F3.1,F4.2)", {-0.5, -0.25}, "-.5-.25"},
      // E: negative zero without a sign; optional zero dropped; the smallest denormal
      {"(E10.3,E9.3,E9.3,E8.3,E12.4)",
       {-0.0, 0.5, -0.5, -0.5, 4.9e-324},
       " 0.000E+000.500E+00-.500E+00********  0.4941-323"},
      // infinities and undefined values
      {"(F9.2,F9.2,F3.1,E10.3)", {inf, -inf, inf, std::nan("")}, " Infinity-InfinityInf       NaN"},
      // the largest doubles: asterisks in F, a three-digit exponent in E
      {"(F12.2,E12.4)", {1.7e308, -1.7e308}, "************ -0.1700+309"},
      // exact decimal rounding of the binary value: 0.125 is exact (ties to even by the C
      // library, so ties go to even), 2.675 is below its decimal text, 1.0000005 above
      {"(F5.2,F5.2,F10.6)", {0.125, 2.675, 1.0000005}, " 0.12 2.67  1.000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmt(c.format, c.values), c.text) << c.format;
}

TEST(FixedFormat, MalformedFormatsAreProgramFaults) {
  for (const char* f :
       {"I5", "(I5", "(I5))", "(Q5)", "(F8)", "(E10.0)", "(I0)", "(0I5)", "('open)", "(F8.x)"})
    EXPECT_THROW(fmt(f, {1}), std::logic_error) << f;
}

TEST(FixedFormat, LongTableThroughRepeatingFormat) {
  std::vector<FVal> xs;
  for (int k = 0; k < 25; ++k) xs.emplace_back(static_cast<double>(k));
  const std::string s = fmt("(10F7.1)", xs);
  // 25 values in lines of 10: three lines, the last of five fields
  ASSERT_EQ(std::count(s.begin(), s.end(), '\n'), 2);
  EXPECT_EQ(s.substr(s.rfind('\n') + 1), "   20.0   21.0   22.0   23.0   24.0");
}

TEST(FixedFormat, CacheIsSafeUnderConcurrentUse) {
  // Many threads format through new and cached formats at once; every result must be right.
  std::vector<std::thread> ts;
  std::vector<int> bad(8, 0);
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([t, &bad] {
      for (int k = 0; k < 2000; ++k) {
        const std::string f = "(I" + std::to_string(4 + (k + t) % 40) + ")";
        const std::string s = fmt(f, {k});
        const std::string want = std::to_string(k);
        if (s.size() != static_cast<size_t>(4 + (k + t) % 40) ||
            s.substr(s.size() - want.size()) != want)
          ++bad[t];
      }
    });
  for (auto& th : ts) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace rudav::io
