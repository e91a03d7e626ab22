// P-SV reflection/transmission matrices of every interface and of the stacks around the
// receiver's layer.
#pragma once

#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Modified P-SV matrices of the free surface and every interface at (om, wn); reads
// ws.soly (lrc, zrl), writes ws.mrtpsv entries 0..NL-1.
void mdrtpsvc(const Model& m, Workspace& ws, cplx om, cplx wn);

// Generalized P-SV matrices above (grudp, gtup) and below (grdup, gtdp) the receiver's layer
// at (om, wn); calls mdrtpsvc, writes ws.grtpsv.
void gnrtpsvc(const Model& m, Workspace& ws, cplx om, cplx wn);

}  // namespace rudav
