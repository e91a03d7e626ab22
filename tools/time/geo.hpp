// Where an observation point lies seen from the hypocentre, and on the Earth: the model's x is
// north and y east.
#pragma once

namespace rudav::timeh {

// A geographic position, degrees (latitude north, longitude east).
struct LatLon {
  double lat = 0, lon = 0;
};

// Epicentral distance (m) of a station from the epicentre, the azimuth of the station seen from
// the epicentre and the back azimuth (degrees clockwise from north, 0 to 360).
struct Bearing {
  double dist = 0, az = 0, baz = 0;
  double gcarc = 0;  // the distance as an arc of the sphere of radius 6371 km, degrees
};

// The bearing of the station at (xs, ys) from the epicentre (xe, ye), x north and y east (m).
Bearing bearing(double xe, double ye, double xs, double ys);

// The geographic position of the point `north` and `east` metres from `origin`, taken as the
// great-circle distance and azimuth from it on a sphere of radius 6371 km.
LatLon geographic(LatLon origin, double north, double east);

}  // namespace rudav::timeh
