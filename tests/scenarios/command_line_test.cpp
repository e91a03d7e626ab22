// rudav's command line: a run answered by options writes the bytes of the dialogue answered the
// same way; help, version and refused command lines; the description file; progress reports.
#include "driver/command_line.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/cores.hpp"
#include "core/progress.hpp"
#include "driver/run.hpp"
#include "input/deck.hpp"
#include "input/stations.hpp"
#include "io/checksum.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
using testing::slurp;

const fs::path kExample = fs::path(RUDAV_FIXTURES) / ".." / "examples" / "halfspace";

// Everything one run writes; the folder is removed with it.
struct Files {
  fs::path dir;
  int status = -1;
  std::string console, err;
  std::string file(const char* name) const {
    return fs::exists(dir / name) ? slurp(dir / name) : "(none)";
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The example's files in a fresh folder.
fs::path example_dir() {
  const fs::path dir = testing::scratch_dir("cli");
  for (const auto& e : fs::directory_iterator(kExample)) fs::copy(e.path(), dir);
  return dir;
}

// Reads the command line `args` (after the program name) and runs it in a fresh copy of the
// example with `keys` on standard input.
void run_args(Files& f, std::vector<std::string> args, const std::string& keys) {
  f.dir = example_dir();
  std::vector<const char*> argv{"rudav"};
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const CommandLine c = read_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
  ASSERT_TRUE(c.run) << err.str();
  std::istringstream in(keys);
  std::ostringstream console, run_err;
  f.status = run(in, console, f.dir, run_err, *c.run);
  f.console = console.str();
  f.err = run_err.str();
}

// Options and typed answers that say the same: the same console text (in the log file of a run
// given its input file), check, result, description and dump files, and the same standard
// error (warnings included).
TEST(CommandLine, OptionsRunWritesTheBytesOfTheDialogueRun) {
  const struct {
    const char* name;
    std::vector<std::string> args;  // "IN" stands for the input file name
    const char* keys;               // standard input of the options run
    const char* typed;              // the dialogue run's answers
    const char* dump;               // a dump file the run writes, or null
  } cases[] = {
      {"defaults", {"IN"}, "", "halfspace-in.csv\n0\n0\n0\n0\n0\n0\n0\n0\n", nullptr},
      {"no static, dynamic integrand by wavelength",
       {"IN", "--no-static", "--integrand", "dynamic", "--gauss", "wavelength", "--threads", "2"},
       "",
       "halfspace-in.csv\n1\n0\n1\n0\n1\n",
       nullptr},
      {"point sources, no dynamic",
       {"--point-sources", "--no-dynamic", "IN"},
       "",
       "halfspace-in.csv\n0\n0\n1\n1\n",
       nullptr},
      {"fixed static Gauss points",
       {"IN", "--static-gauss", "fixed", "--no-dynamic"},
       "",
       "halfspace-in.csv\n0\n0\n0\n1\n1\n",
       nullptr},
      {"options and typed answers together",
       {"--no-static"},
       "halfspace-in.csv\n0\n0\n0\n0\n",
       "halfspace-in.csv\n1\n0\n0\n0\n0\n",
       nullptr},
      {"static integrands",
       {"IN", "--static-integrands", "300,0,2500"},
       "",
       "halfspace-in.csv\n0\n1\n0\n0\n300, 0, 2500\n",
       "sint1_d"},
      {"dynamic integrands",
       {"IN", "--no-static", "--dynamic-integrands", "100,200,700", "--integrand-frequency", "0.6"},
       "",
       "halfspace-in.csv\n1\n0\n0\n1\n100, 200, 700\n0.6\n0\n",
       "dint_d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--quiet"};
    for (const std::string& a : c.args) args.push_back(a == "IN" ? "halfspace-in.csv" : a);
    Files opt, typed;
    run_args(opt, args, c.keys);
    run_args(typed, {"--quiet"}, c.typed);
    ASSERT_EQ(opt.status, 0) << opt.err;
    ASSERT_EQ(typed.status, 0) << typed.err;
    const bool batch = std::find(c.args.begin(), c.args.end(), "IN") != c.args.end();
    EXPECT_EQ(batch ? opt.file("quendal.log") : opt.console, typed.console);
    EXPECT_EQ(opt.err, typed.err);
    for (const char* name : {"check-Mirox.csv", "quendal.dxyz", "quendal.json"})
      EXPECT_TRUE(opt.file(name) == typed.file(name)) << name;
    if (c.dump != nullptr) {
      EXPECT_GT(opt.file(c.dump).size(), 100u);
      EXPECT_TRUE(opt.file(c.dump) == typed.file(c.dump));
    }
  }
}

// The answer combinations that cannot give the full motion are named on standard error and in
// the check file; the full combination says nothing.
TEST(CommandLine, WarnsAboutAnswersWithoutTheFullMotion) {
  const struct {
    std::vector<std::string> args;
    const char* warning;  // null: none
  } cases[] = {
      {{"--no-static"}, "the static terms are skipped, but the regular integrand combination"},
      {{"--integrand", "dynamic"}, "the dynamic integrand alone (1) ends at the wavenumber"},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"halfspace-in.csv", "--quiet", "--gauss", "wavelength"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    Files f;
    run_args(f, args, "");
    ASSERT_EQ(f.status, 0) << f.err;
    const std::string check = f.file("check-Mirox.csv");
    if (c.warning == nullptr) {
      EXPECT_EQ(f.err.find("warning"), std::string::npos) << f.err;
      EXPECT_EQ(check.find("WARNING"), std::string::npos);
    } else {
      EXPECT_NE(f.err.find(std::string("rudav: warning: ") + c.warning), std::string::npos)
          << f.err;
      EXPECT_NE(check.find(std::string(" WARNING: ") + c.warning), std::string::npos);
    }
  }
}

// A run given its input file writes the console text to quendal.log (the same bytes as
// --verbose prints) and a short summary on standard output; --out puts every file in its folder
// and reads the inputs where they are.
TEST(CommandLine, BatchRunLogsTheDialogueAndSummarises) {
  Files batch, verbose, out, skipped;
  run_args(batch, {"halfspace-in.csv", "--quiet"}, "");
  run_args(verbose, {"halfspace-in.csv", "--quiet", "--verbose"}, "");
  run_args(out, {"halfspace-in.csv", "--quiet", "--out", "results/a"}, "");
  run_args(skipped, {"halfspace-in.csv", "--quiet", "--no-static"}, "");
  for (const Files* f : {&batch, &verbose, &out, &skipped}) ASSERT_EQ(f->status, 0) << f->err;
  EXPECT_EQ(batch.file("quendal.log"), verbose.console);
  EXPECT_EQ(verbose.file("quendal.log"), "(none)");
  EXPECT_GT(testing::lines_of(verbose.console).size(), 200u);
  const std::vector<std::string> lines = testing::lines_of(batch.console);
  ASSERT_EQ(lines.size(), 6u) << batch.console;
  EXPECT_EQ(lines[0],
            "rudav: halfspace-in.csv: 3 points, 65 frequencies up to 2 Hz, 6 sub-faults, " +
                std::to_string(std::min(usable_cores(), 64)) + " threads");
  EXPECT_EQ(lines[1], "rudav: seismic moment 1.458e+17 N m, Mw 5.38");
  EXPECT_EQ(lines[2].rfind("rudav: static terms: 3 points in ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("rudav: dynamic terms: 65 frequencies in ", 0), 0u);
  EXPECT_EQ(lines[4], "rudav: warnings: none");
  EXPECT_EQ(lines[5],
            "rudav: files written: quendal.dxyz, quendal.json, check-Mirox.csv, quendal.log (the "
            "console text)");
  EXPECT_NE(skipped.console.find("rudav: warning: the static terms are skipped"), std::string::npos)
      << skipped.console;
  // The output folder holds the run's files, the same bytes; nothing is written beside the input.
  EXPECT_NE(out.console.find("rudav: files written in results/a: quendal.dxyz"), std::string::npos);
  for (const char* name : {"quendal.dxyz", "check-Mirox.csv", "quendal.log"}) {
    EXPECT_TRUE(slurp(out.dir / "results" / "a" / name) == batch.file(name)) << name;
    EXPECT_FALSE(fs::exists(out.dir / name)) << name;
  }
  EXPECT_EQ(nlohmann::json::parse(slurp(out.dir / "results" / "a" / "quendal.json"))["input_file"],
            "halfspace-in.csv");
}

// A station file takes the place of the input file's points: its stations, placed about the
// origin, are the run's points (echoed in the check file), and the description carries their
// codes and positions, the origin and the epicentre's latitude and longitude.
TEST(CommandLine, StationFileReplacesThePointsAndItsNamesTravelInTheDescription) {
  Files f;
  f.dir = example_dir();
  std::ofstream(f.dir / "stations.txt") << "#Network|Station|Latitude|Longitude|Depth\n"
                                           "XX|NRTH|45.02|10.0|0\n"
                                           "XX|EAST|45.0|10.05|0\n";
  const char* argv[] = {"rudav",      "halfspace-in.csv", "--quiet",  "--no-dynamic",
                        "--stations", "stations.txt",     "--origin", "45,10"};
  std::ostringstream out, err;
  const CommandLine c = read_command_line(8, argv, out, err);
  ASSERT_TRUE(c.run) << err.str();
  std::istringstream in;
  std::ostringstream console, run_err;
  ASSERT_EQ(run(in, console, f.dir, run_err, *c.run), 0) << run_err.str();
  EXPECT_NE(console.str().find("rudav: halfspace-in.csv: 2 points"), std::string::npos);
  const Stations s = read_stations(f.dir / "stations.txt", 45, 10);
  const auto j = nlohmann::json::parse(f.file("quendal.json"));
  ASSERT_EQ(j["points"].size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto& p = j["points"][i];
    EXPECT_EQ(p["network"], "XX");
    EXPECT_EQ(p["station"], i == 0 ? "NRTH" : "EAST");
    EXPECT_EQ(p["latitude"].get<double>(), s.list[static_cast<std::size_t>(i)].latitude);
    EXPECT_EQ(p["x"].get<double>(), s.list[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(p["y"].get<double>(), s.list[static_cast<std::size_t>(i)].y);
  }
  EXPECT_EQ(j["origin"]["latitude"], 45.0);
  EXPECT_EQ(j["origin"]["station_file"], "stations.txt");
  // The hypocentre at x = 1500 m north of the origin: about 0.0135 degrees of latitude.
  EXPECT_NEAR(j["hypocentre"]["latitude"].get<double>(), 45.0135, 1e-4);
  EXPECT_EQ(j["hypocentre"]["longitude"].get<double>(), 10.0);
  const std::string check = f.file("check-Mirox.csv");
  EXPECT_NE(check.find("OBSERVATION POINTS FROM THE STATION FILE"), std::string::npos);
  EXPECT_NE(check.find("XX.EAST"), std::string::npos);
  EXPECT_EQ(testing::lines_of(f.file("quendal.dxyz")).size(), 5u + 2 * 65);
}

// A missing phase-velocity file says which program writes it.
TEST(CommandLine, MissingPhaseVelocityFileNamesItsProgram) {
  Files f;
  f.dir = example_dir();
  fs::remove(f.dir / "phsr1_dat");
  const char* argv[] = {"rudav", "halfspace-in.csv", "--quiet"};
  std::ostringstream out, err;
  const CommandLine c = read_command_line(3, argv, out, err);
  ASSERT_TRUE(c.run);
  std::istringstream in;
  std::ostringstream console, run_err;
  EXPECT_EQ(run(in, console, f.dir, run_err, *c.run), 1);
  EXPECT_EQ(run_err.str(),
            "rudav: \"phsr1_dat\": phase-velocity file not found (run rudav-modes first)\n");
  EXPECT_EQ(console.str(), "");  // no summary after an error
}

TEST(CommandLine, WarnsAboutADampingOutsideTheRangeOfItsRecord) {
  // The example's omi 0.1 on its 32 s record (omi*T = 3.2) says nothing (above); omi 0.2 on a
  // 64 s record (omi*T = 12.8) is named on standard error and in the check file.
  const fs::path deck = testing::scratch_dir("cli_damping") / "long-in.csv";
  {
    std::ifstream in(kExample / "halfspace-in.csv");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] :
         {std::pair{"0.0625, 512\n", "0.125, 512\n"}, std::pair{"0.5, 0.1\n", "1.0, 0.2\n"}}) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, std::string(from).size(), to);
    }
    std::ofstream(deck) << text;
  }
  Files f;
  run_args(f, {deck.string(), "--quiet", "--no-dynamic"}, "");
  ASSERT_EQ(f.status, 0) << f.err;
  const char* said = "omi*T = 12.8 (omi 0.2 rad/s, record T = nt*dt = 64 s) is above 7";
  EXPECT_NE(f.err.find(std::string("rudav: warning: ") + said), std::string::npos) << f.err;
  EXPECT_NE(f.file("check-Mirox.csv").find(std::string(" WARNING: ") + said), std::string::npos);
  fs::remove_all(deck.parent_path());
}

TEST(CommandLine, CausalQOnTheFrequencyDependentModelWarnsAndIsDescribed) {
  // The example's Q model switch is 0, which has no causal form: the option is named in the
  // description and said to change nothing.
  Files f;
  run_args(f, {"halfspace-in.csv", "--quiet", "--no-dynamic", "--causal-q"}, "");
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_NE(f.err.find("rudav: warning: --causal-q acts on the constant-Q model only"),
            std::string::npos)
      << f.err;
  EXPECT_EQ(nlohmann::json::parse(f.file("quendal.json"))["answers"]["causal_q"], true);
}

TEST(CommandLine, TheUniformGridIsDescribed) {
  Files f;
  run_args(f, {"halfspace-in.csv", "--quiet", "--no-dynamic", "--uniform-wavenumbers"}, "");
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(f.err.find("warning"), std::string::npos) << f.err;
  EXPECT_EQ(nlohmann::json::parse(f.file("quendal.json"))["answers"]["uniform_wavenumbers"], true);
}

// Reads a command line that does not start a run.
CommandLine no_run(std::vector<const char*> args, std::string& out, std::string& err) {
  args.insert(args.begin(), "rudav");
  std::ostringstream o, e;
  CommandLine c = read_command_line(static_cast<int>(args.size()), args.data(), o, e);
  out = o.str();
  err = e.str();
  return c;
}

TEST(CommandLine, HelpVersionAndRefusedCommandLines) {
  std::string out, err;
  CommandLine c = no_run({"--help"}, out, err);
  EXPECT_FALSE(c.run);
  EXPECT_EQ(c.status, 0);
  for (const char* o :
       {"INPUT", "--no-static", "--no-dynamic", "--integrand", "--point-sources", "--static-gauss",
        "--gauss", "--static-integrands", "--dynamic-integrands", "--integrand-frequency",
        "--threads", "--quiet", "--legacy-spectra", "--version"})
    EXPECT_NE(out.find(o), std::string::npos) << o;
  c = no_run({"--version"}, out, err);
  EXPECT_FALSE(c.run);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(out, std::string("rudav ") + RUDAV_VERSION + "\n");
  const std::vector<std::vector<const char*>> refused = {
      {"--bogus"},
      {"in.csv", "extra.csv"},
      {"--integrand", "sideways"},
      {"--threads", "0"},
      {"--threads", "65"},
      {"--point-sources", "--static-gauss", "fixed"},
      {"--no-static", "--point-sources"},
      {"--no-dynamic", "--gauss", "wavelength"},
      {"--dynamic-integrands", "1,2,3"},
      {"--static-integrands", "1,2"},
      {"--static-integrands", "1,2,-3"},
      {"--check-accuracy", "0"},
      {"--check-accuracy", "2.5"},
      {"--stations", "st.txt"},
      {"--origin", "45,10"},
      {"--stations", "st.txt", "--origin", "95,10"},
      {"--uniform-wavenumbers", "--fixed-grid"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0]);
    c = no_run(args, out, err);
    EXPECT_FALSE(c.run);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("rudav: ", 0), 0u) << err;
    EXPECT_EQ(testing::lines_of(err).size(), 1u) << err;
  }
}

// The default thread count is the number of cores the process may run on.
TEST(CommandLine, DefaultThreadsAreTheCoresTheProcessMayUse) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  std::string out, err;
  const CommandLine c = no_run({}, out, err);
  sched_setaffinity(0, sizeof all, &all);
  ASSERT_TRUE(c.run);
  EXPECT_EQ(c.run->default_threads, 1);
  EXPECT_EQ(no_run({}, out, err).run->default_threads, std::min(CPU_COUNT(&all), 64));
}

// Options and settings as the run receives them.
TEST(CommandLine, OptionsFillTheAnswersRecord) {
  std::string out, err;
  CommandLine c = no_run({}, out, err);
  ASSERT_TRUE(c.run);
  EXPECT_TRUE(c.run->ask);  // no INPUT: the dialogue asks everything
  EXPECT_FALSE(c.run->answers.infile);
  EXPECT_FALSE(c.run->threads);
  EXPECT_GE(c.run->default_threads, 1);
  EXPECT_TRUE(c.run->progress);
  c = no_run(
      {"a.csv", "--threads", "3", "--quiet", "--legacy-spectra", "--no-static", "--integrand",
       "static", "--dynamic-integrands", "1,2,3", "--integrand-frequency", "0.5"},
      out, err);
  ASSERT_TRUE(c.run) << err;
  const Answers& a = c.run->answers;
  EXPECT_FALSE(c.run->ask);
  EXPECT_EQ(a.infile, "a.csv");
  EXPECT_EQ(c.run->threads, 3);
  EXPECT_FALSE(c.run->progress);
  EXPECT_TRUE(c.run->legacy_spectra);
  EXPECT_EQ(a.iskips, 1);
  EXPECT_FALSE(a.iskipd);
  EXPECT_EQ(a.icomb, 2);
  EXPECT_EQ(a.ioutd, 1);
  EXPECT_EQ(a.dot->z, 3.0);
  EXPECT_EQ(a.ofreq, 0.5);
  // The accuracy report's optional K never takes the input file, wherever the option stands.
  struct Check {
    std::vector<const char*> args;
    int every;  // 0: the default spacing
  };
  for (const Check& k : std::vector<Check>{{{"--check-accuracy", "a.csv"}, 0},
                                           {{"a.csv", "--check-accuracy"}, 0},
                                           {{"--check-accuracy", "a.csv", "--quiet"}, 0},
                                           {{"--check-accuracy", "4", "a.csv"}, 4},
                                           {{"a.csv", "--check-accuracy", "7"}, 7}}) {
    SCOPED_TRACE(k.args[0] + std::string(" ") + k.args[1]);
    c = no_run(k.args, out, err);
    ASSERT_TRUE(c.run) << err;
    EXPECT_EQ(c.run->answers.infile, "a.csv");
    EXPECT_EQ(c.run->check_accuracy, k.every);
  }
}

// The description of the example's result file: exact sampling, points with labels, the
// answers and the checksum of the result file's bytes.
TEST(CommandLine, DescriptionFileOfTheHalfSpaceExample) {
  Files f;
  run_args(f, {"halfspace-in.csv", "--quiet", "--no-dynamic"}, "");
  ASSERT_EQ(f.status, 0) << f.err;
  const std::string result = f.file("quendal.dxyz");
  const auto j = nlohmann::json::parse(f.file("quendal.json"));
  EXPECT_EQ(j["format"], "rudav-description");
  EXPECT_EQ(j["format_version"], 1);
  EXPECT_EQ(j["program"], "rudav");
  EXPECT_EQ(j["version"], RUDAV_VERSION);
  EXPECT_EQ(j["result_file"], "quendal.dxyz");
  EXPECT_EQ(j["result_bytes"], result.size());
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(io::fnv1a64(result)));
  EXPECT_EQ(j["result_fnv1a64"], hash);
  EXPECT_EQ(j["input_file"], "halfspace-in.csv");
  // nt*dt = 32 s: dOM = 2 pi / 32 to the last bit, where the result file shows 0.196350.
  EXPECT_EQ(j["dOM"].get<double>(), 2.0 * 3.14159265358979323846 / 32.0);
  EXPECT_EQ(j["omi"].get<double>(), 0.1);
  EXPECT_EQ(j["nom1"], 1);
  EXPECT_EQ(j["NOM"], 64);
  EXPECT_EQ(j["isgn"], 1);
  EXPECT_EQ(j["dt"].get<double>(), 0.0625);
  EXPECT_EQ(j["nt"], 512);
  EXPECT_EQ(j["tmin"].get<double>(), 0.5);
  EXPECT_EQ(j["hypocentre"], nlohmann::json::parse(R"({"x":1500.0,"y":0.0,"z":3500.0})"));
  ASSERT_EQ(j["points"].size(), 3u);
  nlohmann::json p2 = j["points"][1];
  const nlohmann::json us = p2["static_displacement"];
  p2.erase("static_displacement");
  EXPECT_EQ(p2, nlohmann::json::parse(R"({"number":2,"label":2,"x":1500.0,"y":-4000.0,"z":0.0})"));
  // The static displacement at full precision, as the console line shows it to four digits.
  const std::string console = f.file("quendal.log");  // a run given its input file logs there
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) at = console.find("Static Displacements for X, Y & Z (m) =", at + 1);
  ASSERT_NE(at, std::string::npos);
  double shown[3];
  ASSERT_EQ(std::sscanf(console.c_str() + at + 40, "%lf %lf %lf", &shown[0], &shown[1], &shown[2]),
            3);
  const char* axes[3] = {"x", "y", "z"};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(us[axes[c]].get<double>(), shown[c], 5e-4 * std::fabs(shown[c]) + 1e-20) << c;
  const auto& a = j["answers"];
  EXPECT_EQ(a["static"], true);
  EXPECT_EQ(a["dynamic"], false);
  EXPECT_EQ(a["integrand"], "regular");
  EXPECT_EQ(a["point_sources"], false);
  EXPECT_EQ(a["gauss"], "fixed");
  EXPECT_EQ(a["legacy_spectra"], false);
  EXPECT_EQ(a["causal_q"], false);
  // Without the static terms there are no static displacements to describe.
  Files g;
  run_args(g, {"halfspace-in.csv", "--quiet", "--no-static", "--no-dynamic"}, "");
  ASSERT_EQ(g.status, 0) << g.err;
  EXPECT_FALSE(
      nlohmann::json::parse(g.file("quendal.json"))["points"][0].contains("static_displacement"));
}

// The report line, and what a stage writes on a terminal and elsewhere: its final count once,
// the steps of under a second between them silent.
TEST(Progress, ReportsDoneTotalElapsedAndTimeLeft) {
  EXPECT_EQ(Progress::line("dynamic terms", "frequencies", 16, 64, 30.4),
            "rudav: dynamic terms 16/64 frequencies, 0:30 elapsed, about 1:31 left");
  EXPECT_EQ(Progress::line("static terms", "points", 1, 10, 400.0),
            "rudav: static terms 1/10 points, 6:40 elapsed, about 1:00:00 left");
  EXPECT_EQ(Progress::line("static terms", "points", 10, 10, 3.2),
            "rudav: static terms 10/10 points, 0:03 elapsed");
  // On eight threads the rate is known once eight frequencies are done.
  EXPECT_EQ(Progress::line("dynamic terms", "frequencies", 7, 64, 1.0, 8),
            "rudav: dynamic terms 7/64 frequencies, 0:01 elapsed");
  EXPECT_EQ(Progress::line("dynamic terms", "frequencies", 8, 64, 1.0, 8),
            "rudav: dynamic terms 8/64 frequencies, 0:01 elapsed, about 0:07 left");
  for (const bool terminal : {false, true}) {
    std::ostringstream out;
    Progress p(out, terminal);
    p.start("static terms", "points", 3);
    for (int i = 0; i < 3; ++i) p.step();
    p.finish();
    const std::string line = "rudav: static terms 3/3 points, 0:00 elapsed";
    EXPECT_EQ(out.str(), terminal ? "\r" + line + "\033[K\n" : line + "\n");
  }
  // A last step more than a second after the stage's start: its count is still reported once.
  std::ostringstream out;
  Progress p(out, false);
  p.start("dynamic terms", "frequencies", 2);
  p.step();
  std::this_thread::sleep_for(std::chrono::milliseconds(1050));
  p.step();
  p.finish();
  EXPECT_EQ(out.str(), "rudav: dynamic terms 2/2 frequencies, 0:01 elapsed\n");
}

}  // namespace
}  // namespace rudav
