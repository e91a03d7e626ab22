/*
 * Reports an exceeded capacity through the log, flushes it, then throws RunStop carrying the same
 * two texts joined.
 */
#include "io/capacity_stop.hpp"

#include "core/errors.hpp"
#include "io/free_form.hpp"

namespace rudav::io {

void capstop(Log& log, const char* what, const char* pair, int n, int nc) {
  log.chk(Free(what).str());
  log.chk((Free(pair) << n << nc).str());
  log.flush();
  throw RunStop{Free(what).str() + (Free(pair) << n << nc).str()};
}

}  // namespace rudav::io
