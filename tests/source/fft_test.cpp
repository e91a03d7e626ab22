// The radix-2 transform dwvfast against its defining sum and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "source/tabulate.hpp"

namespace rudav {
namespace {

// The fixed seed gives the same table on each run, so a failure can be repeated.
std::vector<cplx> random_table(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<cplx> a(static_cast<std::size_t>(n));
  // Braces evaluate left to right, so the real part is drawn before the imaginary one.
  for (auto& x : a) x = {u(gen), u(gen)};
  return a;
}

TEST(Dwvfast, LengthOneIsUnchangedAndLengthTwoIsSumAndDifference) {
  // At length two the only factor is exp(+-i*pi) = -1, so both signs must give the same sum and
  // difference.
  for (int ind : {-1, 1}) {
    std::vector<cplx> a1 = {{0.3, -0.7}};
    dwvfast(1, a1, ind);
    EXPECT_EQ(a1[0], cplx(0.3, -0.7));
    std::vector<cplx> a2 = {{1.5, 2.0}, {-0.25, 4.0}};
    dwvfast(2, a2, ind);
    EXPECT_NEAR(std::abs(a2[0] - cplx(1.25, 6.0)), 0.0, 1e-15) << ind;
    EXPECT_NEAR(std::abs(a2[1] - cplx(1.75, -2.0)), 0.0, 1e-15) << ind;
  }
}

TEST(Dwvfast, AgreesWithTheDirectSumForBothSigns) {
  for (int n : {4, 8, 64, 256}) {
    for (int ind : {-1, 1}) {
      // The seed includes the sign: n = 4 uses seeds 10 and 12.
      const auto a = random_table(n, static_cast<unsigned>(n + ind + 7));
      auto b = a;
      dwvfast(n, b, ind);
      for (int k = 0; k < n; ++k) {
        // Reducing k*m modulo n keeps the angle within one turn: for n = 256, 255*255 = 65025
        // becomes 1.
        cplx sum = 0;
        for (int m = 0; m < n; ++m)
          sum += a[static_cast<std::size_t>(m)] *
                 std::polar(1.0, ind * 2 * std::numbers::pi * ((static_cast<long>(k) * m) % n) / n);
        // The transform's pi is 3.141592654, 4e-10 from the true one.
        EXPECT_NEAR(std::abs(b[static_cast<std::size_t>(k)] - sum), 0.0, 1e-9 * n)
            << "n=" << n << " ind=" << ind << " k=" << k;
      }
    }
  }
}

TEST(Dwvfast, ForwardThenInverseGivesNTimesTheInput) {
  for (int n : {2, 16, 1024, 32768}) {
    const auto a = random_table(n, static_cast<unsigned>(n));
    auto b = a;
    dwvfast(n, b, -1);
    // Neither direction divides by n, so the round trip is compared with n times the input.
    dwvfast(n, b, 1);
    double err = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      err = std::max(err, std::abs(b[i] - static_cast<double>(n) * a[i]));
    // The bound grows with the output's scale n and the log2(n) radix-2 stages: about 1e-7 at n =
    // 1024.
    EXPECT_LT(err, 1e-11 * n * std::log2(n)) << n;
  }
}

TEST(Dwvfast, ImpulseAtTheFirstSampleIsFlat) {
  const int n = 512;
  std::vector<cplx> a(n);
  // Only the m = 0 term remains, with factor 1 at every k.
  a[0] = 1.0;
  dwvfast(n, a, -1);
  for (const auto& x : a) EXPECT_NEAR(std::abs(x - 1.0), 0.0, 1e-15);
}

}  // namespace
}  // namespace rudav
