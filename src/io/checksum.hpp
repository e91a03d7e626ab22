// A 64-bit FNV-1a checksum: ties a description file to the exact bytes of its result file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rudav::io {

// The FNV-1a hash of `bytes`.
constexpr std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The checksum as the description file holds it: 16 lower-case hexadecimal digits.
inline std::string fnv1a64_hex(std::string_view bytes) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  return b;
}

}  // namespace rudav::io
