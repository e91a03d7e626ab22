// The response store in HDF5: attributes describe the run, datasets hold the responses.
#include "store/store.hpp"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "core/errors.hpp"
#include "core/library.hpp"
#include "io/checksum.hpp"
#include "store/hdf5_api.hpp"

namespace rudav::store {

namespace {

namespace fs = std::filesystem;

// The identifier of an open HDF5 object, closed with its own close routine when it goes.
class H {
 public:
  // An empty H holds -1 and no close routine, so destroying it does nothing. Impl members start
  // this way and receive their identifier later by move.
  H() = default;
  H(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~H() { reset(); }
  // The source gives up its identifier by taking -1; without that, both objects would close the
  // same identifier.
  H(H&& o) noexcept : id_(o.id_), close_(o.close_) { o.id_ = -1; }
  H& operator=(H&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = o.id_;
      close_ = o.close_;
      o.id_ = -1;
    }
    return *this;
  }
  H(const H&) = delete;
  H& operator=(const H&) = delete;
  // The conversion lets an H stand directly as an argument of the library's calls. It lends the
  // identifier and the H still owns it, so the value must not be kept beyond the H's life.
  operator hid_t() const { return id_; }
  bool ok() const { return id_ >= 0; }
  // Can be called repeatedly, since the identifier becomes -1 after the first close. Writer calls
  // it by hand where a dataset has to be closed before its file. The close routine's own status is
  // not looked at.
  void reset() {
    if (id_ >= 0 && close_ != nullptr) close_(id_);
    id_ = -1;
  }

 private:
  hid_t id_ = -1;
  herr_t (*close_)(hid_t) = nullptr;
};

// The innermost message of the HDF5 error stack (what went wrong, in the library's words).
std::string reason() {
  // The text is copied out through the void pointer because a lambda passed as a C callback cannot
  // capture. Walking upward starts at the innermost record, so n == 0 is the place where the error
  // arose; returning 0 lets the walk go on.
  std::string text;
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* e, void* out) -> herr_t {
        if (n == 0 && e->desc != nullptr) *static_cast<std::string*>(out) = e->desc;
        return 0;
      },
      &text);
  // Clearing comes after the copy, so this failure cannot turn up again as the reason of a later
  // one.
  H5Eclear2(H5E_DEFAULT);
  return text.empty() ? "HDF5 error" : text;
}

// Loads HDF5 (a failure names the store) and turns the library's own error printing off: this
// program words its errors itself.
void start_hdf5(const fs::path& path) {
  try {
    // The call is made for its effect of filling the table. When loading throws, the static table
    // stays uninitialised and a later call tries again. The error is turned into an InputError,
    // which scenario_run catches and prints as one line.
    hdf5();
  } catch (const LibraryError& e) {
    throw InputError(path.string(), 0, std::string("a response store needs HDF5: ") + e.what());
  }
  // A null handler stops the printing but the records stay on the error stack, where reason()
  // finds them.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// Fails with a line naming the store and what could not be done.
[[noreturn]] void fail(const fs::path& path, const std::string& what) {
  throw InputError(path.string(), 0, what);
}

// Fails with the library's reason when status is negative.
void check(herr_t status, const fs::path& path, const std::string& what) {
  // The reason is fetched while the message is being built, before the throw unwinds the callers'
  // H objects and their close calls reach the library.
  if (status < 0) fail(path, what + " (" + reason() + ")");
}

// An identifier that must be valid, else the failure names what was being done.
H need(hid_t id, herr_t (*close)(hid_t), const fs::path& path, const std::string& what) {
  // HDF5 marks a failed open or create by a negative identifier. Anything else passes to the
  // returned H, which from then on is its owner, so the close routine given must be the one for
  // that kind of object.
  if (id < 0) fail(path, what + " (" + reason() + ")");
  return H(id, close);
}

// The FNV-1a checksum of an array's bytes.
template <class T>
std::uint64_t sum_of(const std::vector<T>& v) {
  // Hashes the values as they lie in memory, so writer and reader must use the same element types
  // in the same order: int for the index, double for points and fields.
  return io::fnv1a64(
      std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}

// Decodes one stored chunk of n complex values into g, as the chunk's filters (byte shuffle,
// deflate, Fletcher-32) left it: the checksum's four bytes dropped, inflated (which checks the
// stream's own Adler-32 checksum), the bytes put back in order. False when the chunk does not
// inflate to exactly n values.
bool unpack(const std::vector<unsigned char>& raw, cplx* g, std::size_t n) {
  const std::size_t bytes = n * sizeof(cplx);
  // The size is unsigned: with fewer than four bytes, the subtraction of the checksum's length
  // below would wrap to a huge number.
  if (raw.size() < 4) return false;
  std::vector<unsigned char> plain(bytes);
  // On entry got is the room in plain, on return the bytes produced. A stream that inflates to
  // more than that makes uncompress fail, and a shorter one is caught by comparing got with bytes.
  uLongf got = static_cast<uLongf>(bytes);
  if (uncompress(plain.data(), &got, raw.data(), static_cast<uLong>(raw.size() - 4)) != Z_OK ||
      got != bytes)
    return false;
  // Shuffling stores byte 0 of every double, then byte 1 of every double, and so on. With 12
  // doubles, byte 1 of double 2 lies at plain[1*12 + 2] = plain[14] and goes to out[2*8 + 1] =
  // out[17]. The byte order within a double stays that of the file, little-endian.
  const std::size_t words = bytes / sizeof(double);
  auto* out = reinterpret_cast<unsigned char*>(g);
  for (std::size_t b = 0; b < sizeof(double); ++b)
    for (std::size_t i = 0; i < words; ++i) out[i * sizeof(double) + b] = plain[b * words + i];
  return true;
}

// ---- attributes ----

void put_doubles(hid_t obj, const std::string& name, const std::vector<double>& v,
                 const fs::path& path) {
  // Single numbers are stored as arrays of length one too, so get_doubles reads scalars and lists
  // in the same way.
  const hsize_t n = v.size();
  const H space = need(H5Screate_simple(1, &n, nullptr), H5Sclose, path, "attribute " + name);
  const H a = need(H5Acreate2(obj, name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT),
                   H5Aclose, path, "attribute " + name);
  check(H5Awrite(a, H5T_NATIVE_DOUBLE, v.data()), path, "attribute " + name);
}

// The type has exactly the string's length, with no room for a terminator: "rudav-store" takes 11
// bytes. An HDF5 string type cannot have size 0, so an empty string is stored as a single NUL,
// which get_string cuts off again.
void put_string(hid_t obj, const std::string& name, const std::string& s, const fs::path& path) {
  const H type = need(H5Tcopy(H5T_C_S1), H5Tclose, path, "attribute " + name);
  H5Tset_size(type, std::max<std::size_t>(s.size(), 1));
  const H space = need(H5Screate(H5S_SCALAR), H5Sclose, path, "attribute " + name);
  const H a = need(H5Acreate2(obj, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose,
                   path, "attribute " + name);
  std::string b = s;
  b.resize(std::max<std::size_t>(s.size(), 1), '\0');
  check(H5Awrite(a, type, b.data()), path, "attribute " + name);
}

// A missing attribute is a failure here, unlike in get_string. Callers for which absence is
// acceptable must test H5Aexists first, as read_answers does for its later options.
std::vector<double> get_doubles(hid_t obj, const std::string& name, const fs::path& path) {
  if (H5Aexists(obj, name.c_str()) <= 0) fail(path, "has no attribute " + name);
  const H a = need(H5Aopen(obj, name.c_str(), H5P_DEFAULT), H5Aclose, path, "attribute " + name);
  const H space = need(H5Aget_space(a), H5Sclose, path, "attribute " + name);
  // The count is negative when the library cannot tell it; it is then taken as 0, so the vector's
  // size does not wrap.
  const hssize_t n = H5Sget_simple_extent_npoints(space);
  std::vector<double> v(static_cast<std::size_t>(std::max<hssize_t>(n, 0)));
  check(H5Aread(a, H5T_NATIVE_DOUBLE, v.data()), path, "attribute " + name);
  return v;
}

// Returns an empty string when the attribute is missing or is not a fixed-length string. The
// callers compare the result with what they expect, so such a file is refused with their own
// message.
std::string get_string(hid_t obj, const std::string& name, const fs::path& path) {
  if (H5Aexists(obj, name.c_str()) <= 0) return {};
  const H a = need(H5Aopen(obj, name.c_str(), H5P_DEFAULT), H5Aclose, path, "attribute " + name);
  const H type = need(H5Aget_type(a), H5Tclose, path, "attribute " + name);
  // Variable-length strings are turned away because reading one delivers a pointer rather than
  // characters, which would not fit the buffer below.
  if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return {};
  std::string s(H5Tget_size(type), '\0');
  // Reading with the attribute's own type brings the bytes over as stored, without conversion. The
  // terminator that strlen needs on the next line is the one std::string keeps behind its
  // contents.
  check(H5Aread(a, type, s.data()), path, "attribute " + name);
  s.resize(std::strlen(s.c_str()));
  return s;
}

// ---- datasets ----

// Creates a chunked, shuffled, compressed and checksummed dataset of doubles (or of the type
// given) of the dimensions dims, in chunks of the dimensions chunk.
H make_set(hid_t where, const std::string& name, const std::vector<hsize_t>& dims,
           const std::vector<hsize_t>& chunk, hid_t type, const fs::path& path) {
  // dims and chunk must have the same length. The maximum dimensions are left null, so the dataset
  // cannot grow beyond dims.
  const int rank = static_cast<int>(dims.size());
  const H space = need(H5Screate_simple(rank, dims.data(), nullptr), H5Sclose, path, name);
  const H plist = need(H5Pcreate(H5P_DATASET_CREATE), H5Pclose, path, name);
  check(H5Pset_chunk(plist, rank, chunk.data()), path, name);
  // Filters run in the order in which they are set here when a chunk is written, and unpack undoes
  // exactly this sequence backwards by hand. A change of filter or order has to be made in both
  // places.
  check(H5Pset_shuffle(plist), path, name);
  check(H5Pset_deflate(plist, 1), path, name);
  check(H5Pset_fletcher32(plist), path, name);
  return need(H5Dcreate2(where, name.c_str(), type, space, H5P_DEFAULT, plist, H5P_DEFAULT),
              H5Dclose, path, "dataset " + name);
}

// Writes a whole dataset of rows x cols values of `type` (chunks of up to 4096 rows).
template <class T>
void put_table(hid_t where, const std::string& name, const std::vector<T>& v, hsize_t cols,
               hid_t file_type, hid_t mem_type, const fs::path& path) {
  // v holds the rows one after another. It must not be empty, since a chunk dimension of 0 is
  // refused by HDF5. For example, 10000 rows take three chunks of 4096, the last with 1808 rows in
  // use.
  const hsize_t rows = v.size() / cols;
  const H set =
      make_set(where, name, {rows, cols}, {std::min<hsize_t>(rows, 4096), cols}, file_type, path);
  check(H5Dwrite(set, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), path, "dataset " + name);
}

// Reads a whole two-dimensional dataset, which must have `cols` columns.
template <class T>
std::vector<T> get_table(hid_t where, const std::string& name, hsize_t cols, hid_t mem_type,
                         const fs::path& path) {
  const H set = need(H5Dopen2(where, name.c_str(), H5P_DEFAULT), H5Dclose, path, "dataset " + name);
  const H space = need(H5Dget_space(set), H5Sclose, path, "dataset " + name);
  hsize_t dims[2] = {0, 0};
  // The rank is tested first because the library writes one number per dimension and dims has room
  // for two. T must be the C++ type that mem_type describes, or the read below would not match the
  // vector.
  if (H5Sget_simple_extent_ndims(space) != 2 ||
      H5Sget_simple_extent_dims(space, dims, nullptr) < 0 || dims[1] != cols)
    fail(path, "dataset " + name + " has not the expected shape");
  std::vector<T> v(static_cast<std::size_t>(dims[0] * dims[1]));
  if (!v.empty())
    check(H5Dread(set, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), path,
          "dataset " + name + " cannot be read: the store is damaged");
  return v;
}

// Numbers per Gauss point and station of one frequency: 2 rakes x 3 components, re and im.
constexpr hsize_t kPer = 2 * kRakes * 3;

// Numbers per static term: the two fields of both rakes and components, re and im.
constexpr hsize_t kStaticPer = 2 * kPer;

// The first frequency number of the dynamic responses (the zero frequency has none).
int first_dynamic(const Model& m) {
  // Frequency number io stands for (io-1)*dOM, so number 1 is the zero frequency. nom1 = 1
  // therefore starts the responses at 2, while nom1 = 5 starts them at 5.
  return std::max(m.freqf.nom1, 2);
}

// The run's answers as the attributes of group "answers".
std::vector<Field> answer_fields(const StoreRun& r) {
  // Flags and counts become doubles so that Writer can store them like any other field.
  // read_answers looks these names up literally, so a renamed entry must be renamed there as well.
  return {{"static", {r.statics ? 1.0 : 0.0}},
          {"dynamic", {r.dynamics ? 1.0 : 0.0}},
          {"point_sources", {double(r.k.nsgauss)}},
          {"static_gauss", {double(r.k.ivgauss)}},
          {"integrand", {double(r.d.icomb)}},
          {"gauss", {double(r.d.igs)}},
          {"legacy_spectra", {r.legacy_spectra ? 1.0 : 0.0}},
          {"tolerance", {r.tolerance}},
          {"causal_q", {r.causal_q ? 1.0 : 0.0}},
          {"uniform_wavenumbers", {r.uniform ? 1.0 : 0.0}}};
}

// Splits "group/name".
std::pair<std::string, std::string> split(const std::string& name) {
  // "medium/vp" gives "medium" and "vp". Without a slash, find returns npos, npos + 1 wraps to 0,
  // and both parts are the whole name.
  const std::size_t k = name.find('/');
  return {name.substr(0, k), name.substr(k + 1)};
}

// The field names every store holds, in order.
const std::vector<Field>& blank_fields() {
  // Just the names matter here; the values of a default Model are ignored by Reader. This works
  // because fields_of yields the same names in the same order whatever the model holds.
  static const std::vector<Field> names = [] {
    const auto m = std::make_unique<Model>();
    return fields_of(*m);
  }();
  return names;
}

}  // namespace

// The order is part of the contract, since check_match compares the store's fields with the
// model's position by position. A field added here is also demanded of stores already written:
// Reader fails on an attribute that is missing.
std::vector<Field> fields_of(const Model& m) {
  std::vector<Field> f;
  auto layers = [&](const char* name, const auto& t) {
    std::vector<double> v;
    // The model's tables count from 1. The vector gets NL entries, so models with different layer
    // counts differ in length as well as in medium/layers.
    for (int l = 1; l <= m.strc.NL; ++l) v.push_back(t(l));
    f.push_back({std::string("medium/") + name, v});
  };
  f.push_back({"medium/layers", {double(m.strc.NL)}});
  layers("density", m.strc.ro);
  layers("vp", m.strc.vp);
  layers("qp", m.strc.qp);
  layers("fp", m.strc.fp);
  layers("vs", m.strc.vs);
  layers("qs", m.strc.qs);
  layers("fs", m.strc.fs);
  layers("thickness", m.strc.thk);
  f.push_back({"medium/q_model", {double(m.freqf.ifutt)}});
  f.push_back({"medium/fref", {m.freqf.fref}});
  f.push_back({"fault/NSTR", {double(m.iflt.NSTR)}});
  f.push_back({"fault/NDIP", {double(m.iflt.NDIP)}});
  f.push_back({"fault/ngauss", {double(m.iflt.ngauss)}});
  f.push_back({"fault/subfault_length", {m.flt.slen}});
  f.push_back({"fault/subfault_width", {m.flt.dwid}});
  f.push_back({"fault/strike_rad", {m.flt.strike}});
  f.push_back({"fault/dip_rad", {m.flt.dip}});
  f.push_back({"fault/origin", {m.flt.xorg, m.flt.yorg, m.flt.zorg}});
  f.push_back({"frequencies/dt", {m.dtntsm.dt}});
  f.push_back({"frequencies/nt", {double(m.ntime.nt)}});
  f.push_back({"frequencies/tmin", {m.dtntsm.tmin}});
  f.push_back({"frequencies/dOM", {m.freqf.dOM}});
  f.push_back({"frequencies/nom1", {double(m.freqf.nom1)}});
  f.push_back({"frequencies/NOM", {double(m.freqf.NOM)}});
  f.push_back({"frequencies/omi", {m.freqf.omi}});
  f.push_back({"integration/wkr1", {m.wvnums.wkr1}});
  f.push_back({"integration/nint1", {double(m.wvnums.nint1)}});
  f.push_back({"integration/wki1", {m.wvnums.wki1}});
  f.push_back({"integration/nint2", {double(m.wvnums.nint2)}});
  f.push_back({"integration/N1", {double(m.intg.N1)}});
  f.push_back({"integration/N2", {double(m.intg.N2)}});
  f.push_back({"integration/cfin", {m.intg.cfin}});
  // The four station lists have one entry per station. Reader takes its station count from the
  // length of stations/x, as the count is not stored separately.
  std::vector<double> x, y, z, label;
  for (int i = 1; i <= m.obs.NOB; ++i) {
    x.push_back(m.obs.xob(i));
    y.push_back(m.obs.yob(i));
    z.push_back(m.obs.zob(i));
    label.push_back(m.obs.lob(i));
  }
  f.push_back({"stations/x", x});
  f.push_back({"stations/y", y});
  f.push_back({"stations/z", z});
  f.push_back({"stations/label", label});
  return f;
}

// The skip answers are inverted flags: 0 means that the part was computed. Answers about a part
// that was not run keep their defaults, and ivgauss is filled in only when nsgauss is 0.
Answers answers_of(const StoreRun& run) {
  Answers a;
  a.iskips = run.statics ? 0 : 1;
  a.iskipd = run.dynamics ? 0 : 1;
  if (run.statics) {
    a.iouts = 0;
    a.nsgauss = run.k.nsgauss;
    if (run.k.nsgauss == 0) a.ivgauss = run.k.ivgauss;
  }
  if (run.dynamics) {
    a.icomb = run.d.icomb;
    a.ioutd = 0;
    a.igs = run.d.igs;
  }
  return a;
}

fs::path store_file(const fs::path& path) {
  // An error while looking at the path counts as "not a directory", so the path comes back
  // unchanged and Reader's open reports it by name.
  std::error_code ec;
  return fs::is_directory(path, ec) ? path / kFileName : path;
}

// ---- Writer ----

struct Writer::Impl {
  fs::path path, tmp;
  // dyn stands after file, so it is destroyed first. HDF5 keeps a file open as long as an object
  // in it is open.
  H file, dyn;
  // first..last is the inclusive range of dynamic frequency numbers, and last < first means there
  // is none. next is the number that frequency() must be given next.
  int first = 0, last = -1, next = 0, nob = 0, ngp = 0;
  bool done = false;
};

Writer::Writer(const fs::path& dir, const Model& m, const StoreRun& run,
               const std::string& input_file)
    : p_(std::make_unique<Impl>()) {
  // Must come before any other HDF5 name is used: those names go through the table, and a failed
  // load would otherwise surface as a LibraryError.
  start_hdf5(dir / kFileName);
  Impl& w = *p_;
  // A failure to create the folder is not reported here; it shows up when H5Fcreate cannot create
  // the file in it.
  std::error_code ec;
  fs::create_directories(dir, ec);
  w.path = dir / kFileName;
  // The store grows under a name of its own in the target folder. The process number keeps two
  // runs writing to one folder apart, and staying in that folder lets finish() rename the file
  // instead of copying it.
  w.tmp = dir / (std::string(kFileName) + ".part-" + std::to_string(::getpid()));
  w.file = need(H5Fcreate(w.tmp.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose, w.tmp,
                "the store cannot be created");
  put_string(w.file, "format", "rudav-store", w.tmp);
  put_doubles(w.file, "format_version", {double(kFormatVersion)}, w.tmp);
  put_string(w.file, "program", "rudav", w.tmp);
  put_string(w.file, "version", RUDAV_VERSION, w.tmp);
  put_string(w.file, "input_file", input_file, w.tmp);
  std::vector<Field> all = fields_of(m);
  for (Field& f : answer_fields(run)) all.push_back({"answers/" + f.name, f.v});
  for (const Field& f : all) {
    const auto [group, name] = split(f.name);
    // Many fields share a group, so it is created on first sight. A failed creation is noticed
    // when the group is opened just below.
    if (H5Lexists(w.file, group.c_str(), H5P_DEFAULT) <= 0)
      H(H5Gcreate2(w.file, group.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    const H g = need(H5Gopen2(w.file, group.c_str(), H5P_DEFAULT), H5Gclose, w.tmp, group);
    put_doubles(g, name, f.v, w.tmp);
  }
  w.nob = m.obs.NOB;
  // Gauss points of the whole fault: 4 sub-faults with ngauss = 3 give 4*3*3 = 36.
  w.ngp = m.iflt.NF * m.iflt.ngauss * m.iflt.ngauss;
  if (!run.dynamics) return;
  w.first = w.next = first_dynamic(m);
  w.last = m.freqf.NOM + 1;
  // With nom1 = 1 and NOM = 0, first is 2 and last is 1: there is no dynamic group then, and
  // Reader accepts its absence.
  if (w.last < w.first) return;
  const H g = need(H5Gcreate2(w.file, "dynamic", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose,
                   w.tmp, "group dynamic");
  put_doubles(g, "frequency_numbers", {double(w.first), double(w.last)}, w.tmp);
  const hsize_t nf = static_cast<hsize_t>(w.last - w.first + 1);
  const hsize_t nob = static_cast<hsize_t>(w.nob), ngp = static_cast<hsize_t>(w.ngp);
  // One chunk is one station at one frequency, which is the unit Reader::frequency fetches and
  // unpacks. With 36 Gauss points it holds 36*12 = 432 doubles, or 3456 bytes before compression.
  w.dyn = make_set(g, "response", {nf, nob, ngp, kPer}, {1, 1, ngp, kPer}, H5T_IEEE_F64LE, w.tmp);
}

// Without a completed finish(), the partial file is closed, dataset first, and deleted; a store
// already present under the final name is left as it was. The error_code form of remove keeps the
// destructor from throwing.
Writer::~Writer() {
  if (p_->done) return;
  p_->dyn.reset();
  p_->file.reset();
  std::error_code ec;
  fs::remove(p_->tmp, ec);
}

// Flattens the terms into three tables with one row per term. A fields row holds the numbers of g
// and then those of g0, real before imaginary: the imaginary part of g0[1] is column 12 + 3 = 15.
// Reader::statics undoes this layout.
void Writer::statics(const std::vector<UnitStatic>& terms) {
  Impl& w = *p_;
  std::vector<int> index;
  std::vector<double> at, fields;
  for (const UnitStatic& t : terms) {
    index.insert(index.end(), {t.iob, t.kflt});
    at.insert(at.end(), {t.xf, t.yf, t.zd});
    for (const auto* g : {&t.g, &t.g0})
      for (const cplx& c : *g) fields.insert(fields.end(), {c.real(), c.imag()});
  }
  const H g = need(H5Gcreate2(w.file, "static", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose,
                   w.tmp, "group static");
  put_doubles(g, "terms", {double(terms.size())}, w.tmp);
  // The checksum covers the sums of the three arrays, written in decimal and joined by spaces. It
  // is stored for an empty list too, because Reader compares it before looking at the number of
  // terms.
  put_string(g, "fnv1a64",
             io::fnv1a64_hex(std::to_string(sum_of(index)) + " " + std::to_string(sum_of(at)) +
                             " " + std::to_string(sum_of(fields))),
             w.tmp);
  if (terms.empty()) return;
  put_table(g, "index", index, 2, H5T_STD_I32LE, H5T_NATIVE_INT, w.tmp);
  put_table(g, "points", at, 3, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, w.tmp);
  put_table(g, "fields", fields, kStaticPer, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, w.tmp);
}

// Takes the frequencies one after another without gaps and holds no lock, so calls must not
// overlap. d.g must run over stations, then Gauss points, then rakes, then components, because it
// is written as one block.
void Writer::frequency(int io, const UnitDynamic& d) {
  Impl& w = *p_;
  if (io != w.next || io > w.last || d.ngp != w.ngp)
    fail(w.tmp, "frequency number " + std::to_string(io) + " came out of order");
  // The Gauss points are stored once, from the first frequency; the positions that come with later
  // frequencies are not looked at.
  if (io == w.first) {
    std::vector<double> at;
    for (const auto& p : d.at) at.insert(at.end(), p.begin(), p.end());
    const H g = need(H5Gopen2(w.file, "dynamic", H5P_DEFAULT), H5Gclose, w.tmp, "group dynamic");
    put_table(g, "points", at, 3, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, w.tmp);
  }
  // Row 0 of the dataset is frequency number first: with first = 2, number 5 goes to row 3.
  const hsize_t start[4] = {static_cast<hsize_t>(io - w.first), 0, 0, 0};
  const hsize_t count[4] = {1, static_cast<hsize_t>(w.nob), static_cast<hsize_t>(w.ngp), kPer};
  const H file_space = need(H5Dget_space(w.dyn), H5Sclose, w.tmp, "dynamic responses");
  check(H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, count, nullptr), w.tmp,
        "dynamic responses");
  const H mem = need(H5Screate_simple(4, count, nullptr), H5Sclose, w.tmp, "dynamic responses");
  check(H5Dwrite(w.dyn, H5T_NATIVE_DOUBLE, mem, file_space, H5P_DEFAULT, d.g.data()), w.tmp,
        "the dynamic responses cannot be written");
  // Advanced after the write has succeeded, so a frequency that failed is not counted as present
  // when finish() checks.
  ++w.next;
}

void Writer::finish() {
  Impl& w = *p_;
  if (w.last >= w.first) {
    if (w.next != w.last + 1) fail(w.tmp, "the store lacks frequencies");
  }
  // The mark is set after the frequency check, and Reader refuses a file without it. It has to be
  // written while the file is still open.
  put_doubles(w.file, "complete", {1.0}, w.tmp);
  // Dataset, flush, file, rename: the file must be fully closed before it takes its final name, so
  // that whoever opens that name finds a finished store. done comes last, which keeps the
  // destructor from removing anything.
  w.dyn.reset();
  check(H5Fflush(w.file, H5F_SCOPE_GLOBAL), w.tmp, "the store cannot be written");
  w.file.reset();
  fs::rename(w.tmp, w.path);
  w.done = true;
}

// ---- Reader ----

struct Reader::Impl {
  fs::path path;
  H file, dyn;
  std::vector<Field> fields;
  StoreRun run;
  std::string input_file;
  std::vector<std::array<double, 3>> points;
  int first = 0, last = -1, nob = 0, ngp = 0;
  // Serialises the library calls of statics(), frequency() and read_chunk(), as an HDF5 build need
  // not be thread-safe. It is mutable because those methods are const.
  mutable std::mutex mx;
  void open();
  void read_answers();
  void read_dynamic();
  int count(const std::string& name) const;
};

// Opens the file and checks that it is a complete store of this layout version.
void Reader::Impl::open() {
  std::error_code ec;
  if (!fs::exists(path, ec)) fail(path, "no such response store");
  // Wrapped directly instead of through need(), so that the failure gets the fuller message below.
  file = H(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
  if (!file.ok())
    fail(path,
         "cannot be read as a response store: not an HDF5 file, or cut short (" + reason() + ")");
  if (get_string(file, "format", path) != "rudav-store")
    fail(path, "is not a response store of rudav (no format \"rudav-store\")");
  const std::vector<double> version = get_doubles(file, "format_version", path);
  if (version.size() != 1 || version[0] != kFormatVersion)
    fail(path, "was written in store format version " +
                   (version.empty() ? std::string("?") : std::to_string(int(version[0]))) +
                   ", this program reads version " + std::to_string(kFormatVersion) +
                   ": build the store again with rudav INPUT --store DIR");
  // The presence of the mark decides; its value is not read.
  if (H5Aexists(file, "complete") <= 0)
    fail(path, "is incomplete: the run that wrote it did not finish");
}

// The answers of the run that wrote the store.
void Reader::Impl::read_answers() {
  const H a = need(H5Gopen2(file, "answers", H5P_DEFAULT), H5Gclose, path, "has no answers");
  // A missing answer fails in get_doubles; one that is present but empty counts as 0.
  auto answer = [&](const char* name) {
    const std::vector<double> v = get_doubles(a, name, path);
    return v.empty() ? 0.0 : v[0];
  };
  run.statics = answer("static") != 0;
  run.dynamics = answer("dynamic") != 0;
  run.k.nsgauss = static_cast<int>(answer("point_sources"));
  run.k.ivgauss = static_cast<int>(answer("static_gauss"));
  run.d.icomb = static_cast<int>(answer("integrand"));
  run.d.igs = static_cast<int>(answer("gauss"));
  run.legacy_spectra = answer("legacy_spectra") != 0;
  run.tolerance = answer("tolerance");
  // Stores written before these options have no such answers: their velocities came from Re(w)
  // and their integrals from the panels.
  run.causal_q = H5Aexists(a, "causal_q") > 0 && answer("causal_q") != 0;
  // The existence test must stand first: && then skips the lookup, which would throw for a store
  // without the attribute.
  run.uniform = H5Aexists(a, "uniform_wavenumbers") > 0 && answer("uniform_wavenumbers") != 0;
}

// The first value of field `name` as a count (0 when the field is empty).
int Reader::Impl::count(const std::string& name) const {
  // A name that is not among the fields also gives 0.
  for (const Field& f : fields)
    if (f.name == name) return f.v.empty() ? 0 : static_cast<int>(f.v[0]);
  return 0;
}

// The frequency numbers and Gauss points of the dynamic responses, and their dataset.
void Reader::Impl::read_dynamic() {
  const H g = need(H5Gopen2(file, "dynamic", H5P_DEFAULT), H5Gclose, path, "group dynamic");
  const std::vector<double> span = get_doubles(g, "frequency_numbers", path);
  if (span.size() != 2) fail(path, "has no frequency numbers of its dynamic responses");
  first = static_cast<int>(span[0]);
  last = static_cast<int>(span[1]);
  const std::vector<double> at = get_table<double>(g, "points", 3, H5T_NATIVE_DOUBLE, path);
  for (std::size_t i = 0; i + 2 < at.size(); i += 3)
    points.push_back({at[i], at[i + 1], at[i + 2]});
  // frequency() sizes its buffers from ngp, and scenarios find a point by its position in this
  // list, so the count must agree with the fault's geometry.
  if (static_cast<int>(points.size()) != ngp)
    fail(path, "holds dynamic responses that do not fit its fault and frequency grid");
  dyn = need(H5Dopen2(g, "response", H5P_DEFAULT), H5Dclose, path, "has no dynamic responses");
}

Reader::Reader(const fs::path& given) : p_(std::make_unique<Impl>()) {
  // The kind and version first, then the fields, the answers and the dynamic responses.
  Impl& r = *p_;
  r.path = store_file(given);
  start_hdf5(r.path);
  r.open();
  r.input_file = get_string(r.file, "input_file", r.path);
  // Reads the fields in the order of fields_of, on which check_match depends.
  for (const Field& f : blank_fields()) {
    const auto [group, name] = split(f.name);
    const H g = need(H5Gopen2(r.file, group.c_str(), H5P_DEFAULT), H5Gclose, r.path,
                     "has no group " + group);
    r.fields.push_back({f.name, get_doubles(g, name, r.path)});
  }
  r.read_answers();
  for (const Field& f : r.fields)
    if (f.name == "stations/x") r.nob = static_cast<int>(f.v.size());
  const int ng = r.count("fault/ngauss");
  // The same number as Writer's ngp, rebuilt from the stored geometry: NSTR = 4, NDIP = 3 and
  // ngauss = 2 give 4*3*2*2 = 48.
  r.ngp = r.count("fault/NSTR") * r.count("fault/NDIP") * ng * ng;
  // If the group is absent, first and last stay 0 and -1, and frequency() refuses any number.
  if (r.run.dynamics && H5Lexists(r.file, "dynamic", H5P_DEFAULT) > 0) r.read_dynamic();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Reader::~Reader() = default;

const fs::path& Reader::path() const {
  return p_->path;
}
const std::vector<Field>& Reader::fields() const {
  return p_->fields;
}
const StoreRun& Reader::run() const {
  return p_->run;
}
const std::string& Reader::input_file() const {
  return p_->input_file;
}
// Ordered by sub-fault, with ngauss*ngauss points apiece, as the scenario code indexes them; empty
// without dynamic responses.
const std::vector<std::array<double, 3>>& Reader::dynamic_points() const {
  return p_->points;
}
int Reader::first_frequency() const {
  return p_->first;
}
int Reader::last_frequency() const {
  return p_->last;
}

std::vector<UnitStatic> Reader::statics() const {
  const Impl& r = *p_;
  // Taken before any HDF5 object is opened, so those objects are closed before the lock is
  // released.
  const std::lock_guard<std::mutex> lock(r.mx);
  std::vector<UnitStatic> terms;
  if (!r.run.statics) return terms;
  const H g =
      need(H5Gopen2(r.file, "static", H5P_DEFAULT), H5Gclose, r.path, "has no static terms");
  const std::vector<double> n = get_doubles(g, "terms", r.path);
  std::vector<int> index;
  std::vector<double> at, fields;
  // Writer leaves the tables out when there are no terms. The arrays then stay empty and still go
  // through the checksum.
  if (!n.empty() && n[0] > 0) {
    index = get_table<int>(g, "index", 2, H5T_NATIVE_INT, r.path);
    at = get_table<double>(g, "points", 3, H5T_NATIVE_DOUBLE, r.path);
    fields = get_table<double>(g, "fields", kStaticPer, H5T_NATIVE_DOUBLE, r.path);
  }
  const std::string sum =
      io::fnv1a64_hex(std::to_string(sum_of(index)) + " " + std::to_string(sum_of(at)) + " " +
                      std::to_string(sum_of(fields)));
  if (sum != get_string(g, "fnv1a64", r.path))
    fail(r.path, "its static terms fail their checksum: the store is damaged");
  for (std::size_t i = 0; i < index.size() / 2; ++i) {
    UnitStatic& t = terms.emplace_back();
    t.iob = index[2 * i];
    t.kflt = index[2 * i + 1];
    t.xf = at[3 * i];
    t.yf = at[3 * i + 1];
    t.zd = at[3 * i + 2];
    // f points at the row's g numbers; the step of kPer further down moves it on to those of g0.
    const double* f = &fields[i * kStaticPer];
    for (std::size_t j = 0; j < t.g.size(); ++j) t.g[j] = {f[2 * j], f[2 * j + 1]};
    f += kPer;
    for (std::size_t j = 0; j < t.g0.size(); ++j) t.g0[j] = {f[2 * j], f[2 * j + 1]};
  }
  return terms;
}

// Fills g with nob*ngp*6 values, station by station. Several threads may call it at once if each
// passes its own g; the vector's memory is reused from call to call.
void Reader::frequency(int io, std::vector<cplx>& g) const {
  const Impl& r = *p_;
  if (io < r.first || io > r.last)
    fail(r.path, "has no dynamic responses at frequency number " + std::to_string(io));
  const std::size_t per = static_cast<std::size_t>(r.ngp) * (kPer / 2);
  g.resize(static_cast<std::size_t>(r.nob) * per);
  std::vector<unsigned char> raw;
  for (int iob = 0; iob < r.nob; ++iob) {
    // A chunk is addressed by the coordinates of its first element; since chunks span one
    // frequency and one station, those are simply the two indices.
    const hsize_t at[4] = {static_cast<hsize_t>(io - r.first), static_cast<hsize_t>(iob), 0, 0};
    std::uint32_t skipped = 0;
    {
      // The lock covers just the fetch of the compressed bytes. Unpacking happens after the block,
      // so threads can inflate in parallel, and read_chunk can take the mutex, which is not
      // recursive.
      const std::lock_guard<std::mutex> lock(r.mx);
      hsize_t size = 0;
      check(H5Dget_chunk_storage_size(r.dyn, at, &size), r.path, "dynamic responses");
      raw.resize(static_cast<std::size_t>(size));
      check(H5Dread_chunk(r.dyn, H5P_DEFAULT, at, &skipped, raw.data()), r.path,
            "the dynamic responses of frequency number " + std::to_string(io) +
                " cannot be read: the store is damaged");
    }
    // A nonzero mask means that some filter was left out when the chunk was written, so unpack's
    // fixed sequence does not apply. In that case, or when unpacking fails, the library decodes
    // the chunk itself and reports real damage.
    if (skipped != 0 || !unpack(raw, &g[static_cast<std::size_t>(iob) * per], per))
      read_chunk(io, iob, &g[static_cast<std::size_t>(iob) * per]);
  }
}

// The slower route through the library's own filters, including the Fletcher-32 check that unpack
// leaves out. g must have room for ngp*6 complex values, which are filled as pairs of doubles.
void Reader::read_chunk(int io, int iob, cplx* g) const {
  const Impl& r = *p_;
  const std::lock_guard<std::mutex> lock(r.mx);
  const hsize_t start[4] = {static_cast<hsize_t>(io - r.first), static_cast<hsize_t>(iob), 0, 0};
  const hsize_t count[4] = {1, 1, static_cast<hsize_t>(r.ngp), kPer};
  const H file_space = need(H5Dget_space(r.dyn), H5Sclose, r.path, "dynamic responses");
  check(H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, count, nullptr), r.path,
        "dynamic responses");
  const H mem = need(H5Screate_simple(4, count, nullptr), H5Sclose, r.path, "dynamic responses");
  check(H5Dread(r.dyn, H5T_NATIVE_DOUBLE, mem, file_space, H5P_DEFAULT, g), r.path,
        "the dynamic responses of frequency number " + std::to_string(io) +
            " cannot be read: the store is damaged");
}

}  // namespace rudav::store
