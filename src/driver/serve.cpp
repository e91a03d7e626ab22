// The run of a rank other than 0 in an MPI run: the jobs of rank 0 until it ends the run.
#include "driver/serve.hpp"

#include <exception>
#include <iostream>
#include <memory>

#include "dynamics/dynamic_terms.hpp"
#include "parallel/ranks.hpp"
#include "records/workspace.hpp"
#include "statics/hkqvws.hpp"

namespace rudav {

int serve() {
  try {
    auto ws = std::make_unique<Workspace>();
    for (;;) {
      switch (ranks::next_job()) {
        case ranks::Job::end:
          return 0;
        case ranks::Job::static_terms:
          hkqvws_share(*ws);
          break;
        case ranks::Job::dynamic_terms:
          hkqvwd_share(*ws);
          break;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "rudav: rank " << ranks::rank() << " cannot take its share of the run ("
              << e.what() << "); set RUDAV_THREADS lower or use fewer ranks per node\n";
    ranks::abort_all(1);
  }
}

}  // namespace rudav
