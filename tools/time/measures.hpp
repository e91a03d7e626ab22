// Ground-motion measures of engineering seismology from the time histories of one point: peak
// ground acceleration, velocity and displacement, and 5 %-damped response spectra.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace rudav::timeh {

// The periods of the response spectra, s: the usual set from 0.01 s to 10 s.
inline constexpr std::array<double, 21> kPeriods = {0.01, 0.02, 0.03, 0.05, 0.075, 0.1,  0.15,
                                                    0.2,  0.25, 0.3,  0.4,  0.5,   0.75, 1.0,
                                                    1.5,  2.0,  3.0,  4.0,  5.0,   7.5,  10.0};

// The damping ratio of the response spectra.
inline constexpr double kDamping = 0.05;

// Pseudo-spectral acceleration omega^2 * max|x| of the oscillator of natural period `period`
// (s) and damping ratio `damping`, starting at rest, under the ground acceleration `acc`
// sampled every `dt` seconds: x'' + 2 damping omega x' + omega^2 x = -acc(t). The recursion is
// exact for the acceleration taken linear between its samples (Nigam and Jennings, 1969); each
// step is cut into sub-steps of at most period/40, so that the largest |x| is sampled within
// 0.3 % of its peak.
double psa(const std::vector<double>& acc, double dt, double period, double damping = kDamping);

// The measures of one point: the peaks of the three components of each quantity and the
// response spectrum of each component at kPeriods.
struct Measures {
  std::array<double, 3> pga{}, pgv{}, pgd{};
  std::array<std::array<double, kPeriods.size()>, 3> sa{};
};

// The measures from the traces tr[quantity][component] (displacement, velocity, acceleration)
// sampled every dt seconds.
Measures measures(const std::vector<double> (&tr)[3][3], double dt);

// The horizontal geometric mean sqrt(a * b) of the two horizontal components' values.
inline double geomean(double a, double b) {
  return a * b > 0 ? std::sqrt(a * b) : 0.0;
}

}  // namespace rudav::timeh
