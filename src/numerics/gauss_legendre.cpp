// Gauss-Legendre rules of one to six points on [-1, 1], as constant tables.
#include "numerics/gauss_legendre.hpp"

#include <array>
#include <cstddef>

namespace rudav {
namespace {

using Rule = std::array<std::array<double, 8>, 8>;  // [order - 1][point - 1]

// Abscissas of the 1- to 6-point Gauss-Legendre rules on [-1, 1], ascending.
constexpr Rule kAbsc = {{
    {0.0},
    {-0.577350269189626, 0.577350269189626},
    {-0.774596669241483, 0.0, 0.774596669241483},
    {-0.861136311594053, -0.339981043584856, 0.339981043584856, 0.861136311594053},
    {-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664},
    {-0.932469514203152, -0.661209386466265, -0.238619186083197, 0.238619186083197,
     0.661209386466265, 0.932469514203152},
    {},
    {},
}};

// Weights of the same rules.
constexpr Rule kWght = {{
    {2.0},
    {1.0, 1.0},
    {0.555555555555556, 0.888888888888889, 0.555555555555556},
    {0.347854845137454, 0.652145154862546, 0.652145154862546, 0.347854845137454},
    {0.236926885056189, 0.478628670499366, 0.568888888888889, 0.478628670499366, 0.236926885056189},
    {0.171324492379170, 0.360761573048139, 0.467913934572691, 0.467913934572691, 0.360761573048139,
     0.171324492379170},
    {},
    {},
}};

}  // namespace

double gw(int i, int n) {
  return kWght[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
}

double gaux(int i, int n) {
  return kAbsc[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
}

}  // namespace rudav
