// The model as bytes for the other ranks of an MPI run.
//
// The structured bindings below name every member of Model, Flt and Pole: a member added to
// one of them stops the build here until it is handed on too, and a plain record that gains a
// table of its own no longer matches the byte copy of Pack::put.
#include "parallel/pack.hpp"
#include "records/model.hpp"

namespace rudav::ranks {
namespace {

// Appends one record of the model.
template <class T>
void put_record(Pack& p, const T& r) {
  p.put(r);
}

void put_record(Pack& p, const Flt& f) {
  const auto& [strike, dip, rak, slen, dwid, Vr, FD, RT, dtw, xorg, yorg, zorg, tdelay, smom] = f;
  for (double v : {strike, dip, slen, dwid, Vr, dtw, xorg, yorg, zorg, tdelay}) p.put(v);
  for (const Mat1<double>* t : {&rak, &FD, &RT, &smom}) p.put(*t);
}

void put_record(Pack& p, const Pole& r) {
  const auto& [CS, NW] = r;
  p.put(CS);
  p.put(NW);
}

// Reads one record of the model back.
template <class T>
void get_record(Unpack& u, T& r) {
  u.get(r);
}

void get_record(Unpack& u, Flt& f) {
  auto& [strike, dip, rak, slen, dwid, Vr, FD, RT, dtw, xorg, yorg, zorg, tdelay, smom] = f;
  for (double* v : {&strike, &dip, &slen, &dwid, &Vr, &dtw, &xorg, &yorg, &zorg, &tdelay})
    u.get(*v);
  for (Mat1<double>* t : {&rak, &FD, &RT, &smom}) u.get(*t);
}

void get_record(Unpack& u, Pole& r) {
  auto& [CS, NW] = r;
  u.get(CS);
  u.get(NW);
}

}  // namespace

void pack_model(const Model& m, Pack& p) {
  // Appends every record of m in the order of its members.
  const auto& [strc, freqf, dtntsm, ntime, finerdt, yoffedata, miyatakedata, iflt, flt, hypo,
               rantime, obs, intg, wvnums, sign, slipvel, pole, legacy_spectra, causal_q] = m;
  put_record(p, strc);
  put_record(p, freqf);
  put_record(p, dtntsm);
  put_record(p, ntime);
  put_record(p, finerdt);
  put_record(p, yoffedata);
  put_record(p, miyatakedata);
  put_record(p, iflt);
  put_record(p, flt);
  put_record(p, hypo);
  put_record(p, rantime);
  put_record(p, obs);
  put_record(p, intg);
  put_record(p, wvnums);
  put_record(p, sign);
  put_record(p, slipvel);
  put_record(p, pole);
  put_record(p, legacy_spectra);
  put_record(p, causal_q);
}

void unpack_model(Unpack& u, Model& m) {
  // Reads every record of m back in the order pack_model wrote them.
  auto& [strc, freqf, dtntsm, ntime, finerdt, yoffedata, miyatakedata, iflt, flt, hypo, rantime,
         obs, intg, wvnums, sign, slipvel, pole, legacy_spectra, causal_q] = m;
  get_record(u, strc);
  get_record(u, freqf);
  get_record(u, dtntsm);
  get_record(u, ntime);
  get_record(u, finerdt);
  get_record(u, yoffedata);
  get_record(u, miyatakedata);
  get_record(u, iflt);
  get_record(u, flt);
  get_record(u, hypo);
  get_record(u, rantime);
  get_record(u, obs);
  get_record(u, intg);
  get_record(u, wvnums);
  get_record(u, sign);
  get_record(u, slipvel);
  get_record(u, pole);
  get_record(u, legacy_spectra);
  get_record(u, causal_q);
}

}  // namespace rudav::ranks
