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

// The same, writing the integrand dump into the directory dir.
void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt,
            const std::filesystem::path& dir);

}  // namespace rudav
