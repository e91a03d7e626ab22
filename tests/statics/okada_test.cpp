// The half-space dislocation formulas of the tests against published DC3D output.
#include "okada.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rudav {
namespace {

// A minimal JSON value: number, string, array or object (enough for the reference table).
struct Json {
  enum Kind { Num, Str, Arr, Obj, Nul } kind = Nul;
  double num = 0;
  std::string str;
  std::vector<Json> arr;
  std::map<std::string, Json> obj;
  // Looks up with at(), so a missing key throws std::out_of_range and fails the test instead of
  // yielding an empty value.
  const Json& operator[](const std::string& k) const { return obj.at(k); }
  bool has(const std::string& k) const { return obj.count(k) != 0; }
};

// A recursive-descent reader with one cursor: each call of value() starts at i and leaves i just
// past what it read. It keeps a reference, so the text has to outlive it, and it expects
// well-formed input.
struct Parser {
  const std::string& s;
  std::size_t i = 0;
  void ws() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  Json value() {
    ws();
    Json v;
    if (s[i] == '{') {
      v.kind = Json::Obj;
      ++i;
      ws();
      if (s[i] == '}') return ++i, v;
      for (;;) {
        ws();
        const std::string key = value().str;
        ws();
        ++i;  // ':'
        v.obj[key] = value();
        ws();
        if (s[i++] == '}') return v;
      }
    }
    if (s[i] == '[') {
      v.kind = Json::Arr;
      ++i;
      ws();
      if (s[i] == ']') return ++i, v;
      for (;;) {
        v.arr.push_back(value());
        ws();
        if (s[i++] == ']') return v;
      }
    }
    if (s[i] == '"') {
      v.kind = Json::Str;
      // The string ends at the next quote; backslash escapes are not interpreted.
      const std::size_t e = s.find('"', i + 1);
      v.str = s.substr(i + 1, e - i - 1);
      i = e + 1;
      return v;
    }
    if (s.compare(i, 4, "null") == 0) return i += 4, v;
    v.kind = Json::Num;
    std::size_t n = 0;
    // stod stops at the first character that is not part of the number and reports the length in
    // n. The 40-character window avoids copying the rest of the text for each number.
    v.num = std::stod(s.substr(i, 40), &n);
    i += n;
    return v;
  }
};

// A file that cannot be opened gives empty text, on which stod throws std::invalid_argument.
Json load(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  Parser p{text};
  return p.value();
}

// opts overrides the shared setup for one row; keys other than the four tested below have no
// effect.
okada::Fault setup(const Json& j, const Json& opts) {
  okada::Fault f;
  f.alpha = j["alpha"].num;
  f.depth = j["depth"].num;
  f.dip = j["dip"].num;
  f.al1 = j["al1"].num;
  f.al2 = j["al2"].num;
  f.aw1 = j["aw1"].num;
  f.aw2 = j["aw2"].num;
  for (int i = 0; i < 3; ++i) f.disl[static_cast<std::size_t>(i)] = j["disl"].arr[i].num;
  for (const auto& [k, v] : opts.obj) {
    if (k == "dip") f.dip = v.num;
    if (k == "depth") f.depth = v.num;
    if (k == "aw1") f.aw1 = v.num;
    if (k == "aw2") f.aw2 = v.num;
  }
  return f;
}

TEST(Okada, PublishedDisplacements) {
  const Json j = load(std::string(RUDAV_FIXTURES) + "/statics/data/okada_dc3d_check.json");
  ASSERT_EQ(j.kind, Json::Obj);
  const Json& rows = j["rows"];
  // Without rows the loop would compare nothing and still pass.
  ASSERT_FALSE(rows.arr.empty());
  for (const Json& row : rows.arr) {
    const okada::Fault f = setup(j["setup"], row["opts"]);
    const auto& pt = row["point"].arr;
    bool ok = false;
    const auto u = okada::dc3d(f, pt[0].num, pt[1].num, pt[2].num, ok);
    ASSERT_TRUE(ok);
    for (int c = 0; c < 3; ++c) {
      const double ref = row["values"].arr[static_cast<std::size_t>(c)].num;
      // The tolerance is absolute near zero and relative for large values: a reference of 0.01
      // allows 1.01e-7.
      EXPECT_NEAR(u[static_cast<std::size_t>(c)], ref, 1e-7 * (1 + std::fabs(ref)))
          << "point " << pt[0].num << "," << pt[1].num << "," << pt[2].num << " comp " << c;
    }
  }
  for (const Json& row : j["singular"].arr) {
    const okada::Fault f = setup(j["setup"], row["opts"]);
    const auto& pt = row["point"].arr;
    // Starts as the opposite of the expected result, so dc3d has to set it.
    bool ok = true;
    okada::dc3d(f, pt[0].num, pt[1].num, pt[2].num, ok);
    EXPECT_FALSE(ok) << pt[0].num << "," << pt[1].num << "," << pt[2].num;
  }
}

}  // namespace
}  // namespace rudav
