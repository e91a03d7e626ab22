// The run driver: one whole computation from the banner to the result file.
#pragma once

#include <filesystem>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

#include "records/answers.hpp"

namespace rudav {

// How a run is started: the answers given beforehand (the command line) and the settings
// around the computation.
struct RunOptions {
  Answers answers;              // answers given before the run; the dialogue asks for the rest
  bool ask = true;              // read missing answers from the keyboard; else use defaults
  std::optional<int> threads;   // threads of both stages; RUDAV_THREADS when not given
  int default_threads = 1;      // the thread count when neither of the above is given
  bool progress = false;        // progress reports of the static and dynamic terms on `err`
  bool rewrite = false;         // progress as one rewritten line (standard error a terminal)
  bool legacy_spectra = false;  // source spectra as the replaced program formed them
  bool causal_q = false;        // constant-Q velocities at the complex frequency itself
  double tolerance = 1e-4;      // error tolerance of the dynamic integrals; 0: the laid grid alone
  bool uniform = false;         // the trapezoidal rule on a uniform wavenumber grid
  std::optional<int> check_accuracy;  // after the run, the accuracy report (0: default spacing)
  bool batch = false;              // console text to "quendal.log"; `console` gets a short summary
  std::filesystem::path outdir;    // folder of every file written; inputs are read from their paths
  std::filesystem::path stations;  // station file in place of the input file's points (or empty)
  double origin_lat = 0, origin_lon = 0;       // geographic position of x = y = 0 for the stations
  std::optional<std::filesystem::path> store;  // the folder of the response store, if wanted
};

// Runs the computation once. Prompts and echoes go to `console` (to the log file "quendal.log"
// beside the result in a batch run, and `console` gets the summary: moment and magnitude, the
// stages and their times, the warnings, the files written); answers the options leave open are
// read from `keys_in` (or take their defaults when options.ask is false); every file
// ("check-Mirox.csv", the input data file, the phase-velocity files, "quendal.dxyz" and its
// description "quendal.json") is opened in `workdir` (the current directory when empty), the
// files written in options.outdir instead when it is given (relative to workdir).
// Returns the exit status: 0 for a complete run and for a run ended by a limit violation (its
// message already written), 1 for malformed input, reported as one line "rudav: <message>" on
// `err`. Warnings about answers that cannot give the full motion also go to `err`.
int run(std::istream& keys_in, std::ostream& console, const std::filesystem::path& workdir = {},
        std::ostream& err = std::cerr, const RunOptions& options = {});

}  // namespace rudav
