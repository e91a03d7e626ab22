// Synthetic result files for the time-history tests: Gaussian velocity pulses whose spectra are
// known in closed form at every complex frequency.
#pragma once

#include <cmath>
#include <numbers>

#include "dxyz.hpp"

namespace rudav::timeh::test {

// One Gaussian pulse of ground velocity v(t) = amp*exp(-(t-t0)^2/(2*sig^2)).
struct Pulse {
  double amp, t0, sig;

  // Spectrum integral v(t) exp(i*om*t) dt, exact for complex om (the Gaussian is entire).
  cplx spectrum(cplx om) const {
    const cplx i{0, 1};
    return amp * sig * std::sqrt(2 * std::numbers::pi) *
           std::exp(i * om * t0 - sig * sig * om * om / 2.0);
  }
  double vel(double t) const { return amp * std::exp(-(t - t0) * (t - t0) / (2 * sig * sig)); }
  double disp(double t) const {
    return amp * sig * std::sqrt(std::numbers::pi / 2) *
           (1 + std::erf((t - t0) / (sig * std::sqrt(2.0))));
  }
  double acc(double t) const { return -(t - t0) / (sig * sig) * vel(t); }
};

// A result file of npt points whose components are the pulses pulse(p, c) (c = 0 x, 1 y, 2 z).
// With conj the file holds the conjugated spectra, as the program writes them for isgn = 1.
template <class F>
Dxyz synth(double dOM, int NOM, double omi, int npt, F pulse, bool conj = false) {
  Dxyz d;
  d.dOM = dOM;
  d.NOM = NOM;
  d.omi = omi;
  d.NOB = npt;
  d.resize();
  for (int p = 1; p <= npt; ++p)
    for (int c = 0; c < 3; ++c)
      for (int k = 1; k <= NOM + 1; ++k) {
        const cplx s = pulse(p, c).spectrum(cplx{(k - 1) * dOM, omi});
        d.at(c, k, p) = conj ? std::conj(s) : s;
      }
  return d;
}

}  // namespace rudav::timeh::test
