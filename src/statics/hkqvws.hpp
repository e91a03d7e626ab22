// The static-term driver: static part of the displacement spectra of every observation point.
#pragma once

#include "core/log.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Adds the static spectra of all observation points to res.gxs, gys, gzs: for every Gauss
// point of every sub-fault the fifteen wavenumber integrals at om = (0, omi), the kernels
// assembled from them, spread over all frequencies and windows with the moment tensor, the
// source spectra (mos, into res.smos) and the rupture and window delays. The dialogue answers
// are read from keys. In integrand-output mode it dumps "sint1_d" and "sint2_d" for one source
// point and stops the run (RunStop).
void hkqvws(const Model& m, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& res);

// The share of the observation points of a rank other than 0 in an MPI run, while rank 0 runs
// hkqvws: the model and the answers come from rank 0, the static spectra and the text of each
// point go back to it; ws is this rank's Workspace.
void hkqvws_share(Workspace& ws);

}  // namespace rudav
