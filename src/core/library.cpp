// Shared libraries loaded on first use.
#include "core/library.hpp"

#include <dlfcn.h>

namespace rudav {

Library::Library(std::string soname) : soname_(std::move(soname)) {
  // Resolved at once, so that a library that loads has every symbol it will be asked for.
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    why_ = why != nullptr ? why : "not found";
  }
}

void* Library::address(const char* name, bool variable) const {
  // The symbol, or the reason it cannot be had.
  if (handle_ == nullptr)
    throw LibraryError("the library " + soname_ + " could not be loaded (" + why_ + ")");
  void* p = variable ? dlsym(RTLD_DEFAULT, name) : nullptr;
  if (p == nullptr) p = dlsym(handle_, name);
  if (p == nullptr)
    throw LibraryError("the library " + soname_ + " has no " + name +
                       " (a version this program was not built for)");
  return p;
}

}  // namespace rudav
