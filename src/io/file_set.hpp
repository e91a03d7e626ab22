// The output files of one run as one set: written under temporary names and made current
// together by a commit journal, so that after a crash at any instant the folder holds the
// complete old set or the complete new one; one run per folder at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.hpp"

namespace rudav::io {

// The folder is in use by another run: names the lock file and the process holding it.
class BusyError : public InputError {
 public:
  using InputError::InputError;
};

// The name of the lock file, the commit journal and the mark of temporary files in a folder.
inline constexpr const char* kLockFile = ".rudav.lock";
inline constexpr const char* kJournal = ".rudav-commit";
inline constexpr const char* kPartMark = ".part-";

// The cause of a failed system call with error number `err`, in words for a message ("the
// disk is full", "the file-size limit (ulimit -f) is reached", "not enough memory", ...).
std::string cause(int err);

// The cause of a failed write to the stream of file `path` (`err` the error number at hand,
// often not the write's own): the file-size limit when the file has reached it, a full disk
// when its folder has no room, else what a further write of one byte to it gives.
std::string stream_cause(const std::filesystem::path& path, int err);

// Writes `bytes` to `path` (created or replaced) and forces them to the disk; a failure is a
// WriteError naming `shown` (the file as the user knows it), `what` it is and the cause.
void write_bytes(const std::filesystem::path& path, std::string_view bytes,
                 const std::filesystem::path& shown, const std::string& what);

// Completes a commit that a killed run left in `dir` (its journal) and removes the temporary
// files of runs that ended early; the caller holds the folder's lock.
void recover(const std::filesystem::path& dir);

// The output files of one run in one folder.
class FileSet {
 public:
  // Takes the lock of `dir` (a BusyError naming the holder's process when another run has
  // it), then recovers the folder (see recover).
  explicit FileSet(std::filesystem::path dir);
  // Removes the temporary files that were not committed or kept; releases the lock.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // The temporary name under which the set's file `name` (a name in the folder) is written;
  // the caller creates and writes it. Safe to call from several threads.
  std::filesystem::path stage(const std::string& name);
  // Writes the text `fill` puts on a stream whole to the temporary name of `name`; a failure
  // (no memory for the text, a write that fails) is a WriteError naming `name` and `what`.
  void write(const std::string& name, const std::string& what,
             const std::function<void(std::ostream&)>& fill);
  // Writes the text `bytes` whole to the temporary name of `name` (no copy of it is made).
  void write(const std::string& name, const std::string& what, std::string_view bytes);
  // Leaves the staged file `name` out of the set (a file that could not be made) and removes
  // what was written of it.
  void drop(const std::string& name);
  // Makes every staged file current at once and removes the files `drop` of an older set
  // that this set does not hold; the files are forced to the disk first.
  void commit(const std::vector<std::string>& drop = {});
  // Puts the staged file `name` in place as `kept` alone (the check file of a failed run,
  // which says why it stopped); every other staged file is discarded.
  void keep(const std::string& name, const std::string& kept);
  // The set's file `name` as messages name it (without the folder when it is the working one).
  std::filesystem::path shown(const std::string& name) const;

 private:
  std::filesystem::path dir_;
  int lock_ = -1;
  std::mutex mx_;
  std::vector<std::string> staged_;  // names of the set written under temporary names
  // Removes the temporary files of the names staged so far.
  void discard();
};

}  // namespace rudav::io
