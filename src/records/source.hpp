// Records of the slip velocity functions.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// Spectrum of the unit-area slip velocity function, svf(k) at angular frequency (k-1)*dOM,
// filled by the tabulating routines for the types 4, 5 and 6.
struct Slipvel {
  Vec1<cplx, kMaxSpectrum> svf;
};

}  // namespace rudav
