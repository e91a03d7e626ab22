// Layered media built by hand for the kernel tests.
#pragma once

#include <memory>
#include <vector>

#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav::testing {

// One layer's properties: density, P (velocity, Q0, exponent), S (the same), thickness.
struct Layer {
  double ro, vp, qp, fp, vs, qs, fs, thk;
};

// Three layers over a half-space with contrasts in every property; interfaces at 400, 1000
// and 1900 m.
inline const std::vector<Layer> kContrasts = {
    {2.1, 1800.0, 60.0, 0.5, 900.0, 30.0, 0.5, 400.0},
    {2.4, 3200.0, 120.0, 0.3, 1800.0, 60.0, 0.3, 600.0},
    {2.6, 4500.0, 200.0, 0.2, 2500.0, 100.0, 0.2, 900.0},
    {2.8, 6000.0, 400.0, 0.0, 3450.0, 200.0, 0.0, 0.0},
};

// Fills m.strc with the layers (the last is the half-space) and sets the Q model.
inline void set_medium(Model& m, const std::vector<Layer>& layers, int ifutt = 0,
                       double fref = 1.0) {
  m.strc.NL = static_cast<int>(layers.size());
  for (int j = 1; j <= m.strc.NL; ++j) {
    const Layer& y = layers[static_cast<std::size_t>(j - 1)];
    m.strc.ro(j) = y.ro;
    m.strc.vp(j) = y.vp;
    m.strc.qp(j) = y.qp;
    m.strc.fp(j) = y.fp;
    m.strc.vs(j) = y.vs;
    m.strc.qs(j) = y.qs;
    m.strc.fs(j) = y.fs;
    m.strc.thk(j) = y.thk;
  }
  m.freqf.ifutt = ifutt;
  m.freqf.fref = fref;
}

// The Model and Workspace are large records: one heap instance each per test, the
// Workspace's grid tables sized for any grid of the capacity.
struct Bench {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::unique_ptr<Workspace> ws = sized();
  static std::unique_ptr<Workspace> sized() {
    auto w = std::make_unique<Workspace>();
    w->size_grid(kMaxWavenumbers, kMaxLayers, 6, 0);
    return w;
  }
};

// The squared S wavenumber om^2/vs^2 of the SH forms: zero at zero real frequency, where
// SH takes its elastostatic form (nu = k).
inline cplx sh_ks2(cplx om, cplx vs) {
  return om.real() == 0.0 ? cplx{} : cdiv(om * om, vs * vs);
}

}  // namespace rudav::testing
