// Static wavenumber integrals of one Gauss point: the real-axis range (integs1, qvwrzs1)
// and the complex-path range (integs2, qvwrzs2), by an adaptive closed Newton-Cotes scheme.
#pragma once

#include <ostream>

#include "core/log.hpp"
#include "records/model.hpp"
#include "records/statics.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Below this ratio of horizontal to vertical distance between the receiver and the point, the
// real-axis variable is scaled by the vertical distance instead of the horizontal one: the
// integrand then decays within k ~ 1/dz long before it oscillates, and panels measured in
// units of 1/r would be far too wide to resolve it.
inline constexpr double kNearVertical = 1.0;

// Length that turns the real-axis variable into a wavenumber, k = x/scale: the horizontal
// distance r = fcqvw.rhz, or the vertical distance when r < kNearVertical times it.
double vscale(const Model& m, const Workspace& ws);

// The fifteen integrands at the real dimensionless wavenumber x = k*scale. When r is 0
// (receiver exactly above or below the point) the weights take their limits at r = 0.
void integs1(const Model& m, Workspace& ws, Log& log, cplx om, double x, Qvw& f);

// The fifteen integrands of the two vertical complex paths x = wkr1 +- i*w, summed.
void integs2(const Model& m, Workspace& ws, Log& log, cplx om, double wkr1, double w, Qvw& f);

// Adds the real-axis integrals from wkr0 on to g; sets ws.counters.nsp2 = 0 when the second
// range is not needed; adds the evaluations to nev1; writes the "(31E12.4)" rows to dump when
// it is not null. When the scale is the vertical distance (r = 0 included) the range is
// extended until the integrand has died away and the second range is always skipped.
void qvwrzs1(const Model& m, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dump);

// Adds the complex-path integrals to g (nothing when nsp2 = 0); adds to nev2; dump as above.
void qvwrzs2(const Model& m, Workspace& ws, Log& log, cplx om, Qvw& g, std::ostream* dump);

// Vertical distance between the receiver and the current source point (from ws.soly).
double vsep(const Model& m, const Workspace& ws);

}  // namespace rudav
