// The description file written beside the result file: what a companion needs to read the
// result file right (exact sampling, sign convention, points, answers, program version).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "input/stations.hpp"
#include "records/answers.hpp"
#include "records/model.hpp"

namespace rudav {

// The description of the result file `result`, whose bytes are `bytes`, as JSON text: its size
// and FNV-1a checksum, the input file name, the exact frequency and time sampling, the
// hypocentre, the observation points with their labels and, when the static terms were
// computed (ust not null: component x, y, z; point), their static displacements, the answers of
// the run and the program version; with named stations (not null) also their network and
// station codes and geographic positions, the geographic origin and the epicentre's latitude
// and longitude.
std::string description(const Model& m, const Answers& answers, const std::string& input_file,
                        const std::filesystem::path& result, std::string_view bytes,
                        const Stations* stations = nullptr, const Mat1<double>* ust = nullptr);

// Writes description(...) whole to the result file's name with the extension ".json".
void write_description(const Model& m, const Answers& answers, const std::string& input_file,
                       const std::filesystem::path& result, std::string_view bytes,
                       const Stations* stations = nullptr, const Mat1<double>* ust = nullptr);

}  // namespace rudav
