// Output streams whose failures are errors naming the file.
#include "io/checked_file.hpp"

#include "core/errors.hpp"

namespace rudav::io {

std::ofstream open_checked(const std::filesystem::path& path, const std::string& what) {
  // A stream that did not open is the error, before anything is written to it.
  std::ofstream f(path, std::ios::out | std::ios::trunc);
  if (!f) throw InputError(path.string(), 0, "the " + what + " cannot be created");
  return f;
}

void close_checked(std::ofstream& f, const std::filesystem::path& path, const std::string& what) {
  // The stream's state keeps any failed write; closing flushes the rest and can fail too.
  f.close();
  if (!f)
    throw InputError(path.string(), 0,
                     "the " + what + " could not be written completely (is the disk full?)");
}

}  // namespace rudav::io
