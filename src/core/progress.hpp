// Progress of a long stage on standard error: done/total, elapsed time and time left.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

namespace rudav {

// Reports how far one stage is, about once a second, to a text sink of its own (standard
// error), never to the console or the check file. On a terminal the report is one line that
// is rewritten; otherwise each report is a line of its own. Steps may be counted from any
// thread.
class Progress {
 public:
  // Reports on `out`; `rewrite` rewrites one line with carriage returns.
  Progress(std::ostream& out, bool rewrite) : out_(&out), rewrite_(rewrite) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Starts the stage `what` (for example "dynamic terms") of `total` steps counted in `unit`,
  // worked on `lanes` at a time (threads).
  void start(std::string what, std::string unit, long total, long lanes = 1);
  // Counts one finished step; reports when a second has passed since the last report.
  void step();
  // Reports the stage's final count and ends its line.
  void finish();

  // The report "rudav: <what> <done>/<total> <unit>, <elapsed> elapsed, about <left> left"; the
  // time left is given once at least `lanes` steps are done (the first steps of parallel
  // lanes finish together and say little about the rate).
  static std::string line(const std::string& what, const std::string& unit, long done, long total,
                          double elapsed_s, long lanes = 1);

 private:
  using Clock = std::chrono::steady_clock;
  void report(bool last);  // with the mutex held

  std::ostream* out_;
  bool rewrite_;
  std::mutex mx_;
  std::string what_, unit_;
  long total_ = 0, done_ = 0, lanes_ = 1;
  bool open_ = false;  // a stage is running
  Clock::time_point t0_, last_;
};

}  // namespace rudav
