// The two-line message of an exceeded capacity, written to the check file before the run stops.
#pragma once

#include "core/log.hpp"

namespace rudav::io {

// Writes the free-form lines `what` and `pair` n nc (the count and its capacity) to the check
// file, flushes both outputs and ends the run (RunStop).
[[noreturn]] void capstop(Log& log, const char* what, const char* pair, int n, int nc);

}  // namespace rudav::io
