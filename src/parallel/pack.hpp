// Byte strings for handing records from one rank to another: plain records copied as bytes,
// two-index tables with their sizes.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/numbers.hpp"

namespace rudav {

struct Model;

namespace ranks {

// Appends values to a byte string.
class Pack {
 public:
  // Appends the bytes of a plain record (one that holds no pointers).
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void put(const T& v) {
    const auto* p = reinterpret_cast<const std::byte*>(&v);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
  }
  // Appends a two-index table: its sizes, then its entries, first index fastest.
  template <class T>
  void put(const Mat1<T>& t) {
    put(t.rows());
    put(t.cols());
    for (int j = 1; j <= t.cols(); ++j)
      for (int i = 1; i <= t.rows(); ++i) put(t(i, j));
  }
  // Appends a list of plain values: its length, then its entries.
  template <class T>
  void put(const std::vector<T>& v) {
    put(v.size());
    for (const T& x : v) put(x);
  }
  // Appends a text: its length, then its characters.
  void put(const std::string& s) {
    put(s.size());
    const auto* p = reinterpret_cast<const std::byte*>(s.data());
    bytes_.insert(bytes_.end(), p, p + s.size());
  }
  std::vector<std::byte>& bytes() { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

// Reads values back from a byte string in the order a Pack appended them.
class Unpack {
 public:
  explicit Unpack(const std::vector<std::byte>& bytes) : bytes_(&bytes) {}
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void get(T& v) { std::memcpy(&v, take(sizeof(T)), sizeof(T)); }
  template <class T>
  void get(Mat1<T>& t) {
    int rows = 0, cols = 0;
    get(rows);
    get(cols);
    t = Mat1<T>(rows, cols);
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) get(t(i, j));
  }
  template <class T>
  void get(std::vector<T>& v) {
    std::size_t n = 0;
    get(n);
    v.resize(n);
    for (T& x : v) get(x);
  }
  void get(std::string& s) {
    std::size_t n = 0;
    get(n);
    s.assign(reinterpret_cast<const char*>(take(n)), n);
  }

 private:
  // The next n bytes; a string shorter than what is read is a fault of the program.
  const std::byte* take(std::size_t n) {
    if (n > bytes_->size() - at_) throw std::logic_error("rank message shorter than its reader");
    const std::byte* p = bytes_->data() + at_;
    at_ += n;
    return p;
  }
  const std::vector<std::byte>* bytes_;
  std::size_t at_ = 0;
};

// The whole model as bytes, and back. Every record of the model is plain except the fault
// and pole tables, which go with their sizes.
void pack_model(const Model& m, Pack& p);
void unpack_model(Unpack& u, Model& m);

}  // namespace ranks
}  // namespace rudav
