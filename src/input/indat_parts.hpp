// Working pieces of the input reader shared by its files (record groups, fault model, settings).
#pragma once

#include <string>

#include "core/log.hpp"
#include "input/fault_geometry.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"

namespace rudav {

// Values the reader keeps for the derivations of the fault and rupture model.
struct FaultInput {
  double length = 0;  // fault length along strike as read, m
  double width = 0;   // fault width along dip as read, m
  double dtime = 0;   // half-range of the random rupture delays, s
  int idum = 0;       // seed of the random rupture delays (updated by every draw)
};

// Throws InputError at the reader's current line unless `ok` holds.
void require(bool ok, const io::RecordReader& rd, const std::string& what);

// Frequency grid from nt, dt, tmin: dOM, nom1, NOM; echoes it; stops when NOM+1 > mom.
void frqgrd(Model& m, Log& log, double pi2);
// Largest P and S velocities and the Rayleigh velocity of the slowest layer, with their echo.
void velbnd(Model& m, Log& log);
// Echo of the static integration settings after deriving wkr0.
void stsett(Model& m, Log& log);
// Echo of the dynamic integration settings after deriving cfin = crmin/cfac.
void dysett(Model& m, Log& log, double cfac);
// Echo of the sign switch.
void sgnset(const Model& m, Log& log);

// Number of the sub-fault whose centre is nearest the hypocentre (lower number on ties).
int hyposf(const Model& m);
// Fault and rupture model: delays, rigidities, slips or moments, magnitudes and their echoes.
void fltmdl(Model& m, Log& log, FaultInput& in, double pi2);

}  // namespace rudav
