// Free-form input records: lines, value separators, null values, slashes and value syntax.
#include "io/record_reader.hpp"

#include <cmath>
#include <cstdlib>

#include "core/errors.hpp"

namespace rudav::io {
namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool ends_value(char c) {
  return blank(c) || c == ',' || c == '/';
}

// Parses integer text: an optional sign and decimal digits, within the 32-bit range.
bool parse_int(std::string_view t, int& out) {
  size_t p = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (p == t.size()) return false;
  long long n = 0;
  for (size_t k = p; k < t.size(); ++k) {
    if (!digit(t[k])) return false;
    n = n * 10 + (t[k] - '0');
    if (n > 2147483648LL) return false;
  }
  if (t[0] == '-') n = -n;
  if (n > 2147483647LL) return false;
  out = static_cast<int>(n);
  return true;
}

// Parses real text: optional sign, digits with an optional point (at least one digit), then
// an optional exponent E or D (either case) with an optional sign and digits; the value is the
// correctly rounded double, and a value beyond the double range is refused.
bool parse_real(std::string_view t, double& out) {
  size_t p = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  int mant = 0;
  while (p < t.size() && digit(t[p])) ++p, ++mant;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && digit(t[p])) ++p, ++mant;
  }
  if (mant == 0) return false;
  std::string s(t.substr(0, p));
  if (p < t.size()) {
    const char c = t[p];
    if (c != 'e' && c != 'E' && c != 'd' && c != 'D') return false;
    s += 'e';
    ++p;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) s += t[p++];
    const size_t first = p;
    while (p < t.size() && digit(t[p])) s += t[p++];
    if (p == first || p != t.size()) return false;
  }
  const double v = std::strtod(s.c_str(), nullptr);
  if (std::isinf(v)) return false;
  out = v;
  return true;
}

}  // namespace

// Reads the next line into out without its line end (LF or CR LF) and counts it; false at the
// end of the input. A byte-order mark at the start of the first line is dropped. A line longer
// than kMaxLineBytes is refused before more of it is read (a binary file, /dev/zero).
bool RecordReader::next_line(std::string& out) {
  out.clear();
  const std::istream::sentry ok(*in_, true);  // pushes out a tied console first
  if (!ok) return false;
  std::streambuf* const sb = in_->rdbuf();
  bool any = false;
  for (int c; (c = sb->sbumpc()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') break;
    if (out.size() >= kMaxLineBytes)
      throw InputError(name_, line_no_ + 1,
                       "the line is longer than " + std::to_string(kMaxLineBytes) +
                           " characters, longer than any record allows (is this a text file?)");
    out.push_back(static_cast<char>(c));
  }
  if (!any) {
    in_->setstate(std::ios::eofbit | std::ios::failbit);
    return false;
  }
  ++line_no_;
  if (!out.empty() && out.back() == '\r') out.pop_back();
  if (line_no_ == 1 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
  return true;
}

// The error of a record that is missing at the end of the input, on the line it would take.
InputError RecordReader::end_of_file(std::string_view what) const {
  return InputError(name_, line_no_ + 1, "unexpected end of file: expected " + std::string(what));
}

// Consumes one line whatever it holds.
void RecordReader::header(std::string_view what) {
  std::string ln;
  if (!next_line(ln)) throw end_of_file(what);
}

// Reads one record: values separated by commas and/or blanks (tabs count as blanks), taken
// from as many lines as the fields need. A comma directly after the record's start or after
// another comma (blanks between do not count) is a null value and leaves its field unchanged;
// a slash ends the record and leaves the remaining fields unchanged; the rest of the last line
// is ignored. Repeat forms such as 3*1.5 are not taken: they fail as malformed values. A
// record of no fields consumes one line.
void RecordReader::read(std::span<const Field> fields, std::string_view what) {
  std::string ln;
  if (fields.empty()) {
    if (!next_line(ln)) throw end_of_file(what);
    return;
  }
  size_t k = 0;           // next field
  bool after_sep = true;  // at the start, or a comma was the last thing seen
  while (k < fields.size()) {
    if (!next_line(ln)) throw end_of_file(what);
    size_t p = 0;
    while (k < fields.size()) {
      while (p < ln.size() && blank(ln[p])) ++p;
      if (p >= ln.size()) break;
      if (ln[p] == '/') return;
      if (ln[p] == ',') {
        if (after_sep) ++k;
        after_sep = true;
        ++p;
        continue;
      }
      const size_t b = p;
      while (p < ln.size() && !ends_value(ln[p])) ++p;
      store(fields[k], std::string_view(ln).substr(b, p - b), k + 1, what);
      ++k;
      after_sep = false;
    }
  }
}

// Converts one value's text into its field, or throws naming the value and the record.
void RecordReader::store(const Field& f, std::string_view text, size_t n, std::string_view what) {
  bool ok = f.ip ? parse_int(text, *f.ip) : parse_real(text, *f.dp);
  if (ok) return;
  throw InputError(name_, line_no_,
                   std::string("expected ") + (f.ip ? "an integer" : "a real number") +
                       " for value " + std::to_string(n) + " of " + std::string(what) +
                       ", found \"" + std::string(text) + "\"");
}

// Returns the next whole line (without its line end).
std::string RecordReader::line(std::string_view what) {
  std::string ln;
  if (!next_line(ln)) throw end_of_file(what);
  return ln;
}

// Consumes one line if there is one.
bool RecordReader::skip_line() {
  std::string ln;
  return next_line(ln);
}

void refuse_oversize(const std::filesystem::path& path, const std::string& label,
                     std::string_view what, std::uintmax_t limit) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > limit)
    throw InputError(label, 0,
                     "the file holds " + std::to_string(size) + " bytes, more than " +
                         std::string(what) + " can (at most " + std::to_string(limit) +
                         " bytes); is it the right file?");
}

void refuse_folder(const std::filesystem::path& path, const std::string& label,
                   std::string_view what) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw InputError(label, 0, "this is a folder, not " + std::string(what));
}

}  // namespace rudav::io
