// Poles and branch points of every frequency: the phase-velocity files of rudav-modes.
#pragma once

#include <filesystem>

#include "core/log.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Reads "mdl_dat", "mdr_dat", "phsl1_dat" and "phsr1_dat" from the working directory, merges
// the Love and Rayleigh phase velocities of every frequency, inserts the layer S and P
// velocities as branch points, validates the lists, stores them in model.pole and echoes
// them to the check file.
void phsbrc(Model& model, Workspace& ws, Log& log);

// The same, reading the four files from the directory dir.
void phsbrc(Model& model, Workspace& ws, Log& log, const std::filesystem::path& dir);

}  // namespace rudav
