// Shared pieces of the fuzz harnesses: a sink that drops text and a scratch folder per process.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>

namespace rudav::fuzz {

// A stream buffer that accepts and drops every character, for the console and check file.
class NullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A folder of this process under the system's temporary folder, created on first use.
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    const auto d =
        std::filesystem::temp_directory_path() / ("rudav_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Writes the bytes [data, data + size) as the file `path`, replacing what was there.
inline void put_file(const std::filesystem::path& path, const std::uint8_t* data,
                     std::size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace rudav::fuzz
