// Free-form (list-directed) input records from a text stream, with line numbers for errors.
#pragma once

#include <initializer_list>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace rudav::io {

// A reference to one field of a record: an integer or a real variable of the caller.
struct Field {
  Field(int& v) : ip(&v), dp(nullptr) {}
  Field(double& v) : ip(nullptr), dp(&v) {}
  int* ip;
  double* dp;
};

// Reads records in free form: values separated by commas and/or blanks; a record that needs
// more values continues on the next lines; the rest of its last line is ignored; an empty
// field or a slash leaves the remaining fields unchanged; integer fields take integer text
// only; real fields take integer or real text with E or D exponents. Every failure throws
// InputError naming the stream's name, the line number and what was expected.
class RecordReader {
 public:
  RecordReader(std::istream& in, std::string name) : in_(&in), name_(std::move(name)) {}

  // Consumes one line whatever it holds (a header record); premature end is an input error.
  void header();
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
  int line_number() const { return line_no_; }

 private:
  bool next_line(std::string& out);
  std::istream* in_;
  std::string name_;
  int line_no_ = 0;
};

}  // namespace rudav::io
