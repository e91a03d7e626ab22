// Records read from the input data file or derived from it: medium, sampling, fault, settings.
#pragma once

#include "core/capacities.hpp"
#include "core/numbers.hpp"

namespace rudav {

// The layered medium: layer 1 at the free surface, layer NL the half-space.
struct Strc {
  Vec1<double, kMaxLayers> ro;   // density, g/cm3 (rigidity in Pa is ro*vs^2*1000)
  Vec1<double, kMaxLayers> vp;   // P velocity, m/s
  Vec1<double, kMaxLayers> qp;   // quality factor of P waves (Q0)
  Vec1<double, kMaxLayers> fp;   // exponent of the frequency dependence of qp
  Vec1<double, kMaxLayers> vs;   // S velocity, m/s
  Vec1<double, kMaxLayers> qs;   // quality factor of S waves (Q0)
  Vec1<double, kMaxLayers> fs;   // exponent of the frequency dependence of qs
  Vec1<double, kMaxLayers> thk;  // thickness, m (the half-space's value is not used)
  int NL = 0;                    // number of layers including the half-space
};

// The frequency sampling: frequency number k has om = (k-1)*dOM + i*omi.
struct Freqf {
  double dOM = 0;   // step of angular frequency, rad/s
  double omi = 0;   // imaginary part of every angular frequency, rad/s
  double fref = 0;  // reference frequency of the constant-Q model, Hz
  int nom1 = 0;     // number of the first frequency, always 1
  int NOM = 0;      // number of frequency steps; numbers nom1..NOM+1 are computed
  int ifutt = 0;    // Q model: 0 frequency-dependent Q, otherwise Futterman constant Q
};

// Time sampling and total moment.
struct Dtntsm {
  double dt = 0;    // time step, s
  double tmin = 0;  // minimum period, s
  double sm0 = 0;   // total seismic moment, dyne-cm
};
struct Ntime {
  int nt = 0;  // number of time samples
};
struct Finerdt {
  double fdt = 0;  // finer time step of the tabulated slip velocity functions, s
};
struct Miyatakedata {
  double fmax = 0;  // maximum frequency of the Nakamura-Miyatake function, Hz
  double Vm = 0;    // normalized peak slip velocity, m/s
  double tr = 0;    // rise time, s
};
struct Yoffedata {
  double TauS = 0;  // smoothing time of the regularized Yoffe function, s
  double TauR = 0;  // rise time of the regularized Yoffe function, s
};

// The fault's integers.
struct Iflt {
  int NF = 0;       // number of sub-faults NSTR*NDIP
  int ntw = 0;      // number of time windows
  int ngauss = 0;   // Gauss points per direction on a sub-fault
  int NDIP = 0;     // sub-faults along dip
  int NSTR = 0;     // sub-faults along strike
  int ISVFunc = 0;  // slip velocity function type 0..6
  int ipat = 0;     // layout of the slip data: 1, 2 or 3
};

// The fault. Sub-fault j = (row-1)*NSTR + column, row 1 the deepest; window i = 1..ntw.
struct Flt {
  Flt() : RT(2, kMaxWindows) {}
  // Sizes the tables of sub-faults and windows to nf x ntw (within the capacities, checked by
  // the reader), keeping the entries both sizes hold.
  void size_for(int nf, int ntw) {
    for (Mat1<double>* t : {&rak, &FD, &smom}) t->resize(nf, ntw);
  }
  double strike = 0;  // strike angle, rad, measured from x towards y
  double dip = 0;     // dip angle, rad
  Mat1<double> rak;   // rake of sub-fault j in window i, rad
  double slen = 0;    // sub-fault length along strike, m
  double dwid = 0;    // sub-fault width along dip, m
  double Vr = 0;      // rupture velocity, m/s
  Mat1<double> FD;    // slip of sub-fault j in window i, m
  Mat1<double> RT;    // half rise-times 1 and 2 of each window, s
  double dtw = 0;     // interval between time windows, s
  double xorg = 0;    // fault origin (end of the deepest edge where strike starts), m
  double yorg = 0;
  double zorg = 0;
  double tdelay = 0;  // delay added to every sub-fault's rupture delay, s
  Mat1<double> smom;  // seismic moment of sub-fault j in window i, N m
};

// The hypocentre, m.
struct Hypo {
  double xhyp = 0, yhyp = 0, zhyp = 0;
};

// Extra rupture delay of each sub-fault, s.
struct Rantime {
  Vec1<double, kMaxSubFaults> trand;
};

// The observation points (z is the depth, positive downwards), m.
struct Obs {
  Vec1<double, kMaxPoints> xob, yob, zob;  // position, m (z positive downwards)
  Vec1<int, kMaxPoints> lob;               // label of the point as given in the input file
  int NOB = 0;                             // number of points
};

// Dynamic integration settings (mw, which changes per frequency, is kept in the Workspace).
struct Intg {
  double vpmax = 0;      // largest P velocity of the layers, m/s
  double vsmax = 0;      // largest S velocity of the layers, m/s
  double crmin = 0;      // Rayleigh velocity of a half-space like the slowest layer, m/s
  double cfin = 0;       // final phase velocity of the dynamic range, crmin/cfac, m/s
  int N1 = 0;            // intervals from 0 to 1.2*omega/crmin
  int N2 = 0;            // intervals from 1.2*omega/crmin to omega/cfin
  double tol = 1e-4;     // error tolerance of the dynamic integrals, relative to the traces' peaks
  bool uniform = false;  // the trapezoidal rule on a uniform grid under error control (tol > 0)
};

// Static integration settings read from the input (the counters live in the Workspace).
struct Wvnums {
  double wkr0 = 0;  // lower limit of the first range of w*k on the real axis, wkr1/100000
  double wkr1 = 0;  // upper limit of that range
  double wki1 = 0;  // extent of the second range of w*k on the imaginary axis
  int nint1 = 0;    // initial points of the adaptive Newton-Cotes integration, range 1
  int nint2 = 0;    // the same for range 2
};

// Sign convention of the results: 1 conjugates the spectra before writing.
struct Sign {
  int isgn = 0;
};

}  // namespace rudav
