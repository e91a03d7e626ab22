// A 64-bit FNV-1a checksum: ties a description file to the exact bytes of its result file.
#pragma once

#include <cstdint>
#include <string_view>

namespace rudav::io {

// The FNV-1a hash of `bytes`, continuing from `h` (start with the default).
constexpr std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace rudav::io
