// Poles and branch points: reading, merging, validating and echoing the phase-velocity lists.
#include "dynamics/poles.hpp"

#include <fstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "io/file_set.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"
#include "io/record_reader.hpp"

namespace rudav {
namespace {

// The mode velocities of one wave type for every frequency, as read: for frequency io the
// velocities of modes 0..top(io); any index past that reads as zero.
class ModeTable {
 public:
  ModeTable(int nom1, int nlast) : nom1_(nom1), top_(static_cast<std::size_t>(nlast - nom1 + 1)) {}
  int& top(int io) { return top_[static_cast<std::size_t>(io - nom1_)]; }
  int top(int io) const { return top_[static_cast<std::size_t>(io - nom1_)]; }
  // Lays out the storage once all counts are known.
  void allocate() {
    off_.resize(top_.size() + 1);
    off_[0] = 0;
    for (std::size_t k = 0; k < top_.size(); ++k)
      off_[k + 1] = off_[k] + static_cast<std::size_t>(top_[k] >= 0 ? top_[k] + 1 : 0);
    v_.assign(off_.back(), 0.0);
  }
  double& at(int io, int m) { return v_[off_[static_cast<std::size_t>(io - nom1_)] + m]; }
  double get(int io, int m) const {
    if (m < 0 || m > top(io)) return 0.0;
    return v_[off_[static_cast<std::size_t>(io - nom1_)] + static_cast<std::size_t>(m)];
  }

 private:
  int nom1_;
  std::vector<int> top_;
  std::vector<std::size_t> off_;
  std::vector<double> v_;
};

// A phase-velocity file opened for reading; a missing file is an input error.
struct PhaseFile {
  PhaseFile(const std::filesystem::path& dir, const char* name)
      : label(dir.empty() ? std::string(name) : (dir / name).string()),
        in(dir.empty() ? std::filesystem::path(name) : dir / name),
        rd(in, label) {
    const std::filesystem::path path = dir.empty() ? std::filesystem::path(name) : dir / name;
    io::refuse_folder(path, label, "a phase-velocity file");
    io::refuse_oversize(path, label, "a phase-velocity file");
    if (in) return;
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (st.type() == std::filesystem::file_type::not_found)
      throw InputError(label, 0, "phase-velocity file not found (run rudav-modes first)");
    throw InputError(label, 0,
                     "phase-velocity file cannot be opened: " +
                         (ec ? ec.message() : std::string("permission denied")) +
                         " (run rudav-modes first)");
  }
  std::string label;
  std::ifstream in;
  io::RecordReader rd;
};

// Writes a free-form message to the check file and ends the run.
[[noreturn]] void stop_chk(Log& log, const io::Free& line) {
  log.chk(line.str());
  log.flush();
  throw RunStop{line.str()};
}

// The highest Love and Rayleigh mode indices of every frequency, read in step.
void read_counts(const Model& model, const std::filesystem::path& dir, Log& log, ModeTable& cl,
                 ModeTable& cr) {
  PhaseFile fl(dir, "mdl_dat");
  PhaseFile fr(dir, "mdr_dat");
  for (int io = model.freqf.nom1; io <= model.freqf.NOM + 1; ++io) {
    int mdl = 0, mdr = 0;
    fl.rd.read({mdl}, "the highest Love mode index of frequency number " + std::to_string(io));
    fr.rd.read({mdr}, "the highest Rayleigh mode index of frequency number " + std::to_string(io));
    if (mdl > kMaxModeIndex) stop_chk(log, io::Free("FROM PHSBRC: MDL>NC !!"));
    if (mdr > kMaxModeIndex) stop_chk(log, io::Free("FROM PHSBRC: MDR>NC !!"));
    cl.top(io) = mdl;
    cr.top(io) = mdr;
  }
}

// The Love and Rayleigh phase velocities of every frequency, read in step.
void read_velocities(const Model& model, const std::filesystem::path& dir, ModeTable& cl,
                     ModeTable& cr) {
  PhaseFile fl(dir, "phsl1_dat");
  PhaseFile fr(dir, "phsr1_dat");
  for (int io = model.freqf.nom1; io <= model.freqf.NOM + 1; ++io) {
    for (int m = 0; m <= cl.top(io); ++m)
      fl.rd.read({cl.at(io, m)}, "the Love phase velocity of mode " + std::to_string(m) +
                                     " at frequency number " + std::to_string(io));
    for (int m = 0; m <= cr.top(io); ++m)
      fr.rd.read({cr.at(io, m)}, "the Rayleigh phase velocity of mode " + std::to_string(m) +
                                     " at frequency number " + std::to_string(io));
  }
}

// Merges the two ascending mode lists of frequency io into csw (Love first on equal values,
// each list ending at its first zero); returns the number n of merged values. It stops as soon
// as n + 2*NL reaches the capacity, since the run then ends with the NW message anyway; so the
// merge never writes past the working list.
int merge_modes(const Model& model, Tmp1& t, const ModeTable& cl, const ModeTable& cr, int io) {
  if (model.strc.NL == 1) {
    t.csw(1) = cr.get(io, 0);
    return 1;
  }
  const int full = kMaxPoles + 1 - 2 * model.strc.NL;  // the smallest n that overflows
  int n = 0, ir = 0, il = 0;
  while (ir <= cr.top(io) || il <= cl.top(io)) {
    const double r = cr.get(io, ir), l = cl.get(io, il);
    if ((r != 0.0 && r < l) || (l == 0.0 && r != 0.0)) {
      t.csw(++n) = r;
      ++ir;
    } else if (l != 0.0) {
      t.csw(++n) = l;
      ++il;
    } else {
      break;
    }
    if (n >= full) break;
  }
  return n;
}

// Inserts the velocity v into the list csw of count entries, searching from position first for
// the first non-zero entry larger than v; appends it when there is none. Returns the new count.
int insert_branch(Tmp1& t, int count, double v, int first) {
  int i = first;
  while (i <= count && !(t.csw(i) != 0.0 && t.csw(i) > v)) ++i;
  if (i > count) i = count + 1;
  for (int k = count; k >= i; --k) t.csw(k + 1) = t.csw(k);
  t.csw(i) = v;
  return count + 1;
}

// Echoes the stored list of frequency io in lines of five D-format values, the last line
// filled up with zeros.
void echo_list(const Model& model, Log& log, int io) {
  const int nw = model.pole.NW(io);
  log.chk(
      io::fmt("('Omega, Number of Phase Velocities=',F8.5,I5)", {(io - 1) * model.freqf.dOM, nw}));
  log.chk(io::fmt("('Phase Velocities of Poles and Branch Points (m/s)=')"));
  std::vector<io::FVal> vals;
  const int padded = (nw + 4) / 5 * 5;
  vals.reserve(static_cast<std::size_t>(padded));
  for (int i = 1; i <= padded; ++i) vals.emplace_back(i <= nw ? model.pole.CS(io, i) : 0.0);
  if (!vals.empty()) log.chk(io::fmt("(2X,5D12.4)", vals));
}

// Checks the merged mode list of frequency io; a failure goes to the check file only.
void check_modes(Log& log, const Tmp1& t, int n, int io) {
  for (int i = 1; i <= n - 1; ++i) {
    if (t.csw(i) == 0.0) stop_chk(log, io::Free(" FROM PHSBRC: CS=0 !!, IO") << io);
    if (t.csw(i) > t.csw(i + 1))
      stop_chk(log, io::Free(" FROM PHSBRC: CS(I)>CS(I+1) !!, IO") << io);
  }
  // An empty mode list has no valid last entry either.
  if (n < 1 || t.csw(n) == 0.0) stop_chk(log, io::Free(" FROM PHSBRC: CS=0 !!, IO") << io);
}

// Checks the stored list of frequency io after the insertions; a failure goes to both sinks.
void check_stored(const Model& model, Log& log, int io) {
  const int nw = model.pole.NW(io);
  auto stop_both = [&log](const char* text) {
    const io::Free line(text);
    log.chk(line.str());
    log.con(line.str());
    log.flush();
    throw RunStop{line.str()};
  };
  for (int i = 1; i <= nw - 1; ++i) {
    if (model.pole.CS(io, i) == 0.0) stop_both(" FROM PHSBRC: CS=0 !!");
    if (model.pole.CS(io, i) > model.pole.CS(io, i + 1))
      stop_both(" FROM PHSBRC: CS(I)>CS(I+1) !!");
  }
  if (model.pole.CS(io, nw) == 0.0) stop_both(" FROM PHSBRC: CS=0 !!");
}

}  // namespace

void phsbrc(Model& model, Workspace& ws, Log& log) {
  phsbrc(model, ws, log, {});
}

// Builds the ascending list of poles and branch points of every frequency from the four files.
void phsbrc(Model& model, Workspace& ws, Log& log, const std::filesystem::path& dir) {
  const int nom1 = model.freqf.nom1, nlast = model.freqf.NOM + 1;
  ModeTable cl(nom1, nlast), cr(nom1, nlast);
  read_counts(model, dir, log, cl, cr);
  cl.allocate();
  cr.allocate();
  read_velocities(model, dir, cl, cr);

  log.chk(io::fmt("(/,/,' From PHSBRC:')"));
  Tmp1& t = ws.tmp1;
  const int nl = model.strc.NL;
  model.pole.size(nlast);
  for (int io = nom1; io <= nlast; ++io) {
    const int n = merge_modes(model, t, cl, cr, io);
    const int nw = n + 2 * nl;
    if (nw >= kMaxPoles + 1) {
      for (int i = 1; i <= n; ++i) t.csw(i) = 0.0;
      stop_chk(log, io::Free(" FROM PHSBRC: NW.GE.NC !!, IO") << io);
    }
    check_modes(log, t, n, io);
    int count = n;
    for (int l = 1; l <= nl; ++l) {
      count = insert_branch(t, count, model.strc.vs(l), 1);
      count = insert_branch(t, count, model.strc.vp(l), 2);
    }
    model.pole.NW(io) = nw;
    for (int i = 1; i <= nw; ++i) {
      model.pole.CS(io, i) = t.csw(i);
      t.csw(i) = 0.0;
    }
    echo_list(model, log, io);
    check_stored(model, log, io);
  }
}

}  // namespace rudav
