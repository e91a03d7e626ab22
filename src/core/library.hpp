// Shared libraries that only some runs need, loaded when first asked for instead of at the start
// of every run: PROJ (station files) and HDF5 (response stores) bring 49 libraries between them,
// whose loading took 8 ms of every run, most of a small run's time beyond its integrals.
#pragma once

#include <stdexcept>
#include <string>

namespace rudav {

// A library that could not be loaded, or lacks a function this program calls.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One shared library, loaded by its name (a soname) and kept loaded for the process.
class Library {
 public:
  // Loads `soname`; a failure is kept and reported by the first symbol asked for.
  explicit Library(std::string soname);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The address of `name` as a pointer of type T; throws LibraryError naming the library and
  // why it did not load, or the missing name.
  template <class T>
  T get(const char* name) const {
    return reinterpret_cast<T>(address(name, false));
  }

  // The address of the variable `name`. A program that is itself linked to the library (the
  // tests) holds copies of the variables it uses, which the library then reads and writes
  // instead of its own: the copy the process sees first is the one in use.
  template <class T>
  const T* variable(const char* name) const {
    return static_cast<const T*>(address(name, true));
  }

 private:
  void* address(const char* name, bool variable) const;
  std::string soname_, why_;
  void* handle_ = nullptr;
};

}  // namespace rudav
