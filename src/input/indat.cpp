// The input data file reader: record groups in file order, limits, echoes and validation.
#include "input/indat.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "input/indat_parts.hpp"
#include "io/fixed_format.hpp"
#include "io/free_form.hpp"

namespace rudav {

using io::Free;

// Reads the input data file record by record into the Model, echoing values to the log and
// checking them close to where they are read, so that an error can name the reader's current line.
// A bad value throws InputError through require; most exceeded capacities go through stop_run,
// which logs a message and throws RunStop. The group readers depend on each other: counts and
// sizes from earlier groups set the loops, table sizes and geometry of later ones. FaultInput
// carries the fault size, delay range and random seed from the readers to fltmdl, which runs once
// the slips are in.
void require(bool ok, const io::RecordReader& rd, const std::string& what) {
  if (!ok) throw InputError(rd.name(), rd.line_number(), what);
}

namespace {

// Refuses a coordinate `v` (named by `what`) beyond the physical bound of the model.
void require_within(double v, const io::RecordReader& rd, const std::string& what) {
  // Written as an accepting test, so a NaN, for which the comparison is false, falls through to
  // the refusal. The bound itself is accepted.
  if (std::fabs(v) <= kMaxCoordinate) return;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", v);
  // The condition is a constant false, so this call always throws; the message is put together
  // only for a value already refused.
  require(false, rd,
          what + ": every coordinate must lie within " +
              std::to_string(static_cast<long>(kMaxCoordinate)) +
              " m of the origin (10,000 km), not " + shown + " m");
}

// Writes a limit message to the places given and ends the run.
[[noreturn]] void stop_run(Log& log, bool to_check, bool to_console,
                           std::initializer_list<const char*> lines) {
  // The two switches are independent: some limits are reported in both places, others only in the
  // check file or only on the console.
  if (to_check)
    for (const char* s : lines) log.chk(Free(s));
  if (to_console)
    for (const char* s : lines) log.con(Free(s));
  // The log is flushed before the throw, so the limit message is written out before control leaves
  // this reader.
  log.flush();
  std::string why;
  // The lines are joined with one blank between them, so the exception carries the whole message
  // even where only one log received it.
  for (const char* s : lines) why += (why.empty() ? "" : " ") + std::string(s);
  throw RunStop{why};
}

// Reads the time sampling (nt, dt, tmin, omi) and derives the frequency grid.
void rdtime(Model& m, Log& log, io::RecordReader& rd, double pi2) {
  rd.header();
  rd.header();
  rd.read({m.dtntsm.dt, m.ntime.nt}, "time step (s) and number of time samples");
  // The comparison is false for a NaN, so this form refuses one as well as zero and negative
  // steps; the other positivity checks work the same way.
  require(m.dtntsm.dt > 0, rd, "the time step dt must be positive");
  require(m.ntime.nt >= 1, rd, "the number of time samples nt must be at least 1");
  rd.header();
  rd.read({m.dtntsm.tmin, m.freqf.omi},
          "minimum period (s) and imaginary part of the angular frequency (rad/s)");
  require(m.dtntsm.tmin > 0, rd, "the minimum period tmin must be positive");
  require(m.freqf.omi > 0, rd,
          "the imaginary part of the angular frequency omi must be positive (it damps the "
          "wrap-around of the record)");
  // The grid is derived last, when dt, nt, tmin and omi have all passed their checks.
  frqgrd(m, log, pi2);
}

// Checks the values of one layer record: a zero density or quality factor would turn every
// spectrum into NaN, and a negative thickness would put the interfaces out of order.
void chklay(const Strc& s, int l, const io::RecordReader& rd) {
  const std::string n = "layer " + std::to_string(l) + ": ";
  require(s.ro(l) > 0, rd, n + "the density must be positive");
  require(s.vp(l) > 0, rd, n + "the P velocity vp must be positive");
  require(s.vs(l) > 0, rd, n + "the S velocity vs must be positive");
  // The comparison is strict, so equal P and S velocities are refused too.
  require(s.vs(l) < s.vp(l), rd, n + "the S velocity vs must be smaller than the P velocity vp");
  require(s.qp(l) > 0, rd, n + "the quality factor Qp must be positive");
  require(s.qs(l) > 0, rd, n + "the quality factor Qs must be positive");
  // The last layer is exempt: its thickness may hold anything, even a negative number. Zero is
  // accepted for the layers above it.
  require(l == s.NL || s.thk(l) >= 0, rd, n + "the thickness must not be negative");
}

// Reads the Q model switch and the layers, with their echo and the velocity bounds.
void rdlayr(Model& m, Log& log, io::RecordReader& rd) {
  Strc& s = m.strc;
  rd.header();
  rd.header();
  rd.read({s.NL, m.freqf.ifutt, m.freqf.fref},
          "number of layers, Q model switch and reference frequency (Hz)");
  // The count must be checked here, before the loop below uses it to index the layer tables.
  if (s.NL > kMaxLayers) stop_run(log, true, true, {"from Indat:", " NC < NL !!!!!!!!!!!!!"});
  require(s.NL >= 1, rd, "the number of layers NL must be at least 1");
  // The constant-Q model takes the logarithm of f/fref at every frequency.
  require(m.freqf.ifutt == 0 || m.freqf.fref > 0, rd,
          "the reference frequency fref must be positive for the constant-Q model (ifutt not 0)");
  rd.header();
  const std::string head = io::fmt(
      "(/,' Total Number of Layers =',I5,/,' Use of Const. Q of Futterman (1962)=',I5,/,"
      "' Reference Frequency (Hz) =',F8.3,/,' Layer,Density,Vp(m/s),   Qp  ,   Fp  ',"
      "',Vs(m/s),   Qs  ,   Fs  , Thick(m)')",
      {s.NL, m.freqf.ifutt, m.freqf.fref});
  log.both(head);
  for (int l = 1; l <= s.NL; ++l) {
    int label = 0;
    // The layer's place in the file decides where it is stored; the label is read only to be
    // echoed.
    rd.read({label, s.ro(l), s.vp(l), s.qp(l), s.fp(l), s.vs(l), s.qs(l), s.fs(l), s.thk(l)},
            "layer label, density, Vp, Qp, Fp, Vs, Qs, Fs and thickness");
    chklay(s, l, rd);
    constexpr const char* f = "(I5,F9.2,7F8.1,F15.2)";
    // The console shows the label from the file while the check file shows the index l. If the
    // second record is labelled 3, the console prints 3 and the check file 2.
    log.con(io::fmt(
        f, {label, s.ro(l), s.vp(l), s.qp(l), s.fp(l), s.vs(l), s.qs(l), s.fs(l), s.thk(l)}));
    log.chk(
        io::fmt(f, {l, s.ro(l), s.vp(l), s.qp(l), s.fp(l), s.vs(l), s.qs(l), s.fs(l), s.thk(l)}));
  }
  // The velocity bounds need the complete set of layers, so this call stays after the loop.
  velbnd(m, log);
}

// Reads the fault size and subdivision; stops on the sub-fault and Gauss-point limits.
void rdsize(Model& m, Log& log, io::RecordReader& rd, FaultInput& in) {
  Iflt& f = m.iflt;
  rd.header();
  rd.header();
  rd.read({in.length, in.width, f.NSTR, f.NDIP, f.ngauss},
          "fault length (m), fault width (m), NSTR, NDIP and ngauss");
  require(f.NSTR >= 1, rd, "the number of sub-faults along strike NSTR must be at least 1");
  require(f.NDIP >= 1, rd, "the number of sub-faults along dip NDIP must be at least 1");
  require(f.ngauss >= 1, rd, "the number of Gauss points ngauss must be at least 1");
  for (const auto& [v, name] : {std::pair{in.length, "length"}, std::pair{in.width, "width"}}) {
    require(v > 0, rd, std::string("the fault ") + name + " must be positive");
    require(v <= kMaxFaultSize, rd,
            std::string("the fault ") + name + " must be at most " +
                std::to_string(static_cast<long>(kMaxFaultSize)) + " m (2,000 km)");
  }
  log.chk("");
  log.chk(Free("LENGTH,WIDTH=") << in.length << in.width);
  log.chk(Free("NSTR,NDIP,ngauss=") << f.NSTR << f.NDIP << f.ngauss);
  // The product is formed in 64 bits because two valid ints can overflow one: 50000 by 50000 gives
  // 2,500,000,000, above the 2,147,483,647 of a 32-bit int. The result is narrowed to NF only
  // after the limit check.
  const long long nf = static_cast<long long>(f.NSTR) * f.NDIP;
  if (nf > kMaxSubFaults) stop_run(log, true, true, {"from Indat:", " NF.GT.NFLT !!!!!!"});
  f.NF = static_cast<int>(nf);
  if (f.ngauss > kMaxGauss) stop_run(log, true, false, {" ngauss > 6 !!!"});
  // The counts were checked to be at least 1, so neither division meets a zero. A length of 30000
  // m in 10 columns gives slen = 3000 m. The row depths in rdplace use dwid.
  m.flt.slen = in.length / f.NSTR;
  m.flt.dwid = in.width / f.NDIP;
}

// Reads the rupture, the hypocentre and the fault origin; rejects rows above the free surface.
void rdplace(Model& m, Log& log, io::RecordReader& rd, FaultInput& in, double pi2) {
  Flt& f = m.flt;
  rd.header();
  rd.read({f.tdelay, f.strike, f.dip, f.Vr, in.dtime, in.idum},
          "time delay (s), strike (deg), dip (deg), rupture velocity, delay half-range, seed");
  require(f.Vr > 0, rd, "the rupture velocity Vr must be positive");
  require(std::fabs(f.strike) <= 360, rd, "the strike must lie between -360 and 360 degrees");
  require(std::fabs(f.dip) <= 360, rd, "the dip must lie between -360 and 360 degrees");
  // The echo comes before the conversion to radians so that the check file shows the angles as
  // they were entered, in degrees.
  log.chk(Free("Time Delay (s),Vr(m/s)=") << f.tdelay << f.Vr);
  log.chk(Free("Strike and Dip Angles (deg)=") << f.strike << f.dip);
  // pi2 is a full turn, 2*pi, hence the division by 360: a strike of 90 becomes about 1.5708.
  f.strike = f.strike * pi2 / 360.0;
  f.dip = f.dip * pi2 / 360.0;
  Hypo& h = m.hypo;
  rd.header();
  rd.read({h.xhyp, h.yhyp, h.zhyp}, "hypocentre x, y, z (m)");
  for (const double v : {h.xhyp, h.yhyp, h.zhyp}) require_within(v, rd, "the hypocentre");
  log.chk(Free("Hypocenter (X,Y,Z)=") << h.xhyp << h.yhyp << h.zhyp);
  rd.header();
  rd.read({f.xorg, f.yorg, f.zorg}, "fault origin x, y, z (m)");
  for (const double v : {f.xorg, f.yorg, f.zorg}) require_within(v, rd, "the fault origin");
  // This loop needs dip in radians, zorg and dwid, so it follows all three. With zorg = 10000,
  // dwid = 2000 and a vertical dip, row 5 lies at 10000 - 4.5*2000 = 1000 m and passes, while row
  // 6 lies at -1000 m and is refused. A depth of exactly 0 passes.
  for (int r = 1; r <= m.iflt.NDIP; ++r) {
    const double zs = rowdep(f, r);
    require(zs >= 0, rd,
            "the centre of sub-fault row " + std::to_string(r) +
                " lies above the free surface"
                " (depth " +
                std::to_string(zs) + " m from zorg, dip and width)");
  }
  log.chk(Free("Fault Origin (X,Y,Z)=") << f.xorg << f.yorg << f.zorg);
}

// Reads the time-window and slip-function record with its echo; stops when ntw > 91.
void rdwind(Model& m, Log& log, io::RecordReader& rd) {
  Iflt& f = m.iflt;
  Miyatakedata& mn = m.miyatakedata;
  Yoffedata& y = m.yoffedata;
  rd.header();
  rd.read({f.ntw, m.flt.dtw, f.ISVFunc, m.finerdt.fdt, mn.fmax, mn.Vm, mn.tr, y.TauS, y.TauR},
          "ntw, dtw, ISVFunc, fdt, fmax, Vm, tr, TauS and TauR");
  require(f.ntw >= 1, rd, "the number of time windows ntw must be at least 1");
  // Type 7 is tested ahead of the general range so that it gets its own explanation instead of the
  // plain out-of-range message.
  require(f.ISVFunc != 7, rd,
          "slip velocity function type ISVFunc = 7 (regularized triangles) has no definition "
          "in this program; use a type from 0 to 6");
  require(
      f.ISVFunc >= 0 && f.ISVFunc <= 6, rd,
      "the slip velocity function type ISVFunc must be 0 to 6, got " + std::to_string(f.ISVFunc));
  log.chk(Free("Number of Time Windows =") << f.ntw);
  log.chk(Free("Time Window Interval (s) =") << m.flt.dtw);
  log.chk(Free("Slip Function Type =") << f.ISVFunc);
  log.chk(Free("Finer dt (s) only for ISVFunc=4, 5, 6, or, 7") << m.finerdt.fdt);
  log.chk(Free("Parameters for Nakamura & Miyatake Slip Function:"));
  log.chk(Free("  fmax (Hz) and normalized Vm (m/s) =") << mn.fmax << mn.Vm);
  log.chk(Free("  tr(s) =") << mn.tr);
  log.chk(Free("Parameters for Regularized Yoffe Slip Function:"));
  log.chk(Free("  TauS, and TauR (s) =") << y.TauS << y.TauR);
  // The limit is tested after the echoes, so the check file already holds the count that caused
  // the stop, and before the loop indexes RT by window.
  if (f.ntw > kMaxWindows) stop_run(log, false, true, {"ntw > 91 !!!"});
  rd.header();
  log.chk("");
  log.chk(Free("Time Window Data (s):"));
  for (int i = 1; i <= f.ntw; ++i) {
    int jj = 0;
    rd.read({jj, m.flt.RT(1, i), m.flt.RT(2, i)}, "window label and half rise-times 1 and 2");
    // One of the two half rise-times may be zero, but not both: 0 and 0.5 pass, 0 and 0 are
    // refused.
    require(m.flt.RT(1, i) >= 0 && m.flt.RT(2, i) >= 0 && m.flt.RT(1, i) + m.flt.RT(2, i) > 0, rd,
            "time window " + std::to_string(i) +
                ": the half rise-times must not be negative and the rise time (their sum) "
                "must be positive");
    // A label out of step only brings a console warning; the values stay under the position i in
    // which they were read.
    if (jj != i) log.con(Free("jj.ne.i: RT !!!"));
    log.chk(Free("RT(1,") << i << "),RT(2" << i << ")" << m.flt.RT(1, i) << m.flt.RT(2, i));
  }
}

// Reads one line per sub-fault of a label and one value per window into table t (pattern 1).
void rdlist(Model& m, Log& log, io::RecordReader& rd, Mat1<double>& t, const char* warn,
            const char* echo, const char* what) {
  const int ntw = m.iflt.ntw;
  std::vector<io::Field> fields;
  for (int j = 1; j <= m.iflt.NF; ++j) {
    int jj = 0;
    // The fields refer to this pass's jj and to row j of t, and the read writes through them, so
    // the list is rebuilt for every sub-fault.
    fields.clear();
    fields.emplace_back(jj);
    for (int i = 1; i <= ntw; ++i) fields.emplace_back(t(j, i));
    rd.read(fields, what);
    // A wrong label is reported but not obeyed: the values stay in row j, while the echo below
    // shows the label jj from the file.
    if (jj != j) log.con(Free(warn));
    Free line(echo);
    line << jj;
    for (int i = 1; i <= ntw; ++i) line << t(j, i);
    log.chk(line);
  }
}

// Echoes one map row through a format of a label and at most 20 values per line.
void mprow(Log& log, const char* format, int k, const Mat1<double>& t, int row, int nstr, int itw) {
  // With nstr = 45 the row is echoed as lines of 20, 20 and 5 values, each starting again with the
  // label k.
  for (int c0 = 1; c0 <= nstr; c0 += 20) {
    std::vector<io::FVal> v{io::FVal(k)};
    for (int c = c0; c <= nstr && c < c0 + 20; ++c) v.emplace_back(t((row - 1) * nstr + c, itw));
    log.chk(io::fmt(format, v));
  }
}

// Reads the NDIP rows of one map (shallowest row first) into window itw of table t.
void rdmap(Model& m, Log& log, io::RecordReader& rd, Mat1<double>& t, int itw, const char* format,
           const char* what) {
  const int nstr = m.iflt.NSTR;
  std::vector<io::Field> fields;
  // Rows are numbered from the deepest, so counting down matches the file's order. With NSTR = 4
  // and NDIP = 3 the first record fills sub-faults 9 to 12 and the last fills 1 to 4.
  for (int row = m.iflt.NDIP; row >= 1; --row) {
    int k = 0;
    fields.clear();
    fields.emplace_back(k);
    for (int c = 1; c <= nstr; ++c) fields.emplace_back(t((row - 1) * nstr + c, itw));
    rd.read(fields, what);
    mprow(log, format, k, t, row, nstr, itw);
  }
}

// Converts every rake of the fault from degrees to radians.
void rakrad(Model& m, double pi2) {
  // Each call scales the whole table, so it must run exactly once after the rakes are read.
  for (int i = 1; i <= m.iflt.ntw; ++i)
    for (int j = 1; j <= m.iflt.NF; ++j) m.flt.rak(j, i) = m.flt.rak(j, i) * pi2 / 360.0;
}

// Reads the slip data in the layout of pattern 1 (lists) or 2 and 3 (maps per window).
void rdslip(Model& m, Log& log, io::RecordReader& rd, double pi2) {
  Iflt& f = m.iflt;
  // The tables are sized before any value is read into them, which needs NF from rdsize and ntw
  // from rdwind.
  m.flt.size_for(f.NF, f.ntw);
  rd.header();
  rd.read({f.ipat}, "slip data pattern");
  require(f.ipat >= 1 && f.ipat <= 3, rd,
          "the slip data pattern ipat must be 1, 2 or 3, got " + std::to_string(f.ipat));
  log.con("");
  log.con(Free("Source Data: Pattern =") << f.ipat);
  log.chk("");
  log.chk(Free("Source Data: Pattern =") << f.ipat);
  if (f.ipat == 1) {
    rd.header();
    rdlist(m, log, rd, m.flt.FD, "jj.ne.j: FD !!!", "j,FD(j,i)", "sub-fault label and slips");
    log.chk("");
    log.chk(Free("Rake Angle Data (deg):"));
    rd.header();
    rdlist(m, log, rd, m.flt.rak, "jj.ne.j: Rak !!!", "j,rak(j,i)", "sub-fault label and rakes");
    // The conversion waits until rdlist has echoed the rakes, which therefore appear in degrees.
    rakrad(m, pi2);
    return;
  }
  // Pattern 3 fills smom and pattern 2 fills FD; slpmom later computes the table that was not read
  // from the one that was.
  const bool moments = f.ipat == 3;
  for (int itw = 1; itw <= f.ntw; ++itw) {
    log.chk(
        Free(moments ? "Seismic Moment (Nm): Time Window No.=" : "Slip Data (m): Time Window No.=")
        << itw);
    rd.header();
    rd.header();
    rdmap(m, log, rd, moments ? m.flt.smom : m.flt.FD, itw, "(I2,20E10.3)",
          moments ? "row label and seismic moments (N m)" : "row label and slips (m)");
    log.chk(Free("Rake Angle (deg): Time Window No.=") << itw);
    rd.header();
    rdmap(m, log, rd, m.flt.rak, itw, "(I2,20F7.2)", "row label and rakes (deg)");
  }
  // This stays outside the window loop: inside it, the rakes of earlier windows would be converted
  // again on every pass.
  rakrad(m, pi2);
}

// Reads the static and the dynamic integration settings and the sign switch.
void rdintg(Model& m, Log& log, io::RecordReader& rd) {
  Wvnums& w = m.wvnums;
  rd.header();
  rd.header();
  rd.read({w.wkr1, w.nint1}, "upper limit of the real-axis range of w*k and nint1");
  require(w.wkr1 > 0, rd, "the upper limit wkr1 of the real-axis range must be positive");
  require(w.nint1 >= 1, rd, "the number of points nint1 must be at least 1");
  rd.header();
  rd.read({w.wki1, w.nint2}, "extent of the imaginary-axis range of w*k and nint2");
  require(w.wki1 > 0, rd, "the extent wki1 of the imaginary-axis range must be positive");
  require(w.nint2 >= 1, rd, "the number of points nint2 must be at least 1");
  // The static settings are completed here, once both ranges and their point counts have been read
  // and checked.
  stsett(m, log);
  rd.header();
  rd.header();
  rd.read({m.intg.N1}, "N1");
  require(m.intg.N1 >= 1, rd, "the number of intervals N1 must be at least 1");
  rd.header();
  rd.read({m.intg.N2}, "N2");
  require(m.intg.N2 >= 1, rd, "the number of intervals N2 must be at least 1");
  rd.header();
  // cfac is held in a local variable and reaches the model's settings only through dysett, after
  // the zero test.
  double cfac = 0;
  rd.read({cfac}, "cfac");
  require(cfac != 0, rd, "the divisor cfac of the final phase velocity must not be zero");
  dysett(m, log, cfac);
  rd.header();
  rd.header();
  rd.read({m.sign.isgn}, "sign switch isgn");
  require(m.sign.isgn == 0 || m.sign.isgn == 1, rd,
          "the sign switch isgn must be 0 or 1, not " + std::to_string(m.sign.isgn));
  sgnset(m, log);
}

// Reads the observation points with their echo; stops when NOB > 91.
void rdobs(Model& m, Log& log, io::RecordReader& rd) {
  Obs& o = m.obs;
  rd.header();
  rd.header();
  rd.read({o.NOB}, "number of observation points");
  require(o.NOB >= 1, rd, "the number of observation points NOB must be at least 1");
  log.chk(io::fmt("(/,/,' TOTAL NUMBER OF OBSERVATION POINTS =',I6,/)", {o.NOB}));
  // The count has already been echoed, so the check file shows the value that broke the limit. The
  // test must precede the loop that fills the point tables.
  if (o.NOB > kMaxPoints) stop_run(log, true, false, {" NOB>NMOB !!!!!!!!!!!!!"});
  rd.header();
  for (int i = 1; i <= o.NOB; ++i) {
    rd.read({o.lob(i), o.xob(i), o.yob(i), o.zob(i)}, "point label and x, y, z (m)");
    for (const double v : {o.xob(i), o.yob(i), o.zob(i)})
      require_within(v, rd, "observation point " + std::to_string(i));
    // A depth of exactly 0 is accepted, which places the point on the free surface.
    require(o.zob(i) >= 0, rd,
            "observation point " + std::to_string(i) +
                ": the depth z must not be negative (z is positive downwards, 0 the free surface)");
    log.chk(
        io::fmt("('   OB NUM.=',I5,',     (X,Y,Z) =',3F12.4)", {i, o.xob(i), o.yob(i), o.zob(i)}));
  }
}

}  // namespace

// The calls follow the order of the records and also of their needs: rdplace uses the row count
// and width from rdsize, and rdslip uses NF and ntw. fltmdl needs the layers for the rigidities,
// the geometry for the distances and the slips or moments for the totals, so it cannot move ahead
// of rdslip.
void indat_records(Model& m, Log& log, io::RecordReader& rd) {
  // atan(1) is pi/4, so this is 2*pi; the same value is handed to every step that converts angles.
  const double pi2 = 8.0 * std::atan(1.0);
  FaultInput in;
  rdtime(m, log, rd, pi2);
  rdlayr(m, log, rd);
  rdsize(m, log, rd, in);
  rdplace(m, log, rd, in, pi2);
  rdwind(m, log, rd);
  rdslip(m, log, rd, pi2);
  fltmdl(m, log, in, pi2);
  rdintg(m, log, rd);
  rdobs(m, log, rd);
}

// Resolves the file name against dir, turns away unsuitable paths before opening the stream, then
// hands the reader to indat_records. An absolute infile replaces dir, as the path operator /
// defines. Messages use infile as given, not the joined path.
void indat(Model& m, const std::string& infile, Log& log, const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / infile;  // infile itself when dir is empty
  io::refuse_folder(path, infile, "an input data file");
  io::refuse_oversize(path, infile, "an input data file");
  std::ifstream file(path);
  if (!file) throw InputError(infile, 0, "the input data file cannot be opened (does it exist?)");
  io::RecordReader rd(file, infile);
  indat_records(m, log, rd);
}

}  // namespace rudav
