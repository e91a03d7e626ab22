// The unit sources at the receiver: their amplitudes inside the receiver's layer, just above and
// below the receiver depth, shared by the kernels at a complex wavenumber and the amplitude
// tables of the grid.
#pragma once

#include "core/numbers.hpp"
#include "records/input.hpp"
#include "records/medium.hpp"

namespace rudav {

// SH amplitudes of the unit source in the receiver's layer (zero where there is none).
struct ShSource {
  cplx cusu = 0.0;  // upgoing above the source, at the receiver depth
  cplx cdsu = 0.0;  // downgoing above the source, at the top of the layer
  cplx cdsd = 0.0;  // downgoing below the source, at the receiver depth
  cplx cusd = 0.0;  // upgoing below the source, at the bottom of the layer
};

// P-SV amplitude pairs (P, SV) of one unit source in the receiver's layer, the same places.
struct PsvSource {
  Vec2 cusu{}, cdsu{}, cdsd{}, cusd{};
};

// SH amplitudes of the unit source at the receiver (layer lr, depth zr in it) whose traction
// jumps by dq, from the generalized coefficients g, the receiver layer's decays that r holds
// from the same (om, wn) and the traction row (e21, e22) of its layer matrix (the displacement
// row is (1, 1)).
ShSource shsource(const Strc& s, const Grtsh& g, const Mrtsh& r, int lr, double zr, cplx e21,
                  cplx e22, cplx dq);

// P-SV amplitude pairs of the x-type (px, shear traction jump -wn/(2 pi)) and z-type (pz, normal
// traction jump +wn/(2 pi)) unit sources at the receiver (layer lr, depth zr in it), from the
// generalized matrices g and the receiver layer's plane-wave and phase matrices that r holds
// from the same (om, wn).
void psvsource(const Strc& s, const Grtpsv& g, const Mrtpsv& r, cplx wn, int lr, double zr,
               PsvSource& px, PsvSource& pz);

}  // namespace rudav
