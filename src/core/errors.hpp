// The two ways a run ends early: a limit violation (RunStop) and malformed input (InputError).
#pragma once

#include <stdexcept>
#include <string>

namespace rudav {

// Thrown after a limit violation has written its message(s); main() exits with status 0.
struct RunStop {};

// Malformed input: names the file, the line (0 when not known) and what was expected.
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, int line, std::string expected)
      : std::runtime_error(compose(file, line, expected)),
        file_(std::move(file)),
        line_(line),
        expected_(std::move(expected)) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& expected() const { return expected_; }

 private:
  static std::string compose(const std::string& file, int line, const std::string& expected) {
    std::string s = "\"" + file + "\"";
    if (line > 0) s += ", line " + std::to_string(line);
    return s + ": " + expected;
  }
  std::string file_;
  int line_;
  std::string expected_;
};

}  // namespace rudav
