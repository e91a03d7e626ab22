// P-SV layer matrices, phase matrices and the reflection/transmission matrices of one
// interface, in the dynamic form and the static (Re(om) = 0) form.
#pragma once

#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Layer matrix ee of layer l (columns: P down, SV down, P up, SV up; rows: horizontal and
// vertical displacement, shear and normal traction) and, in the dynamic form, the vertical
// wavenumbers cms (SV) and cmp (P); the static form leaves cms and cmp untouched.
void mtxpsvc(const Model& m, cplx om, cplx wn, int l, cplx& cms, cplx& cmp, Mat4& ee);
// The same with the layer constants c = layer_om(om, l) given.
void mtxpsvc(cplx om, cplx wn, const LayerOm& c, cplx& cms, cplx& cmp, Mat4& ee);

// Phase matrix du carrying an amplitude pair (P, SV) a distance thk >= 0 along its direction
// of travel, with cms, cmp of the same layer (static form: lower triangular, k only).
void ddupsvc(cplx om, cplx wn, double thk, cplx cms, cplx cmp, Mat2& du);

// The rows of a layer matrix that read P-SV pairs at one point of the layer: displacement (a)
// and traction (b) rows times the phase matrix of the downgoing pair (1) and of the upgoing
// pair (2); up is false when no upgoing pair meets the point.
struct PsvPoint {
  Mat2 a1, b1, a2, b2;
  bool up = true;
};

// The reading rows of layer matrix ee (vertical wavenumbers cms, cmp) for a downgoing pair
// whose phase runs over da and, when up, an upgoing pair whose phase runs over db.
PsvPoint psvpoint(cplx om, cplx wn, const Mat4& ee, cplx cms, cplx cmp, double da, double db,
                  bool up);

// Displacements (column 1: horizontal, vertical) and tractions (column 2: shear, normal) at the
// point of the downgoing pair d and (when p.up) the upgoing pair u.
void psvfield(const PsvPoint& p, const Vec2& d, const Vec2& u, Mat2& ur);

// Reflection and transmission blocks of the interface between a layer of matrix ea above and
// one of matrix eb below; the upgoing incidence's blocks (rud, tu) only when upgoing is true.
IfcBlocks ifcblocks(const Mat4& ea, const Mat4& eb, bool upgoing);

// Reflection/transmission matrices of interface l from its blocks b, times the phase matrices
// dda (downgoing in l) and dub (upgoing in l+1); writes mtdp(l), mrdup(l) of ws.mrtpsv, and
// mtup(l), mrudp(l) when upgoing is true (they are not read for the half-space's interface
// when the receiver lies above it).
void mtrpsv(Workspace& ws, const IfcBlocks& b, const Mat2& dda, const Mat2& dub, int l,
            bool upgoing);

// Reflection of an upgoing pair at the free surface into the downgoing pair, from the matrix
// ea of the first layer (no phase matrix).
Mat2 free_surface(const Mat4& ea);

}  // namespace rudav
