// Steps shared by the tabulating routines: finer grid, headers, slip rows and spectrum table.
#include "source/tabproc.hpp"

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"

namespace rudav::tab {

void header(Log& log, std::string_view name) {
  // The routine's title, first in the check file, then on the console.
  const std::string title = (io::Free("From SUBROUTINE ") << name << ":").str();
  for (int k = 0; k < 2; ++k) log.chk("");
  log.chk(title);
  for (int k = 0; k < 2; ++k) log.con("");
  log.con(title);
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
  for (const auto& s : lines) log.chk(s);
  if (console)
    for (const auto& s : lines) log.con(s);
  return g;
}

void check_samples(Log& log, std::string_view name, const Grid& g, long cap, long shown) {
  // More samples than the table holds, or none at all, cannot be tabulated: stop the run.
  if (g.ntn > cap) {
    log.both(io::Free("from ") << name << ": ntN > " << std::to_string(shown) << " !");
  } else if (g.ntn < 1) {
    log.both(io::Free("from ") << name << ": ntN < 1 !");
  } else {
    return;
  }
  log.flush();
  throw RunStop{};
}

std::ofstream open_table(const TabOut& out, std::string_view file, std::string_view head) {
  // The table goes to the output directory (the working directory when none is given).
  const std::filesystem::path path =
      out.dir.empty() ? std::filesystem::path(file) : std::filesystem::path(out.dir) / file;
  std::ofstream f(path, std::ios::out | std::ios::trunc);
  if (!f) throw InputError(path.string(), 0, "a table file that can be created");
  f << io::Free(head).str() << '\n';
  return f;
}

void slip_row(std::ofstream& f, double t, double v, double d, double a) {
  // Time in F8.4, then velocity, slip and acceleration after commas in F15.7.
  f << io::fmt("(F8.4,3(',',F15.7))", {t, v, d, a}) << '\n';
}

namespace {

// Stops the run when the transform length does not fit svf or is not a power of two.
void check_nfast(Log& log, std::string_view name, long nfast) {
  if (nfast > kMaxSpectrum - 1) {
    log.both(io::Free("from ") << name << ": nfast > 32770 !");
  } else if (nfast < 1 || (nfast & (nfast - 1)) != 0) {
    log.both(io::Free("from ") << name << ": nfast =" << nfast << " is not a power of 2 !");
  } else {
    return;
  }
  log.flush();
  throw RunStop{};
}

// Warns when the spectrum entries are not at the computation's frequencies (k-1)*dOM.
void check_alignment(const Model& m, const TabOut& out, std::string_view name, long nfast) {
  const double span = static_cast<double>(nfast) * m.finerdt.fdt;
  const double rec = m.ntime.nt * m.dtntsm.dt;
  if (std::fabs(span - rec) <= 1e-9 * std::fabs(rec)) return;
  if (out.warn == nullptr) return;
  *out.warn << (io::Free("from ") << name << ": warning: nfast*dtN =" << span
                                  << " differs from nt*dt =" << rec)
                   .str()
            << '\n'
            << io::Free("  the tabulated spectrum is read at the wrong frequencies").str() << '\n';
  out.warn->flush();
}

}  // namespace

void spectrum(Model& m, Log& log, const TabOut& out, std::string_view name, std::string_view file,
              const Grid& g, std::span<const double> v, double twopi) {
  // Transform of the samples padded with zeros, then conjugated and scaled by fdt.
  check_nfast(log, name, g.nfast);
  check_alignment(m, out, name, g.nfast);
  auto& svf = m.slipvel.svf;
  for (int k = 1; k <= kMaxSpectrum; ++k) svf(k) = 0;
  const long nfill = std::min(g.ntn, g.nfast);
  for (long i = 1; i <= nfill; ++i) svf(static_cast<int>(i)) = v[static_cast<std::size_t>(i - 1)];
  const int n = static_cast<int>(g.nfast);
  dwvfast(n, std::span<cplx>(svf.data(), static_cast<std::size_t>(n)), -1);

  std::ofstream f = open_table(out, file, "freq(Hz),abs(vel),abs(acc)");
  const double fdt = m.finerdt.fdt, dom = m.freqf.dOM;
  for (int k = 1; k <= static_cast<int>(g.nomn) + 1; ++k) {
    const double omega = (k - 1) * dom;
    svf(k) = std::conj(svf(k)) * fdt;
    const double amp = std::abs(svf(k));
    f << io::fmt("(F8.4,3(',',E12.4))", {omega / twopi, amp, amp * omega}) << '\n';
  }
}

}  // namespace rudav::tab
