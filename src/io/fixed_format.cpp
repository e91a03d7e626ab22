// Fixed-format text: parsing of format texts, their cache, and the edit descriptors I, F, E, D.
#include "io/fixed_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace rudav::io {
namespace {

// One item of a parsed format: a value field, blanks, a piece of text, a line end or a group.
struct Item {
  enum Kind { Int, Fix, Exp, Blank, Text, Slash, Group };
  Kind kind = Text;
  int repeat = 1;     // repeat count (value fields, text, slash, groups)
  int w = 0;          // field width, or the count of blanks for nX
  int d = 0;          // decimals (F) or mantissa digits (E, D)
  char letter = 'E';  // exponent letter of E and D fields
  std::string text;   // quoted piece
  std::vector<Item> kids;
};

// A parsed format: its top-level items and where output resumes when values remain.
struct Format {
  std::vector<Item> items;
  size_t revert = 0;  // index of the last top-level group, or 0
  bool has_fields = false;
};

// Throws for a malformed format text (a fault of the program, never of its input).
[[noreturn]] void bad(std::string_view f, const char* why) {
  throw std::logic_error("bad format \"" + std::string(f) + "\": " + why);
}

// Parses format texts such as "(1X,F10.6,2I10,F10.7)" into items.
class Parser {
 public:
  explicit Parser(std::string_view f) : f_(f) {}

  // Parses the whole text: one parenthesised list and nothing else but blanks.
  Format run() {
    Format out;
    skip();
    if (!eat('(')) bad(f_, "missing '('");
    out.items = list();
    skip();
    if (p_ != f_.size()) bad(f_, "text after the closing ')'");
    for (size_t k = 0; k < out.items.size(); ++k)
      if (out.items[k].kind == Item::Group) out.revert = k;
    out.has_fields = fields(out.items);
    return out;
  }

 private:
  // Parses items up to and including the closing parenthesis of the current list.
  std::vector<Item> list() {
    std::vector<Item> items;
    for (;;) {
      skip();
      if (p_ >= f_.size()) bad(f_, "missing ')'");
      if (eat(')')) return items;
      if (eat(',')) continue;
      items.push_back(item());
    }
  }

  // Parses one item with its optional count.
  Item item() {
    Item it;
    const int n = number();  // -1 when there is no count
    if (n == 0) bad(f_, "zero count");
    skip();
    if (p_ >= f_.size()) bad(f_, "unexpected end");
    const char c = up(f_[p_]);
    if (c == 'X') {
      ++p_;
      it.kind = Item::Blank;
      it.w = n > 0 ? n : 1;
      return it;
    }
    it.repeat = n > 0 ? n : 1;
    if (c == '(') {
      ++p_;
      it.kind = Item::Group;
      it.kids = list();
    } else if (c == '/') {
      ++p_;
      it.kind = Item::Slash;
    } else if (c == '\'' || c == '"') {
      it.kind = Item::Text;
      it.text = quoted();
    } else if (c == 'I' || c == 'F' || c == 'E' || c == 'D') {
      ++p_;
      it.kind = c == 'I' ? Item::Int : c == 'F' ? Item::Fix : Item::Exp;
      it.letter = c == 'D' ? 'D' : 'E';
      it.w = number();
      if (it.w < 1 || it.w > 200) bad(f_, "field width must be 1 to 200");
      if (c != 'I') {
        if (!eat('.')) bad(f_, "missing '.d' in a real field");
        it.d = number();
        if (it.d < (c == 'F' ? 0 : 1) || it.d > 200) bad(f_, "bad number of digits");
      }
    } else {
      bad(f_, "unknown descriptor");
    }
    return it;
  }

  // Reads a quoted piece; a doubled quote inside stands for one quote.
  std::string quoted() {
    const char q = f_[p_++];
    std::string s;
    for (;;) {
      if (p_ >= f_.size()) bad(f_, "unterminated quoted piece");
      const char c = f_[p_++];
      if (c != q) {
        s += c;
      } else if (p_ < f_.size() && f_[p_] == q) {
        s += q;
        ++p_;
      } else {
        return s;
      }
    }
  }

  // Reads an unsigned decimal number; -1 when there are no digits.
  int number() {
    skip();
    if (p_ >= f_.size() || f_[p_] < '0' || f_[p_] > '9') return -1;
    int n = 0;
    while (p_ < f_.size() && f_[p_] >= '0' && f_[p_] <= '9') {
      n = n * 10 + (f_[p_++] - '0');
      if (n > 100000) bad(f_, "number too large");
    }
    return n;
  }

  // Whether the items hold a value field anywhere.
  static bool fields(const std::vector<Item>& items) {
    for (const Item& it : items)
      if (it.kind == Item::Int || it.kind == Item::Fix || it.kind == Item::Exp ||
          (it.kind == Item::Group && fields(it.kids)))
        return true;
    return false;
  }

  static char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  void skip() {
    while (p_ < f_.size() && (f_[p_] == ' ' || f_[p_] == '\t')) ++p_;
  }
  bool eat(char c) {
    skip();
    if (p_ < f_.size() && f_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }

  std::string_view f_;
  size_t p_ = 0;
};

// Returns the parsed format, parsing it on first use; entries never change once stored, so a
// thread may keep its last entry and skip the shared, locked table while the text repeats.
const Format& parsed(std::string_view f) {
  thread_local std::string last_text;
  thread_local const Format* last = nullptr;
  if (last && f == last_text) return *last;
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<const Format>, std::less<>> cache;
  std::lock_guard<std::mutex> lock(guard);
  auto hit = cache.find(f);
  if (hit == cache.end())
    hit = cache.emplace(std::string(f), std::make_unique<const Format>(Parser(f).run())).first;
  last_text.assign(f);
  last = hit->second.get();
  return *last;
}

// Appends a field: the body right-aligned in w columns, or w asterisks when it does not fit.
void put(std::string& out, std::string_view body, int w) {
  if (static_cast<int>(body.size()) > w) {
    out.append(w, '*');
  } else {
    out.append(w - body.size(), ' ');
    out += body;
  }
}

// The text of an infinite or undefined real in a field of w columns (as Fortran writes it).
std::string_view nonfinite(double v, int w) {
  if (std::isnan(v)) return "NaN";
  if (v > 0) return w >= 8 ? "Infinity" : "Inf";
  return w >= 9 ? "-Infinity" : "-Inf";
}

// Iw: the integer right-aligned, minus sign before the digits.
void put_int(std::string& out, const FVal& v, int w) {
  long n = v.i;
  if (!v.is_int) {
    // A real in an integer field is written as its nearest integer.
    if (!std::isfinite(v.d) || std::fabs(v.d) > 9.2e18) {
      out.append(w, '*');
      return;
    }
    n = std::lround(v.d);
  }
  char buf[32];
  put(out, std::string_view(buf, std::to_chars(buf, buf + sizeof buf, n).ptr - buf), w);
}

// Fw.d: fixed point with d decimals, exactly rounded; a 0 before the point when it fits; no
// minus sign on a value that rounds to zero.
void put_fix(std::string& out, double v, int w, int d) {
  if (!std::isfinite(v)) return put(out, nonfinite(v, w), w);
  if (std::fabs(v) >= 1e200) {  // more digits than any field of 200 columns holds
    out.append(w, '*');
    return;
  }
  char buf[512];  // the magnitude from buf + 1, room for a sign before it
  int n = static_cast<int>(
      std::to_chars(buf + 1, buf + sizeof buf - 1, std::fabs(v), std::chars_format::fixed, d).ptr -
      (buf + 1));
  if (d == 0) buf[1 + n++] = '.';
  char* p = buf + 1;
  const bool neg = std::signbit(v) &&
                   std::string_view(p, n).find_first_of("123456789") != std::string_view::npos;
  if (neg + n > w && d > 0 && p[0] == '0') ++p, --n;  // drop the optional 0 before the point
  if (neg) *--p = '-', ++n;
  put(out, std::string_view(p, n), w);
}

// Ew.d and Dw.d: 0.ddddE+xx with the mantissa in [0.1, 1), exactly rounded; a three-digit
// exponent replaces the letter; the 0 before the point is dropped when the field is too narrow.
void put_exp(std::string& out, double v, int w, int d, char letter) {
  if (!std::isfinite(v)) return put(out, nonfinite(v, w), w);
  char m[512];  // m.mmme+XX: d digits of the exact binary value, correctly rounded
  int e = 0;
  if (v != 0) {
    const char* end =
        std::to_chars(m, m + sizeof m - 1, std::fabs(v), std::chars_format::scientific, d - 1).ptr;
    const char* x = std::find(static_cast<const char*>(m), end, 'e');
    std::from_chars(x + (x[1] == '+' ? 2 : 1), end, e);
    e += 1;
  } else {
    std::memset(m, '0', d + 1);
  }
  char body[512];  // the field from body + 1, room for a sign before it
  char* p = body + 1;
  int n = 0;
  p[n++] = '0';
  p[n++] = '.';
  p[n++] = m[0];
  if (d > 1) std::memcpy(p + n, m + 2, d - 1);
  n += d - 1;
  const int ae = std::abs(e);
  if (ae <= 99) {
    p[n++] = letter;
    p[n++] = e < 0 ? '-' : '+';
  } else {
    p[n++] = e < 0 ? '-' : '+';
    p[n++] = static_cast<char>('0' + ae / 100);
  }
  p[n++] = static_cast<char>('0' + ae / 10 % 10);
  p[n++] = static_cast<char>('0' + ae % 10);
  const bool neg = v < 0;
  if (neg + n > w) ++p, --n;  // drop the optional 0 before the point
  if (neg) *--p = '-', ++n;
  put(out, std::string_view(p, n), w);
}

// Writes the values through the items; returns false when output stopped at a field that has
// no value left.
class Writer {
 public:
  Writer(std::span<const FVal> values, std::string& out) : vals_(values), out_(out) {}

  bool run(const std::vector<Item>& items, size_t from) {
    for (size_t k = from; k < items.size(); ++k)
      if (!one(items[k])) return false;
    return true;
  }
  bool values_left() const { return next_ < vals_.size(); }

 private:
  // Writes one item with its repeat count.
  bool one(const Item& it) {
    for (int r = 0; r < it.repeat; ++r) {
      switch (it.kind) {
        case Item::Blank:
          out_.append(it.w, ' ');
          break;
        case Item::Text:
          out_ += it.text;
          break;
        case Item::Slash:
          out_ += '\n';
          break;
        case Item::Group:
          if (!run(it.kids, 0)) return false;
          break;
        default:
          if (!values_left()) return false;
          field(it, vals_[next_++]);
      }
    }
    return true;
  }

  // Writes one value field.
  void field(const Item& it, const FVal& v) {
    if (it.kind == Item::Int) return put_int(out_, v, it.w);
    if (it.kind == Item::Fix) return put_fix(out_, v.d, it.w, it.d);
    put_exp(out_, v.d, it.w, it.d, it.letter);
  }

  std::span<const FVal> vals_;
  size_t next_ = 0;
  std::string& out_;
};

}  // namespace

// Writes values through a format; when values remain at its end, a new line starts at the
// last top-level group (or at the start of the format), as Fortran's format reversion does.
std::string fmt(std::string_view format, std::span<const FVal> values) {
  const Format& f = parsed(format);
  std::string out;
  out.reserve(128);
  Writer wr(values, out);
  if (!wr.run(f.items, 0)) return out;
  while (f.has_fields && wr.values_left()) {
    out += '\n';
    if (!wr.run(f.items, f.revert)) break;
  }
  return out;
}

// Same as above for a braced list of values.
std::string fmt(std::string_view format, std::initializer_list<FVal> values) {
  return fmt(format, std::span<const FVal>(values.begin(), values.size()));
}

}  // namespace rudav::io
