// The HDF5 table, filled from the library on first use.
#include "store/hdf5_api.hpp"

#include "core/library.hpp"

namespace rudav::store {

const Hdf5& hdf5() {
  // Loaded once for the process.
  static const Hdf5 table = [] {
    static const Library lib(RUDAV_HDF5_LIBRARY);
    Hdf5 t;
#define RUDAV_FUNCTION(f) t.f = lib.get<decltype(t.f)>("H5" #f);
    RUDAV_HDF5_FUNCTIONS(RUDAV_FUNCTION)
#undef RUDAV_FUNCTION
#define RUDAV_IDENTIFIER(name, global) t.name = lib.variable<hid_t>(#global);
    RUDAV_HDF5_IDENTIFIERS(RUDAV_IDENTIFIER)
#undef RUDAV_IDENTIFIER
    return t;
  }();
  return table;
}

}  // namespace rudav::store
