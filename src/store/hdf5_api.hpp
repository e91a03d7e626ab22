// The HDF5 library's functions and constants that the response store uses, called through a
// table filled when a store is first opened, so that runs without a store do not load HDF5.
// Included instead of <hdf5.h>: after it the library's own names (and the macros of its constant
// identifiers, which call H5open and H5check_version) reach the table.
#pragma once

#include <hdf5.h>

// The library's functions this program calls, without their prefix H5.
#define RUDAV_HDF5_FUNCTIONS(F) \
  F(Aclose)                     \
  F(Acreate2)                   \
  F(Aexists)                    \
  F(Aget_space)                 \
  F(Aget_type)                  \
  F(Aopen)                      \
  F(Aread)                      \
  F(Awrite)                     \
  F(Dclose)                     \
  F(Dcreate2)                   \
  F(Dget_chunk_storage_size)    \
  F(Dget_space)                 \
  F(Dopen2)                     \
  F(Dread)                      \
  F(Dread_chunk)                \
  F(Dwrite)                     \
  F(Eclear2)                    \
  F(Eset_auto2)                 \
  F(Ewalk2)                     \
  F(Fclose)                     \
  F(Fcreate)                    \
  F(Fflush)                     \
  F(Fopen)                      \
  F(Gclose)                     \
  F(Gcreate2)                   \
  F(Gopen2)                     \
  F(Lexists)                    \
  F(Pclose)                     \
  F(Pcreate)                    \
  F(Pset_chunk)                 \
  F(Pset_deflate)               \
  F(Pset_fletcher32)            \
  F(Pset_shuffle)               \
  F(Sclose)                     \
  F(Screate)                    \
  F(Screate_simple)             \
  F(Sget_simple_extent_dims)    \
  F(Sget_simple_extent_ndims)   \
  F(Sget_simple_extent_npoints) \
  F(Sselect_hyperslab)          \
  F(Tclose)                     \
  F(Tcopy)                      \
  F(Tget_class)                 \
  F(Tget_size)                  \
  F(Tis_variable_str)           \
  F(Tset_size)                  \
  F(open)                       \
  F(check_version)

// Its global identifiers (valid after H5open): the table's name, the library's.
#define RUDAV_HDF5_IDENTIFIERS(V)       \
  V(native_double, H5T_NATIVE_DOUBLE_g) \
  V(native_int, H5T_NATIVE_INT_g)       \
  V(ieee_f64le, H5T_IEEE_F64LE_g)       \
  V(std_i32le, H5T_STD_I32LE_g)         \
  V(c_s1, H5T_C_S1_g)                   \
  V(dataset_create, H5P_CLS_DATASET_CREATE_ID_g)

namespace rudav::store {

// One pointer per function and per global identifier of the library.
struct Hdf5 {
#define RUDAV_FUNCTION(f) decltype(&::H5##f) f;
  RUDAV_HDF5_FUNCTIONS(RUDAV_FUNCTION)
#undef RUDAV_FUNCTION
#define RUDAV_IDENTIFIER(name, global) const hid_t* name;
  RUDAV_HDF5_IDENTIFIERS(RUDAV_IDENTIFIER)
#undef RUDAV_IDENTIFIER
};

// The table, filled on the first call; throws LibraryError when HDF5 cannot be loaded.
const Hdf5& hdf5();

}  // namespace rudav::store

// From here on the library's names reach the table.
#define H5Aclose (rudav::store::hdf5().Aclose)
#define H5Acreate2 (rudav::store::hdf5().Acreate2)
#define H5Aexists (rudav::store::hdf5().Aexists)
#define H5Aget_space (rudav::store::hdf5().Aget_space)
#define H5Aget_type (rudav::store::hdf5().Aget_type)
#define H5Aopen (rudav::store::hdf5().Aopen)
#define H5Aread (rudav::store::hdf5().Aread)
#define H5Awrite (rudav::store::hdf5().Awrite)
#define H5Dclose (rudav::store::hdf5().Dclose)
#define H5Dcreate2 (rudav::store::hdf5().Dcreate2)
#define H5Dget_chunk_storage_size (rudav::store::hdf5().Dget_chunk_storage_size)
#define H5Dget_space (rudav::store::hdf5().Dget_space)
#define H5Dopen2 (rudav::store::hdf5().Dopen2)
#define H5Dread (rudav::store::hdf5().Dread)
#define H5Dread_chunk (rudav::store::hdf5().Dread_chunk)
#define H5Dwrite (rudav::store::hdf5().Dwrite)
#define H5Eclear2 (rudav::store::hdf5().Eclear2)
#define H5Eset_auto2 (rudav::store::hdf5().Eset_auto2)
#define H5Ewalk2 (rudav::store::hdf5().Ewalk2)
#define H5Fclose (rudav::store::hdf5().Fclose)
#define H5Fcreate (rudav::store::hdf5().Fcreate)
#define H5Fflush (rudav::store::hdf5().Fflush)
#define H5Fopen (rudav::store::hdf5().Fopen)
#define H5Gclose (rudav::store::hdf5().Gclose)
#define H5Gcreate2 (rudav::store::hdf5().Gcreate2)
#define H5Gopen2 (rudav::store::hdf5().Gopen2)
#define H5Lexists (rudav::store::hdf5().Lexists)
#define H5Pclose (rudav::store::hdf5().Pclose)
#define H5Pcreate (rudav::store::hdf5().Pcreate)
#define H5Pset_chunk (rudav::store::hdf5().Pset_chunk)
#define H5Pset_deflate (rudav::store::hdf5().Pset_deflate)
#define H5Pset_fletcher32 (rudav::store::hdf5().Pset_fletcher32)
#define H5Pset_shuffle (rudav::store::hdf5().Pset_shuffle)
#define H5Sclose (rudav::store::hdf5().Sclose)
#define H5Screate (rudav::store::hdf5().Screate)
#define H5Screate_simple (rudav::store::hdf5().Screate_simple)
#define H5Sget_simple_extent_dims (rudav::store::hdf5().Sget_simple_extent_dims)
#define H5Sget_simple_extent_ndims (rudav::store::hdf5().Sget_simple_extent_ndims)
#define H5Sget_simple_extent_npoints (rudav::store::hdf5().Sget_simple_extent_npoints)
#define H5Sselect_hyperslab (rudav::store::hdf5().Sselect_hyperslab)
#define H5Tclose (rudav::store::hdf5().Tclose)
#define H5Tcopy (rudav::store::hdf5().Tcopy)
#define H5Tget_class (rudav::store::hdf5().Tget_class)
#define H5Tget_size (rudav::store::hdf5().Tget_size)
#define H5Tis_variable_str (rudav::store::hdf5().Tis_variable_str)
#define H5Tset_size (rudav::store::hdf5().Tset_size)
#define H5open (rudav::store::hdf5().open)
#define H5check_version (rudav::store::hdf5().check_version)
#define H5T_NATIVE_DOUBLE_g (*rudav::store::hdf5().native_double)
#define H5T_NATIVE_INT_g (*rudav::store::hdf5().native_int)
#define H5T_IEEE_F64LE_g (*rudav::store::hdf5().ieee_f64le)
#define H5T_STD_I32LE_g (*rudav::store::hdf5().std_i32le)
#define H5T_C_S1_g (*rudav::store::hdf5().c_s1)
#define H5P_CLS_DATASET_CREATE_ID_g (*rudav::store::hdf5().dataset_create)
