// The description file written beside the result file: what a companion needs to read the
// result file right (exact sampling, sign convention, points, answers, program version).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "records/answers.hpp"
#include "records/model.hpp"

namespace rudav {

// The description of the result file `result`, whose bytes are `bytes`, as JSON text: its size
// and FNV-1a checksum, the input file name, the exact frequency and time sampling, the
// hypocentre, the observation points with their labels, the answers of the run and the program
// version.
std::string description(const Model& m, const Answers& answers, const std::string& input_file,
                        const std::filesystem::path& result, std::string_view bytes);

}  // namespace rudav
