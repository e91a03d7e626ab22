// Free-form (list-directed) input records from a text stream, with line numbers for errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "core/errors.hpp"

namespace rudav::io {

// A reference to one field of a record: an integer or a real variable of the caller.
struct Field {
  Field(int& v) : ip(&v), dp(nullptr) {}
  Field(double& v) : ip(nullptr), dp(&v) {}
  int* ip;
  double* dp;
};

// The longest line any record may have (a map row of 7023 values spans about 200 kB), and the
// largest text file read (the largest input data file, 7023 sub-faults of 91 windows, holds
// about 30 MB; the largest phase-velocity file about 42 MB).
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
inline constexpr std::uintmax_t kMaxTextFileBytes = std::uintmax_t{256} << 20;

// Reads records in free form: values separated by commas and/or blanks (or tabs); a record
// that needs more values continues on the next lines; the rest of its last line is ignored; an
// empty field (between two commas, or a comma first in the record) leaves its field unchanged;
// a slash ends the record and leaves the remaining fields unchanged; integer fields take
// integer text only (optional sign, digits); real fields take integer or real text with E or D
// exponents (1.5D-3, 2e4, .5, 5.). Repeat forms (3*1.5) are not accepted. Line ends LF or
// CR LF. Every failure throws InputError naming the stream's name, the line number and what was
// expected: "expected an integer for value 3 of <what>, found "abc"" on the offending line, or
// "unexpected end of file: expected <what>" with the number of the missing line.
class RecordReader {
 public:
  RecordReader(std::istream& in, std::string name) : in_(&in), name_(std::move(name)) {}

  // Consumes one line whatever it holds (a header record); premature end is an input error.
  void header(std::string_view what = "a header line");
  // Reads one record into the fields; `what` names the record in error messages.
  void read(std::span<const Field> fields, std::string_view what);
  void read(std::initializer_list<Field> fields, std::string_view what) {
    read(std::span<const Field>(fields.begin(), fields.size()), what);
  }
  // Reads one whole line as text (e.g. a file name); premature end is an input error.
  std::string line(std::string_view what);
  // Consumes one line if there is one; returns false at the end of the input.
  bool skip_line();

  const std::string& name() const { return name_; }
  // Number of the last line consumed (1-based; 0 before the first).
  std::int64_t line_number() const { return line_no_; }

 private:
  bool next_line(std::string& out);
  InputError end_of_file(std::string_view what) const;
  void store(const Field& f, std::string_view text, size_t n, std::string_view what);
  std::istream* in_;
  std::string name_;
  std::int64_t line_no_ = 0;  // 64 bits: no input file has so many lines that it overflows
};

// Refuses a file `path` larger than `limit` bytes, a size that no valid `what` ("an input data
// file") reaches, before it is read: an InputError naming `label`, its size and the limit.
// Devices and pipes have no size; their lines are bounded by kMaxLineBytes.
void refuse_oversize(const std::filesystem::path& path, const std::string& label,
                     std::string_view what, std::uintmax_t limit = kMaxTextFileBytes);

// Refuses a folder given where the text file `path` is expected: an InputError naming `label`
// and saying that it is a folder, not `what` (a folder opens as a stream that reads as empty,
// which would otherwise be reported as an unexpected end of file).
void refuse_folder(const std::filesystem::path& path, const std::string& label,
                   std::string_view what);

}  // namespace rudav::io
