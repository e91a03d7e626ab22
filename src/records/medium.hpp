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

// A complex 4x4 matrix indexed from 1, (row, column), row index fastest in storage.
struct Mat4 {
  std::array<cplx, 16> v{};
  cplx& operator()(int r, int c) { return v[static_cast<std::size_t>((r - 1) + (c - 1) * 4)]; }
  const cplx& operator()(int r, int c) const {
    return v[static_cast<std::size_t>((r - 1) + (c - 1) * 4)];
  }
};

// A complex pair: amplitudes (P, SV) of P-SV waves, or (displacement, traction) of SH waves.
// Index 0 is the first member (P, displacement), index 1 the second.
using Vec2 = std::array<cplx, 2>;

// A table indexed by interface number 0..20 (0 = the free surface, i = below layer i).
template <class T>
struct IfcTable {
  std::array<T, kMaxInterfaces> v{};
  T& operator()(int i) {
    assert(i >= 0 && i < kMaxInterfaces);
    return v[static_cast<std::size_t>(i)];
  }
  const T& operator()(int i) const {
    assert(i >= 0 && i < kMaxInterfaces);
    return v[static_cast<std::size_t>(i)];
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
  cplx cmu;        // shear modulus ro*vsc^2 at the driver's frequency
  cplx clam;       // Lame constant ro*vpc^2 - 2*cmu
  double rhz = 0;  // horizontal distance between the Gauss point and the receiver, m
};

// Answers of the drivers' dialogues.
struct Otst {
  int icomb = 0;       // 0 dynamic minus static limit, 1 dynamic only, 2 static limit only
  bool whole = false;  // integrate to the end of the grid, no early stop (reference runs)
};

// What the layer matrices of one layer take from the frequency alone (layer_om).
struct LayerOm {
  cplx mu;   // shear modulus ro*vsc^2
  cplx ks2;  // squared S wavenumber om^2/vsc^2, 0 in the static form (Re(om) = 0)
  cplx kp2;  // squared P wavenumber om^2/vpc^2, 0 in the static form
  cplx x0;   // (1 + r)/(1 - r), r = vsc^2/vpc^2, of the static form (Re(om) = 0)
};

// The reflection and transmission blocks of one P-SV interface before the phase matrices of
// the incident waves: (r, c) maps incident type c to outgoing type r.
struct IfcBlocks {
  Mat2 td;   // downgoing pair transmitted down
  Mat2 rdu;  // downgoing pair reflected up
  Mat2 rud;  // upgoing pair reflected down
  Mat2 tu;   // upgoing pair transmitted up
};

// Complex velocities of every layer at one frequency and the layer constants made from them,
// so that the kernels evaluated at every grid point do not rebuild them (filled by setcvel).
// In the static form (Re(om) = 0) the traction rows of every layer matrix carry the factor k,
// which the continuity conditions cancel: each interface's blocks and the free surface's
// reflection are then the same at every wavenumber and are formed here once.
struct Cvel {
  cplx om{std::nan(""), 0.0};       // the frequency of the table; NaN until it is filled
  Vec1<cplx, kMaxLayers> vsc, vpc;  // funcvsc(om, l) and funcvpc(om, l) of layer l
  Vec1<LayerOm, kMaxLayers> lo;     // layer_om(om, l) of layer l
  IfcTable<IfcBlocks> sifc;         // static form: blocks of interfaces 1..NL-1
  Mat2 sfree;                       // static form: the free surface's reflection, no phase
};

// Modified SH coefficients per interface 0..20, phase factor of the incident wave included.
struct Mrtsh {
  IfcTable<cplx> mtd;   // downgoing wave of layer i transmitted into layer i+1
  IfcTable<cplx> mtu;   // upgoing wave of layer i+1 transmitted into layer i
  IfcTable<cplx> mrdu;  // downgoing wave of layer i reflected up into layer i
  IfcTable<cplx> mrud;  // upgoing wave of layer i+1 reflected down into it; 0 = free surface
  cplx eru, erd;        // decay in the receiver's layer over zr (up to its top) and thk - zr (down)
};

// Generalized SH coefficients per interface 0..20, split at the receiver's layer lr.
struct Grtsh {
  IfcTable<cplx> gtd;   // downgoing transmission through i, reverberations below (lr <= i)
  IfcTable<cplx> gtu;   // upgoing transmission through i, reverberations above (1 <= i < lr)
  IfcTable<cplx> grdu;  // reflection of the whole stack below i, downgoing incidence (lr <= i)
  IfcTable<cplx> grud;  // reflection of the stack above i with the free surface (i < lr)
};

// Modified P-SV matrices per interface 0..20; element (r, c) maps incident type c to
// outgoing type r (1 = P, 2 = SV); phase matrix of the incident waves included.
struct Mrtpsv {
  IfcTable<Mat2> mtdp;   // downgoing pair of layer i transmitted into layer i+1
  IfcTable<Mat2> mtup;   // upgoing pair of layer i+1 transmitted into layer i
  IfcTable<Mat2> mrdup;  // downgoing pair of layer i reflected up into layer i
  IfcTable<Mat2> mrudp;  // upgoing pair of layer i+1 reflected down into it; 0 = free surface
  Mat4 er;               // plane-wave matrix of the receiver's layer at the same (om, wn)
  Mat2 phu, phd;         // its phase matrices over zr (up to its top) and thk - zr (down)
};

// Generalized P-SV matrices per interface 0..20, split at the receiver's layer lr.
struct Grtpsv {
  IfcTable<Mat2> gtdp;   // downgoing transmission through i (lr <= i)
  IfcTable<Mat2> gtup;   // upgoing transmission through i (1 <= i < lr)
  IfcTable<Mat2> grdup;  // reflection of the stack below i, downgoing incidence (lr <= i)
  IfcTable<Mat2> grudp;  // reflection of the stack above i with the free surface (i < lr)
};

// Per-layer SH amplitudes of the unit source at the receiver, kernel at complex wavenumber.
struct Ampsh {
  Vec1<cplx, kMaxLayers> cd;  // downgoing wave of layer j (not the receiver's), top of layer j
  Vec1<cplx, kMaxLayers> cu;  // upgoing wave of layer j < NL (not the receiver's), bottom of j
};

// Per-layer P-SV amplitude pairs (P, SV) of the x-type and z-type unit sources at the receiver.
struct Amppsv {
  Vec1<Vec2, kMaxLayers> cdx, cdz;  // downgoing pair of layer j, referred to its top
  Vec1<Vec2, kMaxLayers> cux, cuz;  // upgoing pair of layer j < NL, referred to its bottom
};

}  // namespace rudav
