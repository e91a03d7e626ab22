// Nakamura-Miyatake slip function (type 5): parabolic rise to a breakpoint, inverse square root
// decay, linear fall to zero; the breakpoint gives a final slip of 1.
#include <cmath>
#include <vector>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "source/tabproc.hpp"
#include "source/tabulate.hpp"

namespace rudav {

namespace {

constexpr int kMaxMarch = 100000;  // steps of td the root search may march before giving up

// Stops the run when the breakpoint search finds no root of the final-slip residual.
[[noreturn]] void no_root(Log& log, double x) {
  log.both(io::Free("from Miyatake: no root of the final slip, tb search stopped at") << x << " !");
  log.flush();
  throw RunStop{"from Miyatake: no root of the final slip"};
}

}  // namespace

double tslip(double target, double tb, double am, double td, double tr, double ts, NMPar& p) {
  // Slip of the function with breakpoint tb (parabola, inverse square root, linear fall).
  p.eps = tb + (tb / 2) * (1 - tb / (2 * td)) / (1 - tb / td);
  if (p.eps > tb) p.eps = tb;
  p.b = -2 * am * (1 - tb / td) * std::pow(tb - p.eps, 1.5);
  p.c = p.b / std::sqrt(tr - p.eps);
  p.ar = p.c / (ts - tr);
  const double f1 = (am / 2) * tb * tb - (am / 6) * tb * tb * tb / td;
  const double f2 = 2 * p.b * (std::sqrt(tr - p.eps) - std::sqrt(tb - p.eps));
  const double f3 = (p.c / 2) * (ts - tr);
  return f1 + f2 + f3 - target;
}

void vslip(std::span<const double> tm, std::span<double> rate, int nt, double slip, double td,
           double vm, double tr, double ts, NMPar& p, Log& log) {
  // Marches from 1.01*td in steps of td until the residual changes sign, halves the step down
  // to 1e-5, then samples the velocity at the times tm.
  p.am = 2 * vm / td;
  double x = 1.01 * td, h = td;
  const double tol = 1e-5;
  double y1 = tslip(slip, x, p.am, td, tr, ts, p);
  double y2 = tslip(slip, x + h, p.am, td, tr, ts, p);
  for (int step = 0; y1 * y2 > 0; ++step) {
    if (step >= kMaxMarch) no_root(log, x);
    x += h;
    y1 = y2;
    y2 = tslip(slip, x + h, p.am, td, tr, ts, p);
  }
  if (!std::isfinite(y1) || !std::isfinite(y2)) no_root(log, x);  // NaN ends the march unbracketed
  for (;;) {
    h /= 2;
    if (h <= tol) break;
    y2 = tslip(slip, x + h, p.am, td, tr, ts, p);
    if (y1 * y2 > 0) {
      x += h;
      y1 = y2;
    }
  }
  p.tb = x;
  for (int k = 0; k < nt; ++k) {
    const double t = tm[static_cast<std::size_t>(k)];
    double v = 0;
    if (t < 0 || t > ts) {
      v = 0;
    } else if (t <= p.tb) {
      v = p.am * t * (1 - t / (2 * td));
    } else if (t <= tr) {
      v = p.b / std::sqrt(t - p.eps);
    } else {
      v = p.c - (t - tr) * p.ar;
    }
    rate[static_cast<std::size_t>(k)] = v;
  }
}

void miyatake(Model& m, Log& log, io::RecordReader& keys, const TabOut& out) {
  // Parameters, samples and both tables of the Nakamura-Miyatake function; pauses for one line
  // of input when the sampled final slip falls below 0.98.
  const double pi = 4 * std::atan(1.0), fdt = m.finerdt.fdt;

  tab::header(log, "Miyatake");
  const tab::Grid g = tab::grid(m, log, "Nakamura & Miyatake", true);
  tab::check_samples(log, "Miyatake", g, kMaxSpectrum - 1, kMaxSpectrum);
  const int ntn = static_cast<int>(g.ntn);

  const double slip = 1, vm = m.miyatakedata.Vm, td = 1 / (pi * m.miyatakedata.fmax);
  log.both(io::Free(" Vm(m/s) (Normalized for slip=1) =") << vm);
  const double tr = m.miyatakedata.tr, ts = 1.5 * tr;
  log.both(io::Free(" tr(s),ts(s)=") << tr << ts);

  std::vector<double> tm(kMaxSpectrum), rate(kMaxSpectrum);
  for (int i = 1; i <= ntn; ++i) tm[static_cast<std::size_t>(i - 1)] = (i - 1) * fdt;
  NMPar p;
  vslip(tm, rate, ntn, slip, td, vm, tr, ts, p, log);

  log.both(io::Free(" td,tb =") << td << p.tb);
  log.both(io::Free(" b,c,ar,eps =") << p.b << p.c << p.ar << p.eps);

  // The final slip of the samples as they come tells how well fdt resolves the function; the
  // tables and the spectrum then use the samples at unit area.
  double fin = 0;
  for (std::size_t k = 1; k < static_cast<std::size_t>(ntn); ++k)
    fin += (rate[k] + rate[k - 1]) * fdt / 2;
  tab::unit_area(m, log, "Miyatake", g, rate);
  tab::TableFile f =
      tab::open_table(log, out, "N&M_Slip.csv", "time(s),velocity,displacement,acceleration");
  tab::slip_row(f, tm[0], rate[0], 0.0, 0.0);
  double sl = 0;
  for (int i = 2; i <= ntn; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    sl += (rate[k] + rate[k - 1]) * fdt / 2;
    tab::slip_row(f, tm[k], rate[k], sl, (rate[k] - rate[k - 1]) / fdt);
  }
  f.close();

  tab::spectrum(m, log, out, "Miyatake", "N&M_Amp.csv", g, rate, 2 * pi);

  log.both(io::Free(" Final Slip of N & M Slip Function=") << fin);
  if (fin < 0.9800000190734863) {  // 0.98 in single precision
    log.both(io::Free(" Final Slip < 0.98 !!!!, Use Smaller dtN (s)"));
    log.flush();
    keys.skip_line();  // waits for one line; its content is ignored, end of input goes on
  }
}

}  // namespace rudav
