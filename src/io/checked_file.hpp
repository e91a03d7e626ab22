// Output files written as a stream while the computation runs (tables, integrand dumps), whose
// every write is checked: a file that cannot be created or written completely is an error
// naming it, never a silent loss.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace rudav::io {

// Opens `path` for writing (created or replaced) at the name `at` (its temporary name in a file
// set; `path` itself when empty); one that cannot be created is a WriteError naming `path`,
// `what` it is (for example "integrand dump") and the cause.
std::ofstream open_checked(const std::filesystem::path& path, const std::string& what,
                           const std::filesystem::path& at = {});

// Closes `f`, the stream of `path`; when any write to it failed (a full disk, the file-size
// limit) it is a WriteError naming the file, `what` it is and the cause.
// `at` is the name it was opened at (as for open_checked).
void close_checked(std::ofstream& f, const std::filesystem::path& path, const std::string& what,
                   const std::filesystem::path& at = {});

}  // namespace rudav::io
