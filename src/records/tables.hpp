// Amplitude tables of the unit sources at the receiver, per grid wavenumber and layer.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/numbers.hpp"

namespace rudav {

// A one-index table indexed from 1, allocated once on the heap (zero at construction).
template <class T>
class Tab1 {
 public:
  Tab1() = default;
  explicit Tab1(int n) : v_(static_cast<std::size_t>(n)) {}
  T& operator()(int i) {
    assert(i >= 1 && i <= static_cast<int>(v_.size()));
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= static_cast<int>(v_.size()));
    return v_[static_cast<std::size_t>(i - 1)];
  }
  int size() const { return static_cast<int>(v_.size()); }

 private:
  std::vector<T> v_;
};

// A three-index table indexed from 1, first index fastest, then the second, allocated once.
template <class T>
class Tab3 {
 public:
  Tab3() = default;
  Tab3(int n1, int n2, int n3)
      : n1_(n1), n2_(n2), n3_(n3), v_(static_cast<std::size_t>(n1) * n2 * n3) {}
  T& operator()(int i, int j, int l) { return v_[at(i, j, l)]; }
  const T& operator()(int i, int j, int l) const { return v_[at(i, j, l)]; }

 private:
  std::size_t at(int i, int j, int l) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_ && l >= 1 && l <= n3_);
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(n1_) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(n2_) * (l - 1));
  }
  int n1_ = 0, n2_ = 0, n3_ = 0;
  std::vector<T> v_;
};

// SH amplitudes of the unit source at the receiver, at the run frequency (dush) or in the
// static limit (dush0), for grid index k = 1..NWN and layer j = 1..NL. Amplitude convention:
// downgoing amplitudes refer to the top of their layer, upgoing ones to its bottom; in the
// receiver's layer, split at the receiver depth, the parts next to the source refer to it.
// The tables are empty until sized for nwn grid indices and nl layers.
struct Dush {
  Dush() = default;
  Dush(int nwn, int nl) : cd(nwn, nl), cu(nwn, nl), cusu(nwn), cdsu(nwn), cdsd(nwn), cusd(nwn) {}
  Mat1<cplx> cd;    // cd(k, j): downgoing amplitude in layer j, at the top of layer j
  Mat1<cplx> cu;    // cu(k, j): upgoing amplitude in layer j, at the bottom of layer j
  Tab1<cplx> cusu;  // upgoing amplitude above the unit source, at the receiver depth
  Tab1<cplx> cdsu;  // downgoing amplitude above the unit source, at the top of the layer
  Tab1<cplx> cdsd;  // downgoing amplitude below the unit source, at the receiver depth
  Tab1<cplx> cusd;  // upgoing amplitude below the unit source, at the bottom of the layer
};

// P-SV amplitudes (component m = 1 P, 2 SV) of the x-type (dupsvx) or z-type (dupsvz) unit
// source at the receiver; same members and reference levels as Dush, with m after k.
struct Dupsv {
  Dupsv() = default;
  Dupsv(int nwn, int nl)
      : cd(nwn, 2, nl), cu(nwn, 2, nl), cusu(nwn, 2), cdsu(nwn, 2), cdsd(nwn, 2), cusd(nwn, 2) {}
  Tab3<cplx> cd;    // cd(k, m, j): downgoing pair in layer j, at the top of layer j
  Tab3<cplx> cu;    // cu(k, m, j): upgoing pair in layer j, at the bottom of layer j
  Mat1<cplx> cusu;  // cusu(k, m): upgoing pair above the unit source, at the receiver depth
  Mat1<cplx> cdsu;  // downgoing pair above the unit source, at the top of the receiver layer
  Mat1<cplx> cdsd;  // downgoing pair below the unit source, at the receiver depth
  Mat1<cplx> cusd;  // upgoing pair below the unit source, at the bottom of the receiver layer
};

// Which grid indices of the amplitude tables are filled for the current receiver, when the
// tables are filled on first use: an index is filled when its stamp equals `fill`.
struct TableFill {
  TableFill() = default;
  explicit TableFill(int nwn) : stamp(static_cast<std::size_t>(nwn), 0) {}
  std::vector<std::uint64_t> stamp;  // stamp[k - 1]: fill number grid index k was filled for
  std::uint64_t fill = 0;            // fill number of the current receiver; 0: tables filled whole
  std::uint64_t tick = 0;            // last fill number handed out
  cplx om, om0;                      // frequencies of the run-frequency and static-limit tables
  bool run = false, limit = false;   // which of the two the integrand combination reads
};

}  // namespace rudav
