// The run's exact values from the description file, the input data file or the header.
#include "description.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "input/indat.hpp"
#include "io/checksum.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"

namespace rudav::timeh {

namespace {

using nlohmann::json;

// The header prints dOM as F10.6 and omi as F10.7: values within half a last digit match.
bool header_match(double exact, double printed, double half) {
  // A worked case: 2*pi/64 = 0.09817477 is printed as 0.098175, a difference of 2.3e-7, and passes
  // with half = 5e-7. The factor 1 + 1e-9 lets an exact tie through despite binary rounding.
  return std::fabs(exact - printed) <= half * (1 + 1e-9);
}

// The member `key` of object `j`, which must be a number; `file` names the description.
double number(const json& j, const char* key, const std::string& file) {
  // On a value that is not an object, find gives end(), so a wrongly typed parent is reported as a
  // missing member. The end() test must come first because the iterator is dereferenced after it.
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>()))
    throw InputError(file, 0, std::string("expected a number for \"") + key + "\"");
  return it->get<double>();
}

// The member `key` of object `j`, which must be an integer.
long long integer(const json& j, const char* key, const std::string& file) {
  const auto it = j.find(key);
  // A value written as 1.0 or 1e3 is stored as floating point and is refused here, even though it
  // is whole.
  if (it == j.end() || !it->is_number_integer())
    throw InputError(file, 0, std::string("expected an integer for \"") + key + "\"");
  return it->get<long long>();
}

// The member `key` of object `j`, which must be a string.
std::string text(const json& j, const char* key, const std::string& file) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string())
    throw InputError(file, 0, std::string("expected a text for \"") + key + "\"");
  return it->get<std::string>();
}

// The member `key` of object `j`, which must be an object (or an array when `array`).
const json& member(const json& j, const char* key, const std::string& file, bool array) {
  const auto it = j.find(key);
  if (it == j.end() || (array ? !it->is_array() : !it->is_object()))
    throw InputError(
        file, 0,
        std::string("expected ") + (array ? "an array" : "an object") + " for \"" + key + "\"");
  // The reference points into j, so the parsed document must outlive its use; rddesc keeps it in a
  // local until it returns.
  return *it;
}

// Parses the description text; a syntax error names its line, a number beyond the range of a
// double the file.
json parse(const std::string& t, const std::string& file) {
  try {
    return json::parse(t);
  } catch (const json::parse_error& e) {
    const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, t.size());
    const int line =
        1 + static_cast<int>(std::count(t.begin(), t.begin() + static_cast<long>(at), '\n'));
    throw InputError(file, line, "not a readable JSON description file");
  } catch (const json::exception&) {
    throw InputError(file, 0, "not a readable JSON description file: a number out of range");
  }
}

}  // namespace

RunInfo rddesc(const std::filesystem::path& path, const std::filesystem::path& result,
               std::string_view bytes, const Dxyz& d) {
  // Reads the JSON object, ties it to the result file, then takes its values.
  const std::string file = path.string(), res = result.string();
  const json j = parse(slurp(path, "description file", kMaxDescriptionBytes), file);
  // The format is looked at only as text: a "format" of another type is not a description.
  const auto format = j.is_object() ? j.find("format") : j.end();
  if (format == j.end() || !format->is_string() || *format != "rudav-description")
    throw InputError(file, 0, "not a rudav description file (\"format\": \"rudav-description\")");
  if (integer(j, "format_version", file) != 1)
    throw InputError(file, 0,
                     "format_version " + std::to_string(integer(j, "format_version", file)) +
                         " is not the version 1 this rudav-time reads");
  const long long size = integer(j, "result_bytes", file);
  if (size != static_cast<long long>(bytes.size()))
    throw InputError(file, 0,
                     "does not belong to the result file " + res + ": it describes a file of " +
                         std::to_string(size) + " bytes, " + res + " has " +
                         std::to_string(bytes.size()));
  if (text(j, "result_fnv1a64", file) != io::fnv1a64_hex(bytes))
    throw InputError(file, 0,
                     "does not belong to the result file " + res +
                         ": the checksum differs (the result file was changed after the run, "
                         "or the description is of another run)");
  RunInfo r;
  r.source = file;
  r.dOM = number(j, "dOM", file);
  r.omi = number(j, "omi", file);
  const long long isgn = integer(j, "isgn", file);
  r.dt = number(j, "dt", file);
  const long long nt = integer(j, "nt", file);
  const json& pts = member(j, "points", file, true);
  std::string differs;
  if (integer(j, "nom1", file) != d.nom1) differs = "nom1";
  if (integer(j, "NOM", file) != d.NOM) differs = "NOM";
  if (!header_match(r.dOM, d.dOM, 5e-7)) differs = "dOM";
  if (!header_match(r.omi, d.omi, 5e-8)) differs = "omi";
  if (static_cast<long long>(pts.size()) != d.NOB) differs = "the number of points (NOB)";
  if (!differs.empty())
    throw InputError(
        file, 0,
        "does not match the header of the result file " + res + ": " + differs + " differs");
  if (isgn != 0 && isgn != 1) throw InputError(file, 0, "isgn must be 0 or 1");
  r.isgn = static_cast<int>(isgn);
  if (!(r.dt > 0) || nt < 1 || nt > 1 << 30 ||
      std::fabs(2 * std::numbers::pi / (static_cast<double>(nt) * r.dt) - r.dOM) > 1e-9 * r.dOM)
    throw InputError(file, 0, "dt and nt must be positive with 2*pi/(nt*dt) = dOM");
  // The samples nt must hold the result's frequencies up to NOM below their Nyquist number.
  if (d.NOM > nt / 2)
    throw InputError(file, 0,
                     "\"nt\": " + std::to_string(nt) + " samples cannot hold the result's " +
                         std::to_string(d.NOM) +
                         " frequencies (at most nt/2 = " + std::to_string(nt / 2) + ")");
  const json& h = member(j, "hypocentre", file, false);
  r.hypo = {number(h, "x", file), number(h, "y", file), number(h, "z", file)};
  if (h.contains("latitude")) {
    r.evla = number(h, "latitude", file);
    r.evlo = number(h, "longitude", file);
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    const json& p = pts[i];
    if (!p.is_object() || integer(p, "number", file) != static_cast<long long>(i + 1))
      throw InputError(
          file, 0,
          "point " + std::to_string(i + 1) + " must have \"number\": " + std::to_string(i + 1));
    const long long label = integer(p, "label", file);
    if (label < std::numeric_limits<int>::min() || label > std::numeric_limits<int>::max())
      throw InputError(file, 0, "the label of point " + std::to_string(i + 1) + " is too large");
    Station s;
    s.label = static_cast<int>(label);
    s.x = number(p, "x", file);
    s.y = number(p, "y", file);
    s.z = number(p, "z", file);
    if (p.contains("station")) {  // a station of a station file
      s.network = p.contains("network") ? text(p, "network", file) : "";
      s.station = text(p, "station", file);
      s.latitude = number(p, "latitude", file);
      s.longitude = number(p, "longitude", file);
    }
    if (p.contains("static_displacement")) {
      const json& u = member(p, "static_displacement", file, false);
      s.has_static = true;
      s.ust = {number(u, "x", file), number(u, "y", file), number(u, "z", file)};
    }
    r.stations.push_back(s);
  }
  r.located = true;
  return r;
}

RunInfo rdinput(const std::filesystem::path& path, const std::filesystem::path& result,
                const Dxyz& d) {
  // Reads the records quietly, compares the frequency grid and takes the points.
  auto m = std::make_unique<Model>();
  std::ifstream file(path);
  if (!file) throw InputError(path.string(), 0, "the input data file cannot be opened");
  std::ostringstream sink1, sink2;
  Log quiet(sink1, sink2);
  io::RecordReader rd(file, path.string());
  try {
    indat_records(*m, quiet, rd);
  } catch (const RunStop&) {
    throw InputError(path.string(), 0, "the input data file exceeds a capacity of the program");
  }
  const Freqf& f = m->freqf;
  if (m->obs.NOB != d.NOB || f.NOM != d.NOM || !header_match(f.dOM, d.dOM, 5e-7) ||
      !header_match(f.omi, d.omi, 5e-8))
    throw InputError(path.string(), 0,
                     "the input data file does not match the result file " + result.string() +
                         " (NOB, NOM, dOM or omi differ)");
  RunInfo r;
  r.source = path.string();
  r.dOM = f.dOM;
  r.omi = f.omi;
  r.isgn = m->sign.isgn;
  r.dt = m->dtntsm.dt;
  r.hypo = {m->hypo.xhyp, m->hypo.yhyp, m->hypo.zhyp};
  for (int i = 1; i <= m->obs.NOB; ++i) {
    Station st;
    st.label = i;
    st.x = m->obs.xob(i);
    st.y = m->obs.yob(i);
    st.z = m->obs.zob(i);
    r.stations.push_back(st);
  }
  r.located = true;
  return r;
}

// The fallback with rounded values: 0.098175 for 2*pi/64 gives a period of 63.99985 instead of 64.
// The caller supplies isgn, and the time step, hypocentre, stations and located flag keep their
// defaults.
RunInfo fromheader(const Dxyz& d, int isgn) {
  RunInfo r;
  r.source = "the rounded header";
  r.dOM = d.dOM;
  r.omi = d.omi;
  r.isgn = isgn;
  return r;
}

void chkinput(const RunInfo& in, const RunInfo& desc, const std::filesystem::path& input) {
  // The same grid, sign convention, sampling and points, to rounding.
  auto near = [](double a, double b) {
    // Absolute below magnitude 1 and relative above it: b = 0.098 allows 1e-9, b = 2000 allows
    // 2e-6.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
  };
  // The station counts are compared first, so the loop below can index both lists with the same i.
  bool same = near(in.dOM, desc.dOM) && near(in.omi, desc.omi) && in.isgn == desc.isgn &&
              in.stations.size() == desc.stations.size();
  for (size_t i = 0; same && i < in.stations.size(); ++i) {
    const Station &a = in.stations[i], &b = desc.stations[i];
    // Labels are left out because rdinput sets them to the index while a description may carry
    // others. The first mismatch ends the loop.
    same = near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
  }
  if (!same)
    throw InputError(input.string(), 0,
                     "the input data file does not belong to the run of " + desc.source +
                         " (dOM, omi, isgn or the points differ)");
}

}  // namespace rudav::timeh
