// Input reader: validation of unsupported input, limits at their boundaries, label warnings,
// slip patterns, free-form records and the derived settings.
#include "input/indat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "core/errors.hpp"
#include "input/deck.hpp"
#include "input/indat_parts.hpp"
#include "input/rayleigh.hpp"
#include "io/record_reader.hpp"

namespace rudav {
namespace {

using testing::Deck;
using testing::line_of;
using testing::lines_of;

// Output of one read of a deck.
struct Read {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  std::ostringstream con, chk;
};

// Reads deck text named "deck.csv" into r.
void read_text(const std::string& text, Read& r) {
  Log log(r.con, r.chk);
  std::istringstream in(text);
  io::RecordReader rd(in, "deck.csv");
  indat_records(*r.m, log, rd);
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

struct BadCase {
  const char* name;
  std::function<void(Deck&)> change;
  const char* record_header;  // the header line just before the offending record
  const char* says;           // a piece of the message naming the field
};

// Input the reader rejects: each error names the field and the line of its record.
TEST(Indat, RejectsUnsupportedInputAtItsLine) {
  const BadCase cases[] = {
      {"nt 0", [](Deck& d) { d.nt = 0; }, "Time step, samples", "nt"},
      {"dt 0", [](Deck& d) { d.dt = 0; }, "Time step, samples", "time step dt"},
      {"tmin 0", [](Deck& d) { d.tmin = 0; }, "Minimum period, omi", "tmin"},
      {"NL 0", [](Deck& d) { d.NL = 0; }, "NL, ifutt, fref", "NL"},
      {"NL -3", [](Deck& d) { d.NL = -3; }, "NL, ifutt, fref", "NL"},
      {"vs = vp", [](Deck& d) { d.layers = {{.vp = 3464}}; }, "Layer, ro", "smaller than"},
      {"vs > vp", [](Deck& d) { d.layers = {{.vp = 3000}}; }, "Layer, ro", "vs must be smaller"},
      {"vs 0", [](Deck& d) { d.layers = {{.vs = 0}}; }, "Layer, ro", "vs must be positive"},
      {"vp 0", [](Deck& d) { d.layers = {{.vp = 0, .vs = 0}}; }, "Layer, ro", "vp must"},
      {"density 0", [](Deck& d) { d.layers = {{.ro = 0}}; }, "Layer, ro", "density"},
      {"Qp 0", [](Deck& d) { d.layers = {{.qp = 0}}; }, "Layer, ro", "Qp must be positive"},
      {"Qs -50", [](Deck& d) { d.layers = {{.qs = -50}}; }, "Layer, ro", "Qs must be positive"},
      {"thickness -1", [](Deck& d) { d.NL = 2, d.layers = {{.thk = -1}}; }, "Layer, ro",
       "layer 1: the thickness"},
      {"fref 0, constant Q", [](Deck& d) { d.ifutt = 1, d.fref = 0; }, "NL, ifutt, fref", "fref"},
      {"NSTR 0", [](Deck& d) { d.NSTR = 0; }, "Length, width", "NSTR"},
      {"NSTR -1", [](Deck& d) { d.NSTR = -1, d.NDIP = -8000; }, "Length, width", "NSTR"},
      {"NDIP 0", [](Deck& d) { d.NDIP = 0; }, "Length, width", "NDIP"},
      {"ngauss 0", [](Deck& d) { d.ngauss = 0; }, "Length, width", "ngauss"},
      {"Vr 0", [](Deck& d) { d.Vr = 0; }, "tdelay, strike", "Vr"},
      {"row above surface", [](Deck& d) { d.zorg = 1000; }, "Origin", "above the free surface"},
      {"ntw 0", [](Deck& d) { d.ntw = 0; }, "ntw, dtw", "ntw"},
      {"type 7", [](Deck& d) { d.ISVFunc = 7; }, "ntw, dtw", "no definition"},
      {"type 8", [](Deck& d) { d.ISVFunc = 8; }, "ntw, dtw", "ISVFunc must be 0 to 6"},
      {"type -1", [](Deck& d) { d.ISVFunc = -1; }, "ntw, dtw", "ISVFunc must be 0 to 6"},
      {"pattern 0", [](Deck& d) { d.ipat = 0; }, "Pattern", "ipat"},
      {"pattern 4", [](Deck& d) { d.ipat = 4; }, "Pattern", "ipat"},
      {"wkr1 0", [](Deck& d) { d.wkr1 = 0; }, "wkr1, nint1", "wkr1"},
      {"nint1 0", [](Deck& d) { d.nint1 = 0; }, "wkr1, nint1", "nint1"},
      {"wki1 -20", [](Deck& d) { d.wki1 = -20; }, "wki1, nint2", "wki1"},
      {"nint2 0", [](Deck& d) { d.nint2 = 0; }, "wki1, nint2", "nint2"},
      {"N1 0", [](Deck& d) { d.N1 = 0; }, "N1", "N1"},
      {"N2 0", [](Deck& d) { d.N2 = 0; }, "N2", "N2"},
      {"cfac 0", [](Deck& d) { d.cfac = 0; }, "cfac", "cfac"},
      {"NOB 0", [](Deck& d) { d.NOB = 0; }, "NOB", "NOB"},
      {"point above surface", [](Deck& d) { d.depth = [](int p) { return p == 1 ? -0.5 : 0; }; },
       "Point, x", "observation point 1: the depth"},
      // Values that cannot be physical, and geometry beyond the bounds that keep the work finite.
      {"omi -1", [](Deck& d) { d.omi = -1; }, "Minimum period, omi", "omi must be positive"},
      {"omi 0", [](Deck& d) { d.omi = 0; }, "Minimum period, omi", "omi must be positive"},
      {"length -1", [](Deck& d) { d.length = -1; }, "Length, width", "length must be positive"},
      {"length 0", [](Deck& d) { d.length = 0; }, "Length, width", "length must be positive"},
      {"width 0", [](Deck& d) { d.width = 0; }, "Length, width", "width must be positive"},
      {"length 1e40", [](Deck& d) { d.length = 1e40; }, "Length, width",
       "length must be at most 2000000 m"},
      {"length 2^31", [](Deck& d) { d.length = 2147483648.0; }, "Length, width",
       "length must be at most 2000000 m"},
      {"strike 1e308", [](Deck& d) { d.strike = 1e308; }, "tdelay, strike", "strike must lie"},
      {"hypocentre x 1e308", [](Deck& d) { d.xhyp = 1e308; }, "Hypocentre",
       "the hypocentre: every coordinate must lie within 10000000 m"},
      {"fault origin y -1e308", [](Deck& d) { d.yorg = -1e308; }, "Origin",
       "the fault origin: every coordinate must lie within 10000000 m"},
      {"point depth 1e308", [](Deck& d) { d.depth = [](int p) { return p == 1 ? 1e308 : 0; }; },
       "Point, x", "observation point 1: every coordinate must lie within 10000000 m"},
      {"rise time -0.25", [](Deck& d) { d.rt1 = -0.25; }, "Window, RT1", "time window 1"},
      {"rise time 0", [](Deck& d) { d.rt1 = 0, d.rt2 = 0; }, "Window, RT1",
       "the rise time (their sum) must be positive"},
      {"isgn -1", [](Deck& d) { d.isgn = -1; }, "isgn", "isgn must be 0 or 1, not -1"},
      {"isgn 2", [](Deck& d) { d.isgn = 2; }, "isgn", "isgn must be 0 or 1, not 2"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deck d;
    c.change(d);
    const std::string text = d.text();
    Read r;
    try {
      read_text(text, r);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "deck.csv");
      EXPECT_EQ(e.line(), line_of(text, c.record_header) + 1) << e.what();
      EXPECT_NE(e.expected().find(c.says), std::string::npos) << e.what();
    }
  }
}

struct LimitCase {
  const char* name;
  std::function<void(Deck&)> change;
  std::function<bool(const Model&)> stored;  // the accepted boundary value is in the model
};

// Each limit accepts its boundary value and the run goes on to the end of the file.
TEST(Indat, AcceptsEveryBoundaryValue) {
  const LimitCase cases[] = {
      {"NL 20", [](Deck& d) { d.NL = 20; }, [](const Model& m) { return m.strc.NL == 20; }},
      {"NF 7023", [](Deck& d) { d.NSTR = 7023, d.NDIP = 1; },
       [](const Model& m) { return m.iflt.NF == 7023; }},
      {"ntw 91", [](Deck& d) { d.ntw = 91; }, [](const Model& m) { return m.iflt.ntw == 91; }},
      {"ngauss 6", [](Deck& d) { d.ngauss = 6; },
       [](const Model& m) { return m.iflt.ngauss == 6; }},
      {"NOM+1 8211", [](Deck& d) { d.nt = 8210, d.dt = 1, d.tmin = 1; },
       [](const Model& m) { return m.freqf.NOM == 8210; }},
      {"NOB 91", [](Deck& d) { d.NOB = 91; }, [](const Model& m) { return m.obs.NOB == 91; }},
      {"thickness 0, half-space thickness -1 (not used)",
       [](Deck& d) {
         d.NL = 2, d.layers = {{.thk = 0}, {.thk = -1}};
       },
       [](const Model& m) { return m.strc.thk(1) == 0 && m.strc.thk(2) == -1; }},
      {"constant Q with fref 0.5", [](Deck& d) { d.ifutt = 1, d.fref = 0.5; },
       [](const Model& m) { return m.freqf.ifutt == 1 && m.freqf.fref == 0.5; }},
      {"fault length 2000 km, point 10000 km deep",
       [](Deck& d) { d.length = 2e6, d.depth = [](int p) { return p == 3 ? 1e7 : 0; }; },
       [](const Model& m) { return m.flt.slen == 2e6 / 3 && m.obs.zob(3) == 1e7; }},
      {"points at depth 0 and below",
       [](Deck& d) { d.depth = [](int p) { return 100.0 * (p - 1); }; },
       [](const Model& m) { return m.obs.zob(1) == 0 && m.obs.zob(3) == 200; }},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deck d;
    c.change(d);
    Read r;
    ASSERT_NO_THROW(read_text(d.text(), r));
    EXPECT_TRUE(c.stored(*r.m));
    EXPECT_NE(r.chk.str().find("OB NUM.="), std::string::npos);  // read to the last record
  }
}

// Mismatched labels warn once per record on the console; the values go to their position.
TEST(Indat, LabelMismatchesWarnAndKeepPositions) {
  Deck d;
  d.window_label = [](int i) { return i == 2 ? 7 : i; };
  d.slip_label = [](int j) { return j == 3 || j == 5 ? 0 : j; };
  d.rt1 = 0.125;
  Read r;
  read_text(d.text(), r);
  const std::string con = r.con.str();
  EXPECT_EQ(count(con, " jj.ne.i: RT !!!\n"), 1);
  EXPECT_EQ(count(con, " jj.ne.j: FD !!!\n"), 2);
  EXPECT_EQ(count(con, " jj.ne.j: Rak !!!\n"), 2);
  EXPECT_EQ(r.m->flt.RT(1, 2), 0.125);
  EXPECT_EQ(r.m->flt.FD(3, 1), 0.5);
  EXPECT_EQ(r.m->flt.FD(5, 2), 0.25);
  EXPECT_EQ(count(r.chk.str(), "jj.ne."), 0);
}

// Slips and rakes that differ in every sub-fault and window, so any mix-up shows.
Deck varied_deck(int ipat) {
  Deck d;
  d.ipat = ipat;
  d.NSTR = 4;
  d.NDIP = 3;
  d.length = 4000;
  d.width = 3000;
  d.zorg = 5000;
  d.ntw = 3;
  d.dip = 60;
  d.strike = 30;
  d.dtime = 0.2;
  d.slip = [](int j, int i) { return 0.1 * j + 0.01 * i; };
  d.rake = [](int j, int i) { return 10.0 * j - 25.0 * i; };
  return d;
}

// Pattern 2 (maps per window) gives the model of the same slips given as pattern-1 lists.
TEST(Indat, PatternTwoMatchesPatternOne) {
  Read a, b;
  read_text(varied_deck(1).text(), a);
  read_text(varied_deck(2).text(), b);
  for (int j = 1; j <= 12; ++j) {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(a.m->flt.FD(j, i), b.m->flt.FD(j, i)) << j << " " << i;
      EXPECT_EQ(a.m->flt.rak(j, i), b.m->flt.rak(j, i)) << j << " " << i;
      EXPECT_EQ(a.m->flt.smom(j, i), b.m->flt.smom(j, i)) << j << " " << i;
    }
    EXPECT_EQ(a.m->rantime.trand(j), b.m->rantime.trand(j));
  }
  EXPECT_EQ(a.m->dtntsm.sm0, b.m->dtntsm.sm0);
  // The fault summary and the per-source listing are the same text.
  const std::string ta = a.chk.str(), tb = b.chk.str();
  const auto from = [](const std::string& t) { return t.substr(t.find(" Seismic Fault Data")); };
  EXPECT_EQ(from(ta), from(tb));
}

// The first line of a map is the shallowest row (the highest sub-fault numbers).
TEST(Indat, MapStartsWithTheShallowestRow) {
  Deck d;
  d.ipat = 2;
  d.ntw = 1;
  d.slip = [](int j, int) { return j >= 4 ? 2.0 : 1.0; };
  const std::string text = d.text();
  const int first = line_of(text, "Columns") + 1;
  EXPECT_EQ(lines_of(text)[first - 1], "1, 2, 2, 2");  // the deck writes row NDIP first
  Read r;
  read_text(text, r);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(r.m->flt.FD(j, 1), j >= 4 ? 2.0 : 1.0);
  EXPECT_NE(r.chk.str().find(" Slip Data (m): Time Window No.= 1\n 1 0.200E+01 0.200E+01 0.200E+01"
                             "\n 2 0.100E+01 0.100E+01 0.100E+01\n"),
            std::string::npos);
}

// Map rows wider than the 20 fields of their echo format, and slip-table rows wider than its
// 91 fields, continue on further lines that repeat the row's label.
TEST(Indat, WideRowsContinueTheirEchoLines) {
  Deck d;
  d.ipat = 2;
  d.ntw = 1;
  d.NSTR = 95;
  d.NDIP = 1;
  d.length = 95000;
  d.width = 1000;
  d.xhyp = 500;
  d.slip = [](int j, int) { return j == 21 ? 3.0 : 1.0; };
  Read r;
  read_text(d.text(), r);
  const auto l = lines_of(r.chk.str());
  const auto at = std::find(l.begin(), l.end(), " Slip Data (m): Time Window No.= 1") - l.begin();
  ASSERT_LT(at + 5, static_cast<long>(l.size()));
  std::string ones;
  for (int c = 0; c < 20; ++c) ones += " 0.100E+01";
  EXPECT_EQ(l[at + 1], " 1" + ones);
  EXPECT_EQ(l[at + 2], " 1 0.300E+01" + ones.substr(10));
  EXPECT_EQ(l[at + 5], " 1" + ones.substr(0, 150));
  EXPECT_EQ(l[at + 6], " Rake Angle (deg): Time Window No.= 1");
  const auto tab =
      std::find(l.begin(), l.end(), " Slip distribution summed over time windows") - l.begin();
  EXPECT_EQ(l[tab + 1].size(), 5u + 91 * 7);
  EXPECT_EQ(l[tab + 2], "    1  1.000  1.000  1.000  1.000");
}

// Pattern 3 reads moments and gives back the slips they were made from.
TEST(Indat, PatternThreeGivesBackTheSlips) {
  Read a;
  read_text(varied_deck(1).text(), a);
  Deck d = varied_deck(3);
  const Model* ma = a.m.get();
  d.slip = [ma](int j, int i) { return ma->flt.smom(j, i); };
  Read b;
  read_text(d.text(), b);
  for (int j = 1; j <= 12; ++j) {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(b.m->flt.FD(j, i), a.m->flt.FD(j, i), 1e-14 * a.m->flt.FD(j, i));
      EXPECT_EQ(b.m->flt.smom(j, i), a.m->flt.smom(j, i));
    }
  }
  EXPECT_NE(b.chk.str().find(" Seismic Moment (Nm): Time Window No.= 2"), std::string::npos);
  const auto from = [](const std::string& t) { return t.substr(t.find(" Seismic Fault Data")); };
  EXPECT_EQ(from(a.chk.str()), from(b.chk.str()));
}

// Records may spread over several lines; the rest of a record's last line is ignored.
TEST(Indat, RecordsSpanLinesAndIgnoreTrailingValues) {
  Deck d;
  std::string text = d.text();
  const std::string layer = "1, 2.7000000000000002, 6000, 10000, 0, 3464, 10000, 0, 1000\n";
  const auto p = text.find(layer);
  ASSERT_NE(p, std::string::npos);
  text.replace(p, layer.size(), "1, 2.5, 5000.,\n 200 0.5\n 2800 100, 0.5, 1000 77 junk\n");
  const auto q = text.find("3000, 2000, 3, 2, 2\n");
  ASSERT_NE(q, std::string::npos);
  text.insert(q + 19, ", 99, 98");
  Read r;
  read_text(text, r);
  const Strc& s = r.m->strc;
  EXPECT_EQ(s.ro(1), 2.5);
  EXPECT_EQ(s.vp(1), 5000);
  EXPECT_EQ(s.qp(1), 200);
  EXPECT_EQ(s.fp(1), 0.5);
  EXPECT_EQ(s.vs(1), 2800);
  EXPECT_EQ(s.qs(1), 100);
  EXPECT_EQ(s.fs(1), 0.5);
  EXPECT_EQ(s.thk(1), 1000);
  EXPECT_EQ(r.m->iflt.ngauss, 2);
  EXPECT_EQ(r.m->obs.NOB, 3);
}

// T/tmin = 100.9 gives NOM = 100; the grid step is 2*pi/T.
TEST(Indat, FrequencyGridTruncatesTheRatio) {
  Deck d;
  d.nt = 1009;
  d.dt = 0.1;
  d.tmin = 1.0;
  Read r;
  read_text(d.text(), r);
  EXPECT_EQ(r.m->freqf.NOM, 100);
  EXPECT_EQ(r.m->freqf.nom1, 1);
  EXPECT_DOUBLE_EQ(r.m->freqf.dOM, 2 * M_PI / 100.9);
}

// Velocity bounds: the maxima over all layers, crmin from the upper of two slowest layers.
TEST(Indat, VelocityBoundsTakeTheUpperSlowestLayer) {
  Deck d;
  d.NL = 3;
  d.layers = {{.vp = 5000, .vs = 2500}, {.vp = 4000, .vs = 2000}, {.vp = 4500, .vs = 2000}};
  Read r;
  read_text(d.text(), r);
  EXPECT_EQ(r.m->intg.vpmax, 5000);
  EXPECT_EQ(r.m->intg.vsmax, 2500);
  EXPECT_EQ(r.m->intg.crmin, frhf(4000, 2000));
  EXPECT_NE(frhf(4000, 2000), frhf(4500, 2000));
  EXPECT_EQ(r.m->intg.cfin, frhf(4000, 2000) / 10);
}

// The sign line of the check file for isgn 0, 1 and any other value.
TEST(Indat, SignSwitchEcho) {
  const char* changed = " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED";
  const char* kept = " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED";
  for (int isgn : {0, 1}) {
    Deck d;
    d.isgn = isgn;
    Read r;
    read_text(d.text(), r);
    EXPECT_EQ(r.m->sign.isgn, isgn);
    EXPECT_EQ(count(r.chk.str(), changed), isgn == 1 ? 1 : 0);
    EXPECT_EQ(count(r.chk.str(), kept), isgn == 0 ? 1 : 0);
  }
}

// The point labels are kept beside the positions (they name the stations of the results).
TEST(Indat, PointLabelsAreKept) {
  Deck d;
  d.point_label = [](int p) { return p == 1 ? 101 : p == 2 ? 7 : 42; };
  Read r;
  read_text(d.text(), r);
  EXPECT_EQ(r.m->obs.lob(1), 101);
  EXPECT_EQ(r.m->obs.lob(2), 7);
  EXPECT_EQ(r.m->obs.lob(3), 42);
  EXPECT_EQ(r.m->obs.xob(2), 2000.0);
}

// A missing file is an input error naming it, with nothing written.
TEST(Indat, MissingFileIsAnInputErrorNamingIt) {
  auto m = std::make_unique<Model>();
  std::ostringstream con, chk;
  Log log(con, chk);
  try {
    indat(*m, "no-such-deck.csv", log);
    ADD_FAILURE() << "accepted";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "no-such-deck.csv");
  }
  EXPECT_EQ(con.str(), "");
  EXPECT_EQ(chk.str(), "");
}

}  // namespace
}  // namespace rudav
