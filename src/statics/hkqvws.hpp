// The static-term driver: static part of the displacement spectra of every observation point.
#pragma once

#include "core/log.hpp"
#include "core/progress.hpp"
#include "records/answers.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/units.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Adds the static spectra of all observation points to res.gxs, gys, gzs: for every Gauss
// point of every sub-fault the fifteen wavenumber integrals at om = (0, omi), the kernels
// assembled from them, spread over all frequencies and windows with the moment tensor, the
// source spectra (mos, into res.smos) and the rupture and window delays. The settings k are
// the dialogue's answers. In integrand-output mode it dumps "sint1_d" and "sint2_d" for one
// source point and stops the run (RunStop). The Gauss points run on `threads` threads
// (integrand output on one); the sums and the text are those of one thread. Each finished
// observation point pushes its text out and counts one step of progress (when given). With
// keep (one rank, no integrand output) the fields per unit slip of every Gauss point are
// appended to it in the serial order (point, sub-fault, Gauss point).
void hkqvws(const Model& m, Workspace& ws, Log& log, const StaticChoices& k, ResultTables& res,
            int threads = 1, Progress* progress = nullptr, std::vector<UnitStatic>* keep = nullptr);

// The share of the observation points of a rank other than 0 in an MPI run, while rank 0 runs
// hkqvws: the model, the answers and the thread count come from rank 0, the static spectra and
// the text of each point go back to it; ws is this rank's Workspace.
void hkqvws_share(Workspace& ws);

}  // namespace rudav
