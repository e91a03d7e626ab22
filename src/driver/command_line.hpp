// rudav's command line: `rudav [INPUT] [options]`, every dialogue answer as an option.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "driver/run.hpp"

namespace rudav {

// What the command line asks for: a run with these options, or nothing more to do (help or
// version printed, or a refused command line reported) with this exit status.
struct CommandLine {
  std::optional<RunOptions> run;
  int status = 0;
};

// Reads the arguments (argv[0] is the program). Help and version go to `out`; a refused
// command line is one line "rudav: <what is wrong>" on `err`, status 1. With INPUT given the
// dialogue reads nothing: the questions the options leave open take their default answers.
// Without INPUT the dialogue reads from standard input what the options leave open. The
// thread count defaults to the machine's cores (at most kMaxThreads); `terminal_err` and
// `terminal_out` say whether standard error and standard output are terminals (progress is
// then one rewritten line when only standard error is).
// The thread count written in `text` (of --threads or RUDAV_THREADS): a whole number from 1 to
// kMaxThreads in decimal digits, without sign, blanks or leading zeros; nothing otherwise.
std::optional<int> thread_number(std::string_view text);

CommandLine read_command_line(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err, bool terminal_err = false,
                              bool terminal_out = false);

}  // namespace rudav
