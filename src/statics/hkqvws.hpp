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
// point and stops the run (RunStop). The Gauss points run on `threads` threads (integrand
// output on one); the sums and the text are those of one thread.
void hkqvws(const Model& m, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& res,
            int threads = 1);

}  // namespace rudav
