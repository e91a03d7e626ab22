// rudav-scenario: the spectra of a slip model from a response store of rudav, without a
// wavenumber integral.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/capacities.hpp"
#include "store/scenario.hpp"

// Turns the command line into one ScenarioOptions and hands it to scenario_run, whose result
// becomes the exit status. The options are bound by reference to o and origin, so parsing fills
// them in place. Defaults therefore have to be set before the parse, and the origin can be copied
// into o only after it.
int main(int argc, char** argv) {
  CLI::App app(
      "rudav-scenario writes the quendal.dxyz and quendal.json that rudav would write for the "
      "slip model SLIP (an input data file of rudav: slip, rakes, time windows, slip velocity "
      "function, hypocentre, rupture velocity, random delays), from the responses to unit slip "
      "in STORE (made by rudav INPUT --store DIR), without a wavenumber integral. SLIP's "
      "medium, fault geometry, Gauss points, frequency grid and stations must be the store's.",
      "rudav-scenario");
  rudav::store::ScenarioOptions o;
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1 and
  // caps large machines at kMaxThreads, the same range --threads accepts.
  o.threads =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, rudav::kMaxThreads);
  std::vector<double> origin;
  app.add_option("STORE", o.store, "the response store: the folder given to --store, or its file")
      ->required();
  app.add_option("SLIP", o.slip, "the slip model: an input data file")->required();
  app.add_option("--slip-table", o.table,
                 "slips, rakes and extra rupture delays of every sub-fault, replacing SLIP's: a "
                 "title line, then per sub-fault: number, the slips (m) and rakes (deg) of its "
                 "windows, the delay (s)")
      ->type_name("FILE");
  auto* sf = app.add_option("--stations", o.stations,
                            "the station file of the store's run (as rudav takes it), in place "
                            "of SLIP's observation points; needs --origin")
                 ->type_name("FILE");
  auto* og = app.add_option("--origin", origin,
                            "geographic position (degrees) of the model's x = y = 0, as given to "
                            "rudav")
                 ->expected(2)
                 ->delimiter(',')
                 ->type_name("LAT,LON");
  // Each option requires the other, so giving just one of the two is a parse error.
  sf->needs(og);
  og->needs(sf);
  app.add_option("--out", o.out, "the folder of the result files (default: the current one)")
      ->type_name("DIR");
  app.add_option("--threads", o.threads, "threads (default: all cores)")
      ->check(CLI::Range(1, rudav::kMaxThreads))
      ->type_name("N");
  app.set_version_flag("--version", std::string("rudav-scenario ") + RUDAV_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing, with exit code 0, and app.exit prints
    // their text. Other parse errors return 1 in place of CLI11's own codes.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::cerr << "rudav-scenario: " << e.what() << " (rudav-scenario --help lists the options)\n";
    return 1;
  }
  // Empty means --origin was not given. Otherwise expected(2) has ensured both values: 35.5,139.2
  // gives latitude 35.5 and longitude 139.2.
  if (!origin.empty()) {
    o.origin_lat = origin[0];
    o.origin_lon = origin[1];
  }
  return rudav::store::scenario_run(o, std::cerr);
}
