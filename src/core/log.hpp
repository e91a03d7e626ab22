// The only way the computation writes console and check-file text.
#pragma once

#include <ostream>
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

 private:
  std::ostream* console_;
  std::ostream* check_;
};

}  // namespace rudav
