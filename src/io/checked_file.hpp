// Output files written as a stream while the computation runs (tables, integrand dumps), whose
// every write is checked: a file that cannot be created or written completely is an error
// naming it, never a silent loss.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace rudav::io {

// Opens `path` for writing (created or replaced); one that cannot be created is an InputError
// naming the file and `what` it is (for example "integrand dump").
std::ofstream open_checked(const std::filesystem::path& path, const std::string& what);

// Closes `f`, the stream of `path`; when any write to it failed (a full disk) it is an
// InputError naming the file and `what` it is.
void close_checked(std::ofstream& f, const std::filesystem::path& path, const std::string& what);

}  // namespace rudav::io
