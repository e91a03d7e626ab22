// Output files written whole: a reader never sees a half-written file, and a run that fails
// or is killed while writing leaves the previous file in place.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace rudav::io {

// Writes the text that `fill` puts on the stream to a temporary file in the folder of `path`,
// flushes it to the disk and renames it to `path`. If the file cannot be created or written
// completely, or `fill` throws, the temporary file is removed, `path` is left as it was, and an
// InputError naming `path` and `what` (for example "result file") is thrown (or fill's own
// exception passed on).
void write_whole_file(const std::filesystem::path& path, const std::string& what,
                      const std::function<void(std::ostream&)>& fill);

// One file of a group written together: its path, what it is, and what it holds.
struct WholeFile {
  std::filesystem::path path;
  std::string what;
  std::function<void(std::ostream&)> fill;
};

// Writes a group of files that are read together (the four phase-velocity files): every file
// goes to its temporary name first, and only when all are written completely are they renamed,
// so that a failure in any of them leaves every previous file in place and the group is never
// a mixture of old and new files. Errors as for write_whole_file.
void write_whole_files(const std::vector<WholeFile>& files);

// The temporary name write_whole_file uses for `path` in this process (for tests).
std::filesystem::path temporary_name(const std::filesystem::path& path);

}  // namespace rudav::io
