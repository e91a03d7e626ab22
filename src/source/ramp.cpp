// Smoothed ramp slip function (type 4): a tanh rise of the slip over the first rise time.
#include <cmath>
#include <vector>

#include "core/errors.hpp"
#include "io/free_form.hpp"
#include "source/tabproc.hpp"
#include "source/tabulate.hpp"

namespace rudav {

void sramp(double tau, double fdt, int ntn, std::span<double> v) {
  // Velocity 2 fc (1 - tanh(4 fc (t - tau/2))^2), fc = 1/tau, at t = (i-1)*fdt.
  const double fc = 1 / tau, tau2 = tau / 2;
  for (int i = 1; i <= ntn; ++i) {
    const double th = std::tanh(4 * fc * ((i - 1) * fdt - tau2));
    v[static_cast<std::size_t>(i - 1)] = 2 * fc * (1 - th * th);
  }
}

void ramp(Model& m, Log& log, const TabOut& out) {
  // Samples v(t) = 2 fc (1 - tanh(4 fc (t - tau/2))^2) at unit area, writes both tables, fills
  // svf.
  const double tau = m.flt.RT(1, 1) + m.flt.RT(2, 1);
  const double fc = 1 / tau, tau2 = tau / 2, fdt = m.finerdt.fdt;

  tab::header(log, "Ramp");
  const tab::Grid g = tab::grid(m, log, "Smoothed Ramp", false);
  log.chk(io::Free(" Tau (s) =") << tau);
  tab::check_samples(log, "Ramp", g, kMaxSlipSamples, kMaxSlipSamples);
  if (!(tau > 0)) {  // a ramp of no duration has no finite velocity
    log.both(io::Free("from Ramp: Tau (s) =") << tau << " <= 0 !");
    log.flush();
    throw RunStop{"from Ramp: Tau <= 0"};
  }
  log.con("");
  log.con(io::Free(" Slip functions are stored in Ramp_Slip.csv"));
  log.con(io::Free(" Fourier spectrum of slip velocity is stored in Ramp_A mp.csv"));

  auto slip = [&](double t) { return (1 + std::tanh(4 * fc * (t - tau2))) / 2; };

  const int ntn = static_cast<int>(g.ntn);
  std::vector<double> rampsv(kMaxSlipSamples);
  sramp(tau, fdt, ntn, rampsv);
  tab::unit_area(m, log, "Ramp", g, rampsv);
  // The slip column: the sampled slip fdt*sum v_i of the unit-area samples, which ends at
  // exactly 1; the replaced program wrote the closed form D(t) beside the raw samples.
  double sum = 0;
  auto slip_at = [&](int i, double t) {
    sum += rampsv[static_cast<std::size_t>(i - 1)] * fdt;
    return m.legacy_spectra ? slip(t) : sum;
  };
  tab::TableFile f =
      tab::open_table(log, out, "Ramp_Slip.csv", "time(s),velocity,displacement,acceleration");
  tab::slip_row(f, 0.0, rampsv[0], slip_at(1, 0.0), 0.0);
  for (int i = 2; i <= ntn; ++i) {
    const double t = (i - 1) * fdt;
    const std::size_t k = static_cast<std::size_t>(i - 1);
    tab::slip_row(f, t, rampsv[k], slip_at(i, t), (rampsv[k] - rampsv[k - 1]) / fdt);
  }
  f.close();

  tab::spectrum(m, log, out, "Ramp", "Ramp_Amp.csv", g, rampsv, 2 * 3.141592654);
}

}  // namespace rudav
