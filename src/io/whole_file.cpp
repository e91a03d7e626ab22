// Whole-file writes through a temporary name in the same folder and a rename.
#include "io/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/errors.hpp"
#include "io/file_set.hpp"

namespace rudav::io {

namespace {

// One file written whole: its path, what it is, and what it holds.
struct WholeFile {
  std::filesystem::path path;
  std::string what;
  std::function<void(std::ostream&)> fill;
};

// Forces the written bytes of `path` to the disk, so that the rename never publishes a file
// whose data are still only in memory; false when that fails.
bool sync_to_disk(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Removes the temporary file of `path`, if there is one.
void discard(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(temporary_name(path), ec);
}

// Writes one file of the group to its temporary name and forces it to the disk; on failure the
// temporary file is removed and the error thrown.
void write_temporary(const WholeFile& f) {
  const std::filesystem::path tmp = temporary_name(f.path);
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  if (!out)
    throw WriteError(f.path.string(), 0, "the " + f.what + " cannot be created: " + cause(errno));
  try {
    f.fill(out);
  } catch (...) {
    out.close();
    discard(f.path);
    throw;
  }
  out.close();
  if (!out || !sync_to_disk(tmp)) {
    const std::string why = stream_cause(tmp, errno);
    discard(f.path);
    throw WriteError(f.path.string(), 0,
                     "the " + f.what + " could not be written completely: " + why);
  }
}

}  // namespace

std::filesystem::path temporary_name(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  tmp += ".part-" + std::to_string(::getpid());
  return tmp;
}

namespace {

// Writes the files to their temporary names and only then renames them, so that a failure in
// any of them leaves every previous file in place.
void write_whole_files(const std::vector<WholeFile>& files) {
  std::size_t written = 0;
  try {
    for (; written < files.size(); ++written) write_temporary(files[written]);
  } catch (...) {
    for (std::size_t k = 0; k < written; ++k) discard(files[k].path);
    throw;
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::error_code ec;
    std::filesystem::rename(temporary_name(files[k].path), files[k].path, ec);
    if (ec) {
      for (std::size_t j = k; j < files.size(); ++j) discard(files[j].path);
      throw InputError(files[k].path.string(), 0,
                       "the " + files[k].what + " cannot be put in place: " + ec.message());
    }
  }
}

}  // namespace

void write_whole_file(const std::filesystem::path& path, const std::string& what,
                      const std::function<void(std::ostream&)>& fill) {
  write_whole_files({WholeFile{path, what, fill}});
}

}  // namespace rudav::io
