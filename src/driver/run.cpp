// The run driver: banner, input, the stages in their fixed order, the result file.
#include "driver/run.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "core/progress.hpp"
#include "driver/accuracy.hpp"
#include "driver/command_line.hpp"
#include "driver/description.hpp"
#include "driver/dialogue.hpp"
#include "driver/serve.hpp"
#include "dynamics/dynamic_terms.hpp"
#include "dynamics/poles.hpp"
#include "dynamics/wavenumbers.hpp"
#include "input/damping.hpp"
#include "input/indat.hpp"
#include "input/otdat.hpp"
#include "input/stations.hpp"
#include "io/checked_file.hpp"
#include "io/file_set.hpp"
#include "io/free_form.hpp"
#include "io/record_reader.hpp"
#include "parallel/ranks.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"
#include "source/tabulate.hpp"
#include "statics/hkqvws.hpp"
#include "store/store.hpp"

#ifndef RUDAV_CONTACT_EMAIL
#error "RUDAV_CONTACT_EMAIL must be set by the build"
#endif

namespace rudav {

namespace {

using io::Free;

// Makes `dir` the working directory for the lifetime of the object (nothing when empty).
class InDir {
 public:
  explicit InDir(const std::filesystem::path& dir) {
    if (dir.empty()) return;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~InDir() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
  }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::filesystem::path old_;
};

// What the summary of a batch run tells, gathered as the stages go.
struct Report {
  std::string infile;
  int points = 0, frequencies = 0, subfaults = 0;
  double fmax = 0;                    // the highest frequency computed, Hz
  double moment = 0;                  // the total seismic moment, N m
  double mw = 0;                      // its moment magnitude
  std::vector<std::string> stages;    // "static terms: 15 points in 3.2 s"
  std::vector<std::string> warnings;  // as on standard error
  std::vector<std::string> files;     // the files written, in their order
};

// Seconds since `t0` on the steady clock.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One stage's line of the summary: its steps and the time they took.
std::string stage_line(const char* what, long n, const char* unit, double s) {
  char b[160];
  std::snprintf(b, sizeof b, "%s: %ld %s in %.3g s", what, n, unit, s);
  return b;
}

// The files a slip velocity function of type `type` tabulates.
std::vector<std::string> slip_tables(int type) {
  switch (type) {
    case 4:
      return {"Ramp_Slip.csv", "Ramp_Amp.csv"};
    case 5:
      return {"N&M_Slip.csv", "N&M_Amp.csv"};
    case 6:
      return {"Yoffe_Slip.csv", "Yoffe_Amp.csv"};
    default:
      return {};
  }
}

// The program's banner on the console.
void banner(Log& log) {
  log.con("");
  log.con("");
  log.con(Free("rudav-o22 computes strong ground motions including"));
  log.con(Free(" the effects of surface fault, the freq-dependent Q"));
  log.con(Free(" and various slip velocity functions"));
  log.con(Free(" "));
  log.con("");
  log.con(Free("\"variz-ir.csv\" is the input data"));
  log.con(Free(" Please Check \"data-check.csv\" for troubles."));
  log.con(Free(std::string(" For questions, e-mail to \"") + RUDAV_CONTACT_EMAIL + "\"."));
  log.con(Free(" "));
  log.con(Free(" You must run \"redizid-e*\" before running this code !!"));
}

// Tabulates the slip velocity function and its spectrum for the types 4 (smoothed ramp),
// 5 (Nakamura-Miyatake) and 6 (regularized Yoffe); the tables go to the working directory.
void tabulate_slip_function(Model& m, Log& log, io::RecordReader& keys) {
  const TabOut out{""};
  switch (m.iflt.ISVFunc) {
    case 4:
      ramp(m, log, out);
      break;
    case 5:
      miyatake(m, log, keys, out);
      break;
    case 6:
      yoffe(m, log, out);
      break;
    default:
      break;
  }
}

// Threads of the static and dynamic terms: the explicit count, else the environment
// variable RUDAV_THREADS, read as --threads is (any other value is refused), else the default
// count.
int thread_count(const RunOptions& o) {
  if (o.threads) return *o.threads;
  const char* v = std::getenv("RUDAV_THREADS");
  if (v == nullptr) return o.default_threads;
  const std::optional<int> n = thread_number(v);
  if (!n)
    throw InputError("RUDAV_THREADS", 0,
                     "the number of threads must be a whole number from 1 to " +
                         std::to_string(kMaxThreads) + ", not \"" + std::string(v) + "\"");
  return *n;
}

// Reports the progress of one stage for its lifetime (nothing without a reporter).
class StageProgress {
 public:
  StageProgress(Progress* p, const char* what, const char* unit, long total, long lanes) : p_(p) {
    if (p_ != nullptr) p_->start(what, unit, total, lanes);
  }
  ~StageProgress() {
    if (p_ != nullptr) p_->finish();
  }
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

 private:
  Progress* p_;
};

// Writes a warning about the answers to standard error and to the check file, and keeps it
// for the summary.
void warn(Log& log, std::ostream& err, Report& report, const std::string& text) {
  err << "rudav: warning: " << text << '\n';
  log.chk(" WARNING: " + text);
  report.warnings.push_back(text);
}

// Warns about answer combinations that cannot give the full motion: the regular combination
// leaves the static part to the static terms, so skipping them loses it; the dynamic integrand
// alone ends at the grid's last wavenumber omega/cfin, where, at the lowest frequency, the
// near field of a source dz from a receiver still holds exp(-k dz) of its size.
void warn_answers(const Model& m, Log& log, std::ostream& err, Report& report, bool statics,
                  const DynamicChoices& d) {
  if (d.icomb == 0 && !statics)
    warn(log, err, report,
         "the static terms are skipped, but the regular integrand combination (0) leaves the "
         "static part of the motion to them: the result lacks it (final offsets far too small)");
  if (d.icomb != 1 || m.freqf.NOM < 1) return;
  const double dz = nearest_receiver_depth(m);
  const double left = std::exp(-m.freqf.dOM / m.intg.cfin * dz);
  if (left <= 0.01) return;
  char figures[96];
  std::snprintf(figures, sizeof figures,
                "%.0f m in depth from the nearest receiver, still holds %.2g", dz, left);
  warn(log, err, report,
       std::string("the dynamic integrand alone (1) ends at the wavenumber omega/cfin, where the "
                   "near field of the fault, ") +
           figures +
           " of its size at the lowest frequency: the static part of the motion is incomplete; "
           "use the regular combination (0) with the static terms");
}

// Refuses, for a run that writes a response store, what a store cannot hold: several ranks,
// integrand dumps, Gauss points that change with the wavelength.
void store_limits(bool static_dump, bool dynamic_dump, bool by_wavelength) {
  const char* why = ranks::count() > 1 ? "a run on several MPI ranks"
                    : static_dump      ? "a static integrand dump"
                    : dynamic_dump     ? "a dynamic integrand dump"
                    : by_wavelength    ? "Gauss points distributed by the wavelength"
                                       : nullptr;
  if (why != nullptr)
    throw InputError("--store", 0,
                     std::string("a response store cannot be written by ") + why +
                         " (run on one rank with fixed Gauss points and no integrand output)");
}

// The stages in their order, from the banner to the closing line; the answers record is
// completed by the dialogue on the way, and the result tables are made, at zero, once the
// model says their size. `input_dir` is the folder relative input names are read from (the
// working directory when empty); what the summary tells goes to `report`. With a store folder
// the responses to unit slip go there too (the store is renamed into place once the run's
// files are written).
void stages(Log& log, Dialogue& ask, io::RecordReader& keys, Model& m, Workspace& ws, int threads,
            Progress* progress, std::ostream& err, const Answers& answers,
            std::optional<int> check_every, const std::filesystem::path& input_dir,
            const std::optional<Stations>& stations, Report& report,
            const std::optional<std::filesystem::path>& store, io::FileSet& files) {
  using Clock = std::chrono::steady_clock;
  banner(log);
  const std::string infile = ask.input_file();
  indat(m, infile, log, input_dir);
  if (stations) place_stations(m, log, *stations);
  if (const std::string w = damping_warning(m.freqf.omi, m.ntime.nt * m.dtntsm.dt); !w.empty())
    warn(log, err, report, w);
  if (m.causal_q && m.freqf.ifutt == 0)
    warn(log, err, report,
         "--causal-q acts on the constant-Q model only, and the input's Q model switch is 0 "
         "(frequency-dependent Q without dispersion, which has no causal form): the velocities "
         "are taken from Re(w) as without it");
  if (m.intg.uniform && !uniform_grid(m))
    warn(log, err, report,
         "--uniform-wavenumbers needs every receiver above or below the fault's depths (the "
         "integrands of a receiver within them do not decay): the panels of N1, N2 and cfac "
         "are used");
  report.infile = infile;
  report.points = m.obs.NOB;
  report.frequencies = m.freqf.NOM + 1;
  report.fmax = m.freqf.NOM * m.freqf.dOM / (2 * std::numbers::pi);
  report.subfaults = m.iflt.NSTR * m.iflt.NDIP;
  report.moment = m.dtntsm.sm0 * 1e-7;  // dyne-cm to N m
  report.mw = (std::log10(m.dtntsm.sm0) - 16.1) / 1.5;
  const auto tables = std::make_unique<ResultTables>(m.freqf.NOM + 1, m.obs.NOB, m.iflt.ntw);
  ResultTables& r = *tables;
  tabulate_slip_function(m, log, keys);
  for (const std::string& f : slip_tables(m.iflt.ISVFunc)) report.files.push_back(f);
  if (input_dir.empty())
    phsbrc(m, ws, log);  // the poles and branch points of every frequency
  else
    phsbrc(m, ws, log, input_dir);
  const bool statics = !ask.skip_statics();
  std::optional<StaticChoices> kept_k;
  std::optional<DynamicChoices> kept_d;
  std::vector<UnitStatic> unit_statics;
  // What the options already answer is refused before any term is computed.
  if (store)
    store_limits(answers.iouts.value_or(0) == 1, answers.ioutd.value_or(0) == 1,
                 answers.igs.value_or(0) != 0);
  if (statics) {
    const StaticChoices k = ask.statics(m);
    kept_k = k;
    if (store) store_limits(k.iout == 1, false, false);
    if (k.iout == 1) report.files.insert(report.files.end(), {"sint1_d", "sint2_d"});
    const StageProgress sp(progress, "static terms", "points", m.obs.NOB, 1);
    const auto t0 = Clock::now();
    // Adds the static spectra into gxs, gys, gzs.
    hkqvws(m, ws, log, k, r, threads, progress, store ? &unit_statics : nullptr);
    report.stages.push_back(stage_line("static terms", m.obs.NOB, "points", seconds_since(t0)));
  }
  std::optional<store::Writer> writer;
  const bool dynamics = !ask.skip_dynamics();
  const DynamicChoices d = dynamics ? ask.dynamics(m) : DynamicChoices{};
  if (store) {
    store_limits(false, d.iout == 1, d.igs != 0);
    const store::StoreRun run{statics,    dynamics,         kept_k.value_or(StaticChoices{}),
                              d,          m.legacy_spectra, m.intg.tol,
                              m.causal_q, m.intg.uniform};
    writer.emplace(*store, m, run, infile);
    writer->statics(unit_statics);
    unit_statics = {};
  }
  if (!dynamics) {
    r.gx = r.gxs;
    r.gy = r.gys;
    r.gz = r.gzs;
  } else {
    kept_d = d;
    if (d.iout == 1) report.files.push_back("dint_d");
    warn_answers(m, log, err, report, statics, d);
    const long n = static_cast<long>(frequencies(m, d).size());
    const StageProgress sp(progress, "dynamic terms", "frequencies", n, std::min<long>(threads, n));
    const auto t0 = Clock::now();
    const UnitSink sink = [&](int io, const UnitDynamic& u) { writer->frequency(io, u); };
    // The totals gx, gy, gz on `threads` threads: dynamic terms plus the static tables.
    hkqvwd(m, ws, log, d, r, {}, threads, progress, writer ? &sink : nullptr);
    report.stages.push_back(stage_line("dynamic terms", n, "frequencies", seconds_since(t0)));
  }
  const std::string bytes = otdat(m, r, std::filesystem::path("quendal.dxyz"));
  files.write("quendal.dxyz", "result file", bytes);
  files.write("quendal.json", "description file",
              description(m, answers, infile, "quendal.dxyz", bytes,
                          stations ? &*stations : nullptr, statics ? &r.ust : nullptr));
  report.files.insert(report.files.end(), {"quendal.dxyz", "quendal.json"});
  if (writer) {
    writer->finish();
    report.files.push_back((*store / store::kFileName).string());
  }
  if (check_every) {  // the report goes beside the run's files, in the same set
    log.flush();
    const auto t0 = Clock::now();
    check_accuracy(m, ws, r, kept_k, kept_d, *check_every, threads, err,
                   files.stage("accuracy.csv"));
    char b[80];
    std::snprintf(b, sizeof b, "accuracy check in %.3g s", seconds_since(t0));
    report.stages.push_back(b);
    report.files.push_back("accuracy.csv");
  }
  log.con("");
  log.con(Free(" Use \"pelvo\" for FFT"));
}

// The check file of the run while it goes, and under the name it keeps when the run fails;
// the console text of a batch run.
constexpr const char* kCheckFile = "check-Mirox.csv";
constexpr const char* kFailedCheckFile = "check-Mirox-failed.csv";
constexpr const char* kLogFile = "quendal.log";

// The files a run's set may hold: those of an earlier set that a new set does not hold are
// removed when it is made current, so that the folder never mixes two runs.
const std::vector<std::string> kSetFiles = {
    "quendal.dxyz", "quendal.json",   kCheckFile,      kFailedCheckFile, kLogFile,
    "accuracy.csv", "sint1_d",        "sint2_d",       "dint_d",         "Ramp_Slip.csv",
    "Ramp_Amp.csv", "Yoffe_Slip.csv", "Yoffe_Amp.csv", "N&M_Slip.csv",   "N&M_Amp.csv"};

// Exit statuses (README): a stop at a limit of the computation, and an output that could not
// be written, besides 1 for bad input and 0 for success.
constexpr int kStatusStop = 3;
constexpr int kStatusBusy = 4;
constexpr int kStatusWrite = 5;

// How a batch run ended, for its summary.
enum class End { complete, dump, stop };

// The last `n` lines of a text file that are not blank.
std::vector<std::string> last_lines(const std::filesystem::path& path, std::size_t n) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (l.find_first_not_of(' ') != std::string::npos) lines.push_back(l);
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

// The summary of a batch run on `out`: the run, the moment and magnitude, the stages and their
// times, the warnings and the files written (or, for a run that ended early, its last console
// lines, read from `log`, the console text as it is written, and where to read why).
void summary(std::ostream& out, const Report& r, int threads, const std::filesystem::path& outdir,
             End end, const std::filesystem::path& log) {
  char b[240];
  if (!r.infile.empty()) {
    std::snprintf(b, sizeof b,
                  "rudav: %s: %d points, %d frequencies up to %.4g Hz, %d sub-faults, %d threads",
                  r.infile.c_str(), r.points, r.frequencies, r.fmax, r.subfaults, threads);
    out << b << '\n';
    std::snprintf(b, sizeof b, "rudav: seismic moment %.3e N m, Mw %.2f", r.moment, r.mw);
    out << b << '\n';
  }
  for (const std::string& s : r.stages) out << "rudav: " << s << '\n';
  if (r.warnings.empty()) out << "rudav: warnings: none\n";
  for (const std::string& w : r.warnings) out << "rudav: warning: " << w << '\n';
  const std::string where = outdir.empty() ? "" : " in " + outdir.string();
  if (end == End::dump)
    out << "rudav: the run ended before its result file; its last console lines (all in "
           "quendal.log"
        << where << ", with check-Mirox.csv):\n";
  if (end == End::stop)
    out << "rudav: the run stopped before its result file; its last console lines (why it "
           "stopped is in "
        << kFailedCheckFile << where << "):\n";
  if (end != End::complete)
    for (const std::string& l : last_lines(log, 4)) out << "rudav: | " << l << '\n';
  std::vector<std::string> files = {kCheckFile, "quendal.log (the console text)"};
  files.insert(files.begin(), r.files.begin(), r.files.end());
  if (end == End::stop) files = {kFailedCheckFile};
  std::string list;
  for (const std::string& f : files) list += (list.empty() ? "" : ", ") + f;
  out << "rudav: files written" << where << ": " << list << '\n';
}

// Closes the check file; one that could not be written in full (a full disk, say) fails the
// run: its echo is what the user checks the input by.
void close_check(std::ofstream& check, io::FileSet& files) {
  io::close_checked(check, kCheckFile, "check file", files.stage(kCheckFile));
}

// What a run reads besides its answers: the folder of relative input names (the working one
// when empty) and the named stations, if any.
struct RunInputs {
  std::filesystem::path input_dir;
  std::optional<Stations> stations;
};

// The run in the file set `files`: the stages, then the set made current (exit status 0), or,
// when the run fails, its check file kept under its own name and the error passed on. A batch
// run writes its console text to quendal.log in the set and its summary on `console`.
int run_in_set(io::FileSet& files, std::istream& keys_in, std::ostream& console, std::ostream& err,
               const RunOptions& options, int threads, const RunInputs& in) {
  std::ofstream check = io::open_checked(kCheckFile, "check file", files.stage(kCheckFile));
  std::ofstream console_log;
  if (options.batch) console_log = io::open_checked(kLogFile, "log file", files.stage(kLogFile));
  Log log(options.batch ? console_log : console, check);
  log.set_stage([&files](const std::filesystem::path& name) { return files.stage(name.string()); });
  // Without the keyboard, a pause of the slip tabulation reads from an empty input and goes on.
  std::istringstream no_keys;
  io::RecordReader keys(options.ask ? keys_in : no_keys, "standard input");
  Answers answers = options.answers;
  Dialogue ask(log, answers, options.ask ? &keys : nullptr);
  std::optional<Progress> progress;
  if (options.progress) progress.emplace(err, options.rewrite);
  auto model = std::make_unique<Model>();
  model->legacy_spectra = options.legacy_spectra;
  model->causal_q = options.causal_q;
  model->intg.tol = options.tolerance;
  model->intg.uniform = options.uniform;
  auto ws = std::make_unique<Workspace>();
  Report report;
  const auto summarise = [&](End end) {
    if (options.batch)
      summary(console, report, threads, options.outdir, end, files.stage(kLogFile));
  };
  // The files of the set that were opened here, closed before the set is kept or discarded.
  const auto close_all = [&] {
    log.flush();
    check.close();
    console_log.close();
  };
  try {
    End end = End::complete;
    try {
      stages(log, ask, keys, *model, *ws, threads, progress ? &*progress : nullptr, err, answers,
             options.check_accuracy, in.input_dir, in.stations, report, options.store, files);
    } catch (const RunStop& s) {
      if (!s.done) throw;  // an integrand dump ends the run when it is complete
      end = End::dump;
    }
    log.flush();
    close_check(check, files);
    if (options.batch) io::close_checked(console_log, kLogFile, "log file", files.stage(kLogFile));
    summarise(end);
    console.flush();
    if (!console) throw WriteError("standard output", 0, "the console text could not be written");
    files.commit(kSetFiles);
  } catch (const RunStop& s) {
    // The check file holds why the run stopped; when it is incomplete, that is said first.
    log.flush();
    const bool lost = !check;
    console_log.flush();
    summarise(End::stop);
    close_all();
    files.keep(kCheckFile, kFailedCheckFile);
    if (lost)
      throw WriteError(
          kCheckFile, 0,
          "the check file could not be written completely (the run stopped: " + s.why + ")");
    throw;
  } catch (const WriteError& e) {
    // On a full disk the check file, written as the run goes, fails first: it is the one named.
    log.flush();
    const bool lost = !check && e.file() != kCheckFile;
    const std::string why = lost ? io::stream_cause(files.stage(kCheckFile), errno) : "";
    close_all();
    files.keep(kCheckFile, kFailedCheckFile);
    if (lost)
      throw WriteError(kCheckFile, 0, "the check file could not be written completely: " + why);
    throw;
  } catch (...) {
    close_all();
    files.keep(kCheckFile, kFailedCheckFile);
    throw;
  }
  // The work of the dynamic terms, for benchmarks; standard error only, so that the
  // console and the files keep their texts.
  if (ws->nevd > 0) err << "rudav: dynamic integrand evaluations = " << ws->nevd << '\n';
  if (ws->refine.unmet > 0)
    err << "rudav: warning: " << ws->refine.unmet
        << " panels of the dynamic integrals could not be refined to the tolerance (the grid "
           "ran out of room for added points, or ten halvings did not suffice); raise N1 and "
           "N2\n";
  return 0;
}

}  // namespace

int run(std::istream& keys_in, std::ostream& console, const std::filesystem::path& workdir,
        std::ostream& err, const RunOptions& options) {
  // MPI ranks: the ranks other than 0 compute what rank 0 deals them; rank 0 releases them
  // when its run ends, however it ends.
  if (ranks::rank() != 0) return serve();
  const ranks::Shift shift;
  try {
    const int threads = thread_count(options);
    InDir in_dir(workdir);
    // With an output folder the inputs are read from their paths, relative to the folder above.
    RunInputs in;
    std::optional<InDir> out_dir;
    if (!options.outdir.empty()) {
      in.input_dir = std::filesystem::current_path();
      std::filesystem::create_directories(options.outdir);
      out_dir.emplace(options.outdir);
    }
    // The station file is read (from its path) before any file is written.
    if (!options.stations.empty()) {
      in.stations =
          read_stations(in.input_dir / options.stations, options.origin_lat, options.origin_lon);
      in.stations->file = options.stations;  // named as given
    }
    // The run's files are one set in the output folder.
    io::FileSet files(".");
    return run_in_set(files, keys_in, console, err, options, threads, in);
  } catch (const RunStop& s) {
    console.flush();
    err << "rudav: the run stopped: " << s.why << " (the check file of the run is "
        << kFailedCheckFile << ")\n";
    return kStatusStop;
  } catch (const io::BusyError& e) {
    err << "rudav: " << e.what() << '\n';
    return kStatusBusy;
  } catch (const WriteError& e) {
    console.flush();
    err << "rudav: " << e.what() << '\n';
    return kStatusWrite;
  } catch (const InputError& e) {
    console.flush();
    err << "rudav: " << e.what() << '\n';
    return 1;
  } catch (const std::filesystem::filesystem_error& e) {
    err << "rudav: " << e.what() << '\n';
    return 1;
  } catch (const std::system_error& e) {  // a computing thread that cannot be started
    console.flush();
    err << "rudav: the computing threads could not be started (" << e.what()
        << "); set RUDAV_THREADS lower\n";
    return 1;
  } catch (const std::bad_alloc&) {
    console.flush();
    err << "rudav: not enough memory for the working tables (each computing thread has its own, "
           "sized by the wavenumber grid and the layers; set RUDAV_THREADS lower)\n";
    return kStatusWrite;
  }
}

}  // namespace rudav
