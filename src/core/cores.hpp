// How many cores this process may run on.
#pragma once

namespace rudav {

// The number of cores the process may use (its CPU affinity mask, as taskset, cgroups' cpusets
// or a batch system's binding leave it), at least 1; the machine's cores when the mask cannot
// be read.
int usable_cores();

}  // namespace rudav
