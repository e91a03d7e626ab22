// Frequency grid, velocity bounds, integration settings and sign switch derived from the input.
#include <cmath>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "input/indat_parts.hpp"
#include "input/rayleigh.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"

namespace rudav {

// Derives the grid from the record length T = nt * dt. With nt = 1024, dt = 0.05 and tmin = 0.5, T
// is 51.2 s, dOM is pi2 / 51.2 and the ratio 102.4 gives NOM = 102.
void frqgrd(Model& m, Log& log, double pi2) {
  const double T = m.ntime.nt * m.dtntsm.dt;
  m.freqf.dOM = pi2 / T;
  m.freqf.nom1 = 1;
  // T/tmin truncated towards zero; held as a wide integer so that a huge ratio still prints and
  // fails the capacity test instead of overflowing.
  const double q = std::trunc(T / m.dtntsm.tmin);
  const long nom = q > 1e15 ? 1000000000000000L : static_cast<long>(q);
  log.chk(io::Free("FROM INDATA:"));
  log.chk("");
  log.both(io::fmt("(/,' Num. of Time, Delta Time and Min. Period (s)=',I5,2F8.4)",
                   {m.ntime.nt, m.dtntsm.dt, m.dtntsm.tmin}));
  log.both(io::fmt("(' Num. of Omega, dOM, and Imag OM (rad/sec) =',I5,2F10.7)",
                   {nom, m.freqf.dOM, m.freqf.omi}));
  // Frequency numbers run from nom1 to NOM + 1, as in otdat, so one more than NOM must fit. NOM is
  // stored only once this test has passed.
  if (nom + 1 > kMaxFreqs) {
    log.chk(io::Free(" NOM+1 > MOM !!!!!!!!!!!!!"));
    log.flush();
    throw RunStop{"NOM+1 > MOM !!!!!!!!!!!!!"};
  }
  m.freqf.NOM = static_cast<int>(nom);
}

void velbnd(Model& m, Log& log) {
  const Strc& s = m.strc;
  Intg& g = m.intg;
  // Both maxima start from layer NL, so the model must hold at least one layer.
  g.vpmax = s.vp(s.NL);
  g.vsmax = s.vs(s.NL);
  int slow = 1;
  for (int l = 1; l <= s.NL; ++l) {
    if (s.vp(l) > g.vpmax) g.vpmax = s.vp(l);
    if (s.vs(l) > g.vsmax) g.vsmax = s.vs(l);
    // The strict comparison keeps the lowest layer number when S velocities are equal.
    if (s.vs(l) < s.vs(slow)) slow = l;
  }
  // frhf needs both velocities of the same layer because its root depends on vs/vp. For vp = 2000
  // and vs = 1000 it gives about 932.5 m/s.
  g.crmin = frhf(s.vp(slow), s.vs(slow));
  log.chk(io::fmt("(/,'    Max Vs (m/sec)              =',F10.3)", {g.vsmax}));
  log.chk(io::fmt("('    Max Vp (m/sec)              =',F10.3)", {g.vpmax}));
  log.chk(io::fmt("('    Min Rayleigh Phase Velocity =',F10.3)", {g.crmin}));
}

void stsett(Model& m, Log& log) {
  Wvnums& w = m.wvnums;
  // The lower limit follows wkr1: 10 gives 0.0001.
  w.wkr0 = w.wkr1 / 100000.0;
  log.chk(io::fmt("(/,/,' Static Wavenum. Integ. Data for Greenfield Method:')"));
  log.chk(
      io::fmt("(/,' The first integ. range of w*k on real axis   =',2E12.4)", {w.wkr0, w.wkr1}));
  log.chk(io::fmt("(' The second integ. range of w*k on imag. axis =',2E12.4)", {0.0, w.wki1}));
  log.chk(io::fmt("(' Initial Integ. Num. of Adaptive Newton-Cotes =',2I12)", {w.nint1, w.nint2}));
}

void dysett(Model& m, Log& log, double cfac) {
  Intg& g = m.intg;
  // Needs crmin, so velbnd must run first, and cfac must not be zero.
  g.cfin = g.crmin / cfac;
  log.chk(io::fmt("(/,/,' Number of Points for Numerical Integrations:')"));
  log.chk(io::fmt("(/,'   From 0              to 1.2*om/Ray(min) =',I5)", {g.N1}));
  log.chk(io::fmt("('   From 1.2*om/Ry(min) to om/C(final)     =',I5)", {g.N2}));
  log.chk(io::fmt("('   C(final = Minimun Rayleigh Phase Vel.) =',F10.3)", {g.cfin}));
  log.chk(io::fmt("('   Initial Number of Points: 2*(N1+N2)+1  =',I5)",
                  {2L * (static_cast<long>(g.N1) + g.N2) + 1}));
}

// Only reports the switch; otdat does the conjugation when it writes. Values other than 0 and 1
// print nothing.
void sgnset(const Model& m, Log& log) {
  if (m.sign.isgn == 1)
    log.chk(io::fmt("(/,' SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED')"));
  else if (m.sign.isgn == 0)
    log.chk(io::fmt("(/,' SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED')"));
}

}  // namespace rudav
