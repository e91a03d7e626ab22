// Evaluation of the complex-wavenumber kernels for given receiver and source-point depths.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "medium/kernels_c.hpp"
#include "medium/layer_lookup.hpp"

namespace rudav::testing {

// SH displacement/traction and the two P-SV unit-source responses at one point.
struct Response {
  std::array<cplx, 2> vlx{};
  Mat2 urx, urz;
};

// Evaluates rtshc and rtpsvc with the receiver at layer lr, depth zr below its top, and the
// source point at layer ls, depth zs below its top.
inline Response eval_at(const Model& m, Workspace& ws, cplx om, cplx k, int lr, double zr, int ls,
                        double zs) {
  ws.soly.lrc = lr;
  ws.soly.zrl = zr;
  ws.soly.lsc = ls;
  ws.soly.zsl = zs;
  Response r;
  std::ostringstream con, chk;
  Log log(con, chk);
  rtshc(m, ws, log, om, k, r.vlx);
  rtpsvc(m, ws, log, om, k, r.urx, r.urz);
  return r;
}

// The same, with absolute depths looked up in the layering.
inline Response eval_depths(const Model& m, Workspace& ws, cplx om, cplx k, double zrec,
                            double zsrc) {
  int lr = 0, ls = 0;
  double zr = 0, zs = 0;
  layer_of(m.strc, zrec, lr, zr);
  layer_of(m.strc, zsrc, ls, zs);
  return eval_at(m, ws, om, k, lr, zr, ls, zs);
}

// Largest relative difference of two complex pairs, relative to the larger magnitude of b.
inline double reldiff(cplx a0, cplx a1, cplx b0, cplx b1) {
  const double s = std::max(std::abs(b0), std::abs(b1));
  return std::max(std::abs(a0 - b0), std::abs(a1 - b1)) / s;
}

// Worst relative difference over the displacement and traction parts of two responses, each
// part measured against its own size.
inline double worst(const Response& a, const Response& b) {
  double w = std::max(std::abs(a.vlx[0] - b.vlx[0]) / std::abs(b.vlx[0]),
                      std::abs(a.vlx[1] - b.vlx[1]) / std::abs(b.vlx[1]));
  for (int c = 1; c <= 2; ++c) {
    w = std::max(w, reldiff(a.urx(1, c), a.urx(2, c), b.urx(1, c), b.urx(2, c)));
    w = std::max(w, reldiff(a.urz(1, c), a.urz(2, c), b.urz(1, c), b.urz(2, c)));
  }
  return w;
}

}  // namespace rudav::testing
