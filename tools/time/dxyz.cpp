// Reading and writing the result file "quendal.dxyz".
#include "dxyz.hpp"

#include <charconv>
#include <fstream>
#include <istream>
#include <ostream>
#include <string_view>

#include "core/errors.hpp"
#include "io/fixed_format.hpp"

namespace rudav::timeh {

void Dxyz::resize() {
  // Sizes the three tables for NOB points and NOM+1 frequencies, filled with zeros.
  const size_t n = static_cast<size_t>(NOB) * static_cast<size_t>(NOM + 1);
  for (auto& t : g) t.assign(n, cplx{});
}

namespace {

// Reads the field "columns [from, from+width)" of a fixed-format line (blank when short).
std::string_view column(std::string_view line, size_t from, size_t width) {
  if (from >= line.size()) return {};
  std::string_view f = line.substr(from, width);
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

struct Cursor {
  Cursor(std::istream& i, const std::string& n) : in(i), name(n) {}
  std::istream& in;
  const std::string& name;
  int lineno = 0;
  std::string line;

  // Reads the next line (without its CR); premature end is an input error.
  std::string_view next(std::string_view what) {
    if (!std::getline(in, line))
      throw InputError(name, lineno + 1, "unexpected end of file: expected " + std::string(what));
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  [[noreturn]] void fail(const std::string& what) const { throw InputError(name, lineno, what); }
};

int to_int(const Cursor& c, std::string_view f, const char* what) {
  int v = 0;
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  if (f.empty() || ec != std::errc{} || p != f.data() + f.size())
    c.fail(std::string("expected an integer for ") + what + ", found \"" + std::string(f) + "\"");
  return v;
}

// A real field of an F or E edit: also the forms 0.12346+100 (no letter) and 1.0D+00.
double to_real(const Cursor& c, std::string_view f, const char* what) {
  std::string s(f);
  if (s.find('*') != std::string::npos)
    c.fail(std::string("a field of asterisks (value too wide for its field) for ") + what);
  for (char& ch : s)
    if (ch == 'D' || ch == 'd') ch = 'E';
  if (s.find_first_of("Ee") == std::string::npos) {
    const size_t e = s.find_last_of("+-");
    if (e != std::string::npos && e > 0 && s[e - 1] >= '0' && s[e - 1] <= '9') s.insert(e, "E");
  }
  double v = 0;
  const char* b = s.data();
  const char* end = b + s.size();
  if (!s.empty() && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, end, v);
  if (s.empty() || ec != std::errc{} || p != end)
    c.fail(std::string("expected a real for ") + what + ", found \"" + std::string(f) + "\"");
  return v;
}

}  // namespace

Dxyz rddxyz(std::istream& in, const std::string& name) {
  // Reads the header lines by columns, then NOB*(NOM+1) lines of six fields.
  Cursor c(in, name);
  Dxyz d;
  std::string_view l = c.next("the header line dOM, nom1, NOM, omi");
  d.dOM = to_real(c, column(l, 1, 10), "dOM");
  d.nom1 = to_int(c, column(l, 11, 10), "nom1");
  d.NOM = to_int(c, column(l, 21, 10), "NOM");
  d.omi = to_real(c, column(l, 31, 10), "omi");
  if (d.nom1 != 1) c.fail("nom1 must be 1 (the spectra must start at zero frequency)");
  if (d.NOM < 1) c.fail("NOM must be at least 1");
  if (!(d.dOM > 0)) c.fail("dOM must be positive");
  l = c.next("the number of observation points");
  d.NOB = to_int(c, column(l, 1, 10), "NOB");
  if (d.NOB < 1) c.fail("NOB must be at least 1");
  for (int i = 0; i < 3; ++i) c.next("an empty line");
  d.resize();
  for (int p = 1; p <= d.NOB; ++p) {
    for (int k = 1; k <= d.NOM + 1; ++k) {
      std::string_view s = c.next("a line of spectra");
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      if (s.size() < 7 || (s.size() - 1) % 6 != 0)
        c.fail("expected one blank and six fields of equal width");
      const size_t w = (s.size() - 1) / 6;
      double v[6];
      for (size_t i = 0; i < 6; ++i) v[i] = to_real(c, column(s, 1 + i * w, w), "a spectrum value");
      for (int comp = 0; comp < 3; ++comp) d.at(comp, k, p) = {v[2 * comp], v[2 * comp + 1]};
    }
  }
  return d;
}

Dxyz rddxyz(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw InputError(path.string(), 0, "the result file cannot be opened");
  return rddxyz(in, path.string());
}

void wrdxyz(std::ostream& out, const Dxyz& d, int digits) {
  // Header, three empty lines, one line per point and frequency with Ew.d fields.
  const std::string line_fmt =
      "(1X,6E" + std::to_string(digits + 7) + "." + std::to_string(digits) + ")";
  out << io::fmt("(1X,F10.6,2I10,F10.7)", {d.dOM, d.nom1, d.NOM, d.omi}) << '\n';
  out << io::fmt("(1X,I10,/,/,/)", {d.NOB}) << '\n';
  for (int p = 1; p <= d.NOB; ++p) {
    for (int k = 1; k <= d.NOM + 1; ++k) {
      const cplx x = d.at(0, k, p), y = d.at(1, k, p), z = d.at(2, k, p);
      out << io::fmt(line_fmt, {x.real(), x.imag(), y.real(), y.imag(), z.real(), z.imag()})
          << '\n';
    }
  }
}

}  // namespace rudav::timeh
