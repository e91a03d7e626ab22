// Wavenumber sampling of the dynamic integration.
#include "dynamics/wavenumbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/errors.hpp"
#include "input/fault_geometry.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "numerics/uniform_rule.hpp"

namespace rudav {
namespace {

// Whether x lies within dr of the wavenumber of any pole or branch point of frequency io.
bool near_pole(const Model& model, int io, double om, double x, double dr) {
  for (int j = 1; j <= model.pole.NW(io); ++j)
    if (std::fabs(x - om / model.pole.CS(io, j)) <= dr) return true;
  return false;
}

// Whether another entry of the pole list has its wavenumber strictly between p and p + dw.
bool neighbour_above(const Model& model, int io, double om, int j, double p, double dw) {
  for (int k = 1; k <= model.pole.NW(io); ++k) {
    if (k == j) continue;
    const double d = om / model.pole.CS(io, k) - p;
    if (d > 0.0 && d < dw) return true;
  }
  return false;
}

// Removes, walking upward once, the upper end of every interval narrower than 0.9999*dw1/16
// whose ends are both away from the poles and whose upper end is not the end of the range.
void thin(const Model& model, Workspace& ws, int io, double om, double dw1, int& mw) {
  const double dw = 0.9999 * dw1 / 16.0, dr = dw / 1000.0, wk1 = ws.wvnum.wk1;
  double* wt = ws.tmp.wt.data();  // wt[i-1] is wt(i)
  for (int i = 1; i <= mw; ++i) {
    const double lo = wt[i - 1], hi = wt[i];
    if (hi - lo >= dw) continue;
    if (near_pole(model, io, om, lo, dr) || near_pole(model, io, om, hi, dr)) continue;
    if (std::fabs(hi - wk1) <= dr) continue;
    std::memmove(wt + i, wt + i + 1, sizeof(double) * static_cast<std::size_t>(mw - i));
    --mw;
  }
}

// The depth difference between a receiver at depth zr and the fault plane, m (0 when zr lies
// within the fault's depths).
double fault_distance(const Model& m, double zr) {
  const double zbot = m.flt.zorg, ztop = zbot - m.iflt.NDIP * m.flt.dwid * std::sin(m.flt.dip);
  return zr < ztop ? ztop - zr : (zr > zbot ? zr - zbot : 0.0);
}

// The largest turn of the Bessel phase k*r, in radians, across one laid interval of the first
// range at the run's farthest distance, under error control. The control compares the rule of a
// panel with the rule of its halves; both integrate the oscillation exactly, so where one panel
// spans many periods of it the pair tells little of the amplitude between its points, and at
// 150 km a coarse laid grid (N1 of 100 there turns 20 radians a panel at 2.5 Hz) let misses of
// 2e-2 of a trace's peak pass a tolerance of 1e-3 unseen. Eight radians held every tolerance
// from 1e-4 to 1e-3 on the regional cases measured; the points this lays are mostly ones the
// control would have added.
constexpr double kLaidTurn = 8.0;

// The largest horizontal distance between a receiver and a point of the fault plane, m: the
// plane's horizontal projection is convex, so the farthest of its points is a corner.
double farthest_distance(const Model& m) {
  const Flt& f = m.flt;
  const double length = m.iflt.NSTR * f.slen, width = m.iflt.NDIP * f.dwid;
  double far = 0;
  for (const double s : {0.0, length})
    for (const double d : {0.0, width}) {
      double x = 0, y = 0, z = 0;
      fltpos(f, s, d, x, y, z);
      for (int i = 1; i <= m.obs.NOB; ++i)
        far = std::max(far, std::hypot(m.obs.xob(i) - x, m.obs.yob(i) - y));
    }
  return far;
}

// first_range_intervals with the run's farthest distance far given (a caller that asks for
// many frequencies finds it once).
int intervals_at(const Model& m, double wk1, double far) {
  // N1, or under error control at least one interval per kLaidTurn radians of k*r at the
  // farthest distance (bounded by the grid's capacity, whose check then names the stop).
  if (!(m.intg.tol > 0)) return m.intg.N1;
  const double least = std::ceil(wk1 * far / kLaidTurn);
  return std::max(m.intg.N1, static_cast<int>(std::min<double>(least, kMaxWavenumbers)));
}

// The P-wave decay lengths vpmax/omi beyond the farthest receiver at which the uniform grid's
// aliases lie: the trapezoidal rule of spacing h sums the motion of sources repeated 2*pi/h
// apart, and the fastest waves from the nearest of them arrive damped by exp(-reach). Measured
// at 150 km (a five-layer crust, 0-2.5 Hz), a reach of 4 left 1.1e-3 of the trace's peak, 5 left
// 2e-4 and 6.5 less than the result file's digits show, about 0.07*exp(-reach): so the reach is
// ln(1/tol) less kUniformMargin, and at least kUniformLeast, the error control halving the
// spacing where that is not enough (a margin of 2.5 left more to the control, which then halved
// more often: 12 % more evaluations there at 1e-3).
constexpr double kUniformMargin = 1.0, kUniformLeast = 4.0;

// The number of uniform points from wk0 to at most wk2, odd and at least 9 (the rule's sums
// of every other point end on the last one and take five points at the lower limit).
int uniform_points(double wk0, double wk2, double step) {
  const double n = std::floor((wk2 - wk0) / step) + 1;
  const int odd = static_cast<int>(std::min<double>(n, 1e9));
  return std::max(9, odd % 2 == 1 ? odd : odd - 1);
}

}  // namespace

double uniform_step(const Model& m) {
  // Aliases beyond the farthest receiver by the reach the tolerance asks for.
  const double reach = std::max(kUniformLeast, std::log(1.0 / m.intg.tol) - kUniformMargin);
  return 2 * std::numbers::pi / (farthest_distance(m) + reach * m.intg.vpmax / m.freqf.omi);
}

double first_range_end(const Model& m, double omega) {
  // Past the slowest Rayleigh pole by a fifth.
  return 1.2 * omega / m.intg.crmin;
}

int first_range_intervals(const Model& m, double wk1) {
  return intervals_at(m, wk1, farthest_distance(m));
}

double nearest_receiver_depth(const Model& m) {
  // The distance of each receiver's depth from the interval the fault spans.
  double dz = 1e300;
  for (int i = 1; i <= m.obs.NOB; ++i) dz = std::min(dz, fault_distance(m, m.obs.zob(i)));
  return dz;
}

// Inserts one wavenumber into the ascending points of the first range.
bool wvnm(Tmp& tmp, double w, int& mw) {
  double* wt = tmp.wt.data();
  // The points are strictly ascending, so at most one interval holds w strictly inside.
  double* up = std::upper_bound(wt, wt + mw + 1, w);
  if (up == wt || up == wt + mw + 1 || !(*(up - 1) < w)) return false;
  if (mw + 2 > kMaxWavenumbers) return false;  // never reached: wvnumv bounds the count first
  std::memmove(up + 1, up, sizeof(double) * static_cast<std::size_t>(wt + mw + 1 - up));
  *up = w;
  ++mw;
  return true;
}

// Builds the refined first range of the grid for frequency number io.
void wvnumv(const Model& model, Workspace& ws, Log& log, int io, double om) {
  const int n1 = first_range_intervals(model, ws.wvnum.wk1), nw = model.pole.NW(io);
  if (n1 + 1 + 9 * nw > kMaxWavenumbers) {
    log.chk(io::Free("FROM WVNUM: N11+1+NW(IO)*9 > NC !!").str());
    log.flush();
    throw RunStop{"FROM WVNUM: N11+1+NW(IO)*9 > NC !!"};
  }
  const double wk0 = ws.wvnum.wk0, wk1 = ws.wvnum.wk1;
  const double dw1 = (wk1 - wk0) / n1;
  Tmp& tmp = ws.tmp;
  for (int k = 1; k <= n1 + 1; ++k) tmp.wt(k) = wk0 + (k - 1) * dw1;
  int mw = n1;

  const double dw = dw1 / 16.0;
  const double steps[9] = {-dw1 / 2, -dw1 / 4, -dw1 / 8, -dw1 / 16, 0.0,
                           dw1 / 16, dw1 / 8,  dw1 / 4,  dw1 / 2};
  for (int j = 1; j <= nw; ++j) {
    const double p = om / model.pole.CS(io, j);
    if (neighbour_above(model, io, om, j, p, dw)) {
      wvnm(tmp, p, mw);
      continue;
    }
    for (double s : steps) wvnm(tmp, p + s, mw);
  }

  thin(model, ws, io, om, dw1, mw);

  ws.mw = mw;
  if (2 * mw + 1 > kMaxWavenumbers) return;
  for (int j = 1; j <= mw; ++j) {
    ws.wvnum.wn(2 * j - 1) = tmp.wt(j);
    ws.wvnum.wn(2 * j) = (tmp.wt(j) + tmp.wt(j + 1)) / 2;
  }
  ws.wvnum.wn(2 * mw + 1) = tmp.wt(mw + 1);
}

namespace {

// Decay lengths added to ln(1/tol) in the reach of the second range, and the multiple of omi
// whose grid the second range covers at least where the integrands do not decay.
constexpr double kReachMargin = 3.0, kDampedEnd = 8.0;

// Room for kRoom times as many added points as the laid grid has entries, as far as the amplitude
// tables hold them, and every panel whole.
void make_room(Workspace& ws) {
  Wvnum& g = ws.wvnum;
  const int tables = static_cast<int>(ws.tfill.stamp.size());
  g.nadd = 0;
  g.room = std::clamp(std::min(kRoom * g.NWN, std::min(tables, kMaxGridEntries) - g.NWN), 0,
                      kRoom * g.NWN);
  for (int k = 1; k <= g.NWN + g.room; ++k) g.kid(k) = 0;
}

// The uniform grid of spacing step from wk0 to at most wk2, with room for the points of every
// halving level (laid there as well).
void lay_uniform(Workspace& ws, double step) {
  Wvnum& g = ws.wvnum;
  g.NWN = uniform_points(g.wk0, g.wk2, step);
  for (int k = 1; k <= g.NWN; ++k) g.wn(k) = g.wk0 + (k - 1) * step;
  g.dw2 = step;
  make_room(ws);
  lay_halvings(g);
}

// The least end of the second range under error control for a receiver at depth zr. Past wk1,
// beyond every pole and branch point, the integrands decay at least like exp(-(k - wk1)*dz)
// with the depth difference dz to the fault, so ln(1/tol) + kReachMargin decay lengths bring
// them below the tolerance. Where nothing decays (zr within the fault's depths) the end of the
// grid of the real frequency kDampedEnd*omi: the dynamic integrand departs from its static limit
// by terms in the square of the complex frequency, which keep the size of omi^2 as Re(omega)
// goes to zero while omega/cfin does. 0 without error control.
double least_end(const Model& m, double wk1, double zr) {
  if (!(m.intg.tol > 0)) return 0.0;
  const double dz = fault_distance(m, zr);
  if (dz > 0) return wk1 + (std::log(1.0 / m.intg.tol) + kReachMargin) / dz;
  return kDampedEnd * m.freqf.omi / m.intg.cfin;
}

// The end of the uniform grid for a receiver at depth zr away from the fault's depths: where the
// evanescent decay has brought the integrands below the tolerance.
double uniform_end(const Model& model, double omega, double zr) {
  return least_end(model, first_range_end(model, omega), zr);
}

// The largest uniform grid of the receivers at real angular frequency omega, from wk0 with
// spacing step (each receiver depth's grid ends where its own decay does).
int uniform_count(const Model& m, double omega, double wk0, double step) {
  int most = 0;
  for (int i = 1; i <= m.obs.NOB; ++i)
    most = std::max(most, uniform_points(wk0, uniform_end(m, omega, m.obs.zob(i)), step));
  return most;
}

}  // namespace

bool uniform_grid(const Model& m) {
  // The integrands of a receiver within the fault's depths do not decay.
  return m.intg.uniform && m.intg.tol > 0 && nearest_receiver_depth(m) > 0;
}

double grid_end(const Model& model, double omega, double zr) {
  // The second range's end as wvrange2 lays it after the first range's.
  return std::max(omega / model.intg.cfin, least_end(model, first_range_end(model, omega), zr));
}

// Lays the second range of the grid for a receiver at depth zr: to omega/cfin, or as far as
// the decay of the integrands from the fault to that depth asks, and room for added points.
void wvrange2(const Model& model, Workspace& ws, double omega, double zr) {
  Wvnum& g = ws.wvnum;
  const int mw = ws.mw, n2 = model.intg.N2;
  if (g.step > 0) {
    g.wk2 = uniform_end(model, omega, zr);
    lay_uniform(ws, g.step);
    return;
  }
  g.wk2 = grid_end(model, omega, zr);
  g.dw2 = (g.wk2 - g.wk1) / (2 * n2);
  for (int k = 1; k <= 2 * n2 + 1; ++k) g.wn(2 * mw + k) = g.wk1 + (k - 1) * g.dw2;
  make_room(ws);
}

// Lays the two ranges of the grid of one frequency and reports them.
void wvgrid(const Model& model, Workspace& ws, Log& log, int io, cplx om) {
  const double omega = om.real();
  Wvnum& g = ws.wvnum;
  g.wk1 = first_range_end(model, omega);
  g.npoles = model.pole.NW(io);
  g.wk0 = g.wk1 / first_range_intervals(model, g.wk1) / 10000;
  g.step = uniform_grid(model) ? uniform_step(model) : 0.0;
  if (g.step > 0) {
    ws.mw = 0;
    g.NWN = uniform_count(model, omega, g.wk0, g.step);  // checked against the capacity below
  } else {
    wvnumv(model, ws, log, io, omega);
    g.NWN = 2 * (model.intg.N2 + ws.mw) + 1;
  }
  if (g.NWN > kMaxWavenumbers) {
    log.chk(io::Free("FROM HKQVWd: NWN > 9913 !!!").str());
    log.flush();
    throw RunStop{"FROM HKQVWd: NWN > 9913 !!!"};
  }
  wvrange2(model, ws, omega, model.obs.zob(1));

  const std::string line = io::fmt("(' Omega, Num. of Wave-number integ. points =',2F10.4,I6)",
                                   {om.real(), om.imag(), g.NWN});
  log.con(line);
  log.chk("");
  log.chk(line);
  log.chk(io::fmt("(' Boundaries for the Integration ranges:',3E12.4)", {g.wk0, g.wk1, g.wk2}));
  log.chk(io::fmt("(' Integration Increments for Range 2:',E12.4)", {g.dw2}));
}

int grid_points(const Model& model) {
  // Every interval of the first range is split at its midpoint, the second range likewise; the
  // uniform grid reaches the farthest end of any receiver's.
  const double far = farthest_distance(model);
  int most = 1;
  if (uniform_grid(model)) {
    const double step = uniform_step(model);
    for (int io = model.freqf.nom1; io <= model.freqf.NOM + 1; ++io)
      most = std::max(most, uniform_count(model, (io - 1) * model.freqf.dOM, 0.0, step));
    return std::min(most, kMaxWavenumbers);
  }
  for (int io = model.freqf.nom1; io <= model.freqf.NOM + 1; ++io) {
    const double wk1 = first_range_end(model, (io - 1) * model.freqf.dOM);
    const long long mw =
        static_cast<long long>(intervals_at(model, wk1, far)) + 9LL * model.pole.NW(io);
    const long long nwn = 2 * (mw + model.intg.N2) + 1;
    most = static_cast<int>(std::max<long long>(most, std::min<long long>(nwn, kMaxWavenumbers)));
  }
  return most;
}

}  // namespace rudav
