// The dynamic-term driver: total displacement spectra of the whole fault at every observation
// point and frequency.
#pragma once

#include <array>
#include <filesystem>

#include "core/log.hpp"
#include "core/numbers.hpp"
#include "dynamics/integration.hpp"
#include "io/record_reader.hpp"
#include "records/model.hpp"
#include "records/results.hpp"
#include "records/workspace.hpp"

namespace rudav {

// Displacement kernels of one Gauss point: u(a, b) is the displacement at the receiver
// produced by the tensor term (a, b) of a unit source at the Gauss point.
struct Disp3 {
  std::array<cplx, 9> v{};
  cplx& operator()(int a, int b) { return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)]; }
  const cplx& operator()(int a, int b) const {
    return v[static_cast<std::size_t>((a - 1) + (b - 1) * 3)];
  }
};

// Assembles ux, uy, uz from the summed integrals Q, Qz, V, W, Wz (orders 0..2) of a Gauss point
// at (rx, ry) from the receiver (source position minus receiver position). Straight above or
// below the receiver (rx = ry = 0) the kernels take their limit for a vanishing distance.
void asmuxyz(const Acc& q, const Acc& qz, const Acc& v, const Acc& w, const Acc& wz, double rx,
             double ry, Disp3& ux, Disp3& uy, Disp3& uz);

// Asks for the integrand combination, the integrand-output mode (with its point and output
// frequency) and the Gauss-point rule, then computes for every frequency and observation
// point the dynamic spectra of all sub-faults, Gauss points and time windows and adds the
// static spectra: rt.gx, rt.gy, rt.gz from rt.gxs, rt.gys, rt.gzs. The integrand dump "dint_d"
// goes to the working directory.
void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt);

// The same, writing the integrand dump into the directory dir.
void hkqvwd(const Model& model, Workspace& ws, Log& log, io::RecordReader& keys, ResultTables& rt,
            const std::filesystem::path& dir);

}  // namespace rudav
