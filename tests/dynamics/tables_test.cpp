// Kernels read from the amplitude tables equal the kernels built at the same real wavenumber.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "medium/amplitude_tables.hpp"
#include "medium/kernel_eval.hpp"
#include "medium/kernels_c.hpp"
#include "medium/layer_lookup.hpp"
#include "medium/media.hpp"
#include "medium/tabulated_kernels.hpp"

namespace rudav {
namespace {

using testing::Bench;
using testing::kContrasts;
using testing::Layer;
using testing::Response;
using testing::set_medium;
using testing::worst;

const double kPi = 4.0 * std::atan(1.0);

// A small grid from near zero to beyond the slowest S wavenumber of the frequency.
void set_grid(Workspace& ws, double om) {
  const double wmax = 2.5 * om / 900.0;
  const int n = 13;
  for (int k = 1; k <= n; ++k)
    ws.wvnum.wn(k) = 1e-6 + wmax * (k - 1) * (k - 1) / ((n - 1.0) * (n - 1));
  ws.wvnum.NWN = n;
}

// Source points in every layer and, in the receiver's layer, above, at and below it.
std::vector<double> source_depths(double zrec) {
  std::vector<double> z = {0.0, 150.0, 400.0, 700.0, 1000.0, 1500.0, 2300.0, 3100.0};
  for (double d : {-120.0, 0.0, 90.0})
    if (zrec + d >= 0.0) z.push_back(zrec + d);
  return z;
}

// Builds the four tables for the receiver at depth zrec, then compares the tabulated kernels
// with the complex-wavenumber kernels at every grid wavenumber and source depth, at the run
// frequency and in the static limit.
void compare(const Model& m, Workspace& ws, cplx om, double zrec) {
  std::ostringstream con, chk;
  Log log(con, chk);
  const cplx om0(0.0, m.freqf.omi);
  layer_of(m.strc, zrec, ws.soly.lrc, ws.soly.zrl);
  cudsh(m, ws, log, om);
  cudpsv(m, ws, log, om);
  cudsh0(m, ws, log, om0);
  cudpsv0(m, ws, log, om0);
  const int lr = ws.soly.lrc;
  const double zr = ws.soly.zrl;
  for (double zsrc : source_depths(zrec)) {
    int ls = 0;
    double zs = 0;
    layer_of(m.strc, zsrc, ls, zs);
    for (int k = 1; k <= ws.wvnum.NWN; ++k) {
      const double wn = ws.wvnum.wn(k);
      for (int stat = 0; stat < 2; ++stat) {
        ws.soly.lsc = ls;
        ws.soly.zsl = zs;
        Response t;
        if (stat == 0) {
          rtsh(m, ws, log, om, k, wn, t.vlx);
          rtpsv(m, ws, log, om, k, wn, t.urx, t.urz);
        } else {
          rtsh0(m, ws, log, om0, k, wn, t.vlx);
          rtpsv0(m, ws, log, om0, k, wn, t.urx, t.urz);
        }
        const Response d =
            testing::eval_at(m, ws, stat == 0 ? om : om0, cplx(wn, 0.0), lr, zr, ls, zs);
        EXPECT_LT(worst(t, d), 1e-12) << "receiver " << zrec << " m, point " << zsrc << " m, k "
                                      << wn << (stat ? " static" : " dynamic");
      }
    }
  }
  EXPECT_TRUE(chk.str().empty());
}

TEST(TabulatedKernels, EqualTheKernelsAtTheSameRealWavenumber) {
  struct Case {
    const char* what;
    double zrec;
  } cases[] = {
      {"free surface", 0.0},         {"inside layer 1", 250.0},  {"inside layer 2", 700.0},
      {"on interface 1", 400.0},     {"on interface 2", 1000.0}, {"on the last interface", 1900.0},
      {"in the half-space", 2600.0},
  };
  Bench b;
  set_medium(*b.m, kContrasts);
  b.m->freqf.omi = 0.35;
  const struct {
    const char* what;
    cplx om;
    int ifutt;
  } freqs[] = {{"frequency-dependent Q", {2 * kPi * 1.7, 0.35}, 0},
               {"constant Q with dispersion", {2 * kPi * 0.6, 0.35}, 1}};
  for (const auto& f : freqs) {
    b.m->freqf.ifutt = f.ifutt;
    b.m->freqf.fref = 1.0;
    set_grid(*b.ws, f.om.real());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + f.what);
      compare(*b.m, *b.ws, f.om, c.zrec);
    }
  }
}

TEST(TabulatedKernels, HomogeneousHalfSpace) {
  // One layer: the surface receiver (the source solution alone) and a buried one.
  Bench b;
  set_medium(*b.m, {kContrasts[1]});
  b.m->freqf.omi = 0.2;
  const cplx om(2 * kPi * 2.5, 0.2);
  set_grid(*b.ws, om.real());
  for (double zrec : {0.0, 350.0}) {
    SCOPED_TRACE(zrec);
    compare(*b.m, *b.ws, om, zrec);
  }
  // Surface receiver: displacement k exp(-nu zs)/(2 pi mu nu), traction -k exp(-nu zs)/(2 pi).
  std::ostringstream con, chk;
  Log log(con, chk);
  Workspace& ws = *b.ws;
  ws.soly = {0.0, 500.0, 1, 1};
  cudsh(*b.m, ws, log, om);
  const cplx vsc = 1800.0 * cplx(1.0, -1.0 / (2.0 * 60.0 * std::pow(2.5, 0.3)));
  const cplx mu = 2.4 * vsc * vsc;
  for (int k = 2; k <= ws.wvnum.NWN; k += 5) {
    const double w = ws.wvnum.wn(k);
    const cplx nu = std::sqrt(w * w - om * om / (vsc * vsc));
    std::array<cplx, 2> vlx;
    rtsh(*b.m, ws, log, om, k, w, vlx);
    const cplx e = std::exp(-nu * 500.0);
    EXPECT_LT(std::abs(vlx[0] - w * e / (6.2831853072 * mu * nu)), 1e-12 * std::abs(vlx[0]));
    EXPECT_LT(std::abs(vlx[1] + w * e / 6.2831853072), 1e-12 * std::abs(vlx[1]));
    EXPECT_EQ(ws.dush.cusd(k), cplx(0.0));
  }
}

TEST(AmplitudeTables, GridSizeLimit) {
  // 9,913 grid wavenumbers are accepted; 9,914 stop the builder with its message.
  Bench b;
  set_medium(*b.m, {kContrasts[0], kContrasts[3]});
  b.m->freqf.omi = 0.3;
  Workspace& ws = *b.ws;
  ws.soly = {100.0, 0.0, 1, 1};
  for (int k = 1; k <= kMaxWavenumbers; ++k) ws.wvnum.wn(k) = 1e-5 * k;
  const cplx om(3.0, 0.3);
  using Builder = void (*)(const Model&, Workspace&, Log&, cplx);
  const struct {
    Builder f;
    const char* msg;
  } builders[] = {{cudsh, " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!\n"},
                  {cudsh0, " FROM CUDSH: NWN.GT.NC !!!!!!!!!!!!!!!\n"},
                  {cudpsv, " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!\n"},
                  {cudpsv0, " FROM CUDPSV: NWN.GT.NC !!!!!!!!!!!!!!!\n"}};
  for (const auto& bl : builders) {
    std::ostringstream con, chk;
    Log log(con, chk);
    ws.wvnum.NWN = kMaxWavenumbers;
    EXPECT_NO_THROW(bl.f(*b.m, ws, log, om));
    EXPECT_TRUE(chk.str().empty());
    ws.wvnum.NWN = kMaxWavenumbers + 1;
    EXPECT_THROW(bl.f(*b.m, ws, log, om), RunStop);
    EXPECT_EQ(chk.str(), bl.msg);
    EXPECT_TRUE(con.str().empty());
  }
}

TEST(AmplitudeTables, LayerLimitGuards) {
  // More than 20 layers: each table builder and kernel (tabulated or at a complex wavenumber)
  // writes its message to the check file and stops before it touches a layer.
  Bench b;
  set_medium(*b.m, {kContrasts[0], kContrasts[3]});
  b.m->strc.NL = kMaxLayers + 1;
  Workspace& ws = *b.ws;
  ws.wvnum.NWN = 3;
  ws.soly = {0.0, 10.0, 1, 1};
  const cplx om(3.0, 0.3);
  std::array<cplx, 2> vlx;
  Mat2 urx, urz;
  const struct {
    std::function<void(Log&)> call;
    const char* msg;
  } cases[] = {
      {[&](Log& l) { cudsh(*b.m, ws, l, om); }, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { cudsh0(*b.m, ws, l, om); }, " FROM CUDSH: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { cudpsv(*b.m, ws, l, om); }, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { cudpsv0(*b.m, ws, l, om); }, " FROM CUDPSV: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { rtsh(*b.m, ws, l, om, 1, 0.01, vlx); }, "  FROM RTSH: NL.GT.NC  21 20\n"},
      {[&](Log& l) { rtsh0(*b.m, ws, l, om, 1, 0.01, vlx); }, "  FROM RTSH: NL.GT.NC  21 20\n"},
      {[&](Log& l) { rtpsv(*b.m, ws, l, om, 1, 0.01, urx, urz); },
       " FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { rtpsv0(*b.m, ws, l, om, 1, 0.01, urx, urz); },
       " FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!\n"},
      {[&](Log& l) { rtshc(*b.m, ws, l, om, cplx(0.01, 0.001), vlx); },
       "  FROM RTSHc: NL.GT.NC  21 20\n"},
      {[&](Log& l) { rtpsvc(*b.m, ws, l, om, cplx(0.01, 0.001), urx, urz); },
       " FROM RTPSV: NL.GT.NC !!!!!!!!!!!!!!!\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream con, chk;
    Log log(con, chk);
    EXPECT_THROW(c.call(log), RunStop);
    EXPECT_EQ(chk.str(), c.msg);
    EXPECT_TRUE(con.str().empty());
  }
}

TEST(AmplitudeTables, FilledOnFirstUseAsTheWholeBuild) {
  // Entries filled per grid index on first use, in any order and more than once, are the bits
  // of the whole build; indices not asked for and tables not chosen keep a marker.
  const cplx mark(-7.0, 7.0), om(8.0, 0.3), om0(0.0, 0.3);
  Bench whole, lazy;
  for (Bench* b : {&whole, &lazy}) {
    set_medium(*b->m, {kContrasts[0], kContrasts[1], kContrasts[2], kContrasts[3]});
    b->m->freqf.omi = 0.3;
    set_grid(*b->ws, 8.0);
  }
  std::ostringstream con, chk;
  Log log(con, chk);
  for (const double zrec : {0.0, 700.0, 2600.0}) {
    for (const int comb : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(zrec) + " " + std::to_string(comb));
      Workspace& w = *whole.ws;
      Workspace& z = *lazy.ws;
      layer_of(whole.m->strc, zrec, w.soly.lrc, w.soly.zrl);
      z.soly = w.soly;
      cudsh(*whole.m, w, log, om);
      cudpsv(*whole.m, w, log, om);
      cudsh0(*whole.m, w, log, om0);
      cudpsv0(*whole.m, w, log, om0);
      const int n = w.wvnum.NWN;
      for (int k = 1; k <= n; ++k) z.dush.cdsd(k) = z.dush0.cdsd(k) = mark;
      for (int k = 1; k <= n; ++k)
        for (Dupsv* t : {&z.dupsvx, &z.dupsvz, &z.dupsvx0, &z.dupsvz0}) t->cdsd(k, 1) = mark;
      cudlazy(*lazy.m, z, log, om, om0, comb != 2, comb != 1);
      const std::vector<int> asked = {7, 2, 13, 7, 1, 2};
      for (const int k : asked) cudentry(*lazy.m, z, k);
      for (int k = 1; k <= n; ++k) {
        const bool filled = std::find(asked.begin(), asked.end(), k) != asked.end();
        const bool run = filled && comb != 2, limit = filled && comb != 1;
        EXPECT_EQ(z.dush.cdsd(k), run ? w.dush.cdsd(k) : mark) << k;
        EXPECT_EQ(z.dush0.cdsd(k), limit ? w.dush0.cdsd(k) : mark) << k;
        EXPECT_EQ(z.dupsvz.cdsd(k, 1), run ? w.dupsvz.cdsd(k, 1) : mark) << k;
        EXPECT_EQ(z.dupsvx0.cdsd(k, 1), limit ? w.dupsvx0.cdsd(k, 1) : mark) << k;
        if (!run) continue;
        for (int j = 1; j <= 4; ++j) {
          EXPECT_EQ(z.dush.cd(k, j), w.dush.cd(k, j));
          EXPECT_EQ(z.dupsvx.cu(k, 2, j), w.dupsvx.cu(k, 2, j));
        }
        EXPECT_EQ(z.dupsvz.cusd(k, 2), w.dupsvz.cusd(k, 2));
      }
    }
  }
}

TEST(AmplitudeTables, WriteExactlyTheEntriesOfTheReceiverPosition) {
  // Entries start as a marker; after a build, an entry differs from it exactly when the
  // receiver position calls for it: cd, cu of the layers above and below the receiver's
  // layer (never its own, never cu of the half-space), cusu and cdsu unless the receiver is
  // on the free surface, cdsd always, cusd unless the receiver is in the half-space.
  const cplx mark(-7.0, 7.0);
  struct Case {
    int nl;
    double zrec;
  } cases[] = {{4, 0.0}, {4, 250.0}, {4, 1000.0}, {4, 2600.0}, {4, 1900.0}, {1, 0.0}, {1, 300.0}};
  Bench b;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nl) + " layers, receiver at " + std::to_string(c.zrec));
    std::vector<Layer> layers(kContrasts.begin(), kContrasts.begin() + c.nl - 1);
    layers.push_back(kContrasts[3]);
    set_medium(*b.m, layers);
    b.m->freqf.omi = 0.3;
    Workspace& ws = *b.ws;
    set_grid(ws, 8.0);
    const int n = ws.wvnum.NWN;
    Dush* sh[] = {&ws.dush, &ws.dush0};
    Dupsv* psv[] = {&ws.dupsvx, &ws.dupsvz, &ws.dupsvx0, &ws.dupsvz0};
    for (int k = 1; k <= n; ++k) {
      for (Dush* t : sh) {
        for (int j = 1; j <= kMaxLayers; ++j) t->cd(k, j) = t->cu(k, j) = mark;
        t->cusu(k) = t->cdsu(k) = t->cdsd(k) = t->cusd(k) = mark;
      }
      for (Dupsv* t : psv)
        for (int m = 1; m <= 2; ++m) {
          for (int j = 1; j <= kMaxLayers; ++j) t->cd(k, m, j) = t->cu(k, m, j) = mark;
          t->cusu(k, m) = t->cdsu(k, m) = t->cdsd(k, m) = t->cusd(k, m) = mark;
        }
    }
    std::ostringstream con, chk;
    Log log(con, chk);
    layer_of(b.m->strc, c.zrec, ws.soly.lrc, ws.soly.zrl);
    cudsh(*b.m, ws, log, cplx(8.0, 0.3));
    cudpsv(*b.m, ws, log, cplx(8.0, 0.3));
    cudsh0(*b.m, ws, log, cplx(0.0, 0.3));
    cudpsv0(*b.m, ws, log, cplx(0.0, 0.3));
    const int lr = ws.soly.lrc, nl = c.nl;
    const bool surface = lr == 1 && ws.soly.zrl == 0.0;
    const bool zero_cusd = surface && nl == 1;
    auto cd_written = [&](int j) { return j != lr && j <= nl; };
    auto cu_written = [&](int j) { return j != lr && j < nl; };
    for (int k = 1; k <= n; ++k) {
      for (Dush* t : sh) {
        for (int j = 1; j <= kMaxLayers; ++j) {
          EXPECT_EQ(t->cd(k, j) != mark, cd_written(j)) << "cd " << k << " " << j;
          EXPECT_EQ(t->cu(k, j) != mark, cu_written(j)) << "cu " << k << " " << j;
        }
        EXPECT_EQ(t->cusu(k) != mark, !surface);
        EXPECT_EQ(t->cdsu(k) != mark, !surface);
        EXPECT_NE(t->cdsd(k), mark);
        EXPECT_EQ(t->cusd(k) != mark, lr < nl || zero_cusd);
        if (zero_cusd) {
          EXPECT_EQ(t->cusd(k), cplx(0.0));
        }
      }
      for (Dupsv* t : psv)
        for (int m = 1; m <= 2; ++m) {
          for (int j = 1; j <= kMaxLayers; ++j) {
            EXPECT_EQ(t->cd(k, m, j) != mark, cd_written(j)) << "cd " << k << " " << j;
            EXPECT_EQ(t->cu(k, m, j) != mark, cu_written(j)) << "cu " << k << " " << j;
          }
          EXPECT_EQ(t->cusu(k, m) != mark, !surface);
          EXPECT_EQ(t->cdsu(k, m) != mark, !surface);
          EXPECT_NE(t->cdsd(k, m), mark);
          EXPECT_EQ(t->cusd(k, m) != mark, lr < nl || zero_cusd);
          if (zero_cusd) {
            EXPECT_EQ(t->cusd(k, m), cplx(0.0));
          }
        }
    }
  }
}

}  // namespace
}  // namespace rudav
