// The run driver: banner, input, the stages in their fixed order, the result file.
#include "driver/run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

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
#include "input/indat.hpp"
#include "input/otdat.hpp"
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

// Writes a warning about the answers to standard error and to the check file.
void warn(Log& log, std::ostream& err, const std::string& text) {
  err << "rudav: warning: " << text << '\n';
  log.chk(" WARNING: " + text);
}

// The smallest vertical distance between the fault's depth range and a receiver, m.
double nearest_receiver_depth(const Model& m) {
  const double zbot = m.flt.zorg;
  const double ztop = zbot - m.iflt.NDIP * m.flt.dwid * std::sin(m.flt.dip);
  double dz = 1e300;
  for (int i = 1; i <= m.obs.NOB; ++i) {
    const double z = m.obs.zob(i);
    dz = std::min(dz, z < ztop ? ztop - z : z > zbot ? z - zbot : 0.0);
  }
  return dz;
}

// Warns about answer combinations that cannot give the full motion: the regular combination
// leaves the static part to the static terms, so skipping them loses it; the dynamic integrand
// alone ends at the grid's last wavenumber omega/cfin, where, at the lowest frequency, the
// near field of a source dz from a receiver still holds exp(-k dz) of its size.
void warn_answers(const Model& m, Log& log, std::ostream& err, bool statics,
                  const DynamicChoices& d) {
  if (d.icomb == 0 && !statics)
    warn(log, err,
         "the static terms are skipped, but the regular integrand combination (0) leaves the "
         "static part of the motion to them: the result lacks it (final offsets far too small)");
  if (d.icomb != 1 || m.freqf.NOM < 1) return;
  const double dz = nearest_receiver_depth(m);
  const double left = std::exp(-m.freqf.dOM / m.intg.cfin * dz);
  if (left <= 0.01) return;
  char figures[96];
  std::snprintf(figures, sizeof figures,
                "%.0f m in depth from the nearest receiver, still holds %.2g", dz, left);
  warn(log, err,
       std::string("the dynamic integrand alone (1) ends at the wavenumber omega/cfin, where the "
                   "near field of the fault, ") +
           figures +
           " of its size at the lowest frequency: the static part of the motion is incomplete; "
           "use the regular combination (0) with the static terms");
}

// The stages in their order, from the banner to the closing line; the answers record is
// completed by the dialogue on the way, and the result tables are made, at zero, once the
// model says their size.
void stages(Log& log, Dialogue& ask, io::RecordReader& keys, Model& m, Workspace& ws, int threads,
            Progress* progress, std::ostream& err, const Answers& answers,
            std::optional<int> check_every, io::FileSet& files) {
  banner(log);
  const std::string infile = ask.input_file();
  indat(m, infile, log);
  const auto tables = std::make_unique<ResultTables>(m.freqf.NOM + 1, m.obs.NOB, m.iflt.ntw);
  ResultTables& r = *tables;
  tabulate_slip_function(m, log, keys);
  phsbrc(m, ws, log);  // the poles and branch points of every frequency
  const bool statics = !ask.skip_statics();
  std::optional<StaticChoices> kept_k;
  std::optional<DynamicChoices> kept_d;
  if (statics) {
    const StaticChoices k = ask.statics(m);
    kept_k = k;
    const StageProgress sp(progress, "static terms", "points", m.obs.NOB, 1);
    hkqvws(m, ws, log, k, r, threads, progress);  // adds the static spectra into gxs, gys, gzs
  }
  if (ask.skip_dynamics()) {
    r.gx = r.gxs;
    r.gy = r.gys;
    r.gz = r.gzs;
  } else {
    const DynamicChoices d = ask.dynamics(m);
    kept_d = d;
    warn_answers(m, log, err, statics, d);
    const long n = static_cast<long>(frequencies(m, d).size());
    const StageProgress sp(progress, "dynamic terms", "frequencies", n, std::min<long>(threads, n));
    // The totals gx, gy, gz on `threads` threads: dynamic terms plus the static tables.
    hkqvwd(m, ws, log, d, r, {}, threads, progress);
  }
  const std::string bytes = otdat(m, r, std::filesystem::path("quendal.dxyz"));
  files.write("quendal.dxyz", "result file", bytes);
  files.write("quendal.json", "description file",
              description(m, answers, infile, "quendal.dxyz", bytes));
  if (check_every) {  // the report goes beside the run's files, in the same set
    log.flush();
    check_accuracy(m, ws, r, kept_k, kept_d, *check_every, threads, err,
                   files.stage("accuracy.csv"));
  }
  log.con("");
  log.con(Free(" Use \"pelvo\" for FFT"));
}

// The check file of the run while it goes, and under the name it keeps when the run fails.
constexpr const char* kCheckFile = "check-Mirox.csv";
constexpr const char* kFailedCheckFile = "check-Mirox-failed.csv";

// The files a run's set may hold: those of an earlier set that a new set does not hold are
// removed when it is made current, so that the folder never mixes two runs.
const std::vector<std::string> kSetFiles = {
    "quendal.dxyz",   "quendal.json",  kCheckFile,     kFailedCheckFile, "accuracy.csv",
    "sint1_d",        "sint2_d",       "dint_d",       "Ramp_Slip.csv",  "Ramp_Amp.csv",
    "Yoffe_Slip.csv", "Yoffe_Amp.csv", "N&M_Slip.csv", "N&M_Amp.csv"};

// Exit statuses (README): a stop at a limit of the computation, and an output that could not
// be written, besides 1 for bad input and 0 for success.
constexpr int kStatusStop = 3;
constexpr int kStatusBusy = 4;
constexpr int kStatusWrite = 5;

// Closes the check file; one that could not be written in full (a full disk, say) fails the
// run: its echo is what the user checks the input by.
void close_check(std::ofstream& check, io::FileSet& files) {
  io::close_checked(check, kCheckFile, "check file", files.stage(kCheckFile));
}

// The run in the file set `files`: the stages, then the set made current (exit status 0), or,
// when the run fails, its check file kept under its own name and the error passed on.
int run_in_set(io::FileSet& files, std::istream& keys_in, std::ostream& console, std::ostream& err,
               const RunOptions& options, int threads) {
  std::ofstream check = io::open_checked(kCheckFile, "check file", files.stage(kCheckFile));
  Log log(console, check);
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
  auto ws = std::make_unique<Workspace>();
  try {
    try {
      stages(log, ask, keys, *model, *ws, threads, progress ? &*progress : nullptr, err, answers,
             options.check_accuracy, files);
    } catch (const RunStop& s) {
      if (!s.done) throw;  // an integrand dump ends the run when it is complete
    }
    log.flush();
    close_check(check, files);
    console.flush();
    if (!console) throw WriteError("standard output", 0, "the console text could not be written");
    files.commit(kSetFiles);
  } catch (const RunStop& s) {
    // The check file holds why the run stopped; when it is incomplete, that is said first.
    log.flush();
    const bool lost = !check;
    check.close();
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
    check.close();
    files.keep(kCheckFile, kFailedCheckFile);
    if (lost)
      throw WriteError(kCheckFile, 0, "the check file could not be written completely: " + why);
    throw;
  } catch (...) {
    log.flush();
    check.close();
    files.keep(kCheckFile, kFailedCheckFile);
    throw;
  }
  // The work of the dynamic terms, for benchmarks; standard error only, so that the
  // console and the files keep their texts.
  if (ws->nevd > 0) err << "rudav: dynamic integrand evaluations = " << ws->nevd << '\n';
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
    io::FileSet files(".");
    return run_in_set(files, keys_in, console, err, options, threads);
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
