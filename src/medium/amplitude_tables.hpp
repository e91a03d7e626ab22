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

// Makes the four tables fill per grid index on first use (cudentry) for the receiver now in
// ws.soly: the run-frequency tables at om when `run`, the static-limit tables at om0 when
// `limit`. The entries equal those the builders above write; the guards stop the run as
// theirs do.
void cudlazy(const Model& model, Workspace& ws, Log& log, cplx om, cplx om0, bool run, bool limit);

// Fills the tables' entries of grid index k unless they are filled for the current receiver
// (nothing after the builders above, which fill every index).
void cudentry(const Model& model, Workspace& ws, int k);

}  // namespace rudav
