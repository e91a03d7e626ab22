// Free-form (list-directed) output lines for console and check-file messages and echoes.
#pragma once

#include <complex>
#include <string>
#include <string_view>

namespace rudav::io {

// Builds one free-form record: a leading blank, text items without separators, integers as a
// blank and the digits, reals as a blank, a sign position and up to 9 significant digits in the
// shorter of fixed and exponent form (always with a decimal point), complex values as a blank
// and (re,im). The record is broken onto a new line (starting with a blank) before it would
// reach 80 columns. str() gives the lines joined by '\n'; an empty record gives "" (and an
// empty text item gives " "). The exact rendering of reals is described at free_real.
class Free {
 public:
  Free() = default;
  explicit Free(std::string_view text) { *this << text; }
  Free& operator<<(std::string_view text);
  Free& operator<<(const char* text) { return *this << std::string_view(text); }
  Free& operator<<(int v);
  Free& operator<<(long v);
  Free& operator<<(double v);
  Free& operator<<(std::complex<double> v);
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

 private:
  void item(const std::string& s);
  std::string text_;
  int column_ = 0;        // length of the current line
  bool started_ = false;  // whether the record holds an item (even an empty text)
};

// The text of one real as a free-form item (without the leading blank), e.g. " 1.5" or "-2.E-05".
std::string free_real(double v);

}  // namespace rudav::io
