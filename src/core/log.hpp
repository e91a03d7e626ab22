// The only way the computation writes console and check-file text.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string_view>

namespace rudav {

// Two text sinks: the console (standard output) and the check file "check-Mirox.csv".
// Each call writes one piece of text (which may hold several lines separated by '\n')
// followed by a line end. Tests hand in string streams and read back what was written.
class Log {
 public:
  Log(std::ostream& console, std::ostream& check) : console_(&console), check_(&check) {}

  // Writes text and a line end to the console.
  void con(std::string_view text) { *console_ << text << '\n'; }
  // Writes text and a line end to the check file.
  void chk(std::string_view text) { *check_ << text << '\n'; }
  // Writes text to the console, then the same text to the check file.
  void both(std::string_view text) {
    con(text);
    chk(text);
  }
  // Pushes buffered text out (before reading an answer, and before stopping the run).
  void flush() {
    console_->flush();
    check_->flush();
  }

  std::ostream& console() { return *console_; }
  std::ostream& check() { return *check_; }

  // The name under which the run writes its output file `name` (a table, an integrand dump):
  // its temporary name in the run's file set, made current with the rest of the set when the
  // run ends, or `name` itself when the run has no set.
  std::filesystem::path out(const std::filesystem::path& name) const {
    return stage_ ? stage_(name) : name;
  }
  // Sends the output files of out() through `stage`.
  void set_stage(std::function<std::filesystem::path(const std::filesystem::path&)> stage) {
    stage_ = std::move(stage);
  }

 private:
  std::ostream* console_;
  std::ostream* check_;
  std::function<std::filesystem::path(const std::filesystem::path&)> stage_;
};

// A Log whose sinks are two text buffers, for work whose text must appear later in a fixed
// order (one frequency of a parallel loop): the text is written into log() and then handed on
// to the real sinks by replay.
class LogBuffer {
 public:
  LogBuffer() = default;
  LogBuffer(const LogBuffer&) = delete;
  LogBuffer& operator=(const LogBuffer&) = delete;

  Log& log() { return log_; }
  // Writes the buffered console and check-file text into `to` and empties the buffers.
  void replay(Log& to) {
    to.console() << con_.view();
    to.check() << chk_.view();
    con_.str("");
    chk_.str("");
  }

 private:
  std::ostringstream con_, chk_;
  Log log_{con_, chk_};
};

}  // namespace rudav
