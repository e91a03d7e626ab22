// Whole-file writes through a temporary name in the same folder and a rename.
#include "io/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/errors.hpp"

namespace rudav::io {

namespace {

// Forces the written bytes of `path` to the disk, so that the rename never publishes a file
// whose data are still only in memory; false when that fails.
bool sync_to_disk(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::filesystem::path temporary_name(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  tmp += ".part-" + std::to_string(::getpid());
  return tmp;
}

void write_whole_file(const std::filesystem::path& path, const std::string& what,
                      const std::function<void(std::ostream&)>& fill) {
  const std::filesystem::path tmp = temporary_name(path);
  const auto discard = [&tmp] {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  };
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw InputError(path.string(), 0, "the " + what + " cannot be created");
    try {
      fill(out);
    } catch (...) {
      out.close();
      discard();
      throw;
    }
    out.flush();
    out.close();
    if (!out) {
      discard();
      throw InputError(path.string(), 0,
                       "the " + what + " could not be written completely (is the disk full?)");
    }
  }
  if (!sync_to_disk(tmp)) {
    discard();
    throw InputError(path.string(), 0,
                     "the " + what + " could not be written completely (is the disk full?)");
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    discard();
    throw InputError(path.string(), 0, "the " + what + " cannot be put in place: " + ec.message());
  }
}

}  // namespace rudav::io
