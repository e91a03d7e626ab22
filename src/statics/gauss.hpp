// Gauss-Legendre discretisation of the fault (the rules: numerics/gauss_legendre.hpp): row edges,
// closest distances, elements,
// Gauss-point counts, positions and weights. Shared by the static and the dynamic driver.
#pragma once

#include <string_view>

#include "core/log.hpp"
#include "numerics/gauss_legendre.hpp"
#include "input/fault_geometry.hpp"
#include "records/model.hpp"

namespace rudav {

// Depths of the two edges of a dip row (or an element) and their layers.
struct RowEdges {
  double za = 0;  // deep edge depth, pulled into the row by a relative 1e-7, m
  double zb = 0;  // shallow edge depth, pulled in likewise, m
  int l1 = 0;     // layer of za
  int l2 = 0;     // layer of zb
};

// Edge depths of the along-dip interval [da, db] (m from the fault origin) in the static
// form: za = z0 - 1.0000001*da*sin(dip), zb = z0 - 0.9999999*db*sin(dip).
void edgzs(const Flt& flt, double da, double db, double& za, double& zb);

// Edge depths in the dynamic form, where dah = da*cos(dip) and dbh = db*cos(dip) are the
// horizontal projections: za = z0 - 1.0000001*tan(dip)*dah, zb = z0 - 0.9999999*tan(dip)*dbh.
void edgzd(const Flt& flt, double dah, double dbh, double& za, double& zb);

// Depth check and layer warning of one dip row idip with the edges za, zb: a shallow edge
// above the surface writes "Fault Depth is less than 0!: Dip Number=" and stops the run;
// different layers of the two edges write the two warning lines and the run goes on.
RowEdges rowchk(const Model& m, Log& log, int idip, double za, double zb);

// Row edges of dip row idip for the static driver (console line " idip =" first).
RowEdges rowedgs(const Model& m, Log& log, int idip);
// Row edges of dip row idip for the dynamic driver (dynamic form of the edge depths).
RowEdges rowedgd(const Model& m, Log& log, int idip);

// Closest point of sub-fault (idip, istr) to the observation point (xo, yo, zo) by quadrant
// refinement. Returns rmin; (xc, yc, zc) is the centre of the last cell. A search that has
// not converged after 100 halvings writes the three "iloop > 100 !!!" lines and stops.
double srchrm(const Model& m, Log& log, int iob, int idip, int istr, double& xc, double& yc,
              double& zc);

// Closest distances rrm(isub) of observation point iob to every sub-fault, with the check-file
// and console lines. With skip (point sources) rrm is left alone and only the lines with the
// starting values are written. rrm holds at least NF entries, 1-based (rrm[isub - 1]).
void rrmsrch(const Model& m, Log& log, int iob, int nsgauss, bool skip, double* rrm);

// Numbers of elements nws (along dip) and nls (along strike) of a sub-fault whose closest
// distance is rrm, with the "NWS > 500"/"NLS > 500" warnings. A closest distance within
// kOnPlane of the plane (the search then ends at a cell of about its own tolerance), or one so
// small that the element and Gauss-point counts could not be represented, means the
// observation point lies on the fault plane: a message is written and the run stops.
inline constexpr double kOnPlane = 1e-6;  // m
void nelems(const Model& m, Log& log, double rrm, int iob, int idip, int istr, int& nws, int& nls);

// Gauss count of the static variable rule from a distance ratio; a ratio below 0.5 writes
// "ngaus<dir> > 6 !!!!" and "ngaus<dir> > 6 -> ngaus<dir> = 6" (dir "W" or "L").
int ngsvar(Log& log, double ratio, std::string_view dir);

// Gauss count of the dynamic distribution rule from gaus = ngauss*size/wavelength; above 6.4
// writes "ngaus<dir> > 6 !!!!; Use smaller sub-faults!" and "ngaus<dir> > 6 -> ngaus<dir> = 6".
int ngsdyn(Log& log, double gaus, std::string_view dir);

// Dynamic distribution of Gauss points of dip row idip at real angular frequency omega
// (edges and layers of the row in e). For the first observation point (iob = 1) the three
// lines per row go to the console and to the check file.
void ngsrow(const Model& m, Log& log, int iob, int idip, const RowEdges& e, double omega,
            int& ngausw, int& ngausl);

// Coordinate of abscissa xi of the interval [a, b]: ((1 - xi)*a + (1 + xi)*b)/2.
inline double gmap(double xi, double a, double b) {
  return ((1 - xi) * a + (1 + xi) * b) / 2;
}

// Horizontal position of a Gauss point in the static form: sg along strike, dd along dip.
inline void gposs(const Flt& flt, double cs, double ss, double cd, double sg, double dd, double& xf,
                  double& yf) {
  xf = flt.xorg + sg * cs + dd * cd * ss;
  yf = flt.yorg + sg * ss - dd * cd * cs;
}

// Horizontal position in the dynamic form, where ddh is already the horizontal projection.
inline void gposd(const Flt& flt, double cs, double ss, double sg, double ddh, double& xf,
                  double& yf) {
  xf = flt.xorg + sg * cs + ddh * ss;
  yf = flt.yorg + sg * ss - ddh * cs;
}

// Weight of Gauss point (id, ig) of an ngausw x ngausl rule; the weights of one element sum to 1.
inline double gwt(int id, int ngausw, int ig, int ngausl) {
  return gw(id, ngausw) * gw(ig, ngausl) / 4;
}

// Check-file lines of one element of the static driver.
void elmlns(Log& log, int idip, int istr, int iws, int ils, double za, double zb, double ratiow,
            int ngausw, double ratiol, int ngausl);

// Gauss-point totals of one observation point: the console line with the point total and
// the check-file lines with the along-dip, along-strike and point totals.
void gsttls(Log& log, int ntw, int ntl, int ntp);

}  // namespace rudav
