// Amplitude tables of the unit sources at the receiver, per grid wavenumber and layer.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// SH amplitudes at the run frequency (dush) or in the static limit (dush0).
struct Dush {};

// P-SV amplitudes of the x-type (dupsvx) or z-type (dupsvz) unit source.
struct Dupsv {};

}  // namespace rudav
