// The run driver: banner, input, the stages in their fixed order, the result file.
#include "driver/run.hpp"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "dynamics/dynamic_terms.hpp"
#include "dynamics/poles.hpp"
#include "input/indat.hpp"
#include "input/otdat.hpp"
#include "io/free_form.hpp"
#include "io/record_reader.hpp"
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

// Threads of the dynamic terms' frequency loop: the environment variable RUDAV_THREADS, a whole
// number from 1 to kMaxThreads, or 1 when it is not set; any other value is refused.
int thread_count() {
  const char* v = std::getenv("RUDAV_THREADS");
  if (v == nullptr) return 1;
  const std::string_view s(v);
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > kMaxThreads)
    throw InputError("RUDAV_THREADS", 0,
                     "the number of threads must be a whole number from 1 to " +
                         std::to_string(kMaxThreads) + ", not \"" + std::string(s) + "\"");
  return n;
}

// Asks one yes/no question (0 = no) on the console and reads the integer answer.
int askskp(Log& log, io::RecordReader& keys, const char* question, const char* no,
           const char* yes) {
  log.con("");
  log.con("");
  log.con(Free(question));
  log.con(Free(no));
  log.con(Free(yes));
  log.flush();
  int answer = 0;
  keys.read({answer}, std::string("the answer to \"") + question + "\"");
  return answer;
}

// The stages in their order, from the banner to the closing line; the result tables are
// made, at zero, once the model says their size.
void stages(Log& log, io::RecordReader& keys, Model& m, Workspace& ws, int threads) {
  banner(log);
  indat(m, ws, log, keys);
  ResultTables r(m.freqf.NOM + 1, m.obs.NOB, m.iflt.ntw);
  tabulate_slip_function(m, log, keys);
  phsbrc(m, ws, log);  // the poles and branch points of every frequency
  const int iskips =
      askskp(log, keys, "Skip computation of static terms?",
             "  Enter 0 for NO  (Exact, but slow. Use for surface fault)",
             "  Enter 1 for YES (Fast, but approximate. Effective for burined fault)");
  if (iskips == 0)
    hkqvws(m, ws, log, keys, r, threads);  // adds the static spectra into gxs, gys, gzs
  const int iskipd = askskp(log, keys, "Skip computation of dynamic terms?",
                            "  Enter 0 for NO  (Use for normal condition)",
                            "  Enter 1 for YES (Use, when output static terms only)");
  if (iskipd != 0) {
    r.gx = r.gxs;
    r.gy = r.gys;
    r.gz = r.gzs;
  } else {
    // The totals gx, gy, gz on `threads` threads: dynamic terms plus the static tables.
    hkqvwd(m, ws, log, keys, r, {}, threads);
  }
  otdat(m, r, std::filesystem::path("quendal.dxyz"));
  log.con("");
  log.con(Free(" Use \"pelvo\" for FFT"));
}

// A check file that could not be written in full (a full disk, say) fails the run: its echo
// is what the user checks the input by.
void ensure_written(const std::ofstream& check) {
  if (!check)
    throw InputError("check-Mirox.csv", 0, "the check file could not be written completely");
}

}  // namespace

int run(std::istream& keys_in, std::ostream& console, const std::filesystem::path& workdir,
        std::ostream& err) {
  try {
    const int threads = thread_count();
    InDir in_dir(workdir);
    std::ofstream check("check-Mirox.csv", std::ios::trunc);
    if (!check) throw InputError("check-Mirox.csv", 0, "the check file cannot be created");
    Log log(console, check);
    io::RecordReader keys(keys_in, "standard input");
    auto model = std::make_unique<Model>();
    auto ws = std::make_unique<Workspace>();
    try {
      stages(log, keys, *model, *ws, threads);
    } catch (const RunStop&) {
      log.flush();
      ensure_written(check);
      throw;
    } catch (...) {
      log.flush();
      throw;
    }
    log.flush();
    ensure_written(check);
    // The work of the dynamic terms, for benchmarks; standard error only, so that the
    // console and the files keep their texts.
    if (ws->nevd > 0) err << "rudav: dynamic integrand evaluations = " << ws->nevd << '\n';
    return 0;
  } catch (const RunStop&) {
    return 0;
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
    return 1;
  }
}

}  // namespace rudav
