// rudav's command line, read with CLI11.
#include "driver/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/capacities.hpp"
#include "core/cores.hpp"

namespace rudav {

namespace {

// Turns the argument list into a CommandLine. CLI11 options are bound to local variables, the
// parse fills them and enforces which options exclude or need one another, and a last part checks
// what CLI11 was not told to check and copies the locals into RunOptions and its Answers. A
// question whose option was not given keeps its optional local empty, so the matching answer is
// left untouched. Help, version and refused arguments return early without a run, and only a
// refusal carries status 1.
const char* const kAbout =
    "rudav computes the complex spectra of strong ground motion from a finite fault in a\n"
    "layered visco-elastic half-space. Started without arguments it asks its questions on\n"
    "the console (or reads the answers from standard input). Given INPUT, it reads nothing\n"
    "from standard input: the options answer the questions, and a question no option answers\n"
    "takes its default answer (the first choice offered). Every prompt is still written, to\n"
    "the log file quendal.log beside the result (standard output then gets a short summary;\n"
    "--verbose prints the whole text there instead), so the console text and the files are\n"
    "the same bytes as those of the dialogue answered the same way.";

// A source point of an integrand dump from its three coordinates.
Xyz point_of(const std::vector<double>& v) {
  return {v[0], v[1], v[2]};
}

// A choice among named answers, shown in the help by its type name alone.
CLI::Validator choice(const std::map<std::string, int>& names) {
  CLI::Validator v = CLI::CheckedTransformer(names);
  // CheckedTransformer replaces the given name by its number as text, which CLI11 then converts
  // for the bound int. It would also list the whole map in the help, and the empty description
  // suppresses that.
  v.description("");
  return v;
}

// The cores the process may use as a thread count from 1 to kMaxThreads.
int all_cores() {
  return std::clamp(usable_cores(), 1, kMaxThreads);
}

// Whether text is a number in full, as a count given to an option would be.
bool is_number(const char* text) {
  char* end = nullptr;
  std::strtod(text, &end);
  // The first test refuses text in which no number starts, such as an empty string, and the second
  // refuses leftovers, as in "2x". A value like "1.5" passes here, so it stays behind its option
  // and is refused by frequency_spacing with a proper message.
  return end != text && *end == '\0';
}

// The arguments with every "--check-accuracy" that is followed by something other than a number
// (the input file, say) moved to the end, where it cannot take that argument as its K.
std::vector<const char*> with_bare_checks_last(int argc, const char* const* argv) {
  std::vector<const char*> args(argv, argv + argc);
  std::vector<const char*> bare;
  // Starts at 1 to leave the program name in front, where the parser expects it.
  for (std::size_t i = 1; i < args.size();) {
    const std::string a = args[i];
    // An option that already stands last needs no move. For example, "rudav --check-accuracy
    // in.csv --quiet" becomes "rudav in.csv --quiet --check-accuracy", while "--check-accuracy 5
    // in.csv" keeps its order because 5 is a number.
    if (a == "--check-accuracy" && i + 1 < args.size() && !is_number(args[i + 1])) {
      bare.push_back(args[i]);
      // Erasing shifts the next argument into position i, so i must not advance in this branch or
      // that argument would be skipped.
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  args.insert(args.end(), bare.begin(), bare.end());
  return args;
}

// The frequency spacing K of the accuracy report: a whole number of at least one.
CLI::Validator frequency_spacing() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const long k = std::strtol(text.c_str(), &end, 10);
        // An empty string means accepted to CLI11, any other text is the error. A number too large
        // for long needs no errno test: strtol returns the largest long, which exceeds 1000000 and
        // is refused.
        if (end != text.c_str() && *end == '\0' && k >= 1 && k <= 1000000) return "";
        return "K, the spacing of the checked frequencies, must be a whole number from 1 to "
               "1000000, not \"" +
               text + "\"";
      },
      "");
}

}  // namespace

std::optional<int> thread_number(std::string_view text) {
  // Digits only, the first not 0, and at most two of them (kMaxThreads has two).
  static_assert(kMaxThreads < 100);
  // The length limit also keeps the sum below from overflowing, since n can reach 99 at most.
  // Refusing a first 0 rules out both "0" and "08".
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Builds the value from the left: "12" gives 1, then 10 * 1 + 2 = 12.
    n = 10 * n + (c - '0');
  }
  if (n < 1 || n > kMaxThreads) return std::nullopt;
  return n;
}

CommandLine read_command_line(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err, bool terminal_err, bool terminal_out) {
  // The options below hold references to the locals declared here, so those locals must stay in
  // scope until the parse is over.
  CLI::App app(kAbout, "rudav");
  app.get_formatter()->column_width(34);
  std::string input;
  // Optional rather than plain values, so that "not given" stays distinct from an explicit choice
  // of the default, such as --static or --gauss fixed.
  std::optional<bool> statics, dynamics;
  std::optional<int> icomb, igs, ivgauss;
  std::optional<std::string> threads;
  bool point_sources = false, quiet = false, legacy = false, verbose = false;
  std::string outdir, stations;
  std::vector<double> origin;
  std::vector<double> sot, dot;
  std::optional<double> ofreq;

  app.add_option("INPUT", input, "input data file (\"***-in.csv\"); nothing is read from stdin");
  auto* st = app.add_flag_callback(
      "--static", [&] { statics = true; }, "compute the static terms (the default)");
  app.add_flag_callback(
         "--no-static", [&] { statics = false; }, "skip the static terms")
      ->excludes(st);
  // The delimiter lets one argument "0,0,1000" supply the three values that expected(3) demands.
  // The vector therefore ends up either empty or with exactly three entries, which point_of relies
  // on.
  app.add_option("--static-integrands", sot,
                 "dump the static integrands for the source point X,Y,Z (m) and stop")
      ->expected(3)
      ->delimiter(',')
      ->type_name("X,Y,Z");
  app.add_flag("--point-sources", point_sources,
               "static terms: point sources with the fixed ngauss instead of subdivided "
               "sub-faults");
  auto* sg = app.add_option("--static-gauss", ivgauss,
                            "static terms, extended source: Gauss points variable (default) or "
                            "fixed (ngauss)")
                 ->transform(choice({{"variable", 0}, {"fixed", 1}}))
                 ->type_name("variable|fixed");
  auto* dy = app.add_flag_callback(
      "--dynamic", [&] { dynamics = true; }, "compute the dynamic terms (the default)");
  app.add_flag_callback(
         "--no-dynamic", [&] { dynamics = false; }, "skip the dynamic terms")
      ->excludes(dy);
  app.add_option("--integrand", icomb,
                 "dynamic integrand combination: regular (default, dynamic minus static), "
                 "dynamic, or static (a check)")
      ->transform(choice({{"regular", 0}, {"dynamic", 1}, {"static", 2}}))
      ->type_name("regular|dynamic|static");
  auto* di = app.add_option("--dynamic-integrands", dot,
                            "dump the dynamic integrands for the source point X,Y,Z (m) at "
                            "--integrand-frequency and stop")
                 ->expected(3)
                 ->delimiter(',')
                 ->type_name("X,Y,Z");
  auto* fq = app.add_option("--integrand-frequency", ofreq,
                            "the frequency (Hz) of the dynamic integrand dump")
                 ->type_name("HZ");
  // In CLI11 needs works in one direction only, so both calls are required to refuse either option
  // without the other. The copying of the answers depends on it when it reads ofreq.
  di->needs(fq);
  fq->needs(di);
  app.add_option("--gauss", igs,
                 "dynamic terms: Gauss points fixed (default, ngauss) or distributed by the "
                 "wavelength (faster, may lose accuracy)")
      ->transform(choice({{"fixed", 0}, {"wavelength", 1}}))
      ->type_name("fixed|wavelength");
  // Kept as text and judged by thread_number, so that the option follows the strict digit rules of
  // that function instead of CLI11's own number conversion.
  app.add_option(
         "--threads", threads,
         "threads of the static and dynamic terms (default: RUDAV_THREADS, else the cores the "
         "process may use)")
      ->check(
          [](const std::string& v) {
            return thread_number(v) ? std::string()
                                    : "the number of threads must be a whole number from 1 to " +
                                          std::to_string(kMaxThreads) + ", not \"" + v + "\"";
          },
          "")
      ->type_name("N");
  app.add_flag("--quiet", quiet, "no progress reports on standard error");
  app.add_flag("--verbose", verbose,
               "with INPUT: the whole console text on standard output (as the dialogue prints "
               "it), not in quendal.log with a summary");
  app.add_option("--out", outdir,
                 "folder of every file the run writes (made when missing); the input data file "
                 "and the phase-velocity files are read from their paths as without it")
      ->type_name("DIR");
  auto* sf = app.add_option("--stations", stations,
                            "station file in place of the input file's observation points: per "
                            "line network, station, latitude, longitude, depth (m), separated by "
                            "'|', commas or blanks; needs --origin")
                 ->type_name("FILE");
  auto* og = app.add_option("--origin", origin,
                            "geographic position (degrees) of the model's x = y = 0 (x north, "
                            "y east); the stations are placed by an azimuthal equidistant "
                            "projection about it")
                 ->expected(2)
                 ->delimiter(',')
                 ->type_name("LAT,LON");
  // Station coordinates are geographic and cannot be placed without an origin, and an origin has
  // no use without stations, so each option requires the other.
  sf->needs(og);
  og->needs(sf);
  // A vector because the value may be missing: it stays empty for the bare option and holds K
  // otherwise.
  std::vector<int> every;
  auto* acc = app.add_option("--check-accuracy", every,
                             "after the run, recompute every frequency (or every K-th, the lowest "
                             "and the highest always) with the tolerance divided by ten, N1, N2 "
                             "doubled and cfac raised by half, and the static terms with doubled "
                             "range ends and panel counts; report the largest change per point "
                             "and component on stderr and in accuracy.csv (the dynamic check "
                             "costs about twice the dynamic terms, every K-th frequency a K-th "
                             "of that; the static one about twice the static terms)")
                  ->expected(0, 1)
                  ->allow_extra_args(false)
                  ->check(frequency_spacing())
                  ->type_name("[K]");
  double tolerance = 1e-4;
  auto* tol = app.add_option("--tolerance", tolerance,
                             "error tolerance of the dynamic wavenumber integrals, relative to "
                             "the traces' peaks (default 1e-4); the grid of N1, N2 and cfac is "
                             "refined until every panel meets it")
                  ->check(CLI::Range(1e-12, 0.1))
                  ->type_name("EPS");
  bool fixed_grid = false;
  app.add_flag("--fixed-grid", fixed_grid,
               "integrate on the grid of N1, N2 and cfac alone, without error control (as "
               "earlier versions did; for comparisons)")
      ->excludes(tol);
  bool uniform = false;
  // Excluding by name looks the option up at once and throws when it does not exist, so
  // --fixed-grid has to be declared before this.
  app.add_flag("--uniform-wavenumbers", uniform,
               "integrate over wavenumber by the trapezoidal rule on a uniform grid, whose spacing "
               "follows from the farthest distance and the imaginary frequency and is halved "
               "until the tolerance is met (instead of the panels of N1, N2 and cfac); faster at "
               "regional distances")
      ->excludes("--fixed-grid");
  std::string store;
  app.add_option("--store", store,
                 "also write the medium's responses to unit slip (per Gauss point, station and "
                 "frequency) and the static terms' fields into DIR/store.h5, for rudav-scenario")
      ->type_name("DIR");
  app.add_flag("--legacy-spectra", legacy,
               "source spectra as the replaced program formed them, for comparisons");
  bool causal = false;
  app.add_flag("--causal-q", causal,
               "with the constant-Q model (Q switch not 0), take the velocities at the complex "
               "frequency itself, Futterman's law continued analytically, so that the spectra "
               "are the damped transform of a causal motion (time histories to the end of the "
               "record); the static terms then take the velocities of the frequency i*omi");
  app.set_version_flag("--version", std::string("rudav ") + RUDAV_VERSION);
  // The lookups by name from here on also throw for an unknown name, so they must follow the
  // declarations, and renaming an option means changing it here too.
  sg->excludes(app.get_option("--point-sources"));
  // The answers of a stage that is skipped would never be asked for.
  for (const char* o : {"--static-integrands", "--point-sources", "--static-gauss"})
    app.get_option("--no-static")->excludes(o);
  for (const char* o : {"--integrand", "--dynamic-integrands", "--integrand-frequency", "--gauss"})
    app.get_option("--no-dynamic")->excludes(o);

  try {
    const std::vector<const char*> args = with_bare_checks_last(argc, argv);
    // CLI11 reports help, version and errors alike by exceptions. The first two types derive from
    // ParseError, so their handlers must come before the general one, or --help would end as a
    // refused command line with status 1.
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return {};
  } catch (const CLI::CallForVersion&) {
    out << "rudav " << RUDAV_VERSION << '\n';
    return {};
  } catch (const CLI::ParseError& e) {
    err << "rudav: " << e.what() << " (rudav --help lists the options)\n";
    return {std::nullopt, 1};
  }
  for (const auto* p : {&sot, &dot})
    if (!p->empty() && !((*p)[2] >= 0.0)) {
      err << "rudav: the integrand point needs a depth z at or below the free surface (z >= 0)"
             " (rudav --help lists the options)\n";
      return {std::nullopt, 1};
    }

  // The negated form refuses NaN here as well. Longitudes up to 360 either way admit both the -180
  // to 180 and the 0 to 360 convention.
  if (!origin.empty() && !(std::fabs(origin[0]) <= 90 && std::fabs(origin[1]) <= 360)) {
    err << "rudav: --origin: the latitude must lie within -90 to 90 and the longitude within "
           "-360 to 360 degrees (rudav --help lists the options)\n";
    return {std::nullopt, 1};
  }
  RunOptions o;
  Answers& a = o.answers;
  if (!input.empty()) {
    a.infile = input;
    o.ask = false;
  }
  // The answer counts skipping, not computing, so the flag is inverted: --static gives 0 and
  // --no-static gives 1.
  if (statics) a.iskips = *statics ? 0 : 1;
  if (!sot.empty()) {
    a.iouts = 1;
    a.sot = point_of(sot);
  }
  if (point_sources) a.nsgauss = 1;
  if (ivgauss) a.ivgauss = *ivgauss;
  if (dynamics) a.iskipd = *dynamics ? 0 : 1;
  if (icomb) a.icomb = *icomb;
  if (!dot.empty()) {
    a.ioutd = 1;
    a.dot = point_of(dot);
    // Safe to dereference because --dynamic-integrands needs --integrand-frequency, so a parsed
    // point implies a frequency.
    a.ofreq = *ofreq;
  }
  if (igs) a.igs = *igs;
  // The option's check has already accepted this text, so the result holds a value here.
  if (threads) o.threads = thread_number(*threads);
  o.default_threads = all_cores();
  o.progress = !quiet;
  o.batch = !input.empty() && !verbose;
  o.outdir = outdir;
  o.stations = stations;
  if (!origin.empty()) {
    o.origin_lat = origin[0];
    o.origin_lon = origin[1];
  }
  // The console text on standard output would break a line rewritten on the same terminal.
  o.rewrite = terminal_err && (o.batch || !terminal_out);
  o.legacy_spectra = legacy;
  o.causal_q = causal;
  // Zero stands for the fixed grid without error control. It cannot be confused with a requested
  // tolerance, since --tolerance accepts nothing below 1e-12.
  o.tolerance = fixed_grid ? 0.0 : tolerance;
  o.uniform = uniform;
  // Resolves a relative folder against the directory current at this moment, so a later change of
  // directory cannot move the store.
  if (!store.empty()) o.store = std::filesystem::absolute(store);
  // The count tells a bare option from an absent one, as the vector is empty in both cases.
  // Without K the value is 0, which accuracy_frequencies takes as a check of every frequency.
  if (acc->count() > 0) o.check_accuracy = every.empty() ? 0 : every.front();
  return {o, 0};
}

}  // namespace rudav
