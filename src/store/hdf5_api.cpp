// The HDF5 table, filled from the library on first use.
#include "store/hdf5_api.hpp"

#include "core/library.hpp"

namespace rudav::store {

const Hdf5& hdf5() {
  // Loaded once for the process (the names below are the table's macros' targets, so the
  // library's symbols are named as strings).
  static const Hdf5 table = [] {
    static const Library lib(RUDAV_HDF5_LIBRARY);
    Hdf5 t;
    t.Aclose = lib.get<decltype(t.Aclose)>("H5Aclose");
    t.Acreate2 = lib.get<decltype(t.Acreate2)>("H5Acreate2");
    t.Aexists = lib.get<decltype(t.Aexists)>("H5Aexists");
    t.Aget_space = lib.get<decltype(t.Aget_space)>("H5Aget_space");
    t.Aget_type = lib.get<decltype(t.Aget_type)>("H5Aget_type");
    t.Aopen = lib.get<decltype(t.Aopen)>("H5Aopen");
    t.Aread = lib.get<decltype(t.Aread)>("H5Aread");
    t.Awrite = lib.get<decltype(t.Awrite)>("H5Awrite");
    t.Dclose = lib.get<decltype(t.Dclose)>("H5Dclose");
    t.Dcreate2 = lib.get<decltype(t.Dcreate2)>("H5Dcreate2");
    t.Dget_chunk_storage_size =
        lib.get<decltype(t.Dget_chunk_storage_size)>("H5Dget_chunk_storage_size");
    t.Dget_space = lib.get<decltype(t.Dget_space)>("H5Dget_space");
    t.Dopen2 = lib.get<decltype(t.Dopen2)>("H5Dopen2");
    t.Dread = lib.get<decltype(t.Dread)>("H5Dread");
    t.Dread_chunk = lib.get<decltype(t.Dread_chunk)>("H5Dread_chunk");
    t.Dwrite = lib.get<decltype(t.Dwrite)>("H5Dwrite");
    t.Eclear2 = lib.get<decltype(t.Eclear2)>("H5Eclear2");
    t.Eset_auto2 = lib.get<decltype(t.Eset_auto2)>("H5Eset_auto2");
    t.Ewalk2 = lib.get<decltype(t.Ewalk2)>("H5Ewalk2");
    t.Fclose = lib.get<decltype(t.Fclose)>("H5Fclose");
    t.Fcreate = lib.get<decltype(t.Fcreate)>("H5Fcreate");
    t.Fflush = lib.get<decltype(t.Fflush)>("H5Fflush");
    t.Fopen = lib.get<decltype(t.Fopen)>("H5Fopen");
    t.Gclose = lib.get<decltype(t.Gclose)>("H5Gclose");
    t.Gcreate2 = lib.get<decltype(t.Gcreate2)>("H5Gcreate2");
    t.Gopen2 = lib.get<decltype(t.Gopen2)>("H5Gopen2");
    t.Lexists = lib.get<decltype(t.Lexists)>("H5Lexists");
    t.Pclose = lib.get<decltype(t.Pclose)>("H5Pclose");
    t.Pcreate = lib.get<decltype(t.Pcreate)>("H5Pcreate");
    t.Pset_chunk = lib.get<decltype(t.Pset_chunk)>("H5Pset_chunk");
    t.Pset_deflate = lib.get<decltype(t.Pset_deflate)>("H5Pset_deflate");
    t.Pset_fletcher32 = lib.get<decltype(t.Pset_fletcher32)>("H5Pset_fletcher32");
    t.Pset_shuffle = lib.get<decltype(t.Pset_shuffle)>("H5Pset_shuffle");
    t.Sclose = lib.get<decltype(t.Sclose)>("H5Sclose");
    t.Screate = lib.get<decltype(t.Screate)>("H5Screate");
    t.Screate_simple = lib.get<decltype(t.Screate_simple)>("H5Screate_simple");
    t.Sget_simple_extent_dims =
        lib.get<decltype(t.Sget_simple_extent_dims)>("H5Sget_simple_extent_dims");
    t.Sget_simple_extent_ndims =
        lib.get<decltype(t.Sget_simple_extent_ndims)>("H5Sget_simple_extent_ndims");
    t.Sget_simple_extent_npoints =
        lib.get<decltype(t.Sget_simple_extent_npoints)>("H5Sget_simple_extent_npoints");
    t.Sselect_hyperslab = lib.get<decltype(t.Sselect_hyperslab)>("H5Sselect_hyperslab");
    t.Tclose = lib.get<decltype(t.Tclose)>("H5Tclose");
    t.Tcopy = lib.get<decltype(t.Tcopy)>("H5Tcopy");
    t.Tget_class = lib.get<decltype(t.Tget_class)>("H5Tget_class");
    t.Tget_size = lib.get<decltype(t.Tget_size)>("H5Tget_size");
    t.Tis_variable_str = lib.get<decltype(t.Tis_variable_str)>("H5Tis_variable_str");
    t.Tset_size = lib.get<decltype(t.Tset_size)>("H5Tset_size");
    t.open = lib.get<decltype(t.open)>("H5open");
    t.check_version = lib.get<decltype(t.check_version)>("H5check_version");
    t.native_double = lib.variable<hid_t>("H5T_NATIVE_DOUBLE_g");
    t.native_int = lib.variable<hid_t>("H5T_NATIVE_INT_g");
    t.ieee_f64le = lib.variable<hid_t>("H5T_IEEE_F64LE_g");
    t.std_i32le = lib.variable<hid_t>("H5T_STD_I32LE_g");
    t.c_s1 = lib.variable<hid_t>("H5T_C_S1_g");
    t.dataset_create = lib.variable<hid_t>("H5P_CLS_DATASET_CREATE_ID_g");
    return t;
  }();
  return table;
}

}  // namespace rudav::store
