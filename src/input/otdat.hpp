// The result file writer.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "records/model.hpp"
#include "records/results.hpp"

namespace rudav {

// Writes the total spectra gx, gy, gz of every observation point and frequency to `out` in the
// layout read by "pelvo"; with isgn = 1 the spectra are first conjugated in place.
void otdat(const Model& m, ResultTables& r, std::ostream& out);

// The same as the text of the result file `path` (normally "quendal.dxyz"), which the caller
// writes whole. Spectra with values that are not finite numbers are an InputError naming the
// file; a text that cannot be formed whole (no memory) is a WriteError naming it.
std::string otdat(const Model& m, ResultTables& r, const std::filesystem::path& path);

}  // namespace rudav
