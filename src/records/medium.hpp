// Records of the layered-medium kernels: source-receiver placement and the coefficients.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// A complex 2x2 matrix indexed from 1, (row, column), row index fastest in storage.
struct Mat2 {
  std::array<cplx, 4> v{};
  cplx& operator()(int r, int c) { return v[static_cast<std::size_t>((r - 1) + (c - 1) * 2)]; }
  const cplx& operator()(int r, int c) const {
    return v[static_cast<std::size_t>((r - 1) + (c - 1) * 2)];
  }
};

// Layers and depths of the receiver and the source point (written by the drivers).
struct Soly {
  double zrl = 0;  // receiver depth below the top of the receiver's layer, m
  double zsl = 0;  // source-point depth below the top of its layer, m
  int lrc = 0;     // receiver layer (NL = half-space)
  int lsc = 0;     // source-point layer
};

// Elastic moduli of the source point's layer and the horizontal distance to the receiver.
struct Fcqvw {
  cplx cmu;         // shear modulus ro*vsc^2 at the driver's frequency
  cplx clam;        // Lame constant ro*vpc^2 - 2*cmu
  double rhz = 0;   // horizontal distance between the Gauss point and the receiver, m
};

// Answers of the drivers' dialogues.
struct Otst {
  int iout = 0;   // 1 = integrand-output mode for one source point, 0 = regular run
  int icomb = 0;  // 0 dynamic minus static limit, 1 dynamic only, 2 static limit only
};

// Modified SH coefficients per interface 0..20 (phase factors included).
struct Mrtsh {
  Vec1<cplx, kMaxInterfaces> mtd, mtu, mrdu, mrud;  // indexed by interface i as (i+1)
};

// Generalized SH coefficients per interface 0..20.
struct Grtsh {
  Vec1<cplx, kMaxInterfaces> gtd, gtu, grdu, grud;  // indexed by interface i as (i+1)
};

// Modified P-SV reflection/transmission matrices per interface 0..20.
struct Mrtpsv {
  Vec1<Mat2, kMaxInterfaces> mtdp, mtup, mrdup, mrudp;  // indexed by interface i as (i+1)
};

// Generalized P-SV reflection/transmission matrices per interface 0..20.
struct Grtpsv {
  Vec1<Mat2, kMaxInterfaces> gtdp, gtup, grdup, grudp;  // indexed by interface i as (i+1)
};

}  // namespace rudav
