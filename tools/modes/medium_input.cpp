// The part of the input data file that the mode computation needs: sampling and layers.
#include <cmath>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "modes.hpp"

namespace rudav::modes {
namespace {

// stop: writes a message to the console and ends the run.
[[noreturn]] void stop(Log& log, const io::Free& msg) {
  log.con(msg);
  log.flush();
  throw RunStop{msg.str()};
}

}  // namespace

void mdinp(io::RecordReader& in, Log& log, ModeInput& inp) {
  // The records up to the layers, in the order rudav reads them; the frequency grid follows
  // from the record length T = nt*dt: dOM = 2*pi/T and NOM = T/tmin truncated.
  Dtntsm& d = inp.dtntsm;
  Freqf& f = inp.freqf;
  Strc& s = inp.strc;
  in.header();
  in.header();
  in.read({d.dt, inp.ntime.nt}, "time step and number of time samples");
  in.header();
  in.read({d.tmin, f.omi}, "minimum period and imaginary angular frequency");
  if (!(d.dt > 0) || inp.ntime.nt < 1 || !(d.tmin > 0))
    stop(log, io::Free{} << "FROM RUDAV-MODES: time step, number of samples and minimum period"
                         << " must be positive !!!");
  const double twopi = 8.0 * std::atan(1.0);
  const double t = inp.ntime.nt * d.dt;
  f.dOM = twopi / t;
  f.nom1 = 1;
  const double nom = std::trunc(t / d.tmin);  // truncated first, then compared
  if (nom + 1 > kMaxFreqs) stop(log, io::Free{"NOM+1 > MOM !!!!!!!!!!!!!"});
  f.NOM = static_cast<int>(nom);
  in.header();
  in.header();
  in.read({s.NL, f.ifutt, f.fref}, "number of layers, Q model switch, reference frequency");
  if (s.NL > kMaxLayers) stop(log, io::Free{"NC < NL !!!!!!!!!!!!!"});
  if (s.NL < 1) stop(log, io::Free{"FROM RUDAV-MODES: NL < 1 !!!"});
  in.header();
  for (int l = 1; l <= s.NL; ++l) {
    int label = 0;
    in.read({label, s.ro(l), s.vp(l), s.qp(l), s.fp(l), s.vs(l), s.qs(l), s.fs(l), s.thk(l)},
            "layer: label, density, Vp, Qp, Fp, Vs, Qs, Fs, thickness");
    if (!(s.ro(l) > 0) || !(s.vs(l) > 0) || !(s.vp(l) > s.vs(l)))
      stop(log, io::Free{} << "FROM RUDAV-MODES: layer" << l
                           << " needs a positive density and 0 < Vs < Vp !!!");
    if (l < s.NL && !(s.thk(l) >= 0))
      stop(log, io::Free{} << "FROM RUDAV-MODES: layer" << l << " has a negative thickness !!!");
  }
}

}  // namespace rudav::modes
