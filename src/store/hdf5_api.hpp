// The HDF5 library's functions and constants that the response store uses, called through a
// table filled when a store is first opened, so that runs without a store do not load HDF5.
// Included instead of <hdf5.h>: after it the library's own names (and the macros of its constant
// identifiers, which call H5open and H5check_version) reach the table.
#pragma once

#include <hdf5.h>

namespace rudav::store {

// One pointer per function and per global identifier of the library.
struct Hdf5 {
  decltype(&::H5Aclose) Aclose;
  decltype(&::H5Acreate2) Acreate2;
  decltype(&::H5Aexists) Aexists;
  decltype(&::H5Aget_space) Aget_space;
  decltype(&::H5Aget_type) Aget_type;
  decltype(&::H5Aopen) Aopen;
  decltype(&::H5Aread) Aread;
  decltype(&::H5Awrite) Awrite;
  decltype(&::H5Dclose) Dclose;
  decltype(&::H5Dcreate2) Dcreate2;
  decltype(&::H5Dget_chunk_storage_size) Dget_chunk_storage_size;
  decltype(&::H5Dget_space) Dget_space;
  decltype(&::H5Dopen2) Dopen2;
  decltype(&::H5Dread) Dread;
  decltype(&::H5Dread_chunk) Dread_chunk;
  decltype(&::H5Dwrite) Dwrite;
  decltype(&::H5Eclear2) Eclear2;
  decltype(&::H5Eset_auto2) Eset_auto2;
  decltype(&::H5Ewalk2) Ewalk2;
  decltype(&::H5Fclose) Fclose;
  decltype(&::H5Fcreate) Fcreate;
  decltype(&::H5Fflush) Fflush;
  decltype(&::H5Fopen) Fopen;
  decltype(&::H5Gclose) Gclose;
  decltype(&::H5Gcreate2) Gcreate2;
  decltype(&::H5Gopen2) Gopen2;
  decltype(&::H5Lexists) Lexists;
  decltype(&::H5Pclose) Pclose;
  decltype(&::H5Pcreate) Pcreate;
  decltype(&::H5Pset_chunk) Pset_chunk;
  decltype(&::H5Pset_deflate) Pset_deflate;
  decltype(&::H5Pset_fletcher32) Pset_fletcher32;
  decltype(&::H5Pset_shuffle) Pset_shuffle;
  decltype(&::H5Sclose) Sclose;
  decltype(&::H5Screate) Screate;
  decltype(&::H5Screate_simple) Screate_simple;
  decltype(&::H5Sget_simple_extent_dims) Sget_simple_extent_dims;
  decltype(&::H5Sget_simple_extent_ndims) Sget_simple_extent_ndims;
  decltype(&::H5Sget_simple_extent_npoints) Sget_simple_extent_npoints;
  decltype(&::H5Sselect_hyperslab) Sselect_hyperslab;
  decltype(&::H5Tclose) Tclose;
  decltype(&::H5Tcopy) Tcopy;
  decltype(&::H5Tget_class) Tget_class;
  decltype(&::H5Tget_size) Tget_size;
  decltype(&::H5Tis_variable_str) Tis_variable_str;
  decltype(&::H5Tset_size) Tset_size;
  decltype(&::H5open) open;
  decltype(&::H5check_version) check_version;
  const hid_t* native_double;   // H5T_NATIVE_DOUBLE_g
  const hid_t* native_int;      // H5T_NATIVE_INT_g
  const hid_t* ieee_f64le;      // H5T_IEEE_F64LE_g
  const hid_t* std_i32le;       // H5T_STD_I32LE_g
  const hid_t* c_s1;            // H5T_C_S1_g
  const hid_t* dataset_create;  // H5P_CLS_DATASET_CREATE_ID_g
};

// The table, filled on the first call; throws LibraryError when HDF5 cannot be loaded.
const Hdf5& hdf5();

}  // namespace rudav::store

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
