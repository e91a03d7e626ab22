// Fixed capacities of the computation; every limit check and message uses these names.
#pragma once

namespace rudav {

inline constexpr int kMaxLayers = 20;         // layers including the half-space
inline constexpr int kMaxInterfaces = 21;     // interfaces 0..20 (0 = free surface)
inline constexpr int kMaxPoints = 91;         // observation points (mob)
inline constexpr int kMaxFreqs = 8211;        // frequency numbers NOM+1 (mom)
inline constexpr int kMaxSubFaults = 7023;    // sub-faults NF
inline constexpr int kMaxWindows = 91;        // time windows ntw
inline constexpr int kMaxGauss = 6;           // Gauss points per direction
inline constexpr int kMaxModeIndex = 201;     // mode velocities of indices 0..201 per frequency
inline constexpr int kMaxPoles = 200;         // poles and branch points per frequency
inline constexpr int kMaxWavenumbers = 9913;  // wavenumber grid points
// Grid entries of one frequency with the points the error control adds: the laid grid's NWN
// and kRoom times as many again.
inline constexpr int kRoom = 7;
inline constexpr int kMaxGridEntries = (1 + kRoom) * kMaxWavenumbers;
inline constexpr int kMaxSpectrum = 32770;    // spectrum table and Nakamura-Miyatake samples
inline constexpr int kMaxSlipSamples = 8211;  // ramp and Yoffe sample tables
inline constexpr int kMaxThreads = 64;        // threads of the dynamic terms' frequency loop

// Physical bounds of the geometry: beyond them the input is refused, since the searches and
// integrations of the static terms would run without end.
inline constexpr double kMaxFaultSize = 2.0e6;   // fault length or width, m (2,000 km)
inline constexpr double kMaxCoordinate = 1.0e7;  // any x, y or z of the model, m (10,000 km)

}  // namespace rudav
