// The uniform random numbers of the random rupture delays.
#include "input/random.hpp"

namespace rudav {

double ran0(int& idum) {
  constexpr int kMask = 123459876;
  constexpr int kQ = 127773;
  idum ^= kMask;
  const int k = idum / kQ;
  idum = 16807 * (idum - k * kQ) - 2836 * k;
  if (idum < 0) idum += 2147483647;
  const double result = idum * 4.656612875245797e-10;
  idum ^= kMask;
  return result;
}

}  // namespace rudav
