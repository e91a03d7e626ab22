// Time histories from the complex spectra of one result file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "dxyz.hpp"
#include "fft.hpp"

namespace rudav::timeh {

// The three quantities written: the spectra in the file are those of ground velocity.
enum class Qty { disp = 0, vel = 1, acc = 2 };

// What the user chose. isgn = 1: the file holds conjugated spectra (the input file asked for
// the sign change). fcut > 0: zero-phase Butterworth low-pass of that corner (Hz) and order.
// shift: every trace is delayed by this many seconds and its time axis starts at -shift, so
// that times stay those of the source. dt > 0: the sampling of the traces, which must divide
// the record length T = 2*pi/dOM (see samples); 0: 2*NOM samples over the record. taper: the
// band limit, a cosine taper of the spectra over the upper fifth of the frequencies the traces
// hold, down to zero at the last one, so that cutting the band leaves no ringing (which the
// undamping would grow by exp(omi*t)).
struct Settings {
  int isgn = 0;
  double fcut = 0;
  int order = 4;
  double shift = 0;
  double dt = 0;
  bool taper = true;
};

// The band-limit taper at frequency number k+1 of the kmax+1 the traces hold: 1 up to
// 0.8*kmax, then cos^2 down to 0 at kmax.
double taper(int k, int kmax);

// The number of samples n of the traces over the record length T = 2*pi/dOM: T/dt for the
// sampling dt asked, 2*NOM without. T/dt must be a whole number to 1e-5 of itself (the header's
// rounded dOM leaves T uncertain by a few millionths), else 0; the traces are then sampled at
// exactly T/n.
long long samples(const Dxyz& d, const Settings& s);

// Rebuilds time histories on n = samples(d, s) samples of dt = T/n over the record length
// T = 2*pi/dOM. The spectrum at om = w + i*omi is that of the damped signal s(t)*exp(-omi*t);
// above the computed band (NOM*dOM) the spectra are zero, up to the sampling's Nyquist
// frequency (frequencies of the band above it are left out); negative frequencies are filled
// by Hermitian symmetry, the inverse transform gives the damped signal, and exp(+omi*t)
// undoes the damping.
class Rebuilder {
 public:
  Rebuilder(const Dxyz& d, const Settings& s);

  int npts() const { return n_; }
  double dt() const { return dt_; }
  double b() const { return -set_.shift; }
  // exp(-omi*T): the weight with which motion beyond the record wraps onto its start.
  double wrap() const { return wrap_; }

  // Time history of point p (1-based), component c (0 x, 1 y, 2 z), quantity q, into out.
  // Displacement: the velocity spectrum divided by -i*om at the complex om (finite at zero
  // frequency, so no drift). The periodic transform adds to every sample the wrapped final
  // offset D*q/(1-q), q = exp(-omi*T); once the motion has settled the last sample holds
  // D/(1-q), so q times the last sample is subtracted from the whole trace.
  void trace(int p, int c, Qty q, std::vector<double>& out);
  // All nine traces of point p, out[quantity][component], two per transform.
  void all(int p, std::vector<double> (&out)[3][3]);

 private:
  cplx qspec(int p, int c, Qty q, int k) const;
  void finish(Qty q, int part, std::vector<double>& out) const;
  void pair(int p, int c1, Qty q1, int c2, Qty q2, std::vector<double>& o1,
            std::vector<double>& o2);
  const Dxyz& d_;
  Settings set_;
  int n_;
  int kmax_;  // the last frequency number - 1 that the sampling holds, min(NOM, n/2)
  double dt_;
  double wrap_;
  Fft fft_;
  std::vector<cplx> filt_;  // filter and shift factor per frequency number - 1
  std::vector<cplx> work_;
  std::vector<double> undamp_;  // dOM/(2*pi) * exp(omi*t_j)
};

// Returns, for a velocity trace, the largest |v| over the last twentieth of the record (at
// least two samples) divided by `peak`; 0 when peak is 0.
double endratio(const std::vector<double>& v, double peak);

// Returns, for a displacement trace, max - min over the last twentieth of the record (at least
// two samples) divided by `peak`; 0 when peak is 0. A settled offset gives about 0.
double endspread(const std::vector<double>& d, double peak);

// The settled displacement of one point: the mean of each component over the flattest window
// of a twentieth of the record (at least two samples) after the time of the point's largest
// velocity, the window whose largest range over the components is smallest. Every error of
// the spectra grows like exp(omi*t) in the rebuilt traces, so the last sample is not the
// final offset; the flattest window lies where the motion has ended and before that growth.
// `found` is false, and the value the last sample, when even that window varies by more than
// 1 % of the settled value (or of a hundredth of the point's largest displacement).
struct Settled {
  bool found = false;
  long long from = 0;  // first sample of the window
  std::array<double, 3> u{};
};
Settled settled(const std::vector<double> (&disp)[3], const std::vector<double> (&vel)[3]);

// Warnings of the settings that make the reconstruction unsound (empty when all is well): the
// damping against the record length and the low-pass, the sampling against the band.
std::vector<std::string> chkset(const Dxyz& d, const Settings& s);

}  // namespace rudav::timeh
