// Moment tensors and source spectra of the sub-faults and time windows.
#pragma once

#include "core/numbers.hpp"
#include "records/model.hpp"
#include "records/source.hpp"

namespace rudav {

// Moment tensor of time window itw of sub-fault kflt from strike, dip and rake (symmetric,
// element (a, b) = e_a*n_b + e_b*n_a with n the fault normal and e the slip direction).
void mtens(const Flt& flt, int kflt, int itw, Ten3& en);

// Spectrum S(w) of the unit-area slip velocity function of window itw at the complex angular
// frequency w of frequency number io: the closed forms of the types 0 to 3 at the full w, the
// table svf(io) for the tabulated types (filled for (io-1)*dOM + i*omi). With legacy_spectra
// the replaced program's definition: S = 1 when Re(w) is exactly 0, the Gaussian's taper from
// Re(w) only.
cplx svfs(const Model& m, int itw, int io, cplx w);

// The rigidity ro*vs^2 of layer lsc (real, from the input velocity) that scales the moments of
// the static and the dynamic terms alike.
double rigidity(const Model& m, int lsc);

// One window at one complex frequency (dynamic terms): the tensor en and the moment spectrum
// smo = FD*sms*slen*dwid*S(om) of window itw of sub-fault kflt; sms is the caller's rigidity.
void mo(const Model& m, int kflt, int itw, int io, cplx om, double sms, Ten3& en, cplx& smo);

// All windows of sub-fault kflt (static terms): ens(., ., itw) and smos(io, itw) =
// FD*slen*dwid*S((io-1)*dOM + i*omi) for io = nom1..NOM+1 and itw = 1..ntw, the rigidity left
// to the caller; with legacy_spectra at the real frequencies (io-1)*dOM.
void mos(const Model& m, int kflt, Ens& ens, Mat1<cplx>& smos);

}  // namespace rudav
