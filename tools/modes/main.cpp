// rudav-modes: writes the Love and Rayleigh mode phase velocities that rudav reads, for the
// medium and the frequency grid of an input data file.
#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "core/errors.hpp"
#include "io/file_set.hpp"
#include "io/free_form.hpp"
#include "io/record_reader.hpp"
#include "modes.hpp"

namespace {

// A sink that drops everything: the tool has no check file of its own.
class NullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// trim: the name without leading and trailing blanks.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The input file named on the command line (empty when none), or the exit status when the
// command line asks for help or the version or is refused.
std::optional<int> command_line(int argc, char** argv, std::string& name) {
  CLI::App app(
      "rudav-modes writes the Love and Rayleigh mode phase velocities that rudav reads\n"
      "(mdl_dat, mdr_dat, phsl1_dat, phsr1_dat in the current folder) for the layered medium\n"
      "and the frequency grid of an input data file. Without INPUT it asks for the file name.",
      "rudav-modes");
  app.add_option("INPUT", name, "input data file (\"***-in.csv\")");
  app.set_version_flag("--version", std::string("rudav-modes ") + RUDAV_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::cout << "rudav-modes " << RUDAV_VERSION << '\n';
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "rudav-modes: " << e.what() << " (rudav-modes --help lists the options)\n";
    return 1;
  }
  return std::nullopt;
}

// run: asks for or takes the input file name, computes the modes and writes the four files.
int run(int argc, char** argv) {
  using namespace rudav;
  std::string name;
  if (const std::optional<int> status = command_line(argc, argv, name)) return *status;
  io::FileSet files(".");  // one run in the folder at a time; its four files as one set
  NullBuf nb;
  std::ostream none(&nb);
  Log log(std::cout, none);
  if (name.empty()) {
    log.con("");
    log.con(" Enter Input-Data File for \"***-in.csv\"");
    log.flush();
    io::RecordReader keys(std::cin, "console");
    name = trim(keys.line("input data file name"));
  }
  io::refuse_folder(name, name, "an input data file");
  io::refuse_oversize(name, name, "an input data file");
  std::ifstream file(name);
  if (!file) throw InputError(name, 0, "the input data file cannot be opened");
  io::RecordReader in(file, name);
  modes::ModeInput inp;
  modes::mdinp(in, log, inp);
  log.con(io::Free{} << "Layers:" << inp.strc.NL << ", frequency numbers 1 to" << inp.freqf.NOM + 1
                     << ", dOM (rad/s) =" << inp.freqf.dOM);
  modes::ModeTables tab;
  modes::phsmod(inp, modes::ScanOpts{}, log, tab);
  std::cout.flush();
  if (!std::cout) throw WriteError("standard output", 0, "the console text could not be written");
  modes::wrfiles(tab, files);
  log.con(" Written: mdl_dat, mdr_dat, phsl1_dat, phsr1_dat");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit then fails and is reported, instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // The exit statuses are those of rudav (README): 3 a limit stop, 4 the folder in use by
  // another run, 5 a file that could not be written; no file is replaced then.
  try {
    return run(argc, argv);
  } catch (const rudav::RunStop& s) {
    std::cout.flush();
    std::cerr << "rudav-modes: the run stopped: " << s.why << "; no file is written\n";
    return 3;
  } catch (const rudav::io::BusyError& e) {
    std::cerr << "rudav-modes: " << e.what() << '\n';
    return 4;
  } catch (const rudav::WriteError& e) {
    std::cerr << "rudav-modes: " << e.what() << '\n';
    return 5;
  } catch (const rudav::InputError& e) {
    std::cerr << "rudav-modes: " << e.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "rudav-modes: not enough memory for the mode tables\n";
    return 5;
  }
}
