// Progress reports of the long stages.
#include "core/progress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rudav {

namespace {

// A duration in seconds as m:ss, or h:mm:ss from an hour on.
std::string clock_text(double s) {
  const long t = std::lround(std::max(0.0, s));
  char buf[32];
  if (t >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", t / 60, t % 60);
  return buf;
}

}  // namespace

std::string Progress::line(const std::string& what, const std::string& unit, long done, long total,
                           double elapsed_s, long lanes) {
  // The time left assumes the remaining steps take as long as the finished ones on average.
  std::string s = "rudav: " + what + " " + std::to_string(done) + "/" + std::to_string(total) +
                  " " + unit + ", " + clock_text(elapsed_s) + " elapsed";
  if (done >= std::max(1L, lanes) && done < total)
    s += ", about " +
         clock_text(elapsed_s * static_cast<double>(total - done) / static_cast<double>(done)) +
         " left";
  return s;
}

void Progress::start(std::string what, std::string unit, long total, long lanes) {
  const std::lock_guard<std::mutex> lk(mx_);
  what_ = std::move(what);
  unit_ = std::move(unit);
  total_ = total;
  done_ = 0;
  lanes_ = lanes;
  open_ = true;
  t0_ = last_ = Clock::now();
}

void Progress::step() {
  const std::lock_guard<std::mutex> lk(mx_);
  ++done_;
  // The final count is reported by finish() alone, so that it appears once.
  if (done_ < total_ && Clock::now() - last_ >= std::chrono::seconds(1)) report(false);
}

void Progress::finish() {
  const std::lock_guard<std::mutex> lk(mx_);
  if (open_) report(true);
  open_ = false;
}

void Progress::report(bool last) {
  last_ = Clock::now();
  const double elapsed = std::chrono::duration<double>(last_ - t0_).count();
  const std::string text = line(what_, unit_, done_, total_, elapsed, lanes_);
  if (rewrite_)
    *out_ << '\r' << text << "\033[K" << (last ? "\n" : "");
  else
    *out_ << text << '\n';
  out_->flush();
}

}  // namespace rudav
