// Station files and their projection into the model.
#include "input/stations.hpp"

#include <proj.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/capacities.hpp"
#include "core/errors.hpp"
#include "core/library.hpp"
#include "io/fixed_format.hpp"
#include "io/record_reader.hpp"

namespace rudav {

namespace {

// The fields of a station line, split at '|', commas and blanks.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  // The mode is chosen per line. With a bar, empty fields are kept so that later ones hold their
  // position: "A|B||5" has four fields. Without one, runs of separators collapse and "A, B" has
  // two.
  bool bar = line.find('|') != std::string::npos;  // FDSN lists: '|' alone separates
  for (char c : line) {
    const bool sep = bar ? c == '|' : (c == ',' || c == ' ' || c == '\t');
    if (!sep) {
      cur += c;
      continue;
    }
    if (bar || !cur.empty()) f.push_back(cur);
    cur.clear();
  }
  // The last field has no separator after it. In bar mode it is added even when empty, so "A|B|"
  // gives three fields.
  if (!cur.empty() || bar) f.push_back(cur);
  // Trimming also removes the carriage return left by Windows line ends; a field of blanks alone
  // becomes empty.
  for (std::string& s : f) {
    const auto b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
  }
  return f;
}

// A number field of a station line; `what` names it in the error.
double number(const std::string& s, const std::string& file, long line, const char* what) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole field must be used up, so "12.5m" fails. The finite test rejects "nan", "inf" and
  // overflows such as "1e999", which strtod accepts.
  if (s.empty() || *end != '\0' || !std::isfinite(v))
    throw InputError(file, line,
                     std::string("expected a number for the ") + what + ", found \"" + s + "\"");
  return v;
}

// The PROJ functions the projection calls, loaded from the library when the first station file
// is placed (runs without one do not load PROJ).
struct ProjApi {
  // Taking the types from proj.h keeps the signatures in step with the header, and decltype
  // creates no link-time reference to the functions.
  decltype(&::proj_context_create) context_create;
  decltype(&::proj_context_destroy) context_destroy;
  decltype(&::proj_create) create;
  decltype(&::proj_destroy) destroy;
  decltype(&::proj_trans) trans;
  decltype(&::proj_coord) coord;
  decltype(&::proj_torad) torad;
  decltype(&::proj_todeg) todeg;
};

// The table, filled on the first call; throws LibraryError when PROJ cannot be loaded.
const ProjApi& proj() {
  static const ProjApi table = [] {
    // Static, so that the library object outlives this lambda and the pointers taken from it. If
    // loading throws, the table stays uninitialised and the next call tries again.
    static const Library lib(RUDAV_PROJ_LIBRARY);
    ProjApi t;
    t.context_create = lib.get<decltype(t.context_create)>("proj_context_create");
    t.context_destroy = lib.get<decltype(t.context_destroy)>("proj_context_destroy");
    t.create = lib.get<decltype(t.create)>("proj_create");
    t.destroy = lib.get<decltype(t.destroy)>("proj_destroy");
    t.trans = lib.get<decltype(t.trans)>("proj_trans");
    t.coord = lib.get<decltype(t.coord)>("proj_coord");
    t.torad = lib.get<decltype(t.torad)>("proj_torad");
    t.todeg = lib.get<decltype(t.todeg)>("proj_todeg");
    return t;
  }();
  return table;
}

}  // namespace

Projection::Projection(double lat0, double lon0) {
  const ProjApi* p = nullptr;
  try {
    p = &proj();
  } catch (const LibraryError& e) {
    throw InputError("--origin", 0, std::string("placing stations needs PROJ: ") + e.what());
  }
  ctx_ = p->context_create();
  char def[160];
  // "%.12g" writes at most 19 characters, so the definition fits the buffer for whatever origin is
  // given.
  std::snprintf(def, sizeof def, "+proj=aeqd +lat_0=%.12g +lon_0=%.12g +ellps=WGS84 +units=m", lat0,
                lon0);
  pj_ = p->create(static_cast<PJ_CONTEXT*>(ctx_), def);
  if (pj_ == nullptr) {
    // The destructor does not run when a constructor throws, so the context must be released here.
    p->context_destroy(static_cast<PJ_CONTEXT*>(ctx_));
    throw InputError("--origin", 0, "PROJ cannot make the projection about this origin");
  }
}

Projection::~Projection() {
  // The projection was created in the context, so it goes first.
  proj().destroy(static_cast<PJ*>(pj_));
  proj().context_destroy(static_cast<PJ_CONTEXT*>(ctx_));
}

std::pair<double, double> Projection::to_model(double lat, double lon) const {
  const ProjApi& p = proj();
  // PROJ takes longitude before latitude here, in radians. The origin maps to (0, 0), and a point
  // due north of it gets a positive x and a y near 0.
  const PJ_COORD c =
      p.trans(static_cast<PJ*>(pj_), PJ_FWD, p.coord(p.torad(lon), p.torad(lat), 0, 0));
  return {c.xy.y, c.xy.x};  // northing is the model's x, easting its y
}

std::pair<double, double> Projection::to_geographic(double x, double y) const {
  const ProjApi& p = proj();
  // The inverse call takes easting first, hence y before x; the angles come back in radians.
  const PJ_COORD c = p.trans(static_cast<PJ*>(pj_), PJ_INV, p.coord(y, x, 0, 0));
  return {p.todeg(c.lp.phi), p.todeg(c.lp.lam)};
}

Stations read_stations(const std::filesystem::path& file, double lat0, double lon0) {
  // Line by line: codes, position and depth, then the projection.
  const std::string name = file.string();
  io::refuse_folder(file, name, "a station file");
  std::ifstream in(file);
  if (!in) throw InputError(name, 0, "the station file cannot be opened (does it exist?)");
  Stations s;
  s.file = file;
  s.latitude = lat0;
  s.longitude = lon0;
  // Made once, before the first line is read, so a bad origin is reported ahead of bad lines. The
  // name hides the function proj() in this scope.
  const Projection proj(lat0, lon0);
  long n = 0;
  for (std::string line; std::getline(in, line);) {
    // Skipped lines count too, so the number in a message matches the line in the file.
    ++n;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::vector<std::string> f = split(line);
    // The size test comes first so that f[0] and f[1] exist. Fields after the fifth are ignored.
    if (f.size() < 5 || f[0].empty() || f[1].empty())
      throw InputError(name, n,
                       "expected network, station, latitude, longitude, depth (m), separated by "
                       "'|', commas or blanks");
    // Braces evaluate left to right, so the first bad number is the one reported. x and y stay 0
    // until the projection below.
    NamedStation st{f[0], f[1], number(f[2], name, n, "latitude"),
                    number(f[3], name, n, "longitude"), number(f[4], name, n, "depth (m)")};
    if (std::fabs(st.latitude) > 90 || std::fabs(st.longitude) > 360)
      throw InputError(name, n,
                       "the latitude must lie within -90 to 90 and the longitude within "
                       "-360 to 360 degrees");
    if (st.depth < 0)
      throw InputError(name, n,
                       "the depth must not be negative (positive downwards, 0 the surface)");
    if (f[0].size() > 8 || f[1].size() > 8)
      throw InputError(name, n, "network and station codes have at most 8 characters");
    std::tie(st.x, st.y) = proj.to_model(st.latitude, st.longitude);
    s.list.push_back(st);
    // Tested after adding, so exactly kMaxPoints stations pass and the next one stops the reading
    // at its own line.
    if (s.list.size() > static_cast<std::size_t>(kMaxPoints))
      throw InputError(name, n, "at most " + std::to_string(kMaxPoints) + " stations");
  }
  if (s.list.empty()) throw InputError(name, n, "the station file holds no station");
  return s;
}

// Has to run after the input data file is read, which would otherwise overwrite these points. Old
// entries beyond the new NOB are not cleared; loops end at NOB.
void place_stations(Model& m, Log& log, const Stations& s) {
  Obs& o = m.obs;
  o.NOB = static_cast<int>(s.list.size());
  log.chk(io::fmt("(/,' OBSERVATION POINTS FROM THE STATION FILE, IN PLACE OF THOSE ABOVE:',I6)",
                  {o.NOB}));
  log.chk(" " + s.file.string() + ", origin (latitude, longitude) = " + std::to_string(s.latitude) +
          ", " + std::to_string(s.longitude));
  for (int i = 1; i <= o.NOB; ++i) {
    // The model's arrays count from 1, the list from 0.
    const NamedStation& st = s.list[static_cast<std::size_t>(i - 1)];
    o.lob(i) = i;
    o.xob(i) = st.x;
    o.yob(i) = st.y;
    o.zob(i) = st.depth;
    log.chk(io::fmt("('   OB NUM.=',I5,',     (X,Y,Z) =',3F12.4)", {i, st.x, st.y, st.depth}) +
            "  " + st.network + "." + st.station);
  }
}

}  // namespace rudav
