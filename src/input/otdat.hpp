// The result file writer.
#pragma once

#include <filesystem>
#include <ostream>

#include "records/model.hpp"
#include "records/results.hpp"

namespace rudav {

// Writes the total spectra gx, gy, gz of every observation point and frequency to `out` in the
// layout read by "pelvo"; with isgn = 1 the spectra are first conjugated in place.
void otdat(const Model& m, ResultTables& r, std::ostream& out);

// The same into the file at `path` (normally "quendal.dxyz"), created or replaced; a file that
// cannot be created is an InputError naming it.
void otdat(const Model& m, ResultTables& r, const std::filesystem::path& path);

}  // namespace rudav
