// Output files written whole: a reader never sees a half-written file, and a run that fails
// or is killed while writing leaves the previous file in place.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace rudav::io {

// Writes the text that `fill` puts on the stream to a temporary file in the folder of `path`,
// flushes it to the disk and renames it to `path`. If the file cannot be created or written
// completely, or `fill` throws, the temporary file is removed, `path` is left as it was, and an
// InputError naming `path` and `what` (for example "result file") is thrown (or fill's own
// exception passed on).
void write_whole_file(const std::filesystem::path& path, const std::string& what,
                      const std::function<void(std::ostream&)>& fill);

// The temporary name write_whole_file uses for `path` in this process (for tests).
std::filesystem::path temporary_name(const std::filesystem::path& path);

}  // namespace rudav::io
