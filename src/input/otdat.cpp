// The result file writer: header, three empty lines, one line per point and frequency.
#include "input/otdat.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "core/errors.hpp"
#include "io/fixed_format.hpp"

namespace rudav {

namespace {

// The complex conjugate, with a zero imaginary part kept as +0 so that it prints unsigned.
cplx conjz(cplx v) {
  return {v.real(), 0.0 - v.imag()};
}

// Replaces the written spectra by their complex conjugates.
void conjug(const Model& m, ResultTables& r) {
  for (int p = 1; p <= m.obs.NOB; ++p) {
    for (int k = m.freqf.nom1; k <= m.freqf.NOM + 1; ++k) {
      r.gx(k, p) = conjz(r.gx(k, p));
      r.gy(k, p) = conjz(r.gy(k, p));
      r.gz(k, p) = conjz(r.gz(k, p));
    }
  }
}

// The number of spectrum values (real and imaginary parts) that are not finite numbers, and
// the first point and frequency number holding one (0, 0 when there is none).
struct Nonfinite {
  long count = 0;
  int point = 0, freq = 0;
};
Nonfinite nonfinite(const Model& m, const ResultTables& r) {
  Nonfinite n;
  const auto bad = [](cplx v) { return !std::isfinite(v.real()) + !std::isfinite(v.imag()); };
  for (int p = 1; p <= m.obs.NOB; ++p) {
    for (int k = m.freqf.nom1; k <= m.freqf.NOM + 1; ++k) {
      const int b = bad(r.gx(k, p)) + bad(r.gy(k, p)) + bad(r.gz(k, p));
      if (b > 0 && n.count == 0) n.point = p, n.freq = k;
      n.count += b;
    }
  }
  return n;
}

}  // namespace

void otdat(const Model& m, ResultTables& r, std::ostream& out) {
  const Freqf& f = m.freqf;
  if (m.sign.isgn == 1) conjug(m, r);
  out << io::fmt("(1X,F10.6,2I10,F10.7)", {f.dOM, f.nom1, f.NOM, f.omi}) << '\n';
  out << io::fmt("(1X,I10,/,/,/)", {m.obs.NOB}) << '\n';
  for (int p = 1; p <= m.obs.NOB; ++p) {
    for (int k = f.nom1; k <= f.NOM + 1; ++k) {
      const cplx x = r.gx(k, p), y = r.gy(k, p), z = r.gz(k, p);
      out << io::fmt("(1X,6E12.5)", {x.real(), x.imag(), y.real(), y.imag(), z.real(), z.imag()})
          << '\n';
    }
  }
}

std::string otdat(const Model& m, ResultTables& r, const std::filesystem::path& path) {
  // Spectra that overflowed (input values far out of range) make no result: the run fails and
  // the previous result file, which its description file still matches, stays as it was.
  if (const Nonfinite n = nonfinite(m, r); n.count > 0)
    throw InputError(path.string(), 0,
                     std::to_string(n.count) +
                         " spectrum values are not finite numbers, the first at point " +
                         std::to_string(n.point) + ", frequency number " + std::to_string(n.freq) +
                         " (an input value far out of range?); the file is not written");
  std::ostringstream text;
  otdat(m, r, text);
  // A string stream that could not grow (no memory) holds a cut text and says so only here.
  if (!text)
    throw WriteError(path.string(), 0,
                     "the text of the result file could not be formed: not enough memory; the "
                     "file is not written");
  return std::move(text).str();
}

}  // namespace rudav
