// Moment tensors and closed-form or tabulated source spectra of the time windows.
#include "source/spectra.hpp"

#include <cmath>

namespace rudav {

namespace {

// sin(z)/z, with its limit 1 at z = 0 (a window of zero duration is an impulse).
cplx sinc(cplx z) {
  if (z == cplx(0.0, 0.0)) return {1.0, 0.0};
  return cdiv(std::sin(z), z);
}

// Spectrum of the closed-form types 0 to 3 at w; the Gaussian's amplitude factor is taken at
// wamp (w itself, or Re(w) in the replaced program's definition).
cplx closed_form(int type, double r1, double r2, cplx w, cplx wamp) {
  const cplx i1(0.0, 1.0);
  const double t = r1 + r2;
  switch (type) {
    case 0: {  // rectangle of duration T
      const cplx u = w * (t / 2);
      return std::exp(i1 * u) * sinc(u);
    }
    case 1: {  // triangle rising over R1, falling over R2
      const cplx u = w * (t / 2), u1 = w * (r1 / 2), u2 = w * (r2 / 2);
      if (u == cplx(0.0, 0.0)) return {1.0, 0.0};
      return cdiv(i1 * std::exp(i1 * u1) * (sinc(u1) - std::exp(i1 * u) * sinc(u2)), u);
    }
    case 2: {  // t exp(-t/T)/T^2
      const cplx d = 1.0 - i1 * w * t;
      return cdiv(cplx(1.0, 0.0), d * d);
    }
    default: {  // 3: Gaussian centred at T/2, sigma = T/5
      const double sig = t / 5;
      return std::exp(-sig * sig * wamp * wamp / 2.0) * std::exp(i1 * w * (t / 2));
    }
  }
}

}  // namespace

void mtens(const Flt& flt, int kflt, int itw, Ten3& en) {
  // Tensor e*n^T + n*e^T of the unit slip e on the plane of unit normal n.
  const double phi = flt.strike, delta = flt.dip, lam = flt.rak(kflt, itw);
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double sd = std::sin(delta), cd = std::cos(delta);
  const double sl = std::sin(lam), cl = std::cos(lam);
  const double n[3] = {-sd * sp, sd * cp, -cd};
  const double e[3] = {cl * cp + sl * cd * sp, cl * sp - sl * cd * cp, -sl * sd};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) en(a, b) = e[a - 1] * n[b - 1] + e[b - 1] * n[a - 1];
}

cplx svfs(const Model& m, int itw, int io, cplx w) {
  // Fourier spectrum, S(w) = integral s(t) exp(+i w t) dt, of the unit-area slip velocity.
  // The replaced program set S = 1 at Re(w) = 0 and took the Gaussian's taper from Re(w).
  if (m.legacy_spectra && w.real() == 0.0) return {1.0, 0.0};
  const int type = m.iflt.ISVFunc;
  if (type < 0 || type > 3) return m.slipvel.svf(io);  // tabulated (types 4 to 6)
  const double r1 = m.flt.RT(1, itw), r2 = m.flt.RT(2, itw);
  return closed_form(type, r1, r2, w, m.legacy_spectra ? cplx(w.real(), 0.0) : w);
}

double rigidity(const Model& m, int lsc) {
  // Density times the squared S velocity of the layer.
  return m.strc.ro(lsc) * m.strc.vs(lsc) * m.strc.vs(lsc);
}

void mo(const Model& m, int kflt, int itw, int io, cplx om, double sms, Ten3& en, cplx& smo) {
  // Tensor and moment spectrum of one window at one complex frequency.
  mtens(m.flt, kflt, itw, en);
  const double mom = m.flt.FD(kflt, itw) * sms * m.flt.slen * m.flt.dwid;
  smo = mom * svfs(m, itw, io, om);
}

void mos(const Model& m, int kflt, Ens& ens, Mat1<cplx>& smos) {
  // Tensors of all windows and their moment spectra (without rigidity) at the frequencies
  // (io-1)*dOM + i*omi (real frequencies in the replaced program's definition).
  const double wi = m.legacy_spectra ? 0.0 : m.freqf.omi;
  for (int itw = 1; itw <= m.iflt.ntw; ++itw) mtens(m.flt, kflt, itw, ens(itw));
  for (int itw = 1; itw <= m.iflt.ntw; ++itw) {
    const double mom = m.flt.FD(kflt, itw) * m.flt.slen * m.flt.dwid;
    for (int io = m.freqf.nom1; io <= m.freqf.NOM + 1; ++io) {
      const cplx w((io - 1) * m.freqf.dOM, wi);
      smos(io, itw) = mom * svfs(m, itw, io, w);
    }
  }
}

}  // namespace rudav
