// Dynamic wavenumber integration of one source point: integrands, Simpson stage, Filon tail.
#include "dynamics/integration.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/errors.hpp"
#include "io/capacity_stop.hpp"
#include "io/fixed_format.hpp"
#include "medium/amplitude_tables.hpp"
#include "medium/static_limit.hpp"
#include "medium/tabulated_kernels.hpp"
#include "medium/velocities.hpp"
#include "numerics/bessel.hpp"
#include "numerics/uniform_rule.hpp"
#include "numerics/wavenumber_rules.hpp"

namespace rudav {
namespace {

// The Bessel terms of orders 0 (index 0) and 1 (radial derivative, index 1): J0(k r),
// J1(k r), bjk = J1(k r)/(k r) and bjd = J0(k r) - bjk, or their sine or cosine parts.
struct BesselSet {
  double bj0[2], bj1[2], bjk[2], bjd[2];
};

// The Bessel terms from j0 and j1 at wavenumber wn, with bjk0 = J1(rk)/rk and with dbjk1(d)
// the r-derivative of J1(rk)/rk formed from d = wn*(j0 - bjk0), the r-derivative of J1(rk).
template <class Dbjk>
[[gnu::always_inline]] inline BesselSet bessel_terms(double j0, double j1, double wn, double bjk0,
                                                     Dbjk&& dbjk1) {
  BesselSet b;
  b.bj0[0] = j0;
  b.bj1[0] = j1;
  b.bjk[0] = bjk0;
  b.bjd[0] = j0 - bjk0;
  b.bj0[1] = -j1 * wn;
  b.bj1[1] = b.bjd[0] * wn;
  b.bjk[1] = dbjk1(b.bj1[1]);
  b.bjd[1] = b.bj0[1] - b.bjk[1];
  return b;
}

// The Bessel terms from j0 = J0(rk) and j1 = J1(rk) at wavenumber wn and distance rhz,
// rk = wn*rhz; at rk = 0 the limit of J1(rk)/rk, and for small rk the derivative of J1(rk)/rk
// from its series (dbjk), which J0 - 2*J1/rk cannot give there; beyond it dbjk's quotient
// (wn*(j0 - j1/rk) - j1/rhz)/rk from the derivative of J1 already formed.
[[gnu::always_inline]] inline BesselSet bessel_set(double j0, double j1, double wn, double rhz) {
  const double rk = wn * rhz;
  return bessel_terms(j0, j1, wn, rk == 0.0 ? 0.5 : j1 / rk, [&](double d) {
    return rk < kSmallKr ? dbjk(j0, j1, wn, rhz) : (d - j1 / rhz) / rk;
  });
}

// The Bessel terms of bessel_set beyond the series range from the expansions' sine or cosine
// parts j0, j1, with u = 1/(wn*rhz) and v = 1/rhz given, so that its quotients are products.
BesselSet tail_bessel_set(double j0, double j1, double wn, double u, double v) {
  return bessel_terms(j0, j1, wn, j1 * u, [&](double d) { return (d - j1 * v) * u; });
}

// The fifteen integrands of the kernels pk with the Bessel terms b.
void integrands(const PointKernels& pk, const BesselSet& b, Qvw& q) {
  for (int m = 0; m < 2; ++m) {
    q.qx[m] = pk.urx[0] * b.bjd[m] + pk.vlx * b.bjk[m];
    q.vx[m] = pk.urx[0] * b.bjk[m] + pk.vlx * b.bjd[m];
    q.wx[m] = pk.urx[1] * b.bj1[m];
    q.qz[m] = pk.urz[0] * b.bj1[m];
    q.wz[m] = pk.urz[1] * b.bj0[m];
  }
  q.qx[2] = pk.urxz[0] * b.bjd[0] + pk.vlxz * b.bjk[0];
  q.vx[2] = pk.urxz[0] * b.bjk[0] + pk.vlxz * b.bjd[0];
  q.wx[2] = pk.urxz[1] * b.bj1[0];
  q.qz[2] = pk.urzz[0] * b.bj1[0];
  q.wz[2] = pk.urzz[1] * b.bj0[0];
}

// One dump row: rk, then the fifteen values of q order by order (qx, vx, wx, qz, wz).
void dump_row(std::ostream& out, double rk, const Qvw& q) {
  std::vector<io::FVal> v;
  v.reserve(31);
  v.emplace_back(rk);
  for (int m = 0; m < 3; ++m)
    for (const Acc* a : {&q.qx, &q.vx, &q.wx, &q.qz, &q.wz}) {
      v.emplace_back((*a)[m].real());
      v.emplace_back((*a)[m].imag());
    }
  out << io::fmt("(31E12.4)", v) << '\n';
}

// Depth derivatives of the displacements of a P-SV source type from its tractions.
std::array<cplx, 2> dz_psv(const Mat2& ur, double wn, cplx cmu, cplx clam) {
  return {cdiv(ur(1, 2), cmu) + wn * ur(2, 1),
          cdiv(ur(2, 2) - wn * clam * ur(1, 1), 2.0 * cmu + clam)};
}

// Stops the run with the free-form message `what` and the count NL when the medium has more
// layers than the kernels hold.
void layer_check(const Model& model, Log& log, const char* what) {
  if (model.strc.NL > kMaxLayers) io::capstop(log, what, " NL,NC=", model.strc.NL, kMaxLayers);
}

// Stops the run with the check-file line `what` when the grid has more entries than it holds.
void grid_check(const Workspace& ws, Log& log, const char* what) {
  if (ws.wvnum.NWN <= kMaxWavenumbers) return;
  log.chk(what);
  log.flush();
  throw RunStop{what};
}

// The fifteen integrands of the kernels pk at wavenumber wn and distance rhz; one dump row to
// dint when it is not null.
void integs_of(const PointKernels& pk, double wn, double rhz, Qvw& q, std::ostream* dint) {
  const double rk = wn * rhz;
  double j0 = 0, j1 = 0;
  bj01(rk, j0, j1);
  integrands(pk, bessel_set(j0, j1, wn, rhz), q);
  if (dint != nullptr) dump_row(*dint, rk, q);
}

// The tail amplitudes of the kernels pk at wavenumber wn and distance rhz into p, whose sine
// and cosine are set; one dump row to dint when it is not null.
void integf_of(const PointKernels& pk, double wn, double rhz, FilonPoint& p, std::ostream* dint) {
  const double pi = 4.0 * std::atan(1.0);
  const double rk = wn * rhz;
  const double a = 1.0 / std::sqrt(pi * rk);
  tail_parts(pk, wn, rhz, a, a, p.f, p.g);
  if (dint != nullptr) dump_row(*dint, rk, p.integrands());
}

}  // namespace

void point_kernels(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
                   PointKernels& pk) {
  // Kernels of the chosen combination at grid index k and their depth derivatives; the store
  // keeps only the displacements and derivatives that the integrands read.
  const cplx om0(0.0, model.freqf.omi);
  std::array<cplx, 2> vlx{};
  Mat2 urx, urz;
  switch (ws.otst.icomb) {
    case 0: {
      LimitKernels k0;
      rtsh(model, ws, log, om, k, wn, vlx);
      rtpsv(model, ws, log, om, k, wn, urx, urz);
      if (ws.limit != nullptr) {
        ws.limit->at(wn, k0);
      } else {
        rtsh0(model, ws, log, om0, k, wn, k0.vlx);
        rtpsv0(model, ws, log, om0, k, wn, k0.urx, k0.urz);
      }
      for (int i = 0; i < 2; ++i) vlx[static_cast<std::size_t>(i)] -= k0.vlx[i];
      for (int i = 0; i < 4; ++i) {
        urx.v[i] -= k0.urx.v[i];
        urz.v[i] -= k0.urz.v[i];
      }
      break;
    }
    case 1:
      rtsh(model, ws, log, om, k, wn, vlx);
      rtpsv(model, ws, log, om, k, wn, urx, urz);
      break;
    case 2:
      rtsh0(model, ws, log, om0, k, wn, vlx);
      rtpsv0(model, ws, log, om0, k, wn, urx, urz);
      break;
    default:  // no other combination exists; the dialogue refuses it, the kernels stay zero
      break;
  }
  const cplx cmu = ws.fcqvw.cmu, clam = ws.fcqvw.clam;
  pk.vlx = vlx[0];
  pk.urx = {urx(1, 1), urx(2, 1)};
  pk.urz = {urz(1, 1), urz(2, 1)};
  pk.vlxz = cdiv(vlx[1], cmu);
  pk.urxz = dz_psv(urx, wn, cmu, clam);
  pk.urzz = dz_psv(urz, wn, cmu, clam);
}

double point_decay(const Model& model, const Workspace& ws, cplx om, double wn) {
  // The layers from the receiver's depth to the source point's, each with the path in it and
  // the real part of the smaller of its two vertical wavenumbers.
  const Soly& y = ws.soly;
  const bool below = y.lsc > y.lrc || (y.lsc == y.lrc && y.zsl >= y.zrl);
  const int top = below ? y.lrc : y.lsc, bot = below ? y.lsc : y.lrc;
  const double ztop = below ? y.zrl : y.zsl, zbot = below ? y.zsl : y.zrl;
  const cplx k2(wn * wn, 0.0), om2 = om * om;
  double d = 0;
  for (int l = top; l <= bot; ++l) {
    const double from = l == top ? ztop : 0.0, to = l == bot ? zbot : model.strc.thk(l);
    if (!(to > from)) continue;
    const cplx vs = cvs(model, ws.cvel, om, l), vp = cvp(model, ws.cvel, om, l);
    const double nu =
        std::min(vertwn(k2, om2 / (vs * vs)).real(), vertwn(k2, om2 / (vp * vp)).real());
    d += nu * (to - from);
  }
  return std::min(d, kMaxDecay);
}

void tail_parts(const PointKernels& pk, double wn, double rhz, double srk, double crk, Qvw& s,
                Qvw& c) {
  // Sine and cosine parts of the integrands from the expansions to third order in u = 1/rk.
  const double u = 1.0 / (wn * rhz), v = 1.0 / rhz, u2 = u * u, u3 = u2 * u;
  const double x1 = 0.125 * u, x2 = 0.0703125 * u2, x3 = 0.073242188 * u3;
  const double y1 = 0.375 * u, y2 = 0.1171875 * u2, y3 = 0.102539063 * u3;
  integrands(pk, tail_bessel_set((1 + x1 - x2 - x3) * srk, (1 + y1 + y2 - y3) * srk, wn, u, v), s);
  integrands(pk, tail_bessel_set((1 - x1 - x2 + x3) * crk, -(1 - y1 + y2 + y3) * crk, wn, u, v), c);
}

void integs0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn, Qvw& q,
             std::ostream* dint) {
  // The fifteen integrands at one grid point with the Bessel functions of k*rhz.
  layer_check(model, log, " FROM INTEGS:NL>NC !!!!!!!!!!");
  PointKernels pk;
  point_kernels(model, ws, log, om, k, wn, pk);
  integs_of(pk, wn, ws.fcqvw.rhz, q, dint);
}

void integf0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
             FilonPoint& p, std::ostream* dint) {
  // Sine and cosine parts at one tail grid point, and Filon's end-point products.
  layer_check(model, log, " FROM INTEGF:NL>NC !!!!!!!!!!");
  PointKernels pk;
  point_kernels(model, ws, log, om, k, wn, pk);
  phase_of(wn, ws.fcqvw.rhz, p);
  integf_of(pk, wn, ws.fcqvw.rhz, p, dint);
}

void kcreset(Workspace& ws) {
  // Every slot empty; slots as wide as the grid of the current frequency.
  Kcache& c = ws.kcache;
  c.width = ws.wvnum.NWN + ws.wvnum.room;
  c.nslot =
      c.width > 0 ? std::min({c.most, Kcache::kSlots, static_cast<int>(c.pk.size()) / c.width}) : 0;
  for (int s = 1; s <= Kcache::kSlots; ++s) {
    c.zd(s) = std::nan("");
    c.used(s) = 0;
    c.fill(s) = 0;  // what was kept before is no longer of any slot
  }
  c.cur = 0;
  c.share_of = ws.refine.eps > 0 ? kShareDistance * ws.refine.eps : 0.0;
  c.share = ws.wvnum.NWN > 0 ? c.share_of / ws.wvnum.wn(ws.wvnum.NWN) : 0.0;
}

void kcselect(Workspace& ws, double zd) {
  // The slot that holds depth zd, or else the least recently used one, refilled for zd.
  Kcache& c = ws.kcache;
  c.cur = 0;
  if (c.nslot == 0) return;
  int victim = 1;
  for (int s = 1; s <= c.nslot; ++s) {
    if (c.zd(s) == zd) {
      c.used(s) = ++c.tick;
      c.cur = s;
      return;
    }
    if (c.used(s) < c.used(victim)) victim = s;
  }
  c.zd(victim) = zd;
  c.fill(victim) = ++c.tick;
  c.used(victim) = c.tick;
  c.cur = victim;
}

void kcrelease(Workspace& ws) {
  // Later kernels are computed directly.
  ws.kcache.cur = 0;
}

namespace {

// The key of distance rhz in the kept integrals: its multiple of the shared distance, or its
// bits when only equal distances share.
std::uint64_t distance_key(const Kcache& c, double rhz) {
  if (c.share > 0) return static_cast<std::uint64_t>(std::floor(rhz / c.share));
  return std::bit_cast<std::uint64_t>(rhz);
}

// The first of the kWays places of the set that holds the integrals of slot `slot` with distance
// key `key`.
std::size_t kept_set(int slot, std::uint64_t key) {
  std::uint64_t h = static_cast<std::uint64_t>(slot) * 0x9E3779B97F4A7C15ULL ^ key;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;  // the mixing steps of splitmix64
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return Kcache::kWays * (static_cast<std::size_t>(h) & (Kcache::kKept / Kcache::kWays - 1));
}

// The kept entry of the current slot's fill number in the set of key `key` whose distance lies
// within the shared distance of rhz, and within the same share of rhz itself (the integrals
// enter the displacements also divided by the distance), or null; only an equal distance when
// none is shared.
const Kcache::Kept* kept_near(const Kcache& c, std::uint64_t key, double rhz) {
  const std::uint64_t fill = c.fill(c.cur);
  const std::size_t at = kept_set(c.cur, key);
  const double near = std::min(c.share, c.share_of * rhz);
  for (std::size_t p = at; p < at + Kcache::kWays; ++p)
    if (c.kept[p].fill == fill && std::fabs(c.kept[p].rhz - rhz) <= near) return &c.kept[p];
  return nullptr;
}

}  // namespace

bool kcrecall(const Workspace& ws, double rhz, Qvw& g) {
  // An entry of the current slot's fill number at this distance (within the shared distance:
  // its own multiple of it first, then the neighbouring ones), in any place of a set.
  const Kcache& c = ws.kcache;
  if (c.cur == 0) return false;
  const std::uint64_t key = distance_key(c, rhz);
  const Kcache::Kept* e = kept_near(c, key, rhz);
  if (e == nullptr && c.share > 0) e = kept_near(c, key - 1, rhz);
  if (e == nullptr && c.share > 0) e = kept_near(c, key + 1, rhz);
  if (e == nullptr) return false;
  g = e->g;
  return true;
}

void kckeep(Workspace& ws, double rhz, const Qvw& g) {
  // Into the first place of the set, the entries before its first free place (one whose slot
  // has been refilled or emptied since, or else its last place) moving down by one: each set
  // keeps the latest entries of the slots in use.
  Kcache& c = ws.kcache;
  if (c.cur == 0) return;
  const std::size_t at = kept_set(c.cur, distance_key(c, rhz));
  std::size_t free = at;
  const auto in_use = [&](const Kcache::Kept& e) {
    return e.fill != 0 && e.fill == c.fill(e.slot);
  };
  while (free + 1 < at + Kcache::kWays && in_use(c.kept[free])) ++free;
  for (std::size_t p = free; p > at; --p) c.kept[p] = c.kept[p - 1];
  c.kept[at] = {c.fill(c.cur), c.cur, rhz, g};
}

namespace {

// The kernels of grid index k: read from the current slot of the store (computed into it on
// the first request), or computed into scratch when no slot is chosen.
const PointKernels& kernels_at(const Model& model, Workspace& ws, Log& log, cplx om, int k,
                               double wn, PointKernels& scratch) {
  Kcache& c = ws.kcache;
  if (c.cur == 0) {
    cudentry(model, ws, k);
    point_kernels(model, ws, log, om, k, wn, scratch);
    return scratch;
  }
  const std::size_t e = static_cast<std::size_t>(c.cur - 1) * static_cast<std::size_t>(c.width) +
                        static_cast<std::size_t>(k - 1);
  if (c.stamp[e] != c.fill(c.cur)) {
    cudentry(model, ws, k);
    point_kernels(model, ws, log, om, k, wn, c.pk[e]);
    c.growth[e] = std::nan("");  // formed when the evanescent bound first asks for it
    c.stamp[e] = c.fill(c.cur);
  }
  return c.pk[e];
}

// exp(2*D) of the evanescent decay D of grid index k (the squared measures' growth when
// de-evanesced): kept with its kernels in the current slot (which kernels_at has filled), formed
// there on first request, or computed.
double growth_at(const Model& model, Workspace& ws, cplx om, int k) {
  Kcache& c = ws.kcache;
  if (c.cur == 0) return std::exp(2.0 * point_decay(model, ws, om, ws.wvnum.wn(k)));
  double& g = c.growth[static_cast<std::size_t>(c.cur - 1) * static_cast<std::size_t>(c.width) +
                       static_cast<std::size_t>(k - 1)];
  if (g != g) g = std::exp(2.0 * point_decay(model, ws, om, ws.wvnum.wn(k)));
  return g;
}

// The vertical distance between the source point and the receiver, m.
double vertical_distance(const Model& model, const Workspace& ws) {
  const Soly& y = ws.soly;
  double top_s = 0, top_r = 0;  // depths of the tops of their layers
  for (int l = 1; l < y.lsc; ++l) top_s += model.strc.thk(l);
  for (int l = 1; l < y.lrc; ++l) top_r += model.strc.thk(l);
  return std::fabs((top_s + y.zsl) - (top_r + y.zrl));
}

}  // namespace

void qvwrzs0(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint) {
  // Simpson stage of one source point on the grid of the current frequency.
  grid_check(ws, log, " FROM QVWRZS: NWN.GT.NC !!!!!!!!!!!!!!!");
  layer_check(model, log, " FROM INTEGS:NL>NC !!!!!!!!!!");
  PointKernels scratch;
  auto eval = [&](int k, double wn, Qvw& q) {
    integs_of(kernels_at(model, ws, log, om, k, wn, scratch), wn, ws.fcqvw.rhz, q, dint);
  };
  ws.nevd += simpson_stage(ws.wvnum, ws.mw, model.intg.N2, ws.fcqvw.rhz, eval, g, ws.irange,
                           ws.sinteg, !ws.otst.whole);
}

void qvwrzf0(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint) {
  // Filon tail of one source point, from where the Simpson stage stopped.
  grid_check(ws, log, " FROM QVWRZF: NWN.GT.NC !!!!!!!!!!!!!!!");
  if (ws.irange.irg == 3) return;
  layer_check(model, log, " FROM INTEGF:NL>NC !!!!!!!!!!");
  PointKernels scratch;
  auto evalf = [&](int k, double wn, FilonPoint& p) {
    integf_of(kernels_at(model, ws, log, om, k, wn, scratch), wn, ws.fcqvw.rhz, p, dint);
  };
  ws.nevd += filon_stage(ws.wvnum, ws.mw, model.intg.N2, ws.fcqvw.rhz, evalf, g, ws.irange,
                         ws.sinteg, !ws.otst.whole);
}

}  // namespace rudav

namespace rudav {

void qvwrz(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint) {
  // Both stages on the laid grid, keeping their points; then their panels under the error
  // control, the Simpson stage's into g and the tail's into gf, added as the two stages' sums.
  if (ws.refine.eps <= 0) {
    Qvw gf;
    qvwrzs0(model, ws, log, om, g, dint);
    qvwrzf0(model, ws, log, om, gf, dint);
    g.addmul(gf, 1.0);
    return;
  }
  grid_check(ws, log, " FROM QVWRZS: NWN.GT.NC !!!!!!!!!!!!!!!");
  layer_check(model, log, " FROM INTEGS:NL>NC !!!!!!!!!!");
  const double rhz = ws.fcqvw.rhz;
  PointKernels scratch;
  auto eval = [&](int k, double wn, Qvw& q) {
    integs_of(kernels_at(model, ws, log, om, k, wn, scratch), wn, rhz, q, dint);
  };
  HalfWeights weights(rhz);  // of the halved panels; their sines turn the added points
  auto point = [&](int k, double wn, FilonPoint& p, const FilonPoint& from, double d) {
    turned(from, weights.at(d), p);
    integf_of(kernels_at(model, ws, log, om, k, wn, scratch), wn, rhz, p, dint);
  };
  auto added = [&](int k, double wn, Qvw& q, const Qvw&, double) { eval(k, wn, q); };
  auto evalf = [&](int k, double wn, FilonPoint& p) {
    integf_of(kernels_at(model, ws, log, om, k, wn, scratch), wn, rhz, p, dint);
  };
  // The first range ends where the evanescent bound says the rest is negligible.
  RestBound rest(ws.refine.eps, vertical_distance(model, ws), ws.wvnum.npoles, ws.wvnum.wk1);
  auto ends_with = [&](int kb, const auto& b, const auto& c, const std::array<double, 15>& smx) {
    return rest.ends(
        b, [&] { return growth_at(model, ws, om, kb); }, c, growth_at(model, ws, om, kb + 1),
        ws.wvnum.wn(kb + 1), smx);
  };
  if (ws.wvnum.step > 0) {
    const double reach = std::numbers::pi * model.freqf.omi / model.intg.vpmax;
    ws.nevd += uniform_stage(ws.wvnum, eval, ends_with, reach, ws.refine, g);
    return;
  }
  auto ends = [&](int kb, const auto& b, const auto& c) {
    return ends_with(kb, b, c, ws.sinteg.smx);
  };
  Qvw laid, tail;
  ws.keep_f.first = 0;
  ws.keep_f.last = -1;
  ws.nevd += simpson_stage(ws.wvnum, ws.mw, model.intg.N2, rhz, eval, laid, ws.irange, ws.sinteg,
                           !ws.otst.whole, &ws.keep_s, ends);
  if (ws.irange.irg != 3) {
    grid_check(ws, log, " FROM QVWRZF: NWN.GT.NC !!!!!!!!!!!!!!!");
    layer_check(model, log, " FROM INTEGF:NL>NC !!!!!!!!!!");
    ws.nevd += filon_stage(ws.wvnum, ws.mw, model.intg.N2, rhz, evalf, tail, ws.irange, ws.sinteg,
                           !ws.otst.whole, &ws.keep_f, ends);
  }
  auto simpson = [](const Qvw& a, const Qvw& b, const Qvw& c, double h, Qvw& s) {
    simpson_sum(a, b, c, h, s);
  };
  auto filon = [&](const FilonPoint& a, const FilonPoint& b, const FilonPoint& c, double h,
                   Qvw& s) { filon_sum(a, b, c, h, weights.at(h), s); };
  FiveWeightsOf five(rhz);
  auto boole = [](const Qvw& a, const Qvw& b, const Qvw& c, const Qvw& d, const Qvw& e, double h,
                  Qvw& s5, Qvw& dd) { boole_pair(a, b, c, d, e, h, s5, dd); };
  auto filon5 = [&](const FilonPoint& a, const FilonPoint& b, const FilonPoint& c,
                    const FilonPoint& d, const FilonPoint& e, double h, Qvw& s5,
                    Qvw& dd) { filon5_pair(a, b, c, d, e, h, weights.at(h), five.at(h), s5, dd); };
  laid.addmul(tail, 1.0);  // the integral on the laid grid alone
  const int last = std::max(ws.keep_s.last, ws.keep_f.last) + 1;
  const std::array<double, 15> sc =
      control_scales(ws.sinteg.smx, laid, ws.wvnum.wn(last) - ws.wvnum.wn(1));
  ws.nevd += settle(ws.wvnum, ws.mw, ws.keep_s, sc, ws.refine, simpson, boole, added, g);
  Qvw gf;
  ws.nevd += settle(ws.wvnum, ws.mw, ws.keep_f, sc, ws.refine, filon, filon5, point, gf);
  g.addmul(gf, 1.0);
}

}  // namespace rudav
