// The console dialogue of a run, answered from the answers record or the keyboard.
#include "driver/dialogue.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"

namespace rudav {

namespace {

using io::Free;

constexpr double kTwoPi = 6.283185307;

// Removes blanks and line-end characters around a typed file name.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Writes the lines of one question to the console.
void prompt(Log& log, std::initializer_list<const char*> lines) {
  for (const char* l : lines) log.con(Free(l));
}

}  // namespace

int output_sample(const Model& m, double ofreq) {
  const double df0 = m.freqf.dOM / kTwoPi;
  int best = 0;
  double dmin = 9999.0;
  for (int i = 1; i <= m.freqf.NOM + 1; ++i) {
    const double d = std::fabs((i - 1) * df0 - ofreq);
    if (d < dmin) {
      dmin = d;
      best = i;
    }
  }
  // A frequency closer to the sample after the last one lies beyond the computed range.
  if (best == m.freqf.NOM + 1 && std::fabs(m.freqf.NOM * df0 + df0 - ofreq) < dmin) return 0;
  return best;
}

// The answer of the record, or the typed one (stored), or 0 without keys.
template <class T>
T Dialogue::answer(std::optional<T>& field, const char* what) {
  log_.flush();
  if (!field) {
    T v = 0;
    if (keys_ != nullptr) keys_->read({v}, what);
    field = v;
  }
  return *field;
}

// The point of the record, or the typed one (stored); it stands for a source point of the
// fault, so a typed point above the free surface is refused.
Xyz Dialogue::point(std::optional<Xyz>& field, const char* what) {
  log_.flush();
  if (!field) {
    Xyz p;
    if (keys_ != nullptr) keys_->read({p.x, p.y, p.z}, what);
    if (!(p.z >= 0.0))
      refuse("a depth z of the integrand point at or below the free surface (z >= 0)");
    field = p;
  }
  return *field;
}

// The source point of an integrand dump: the prompts (the first line as each driver words it,
// the first observation point, the request) and the point of the record or the typed one.
Xyz Dialogue::integrand_point(const Model& m, std::optional<Xyz>& field, const char* first,
                              const char* what) {
  prompt(log_, {first});
  log_.con(io::fmt("('   Source Location (x,y,z: m)=',3F12.4)",
                   {m.obs.xob(1), m.obs.yob(1), m.obs.zob(1)}));
  prompt(log_, {"  Enter the location of Observation Point (x,y,z: m)"});
  return point(field, what);
}

// An unusable typed answer: an input error naming the keyboard's line.
void Dialogue::refuse(const std::string& what) const {
  if (keys_ != nullptr) throw InputError(keys_->name(), keys_->line_number(), what);
  throw InputError("command line", 0, what);
}

std::string Dialogue::input_file() {
  log_.con("");
  log_.con(Free("Data Input from INDAT"));
  log_.con(Free("  (For Detail for Cheking, Please see check-Mirox.csv)"));
  log_.con("");
  log_.con(Free(" Enter Input-Data File for \"***-in.csv\""));
  log_.flush();
  if (!a_.infile) {
    const std::string name = keys_ != nullptr ? trim(keys_->line("input data file name")) : "";
    if (name.empty()) refuse("an input data file name is needed");
    a_.infile = name;
  }
  return *a_.infile;
}

bool Dialogue::skip_statics() {
  log_.con("");
  log_.con("");
  prompt(log_, {"Skip computation of static terms?",
                "  Enter 0 for NO  (Exact, but slow. Use for surface fault)",
                "  Enter 1 for YES (Fast, but approximate. Effective for burined fault)"});
  return answer(a_.iskips, "the answer to \"Skip computation of static terms?\"") != 0;
}

StaticChoices Dialogue::statics(const Model& m) {
  StaticChoices k;
  log_.con("");
  prompt(log_, {"From HKQVWs:", "Output Static Integrands?", "  Enter 0 for No  (Regular)",
                "  Enter 1 for YES (Checking Purpse Only"});
  k.iout = answer(a_.iouts, "integrand output switch (0 or 1)");
  log_.con("");
  prompt(log_, {"Select Extended Source or Point Sources?",
                "  Enter 0 for Extended Source (Subdividing Sub-Fault)",
                "  Enter 1 for Point Sources (Not Subdividing Sub-Fault,and to use the Fixed Num. "
                "of Gauss Points (ngauss))"});
  k.nsgauss = answer(a_.nsgauss, "source option (0 or 1)");
  if (k.nsgauss == 0) {
    log_.con("");
    prompt(log_, {"Select Type of Gauss Integration Points for the extended Source",
                  "  Enter 0 for Variable Number of Points",
                  "  Enter 1 for Fixed Number of Points (ngauss)"});
    k.ivgauss = answer(a_.ivgauss, "Gauss-point option (0 or 1)");
  }
  if (k.iout == 1) {
    const Xyz p =
        integrand_point(m, a_.sot, "  The first Observation Point is used as the Source location.",
                        "integrand point x, y, z");
    k.xot = p.x;
    k.yot = p.y;
    k.zot = p.z;
  }
  return k;
}

bool Dialogue::skip_dynamics() {
  log_.con("");
  log_.con("");
  prompt(log_,
         {"Skip computation of dynamic terms?", "  Enter 0 for NO  (Use for normal condition)",
          "  Enter 1 for YES (Use, when output static terms only)"});
  return answer(a_.iskipd, "the answer to \"Skip computation of dynamic terms?\"") != 0;
}

DynamicChoices Dialogue::dynamics(const Model& m) {
  DynamicChoices a;
  prompt(log_, {"From HKQVWd:", "Please choose the following combinations of integrands",
                " 0: Regular (= Dynamic Integrand - Static Integrand)",
                " 1: Dynamic (= Dynamic Integrand)",
                " 2: Static (= Static Integrand, checking purpose only)",
                "(Enter 1, if the fault is deep. It is faster.)"});
  a.icomb = answer(a_.icomb, "the integrand combination (0, 1 or 2)");
  if (a.icomb < 0 || a.icomb > 2) refuse("the integrand combination 0, 1 or 2");
  log_.con("");
  prompt(log_, {"Output Dynamic Integrands?", "  Enter 0 for No  (Regular)",
                "  Enter 1 for YES (Checking Purpose Only)"});
  a.iout = answer(a_.ioutd, "0 or 1 for the integrand output");
  if (a.iout == 1) {
    const Xyz p =
        integrand_point(m, a_.dot, "  The first observation point is used as the source location.",
                        "the x, y, z of the integrand point");
    a.xot = p.x;
    a.yot = p.y;
    a.zot = p.z;
    const double df0 = m.freqf.dOM / kTwoPi;
    log_.con("");
    log_.both((Free("Available Frequency Range (Hz) =") << 0.0 << m.freqf.NOM * df0).str());
    prompt(log_, {"Enter Output Frequency (Hz)"});
    a.ioutom = output_sample(m, answer(a_.ofreq, "the output frequency in Hz"));
    if (a.ioutom == 0) {
      log_.both(Free(" The output frequency lies outside the computed frequencies:").str());
      log_.both(
          Free(" no integrand can be dumped. Enter a frequency within the range above.").str());
      log_.flush();
      throw RunStop{
          "the output frequency lies outside the computed frequencies: no integrand "
          "can be dumped"};
    }
    log_.both((Free("Actual Output Frequency (Hz) =") << (a.ioutom - 1) * df0).str());
    if (a.ioutom == 1)
      log_.both(Free(" The output frequency selects the zero-frequency sample, a copy of the "
                     "static terms: no integrand is dumped.")
                    .str());
  }
  log_.con("");
  prompt(log_, {"Use Dynamic Distribution of Gaussian Points on Fault?",
                "  Enter 0 for No  (Regular. Num. of Points are fixed)",
                "  Enter 1 for YES (Faster, but may lose accuracy)"});
  a.igs = answer(a_.igs, "0 or 1 for the Gauss-point distribution");
  return a;
}

}  // namespace rudav
