// Mode tables of all frequencies and their four phase-velocity files.
#include <array>
#include <ostream>
#include <sstream>

#include "core/errors.hpp"
#include "io/file_set.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "modes.hpp"

namespace rudav::modes {
namespace {

// store: puts the roots of one wave type into column io of a table; no root is written as the
// single velocity 0, which rudav reads as "no mode".
int store(const ModeRoots& r, Mat1<double>& t, int io) {
  if (r.n == 0) {
    t(1, io) = 0.0;
    return 0;
  }
  for (int m = 1; m <= r.n; ++m) t(m, io) = r.c(m);
  return r.n - 1;
}

}  // namespace

void phsmod(const ModeInput& inp, const ScanOpts& opt, Log& log, ModeTables& tab) {
  // Zero frequency gets the limits of the fundamental modes as om -> 0 (the half-space S
  // velocity for Love, the half-space Rayleigh velocity for Rayleigh); a non-zero frequency
  // without any trapped mode gets the half-space S velocity as its one Rayleigh entry, so that
  // the pole list of every frequency holds at least one non-zero velocity.
  const Strc& strc = inp.strc;
  const int nf = inp.freqf.NOM + 1;
  tab.nf = nf;
  tab.cl = Mat1<double>(kMaxModes, nf);
  tab.cr = Mat1<double>(kMaxModes, nf);
  tab.mdl.assign(static_cast<std::size_t>(nf), 0);
  tab.mdr.assign(static_cast<std::size_t>(nf), 0);
  tab.ntrunc = tab.nempty = tab.npole = tab.maxl = tab.maxr = 0;
  const ModeBounds bnd = mdbnds(strc);
  ModeRoots rl, rr;
  int firstpole = 0;
  for (int io = 1; io <= nf; ++io) {
    const double om = (io - 1) * inp.freqf.dOM;
    if (io == 1) {
      rl.n = bnd.love ? 1 : 0;
      rl.c(1) = bnd.bhs;
      rr.n = 1;
      rr.c(1) = bnd.crhs;
    } else {
      rtmode(strc, bnd, Wave::love, om, opt, rl);
      rtmode(strc, bnd, Wave::rayleigh, om, opt, rr);
      if (rl.truncated || rr.truncated) ++tab.ntrunc;
      if (rl.n == 0 && rr.n == 0) {
        rr.n = 1;
        rr.c(1) = bnd.bhs;
        ++tab.nempty;
      }
    }
    tab.maxl = std::max(tab.maxl, rl.n);
    tab.maxr = std::max(tab.maxr, rr.n);
    tab.mdl[static_cast<std::size_t>(io - 1)] = store(rl, tab.cl, io);
    tab.mdr[static_cast<std::size_t>(io - 1)] = store(rr, tab.cr, io);
    // rudav merges both lists with 2*NL branch points and accepts at most 200 entries.
    const int npol = strc.NL == 1 ? 1 : rl.n + rr.n;
    if (npol + 2 * strc.NL > kMaxPoles) {
      if (tab.npole++ == 0) firstpole = io;
    }
  }
  log.con(io::Free{} << "Love modes: at most" << tab.maxl << " per frequency;");
  log.con(io::Free{} << "Rayleigh modes: at most" << tab.maxr << " per frequency;");
  if (tab.nempty > 0)
    log.con(io::Free{} << "Frequencies without a trapped mode (half-space S velocity written):"
                       << tab.nempty);
  if (tab.ntrunc > 0)
    log.con(io::Free{} << "WARNING: more than" << kMaxModes << " modes of one wave type at"
                       << tab.ntrunc << " frequencies; the slowest" << kMaxModes
                       << " are written.");
  if (tab.npole > 0)
    log.con(io::Free{} << "WARNING: at" << tab.npole << " frequencies (the first is number"
                       << firstpole << ") the modes and the" << 2 * strc.NL
                       << " branch points exceed the" << kMaxPoles
                       << " poles rudav accepts; rudav will stop in PHSBRC there"
                       << " (a larger minimum period lowers the highest frequency).");
}

void wrphs(const ModeTables& tab, std::ostream& mdl, std::ostream& mdr, std::ostream& phsl,
           std::ostream& phsr) {
  // One value per line, frequency by frequency: the highest mode index, then its velocities.
  for (int io = 1; io <= tab.nf; ++io) {
    const int ml = tab.mdl[static_cast<std::size_t>(io - 1)];
    const int mr = tab.mdr[static_cast<std::size_t>(io - 1)];
    mdl << io::fmt("(I6)", {ml}) << '\n';
    mdr << io::fmt("(I6)", {mr}) << '\n';
    for (int m = 1; m <= ml + 1; ++m) phsl << io::fmt("(E24.16)", {tab.cl(m, io)}) << '\n';
    for (int m = 1; m <= mr + 1; ++m) phsr << io::fmt("(E24.16)", {tab.cr(m, io)}) << '\n';
  }
}

void wrfiles(const ModeTables& tab, io::FileSet& files) {
  // The texts first, then the four files under their temporary names, then all four made
  // current in one commit.
  std::array<std::ostringstream, 4> text;
  wrphs(tab, text[0], text[1], text[2], text[3]);
  const std::array<const char*, 4> names = {"mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"};
  const std::array<const char*, 4> whats = {"Love mode count file", "Rayleigh mode count file",
                                            "Love phase-velocity file",
                                            "Rayleigh phase-velocity file"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!text[k])
      throw WriteError(
          names[k], 0,
          std::string("the text of the ") + whats[k] + " could not be formed: not enough memory");
    files.write(names[k], whats[k], text[k].view());
  }
  files.commit();
}

}  // namespace rudav::modes
