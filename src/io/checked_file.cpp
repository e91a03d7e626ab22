// Output streams whose failures are errors naming the file and the cause.
#include "io/checked_file.hpp"

#include <cerrno>

#include "core/errors.hpp"
#include "io/file_set.hpp"

namespace rudav::io {

std::ofstream open_checked(const std::filesystem::path& path, const std::string& what,
                           const std::filesystem::path& at) {
  // A stream that did not open is the error, before anything is written to it.
  errno = 0;
  std::ofstream f(at.empty() ? path : at, std::ios::out | std::ios::trunc);
  if (!f) throw WriteError(path.string(), 0, "the " + what + " cannot be created: " + cause(errno));
  return f;
}

void close_checked(std::ofstream& f, const std::filesystem::path& path, const std::string& what,
                   const std::filesystem::path& at) {
  // The stream's state keeps any failed write; closing flushes the rest and can fail too. A
  // stream does not keep the error number of the write that failed, so the cause is found
  // from the file itself.
  errno = 0;
  f.close();
  if (!f)
    throw WriteError(path.string(), 0,
                     "the " + what + " could not be written completely: " +
                         stream_cause(at.empty() ? path : at, errno));
}

}  // namespace rudav::io
