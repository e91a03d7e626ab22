// The rudav-time program: time histories, SAC files, CSV tables and a plot from a result file.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rudav::timeh {

// Runs the program on its arguments (without the program name); writes the summary to `out`,
// warnings and errors to `err`. Returns the exit status: 0 done, 1 bad arguments or input,
// 2 the plot could not be made (all other files are written).
int timerun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rudav::timeh
