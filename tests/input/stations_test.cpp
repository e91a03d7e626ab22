// Station files: the formats of seismological station lists, their placing in the model by the
// azimuthal equidistant projection, and malformed lines named by file and line.
#include "input/stations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "core/errors.hpp"
#include "input/deck.hpp"

namespace rudav {
namespace {

namespace fs = std::filesystem;
constexpr double kDeg = std::numbers::pi / 180;

// The WGS84 meridian arc from latitude a to b (degrees), m, by Simpson's rule on the
// meridian's radius of curvature a(1 - e^2)/(1 - e^2 sin^2 phi)^(3/2).
double meridian_arc(double a, double b) {
  const double A = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  const int n = 2000;
  const double h = (b - a) * kDeg / n;
  double s = 0;
  for (int i = 0; i <= n; ++i) {
    const double phi = a * kDeg + i * h, sn = std::sin(phi);
    const double m = A * (1 - e2) / std::pow(1 - e2 * sn * sn, 1.5);
    s += m * (i == 0 || i == n ? 1 : i % 2 == 1 ? 4 : 2);
  }
  return s * h / 3;
}

TEST(Stations, ListsAreReadAndPlacedAboutTheOrigin) {
  // FDSN-style '|' lines with a '#' header, comma and blank separated lines; a station north
  // of the origin lies at x = the meridian arc, y = 0; one east of it at x ~ 0; every position
  // goes back to its latitude and longitude.
  const fs::path dir = testing::scratch_dir("stations");
  std::ofstream(dir / "st.txt") << "#Network|Station|Latitude|Longitude|Depth\n"
                                   "XX|NRTH|45.2|10.0|0\n"
                                   "\n"
                                   "XX, EAST, 45.0, 10.3, 0\n"
                                   "YY DEEP 44.9 9.8 150\n";
  const Stations s = read_stations(dir / "st.txt", 45.0, 10.0);
  ASSERT_EQ(s.list.size(), 3u);
  EXPECT_EQ(s.list[0].network, "XX");
  EXPECT_EQ(s.list[0].station, "NRTH");
  EXPECT_EQ(s.list[2].station, "DEEP");
  EXPECT_EQ(s.list[2].depth, 150.0);
  EXPECT_NEAR(s.list[0].x, meridian_arc(45.0, 45.2), 1e-3);
  EXPECT_NEAR(s.list[0].y, 0.0, 1e-6);
  EXPECT_GT(s.list[1].y, 23000.0);
  EXPECT_LT(std::fabs(s.list[1].x) / s.list[1].y, 2e-3);  // due east, the parallel bends north
  EXPECT_LT(s.list[2].x, 0.0);
  EXPECT_LT(s.list[2].y, 0.0);
  const Projection p(45.0, 10.0);
  for (const NamedStation& st : s.list) {
    const auto [lat, lon] = p.to_geographic(st.x, st.y);
    EXPECT_NEAR(lat, st.latitude, 1e-10);
    EXPECT_NEAR(lon, st.longitude, 1e-10);
  }
  fs::remove_all(dir);
}

TEST(Stations, MalformedLinesNameTheFileAndLine) {
  const fs::path dir = testing::scratch_dir("stations-bad");
  const struct {
    const char* text;
    int line;
    const char* what;
  } cases[] = {
      {"# header\nXX|A|45|10\n", 2, "expected network, station, latitude, longitude, depth"},
      {"XX,A,north,10,0\n", 1, "expected a number for the latitude, found \"north\""},
      {"XX,A,45,10,0\nXX,B,95,10,0\n", 2, "the latitude must lie within -90 to 90"},
      {"XX,A,45,10,-5\n", 1, "the depth must not be negative"},
      {"XX,TOOLONGNAME,45,10,0\n", 1, "at most 8 characters"},
      {"# nothing\n", 1, "holds no station"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(dir / "st.txt") << c.text;
    try {
      read_stations(dir / "st.txt", 45, 10);
      ADD_FAILURE() << "no input error";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
      EXPECT_NE(e.file().find("st.txt"), std::string::npos);
    }
  }
  EXPECT_THROW(read_stations(dir / "missing.txt", 45, 10), InputError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rudav
