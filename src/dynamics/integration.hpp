// Dynamic wavenumber integration of one source point: Simpson stage and oscillatory tail.
#pragma once

#include <array>
#include <ostream>

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "records/medium.hpp"
#include "records/model.hpp"
#include "records/statics.hpp"
#include "records/workspace.hpp"

namespace rudav {

// One family of integrals or integrands in its three orders: 0 the transformed kernel,
// 1 its radial derivative, 2 its depth derivative.
using Acc = std::array<cplx, 3>;

// The five families Q, Qz, V, W, Wz of integrands or integrals are the record Qvw
// (records/statics.hpp). kFam lists its members, so that loops treat every family alike.
inline constexpr std::array<Acc Qvw::*, 5> kFam = {&Qvw::qx, &Qvw::qz, &Qvw::vx, &Qvw::wx,
                                                   &Qvw::wz};

// The kernels of one grid point chosen by ws.otst.icomb (record PointKernels,
// records/dynamics.hpp), with the depth derivatives of the displacements. The static limit the
// regular combination subtracts comes from the table ws.limit when one is chosen, else from the
// static-limit amplitude tables.
void point_kernels(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
                   PointKernels& pk);

// The tail integrands of the kernels pk at wavenumber wn: s from the sine parts of the
// large-argument Bessel expansions, with srk standing for sin(rk)/sqrt(pi*rk), and c from the
// cosine parts, with crk standing for cos(rk)/sqrt(pi*rk), rk = wn*rhz (both 1/sqrt(pi*rk) for
// the amplitudes alone).
void tail_parts(const PointKernels& pk, double wn, double rhz, double srk, double crk, Qvw& s,
                Qvw& c);

// The fifteen integrands at grid index k (real wavenumber wn, the grid value of k) for the
// integrand combination ws.otst.icomb; writes one dump row to dint when it is not null.
void integs0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn, Qvw& q,
             std::ostream* dint);

// Adds the Simpson integrals over the grid, up to the end of the integral (the stop test of
// numerics/wavenumber_rules.hpp, or the end of the grid when ws.otst.whole) or k*rhz > 8, to the
// accumulators g (cleared by the caller), and leaves in ws.irange and ws.sinteg where the
// oscillatory tail begins; ws.nevd counts the evaluations. The kernels come from the store
// ws.kcache while a source depth is chosen there (KernelDepth), else they are computed. dint is
// the integrand dump stream in integrand-output mode, null otherwise.
void qvwrzs0(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint);

// The amplitudes of the sine and cosine parts of the fifteen integrands at grid index k
// (k*rhz > 8), with the Bessel functions replaced by their large-argument expansions, and the
// sine and cosine themselves; dump row as integs0.
void integf0(const Model& model, const Workspace& ws, Log& log, cplx om, int k, double wn,
             FilonPoint& p, std::ostream* dint);

// Adds the Filon integrals of the oscillatory tail, from the panel after the Simpson stage's
// last one up to the end of the integral or of the grid, to its own accumulators g (the caller
// adds them to those of qvwrzs0). Called right after qvwrzs0 for the same source point.
void qvwrzf0(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint);

// The fifteen integrals of one source point added to g (cleared by the caller): qvwrzs0 and
// qvwrzf0 on the laid grid, and then, unless the tolerance ws.refine.eps is zero, every panel
// of both stages under the error control of numerics/wavenumber_rules.hpp, halved where the kernel
// is not resolved (the added points enter the grid and the kernel store; ws.refine counts the
// panels that could not meet the tolerance). dint as for qvwrzs0.
void qvwrz(const Model& model, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dint);

// The evanescent decay exponent D at wavenumber wn and frequency om between the source point and
// the receiver placed in ws: the sum over the layers between them of the path in the layer times
// the real part of the smaller vertical wavenumber sqrt(wn^2 - om^2/v^2) of its two waves; every
// wave of the kernels loses at least the factor exp(-D) on its way. At most kMaxDecay.
inline constexpr double kMaxDecay = 300.0;
double point_decay(const Model& model, const Workspace& ws, cplx om, double wn);

// Under the error control, source points whose distances differ by at most kShareDistance*eps
// over the grid's last wavenumber, and by at most kShareDistance*eps of the distance, share
// their integrals: J_n(k*r) moves by at most k*dr, and the displacements also hold integrals
// over r, so that what they take moves by at most that share of the tolerance (a tenth of it).
inline constexpr double kShareDistance = 0.1;

// Empties the kernel store ws.kcache and cuts it into slots of NWN entries; called whenever
// the amplitude tables or the grid change (new frequency or receiver depth). Sets the distance
// within which integrals are shared (kShareDistance).
void kcreset(Workspace& ws);

// Lets qvwrzs0 and qvwrzf0 keep the kernels of source depth zd in the store (ws.soly and
// ws.fcqvw must be those of zd): the slot of zd when it is kept, else the least recently used
// one, emptied for zd.
void kcselect(Workspace& ws, double zd);

// Ends the use of the store: kernels are computed directly again.
void kcrelease(Workspace& ws);

// The integrals of a source point at horizontal distance rhz (or within the shared distance of
// it) formed earlier with the kernels of the current slot: true and g when they are kept (never
// without a slot).
bool kcrecall(const Workspace& ws, double rhz, Qvw& g);

// Keeps g as the integrals at distance rhz of the current slot's kernels (nothing without a
// slot).
void kckeep(Workspace& ws, double rhz, const Qvw& g);

// Keeps the kernels of one source depth in the store for the lifetime of the object.
class KernelDepth {
 public:
  KernelDepth(Workspace& ws, double zd) : ws_(ws) { kcselect(ws_, zd); }
  ~KernelDepth() { kcrelease(ws_); }
  KernelDepth(const KernelDepth&) = delete;
  KernelDepth& operator=(const KernelDepth&) = delete;

 private:
  Workspace& ws_;
};

}  // namespace rudav
