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

// The same into the file at `path` (normally "quendal.dxyz"), written whole: through a
// temporary name in its folder and a rename, so that a run that fails or is killed while
// writing leaves the previous file in place; returns the bytes written. Spectra with values
// that are not finite numbers are not written; they, and a file that cannot be written
// completely, are an InputError naming the file.
std::string otdat(const Model& m, ResultTables& r, const std::filesystem::path& path);

}  // namespace rudav
