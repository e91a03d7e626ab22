// SH reflection/transmission coefficients of every interface and of the stacks around the
// receiver's layer.
#pragma once

#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Modified SH coefficients of every interface at (om, wn), phase factors of the incident
// waves folded in; reads ws.soly (lrc, zrl), writes ws.mrtsh.
void mdrtshc(const Model& m, Workspace& ws, cplx om, cplx wn);

// Generalized SH coefficients of the stack above (grud, gtu) and below (grdu, gtd) the
// receiver's layer at (om, wn); calls mdrtshc, writes ws.grtsh.
void gnrtshc(const Model& m, Workspace& ws, cplx om, cplx wn);

}  // namespace rudav
