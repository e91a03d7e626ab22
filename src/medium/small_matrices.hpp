// Inline products and closed-form inverses of the complex 2x2 matrices of the P-SV kernels.
#pragma once

#include "core/numbers.hpp"
#include "records/medium.hpp"

namespace rudav {

// Product a*b of two 2x2 matrices.
inline Mat2 mul(const Mat2& a, const Mat2& b) {
  Mat2 c;
  c.v[0] = a.v[0] * b.v[0] + a.v[2] * b.v[1];
  c.v[1] = a.v[1] * b.v[0] + a.v[3] * b.v[1];
  c.v[2] = a.v[0] * b.v[2] + a.v[2] * b.v[3];
  c.v[3] = a.v[1] * b.v[2] + a.v[3] * b.v[3];
  return c;
}

// Product a*x of a 2x2 matrix and a pair.
inline Vec2 mul(const Mat2& a, const Vec2& x) {
  return {a.v[0] * x[0] + a.v[2] * x[1], a.v[1] * x[0] + a.v[3] * x[1]};
}

// Sum a + b.
inline Mat2 add(const Mat2& a, const Mat2& b) {
  Mat2 c;
  for (int i = 0; i < 4; ++i) c.v[i] = a.v[i] + b.v[i];
  return c;
}

// Difference a - b.
inline Mat2 sub(const Mat2& a, const Mat2& b) {
  Mat2 c;
  for (int i = 0; i < 4; ++i) c.v[i] = a.v[i] - b.v[i];
  return c;
}

// Sum of two pairs.
inline Vec2 add(const Vec2& a, const Vec2& b) {
  return {a[0] + b[0], a[1] + b[1]};
}

// Pair times a complex scalar.
inline Vec2 scale(const Vec2& a, cplx s) {
  return {a[0] * s, a[1] * s};
}

// The 2x2 identity.
inline Mat2 eye2() {
  Mat2 c;
  c.v[0] = 1.0;
  c.v[3] = 1.0;
  return c;
}

// Inverse of a 2x2 matrix by its adjugate times the reciprocal of the determinant (one
// complex quotient, by Smith).
inline Mat2 inv2(const Mat2& a) {
  const cplx r = cdiv(1.0, a.v[0] * a.v[3] - a.v[2] * a.v[1]);
  Mat2 c;
  c.v[0] = a.v[3] * r;
  c.v[1] = -a.v[1] * r;
  c.v[2] = -a.v[2] * r;
  c.v[3] = a.v[0] * r;
  return c;
}

// Column c (1 or 2) of a 2x2 matrix as a pair.
inline Vec2 col(const Mat2& a, int c) {
  return {a(1, c), a(2, c)};
}

// The 2x2 block of rows r0..r0+1 and columns c0..c0+1 of a 4x4 matrix (r0, c0 in {1, 3}).
inline Mat2 block(const Mat4& e, int r0, int c0) {
  Mat2 b;
  b(1, 1) = e(r0, c0);
  b(2, 1) = e(r0 + 1, c0);
  b(1, 2) = e(r0, c0 + 1);
  b(2, 2) = e(r0 + 1, c0 + 1);
  return b;
}

}  // namespace rudav
