// SAC binary files (header version 6, little-endian).
#include "sac.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "io/file_set.hpp"

namespace rudav::timeh {

namespace {

// Word numbers of the header: 70 reals, 15 integers, 20 enumerations, 5 logicals.
enum : int {
  kDelta = 0,
  kDepmin = 1,
  kDepmax = 2,
  kB = 5,
  kE = 6,
  kO = 7,
  kStla = 31,
  kStlo = 32,
  kStdp = 34,
  kEvla = 35,
  kEvlo = 36,
  kEvdp = 38,
  kUser0 = 40,
  kDist = 50,
  kAz = 51,
  kBaz = 52,
  kGcarc = 53,
  kDepmen = 56,
  kCmpaz = 57,
  kCmpinc = 58,
  kNzyear = 70,
  kNzjday = 71,
  kNvhdr = 76,
  kNpts = 79,
  kIftype = 85,
  kIdep = 86,
  kIztype = 87,
  kLeven = 105,
  kLpspol = 106,
  kLovrok = 107,
  kLcalda = 108
};
// Byte offsets of the text fields.
enum : int { kKstnm = 440, kKevnm = 448, kKuser0 = 576, kKcmpnm = 600, kKnetwk = 608 };

void put32(unsigned char* at, std::uint32_t v) {
  // Stores a 32-bit word little-endian whatever the host's order.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xffu);
}
void putf(unsigned char* h, int word, float v) {
  put32(h + 4 * word, std::bit_cast<std::uint32_t>(v));
}
void puti(unsigned char* h, int word, int v) {
  put32(h + 4 * word, static_cast<std::uint32_t>(v));
}

// Writes a text field blank-padded to its width (longer texts are cut).
void putk(unsigned char* h, int at, int width, const std::string& s) {
  std::memset(h + at, ' ', static_cast<size_t>(width));
  std::memcpy(h + at, s.data(), std::min<size_t>(s.size(), static_cast<size_t>(width)));
}

}  // namespace

void wrsac(io::FileSet& files, const std::string& name, const SacTrace& t,
           std::span<const double> y) {
  // Fills the header (undefined everywhere first), then writes header and samples.
  std::array<unsigned char, 632> h{};
  for (int w = 0; w < 70; ++w) putf(h.data(), w, kSacUndef);
  for (int w = 70; w < 105; ++w) puti(h.data(), w, -12345);
  for (int w = 105; w < 110; ++w) puti(h.data(), w, 0);
  putk(h.data(), 440, 8, "-12345");
  putk(h.data(), 448, 16, "-12345");
  for (int at = 464; at < 632; at += 8) putk(h.data(), at, 8, "-12345");

  const int n = static_cast<int>(y.size());
  double lo = 0, hi = 0, sum = 0;
  if (n > 0) {
    lo = hi = y[0];
    for (double v : y) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
    }
  }
  putf(h.data(), kDelta, t.delta);
  putf(h.data(), kDepmin, static_cast<float>(lo));
  putf(h.data(), kDepmax, static_cast<float>(hi));
  putf(h.data(), kB, t.b);
  putf(h.data(), kE, static_cast<float>(t.b + static_cast<double>(t.delta) * (n > 0 ? n - 1 : 0)));
  putf(h.data(), kDepmen, static_cast<float>(n > 0 ? sum / n : 0.0));
  putf(h.data(), kCmpaz, t.cmpaz);
  putf(h.data(), kCmpinc, t.cmpinc);
  for (int i = 0; i < 3; ++i) putf(h.data(), kUser0 + i, t.user[i]);
  const std::pair<int, float> place[] = {
      {kStla, t.stla}, {kStlo, t.stlo}, {kStdp, t.stdp}, {kEvla, t.evla}, {kEvlo, t.evlo},
      {kEvdp, t.evdp}, {kDist, t.dist}, {kAz, t.az},     {kBaz, t.baz},   {kGcarc, t.gcarc}};
  for (const auto& [word, v] : place) putf(h.data(), word, v);
  // Reference time: the time zero of the computation, put at 1970-001 00:00:00.000 so that
  // readers that need an absolute time accept the file; it is the origin time (o = 0).
  for (int w = kNzyear; w <= kNzyear + 5; ++w) puti(h.data(), w, 0);
  puti(h.data(), kNzyear, 1970);
  puti(h.data(), kNzjday, 1);
  putf(h.data(), kO, 0.0f);
  puti(h.data(), kNvhdr, 6);
  puti(h.data(), kNpts, n);
  puti(h.data(), kIftype, 1);
  puti(h.data(), kIdep, t.idep);
  puti(h.data(), kIztype, 11);
  puti(h.data(), kLeven, 1);
  puti(h.data(), kLpspol, 1);
  puti(h.data(), kLovrok, 1);
  puti(h.data(), kLcalda, 0);
  putk(h.data(), kKstnm, 8, t.kstnm);
  if (!t.kevnm.empty()) putk(h.data(), kKevnm, 16, t.kevnm);
  if (!t.kuser0.empty()) putk(h.data(), kKuser0, 8, t.kuser0);
  putk(h.data(), kKcmpnm, 8, t.kcmpnm);
  if (!t.knetwk.empty()) putk(h.data(), kKnetwk, 8, t.knetwk);

  std::vector<unsigned char> data(static_cast<size_t>(n) * 4);
  for (int i = 0; i < n; ++i)
    put32(data.data() + 4 * i,
          std::bit_cast<std::uint32_t>(static_cast<float>(y[static_cast<size_t>(i)])));
  files.write(name, "SAC file", [&](std::ostream& out) {
    out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  });
}

}  // namespace rudav::timeh
