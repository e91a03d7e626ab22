// The dynamic-term driver: total displacement spectra of the whole fault at every observation
// point and frequency.
#pragma once

#include <filesystem>
#include <vector>

#include "core/log.hpp"
#include "core/progress.hpp"
#include "records/answers.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/units.hpp"
#include "records/workspace.hpp"

namespace rudav {

// The frequency numbers the dynamic terms compute, ascending: nom1..NOM+1, in integrand-output
// mode only the output sample.
std::vector<int> frequencies(const Model& m, const DynamicChoices& a);

// Computes, with the dialogue's answers a (integrand combination, integrand-output mode with its
// point and frequency number, Gauss-point rule), for every frequency and observation point the
// dynamic spectra of all sub-faults, Gauss points and time windows and adds the static
// spectra: rt.gx, rt.gy, rt.gz from rt.gxs, rt.gys, rt.gzs. The integrand dump "dint_d" goes
// into the directory dir (the working directory when empty). The frequencies are shared among
// `threads` threads (each with a Workspace of its own; ws is the first); the text, the results
// and the evaluation count in ws.nevd are those of one thread, and the integrand-output mode
// always runs on one. The console is flushed after each frequency's text, and each finished
// frequency counts one step of progress (when given). With a sink (fixed Gauss points, no
// integrand output, one rank) every sub-fault's Gauss points are also evaluated whether it
// slips or not, and each frequency's responses to unit slip go to the sink in ascending order;
// the totals are the same bits as without it.
void hkqvwd(const Model& model, Workspace& ws, Log& log, const DynamicChoices& a, ResultTables& rt,
            const std::filesystem::path& dir = {}, int threads = 1, Progress* progress = nullptr,
            const UnitSink* sink = nullptr);

// Recomputes the totals rt.gx, rt.gy, rt.gz of the frequency numbers ios only (ascending, no
// integrand output), on `threads` threads, as hkqvwd computes them: for a check of the run
// with refined settings.
void hkqvwd_at(const Model& model, Workspace& ws, Log& log, const DynamicChoices& a,
               ResultTables& rt, const std::vector<int>& ios, int threads = 1);

// The share of the frequencies of a rank other than 0 in an MPI run, while rank 0 runs hkqvwd:
// the model and the loop's settings come from rank 0, the totals and the text of each
// frequency go back to it; ws is this rank's first Workspace.
void hkqvwd_share(Workspace& ws);

}  // namespace rudav
