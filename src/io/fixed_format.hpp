// Fixed-format text written from a format text such as "(1X,F10.6,2I10,F10.7)".
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// final line end. Descriptors: Iw, Fw.d, Ew.d, Dw.d, nX, quoted pieces, '/', repeat counts and
// parenthesised groups; a field too narrow is filled with asterisks; output stops before the
// first value field without a value; when the values outlast the format, the format is used
// again from its last top-level group (or from the start) on a new line. The format text is
// parsed once and cached.
std::string fmt(std::string_view format, std::span<const FVal> values);
std::string fmt(std::string_view format, std::initializer_list<FVal> values = {});

// Helpers for echoing whole tables through a repeating format, e.g. "(10E11.4)".
std::vector<FVal> fvals(std::span<const double> xs);

}  // namespace rudav::io
