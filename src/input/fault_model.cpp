// Fault and rupture model: sub-fault positions, hypocentral sub-fault, random rupture delays,
// row rigidities, slips and moments, magnitudes, and the fault summary and listings.
#include <cmath>
#include <vector>

#include "input/indat_parts.hpp"
#include "input/random.hpp"
#include "io/fixed_format.hpp"
#include "medium/layer_lookup.hpp"

namespace rudav {

namespace {

// Distance of the centre of sub-fault (r, c) from the hypocentre, m.
double hypdst(const Model& m, int r, int c) {
  double x, y, z;
  sfcntr(m.flt, r, c, x, y, z);
  const double dx = x - m.hypo.xhyp, dy = y - m.hypo.yhyp, dz = z - m.hypo.zhyp;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Extra rupture delay of every sub-fault: tdelay plus a uniform draw in +-dtime, none at the
// hypocentral sub-fault (its draw is still made so the others do not depend on it).
void rndlay(Model& m, int jhyp, FaultInput& in) {
  for (int j = 1; j <= m.iflt.NF; ++j) {
    const double r = ran0(in.idum);
    m.rantime.trand(j) = m.flt.tdelay + 2.0 * (r - 0.5) * in.dtime;
    if (j == jhyp) m.rantime.trand(j) = m.flt.tdelay;
  }
}

// Slip or moment of every sub-fault and window (whichever was not read), with the total moment
// (dyne-cm) of the net slip vectors and the average net slip.
void slpmom(Model& m, const std::vector<double>& mu, double& sm0, double& avg) {
  const Iflt& n = m.iflt;
  Flt& f = m.flt;
  const double area = f.slen * f.dwid;
  double sumfds = 0;
  sm0 = 0;
  for (int r = 1; r <= n.NDIP; ++r) {
    for (int c = 1; c <= n.NSTR; ++c) {
      const int j = (r - 1) * n.NSTR + c;
      double a = 0, b = 0;
      for (int i = 1; i <= n.ntw; ++i) {
        if (n.ipat == 3)
          f.FD(j, i) = f.smom(j, i) / (mu[r] * area * 1000.0);
        else
          f.smom(j, i) = f.FD(j, i) * mu[r] * area * 1000.0;
        a += f.FD(j, i) * std::sin(f.rak(j, i));
        b += f.FD(j, i) * std::cos(f.rak(j, i));
      }
      const double fds = std::sqrt(a * a + b * b);
      sumfds += fds;
      sm0 += mu[r] * fds * area * 1e10;
    }
  }
  avg = sumfds / n.NF;
}

// Fault summary (console, then check file) and the half rise-times of the windows.
void fltsum(const Model& m, Log& log, const FaultInput& in, double avg, double mw, double mj) {
  const Iflt& n = m.iflt;
  const Flt& f = m.flt;
  const double sm0 = m.dtntsm.sm0;
  const std::string t[] = {
      io::fmt("(/,' Seismic Fault Data :',/,'  Numbers of Sub-Faults along Strike and Dip =',"
              "2I5)",
              {n.NSTR, n.NDIP}),
      io::fmt("('  Strike Angle(rd)=',F12.8,',  Dip Angle   (rd)=',F12.8)", {f.strike, f.dip}),
      io::fmt("('  Fault Length (m)=',F12.3,',  Width(m)        =',F12.3)", {in.length, in.width}),
      io::fmt("('  Sub-Length   (m)=',F12.3,',  Sub-Width(m)    =',F12.3)", {f.slen, f.dwid}),
      io::fmt("('  X Fault Edge (m)=',F12.3,',  Y Fault Edge (m)=',F12.3,/,"
              "'  Z Fault Edge (m)=',F12.3)",
              {f.xorg, f.yorg, f.zorg}),
      io::fmt("('  Hypocenter X (m)=',F12.3,',  Hypocenter Y (m)=',F12.3,/,"
              "'  Hypocenter Z (m)=',F12.3,',  Rupture Vel(m/s)=',F12.3)",
              {m.hypo.xhyp, m.hypo.yhyp, m.hypo.zhyp, f.Vr}),
      io::fmt("('  Num. of Time Windows=',I5,', Interval (sec)  =',F12.4)", {n.ntw, f.dtw}),
      io::fmt("('  Type of Slip Velocity Function =',I5,/,"
              "'  (Rectangular=0; Triangle=1; Exponetial=2; Gaussian=3',/,"
              "'   Smoothed Ramp=4; Nakamura & Miyatake=5',/,"
              "'   Regularized Yoffe=6; Regularized Triangles=7)',/,"
              "'    fmax (Hz, only for the N & M func.) =',F12.4,/,"
              "'    dt  (sec, only for ISVFunc=4, 5, 6, or, 7) =',F12.4,/,"
              "'    TauS and TauR (sec, only for Yuffe=',2F10.3)",
              {n.ISVFunc, m.miyatakedata.fmax, m.finerdt.fdt, m.yoffedata.TauS, m.yoffedata.TauR}),
      io::fmt("('  Max Num. of Gauss Points along one direction =',I5,/,"
              "'  Max Num. of Guass Points per Sub-Faults      =',I5)",
              {n.ngauss, n.ngauss * n.ngauss}),
      io::fmt("('  Avgerage Slip (m)=',E12.4)", {avg}),
      io::fmt("('  Seismic Moment (dyne-cm & N-m)=',2E12.4)", {sm0, sm0 * 1e-7}),
      io::fmt("('  Moment Magnitude =',F12.2,',  JMA Magnitude   =',F12.2)", {mw, mj}),
  };
  log.con("");
  for (const std::string& s : t) log.both(s);
  for (int i = 1; i <= n.ntw; ++i)
    log.both(io::fmt("('  Time Window=',I3,', Half Rise-Time 1 & 2 (s) =',2F10.3)",
                     {i, f.RT(1, i), f.RT(2, i)}));
}

// Check file: the slip of each sub-fault summed over its windows, shallowest row first.
void slptab(const Model& m, Log& log) {
  const Iflt& n = m.iflt;
  log.chk(io::fmt("(/,' Slip distribution summed over time windows')"));
  std::vector<io::FVal> v;
  int line = 0;
  for (int r = n.NDIP; r >= 1; --r) {
    ++line;
    // A row wider than the 91 fields of the format continues on further lines, each again
    // starting with the row's line number.
    for (int c0 = 1; c0 <= n.NSTR; c0 += 91) {
      v.assign(1, io::FVal(line));
      for (int c = c0; c <= n.NSTR && c < c0 + 91; ++c) {
        const int j = (r - 1) * n.NSTR + c;
        double sumfd = 0;
        for (int i = 1; i <= n.ntw; ++i) sumfd += m.flt.FD(j, i);
        v.emplace_back(sumfd);
      }
      log.chk(io::fmt("(I5,91F7.3)", v));
    }
  }
}

// Check file: position in time, slips, moments and rakes of every sub-fault.
void srclst(const Model& m, Log& log, double pi2) {
  const Iflt& n = m.iflt;
  const Flt& f = m.flt;
  std::vector<io::FVal> fd, mo, rk;
  for (int r = 1; r <= n.NDIP; ++r) {
    for (int c = 1; c <= n.NSTR; ++c) {
      const int j = (r - 1) * n.NSTR + c;
      log.chk(
          io::fmt("(/,'   Source Number   =',I4,' (',I2,',',I2,'), Rtime (s)=',F8.4,"
                  "', Delay (s)=',F8.4)",
                  {j, r, c, hypdst(m, r, c) / f.Vr, m.rantime.trand(j)}));
      fd.clear();
      mo.clear();
      rk.clear();
      for (int i = 1; i <= n.ntw; ++i) {
        fd.emplace_back(f.FD(j, i));
        mo.emplace_back(f.smom(j, i));
        rk.emplace_back(f.rak(j, i) * 360.0 / pi2);
      }
      log.chk(io::fmt("('   Dislocation for Each Time Windows (m)=')"));
      log.chk(io::fmt("(10E11.4)", fd));
      log.chk(io::fmt("('   Seismic Moment (N-m)=')"));
      log.chk(io::fmt("(10E11.4)", mo));
      log.chk(io::fmt("('   Rake Ang. for Each Time Windows (deg)=')"));
      log.chk(io::fmt("(10F7.1)", rk));
    }
  }
}

}  // namespace

int hyposf(const Model& m) {
  double best = 999999999999999.0;
  int jhyp = 1;
  for (int r = 1; r <= m.iflt.NDIP; ++r) {
    for (int c = 1; c <= m.iflt.NSTR; ++c) {
      const double d = hypdst(m, r, c);
      if (d < best) {
        best = d;
        jhyp = (r - 1) * m.iflt.NSTR + c;
      }
    }
  }
  return jhyp;
}

void fltmdl(Model& m, Log& log, FaultInput& in, double pi2) {
  const Iflt& n = m.iflt;
  const int jhyp = hyposf(m);
  rndlay(m, jhyp, in);
  std::vector<double> mu(static_cast<std::size_t>(n.NDIP) + 1);
  for (int r = 1; r <= n.NDIP; ++r) {
    int l = 0;
    double zl = 0;
    layer_of(m.strc, rowdep(m.flt, r), l, zl);
    mu[r] = m.strc.ro(l) * m.strc.vs(l) * m.strc.vs(l);
  }
  double avg = 0;
  slpmom(m, mu, m.dtntsm.sm0, avg);
  const double mw = (std::log10(m.dtntsm.sm0) - 16.1) / 1.5;
  const double mj = (std::log10(m.dtntsm.sm0) - 17.72) / 1.17;
  fltsum(m, log, in, avg, mw, mj);
  slptab(m, log);
  srclst(m, log, pi2);
}

}  // namespace rudav
