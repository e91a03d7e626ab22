// Regularized Yoffe slip function (type 6): Yoffe's function of rise time TauR convolved with a
// triangle of half-width TauS, in closed form, with unit final slip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "source/tabproc.hpp"
#include "source/tabulate.hpp"

namespace rudav {

namespace {

constexpr double kPai = 3.141592654;

// Square root and arcsine of arguments that may leave [0, 1] by rounding at the interval ends.
double sq(double x) {
  return std::sqrt(std::max(x, 0.0));
}
double as(double x) {
  return std::asin(std::min(x, 1.0));
}

// The terms C1..C6 of the unnormalised regularized Yoffe function at time t.
double yc1(double t, double r) {
  return (t / 2 + r / 4) * sq(t * (r - t)) + (t * r - r * r) * as(sq(t / r)) -
         0.75 * r * r * std::atan(sq((r - t) / t));
}
double yc2(double r) {
  return 0.375 * kPai * r * r;
}
double yc3(double t, double r, double s) {
  return (s - t - r / 2) * sq((t - s) * (r - t + s)) + 2 * r * (r - t + s) * as(sq((t - s) / r)) +
         1.5 * r * r * std::atan(sq((r - t + s) / (t - s)));
}
double yc4(double t, double r, double s) {
  return (-s + t / 2 + r / 4) * sq((t - 2 * s) * (r - t + 2 * s)) +
         r * (t - r - 2 * s) * as(sq((t - 2 * s) / r)) -
         0.75 * r * r * std::atan(sq((r - t + 2 * s) / (t - 2 * s)));
}
double yc5(double t, double r) {
  return (kPai / 2) * r * (t - r);
}
double yc6(double t, double r, double s) {
  return (kPai / 2) * r * (2 * s - t + r);
}

}  // namespace

void syoffe(double s, double r, double fdt, int ntn, std::span<double> v) {
  // K*g(t) at t = (i-1)*fdt with g by the interval of t; v_1 = 0; the tail cut-off latches.
  const double kn = 2 / (kPai * r * s * s);
  const double cut = 0.0005000000237487257;  // 5.0e-4 in single precision
  bool tail_cut = false;  // once the tail falls below the cut-off, every later sample is 0
  v[0] = 0;
  for (int i = 2; i <= ntn; ++i) {
    const double t = (i - 1) * fdt;
    double gt = 0;
    if (tail_cut || t > r + 2 * s) {
      gt = 0;
    } else if (t <= s) {
      gt = yc1(t, r) + yc2(r);
    } else if (t <= 2 * s) {
      gt = yc1(t, r) - yc2(r) + yc3(t, r, s);
    } else if (t <= r) {
      gt = yc1(t, r) + yc3(t, r, s) + yc4(t, r, s);
    } else if (t < r + s) {
      gt = yc3(t, r, s) + yc4(t, r, s) + yc5(t, r);
    } else {
      gt = yc4(t, r, s) + yc6(t, r, s);
      if (gt < cut) {
        gt = 0;
        tail_cut = true;
      }
    }
    v[static_cast<std::size_t>(i - 1)] = kn * gt;
  }
}

void yoffe(Model& m, Log& log, const TabOut& out) {
  // Samples the velocity K*g(t), writes both tables and fills svf; needs TauR >= 2*TauS > 0.
  const double s = m.yoffedata.TauS, r = m.yoffedata.TauR, fdt = m.finerdt.fdt;

  tab::header(log, "Yoffe");
  const tab::Grid g = tab::grid(m, log, "Regularized Yoffe", false);
  log.chk(io::Free(" TauS and TauR (s) =") << s << r);
  if (2 * s > r) {
    log.both(io::Free("2.d0*TauS < TauR, the STOP!"));
    log.both(io::Free("TauS,2.d0*TauS,TauR=") << s << 2 * s << r);
    log.flush();
    throw RunStop{"from Yoffe: 2*TauS < TauR is needed"};
  }
  if (!(s > 0)) {  // the smoothing triangle needs a width (K = 2/(pai*R*S^2))
    log.both(io::Free("from Yoffe: TauS (s) =") << s << " <= 0 !");
    log.flush();
    throw RunStop{"from Yoffe: TauS <= 0"};
  }
  tab::check_samples(log, "Yoffe", g, kMaxSlipSamples, kMaxSlipSamples);
  log.con("");
  log.con(io::Free(" Slip functions are stored in Yoffe_Slip.csv"));
  log.con(io::Free(" Fourier spectrum of slip velocity is stored in Yoffe_Amp.csv"));

  const int ntn = static_cast<int>(g.ntn);
  std::vector<double> yoffesv(kMaxSlipSamples);
  syoffe(s, r, fdt, ntn, yoffesv);
  tab::unit_area(m, log, "Yoffe", g, yoffesv);
  tab::TableFile f =
      tab::open_table(log, out, "Yoffe_Slip.csv", "time(s),velocity,displacement,acceleration");
  tab::slip_row(f, 0.0, 0.0, 0.0, 0.0);
  double slip = 0;
  for (int i = 2; i <= ntn; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    slip += (yoffesv[k] + yoffesv[k - 1]) * fdt / 2;
    tab::slip_row(f, (i - 1) * fdt, yoffesv[k], slip, (yoffesv[k] - yoffesv[k - 1]) / fdt);
  }
  f.close();

  tab::spectrum(m, log, out, "Yoffe", "Yoffe_Amp.csv", g, yoffesv, 2 * kPai);
}

}  // namespace rudav
