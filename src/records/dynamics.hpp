// Records of the dynamic terms: poles and branch points, the wavenumber grid, range hand-over.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/capacities.hpp"
#include "core/numbers.hpp"
#include "records/medium.hpp"
#include "records/statics.hpp"

namespace rudav {

// Phase velocities of the poles and branch points of every frequency.
struct Pole {
  // Sizes CS for the frequency numbers 1..nfreq, every entry zero.
  void size(int nfreq) { CS = Mat1<double>(nfreq, kMaxPoles + 1); }
  Mat1<double> CS;  // CS(io, 1..NW(io)): ascending phase velocities, m/s (empty until sized)
  Vec1<int, kMaxFreqs> NW;  // number of entries for each frequency
};

// Working list of the phase velocities of one frequency while it is merged.
struct Tmp1 {
  Vec1<double, kMaxPoles + 1> csw;
};

// The wavenumber grid of the current frequency, rad/m.
// Beyond the laid grid's NWN entries the error control adds the quarter points of the panels it
// halves, two at a time, as the integrals ask for them: kid(kb) is the first of the two
// quarter points of the panel whose mid point is entry kb (the second follows it), 0 while that
// panel is whole.
struct Wvnum {
  Vec1<double, kMaxGridEntries> wn;  // grid points and panel midpoints, then the added points
  Vec1<int, kMaxGridEntries> kid;    // first quarter point of the panel with mid point k; 0: none
  int nadd = 0;                      // entries added beyond NWN so far
  int room = 0;                      // entries that may be added at this frequency
  double dw2 = 0;                    // half-width of the panels of the second range
  double wk0 = 0;                    // start of the first range
  double wk1 = 0;                    // end of the first range, 1.2*omega/crmin
  double wk2 = 0;                    // end of the second range, omega/cfin
  int NWN = 0;                       // number of grid entries
  int npoles = 0;                    // poles and branch points of the frequency in the first range
  double step = 0;  // spacing of the uniform grid (numerics/uniform_rule.hpp); 0: panels
};

// Ascending points of the first range while it is refined.
struct Tmp {
  Vec1<double, kMaxWavenumbers> wt;
};

// Where the Simpson stage stopped and the oscillatory tail begins.
struct Irange {
  int irg = 0;  // 1 stopped in range 1, 2 tail starts in range 2, 3 complete
  int ipn = 0;  // last panel of that range integrated by the Simpson stage
};

// The error control of the panels of the dynamic integration (numerics/wavenumber_rules.hpp).
struct Refine {
  double eps = 0;       // tolerance of a panel, relative to the running amplitude times h
  long long unmet = 0;  // panels taken without meeting it (no more halvings or no room)
};

// The state of the stop test of one source point, started by the Simpson stage and continued by
// the oscillatory tail.
struct Sinteg {
  std::array<double, 15> smx{};  // running maxima of the squared measures, 3*family + order
  int run = 0;                   // consecutive negligible panels beyond the first range
  double kfrom = 0;              // wavenumber where that run began, rad/m
};

// The integrands of the oscillatory tail at one grid point, f*sin(rhz*k) + g*cos(rhz*k): the
// slowly varying amplitudes f of the sine parts and g of the cosine parts, and sn = sin(rhz*k),
// cs = cos(rhz*k), which Filon's rule weighs separately.
struct FilonPoint {
  Qvw f, g;
  double sn = 0, cs = 0;
  // The integrands themselves.
  Qvw integrands() const {
    Qvw q;
    q.addmul(f, sn);
    q.addmul(g, cs);
    return q;
  }
};

// The points of the laid grid that a stage evaluated (besides its sum on the laid grid alone),
// kept so that the error control can
// settle its panels once the largest amplitudes of the whole integral are known (a running
// maximum would hold the panels before the integrand's peak to a needlessly strict tolerance):
// pts[k-1] is grid entry k, and the stage's panels have the mid points first, first+2, ... last.
template <class P>
struct StagePoints {
  std::vector<P> pts;
  int first = 0, last = -1;
  // The place of grid entry k, where the stage evaluates its point.
  P& slot(int k) { return pts[static_cast<std::size_t>(k - 1)]; }
  // The stage starts at grid entry k.
  void start(int k) {
    first = k + 1;
    last = k - 1;
  }
  // The stage has evaluated the panel with mid point kb.
  void put(int kb) { last = kb; }
  const P& at(int k) const { return pts[static_cast<std::size_t>(k - 1)]; }
};

// The kernels of one grid point chosen by the integrand combination (0: run frequency minus
// static limit, 1: run frequency, 2: static limit), with the depth derivatives of the
// displacements.
struct PointKernels {
  cplx vlx;                    // SH displacement
  std::array<cplx, 2> urx{};   // P-SV displacements (horizontal, vertical) of the x-source
  std::array<cplx, 2> urz{};   // the same for the z-source
  cplx vlxz;                   // depth derivative of the SH displacement
  std::array<cplx, 2> urxz{};  // depth derivatives of the x-source displacements
  std::array<cplx, 2> urzz{};  // the same for the z-source
};

// Kernels of the source depths met at the current frequency and receiver depth, per grid
// index. They do not depend on the horizontal position, so they serve every strike point,
// sub-fault and observation point at the same pair of depths. The store is cut into slots of
// NWN entries, one per source depth, the least recently used slot refilled first; an entry is
// valid when its stamp equals the fill number of its slot. The store is empty until sized.
struct Kcache {
  static constexpr int kSlots = 64;  // most depths kept at once
  Kcache() = default;
  explicit Kcache(std::size_t entries)
      : pk(entries), growth(entries), stamp(entries, 0), kept(kKept) {}
  std::vector<PointKernels> pk;      // pk[(slot - 1)*width + k - 1]: kernels of grid index k
  std::vector<double> growth;        // the same place: exp(2*D) of their decay D (NaN: not yet)
  std::vector<std::uint64_t> stamp;  // fill number the entry was computed for; 0 = never
  Vec1<double, kSlots> zd;           // source depth of each slot, m (NaN: empty)
  Vec1<std::uint64_t, kSlots> fill;  // fill number of each slot
  Vec1<std::uint64_t, kSlots> used;  // when each slot was last chosen (0: empty)
  std::uint64_t tick = 0;            // last fill number or use time handed out
  int most = kSlots;                 // slots the store may use (0: none, kernels computed)
  int width = 0;                     // entries per slot: NWN of the current frequency
  int nslot = 0;                     // slots of that width in use, at most `most`
  int cur = 0;                       // slot of the current depth point; 0: compute directly
  double share = 0;     // distances this close share their integrals, m (0: only equal ones)
  double share_of = 0;  // ... and as close relative to their size
  // The fifteen integrals of the source points integrated with a slot's kernels, by the slot's
  // fill number and the point's horizontal distance: another point at the same distance from
  // the receiver, with the same kernels, has the same integrals (stations on a ring, or on both
  // sides of a fault). Under the error control a distance within `share` of a kept one takes its
  // integrals (stations whose coordinates were rounded). Sets of kWays places, chosen by the slot
  // and the distance (its multiple of `share`, or its bits); an entry whose slot has been
  // refilled or emptied since counts as a free place. Emptying the store (a new frequency or
  // receiver depth) frees every place, so what a frequency finds depends only on what that
  // frequency kept, in its fixed order, not on the frequencies the workspace did before.
  static constexpr std::size_t kKept = 1024, kWays = 4;  // places: kKept/kWays sets of kWays
  struct Kept {
    std::uint64_t fill = 0;  // fill number of the slot the integrals belong to; 0: empty
    int slot = 1;            // that slot
    double rhz = 0;          // the source point's distance, m
    Qvw g;                   // its integrals (Simpson stage plus tail)
  };
  std::vector<Kept> kept;
};

}  // namespace rudav
