// Working counters of the static wavenumber integrations.
#pragma once

namespace rudav {

// Panels of the first pass of each range and integrand evaluation counts.
struct StaticCounters {
  int nsp1 = 0;  // panels of the first pass of range 1 for the current Gauss point
  int nsp2 = 0;  // the same for range 2; 0 when range 2 is not needed
  int nev1 = 0;  // integrand evaluations of range 1 for the current observation point
  int nev2 = 0;  // the same for range 2
};

}  // namespace rudav
