// Fixed-format text written from a format text such as "(1X,F10.6,2I10,F10.7)".
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rudav::io {

// One value handed to a format: an integer for Iw, a real for Fw.d, Ew.d and Dw.d.
struct FVal {
  FVal(int v) : is_int(true), i(v), d(v) {}
  FVal(long v) : is_int(true), i(v), d(static_cast<double>(v)) {}
  FVal(double v) : is_int(false), i(0), d(v) {}
  bool is_int;
  long i;
  double d;
};

// Writes the values through the format and returns the text: lines joined by '\n', without a
// final line end. Descriptors: Iw, Fw.d, Ew.d, Dw.d, nX, quoted pieces ('' inside stands for
// one quote), '/', repeat counts and parenthesised groups. A field too narrow is filled with
// asterisks. Output stops before the first value field without a value (the text, blanks and
// line ends before that field are still written). When the values outlast the format, the
// format is used again from its last top-level group (or from the start) on a new line; a
// format without value fields ignores extra values. Reals are rounded exactly from their binary
// value (an exact tie goes to the even digit); F and E write the 0 before the point unless
// the field would overflow; a value rounding to zero in F has no minus sign. An integer in an
// F, E or D field is written as a real; a real in an I field as its nearest integer. The format
// text is parsed once and cached (safe for concurrent use); a malformed format text is a fault
// of the program and throws std::logic_error.
std::string fmt(std::string_view format, std::span<const FVal> values);
std::string fmt(std::string_view format, std::initializer_list<FVal> values = {});

}  // namespace rudav::io
