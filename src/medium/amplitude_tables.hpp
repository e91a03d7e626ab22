// Amplitude tables of the SH and P-SV unit sources at the receiver on the dynamic grid.
#pragma once

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Fills ws.dush with the SH amplitudes of the unit source at the receiver (ws.soly lrc, zrl)
// for every wavenumber ws.wvnum.wn(1..NWN) and layer, at the complex angular frequency om.
void cudsh(const Model& model, Workspace& ws, Log& log, cplx om);

// The same computation into ws.dush0; the caller passes the static frequency (0, omi).
void cudsh0(const Model& model, Workspace& ws, Log& log, cplx om);

// Fills ws.dupsvx and ws.dupsvz with the P-SV amplitudes of the horizontal and the vertical
// unit source at the receiver, per grid wavenumber and layer, at the frequency om.
void cudpsv(const Model& model, Workspace& ws, Log& log, cplx om);

// The same computation into ws.dupsvx0 and ws.dupsvz0; the caller passes (0, omi).
void cudpsv0(const Model& model, Workspace& ws, Log& log, cplx om);

}  // namespace rudav
