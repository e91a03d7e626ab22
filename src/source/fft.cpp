// In-place radix-2 Fourier transform of a complex table.
#include <cassert>
#include <utility>

#include "source/tabulate.hpp"

namespace rudav {

void dwvfast(int n, std::span<cplx> a, int ind) {
  // Bit-reversal reordering followed by the butterflies, A_k = sum_m a_m exp(i*ind*2*pai*k*m/n).
  assert(n >= 0 && (n & (n - 1)) == 0 && a.size() >= static_cast<std::size_t>(n));
  const double pai = 3.141592654;
  // One-based bit-reversed partner of i; for n = 8 it runs 1, 5, 3, 7, 2, 6, 4, 8.
  int j = 1;
  for (int i = 1; i <= n; ++i) {
    // The test i < j swaps each pair once; a second swap would undo the first.
    if (i < j) std::swap(a[static_cast<std::size_t>(i - 1)], a[static_cast<std::size_t>(j - 1)]);
    int m = n / 2;
    while (j > m) {
      j -= m;
      m /= 2;
      // Needed at i = n, where m would otherwise reach 0 and the loop never end.
      if (m <= 1) break;
    }
    j += m;
  }
  for (int kmax = 1; kmax < n; kmax *= 2) {
    const int istep = 2 * kmax;
    for (int k = 1; k <= kmax; ++k) {
      const cplx w = std::exp(cplx(0.0, (k - 1) * ind * pai / kmax));
      for (int i = k; i <= n; i += istep) {
        const std::size_t ii = static_cast<std::size_t>(i - 1);
        const std::size_t jj = ii + static_cast<std::size_t>(kmax);
        const cplx temp = w * a[jj];
        // Must precede the update of a[ii], whose old value it needs.
        a[jj] = a[ii] - temp;
        a[ii] += temp;
      }
    }
  }
}

}  // namespace rudav
