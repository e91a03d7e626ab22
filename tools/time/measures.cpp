// Peak ground motions and response spectra.
#include "measures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rudav::timeh {

namespace {

// A 2 x 2 matrix, row by row.
struct M2 {
  double a, b, c, d;
};

M2 mul(const M2& p, const M2& q) {
  return {p.a * q.a + p.b * q.c, p.a * q.b + p.b * q.d, p.c * q.a + p.d * q.c,
          p.c * q.b + p.d * q.d};
}

// The exact step of the oscillator x'' + 2 z w x' + w^2 x = -f(t), state (x, x'), for f linear
// over the step h: s' = P s + g0 f0 + g1 (f1 - f0), with P = exp(M h), M = [[0, 1], [-w^2,
// -2 z w]] and, for the forcing column b = (0, -1), g0 = M^-1 (P - I) b and
// g1 = (M^-2 (P - I) - h M^-1) b / h.
struct Step {
  M2 p;
  double g0x, g0v, g1x, g1v;

  Step(double w, double z, double h) {
    const double q = std::sqrt(1 - z * z), wd = w * q;
    const double e = std::exp(-z * w * h), s = std::sin(wd * h), c = std::cos(wd * h);
    p = {e * (z / q * s + c), e * s / wd, -w / q * e * s, e * (c - z / q * s)};
    const M2 inv = {-2 * z / w, -1 / (w * w), 1, 0};  // M^-1
    const M2 pm = {p.a - 1, p.b, p.c, p.d - 1};       // P - I
    const M2 a0 = mul(inv, pm), a1 = mul(inv, a0);
    g0x = -a0.b;  // the second column times -1
    g0v = -a0.d;
    g1x = -(a1.b - h * inv.b) / h;
    g1v = -(a1.d - h * inv.d) / h;
  }
};

}  // namespace

double psa(const std::vector<double>& acc, double dt, double period, double damping) {
  // Sub-steps of the linear acceleration between samples keep 40 per period.
  const double w = 2 * std::numbers::pi / period;
  const int m = std::max(1, static_cast<int>(std::ceil(40 * dt / period)));
  const double h = dt / m;
  const Step st(w, damping, h);
  double x = 0, v = 0, peak = 0;
  for (std::size_t i = 0; i + 1 < acc.size(); ++i) {
    const double df = (acc[i + 1] - acc[i]) / m;
    for (int k = 0; k < m; ++k) {
      const double f0 = acc[i] + k * df;
      const double xn = st.p.a * x + st.p.b * v + st.g0x * f0 + st.g1x * df;
      v = st.p.c * x + st.p.d * v + st.g0v * f0 + st.g1v * df;
      x = xn;
      peak = std::max(peak, std::fabs(x));
    }
  }
  return w * w * peak;
}

Measures measures(const std::vector<double> (&tr)[3][3], double dt) {
  // Peaks of every trace, then the spectrum of each acceleration component.
  Measures r;
  auto peak = [](const std::vector<double>& y) {
    double p = 0;
    for (double v : y) p = std::max(p, std::fabs(v));
    return p;
  };
  for (std::size_t c = 0; c < 3; ++c) {
    r.pgd[c] = peak(tr[0][c]);
    r.pgv[c] = peak(tr[1][c]);
    r.pga[c] = peak(tr[2][c]);
    for (std::size_t k = 0; k < kPeriods.size(); ++k) r.sa[c][k] = psa(tr[2][c], dt, kPeriods[k]);
  }
  return r;
}

}  // namespace rudav::timeh
