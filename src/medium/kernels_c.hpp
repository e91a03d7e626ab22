// SH and P-SV kernels at a complex wavenumber: the field of unit sources at the receiver,
// read at the source point of the fault (reciprocity).
#pragma once

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// SH response at (om, wn): vlx[0] the displacement, vlx[1] the traction mu*d/dz at the source
// point (ws.soly lsc, zsl) for the unit SH source at the receiver (lrc, zrl), whose traction
// jumps by -wn/(2 pi) across the receiver depth. Overwrites ws.mrtsh, ws.grtsh, ws.ampsh.
// More than 20 layers: the message goes to the check file and the run stops.
void rtshc(const Model& m, Workspace& ws, Log& log, cplx om, cplx wn, std::array<cplx, 2>& vlx);

// P-SV response at (om, wn) for the x-type (shear traction jump -wn/(2 pi)) and z-type
// (normal traction jump +wn/(2 pi)) unit sources at the receiver: urx(r, 1) and urz(r, 1) are
// the displacements (r = 1 horizontal, 2 vertical), urx(r, 2) and urz(r, 2) the tractions
// (r = 1 shear, 2 normal) at the source point. Overwrites ws.mrtpsv, ws.grtpsv, ws.amppsv.
// More than 20 layers: the message goes to the check file and the run stops.
void rtpsvc(const Model& m, Workspace& ws, Log& log, cplx om, cplx wn, Mat2& urx, Mat2& urz);

}  // namespace rudav
