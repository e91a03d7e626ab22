// The accuracy report: how much the spectra of a run change when its integration is refined.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "records/answers.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"

namespace rudav {

// The largest difference found on one trace: relative to the trace's peak, and where.
struct TraceChange {
  double rel = 0;  // largest |refined - run| / peak over the frequencies compared
  int io = 0;      // frequency number of that difference (0 when nothing was compared)
};

// The changes of every trace (point 1..NOB, component x, y, z) of one stage.
struct StageChange {
  std::string stage;    // "dynamic" or "static"
  std::string refined;  // the settings of the refined run, in words
  std::string run;      // the settings of the run, in words
  int compared = 0;     // number of frequencies compared
  std::vector<std::array<TraceChange, 3>> points;
};

// The frequency numbers an accuracy check recomputes: with every = K > 0 each K-th frequency
// number above the zero frequency (K + 1, 2K + 1, ...), otherwise every one; the lowest
// frequency above zero (number 2, the most sensitive to cfac) and the highest, NOM + 1, always
// among them. The zero frequency is a copy of the static terms and is never recomputed.
std::vector<int> accuracy_frequencies(int nom, int every);

// The model of the refined dynamic run: N1 and N2 doubled and cfac raised by half (the final
// phase velocity cfin divided by 1.5), scaled by `factor` instead of 2 when the grid would not
// fit its capacity.
std::unique_ptr<Model> refined_dynamic(const Model& m, double factor = 2.0);

// The model of the refined static run: the range ends wkr1, wki1 and the initial panel counts
// nint1, nint2 doubled.
std::unique_ptr<Model> refined_static(const Model& m);

// Per trace, the largest |fine - run| over the frequency numbers ios relative to the peak of the
// trace over all its computed frequencies in `peaks` (the run's own tables when null; at least a
// thousandth of the point's largest trace peak, so that a trace that vanishes by symmetry is not
// judged by its rounding); the tables are x, y, z.
StageChange compare_traces(const Model& m, const std::array<const Mat1<cplx>*, 3>& run,
                           const std::array<const Mat1<cplx>*, 3>& fine,
                           const std::vector<int>& ios,
                           const std::array<const Mat1<cplx>*, 3>* peaks = nullptr);

// Writes the report of the stages: a table and a summary line per stage on `err`, a warning
// naming the settings to raise when the worst change exceeds 1 %, and the same table as CSV
// into `csv` (written whole). Returns the worst relative change of all stages.
double write_accuracy_report(const Model& m, const std::vector<StageChange>& stages,
                             std::ostream& err, const std::filesystem::path& csv);

// Recomputes the run's stages with refined settings and reports how much their spectra change:
// the dynamic terms (when d is given) at the frequencies of accuracy_frequencies(NOM, every),
// with the grid refined as far as its capacity allows, and the static terms (when k is given)
// at every point. `r` holds the run's tables as written (the totals conjugated when isgn is 1);
// ws serves as the first thread's workspace and keeps its evaluation count. The report goes to
// `err` and to the table `csv`.
void check_accuracy(const Model& m, Workspace& ws, const ResultTables& r,
                    const std::optional<StaticChoices>& k, const std::optional<DynamicChoices>& d,
                    int every, int threads, std::ostream& err, const std::filesystem::path& csv);

}  // namespace rudav
