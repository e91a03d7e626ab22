// The file set of a run: temporary names, the commit journal, recovery and the folder lock.
#include "io/file_set.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rudav::io {

namespace fs = std::filesystem;

namespace {

// carry_out compares the first line of a journal with this whole text and runs no step when they
// differ.
constexpr const char* kJournalHead = "rudav commit journal 1";

// Forces the entries of folder `dir` (new names, removed names) to the disk.
void sync_dir(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Forces the data of `path` to the disk; the error number of a failure, else 0.
int sync_file(const fs::path& path) {
  // A read-only descriptor is enough: fsync forces the file's data, including what another,
  // already closed stream wrote.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return errno;
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  return ::close(fd) == 0 ? rc : (rc != 0 ? rc : errno);
}

// The temporary name of `name` in `dir` for this process.
fs::path part_of(const fs::path& dir, const std::string& name) {
  // For example, "a.dat" in process 412 becomes "a.dat.part-412"; an empty `dir` gives the bare
  // name, which the journal needs.
  return dir / (name + kPartMark + std::to_string(::getpid()));
}

// True when `name` is a temporary name: it holds ".part-" followed by a digit.
bool is_part(const std::string& name) {
  const auto at = name.find(kPartMark);
  if (at == std::string::npos) return false;
  // For "x.part-7" the mark is found at 1, so d is 7 and name[7] is the digit; "x.part-" ends at 7
  // and is refused.
  const std::size_t d = at + std::strlen(kPartMark);
  return d < name.size() && name[d] >= '0' && name[d] <= '9';
}

// Carries out the steps of a journal's text in `dir`: renames whose temporary file is still
// there, removals of names still there; false when the text is not a complete journal or a
// step failed (the journal then stays for the next start).
bool carry_out(const fs::path& dir, const std::string& text) {
  // The whole text is parsed before the first step runs, so a cut-off or malformed journal changes
  // nothing in the folder. The steps can be repeated: a rename whose source is gone counts as
  // done, and removing a missing name is no error.
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHead) return false;
  std::vector<std::pair<std::string, std::string>> steps;
  bool complete = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      complete = true;
      break;
    }
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return false;
    // "rename\ta.part-412\ta" gives the step {"a.part-412", "a"}; a removal is stored with an
    // empty first name, which the loop below tests.
    const std::string op = line.substr(0, tab), rest = line.substr(tab + 1);
    const auto tab2 = rest.find('\t');
    if (op == "rename" && tab2 != std::string::npos)
      steps.emplace_back(rest.substr(0, tab2), rest.substr(tab2 + 1));
    else if (op == "remove")
      steps.emplace_back("", rest);
    else
      return false;
  }
  if (!complete) return false;
  bool done = true;
  for (const auto& [from, to] : steps) {
    std::error_code ec;
    if (from.empty())
      fs::remove(dir / to, ec);
    else if (fs::exists(dir / from, ec))
      fs::rename(dir / from, dir / to, ec);
    // A failed step does not stop the later ones; it only makes the result false.
    done = done && !ec;
  }
  // The new names must reach the disk before a caller removes the journal, or a crash could lose
  // both.
  sync_dir(dir);
  return done;
}

// The text of a small file (empty when it cannot be read).
std::string small_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string cause(int err) {
  switch (err) {
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file-size limit (ulimit -f) is reached";
    case ENOMEM:
      return "not enough memory";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "a folder of that name is in the way";
    case EROFS:
      return "the file system is read-only";
    case 0:
      return "a write failed";
    default:
      return std::strerror(err);
  }
}

// Only error numbers that name a lack of space or memory are taken as they come; others may stem
// from a different call, so the file and its folder are examined instead.
std::string stream_cause(const fs::path& path, int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT || err == ENOMEM) return cause(err);
  std::error_code ec;
  rlimit lim{};
  const auto size = fs::file_size(path, ec);
  if (!ec && ::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY &&
      size >= lim.rlim_cur)
    return cause(EFBIG);
  struct statvfs v {};
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (::statvfs(dir.c_str(), &v) == 0 && v.f_bavail == 0) return cause(ENOSPC);
  // The probe appends a real line end to the file, so it suits only a file already known to be
  // incomplete. If the probe succeeds, the message is the general "a write failed".
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return cause(errno);
  const int got = ::write(fd, "\n", 1) == 1 ? 0 : errno;
  ::close(fd);
  return cause(got);
}

void write_bytes(const fs::path& path, std::string_view bytes, const fs::path& shown,
                 const std::string& what) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw WriteError(shown.string(), 0, "the " + what + " cannot be created: " + cause(errno));
  int err = 0;
  // A write may take only part of the bytes: of 10000, a first call taking 4096 leaves 5904 for
  // the next. EINTR sets no error and is retried; a result of 0 becomes EIO so that the loop ends.
  for (std::size_t at = 0; at < bytes.size() && err == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n > 0)
      at += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      err = errno;
    else if (n == 0)
      err = EIO;
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // An earlier error is kept, since it is nearer to the cause than a failure of close.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0)
    throw WriteError(shown.string(), 0,
                     "the " + what + " could not be written completely: " + cause(err));
}

void recover(const fs::path& dir) {
  const fs::path journal = dir / kJournal;
  std::error_code ec;
  if (fs::exists(journal, ec)) {
    // A complete journal is carried out to its end; anything else was never committed.
    const std::string text = small_file(journal);
    // A journal that ends in "end\n" but was not carried out stays in the folder and stops the run
    // here; a text without that ending is removed below.
    if (!carry_out(dir, text) && text.ends_with("end\n"))
      throw WriteError(journal.string(), 0,
                       "the files of an earlier run could not all be put in place; remove the "
                       "files or folders in their way");
    fs::remove(journal, ec);
    sync_dir(dir);
  }
  // This sweep must follow the journal, whose renames still need their temporary files. It takes
  // those of any process number, so without the lock it would delete the files of a running
  // process.
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code e2;
    if (is_part(it->path().filename().string()) && it->is_regular_file(e2))
      fs::remove(it->path(), e2);
  }
}

FileSet::FileSet(fs::path dir) : dir_(std::move(dir)) {
  const fs::path lock = dir_ / kLockFile;
  // The file is opened without O_TRUNC because it may hold the process number of the run that has
  // the lock, which the message below reads. O_CLOEXEC keeps a program started by this process
  // from holding the lock on.
  lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_ < 0)
    throw WriteError(shown(kLockFile).string(), 0,
                     "the lock file of the folder cannot be created: " + cause(errno));
  if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since reading the holder's number can change errno.
    const int err = errno;
    std::string holder = small_file(lock);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(lock_);
    lock_ = -1;
    if (err == EWOULDBLOCK)
      throw BusyError(shown(kLockFile).string(), 0,
                      "another run (process " + (holder.empty() ? "unknown" : holder) +
                          ") is writing into this folder; wait until it has ended, or run "
                          "in another folder");
    throw WriteError(shown(kLockFile).string(), 0, "the folder cannot be locked: " + cause(err));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // The number serves only the message of a refused run; the lock itself is the flock, so a
  // failure here is no error.
  if (::ftruncate(lock_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(lock_, pid.data(), pid.size(), 0);
  }
  recover(dir_);
}

FileSet::~FileSet() {
  // The temporary files go while the lock is still held, before another run can start its recovery
  // in the folder.
  discard();
  if (lock_ >= 0) ::close(lock_);  // closing releases the lock
}

// Takes mx_ itself, so a caller must not hold it.
void FileSet::discard() {
  const std::lock_guard<std::mutex> lk(mx_);
  for (const std::string& name : staged_) {
    std::error_code ec;
    fs::remove(part_of(dir_, name), ec);
  }
  staged_.clear();
}

fs::path FileSet::shown(const std::string& name) const {
  return dir_.empty() || dir_ == "." ? fs::path(name) : dir_ / name;
}

// Staging a name again returns the same path and adds no second entry, which keeps one rename per
// file in the journal. Commit needs a file behind each staged name, so one that was not made has
// to be dropped first.
fs::path FileSet::stage(const std::string& name) {
  const std::lock_guard<std::mutex> lk(mx_);
  if (std::find(staged_.begin(), staged_.end(), name) == staged_.end()) staged_.push_back(name);
  return part_of(dir_, name);
}

void FileSet::drop(const std::string& name) {
  const std::lock_guard<std::mutex> lk(mx_);
  std::error_code ec;
  fs::remove(part_of(dir_, name), ec);
  std::erase(staged_, name);
}

void FileSet::write(const std::string& name, const std::string& what,
                    const std::function<void(std::ostream&)>& fill) {
  // The text is formed in memory before anything is staged, so a failure in `fill` leaves no
  // temporary file.
  std::ostringstream text;
  fill(text);
  if (!text) throw WriteError(name, 0, "the " + what + " could not be formed: " + cause(ENOMEM));
  write(name, what, text.view());
}

void FileSet::write(const std::string& name, const std::string& what, std::string_view bytes) {
  // The name is staged before the first byte is written, so discard also finds a partly written
  // file.
  write_bytes(stage(name), bytes, shown(name), what);
}

void FileSet::commit(const std::vector<std::string>& drop) {
  std::vector<std::string> names;
  {
    const std::lock_guard<std::mutex> lk(mx_);
    // The list is copied so that the disk work runs without the mutex. Staging must be finished by
    // now: a later name would miss the journal, yet be cleared from the list at the end.
    names = staged_;
  }
  // A folder in the way of a file would stop the commit half-way: refused before it starts.
  for (const std::string& name : names) {
    std::error_code ec;
    if (fs::is_directory(dir_ / name, ec))
      throw WriteError(shown(name).string(), 0,
                       "the file cannot be put in place: " + cause(EISDIR));
  }
  // Files written by the caller through stage may not have been forced yet. Their data must be on
  // the disk before a journal names them, or a crash could put empty or partial files in place.
  for (const std::string& name : names)
    if (const int err = sync_file(part_of(dir_, name)); err != 0)
      throw WriteError(shown(name).string(), 0,
                       "the file could not be forced to the disk: " + cause(err));
  std::string journal = std::string(kJournalHead) + "\n";
  // Tabs and line ends separate the journal's fields and steps, so file names must not contain
  // them.
  for (const std::string& name : names)
    journal += "rename\t" + part_of("", name).string() + "\t" + name + "\n";
  // With a and b staged and `drop` holding b and c, only c gets a removal; b is replaced by its
  // rename.
  for (const std::string& name : drop)
    if (std::find(names.begin(), names.end(), name) == names.end())
      journal += "remove\t" + name + "\n";
  journal += "end\n";
  // The journal becomes current in one rename; from then on the commit completes, here or in
  // the recovery of the next run.
  const fs::path part = part_of(dir_, kJournal);
  // Written whole and forced to the disk under a temporary name, so a crash during the write
  // leaves no partial text under the journal's own name.
  write_bytes(part, journal, shown(kJournal), "commit journal");
  std::error_code ec;
  fs::rename(part, dir_ / kJournal, ec);
  if (ec) {
    fs::remove(part, ec);
    throw WriteError(shown(kJournal).string(), 0,
                     "the commit journal cannot be put in place: " + cause(ec.value()));
  }
  // The journal's name must be on the disk before the first step changes the old set.
  sync_dir(dir_);
  if (!carry_out(dir_, journal))
    throw WriteError(shown(kJournal).string(), 0,
                     "the files could not all be put in place; the next run completes them");
  // Removed only after all steps succeeded; a crash just before this makes the next recovery
  // repeat them harmlessly.
  fs::remove(dir_ / kJournal, ec);
  sync_dir(dir_);
  const std::lock_guard<std::mutex> lk(mx_);
  staged_.clear();
}

void FileSet::keep(const std::string& name, const std::string& kept) {
  {
    const std::lock_guard<std::mutex> lk(mx_);
    std::error_code ec;
    // A name that was not staged puts nothing in place, but the other staged files are still
    // discarded. One file needs no journal, as a single rename replaces it whole.
    if (std::find(staged_.begin(), staged_.end(), name) != staged_.end()) {
      fs::rename(part_of(dir_, name), dir_ / kept, ec);
      std::erase(staged_, name);
    }
  }
  // Called after the block above has released mx_, which discard locks again.
  discard();
  sync_dir(dir_);
}

}  // namespace rudav::io
