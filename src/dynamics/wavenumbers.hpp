// The wavenumber grid of one frequency: a uniform first range refined around the poles and
// branch points, followed by a uniform second range.
#pragma once

#include "core/log.hpp"
#include "records/model.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Inserts w into the ascending points wt(1..mw+1) when it lies strictly inside one of their
// intervals, adding one to mw; otherwise changes nothing. Returns whether w was inserted.
bool wvnm(Tmp& tmp, double w, int& mw);

// The end wk1 of the first range at real angular frequency omega: 1.2*omega/crmin, past every
// pole and branch point.
double first_range_end(const Model& m, double omega);

// The number of uniform intervals of the first range [0, wk1]: N1, or under error control at
// least one per eight radians of the Bessel phase k*r at the run's farthest distance between a
// receiver and the fault, so that the control's tests see the amplitude between the Bessel
// periods at regional distances.
int first_range_intervals(const Model& m, double wk1);

// Builds the refined first range of frequency number io (real angular frequency om) from
// wvnum.wk0, wvnum.wk1, first_range_intervals and the pole list: wn(1..2*mw+1) as points and
// midpoints, and ws.mw. Stops the run when those intervals + 1 + 9*NW(io) exceed the grid capacity.
// When 2*mw+1 itself exceeds the capacity, wn is left untouched (the caller's NWN check then stops
// the run).
void wvnumv(const Model& model, Workspace& ws, Log& log, int io, double om);

// The smallest vertical distance between the fault's depth range and a receiver, m.
double nearest_receiver_depth(const Model& m);

// Lays the whole grid of frequency number io at om = (omega, omi): the first range by wvnumv,
// the check NWN <= capacity, the second range, and the grid lines of the console and check file.
// The second range ends at omega/cfin, with the regular integrand combination (icomb 0) at
// least at min(8*omi/cfin, ln(1e6)/dz), dz the nearest receiver's vertical distance from the
// fault: near zero frequency the static limit's remainder beyond omega/cfin would be lost.
void wvgrid(const Model& model, Workspace& ws, Log& log, int io, cplx om);

// Lays the second range of the grid of the current frequency (real angular frequency omega)
// for a receiver at depth zr: N2 panels from wk1 to omega/cfin, or, under error control, on to
// where the integrands from the fault's nearest depth have decayed below the tolerance; every
// panel whole and room for the points the error control adds.
void wvrange2(const Model& model, Workspace& ws, double omega, double zr);

// The end of the grid at real angular frequency omega for a receiver at depth zr (the second
// range's end wvrange2 lays): no wavenumber of that grid lies beyond it.
double grid_end(const Model& model, double omega, double zr);

// Whether the run integrates on the uniform grid: asked for (--uniform-wavenumbers), under error
// control, and every receiver above or below the fault's depths, so that its integrands decay
// beyond the poles and the grid can end where the decay has brought them below the tolerance.
bool uniform_grid(const Model& m);

// The spacing of the uniform grid (--uniform-wavenumbers): 2*pi over the farthest distance between
// a receiver and the fault plus max(4, ln(1/tol) - 1) P-wave decay lengths vpmax/omi, so that the
// aliases of the trapezoidal rule (the source repeated 2*pi/step apart) reach every receiver damped
// below the tolerance; the error control halves it where that is not enough.
double uniform_step(const Model& m);

// The most grid points any frequency of the run can have (its first range's intervals and
// at most nine more per pole or branch point, its second range N2), at most the capacity.
int grid_points(const Model& model);

}  // namespace rudav
