// The dynamic-term driver: total displacement spectra of the whole fault at every observation
// point and frequency.
#pragma once

#include <filesystem>

#include "core/log.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Asks for the integrand combination, the integrand-output mode (with its point and output
// frequency) and the Gauss-point rule, then computes for every frequency and observation
// point the dynamic spectra of all sub-faults, Gauss points and time windows and adds the
// static spectra: rt.gx, rt.gy, rt.gz from rt.gxs, rt.gys, rt.gzs. The integrand dump "dint_d"
// goes to the working directory.
void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt);

// The same, writing the integrand dump into the directory dir, with the frequencies shared
// among `threads` threads (each with a Workspace of its own; ws is the first). The text, the
// results and the evaluation count in ws.nevd are those of one thread; the integrand-output
// mode always runs on one.
void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt,
            const std::filesystem::path& dir, int threads = 1);

// The share of the frequencies of a rank other than 0 in an MPI run, while rank 0 runs hkqvwd:
// the model and the loop's settings come from rank 0, the totals and the text of each
// frequency go back to it; ws is this rank's first Workspace.
void hkqvwd_share(Workspace& ws);

}  // namespace rudav
