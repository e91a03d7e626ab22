// Tabulated slip velocity functions (types 4, 5, 6) and the transform that gives their spectra.
#pragma once

#include <span>
#include <string>

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"

namespace rudav {

// In-place radix-2 transform of a(1..n) (a[0..n-1] here), A_k = sum_m a_m exp(i*ind*2*pi*k*m/n),
// unnormalised; n must be a power of two (the callers check); ind is +1 or -1.
void dwvfast(int n, std::span<cplx> a, int ind);

// Where the tabulating routines write their CSV tables; dir "" is the working directory.
struct TabOut {
  std::string dir;
};

// Smoothed ramp (type 4): samples, "Ramp_Slip.csv", spectrum into m.slipvel.svf, "Ramp_Amp.csv";
// stops when the rise time RT(1,1) + RT(2,1) is not positive or the samples do not fit.
void ramp(Model& m, Log& log, const TabOut& out = {});

// Smoothed ramp velocity of duration tau at t = (i-1)*fdt, i = 1..ntn, into v[0..ntn-1].
void sramp(double tau, double fdt, int ntn, std::span<double> v);

// Regularized Yoffe velocity (TauS = s, TauR = r, unit final slip) at t = (i-1)*fdt into
// v[0..ntn-1]; v[0] = 0, and the tail is 0 from the first value below the cut-off on.
void syoffe(double s, double r, double fdt, int ntn, std::span<double> v);

// Regularized Yoffe (type 6): "Yoffe_Slip.csv", "Yoffe_Amp.csv"; stops when 2*TauS > TauR, when
// TauS is not positive or when the samples do not fit.
void yoffe(Model& m, Log& log, const TabOut& out = {});

// Nakamura-Miyatake (type 5): breakpoint search, "N&M_Slip.csv", "N&M_Amp.csv"; when the final
// slip falls below 0.98 it warns and waits for one line from keys (end of input goes on).
void miyatake(Model& m, Log& log, io::RecordReader& keys, const TabOut& out = {});

// Parameters of the Nakamura-Miyatake function found by vslip (and set by tslip for one tb).
struct NMPar {
  double am = 0;   // slope factor of the parabola, 2*vm/td
  double tb = 0;   // breakpoint between the parabola and the inverse square root
  double b = 0;    // amplitude of the inverse square root part
  double c = 0;    // velocity at tr, start of the linear fall
  double ar = 0;   // slope of the linear fall
  double eps = 0;  // time shift of the inverse square root part
};

// Final slip minus target of the function with breakpoint tb; sets p.eps, p.b, p.c, p.ar.
double tslip(double target, double tb, double am, double td, double tr, double ts, NMPar& p);

// Finds tb so that the final slip is `slip` and fills rate(1..nt) at the times tm(1..nt)
// (rate[0..nt-1], tm[0..nt-1] here). A search that brackets no root stops the run (log).
void vslip(std::span<const double> tm, std::span<double> rate, int nt, double slip, double td,
           double vm, double tr, double ts, NMPar& p, Log& log);

}  // namespace rudav
