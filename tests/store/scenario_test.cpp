// Scenarios on a response store: one store, many slip models, each equal to a full run of the
// same model; a store run's totals are those of an ordinary run; slip models of another fault,
// Gauss rule, frequency grid, medium or station set, and damaged, cut, older or foreign stores
// are refused with a message naming what is wrong.
#include "dynamics/scenario.hpp"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "input/deck.hpp"
#include "source/tabulate.hpp"
#include "store/scenario.hpp"
#include "store/store.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::Job;
using testing::Scene;

// Two layers over a half-space, a dipping fault of 2 x 2 sub-faults with 2 x 2 Gauss points,
// three stations (one buried), five frequencies; slip, rake and the hypocentre leave no
// component zero by symmetry.
Scene geometry() {
  Scene s;
  s.layers = {{2.2, 3000, 1700, 120, 60, 400},
              {2.5, 4200, 2400, 200, 100, 900},
              {2.7, 5500, 3200, 300, 150, 0}};
  s.points = {{1800, 900, 0}, {-700, 1600, 0}, {400, -1200, 300}};
  s.nstr = s.ndip = 2;
  s.slip = {1.0, 0.0, 0.7, 1.3};  // the store keeps the sub-fault that does not slip here too
  return s;
}

// A model built from s, changed by `edit` (the slip model), with room for its time windows.
void make(Job& r, const Scene& s, const std::function<void(Model&)>& edit) {
  testing::build(r, s);
  if (edit) edit(*r.m);
  r.rt = std::make_unique<ResultTables>(r.m->freqf.NOM + 1, r.m->obs.NOB, r.m->iflt.ntw);
  testing::poles(r, r.m->intg.crmin);
}

// The static terms (point sources) and the dynamic terms of r on `threads` threads, either
// skipped when asked, their responses to unit slip into a store in dir when given.
void full_run(Job& r, int threads, const fs::path& dir = {}, bool statics = true,
              bool dynamics = true) {
  std::optional<store::Writer> w;
  std::vector<UnitStatic> st;
  const StaticChoices k{.nsgauss = 1};
  if (statics) hkqvws(*r.m, *r.ws, r.log, k, *r.rt, threads, nullptr, dir.empty() ? nullptr : &st);
  if (!dir.empty()) {
    w.emplace(dir, *r.m,
              store::StoreRun{statics, dynamics, k, DynamicChoices{}, false, 0.0, r.m->causal_q,
                              r.m->intg.uniform},
              "test-in.csv");
    w->statics(st);
  }
  const UnitSink sink = [&](int io, const UnitDynamic& u) { w->frequency(io, u); };
  if (dynamics) {
    hkqvwd(*r.m, *r.ws, r.log, DynamicChoices{}, *r.rt, {}, threads, nullptr, w ? &sink : nullptr);
  } else {
    r.rt->gx = r.rt->gxs;
    r.rt->gy = r.rt->gys;
    r.rt->gz = r.rt->gzs;
  }
  if (w) w->finish();
}

// The largest difference of the totals of a and b, over every trace (station and component),
// relative to that trace's peak in a.
double worst(const ResultTables& a, const ResultTables& b, const Model& m) {
  double w = 0;
  for (int iob = 1; iob <= m.obs.NOB; ++iob)
    for (const auto t : {&ResultTables::gx, &ResultTables::gy, &ResultTables::gz}) {
      double peak = 0, d = 0;
      for (int io = 1; io <= m.freqf.NOM + 1; ++io) {
        peak = std::max(peak, std::abs((a.*t)(io, iob)));
        d = std::max(d, std::abs((a.*t)(io, iob) - (b.*t)(io, iob)));
      }
      EXPECT_GT(peak, 0.0);
      w = std::max(w, d / peak);
    }
  return w;
}

// The smoothed ramp tabulated into m's spectrum table (its files into a scratch folder).
void tabulated_ramp(Model& m) {
  m.iflt.ISVFunc = 4;
  m.finerdt.fdt = 0.01;
  const fs::path dir = testing::scratch("ramp");
  std::ostringstream con, chk;
  Log log(con, chk);
  ramp(m, log, TabOut{dir.string()});
  fs::remove_all(dir);
}

// Two time windows 0.4 s apart, the second with its own slips, rakes and rise times.
void two_windows(Model& m) {
  m.iflt.ntw = 2;
  m.flt.size_for(m.iflt.NF, 2);
  m.flt.dtw = 0.4;
  m.flt.RT(1, 2) = 0.1;
  m.flt.RT(2, 2) = 0.5;
  for (int j = 1; j <= m.iflt.NF; ++j) {
    m.flt.FD(j, 2) = 0.25 * j;
    m.flt.rak(j, 2) = (30.0 - 50.0 * j) * M_PI / 180;
  }
}

TEST(Store, ManySlipModelsOnOneStoreEqualFullRuns) {
  const fs::path dir = testing::scratch("store");
  Job base;
  make(base, geometry(), {});
  full_run(base, 2, dir);
  // The run that writes the store gives the same bits as an ordinary one.
  Job plain;
  make(plain, geometry(), {});
  full_run(plain, 1);
  for (int iob = 1; iob <= base.m->obs.NOB; ++iob)
    for (int io = 1; io <= base.m->freqf.NOM + 1; ++io) {
      ASSERT_EQ(base.rt->gx(io, iob), plain.rt->gx(io, iob));
      ASSERT_EQ(base.rt->gy(io, iob), plain.rt->gy(io, iob));
      ASSERT_EQ(base.rt->gz(io, iob), plain.rt->gz(io, iob));
    }
  const store::Reader st(dir);
  const struct {
    const char* what;
    std::function<void(Model&)> edit;
  } models[] = {
      {"the store's own slip model", {}},
      {"a slip pattern with per-sub-fault rakes",
       [](Model& m) {
         const double slip[] = {0.3, 1.2, 0.0, 0.8}, rake[] = {10, 95, -40, 170};
         for (int j = 1; j <= 4; ++j) {
           m.flt.FD(j, 1) = slip[j - 1];
           m.flt.rak(j, 1) = rake[j - 1] * M_PI / 180;
         }
       }},
      {"another hypocentre and rupture velocity",
       [](Model& m) {
         m.hypo.xhyp += 500;
         m.hypo.zhyp -= 300;
         m.flt.Vr = 1800;
       }},
      {"random delays", [](Model& m) { m.rantime.trand(2) = 0.07, m.rantime.trand(3) = -0.12; }},
      {"a rectangular slip velocity function", [](Model& m) { m.iflt.ISVFunc = 0; }},
      {"an exponential slip velocity function", [](Model& m) { m.iflt.ISVFunc = 2; }},
      {"a Gaussian slip velocity function", [](Model& m) { m.iflt.ISVFunc = 3; }},
      {"a tabulated smoothed ramp", tabulated_ramp},
      {"two time windows", two_windows},
  };
  for (const auto& c : models) {
    SCOPED_TRACE(c.what);
    Job full;
    make(full, geometry(), c.edit);
    full_run(full, 1);
    store::check_match(st, *full.m, "slip-in.csv");
    for (int threads : {1, 3}) {
      ResultTables rt(full.m->freqf.NOM + 1, full.m->obs.NOB, full.m->iflt.ntw);
      store::scenario_tables(st, *full.m, rt, threads);
      EXPECT_LT(worst(*full.rt, rt, *full.m), 1e-10);
      // The static displacements of the description, without delays and source spectra.
      double peak = 0;
      for (int iob = 1; iob <= full.m->obs.NOB; ++iob)
        for (int c = 1; c <= 3; ++c) peak = std::max(peak, std::abs(full.rt->ust(c, iob)));
      for (int iob = 1; iob <= full.m->obs.NOB; ++iob)
        for (int c = 1; c <= 3; ++c)
          EXPECT_NEAR(rt.ust(c, iob), full.rt->ust(c, iob), 1e-10 * peak);
    }
  }
  fs::remove_all(dir);
}

TEST(Store, StoresOfRunsWithoutStaticOrDynamicTermsServeTheSameRuns) {
  // Another slip pattern, rake and rupture velocity than the store's run.
  const auto edit = [](Model& m) {
    for (int j = 1; j <= m.iflt.NF; ++j) {
      m.flt.FD(j, 1) = 0.4 * j;
      m.flt.rak(j, 1) = (150.0 - 40 * j) * M_PI / 180;
    }
    m.flt.Vr = 2100;
  };
  for (const bool statics : {false, true}) {
    SCOPED_TRACE(statics ? "without dynamic terms" : "without static terms");
    const fs::path dir = testing::scratch("store_part");
    Job base;
    make(base, geometry(), {});
    base.m->causal_q = statics;      // the medium's Q switch is 0, which the option leaves alone
    base.m->intg.uniform = statics;  // recorded, though no dynamic term is computed with it
    full_run(base, 1, dir, statics, !statics);
    const store::Reader st(dir);
    EXPECT_EQ(st.run().statics, statics);
    EXPECT_EQ(st.run().dynamics, !statics);
    EXPECT_EQ(st.run().causal_q, statics);
    EXPECT_EQ(st.run().uniform, statics);
    Job full;
    make(full, geometry(), edit);
    full_run(full, 1, {}, statics, !statics);
    ResultTables rt(full.m->freqf.NOM + 1, full.m->obs.NOB, full.m->iflt.ntw);
    store::scenario_tables(st, *full.m, rt, 2);
    EXPECT_LT(worst(*full.rt, rt, *full.m), 1e-10);
    fs::remove_all(dir);
  }
}

TEST(Store, ASlipTableReplacesSlipsRakesAndDelays) {
  const fs::path dir = testing::scratch("store_table");
  Job base;
  make(base, geometry(), {});
  full_run(base, 1, dir);
  const store::Reader st(dir);
  // The model to reach: two windows, its own slips, rakes and delays per sub-fault.
  const auto target = [](Model& m) {
    two_windows(m);
    const double slip[] = {0.9, 0.0, 1.6, 0.4}, rake[] = {-120, 35, 80, 200},
                 delay[] = {0.0, 0.15, -0.05, 0.3};
    for (int j = 1; j <= 4; ++j) {
      m.flt.FD(j, 1) = slip[j - 1];
      m.flt.rak(j, 1) = rake[j - 1] * M_PI / 180;
      m.rantime.trand(j) = delay[j - 1];
    }
  };
  Job full;
  make(full, geometry(), target);
  full_run(full, 1);
  std::ostringstream table;
  table.precision(17);
  table << "Sub-fault, slips of windows 1 and 2 (m), their rakes (deg), extra delay (s)\n";
  for (int j = 1; j <= 4; ++j)
    table << j << ", " << full.m->flt.FD(j, 1) << ", " << full.m->flt.FD(j, 2) << ", "
          << full.m->flt.rak(j, 1) * 180 / M_PI << ", " << full.m->flt.rak(j, 2) * 180 / M_PI
          << ", " << full.m->rantime.trand(j) << "\n";
  std::ofstream(dir / "table.csv") << table.str();
  Job other;  // the same windows, other slips, rakes and no delays
  make(other, geometry(), two_windows);
  store::apply_slip_table(*other.m, dir / "table.csv");
  ResultTables rt(full.m->freqf.NOM + 1, full.m->obs.NOB, full.m->iflt.ntw);
  store::scenario_tables(st, *other.m, rt, 2);
  EXPECT_LT(worst(*full.rt, rt, *full.m), 1e-10);
  // Tables out of order or short of values name their file and line.
  const struct {
    const char* text;
    const char* says;
  } bad[] = {
      {"title\n1, 1, 1, 0, 0, 0\n3, 1, 1, 0, 0, 0\n",
       "line 3: expected sub-fault number 2, found 3"},
      {"title\n1, 1, 1, 0, 0, 0\n2, 1, 1, 0\n", "unexpected end of file"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    std::ofstream(dir / "bad.csv") << b.text;
    try {
      store::apply_slip_table(*other.m, dir / "bad.csv");
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.csv"), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

// Rewrites the root attribute format_version of the store file at path.
void set_version(const fs::path& path, double v) {
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  const hid_t a = H5Aopen(f, "format_version", H5P_DEFAULT);
  H5Awrite(a, H5T_NATIVE_DOUBLE, &v);
  H5Aclose(a);
  H5Fclose(f);
}

// The file offset and size of the first stored chunk of the dynamic responses.
std::pair<haddr_t, hsize_t> first_chunk(const fs::path& path) {
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  const hid_t d = H5Dopen2(f, "dynamic/response", H5P_DEFAULT);
  const hsize_t at[4] = {0, 0, 0, 0};
  unsigned mask = 0;
  haddr_t addr = 0;
  hsize_t size = 0;
  H5Dget_chunk_info_by_coord(d, at, &mask, &addr, &size);
  H5Dclose(d);
  H5Fclose(f);
  return {addr, size};
}

// The message of the InputError that reading the store at path and its first frequency's
// responses and static terms throws ("" when none).
std::string refusal(const fs::path& path) {
  try {
    const store::Reader r(path);
    std::vector<cplx> g;
    r.frequency(r.first_frequency(), g);
    r.statics();
  } catch (const InputError& e) {
    return e.what();
  }
  return "";
}

TEST(Store, DamagedCutOlderAndForeignStoresAreRefused) {
  const fs::path dir = testing::scratch("store_bad");
  Job base;
  make(base, geometry(), {});
  full_run(base, 1, dir);
  const fs::path good = dir / store::kFileName;
  ASSERT_EQ(refusal(good), "");
  const std::string bytes = testing::slurp(good);
  auto variant = [&](const char* name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return dir / name;
  };
  const auto [addr, size] = first_chunk(good);
  ASSERT_GT(size, 0u);
  std::string flipped = bytes;
  flipped[addr + size / 2] = static_cast<char>(flipped[addr + size / 2] ^ 0x5a);
  const fs::path older = variant("older.h5", bytes);
  set_version(older, 0);
  const struct {
    fs::path path;
    const char* says;
  } cases[] = {
      {variant("cut.h5", bytes.substr(0, bytes.size() / 2)), "not an HDF5 file, or cut short"},
      {variant("flipped.h5", flipped), "frequency number 2 cannot be read: the store is damaged"},
      {older, "was written in store format version 0, this program reads version 1"},
      {variant("text.h5", "not a store\n"), "cannot be read as a response store"},
      {dir / "absent.h5", "no such response store"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    const std::string why = refusal(c.path);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find(c.path.string()), std::string::npos) << why;
  }
  fs::remove_all(dir);
}

TEST(Store, SlipModelsOfAnotherRunAreRefusedNamingWhatDiffers) {
  const fs::path dir = testing::scratch("store_other");
  Job base;
  make(base, geometry(), {});
  full_run(base, 1, dir);
  const store::Reader st(dir);
  const struct {
    const char* says;
    std::function<void(Scene&)> edit;
  } cases[] = {
      {"fault/ngauss is 2 in the store, 3 here", [](Scene& s) { s.ngauss = 3; }},
      {"fault/NSTR is 2 in the store, 3 here",
       [](Scene& s) {
         s.nstr = 3;
         s.slip.assign(static_cast<std::size_t>(s.nstr * s.ndip), 1.0);  // a slip per sub-fault
       }},
      {"fault/dip_rad", [](Scene& s) { s.dip_deg = 55; }},
      {"frequencies/nt is 32 in the store, 64 here", [](Scene& s) { s.nt = 64; }},
      {"frequencies/omi is 0.29999999999999999 in the store, 0.25 here",
       [](Scene& s) { s.omi = 0.25; }},
      {"medium/vs(2) is 2400 in the store, 2300 here", [](Scene& s) { s.layers[1].vs = 2300; }},
      {"stations/x(3) is 400 in the store, 450 here", [](Scene& s) { s.points[2].x = 450; }},
      {"stations/x(4) is absent in the store, 0 here",
       [](Scene& s) {
         s.points.push_back({0, 0, 0});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Scene s = geometry();
    c.edit(s);
    Job j;
    testing::build(j, s);
    try {
      store::check_match(st, *j.m, "slip-in.csv");
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      const std::string why = e.what();
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
      EXPECT_EQ(why.rfind("\"slip-in.csv\": does not match the response store", 0), 0u) << why;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
