// Free-form output records: items, the rendering of reals and the break before 80 columns.
#include "io/free_form.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rudav::io {
namespace {

constexpr int kLineLimit = 80;  // a line is broken before it would reach this many characters

// The magnitude of a finite non-zero real in the fixed form, from its significant digits
// (trailing zeros already removed) and the decimal exponent of the first digit.
std::string fixed_form(const std::string& dg, int e) {
  const int n = static_cast<int>(dg.size());
  if (e < 0) return "0." + std::string(-e - 1, '0') + dg;
  if (e + 1 >= n) return dg + std::string(e + 1 - n, '0') + ".";
  return dg.substr(0, e + 1) + "." + dg.substr(e + 1);
}

// The magnitude in the exponent form d.dddE+xx (exponent signed, at least two digits).
std::string exponent_form(const std::string& dg, int e) {
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return dg.substr(0, 1) + "." + dg.substr(1) + ex;
}

}  // namespace

// The text of one real as a free-form item, without the item's leading blank: a sign position
// (minus or blank), then the value rounded (exactly, from its binary value) to 9 significant
// digits with trailing zeros removed, written in the fixed form (0.000123, 1., 123456789.) or
// the exponent form (1.5E+20, 1.E-05), whichever is shorter, the fixed form when both are
// equally long. The fixed form is used only while at most 9 digits stand before the point, so
// it never shows digits beyond the 9 significant ones. Zero (of either sign) is " 0.";
// infinities and undefined values are " Infinity", "-Infinity" and " NaN".
std::string free_real(double v) {
  const std::string sign = (v < 0) ? "-" : " ";
  if (std::isnan(v)) return " NaN";
  if (std::isinf(v)) return sign + "Infinity";
  if (v == 0) return " 0.";
  char buf[64];  // d.dddddddde+XX, correctly rounded from the binary value
  const std::string s(
      buf,
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 8).ptr);
  std::string dg = s.substr(0, 1) + s.substr(2, 8);
  dg.erase(dg.find_last_not_of('0') + 1);
  const int e = std::atoi(s.c_str() + s.find('e') + 1);
  const std::string ex = exponent_form(dg, e);
  if (e > 8) return sign + ex;
  const std::string fx = fixed_form(dg, e);
  return sign + (fx.size() <= ex.size() ? fx : ex);
}

// Appends a text item as it is.
Free& Free::operator<<(std::string_view text) {
  item(std::string(text));
  return *this;
}

// Appends an integer item: a blank and the digits.
Free& Free::operator<<(int v) {
  return *this << static_cast<long>(v);
}
Free& Free::operator<<(long v) {
  item(" " + std::to_string(v));
  return *this;
}

// Appends a real item: a blank, the sign position and the digits.
Free& Free::operator<<(double v) {
  item(" " + free_real(v));
  return *this;
}

// Appends a complex item: a blank and (re,im), the parts written as reals without their
// sign positions.
Free& Free::operator<<(std::complex<double> v) {
  auto part = [](double x) {
    std::string s = free_real(x);
    return s[0] == ' ' ? s.substr(1) : s;
  };
  item(" (" + part(v.real()) + "," + part(v.imag()) + ")");
  return *this;
}

// Adds one item: the record's first item comes after one blank; an item that would make the
// line reach 80 characters starts a new line, which also begins with one blank.
void Free::item(const std::string& s) {
  if (!started_) {
    text_ = " ";
    column_ = 1;
    started_ = true;
  } else if (column_ > 1 && column_ + static_cast<int>(s.size()) >= kLineLimit) {
    text_ += "\n ";
    column_ = 1;
  }
  text_ += s;
  column_ += static_cast<int>(s.size());
}

}  // namespace rudav::io
