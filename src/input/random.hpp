// Uniform random numbers for the random rupture delays.
#pragma once

namespace rudav {

// Park-Miller minimal standard generator with Schrage's factorisation, seed masked with
// 123459876: returns a uniform real in [0, 1) and updates the seed in place.
double ran0(int& idum);

}  // namespace rudav
