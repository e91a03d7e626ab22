// Steps shared by the tabulating routines: finer grid, headers, slip rows and spectrum table.
#include "source/tabproc.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "io/checked_file.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"

namespace rudav::tab {

void header(Log& log, std::string_view name) {
  // The routine's title, first in the check file, then on the console.
  const std::string title = (io::Free("From SUBROUTINE ") << name << ":").str();
  log.both("");
  log.both("");
  log.both(title);
}

Grid grid(const Model& m, Log& log, std::string_view label, bool console) {
  // Finer grid from dt, fdt, nt and NOM; a ratio too large for an integer is clamped.
  const double dt = m.dtntsm.dt, fdt = m.finerdt.fdt;
  const int nt = m.ntime.nt, nom = m.freqf.NOM;
  Grid g;
  const double q = dt / fdt;
  g.nn = (q >= static_cast<double>(INT_MAX) || std::isnan(q)) ? INT_MAX
         : (q <= static_cast<double>(INT_MIN))                ? INT_MIN
                                                              : static_cast<long>(q);
  g.ntn = static_cast<long>(nt) * g.nn;
  g.dur = static_cast<double>(g.ntn) * fdt;
  g.nomn = static_cast<long>(nom) * g.nn;
  g.nfast = 2 * g.nomn;
  const std::string lines[4] = {
      (io::Free(" nN(=dt/dtN), dur=") << g.nn << g.dur).str(),
      (io::Free(" dtN,ntN (") << label << ") =" << fdt << g.ntn).str(),
      (io::Free(" dt,nt   (original)            =") << dt << nt).str(),
      (io::Free(" nom,nomN                      =") << nom << g.nomn).str()};
  for (const auto& s : lines) {
    if (console)
      log.both(s);
    else
      log.chk(s);
  }
  return g;
}

void check_samples(Log& log, std::string_view name, const Grid& g, long cap, long shown) {
  // More samples than the table holds, or none at all, cannot be tabulated: stop the run.
  std::string why;
  if (g.ntn > cap) {
    why = "ntN > " + std::to_string(shown) + " !";
  } else if (g.ntn < 1) {
    why = "ntN < 1 !";
  } else {
    return;
  }
  log.both(io::Free("from ") << name << ": " + why);
  log.flush();
  throw RunStop{"from " + std::string(name) + ": " + why};
}

void TableFile::close() {
  io::close_checked(f_, path_, "table", at_);
}

TableFile open_table(Log& log, const TabOut& out, std::string_view file, std::string_view head) {
  // The table goes to the output directory (the working directory, through the run's file
  // set, when none is given).
  const std::filesystem::path path =
      out.dir.empty() ? std::filesystem::path(file) : std::filesystem::path(out.dir) / file;
  const std::filesystem::path at = out.dir.empty() ? log.out(path) : path;
  TableFile f(path, at, io::open_checked(path, "table", at));
  f.out() << io::Free(head).str() << '\n';
  return f;
}

void slip_row(TableFile& f, double t, double v, double d, double a) {
  // Time in F8.4, then velocity, slip and acceleration after commas in F15.7.
  f.out() << io::fmt("(F8.4,3(',',F15.7))", {t, v, d, a}) << '\n';
}

namespace {

// Stops the run when the transform length does not fit svf.
void check_nfast(Log& log, std::string_view name, long nfast) {
  if (nfast <= kMaxSpectrum - 1) return;
  log.both(io::Free("from ") << name << ": nfast > 32770 !");
  log.flush();
  throw RunStop{"from " + std::string(name) + ": nfast > 32770 !"};
}

// True when the transform of length nfast gives the spectrum at the run's frequencies
// (k-1)*dOM: nfast a power of two and nfast*fdt equal to the record length nt*dt.
bool on_run_grid(const Model& m, long nfast) {
  if (nfast < 1 || (nfast & (nfast - 1)) != 0) return false;
  const double span = static_cast<double>(nfast) * m.finerdt.fdt;
  const double rec = m.ntime.nt * m.dtntsm.dt;
  return std::fabs(span - rec) <= 1e-9 * std::fabs(rec);
}

// svf(1..rows) by the transform of the samples padded with zeros to nfast, conjugated into
// the exp(+i w t) convention and scaled by fdt.
void by_transform(Slipvel& sv, std::span<const double> v, long ntn, long nfast, double fdt,
                  int rows) {
  const long nfill = std::min(ntn, nfast);
  for (long i = 1; i <= nfill; ++i)
    sv.svf(static_cast<int>(i)) = v[static_cast<std::size_t>(i - 1)];
  const int n = static_cast<int>(nfast);
  dwvfast(n, std::span<cplx>(sv.svf.data(), static_cast<std::size_t>(n)), -1);
  for (int k = 1; k <= rows; ++k) sv.svf(k) = std::conj(sv.svf(k)) * fdt;
}

// svf(k) = fdt * sum_i v_i exp(+i w t_i), t_i = i*fdt, at w = (k-1)*dom, k = 1..rows: the
// spectrum at the run's frequencies when the transform grid does not hold them. The phase
// factor advances by one rotation per sample and is recomputed exactly every 64 samples.
void by_direct_sum(Slipvel& sv, std::span<const double> v, long ntn, double fdt, double dom,
                   int rows) {
  constexpr long kExact = 64;
  for (int k = 1; k <= rows; ++k) {
    const double th = (k - 1) * dom * fdt;
    const cplx step = std::polar(1.0, th);
    cplx s = 0, z = 1;
    for (long i = 0; i < ntn; ++i) {
      if (i % kExact == 0) z = std::polar(1.0, th * static_cast<double>(i));
      s += v[static_cast<std::size_t>(i)] * z;
      z *= step;
    }
    sv.svf(k) = s * fdt;
  }
}

}  // namespace

void unit_area(const Model& m, Log& log, std::string_view name, const Grid& g,
               std::span<double> v) {
  // Divides the samples by their area fdt*sum v_i, so that the sampled slip is exactly 1.
  if (m.legacy_spectra) return;  // the replaced program transformed the samples as they came
  const std::size_t n = static_cast<std::size_t>(g.ntn);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += v[i];
  const double area = sum * m.finerdt.fdt;
  if (!(area > 0) || !std::isfinite(area)) {
    log.both(io::Free("from ") << name << ": the sampled slip velocity has no positive area !");
    log.flush();
    throw RunStop{"from " + std::string(name) + ": the sampled slip velocity has no positive area"};
  }
  for (std::size_t i = 0; i < n; ++i) v[i] /= area;
}

namespace {

// svf(1..rows) = fdt * sum_i v_i exp(+i w t_i) at w = (k-1)*dOM, zero beyond.
void fill_spectrum(Model& m, const Grid& g, std::span<const double> v, int rows) {
  for (int k = 1; k <= kMaxSpectrum; ++k) m.slipvel.svf(k) = 0;
  const double fdt = m.finerdt.fdt;
  if (on_run_grid(m, g.nfast))
    by_transform(m.slipvel, v, g.ntn, g.nfast, fdt, rows);
  else
    by_direct_sum(m.slipvel, v, g.ntn, fdt, m.freqf.dOM, rows);
}

}  // namespace

void spectrum(Model& m, Log& log, const TabOut& out, std::string_view name, std::string_view file,
              const Grid& g, std::span<const double> v, double twopi) {
  // The real-frequency spectrum for the spectrum table, then (unless the replaced program's
  // definition is asked for) the damped spectrum at (k-1)*dOM + i*omi into svf, the transform
  // of the samples times exp(-omi*t_i).
  check_nfast(log, name, g.nfast);
  const int rows = static_cast<int>(g.nomn) + 1;
  const double fdt = m.finerdt.fdt, dom = m.freqf.dOM;
  fill_spectrum(m, g, v, rows);

  TableFile f = open_table(log, out, file, "freq(Hz),abs(vel),abs(acc)");
  for (int k = 1; k <= rows; ++k) {
    const double omega = (k - 1) * dom;
    const double amp = std::abs(m.slipvel.svf(k));
    f.out() << io::fmt("(F8.4,3(',',E12.4))", {omega / twopi, amp, amp * omega}) << '\n';
  }
  f.close();
  if (m.legacy_spectra) return;
  std::vector<double> damped(static_cast<std::size_t>(g.ntn));
  for (std::size_t i = 0; i < damped.size(); ++i)
    damped[i] = v[i] * std::exp(-m.freqf.omi * fdt * static_cast<double>(i));
  fill_spectrum(m, g, damped, rows);
}

}  // namespace rudav::tab
