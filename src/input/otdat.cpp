// The result file writer: header, three empty lines, one line per point and frequency.
#include "input/otdat.hpp"

#include <cmath>
#include <fstream>
#include <string>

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

// The number of spectrum values (real and imaginary parts) that are not finite numbers.
long nonfinite(const Model& m, const ResultTables& r) {
  long n = 0;
  const auto count = [&n](cplx v) { n += !std::isfinite(v.real()) + !std::isfinite(v.imag()); };
  for (int p = 1; p <= m.obs.NOB; ++p) {
    for (int k = m.freqf.nom1; k <= m.freqf.NOM + 1; ++k) {
      count(r.gx(k, p));
      count(r.gy(k, p));
      count(r.gz(k, p));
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

void otdat(const Model& m, ResultTables& r, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) throw InputError(path.string(), 0, "the result file cannot be created");
  otdat(m, r, out);
  out.close();
  if (!out) throw InputError(path.string(), 0, "the result file could not be written completely");
  // Spectra that overflowed (input values far out of range) are kept in the file as written,
  // but the run does not count as a success.
  if (const long n = nonfinite(m, r); n > 0)
    throw InputError(path.string(), 0,
                     std::to_string(n) +
                         " spectrum values are not finite numbers (an input value "
                         "far out of range?); the file holds them as written");
}

}  // namespace rudav
