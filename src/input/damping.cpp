// The warning about the damping omi against the record length.
#include "input/damping.hpp"

#include <cmath>
#include <cstdio>

namespace rudav {

// Multiplies omi by the record length T and, outside the accepted range, words one of two
// warnings: growth exp(x) above it, wrap-around weight exp(-x) below it.
std::string damping_warning(double omi, double T) {
  // Names omi*T, what it does to the time histories and the advised omi.
  const double x = omi * T;
  // Both limits count as inside the range. Writing !(T > 0) also catches a NaN, and it keeps a
  // zero T out of the divisions below.
  if (!(T > 0) || (x >= kDampingLeast && x <= kDampingMost)) return "";
  char b[480];
  // With omi = 0.2 and T = 40, x is 8: the text quotes exp(8), about 2980, and advises 5/40 =
  // 0.125 rad/s.
  if (x > kDampingMost)
    std::snprintf(b, sizeof b,
                  "omi*T = %.3g (omi %.4g rad/s, record T = nt*dt = %.4g s) is above %.0f: the "
                  "time histories undo the damping with exp(omi*t), which multiplies every error "
                  "of the spectra (integration, rounding) by up to exp(omi*T) = %.2g at the end of "
                  "the record; take omi near %.0f/T = %.3g rad/s (from pi/T to %.0f/T)",
                  x, omi, T, kDampingMost, std::exp(x), kDampingAdvised, kDampingAdvised / T,
                  kDampingMost);
  else
    std::snprintf(b, sizeof b,
                  "omi*T = %.3g (omi %.4g rad/s, record T = nt*dt = %.4g s) is below pi: motion "
                  "that lasts past the record wraps onto its start with weight exp(-omi*T) = %.2g; "
                  "take omi near %.0f/T = %.3g rad/s (from pi/T to %.0f/T) or lengthen the record",
                  x, omi, T, std::exp(-x), kDampingAdvised, kDampingAdvised / T, kDampingMost);
  return b;
}

}  // namespace rudav
