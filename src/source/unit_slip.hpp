// The moment tensors of unit slip along strike and up dip and the fields they make, which a
// response store keeps in place of the slip of a run.
#pragma once

#include "core/numbers.hpp"
#include "records/input.hpp"
#include "records/statics.hpp"
#include "records/units.hpp"

namespace rudav {

// The tensors of unit slip along strike (rake 0) and up dip (rake 90 degrees) of the fault flt.
void unit_tensors(const Flt& flt, UnitTensors& t);

// The fields of both unit slips at the kernels u, times f: g[3*r + c] for direction r and
// component c (x, y, z).
void unit_fields(const UnitTensors& t, const Uxyz& u, cplx f, cplx* g);

}  // namespace rudav
