// The description file of a result file, in JSON.
#include "driver/description.hpp"

#include <nlohmann/json.hpp>

#include "core/errors.hpp"
#include "io/checksum.hpp"
#include "io/whole_file.hpp"

namespace rudav {

namespace {

using json = nlohmann::ordered_json;  // keys stay in the order written

// The name of an integrand combination.
const char* combination_name(int icomb) {
  // The numbers are those that --integrand maps its names to. Any value other than 1 or 2 reads as
  // "regular", including the default 0.
  return icomb == 1 ? "dynamic" : icomb == 2 ? "static" : "regular";
}

// A point as {"x", "y", "z"}.
json xyz(const Xyz& p) {
  // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
  return {{"x", p.x}, {"y", p.y}, {"z", p.z}};
}

// The answers as used by the run: an answer the run never asked for shows its default.
json answers_json(const Answers& a, bool legacy_spectra, bool causal_q, bool uniform) {
  // The skip answers are inverted into "computed" flags, so an unset iskips counts as 0 and is
  // written as "static": true.
  json j = {{"static", a.iskips.value_or(0) == 0},
            {"dynamic", a.iskipd.value_or(0) == 0},
            {"integrand", combination_name(a.icomb.value_or(0))},
            {"point_sources", a.nsgauss.value_or(0) != 0},
            {"gauss", a.igs.value_or(0) != 0 ? "wavelength" : "fixed"},
            {"static_gauss", a.ivgauss.value_or(0) != 0 ? "fixed" : "variable"},
            {"legacy_spectra", legacy_spectra},
            {"causal_q", causal_q},
            {"uniform_wavenumbers", uniform}};
  // Written only when the dump was switched on and has a point, so a reader must expect these keys
  // to be absent.
  if (a.iouts.value_or(0) == 1 && a.sot) j["static_integrands"] = xyz(*a.sot);
  if (a.ioutd.value_or(0) == 1 && a.dot) {
    j["dynamic_integrands"] = xyz(*a.dot);
    if (a.ofreq) j["integrand_frequency"] = *a.ofreq;
  }
  return j;
}

}  // namespace

std::string description(const Model& m, const Answers& answers, const std::string& input_file,
                        const std::filesystem::path& result, std::string_view bytes,
                        const Stations* stations, const Mat1<double>* ust) {
  json points = json::array();
  for (int i = 1; i <= m.obs.NOB; ++i) {
    json p = {{"number", i},
              {"label", m.obs.lob(i)},
              {"x", m.obs.xob(i)},
              {"y", m.obs.yob(i)},
              {"z", m.obs.zob(i)}};
    if (stations != nullptr) {
      // Points count from 1 but the list from 0, so point 1 takes entry 0. The list must hold a
      // station for each of the NOB points, in the same order.
      const NamedStation& s = stations->list[static_cast<std::size_t>(i - 1)];
      p["network"] = s.network;
      p["station"] = s.station;
      p["latitude"] = s.latitude;
      p["longitude"] = s.longitude;
    }
    // The table is indexed by component first (1 to 3 for x, y, z) and then by point.
    if (ust != nullptr) p["static_displacement"] = xyz({(*ust)(1, i), (*ust)(2, i), (*ust)(3, i)});
    points.push_back(p);
  }
  json hypo = xyz({m.hypo.xhyp, m.hypo.yhyp, m.hypo.zhyp});
  if (stations != nullptr) {
    // The hypocentre is known only in model metres, so it is projected back to degrees about the
    // same origin that the stations refer to.
    const auto [lat, lon] =
        Projection(stations->latitude, stations->longitude).to_geographic(m.hypo.xhyp, m.hypo.yhyp);
    hypo["latitude"] = lat;
    hypo["longitude"] = lon;
  }
  // Size and checksum come from the bytes handed in, not from the file on disk, so the caller must
  // pass exactly what it wrote to the result. Only the file name is recorded, without its folder.
  json j = {{"format", "rudav-description"},
            {"format_version", 1},
            {"program", "rudav"},
            {"version", RUDAV_VERSION},
            {"result_file", result.filename().string()},
            {"result_bytes", bytes.size()},
            {"result_fnv1a64", io::fnv1a64_hex(bytes)},
            {"input_file", input_file},
            {"dOM", m.freqf.dOM},
            {"omi", m.freqf.omi},
            {"nom1", m.freqf.nom1},
            {"NOM", m.freqf.NOM},
            {"isgn", m.sign.isgn == 1 ? 1 : 0},  // only 1 conjugates the spectra
            {"dt", m.dtntsm.dt},
            {"nt", m.ntime.nt},
            {"tmin", m.dtntsm.tmin},
            {"hypocentre", hypo},
            {"points", points},
            {"answers", answers_json(answers, m.legacy_spectra, m.causal_q, m.intg.uniform)}};
  if (stations != nullptr)
    j["origin"] = {{"latitude", stations->latitude},
                   {"longitude", stations->longitude},
                   {"projection", "azimuthal equidistant, WGS84 (PROJ); x north, y east"},
                   {"station_file", stations->file.string()}};
  // dump throws when a string is not valid UTF-8, so labels, station names and paths have to be.
  return j.dump(2) + "\n";
}

void write_description(const Model& m, const Answers& answers, const std::string& input_file,
                       const std::filesystem::path& result, std::string_view bytes,
                       const Stations* stations, const Mat1<double>* ust) {
  std::filesystem::path path = result;
  // "a.csv" gets "a.json" in the same folder, so two results that differ only in extension would
  // share one description file.
  path.replace_extension(".json");
  // The text is formed before the file is touched, so an exception while building it leaves an
  // existing description as it was.
  const std::string text = description(m, answers, input_file, result, bytes, stations, ust);
  io::write_whole_file(path, "description file", [&](std::ostream& out) { out << text; });
}

}  // namespace rudav
