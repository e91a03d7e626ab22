// The rule for the damping omi of the complex frequencies against the record length T.
#pragma once

#include <numbers>
#include <string>

namespace rudav {

// The range of omi*T the time histories are sound in. Below pi, motion that lasts past the
// record wraps onto its start with a weight exp(-omi*T) above 4 %; above 7, undoing the
// damping multiplies every error of the spectra by up to exp(omi*T) > 1100 at the end of the
// record. omi = 5/T (weight 0.7 %, amplification 150) is the advised value.
inline constexpr double kDampingLeast = std::numbers::pi, kDampingMost = 7.0, kDampingAdvised = 5.0;

// The warning about a damping omi (rad/s) on a record of T seconds, or "" when omi*T lies in
// the range.
std::string damping_warning(double omi, double T);

}  // namespace rudav
