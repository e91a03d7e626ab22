// SH and P-SV kernels at the source point, read from the amplitude tables at one grid index.
#pragma once

#include <array>

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "records/medium.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// SH displacement vlx[0] and traction vlx[1] at the source point (ws.soly lsc, zsl) caused by
// the unit source at the receiver, at grid index k of real wavenumber wn, from ws.dush.
// om must be the frequency the table was built with.
void rtsh(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
          std::array<cplx, 2>& vlx);

// The same from the static-limit table ws.dush0 (om = (0, omi)).
void rtsh0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
           std::array<cplx, 2>& vlx);

// P-SV displacements (column 1: horizontal, vertical) and tractions (column 2: shear, normal)
// at the source point for the horizontal (urx) and vertical (urz) unit source at the
// receiver, at grid index k of real wavenumber wnr, from ws.dupsvx and ws.dupsvz.
void rtpsv(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wnr, Mat2& urx,
           Mat2& urz);

// The same from the static-limit tables ws.dupsvx0 and ws.dupsvz0 (om = (0, omi)).
void rtpsv0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wnr,
            Mat2& urx, Mat2& urz);

}  // namespace rudav
