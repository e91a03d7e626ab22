// Moment tensors and source spectra of the sub-faults and time windows.
#pragma once

#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/source.hpp"

namespace rudav {

// Moment tensor of time window itw of sub-fault kflt from strike, dip and rake (symmetric,
// element (a, b) = e_a*n_b + e_b*n_a with n the fault normal and e the slip direction).
void mtens(const Flt& flt, int kflt, int itw, Ten3& en);

// Spectrum S(w) of the unit-area slip velocity function of window itw at the angular frequency
// w of frequency number io (S = 1 when Re(w) is exactly 0; types 4 to 6 read svf(io)).
cplx svfs(const Model& m, int itw, int io, cplx w);

// One window at one complex frequency (dynamic terms): the tensor en and the moment spectrum
// smo = FD*sms*slen*dwid*S(om) of window itw of sub-fault kflt; sms is the caller's rigidity.
void mo(const Model& m, int kflt, int itw, int io, cplx om, double sms, Ten3& en, cplx& smo);

// All windows of sub-fault kflt at the real frequencies (static terms): ens(., ., itw) and
// smos(io, itw) = FD*slen*dwid*S((io-1)*dOM) for io = nom1..NOM+1 and itw = 1..ntw.
void mos(const Model& m, int kflt, Ens& ens, Mat1<cplx>& smos);

}  // namespace rudav
