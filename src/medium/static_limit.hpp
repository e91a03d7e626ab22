// The static-limit kernels of one source point and receiver, read from piecewise Chebyshev
// series over the wavenumbers of the run instead of being rebuilt at every frequency.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "records/medium.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// The static-limit values the dynamic integrand subtracts: the SH displacement and traction
// (vlx), and the P-SV displacements and tractions of the horizontal (urx) and the vertical (urz)
// unit source at the receiver, as rtshc and rtpsvc give them.
struct LimitKernels {
  std::array<cplx, 2> vlx{};
  Mat2 urx, urz;
};

// The static-limit kernels (frequency (0, omi)) of one source point and receiver as functions of
// the real wavenumber on [0, kmax]. They hold no frequency, so one table serves every frequency
// of a run (the static forms are sums of exp(-k*z) times polynomials in k*z: smooth functions of
// k). The range is cut into panels, each carrying the Chebyshev series of degree kOrder - 1
// through the kernels at its kOrder Chebyshev points: panels that halve towards zero, each halved
// again until the last two terms of every part's series are below kFit of the larger of the
// part's largest modulus on the panel and kFloor of the largest modulus of its kind
// (displacement or traction) on the whole range.
class LimitTable {
 public:
  static constexpr int kOrder = 16;        // Chebyshev points, terms of each panel's series
  static constexpr int kParts = 20;        // real and imaginary parts of the ten kernel values
  static constexpr double kFit = 1e-13;    // the last terms' share of a part's size
  static constexpr double kFloor = 1e-3;   // the share of its kind's largest value below which
                                           // a part's own size is not followed further
  static constexpr int kMaxDepth = 30;     // halvings of a panel at most
  static constexpr int kMaxPanels = 4096;  // panels at most: past it no panel is halved (parts
                                           // that only hold rounding never meet kFit)

  LimitTable() = default;

  // Samples the kernels at (0, omi) of the receiver at depth zr and the source point at depth
  // zd with rtshc and rtpsvc, on [0, kmax] (ws is scratch: its soly is left at the pair and the
  // records of rtshc and rtpsvc are overwritten; its cvel0 must be set).
  LimitTable(const Model& m, Workspace& ws, Log& log, double zr, double zd, double kmax);

  // The kernels at wavenumber wn, 0 <= wn <= kmax.
  void at(double wn, LimitKernels& out) const;

  // The panels' count and the range's end.
  int panels() const { return static_cast<int>(ends_.size()) - 1; }
  double kmax() const { return ends_.empty() ? 0.0 : ends_.back(); }

 private:
  std::vector<double> ends_;  // ends of the panels, ascending from 0 to kmax
  std::vector<double> coef_;  // per panel kOrder x kParts terms, the term's order outermost
};

// The tables of every pair of receiver depth and source depth a run meets, made before its
// frequencies and only read while they run (by every thread alike).
class StaticLimits {
 public:
  // Adds the table of the receiver at depth zr and the source point at depth zd, on [0, kmax],
  // unless the pair has one; ws is scratch (its cvel0 must be set).
  void add(const Model& m, Workspace& ws, Log& log, double zr, double zd, double kmax);

  // The table of the pair, or null.
  const LimitTable* find(double zr, double zd) const;

  int size() const { return static_cast<int>(tables_.size()); }

 private:
  // The index of the first table whose pair is not below (zr, zd).
  std::size_t lower(double zr, double zd) const;

  std::vector<std::pair<std::pair<double, double>, LimitTable>> tables_;  // sorted by (zr, zd)
};

}  // namespace rudav
