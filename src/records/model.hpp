// Everything read or derived from the input: filled by the input stage, then read-only.
#pragma once

#include "records/dynamics.hpp"
#include "records/input.hpp"
#include "records/source.hpp"

namespace rudav {

// The run's model. It is large (fault tables, pole table): allocate it once, on the heap.
struct Model {
  Strc strc;
  Freqf freqf;
  Dtntsm dtntsm;
  Ntime ntime;
  Finerdt finerdt;
  Yoffedata yoffedata;
  Miyatakedata miyatakedata;
  Iflt iflt;
  Flt flt;
  Hypo hypo;
  Rantime rantime;
  Obs obs;
  Intg intg;
  Wvnums wvnums;
  Sign sign;
  Slipvel slipvel;
  Pole pole;
  // Source spectra as the program this one replaces formed them (real-frequency spectra in the
  // static terms, the rigidity of (0, omi) there, S = 1 at Re(w) = 0, the Gaussian's taper from
  // Re(w), tabulated functions as sampled; the static sample as the first sample of the totals;
  // the zero-frequency sample on the static-displacement line): kept for comparisons, off by
  // default. Set before the slip functions are tabulated.
  bool legacy_spectra = false;
  // With the constant-Q model (ifutt not 0), the velocities at the complex frequency itself:
  // Futterman's law continued into the upper half-plane, so that the spectra are the damped
  // transform of a causal motion. Off by default (the velocities from Re(w) alone).
  bool causal_q = false;
};

}  // namespace rudav
