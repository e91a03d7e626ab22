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

// The companion program: reads the slip model (an input data file) slip, checks it against the
// store, writes "quendal.dxyz" and "quendal.json" (and the check file "check-Mirox.csv" and the
// tables of a tabulated slip velocity function) into out. Returns the exit status; errors are
// one line on err.
int scenario_run(const std::filesystem::path& store, const std::filesystem::path& slip,
                 const std::filesystem::path& out, int threads, std::ostream& err);

}  // namespace rudav::store
