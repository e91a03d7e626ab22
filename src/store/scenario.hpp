// Scenarios on a response store: the spectra of a slip model from the stored responses to unit
// slip, without a wavenumber integral.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "records/model.hpp"
#include "records/results.hpp"
#include "store/store.hpp"

namespace rudav::store {

// Refuses (InputError naming slip_name and the first field that differs) a slip model m whose
// medium, fault geometry, Gauss points, frequency grid, integration settings or stations are
// not those of the store.
void check_match(const Reader& store, const Model& m, const std::string& slip_name);

// The static spectra, the first sample and the totals of slip model m (slip, rakes, windows,
// slip velocity function, hypocentre, rupture velocity, delays) into rt, as a run with the
// store's answers computes them: static terms threaded over the stations, dynamic terms over the
// frequencies (one frequency's responses in memory per thread).
void scenario_tables(const Reader& store, const Model& m, ResultTables& rt, int threads);

// Replaces the slips, rakes and extra rupture delays of every sub-fault of m by those of the
// slip table at `table`: a title line, then one record per sub-fault in order: its number, the
// slips (m) of its ntw windows, their rakes (deg), and its extra rupture delay (s), which takes
// the place of the time delay and the random delay. Malformed tables are an InputError naming
// the file and line.
void apply_slip_table(Model& m, const std::filesystem::path& table);

// What rudav-scenario is asked to do.
struct ScenarioOptions {
  std::filesystem::path store, slip;      // the store (folder or file) and the slip model
  std::filesystem::path table;            // a slip table, or empty
  std::filesystem::path out = ".";        // the folder of the files written
  std::filesystem::path stations;         // a station file in place of the slip model's points
  double origin_lat = 0, origin_lon = 0;  // the geographic position of x = y = 0 (degrees)
  int threads = 1;
};

// The companion program: reads the slip model (an input data file), places the stations of a
// station file (when given, as rudav does), checks the model against the store, applies the
// slip table (when given), writes "quendal.dxyz" and "quendal.json" (and the check file
// "check-Mirox.csv" and the tables of a tabulated slip velocity function) into the out folder.
// Returns the exit status; errors are one line on err.
int scenario_run(const ScenarioOptions& o, std::ostream& err);

}  // namespace rudav::store
