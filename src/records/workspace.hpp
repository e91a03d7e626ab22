// Everything that changes inside the loops; allocated once before them, never inside.
#pragma once

#include <algorithm>
#include <cstddef>

#include "records/dynamics.hpp"
#include "records/medium.hpp"
#include "records/statics.hpp"
#include "records/tables.hpp"

namespace rudav {

class LimitTable;
class StaticLimits;

// The working records of one computation thread. Two Workspaces share no mutable memory, so
// the frequency loop can run on several Workspaces in parallel with identical results.
struct Workspace {
  Mrtsh mrtsh;
  Grtsh grtsh;
  Mrtpsv mrtpsv;
  Grtpsv grtpsv;
  Ampsh ampsh;    // per-layer SH amplitudes of rtshc
  Amppsv amppsv;  // per-layer P-SV amplitudes of rtpsvc
  Dush dush, dush0;
  Dupsv dupsvx, dupsvz, dupsvx0, dupsvz0;
  Cvel cvel, cvel0;  // complex velocities at the run frequency and at the static limit
  Soly soly;
  Fcqvw fcqvw;
  Otst otst;
  Wvnum wvnum;
  Tmp tmp;
  Tmp1 tmp1;
  Irange irange;
  Sinteg sinteg;
  Kcache kcache;    // kernels per source depth and grid index, for the dynamic driver
  TableFill tfill;  // grid indices of the amplitude tables filled for the current receiver
  Refine refine;    // the error control of the dynamic integrals and its count of unmet panels
  StagePoints<Qvw> keep_s;         // the laid grid's points of the Simpson stage of an integral
  StagePoints<FilonPoint> keep_f;  // the same of its oscillatory tail
  StaticCounters counters;
  // The static-limit kernels of the run, shared read-only by every Workspace (null: the
  // static-limit amplitude tables serve), and the table of the current source point and receiver.
  const StaticLimits* limits = nullptr;
  const LimitTable* limit = nullptr;
  int kflt = 0;        // number of the sub-fault being processed
  int mw = 0;          // intervals of the refined first range of the current frequency
  long long nevd = 0;  // dynamic integrand evaluations (Simpson stage and oscillatory tail)

  // The complex velocities that belong to om: the run frequency's or the static limit's (the
  // layer constants read from them are formed afresh when neither was filled at om).
  const Cvel& cvel_at(cplx om) const { return cvel.om == om ? cvel : cvel0; }

  // Sizes the amplitude tables for laid grids of at most `laid` points in nl layers, with room
  // for `added` times as many points added by the error control, the points a stage keeps, and
  // the kernel store for `depths` source depths of such grids (no more than 48
  // full-capacity laid grids); every entry is zero afterwards.
  void size_grid(int laid, int nl, int depths, int added = kRoom) {
    const int nwn = (1 + added) * laid;
    dush = dush0 = Dush(nwn, nl);
    dupsvx = dupsvz = dupsvx0 = dupsvz0 = Dupsv(nwn, nl);
    tfill = TableFill(nwn);
    keep_s.pts.assign(static_cast<std::size_t>(laid), Qvw{});
    keep_f.pts.assign(static_cast<std::size_t>(laid), FilonPoint{});
    const std::size_t entries = static_cast<std::size_t>(nwn) *
                                static_cast<std::size_t>(std::clamp(depths, 1, Kcache::kSlots));
    const int most = kcache.most;
    kcache = Kcache(std::min(entries, static_cast<std::size_t>(48) * kMaxWavenumbers));
    kcache.most = most;
  }
};

}  // namespace rudav
