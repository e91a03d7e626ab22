// Which layer a depth lies in, and how far below that layer's top.
#pragma once

#include "records/input.hpp"

namespace rudav {

// Layer l (1..NL) holding depth z >= 0 and the depth zl below its top. A depth exactly on an
// interface belongs to the layer below; everything below the last interface is the half-space.
void layer_of(const Strc& strc, double z, int& l, double& zl);

}  // namespace rudav
