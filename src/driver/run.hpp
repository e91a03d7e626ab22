// The run driver: one whole computation from the banner to the result file.
#pragma once

#include <filesystem>
#include <iostream>
#include <istream>
#include <ostream>

namespace rudav {

// Runs the computation once. Answers and the input file name are read from `keys_in`, prompts
// and echoes go to `console`; every file ("check-Mirox.csv", the input data file, the
// phase-velocity files, "quendal.dxyz") is opened in `workdir` (the current directory when
// empty). Returns the exit status: 0 for a complete run and for a run ended by a limit
// violation (its message already written), 1 for malformed input, reported as one line
// "rudav: <message>" on `err`.
int run(std::istream& keys_in, std::ostream& console, const std::filesystem::path& workdir = {},
        std::ostream& err = std::cerr);

}  // namespace rudav
