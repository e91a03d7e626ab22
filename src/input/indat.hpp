// The input data file reader and the derivations that run inside it.
#pragma once

#include "core/log.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Asks on the console for the input data file name, reads, validates and echoes the whole file,
// derives the fault model and the settings, and switches the integrand output off
// (ws.otst.iout = 0). Limit violations write their message and throw RunStop; malformed input
// throws InputError naming the file and the line.
void indat(Model& m, Workspace& ws, Log& log, io::RecordReader& keys);

// The part of indat after the file is open: reads the records from `rd` (named after the file)
// and fills the model. Exposed so that tests can feed text directly.
void indat_records(Model& m, Log& log, io::RecordReader& rd);

}  // namespace rudav
