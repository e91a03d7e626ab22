// Bessel functions J0, J1, Y0, Y1: nested power series for |x| <= 9, three-term Hankel
// asymptotic expansion above. The constants are fixed so that every integration sees the
// same digits.
#include "numerics/bessel.hpp"

#include <array>
#include <cmath>

namespace rudav {
namespace {

using Table = std::array<double, 16>;  // entries 1..15 used

// Harmonic number H_k = 1 + 1/2 + ... + 1/k (H_0 = 0).
constexpr double harmonic(int k) {
  double h = 0;
  for (int j = 1; j <= k; ++j) h += 1.0 / j;
  return h;
}

// 1/(k+1)^2: ratio of successive terms of the J0 series.
constexpr Table inv_sq() {
  Table t{};
  for (int k = 1; k <= 15; ++k) t[k] = 1.0 / ((k + 1.0) * (k + 1.0));
  return t;
}

// 1/(k(k+1)): ratio of successive terms of the J1 series.
constexpr Table inv_kk1() {
  Table t{};
  for (int k = 1; k <= 15; ++k) t[k] = 1.0 / (k * (k + 1.0));
  return t;
}

// H_k: weights of the Y0 series.
constexpr Table harm0() {
  Table t{};
  for (int k = 1; k <= 15; ++k) t[k] = harmonic(k);
  return t;
}

// (H_(k-1) + H_k)/2: weights of the Y1 series.
constexpr Table harm1() {
  Table t{};
  for (int k = 1; k <= 15; ++k) t[k] = (harmonic(k - 1) + harmonic(k)) / 2;
  return t;
}

constexpr Table kA0 = inv_sq();   // a_k of bj01 and cbjn0
constexpr Table kA1 = inv_kk1();  // b_k of bj01, a_k of cbjn1
constexpr Table kH0 = harm0();    // b_k of cbjn0
constexpr Table kH1 = harm1();    // b_k of cbjn1

constexpr double kPi = 3.141592654;
constexpr double kGamma = 0.5772157;
constexpr double kSwitch = 9.0;

// Quotient a/b, through Smith's division for complex values.
inline double quo(double a, double b) {
  return a / b;
}
inline cplx quo(cplx a, cplx b) {
  return cdiv(a, b);
}

// 1 - a1*w*(1 - a2*w*( ... (1 - a15*w))): the nested series of J0 and of J1/u.
template <class T>
T nest1(const Table& a, T w) {
  T t = 1.0 - a[15] * w;
  for (int k = 14; k >= 1; --k) t = 1.0 - a[k] * w * t;
  return t;
}

// b1 - a1*w*(b2 - ... (b14 - a14*w*(b15 - a15*w))): nested sums of the Y series.
template <class T>
T nest2(const Table& a, const Table& b, T w) {
  T t = b[15] - a[15] * w;
  for (int k = 14; k >= 1; --k) t = b[k] - a[k] * w * t;
  return t;
}

// Hankel asymptotic J0 and Y0, written with cos x and sin x (s = sqrt(pi x)).
template <class T>
void asym0(T x, T& j0, T& y0) {
  const T s = std::sqrt(kPi * x), c = std::cos(x), sn = std::sin(x);
  const T r = quo(T(1.0), x), r2 = r * r, r3 = r2 * r;
  const T p0 = 1.0 - 0.125 * r - 0.0703125 * r2 + 0.073242188 * r3;
  const T q0 = 1.0 + 0.125 * r - 0.0703125 * r2 - 0.073242188 * r3;
  j0 = quo(p0 * c + q0 * sn, s);
  y0 = quo(p0 * sn - q0 * c, s);
}

// Hankel asymptotic J1 and Y1, in the same form.
template <class T>
void asym1(T x, T& j1, T& y1) {
  const T s = std::sqrt(kPi * x), c = std::cos(x), sn = std::sin(x);
  const T r = quo(T(1.0), x), r2 = r * r, r3 = r2 * r;
  const T p1 = 1.0 + 0.375 * r + 0.1171875 * r2 - 0.102539063 * r3;
  const T q1 = 1.0 - 0.375 * r + 0.1171875 * r2 + 0.102539063 * r3;
  j1 = quo(p1 * sn - q1 * c, s);
  y1 = -quo(p1 * c + q1 * sn, s);
}

}  // namespace

void bj01(double x, double& bj0, double& bj1) {
  // J0 and J1 of a non-negative real argument.
  if (std::fabs(x) <= kSwitch) {
    const double u = x / 2, w = u * u;
    bj0 = 1.0 - w * nest1(kA0, w);
    bj1 = u * nest1(kA1, w);
    return;
  }
  double y0 = 0, y1 = 0;
  asym0(x, bj0, y0);
  asym1(x, bj1, y1);
}

double dbjk(double j0, double j1, double k, double r) {
  // -k*J2(x)/x, x = k*r: nested series x/8*(1 - w/(1*3)*(1 - w/(2*4)*(...))), w = x^2/4,
  // eight terms (the ninth adds less than 1e-18 at x = 1), or the quotient of the difference.
  const double x = k * r;
  if (x < kSmallKr) {
    const double w = x * x / 4;
    double t = 1.0;
    for (int m = 8; m >= 1; --m) t = 1.0 - w / (m * (m + 2.0)) * t;
    return -k * (x / 8) * t;
  }
  const double b1p = k * (j0 - j1 / x);
  return (b1p - j1 / r) / x;
}

void cbjn0(cplx x, cplx& bj0, cplx& bn0) {
  // J0 and Y0 of a complex argument, principal branch of the logarithm.
  if (std::abs(x) <= kSwitch) {
    const cplx u = x / 2.0, w = u * u;
    bj0 = 1.0 - w * nest1(kA0, w);
    const cplx s0 = w * nest2(kA0, kH0, w);
    bn0 = (2.0 / kPi) * ((std::log(u) + kGamma) * bj0 + s0);
    return;
  }
  asym0(x, bj0, bn0);
}

void cbjn1(cplx x, cplx& bj1, cplx& bn1) {
  // J1 and Y1 of a complex argument, principal branch of the logarithm.
  if (std::abs(x) <= kSwitch) {
    const cplx u = x / 2.0, w = u * u;
    bj1 = u * nest1(kA1, w);
    const cplx s1 = u * nest2(kA1, kH1, w);
    bn1 = (2.0 / kPi) * ((std::log(u) + kGamma) * bj1 - cdiv(1.0, x) - s1);
    return;
  }
  asym1(x, bj1, bn1);
}

}  // namespace rudav
