// The input data file reader and the derivations that run inside it.
#pragma once

#include <filesystem>
#include <string>

#include "core/log.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"

namespace rudav {

// Reads, validates and echoes the whole input data file `infile` (opened in the folder `dir`
// when infile is a relative name and dir is given, named as given in messages), derives the
// fault model and the settings. Limit violations write their message and throw RunStop;
// malformed input throws InputError naming the file and the line.
void indat(Model& m, const std::string& infile, Log& log, const std::filesystem::path& dir = {});

// The part of indat after the file is open: reads the records from `rd` (named after the file)
// and fills the model. Exposed so that tests can feed text directly.
void indat_records(Model& m, Log& log, io::RecordReader& rd);

}  // namespace rudav
