// The ways a run ends early: a limit violation (RunStop), malformed input (InputError) and an
// output that could not be written (WriteError).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rudav {

// Thrown after a limit violation has written its message(s) to the console or the check file;
// `why` repeats it for standard error. An integrand-output run also ends by a RunStop, with
// `done` set: it did what was asked.
struct RunStop {
  std::string why;
  bool done = false;
};

// The text safe to print on a terminal: a byte that could act as a control character (C0 and
// C1 controls, DEL) or that is not part of valid UTF-8 is shown as \xHH, tab, CR and LF as
// \t, \r and \n, and the backslash as \\, so that input echoed in an error line can never
// move the cursor, change colours or hide text. Printable ASCII and valid UTF-8 pass as they
// are.
inline std::string printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = byte(i);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length and code point of a UTF-8 sequence starting here (0 when it is not one).
    std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    std::uint32_t cp = n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
    for (std::size_t k = 1; k < n; ++k) {
      if (!cont(i + k)) {
        n = 0;
        break;
      }
      cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n > 0 && cp >= least[n] && cp >= 0xA0 && cp <= 0x10FFFF &&
        !(cp >= 0xD800 && cp <= 0xDFFF)) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    ++i;
  }
  return out;
}

// Malformed input: names the file, the line (0 when not known) and what was expected. The
// message shows the file name and the text with control characters escaped (see printable).
class InputError : public std::runtime_error {
 public:
  InputError(std::string file, std::int64_t line, std::string expected)
      : std::runtime_error(compose(file, line, expected)),
        file_(std::move(file)),
        line_(line),
        expected_(std::move(expected)) {}
  const std::string& file() const { return file_; }
  std::int64_t line() const { return line_; }
  const std::string& expected() const { return expected_; }

 private:
  static std::string compose(const std::string& file, std::int64_t line,
                             const std::string& expected) {
    std::string s = "\"" + printable(file) + "\"";
    if (line > 0) s += ", line " + std::to_string(line);
    return s + ": " + printable(expected);
  }
  std::string file_;
  std::int64_t line_;
  std::string expected_;
};

// An output file that could not be created or written (a full disk, the file-size limit, no
// memory for its text): names the file and the cause.
class WriteError : public InputError {
 public:
  using InputError::InputError;
};

}  // namespace rudav
