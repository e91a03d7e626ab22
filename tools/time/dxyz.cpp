// Reading and writing the result file "quendal.dxyz".
#include "dxyz.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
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

// The lines of a result file held in memory, with their numbers.
struct Cursor {
  Cursor(std::string_view t, const std::string& n) : text(t), name(n) {}
  std::string_view text;
  const std::string& name;
  size_t at = 0;
  long lineno = 0;

  // Reads the next line (without its line end); premature end is an input error.
  std::string_view next(std::string_view what) {
    if (at >= text.size())
      throw InputError(name, lineno + 1, "unexpected end of file: expected " + std::string(what));
    const size_t nl = text.find('\n', at);
    std::string_view l = text.substr(at, nl == std::string_view::npos ? nl : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineno;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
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

// A real field of an F or E edit: also the forms 0.12346+100 (no letter) and 1.0D+00; a value
// that is not a finite number (NaN, Inf, out of range) is an error.
double to_real(const Cursor& c, std::string_view f, const char* what) {
  char s[48];
  if (f.empty() || f.size() >= sizeof s - 1)
    c.fail(std::string("expected a real for ") + what + ", found \"" + std::string(f) + "\"");
  if (f.find('*') != std::string_view::npos)
    c.fail(std::string("a field of asterisks (value too wide for its field) for ") + what);
  size_t n = 0;
  bool letter = false;
  for (char ch : f) {
    if (ch == 'D' || ch == 'd') ch = 'E';
    letter = letter || ch == 'E' || ch == 'e';
    s[n++] = ch;
  }
  if (!letter) {
    const size_t e = f.find_last_of("+-");
    if (e != std::string_view::npos && e > 0 && f[e - 1] >= '0' && f[e - 1] <= '9') {
      std::memmove(s + e + 1, s + e, n - e);
      s[e] = 'E';
      ++n;
    }
  }
  double v = 0;
  const char* b = s[0] == '+' ? s + 1 : s;
  auto [p, ec] = std::from_chars(b, s + n, v);
  if (ec != std::errc{} || p != s + n || !std::isfinite(v))
    c.fail(std::string("expected a finite real for ") + what + ", found \"" + std::string(f) +
           "\"");
  return v;
}

// True when the rest of the text holds nothing but blanks and line ends.
bool blank(std::string_view rest) {
  return rest.find_first_not_of(" \r\n") == std::string_view::npos;
}

// Checks, before anything is allocated, that the text from `c.at` on holds exactly the
// NOB*(NOM+1) complete lines the header calls for (trailing empty lines aside).
void chklines(const Cursor& c, const Dxyz& d) {
  const std::string_view rest = c.text.substr(c.at);
  const long long want = static_cast<long long>(d.NOB) * (static_cast<long long>(d.NOM) + 1);
  const std::string counts = "the NOB*(NOM+1) = " + std::to_string(want) +
                             " lines of spectra the header calls for (NOB " +
                             std::to_string(d.NOB) + ", NOM " + std::to_string(d.NOM) + ")";
  long long have = 0;
  for (size_t at = 0; at < rest.size();) {
    const size_t nl = rest.find('\n', at);
    if (nl == std::string_view::npos)
      throw InputError(c.name, c.lineno + have + 1,
                       "the file ends inside this line (it has no line end): the file is cut; "
                       "expected " +
                           counts);
    // Empty lines count where text follows them (there they fail as lines of spectra).
    if (!blank(rest.substr(at, nl - at)) || !blank(rest.substr(nl))) ++have;
    at = nl + 1;
  }
  if (have < want)
    throw InputError(c.name, c.lineno + have + 1,
                     "unexpected end of file after " + std::to_string(have) + " of " + counts +
                         ": the file is cut or its header does not match the data");
  if (have > want)
    throw InputError(c.name, c.lineno + want + 1,
                     "the file goes on after " + counts + ": the header does not match the data");
}

}  // namespace

Dxyz rddxyz(std::string_view text, const std::string& name) {
  // Reads the header lines by columns, checks the number of lines against them, then reads
  // NOB*(NOM+1) lines of six fields, all of the first line's width.
  Cursor c(text, name);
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
  chklines(c, d);
  d.resize();
  const long first = c.lineno + 1;
  size_t width = 0;
  for (int p = 1; p <= d.NOB; ++p) {
    for (int k = 1; k <= d.NOM + 1; ++k) {
      std::string_view s = c.next("a line of spectra");
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      if (width == 0 && s.size() >= 7 && (s.size() - 1) % 6 == 0) width = (s.size() - 1) / 6;
      if (width == 0 || s.size() != 1 + 6 * width)
        c.fail("expected one blank and six fields of equal width" +
               (width == 0 ? std::string()
                           : " (" + std::to_string(1 + 6 * width) + " columns, as on line " +
                                 std::to_string(first) + "), found " + std::to_string(s.size()) +
                                 " columns"));
      double v[6];
      for (size_t i = 0; i < 6; ++i)
        v[i] = to_real(c, column(s, 1 + i * width, width), "a spectrum value");
      for (int comp = 0; comp < 3; ++comp) d.at(comp, k, p) = {v[2 * comp], v[2 * comp + 1]};
    }
  }
  return d;
}

Dxyz rddxyz(std::istream& in, const std::string& name) {
  std::ostringstream text;
  text << in.rdbuf();
  return rddxyz(text.view(), name);
}

std::string slurp(const std::filesystem::path& path, const std::string& what,
                  std::uintmax_t limit) {
  // Reads the whole file in pieces, never more than the limit; a missing file or a folder is
  // an input error.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw InputError(path.string(), 0, "is a folder, not a " + what);
  const auto too_large = [&] {
    return InputError(path.string(), 0,
                      "the file is larger than any " + what + " (at most " + std::to_string(limit) +
                          " bytes); is it the right file?");
  };
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > limit &&
      !ec)
    throw too_large();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path.string(), 0, "the " + what + " cannot be opened");
  std::string text;
  try {
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
      if (text.size() + static_cast<std::size_t>(in.gcount()) > limit) throw too_large();
      text.append(piece, static_cast<std::size_t>(in.gcount()));
    }
  } catch (const std::bad_alloc&) {
    throw WriteError(path.string(), 0, "not enough memory to read the " + what);
  }
  if (in.bad()) throw InputError(path.string(), 0, "the " + what + " cannot be read");
  return text;
}

Dxyz rddxyz(const std::filesystem::path& path) {
  return rddxyz(slurp(path, "result file", kMaxResultBytes), path.string());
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
