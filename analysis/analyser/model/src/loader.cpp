// Loading the project's analysis databases and building the function list,
// the name index and the call links over them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "kzanalyser/item_views.h"
#include "kzana/qdb.h"
#include "kzanalyser/model.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

using items::ItemList;
using items::rd16;
using items::rd32;
using items::rd8;
using items::text_at;

namespace {

// A name entry of "#xre" at a byte offset from the record's head.
struct NameEntry {
  const char* at = nullptr;
  int16_t kind = 0;
  uint8_t flags6 = 0, flags7 = 0;
  std::string_view name;
  bool has_params = false;
  std::string_view params;
  int16_t class_id = 0;
  uint8_t is_virtual = 0;
};

// params: the parameter text is looked for (the load's check only needs
// the entry to be whole).
bool parse_entry(std::string_view xref, int32_t offset, NameEntry& e, bool params = true) {
  // Views are cut by hand once each bound is checked.
  if (offset < 8 || !items::fits(xref, static_cast<size_t>(offset), 16)) return false;
  const char* at = xref.data() + offset;
  const size_t room = xref.size() - static_cast<size_t>(offset);
  const int32_t len = static_cast<int32_t>(kzana::get_le32(at));
  if (len < 16 || static_cast<uint32_t>(len) > room) return false;
  const std::string_view v(at, static_cast<size_t>(len));
  const int64_t n = static_cast<int32_t>(kzana::get_le32(at + 8)), t = static_cast<int32_t>(kzana::get_le32(at + 12));
  if (n < 1 || t < 0 || 16 + n + t > len) return false;
  const std::string_view name_field(at + 16, static_cast<size_t>(n));
  if (!text_at(name_field, 0, e.name)) return false;
  e.at = at;
  e.kind = rd16(v, 4);
  e.flags6 = rd8(v, 6);
  e.flags7 = rd8(v, 7);
  // The parameter text: from the first "(" at or after byte 20 + N, within
  // the type field, up to its end or a zero byte.
  const std::string_view type(at + 16 + n, static_cast<size_t>(t));
  if (params && type.size() > 4) {
    const size_t open = type.find('(', 4);
    if (open != std::string_view::npos) {
      const std::string_view p(type.data() + open, type.size() - open);
      const size_t z = p.find('\0');
      e.params = z == std::string_view::npos ? p : std::string_view(p.data(), z);
      e.has_params = true;
    }
  }
  if (e.kind == 70) {
    int64_t r_at = 16 + n + t;
    if (!items::fits(v, static_cast<size_t>(r_at), 4)) return false;
    int64_t r = rd32(v, static_cast<size_t>(r_at));
    if (r < 0 || r > len) return false;
    int64_t trail = r_at + 12 * (r + 1);
    if (trail + 10 > len) return false;
    e.class_id = rd16(v, static_cast<size_t>(trail));
    e.is_virtual = rd8(v, static_cast<size_t>(trail + 9)) & 1;
  }
  return true;
}

// The first top-level item of a kind in a record (head included).
bool find_item(std::string_view record, int32_t kind, std::string_view& out) {
  if (record.empty()) return false;
  ItemList list(record, 8, false);
  std::string_view item;
  int32_t k;
  while (list.next(item, k))
    if (k == kind) {
      out = item;
      return true;
    }
  return false;
}

// Checks everything the model reads of one database; false on damage.
bool check_database(const AnaFileEntry& f) {
  for (std::string_view rec : {f.mac_record, f.xref_record, f.graph_record}) {
    if (rec.empty()) continue;
    ItemList list(rec, 8, false);
    std::string_view item;
    int32_t kind;
    bool is_mac = rec.data() == f.mac_record.data();
    bool is_grf = rec.data() == f.graph_record.data();
    bool first_mac_file_list = true;
    while (list.next(item, kind)) {
      bool has_subs = kind == 1 || kind == 49 || kind == 50 || kind == 64;
      if (is_mac && (kind != 1 || !first_mac_file_list)) has_subs = false;
      if (is_mac && kind == 1) first_mac_file_list = false;
      if (!has_subs) continue;
      ItemList subs(item, 8, true, !is_mac);
      std::string_view sub;
      int32_t sk;
      while (subs.next(sub, sk)) {
        std::string_view text;
        if (kind == 1 && (is_grf || is_mac) && !text_at(sub, 12, text)) return false;
        if (is_grf && kind == 64) {
          if (sk == 81 && sub.size() < 24) return false;
          if (sk == 81 || sk == 86) {
            if (!items::fits(sub, sk == 81 ? 12 : 8, 4)) return false;
            NameEntry e;
            if (!parse_entry(f.xref_record, rd32(sub, sk == 81 ? 12 : 8), e, false)) return false;
          }
        }
      }
      if (subs.damaged()) return false;
    }
    if (list.damaged()) return false;
  }
  return true;
}

bool matches_q(const char* name) {
  size_t n = std::strlen(name);
  return n >= 2 && name[n - 2] == '.' && (name[n - 1] == 'q' || name[n - 1] == 'Q');
}

}  // namespace

uint32_t HashFunctionName(std::string_view key, int32_t size) {
  if (size <= 0) return 0;
  // While no byte is negative every step stays non-negative, and the
  // remainder of each step is that of the whole number so far: it is taken
  // once every few bytes. A byte of 0x80 or more takes the steps one by one.
  const auto m = static_cast<uint64_t>(size);
  uint64_t acc = 0;
  bool plain = true;
  for (char ch : key) {
    if (static_cast<int8_t>(ch) < 0) {
      plain = false;
      break;
    }
    acc = acc * 256 + static_cast<uint8_t>(ch);
    if (acc >= (uint64_t{1} << 55)) acc %= m;
  }
  if (plain) return static_cast<uint32_t>(acc % m);
  int32_t h = 0;
  for (char ch : key) h = (h * 256 + static_cast<int8_t>(ch)) % size;
  return static_cast<uint32_t>(h < 0 ? -h : h);
}

int32_t BucketCountFor(size_t databases) {
  static const int32_t sizes[] = {101, 131, 167, 203, 231, 281, 353, 401, 503, 601, 701, 803, 901, 1001};
  for (int32_t s : sizes)
    if (static_cast<size_t>(s) > databases) return s;
  return 1001;
}

std::unique_ptr<char[]> ReadFileBlock(int fd, int32_t count, int32_t offset) {
  if (count < 0) return nullptr;
  std::unique_ptr<char[]> buf(new (std::nothrow) char[static_cast<size_t>(count) + 1]());
  if (!buf) return nullptr;
  if (offset != 0 && ::lseek(fd, offset, SEEK_SET) < 0) return nullptr;
  size_t got = 0;
  while (got < static_cast<size_t>(count)) {
    ssize_t r = ::read(fd, buf.get() + got, static_cast<size_t>(count) - got);
    if (r < 0) return nullptr;
    if (r == 0) break;  // a short read is no error
    got += static_cast<size_t>(r);
  }
  return buf;
}

AnalysisModel::AnalysisModel(ClassModelHooks* hooks, AnaModelPrompts* prompts)
    : hooks_(hooks ? hooks : &default_hooks_), prompts_(prompts) {}

AnalysisModel::~AnalysisModel() = default;

void AnalysisModel::RecordBlockFree::operator()(AnaFunction* records) const noexcept {
  std::destroy_n(records, count);
  std::free(records);
}

AnaFunctionPtr AnalysisModel::NewRecord() {
  // The first block holds 1,024 records; a larger model takes blocks of a
  // 2 MB page each, advised for huge pages, so that its records cost a
  // fault per block instead of one per small page (only a hint: without
  // huge pages it is an ordinary block).
  constexpr size_t kFirst = 1024, kHugePage = size_t{2} << 20, kLarge = kHugePage / sizeof(AnaFunction);
  if (record_blocks_.empty() || records_used_ == record_blocks_.back().get_deleter().count) {
    const bool large = !record_blocks_.empty();
    const size_t count = large ? kLarge : kFirst;
    void* raw = large ? std::aligned_alloc(kHugePage, kHugePage) : std::malloc(count * sizeof(AnaFunction));
    if (!raw) throw std::bad_alloc();
    if (large) ::madvise(raw, kHugePage, MADV_HUGEPAGE);
    record_blocks_.reserve(record_blocks_.size() + 1);
    auto* records = static_cast<AnaFunction*>(raw);
    std::uninitialized_value_construct_n(records, count);
    record_blocks_.emplace_back(records, RecordBlockFree{count});
    records_used_ = 0;
  }
  return AnaFunctionPtr(record_blocks_.back().get() + records_used_++);
}

void AnalysisModel::NewGeneration() {
  static std::atomic<uint64_t> generations{0};
  generation_ = ++generations;
}

void AnalysisModel::SetDatabasePathsFromSources(const std::vector<std::string>& sources) {
  db_paths_.clear();
  std::string folder = output_folder_;
  if (!HasTrailingBackslash(folder)) folder += '\\';
  for (const std::string& s : sources) db_paths_.push_back(folder + RemoveExtension(GetFileNameFromPath(s)) + ".q");
}

int AnalysisModel::Damaged() {
  if (prompts_) prompts_->ShowMessage(kMsgDamaged, {});
  FreeAnalysisDatabases();
  return -1;
}

std::string_view AnalysisModel::FileNameById(int32_t id, const AnaFileEntry& file) const {
  std::string_view table;
  if (!find_item(file.graph_record, 1, table)) return {};
  ItemList subs(table, 8, true, true);
  std::string_view sub, text;
  int32_t k;
  while (subs.next(sub, k))
    if (rd32(sub, 8) == id && text_at(sub, 12, text)) return text;
  return {};
}

const char* AnalysisModel::FindFunctionNameByKey(int32_t key, const AnaFileEntry& file) const {
  if (file.graph_record.empty()) return nullptr;
  ItemList groups(file.graph_record, 8, false);
  std::string_view g, sub;
  int32_t k, sk;
  while (groups.next(g, k)) {
    if (k != 64) continue;
    ItemList subs(g, 8, true, true);
    while (subs.next(sub, sk)) {
      NameEntry e;
      if (sk == 81 && rd32(sub, 8) == key && parse_entry(file.xref_record, rd32(sub, 12), e)) return e.name.data();
    }
  }
  return nullptr;
}

int AnalysisModel::IsFunctionStatic(const AnaFunction& f) {
  return f.name_entry != nullptr && (static_cast<uint8_t>(f.name_entry[6]) & 2) ? 1 : 0;
}

void AnalysisModel::AddToIndex(AnaFunction* f) {
  if (index_.empty()) return;
  NameBucket& b = index_[HashFunctionName(f->key(), static_cast<int32_t>(index_.size()))];
  if (b.first == nullptr) b.first = f;
  else b.chain.push_back(f);
}

void AnalysisModel::QualifyMemberName(AnaFunction& f, const char* /*entry*/) {
  if (f.is_mangled) {
    if (f.name.find("::") != std::string::npos) f.qualified_name = f.name;
    return;
  }
  std::string cls = hooks_->ClassName(f.class_id, f.main_file_name);
  if (cls.empty()) return;  // the class is unknown: the name stays
  f.name = cls + "::" + f.name;
  f.qualified_name = f.name;
}

bool AnalysisModel::FillFunction(AnaFunction& f, AnaFileEntry& file, const char* group, const char* item) {
  std::string_view sub(item, static_cast<size_t>(rd32(std::string_view(item, 4), 0)));
  NameEntry e;
  if (!parse_entry(file.xref_record, rd32(sub, 12), e)) return false;
  f.flags = AnaFunction::kDefined;
  f.file = &file;
  f.group = group;
  f.item = item;
  f.name_entry = e.at;
  f.entry_static = (e.flags6 & 2) ? 1 : 0;
  f.source_name = file.source_name;
  f.stack_bytes = -1;
  f.is_cpp_db = file.is_cpp ? 1 : 0;
  f.raw_name = e.name;
  if (e.flags7 & 0x10) {
    f.name = DemangleNameTwoStep(f.raw_name);
    f.is_mangled = 1;
  } else {
    f.name = e.name;
  }
  std::string_view defined_in = FileNameById(rd32(sub, 16), file);
  if (defined_in != f.source_name) {
    f.unit_source_name = f.source_name;
    f.has_unit_source = true;
    f.in_included_file = 1;
    f.source_name = defined_in;
  }
  f.main_file_name = file.main_file_name;
  if (f.is_cpp_db && (e.flags7 & 0x08)) f.is_cpp_db = 0;
  if (e.has_params) {
    f.params = e.params;
    f.has_params = true;
  }
  if (f.is_cpp_db && f.name == "main" && f.is_mangled) f.name += f.params;
  if (e.kind == 70) {
    f.class_id = e.class_id;
    f.is_virtual = e.is_virtual;
    QualifyMemberName(f, e.at);
  }
  return true;
}

int AnalysisModel::LoadAnalysisDatabases() {
  NewGeneration();
  std::string native = kzsys::to_native(output_folder_);
  DIR* dir = native.empty() ? nullptr : ::opendir(native.c_str());
  if (dir == nullptr) {
    if (prompts_) prompts_->ShowMessage(kMsgNoDatabases, output_folder_);
    return -1;
  }
  // The folder in byte order of its names.
  std::vector<std::string> names;
  while (dirent* d = ::readdir(dir))
    if (matches_q(d->d_name)) names.emplace_back(d->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());

  std::string folder = output_folder_;
  if (!HasTrailingBackslash(folder)) folder += '\\';
  // The project's database paths, looked up by their text.
  std::unordered_set<std::string_view> listed(db_paths_.begin(), db_paths_.end());
  const int dir_fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    if (prompts_) prompts_->ShowMessage(kMsgNoDatabases, output_folder_);
    return -1;
  }
  struct DirCloser {
    int fd;
    ~DirCloser() { ::close(fd); }
  } dir_closer{dir_fd};
  size_t counted = 0;
  std::string path = folder;
  std::unique_ptr<char[]> data;
  for (const std::string& name : names) {
    path.resize(folder.size());
    path += kzsys::from_native(name);
    if (!listed.count(path)) continue;
    // One open, one status and one read per database, into the buffer the
    // file entry keeps.
    int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat sb;
    if (fd >= 0 && ::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
      ::close(fd);
      continue;
    }
    if (fd < 0) {
      if (::fstatat(dir_fd, name.c_str(), &sb, 0) != 0) continue;  // gone, or a dangling link
      FreeAnalysisDatabases();
      return -1;
    }
    if (sb.st_size < 32) {
      ::close(fd);
      continue;
    }
    if (sb.st_size > INT32_MAX - 1) {
      ::close(fd);
      FreeAnalysisDatabases();
      return -1;
    }
    auto size = static_cast<int32_t>(sb.st_size);
    data.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (!data) {
      ::close(fd);
      FreeAnalysisDatabases();
      return -1;
    }
    size_t got = 0;
    bool failed = false;
    while (got < static_cast<size_t>(size)) {
      ssize_t r = ::read(fd, data.get() + got, static_cast<size_t>(size) - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) failed = true;
      if (r <= 0) break;  // a short read is no error
      got += static_cast<size_t>(r);
    }
    ::close(fd);
    if (failed) {
      FreeAnalysisDatabases();
      return -1;
    }
    std::memset(data.get() + got, 0, static_cast<size_t>(size) + 1 - got);  // a short read reads as zeros
    std::string_view bytes(data.get(), static_cast<size_t>(size));
    if (bytes.substr(4, 4) != "#C  " && bytes.substr(4, 4) != "#Cpp") continue;
    if (counted == files_.size()) files_.push_back(std::make_unique<AnaFileEntry>());
    AnaFileEntry& f = *files_[counted++];
    f.is_cpp = bytes.substr(4, 4) == "#Cpp" ? 1 : 0;
    last_db_kind_ = f.is_cpp ? 3 : 2;
    if (!f.data) {
      f.data = std::move(data);
      f.size = size;
    }
    data.reset();
    f.db_name = name;
    f.log_record = f.mac_record = f.xref_record = f.graph_record = f.msg_record = {};
    std::string_view img(f.data.get(), static_cast<size_t>(f.size));
    kzana::AnaRecordWalker walker(img);
    kzana::AnaRecordView r;
    while (walker.next(r)) {
      std::string_view whole = img.substr(r.offset, r.payload.size() + 8);
      if (r.tag == "#log") {
        f.log_record = whole;
        f.log_cache = nullptr;
        f.log_cache_state = 0;
      } else if (r.tag == "#mac") {
        f.mac_record = whole;
      } else if (r.tag == "#xre") {
        f.xref_record = whole;
      } else if (r.tag == "#grf") {
        f.graph_record = whole;
      } else if (r.tag == "#msg") {
        f.msg_record = whole;
      }
    }
    if (!walker.at_terminator() || !check_database(f)) return Damaged();
  }
  if (counted == 0) return -1;

  hooks_->Rebuild(files_);
  index_.assign(static_cast<size_t>(BucketCountFor(counted)), NameBucket{});

  size_t next_fn = 0;
  for (size_t fi = 0; fi < counted; ++fi) {
    AnaFileEntry& f = *files_[fi];
    std::string_view files_item, sub, text;
    int32_t k;
    f.source_name = {};
    if (find_item(f.mac_record, 1, files_item)) {
      ItemList subs(files_item, 8, true);
      while (subs.next(sub, k))
        if (k == 16) {
          if (text_at(sub, 12, text)) f.source_name = text;
          break;
        }
    }
    f.main_file_name = FileNameById(0, f);
    if (f.graph_record.empty()) continue;
    ItemList groups(f.graph_record, 8, false);
    std::string_view g;
    while (groups.next(g, k)) {
      if (k == 65) f.has_kind65 = 1;
      if (k != 64) continue;
      ItemList subs(g, 8, true, true);
      while (subs.next(sub, k)) {
        if (k != 81) continue;
        if (next_fn == functions_.size()) functions_.push_back(NewRecord());
        AnaFunction& fn = *functions_[next_fn++];
        fn = AnaFunction{};
        if (!FillFunction(fn, f, g.data(), sub.data())) return Damaged();
        AddToIndex(&fn);
        break;
      }
    }
  }
  functions_.resize(next_fn);
  return 0;
}

int AnalysisModel::ReindexAnalysisDatabases() {
  NewGeneration();
  if (files_.empty()) return LoadAnalysisDatabases();
  index_.assign(static_cast<size_t>(BucketCountFor(files_.size())), NameBucket{});
  for (auto& f : functions_)
    if (f->flags & AnaFunction::kDefined) AddToIndex(f.get());
  return 0;
}

int AnalysisModel::LoadAndLinkAnalysis() {
  if (LoadAnalysisDatabases() != 0) return 0;
  AppendParameterTexts();
  LinkFunctionCalls();
  BuildCallerLists();
  return 1;
}

void AnalysisModel::FreeAnalysisDatabases() {
  NewGeneration();
  files_.clear();
  functions_.clear();
  record_blocks_.clear();
  records_used_ = 0;
  index_.clear();
  texts_.clear();
}

void AnalysisModel::AppendParameterTexts() {
  auto append = [](AnaFunction& s) {
    s.name += s.params;
    s.qualified_name = s.name;
    s.params_appended = 1;
  };
  // The records of C++ databases grouped by their name before any text is
  // appended: a record r is compared only with the later records of its
  // group. An appended name holds "(", so it can equal r's name only when
  // that holds "(" too; such an r is compared with every later record.
  std::unordered_map<std::string, std::vector<size_t>> groups;
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i]->is_cpp_db) groups[functions_[i]->name].push_back(i);
  auto visit = [&](AnaFunction& r, size_t j) {
    AnaFunction& s = *functions_[j];
    if (s.is_cpp_db && s.name == r.name && EqualNoCaseMb(s.source_name, r.source_name)) append(s);
  };
  for (size_t i = 0; i < functions_.size(); ++i) {
    AnaFunction& r = *functions_[i];
    if (!r.is_cpp_db || r.is_mangled) continue;
    if (!r.params_appended) {
      if (r.name.find('(') != std::string::npos) {
        for (size_t j = i + 1; j < functions_.size(); ++j) visit(r, j);
      } else if (auto g = groups.find(r.name); g != groups.end()) {
        const std::vector<size_t>& members = g->second;
        for (auto it = std::upper_bound(members.begin(), members.end(), i); it != members.end(); ++it) visit(r, *it);
      }
    }
    if (!r.params_appended) append(r);
  }
}

namespace {

// The allocator of the link's slot table: from 2 MB on the table is
// aligned to 2 MB and its whole 2 MB pages are advised for huge pages, so
// that the calls, which go anywhere in it, do not miss the translation
// buffer on nearly every look-up, and its first touch costs a few faults
// instead of one per small page. Only a hint: without huge pages it is an
// ordinary block.
template <class T>
struct LargeTableAllocator {
  using value_type = T;
  static constexpr size_t kHugePage = size_t{2} << 20;
  LargeTableAllocator() = default;
  template <class U>
  LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t need = n * sizeof(T);
    void* p;
    if (need < kHugePage) {
      p = std::malloc(need ? need : 1);
    } else {
      p = std::aligned_alloc(kHugePage, (need + kHugePage - 1) / kHugePage * kHugePage);
      if (p) ::madvise(p, need / kHugePage * kHugePage, MADV_HUGEPAGE);
    }
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  bool operator==(const LargeTableAllocator<U>&) const noexcept { return true; }
};

// The name index as the linker looks a call up in it: every record's place
// (its bucket and its position in the bucket's order) in a table by the
// hash of its key, the first record of a key in the table's own slot (one
// cache line) and later ones chained after it in their order, so that a
// call reads only the records that may answer it instead of its whole
// bucket, mostly in a single line. Within one bucket a chain runs in the
// bucket's order. Keys do not change while calls are linked.
class CallIndex {
 public:
  explicit CallIndex(const std::vector<NameBucket>& index) : sizes_(index.size(), 0) {
    size_t n = 0;
    for (const NameBucket& b : index) n += b.chain.size() + (b.first ? 1 : 0);
    size_t cap = 16;
    while (cap < 2 * n) cap *= 2;
    slots_.assign(cap, Slot{});
    for (size_t b = 0; b < index.size(); ++b) {
      if (index[b].first) add(static_cast<uint32_t>(b), index[b].first);
      for (AnaFunction* f : index[b].chain) add(static_cast<uint32_t>(b), f);
    }
    // A call's name entry lies in its caller's database: the entries of
    // the defined records by database, in entry and then place order.
    for (auto& [file, entries] : entries_)
      std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.entry < y.entry; });
  }

  void add(uint32_t bucket, AnaFunction* f) {
    const bool defined = (f->flags & AnaFunction::kDefined) != 0;
    const std::string_view key = f->key();
    Place p;
    p.func = f;
    p.file = f->file;
    p.bucket = bucket;
    p.pos = sizes_[bucket]++;
    p.key_size = static_cast<uint32_t>(std::min<size_t>(key.size(), UINT32_MAX));
    p.defined = defined;
    p.file_local = defined && f->entry_static != 0;
    std::memcpy(p.key_head, key.data(), std::min(key.size(), sizeof p.key_head));
    append(std::hash<std::string_view>{}(key), p);
    if (defined && f->name_entry) entries_[f->file].push_back({f->name_entry, bucket, p.pos, f});
  }

  // The record a call of key call through the name entry entry finds in
  // bucket b: the bucket walked in order, the record of the very entry, a
  // record of that key in the caller's own file or an external one of that
  // key is taken at once; else the first record of that key that is not
  // file-local. Null: none. by_key: the record has the key call.
  // The hash find takes for a call's key.
  static uint64_t hash_of(std::string_view call) { return std::hash<std::string_view>{}(call); }
  // The slot where the find of a hash starts, to be fetched ahead of it
  // (the table is large and the calls go anywhere in it). The fetch is the
  // caller's own: a function holding nothing but it counts as free of
  // effects to the compiler, and its calls are dropped.
  const void* slot_address(uint64_t h) const { return &slots_[mix(h) & (slots_.size() - 1)]; }
  AnaFunction* find(uint32_t b, std::string_view call, uint64_t h, const char* entry, const AnaFunction& caller,
                    bool& by_key) {
    by_key = false;
    uint32_t stop_pos = UINT32_MAX;
    AnaFunction* stop = nullptr;
    if (caller.file != last_file_) {
      last_file_ = caller.file;
      auto it = entries_.find(caller.file);
      last_entries_ = it == entries_.end() ? nullptr : &it->second;
    }
    if (last_entries_) {
      auto it = std::lower_bound(last_entries_->begin(), last_entries_->end(), entry,
                                 [](const Entry& x, const char* e) { return x.entry < e; });
      for (; it != last_entries_->end() && it->entry == entry; ++it)
        if (it->bucket == b) {
          stop_pos = it->pos;
          stop = it->func;
          break;
        }
    }
    AnaFunction* remembered = nullptr;
    const Slot* s = slot_of(h);
    for (const Place* p = s ? &s->first : nullptr; p;
         p = p->next < 0 ? nullptr : &more_[static_cast<size_t>(p->next)]) {
      if (p->bucket != b) continue;
      if (p->pos >= stop_pos) break;
      if (!same_key(*p, call)) continue;
      if (!p->defined || (p->file == caller.file && same_text(p->func->source_name, caller.source_name))) {
        by_key = true;
        return p->func;
      }
      if (remembered == nullptr && !p->file_local) remembered = p->func;
    }
    if (stop) return stop;
    by_key = remembered != nullptr;
    return remembered;
  }

 private:
  // What a lookup reads of a record without touching it: its file and the
  // first bytes of its key.
  struct Place {
    AnaFunction* func = nullptr;
    const AnaFileEntry* file = nullptr;
    uint32_t bucket = 0, pos = 0;
    int32_t next = -1;  // the next place of the key in more_
    uint32_t key_size = 0;
    bool defined = false, file_local = false;
    char key_head[14] = {};
  };
  struct alignas(64) Slot {
    uint64_t hash = 0;
    int32_t tail = -1;  // the chain's last place in more_; -1: first
    bool used = false;
    Place first;
  };
  struct Entry {
    const char* entry;
    uint32_t bucket, pos;
    AnaFunction* func;
  };

  static size_t mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
  const Slot* slot_of(uint64_t h) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = mix(h) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.hash == h) return &s;
    }
  }
  void append(uint64_t h, const Place& p) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = mix(h) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) {
        s.used = true;
        s.hash = h;
        s.first = p;
        ++used_;
        return;
      }
      if (s.hash == h) {
        const auto at = static_cast<int32_t>(more_.size());
        more_.push_back(p);
        (s.tail < 0 ? s.first : more_[static_cast<size_t>(s.tail)]).next = at;
        s.tail = at;
        return;
      }
    }
  }
  void grow() {
    std::vector<Slot, LargeTableAllocator<Slot>> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (!s.used) continue;
      size_t i = mix(s.hash) & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  // Records of one database mostly hold the very same view of its source
  // name: its bytes are compared only when the views differ.
  static bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.data() == b.data() || a == b);
  }
  static bool same_key(const Place& p, std::string_view call) {
    if (p.key_size != call.size() && !(p.key_size == UINT32_MAX && call.size() >= UINT32_MAX)) return false;
    const size_t head = std::min(call.size(), sizeof p.key_head);
    if (std::memcmp(p.key_head, call.data(), head) != 0) return false;
    return call.size() <= sizeof p.key_head || p.func->key() == call;
  }

  std::vector<uint32_t> sizes_;  // places per bucket
  std::vector<Slot, LargeTableAllocator<Slot>> slots_;
  size_t used_ = 0;
  std::vector<Place> more_;
  std::unordered_map<const AnaFileEntry*, std::vector<Entry>> entries_;
  const AnaFileEntry* last_file_ = nullptr;
  const std::vector<Entry>* last_entries_ = nullptr;
};

}  // namespace

int AnalysisModel::LinkFunctionCalls() {
  NewGeneration();
  CallIndex scan(index_);
  const auto buckets = static_cast<int32_t>(index_.size());
  // The calls of a batch of callers: each one's entry, name and key, read
  // first so that their slots of the index are fetched well before they
  // are looked up; then each caller is linked in turn. A name or key is the entry's name itself unless a class name goes in
  // front or parameters after it (then it is in name or key).
  struct Call {
    NameEntry e;
    std::string name, key;
    bool own_name = false, own_key = false;
    uint64_t hash = 0;
    std::string_view name_view() const { return own_name ? std::string_view(name) : e.name; }
    std::string_view key_view() const { return own_key ? std::string_view(key) : name_view(); }
  };
  std::vector<Call> calls;
  // The keys of the callees found for one caller (views into the images,
  // the calls or the records, which stay while the caller is linked).
  std::vector<std::string_view> callee_keys;
  constexpr size_t kBatch = 32;
  size_t first_call[kBatch + 1];
  // Records appended for external callees join the list (and are passed
  // over: they call nothing).
  for (size_t c0 = 0; c0 < functions_.size(); c0 += kBatch) {
    const size_t c1 = std::min(functions_.size(), c0 + kBatch);
    size_t n = 0;
    for (size_t ci = c0; ci < c1; ++ci) {
      first_call[ci - c0] = n;
      AnaFunction* c = functions_[ci].get();
      c->layout = AnaLayoutState{};
      if (!(c->flags & AnaFunction::kDefined)) continue;
      std::string_view group(c->group, static_cast<size_t>(rd32(std::string_view(c->group, 4), 0)));
      std::string_view sub;
      int32_t k;
      for (ItemList subs(group, 8, true, true); subs.next(sub, k);) {
        if (k != 86) continue;
        if (n == calls.size()) calls.emplace_back();
        Call& call = calls[n];
        call.e = NameEntry{};
        if (!parse_entry(c->file->xref_record, rd32(sub, 8), call.e)) continue;  // checked at the load
        const NameEntry& e = call.e;
        call.own_name = call.own_key = false;
        if (!c->is_mangled) {
          if (e.kind == 70) {
            std::string cls = hooks_->ClassName(e.class_id, c->main_file_name);
            if (!cls.empty()) {
              call.name.assign(cls).append("::").append(e.name);
              call.own_name = true;
            }
          }
          if (c->is_cpp_db && !(e.flags7 & 0x08) && e.has_params) {
            call.key.assign(call.name_view()).append(e.params);
            call.own_key = true;
          }
        }
        call.hash = CallIndex::hash_of(c->is_mangled ? e.name : call.key_view());
        if (buckets > 0) __builtin_prefetch(scan.slot_address(call.hash));
        ++n;
      }
    }
    first_call[c1 - c0] = n;
    for (size_t ci = c0; ci < c1; ++ci) {
      AnaFunction* c = functions_[ci].get();
      if (!(c->flags & AnaFunction::kDefined)) continue;
      const size_t from = first_call[ci - c0], to = first_call[ci - c0 + 1];
      c->callees.reserve(c->callees.size() + (to - from));
      const size_t before = c->callees.size();
      size_t used_keys = 0;
      for (size_t i = from; i < to; ++i) {
        const Call& cl = calls[i];
        const NameEntry& e = cl.e;
        const std::string_view name = cl.name_view(), key = cl.key_view();
        // The keys of the callees found here are kept, so that this test reads
        // no callee's record.
        bool known = false;
        for (size_t j = 0; j < c->callees.size() && !known; ++j) {
          known = j >= before ? callee_keys[j - before] == key : c->callees[j]->key() == key;
        }
        if (known) continue;
        const std::string_view call = c->is_mangled ? e.name : std::string_view(key);
        AnaFunction* target = nullptr;
        bool by_key = false;
        if (buckets > 0) target = scan.find(HashFunctionName(name, buckets), call, cl.hash, e.at, *c, by_key);
        if (used_keys == callee_keys.size()) callee_keys.emplace_back();
        std::string_view& callee_key = callee_keys[used_keys++];
        if (target == nullptr) {
          functions_.push_back(NewRecord());
          target = functions_.back().get();
          target->flags = AnaFunction::kExternal;
          target->stack_bytes = -1;
          target->raw_name = e.name;
          if (e.flags7 & 0x10) {
            // A class name put in front makes a text of the model's own.
            if (name != e.name) target->raw_name = texts_.emplace_back(name);
            target->name = DemangleNameTwoStep(target->raw_name);
            target->is_mangled = 1;
          } else {
            target->name.assign(key);
          }
          if (buckets > 0) {
            const uint32_t tb = HashFunctionName(target->key(), buckets);
            AddToIndex(target);
            scan.add(tb, target);
          }
        }
        callee_key = by_key ? call : target->key();
        c->callees.push_back(target);
      }
    }
  }
  return 0;
}

namespace {

// Sorts (callee, caller) links by the callee's address, the callers' order
// kept: counted into places by the address's distance from the lowest one
// in steps no larger than a record (so two records never share a step),
// when the addresses lie close enough; else a stable sort.
void SortLinksByCallee(std::vector<std::pair<AnaFunction*, AnaFunction*>>& links) {
  if (links.empty()) return;
  constexpr int shift = std::bit_width(sizeof(AnaFunction)) - 1;
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (const auto& l : links) {
    const auto a = reinterpret_cast<uintptr_t>(l.first);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  const uintptr_t steps = ((hi - lo) >> shift) + 1;
  if (steps > 4 * links.size() + 4096) {
    std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return;
  }
  auto step = [lo](const AnaFunction* f) { return static_cast<size_t>((reinterpret_cast<uintptr_t>(f) - lo) >> shift); };
  std::vector<uint32_t> place(static_cast<size_t>(steps) + 1, 0);
  for (const auto& l : links) ++place[step(l.first) + 1];
  for (size_t i = 1; i < place.size(); ++i) place[i] += place[i - 1];
  std::vector<std::pair<AnaFunction*, AnaFunction*>> sorted(links.size());
  for (const auto& l : links) sorted[place[step(l.first)]++] = l;
  links.swap(sorted);
}

}  // namespace

void AnalysisModel::BuildCallerLists() {
  NewGeneration();
  // On empty lists a caller can only be there already as the last one
  // appended, since each caller's links are appended together.
  const bool fresh = std::all_of(functions_.begin(), functions_.end(), [](auto& f) { return f->callers.empty(); });
  if (fresh) {
    // The links sorted by their callee (the callers' order kept) fill each
    // list at once, the records visited in the order of their addresses.
    std::vector<std::pair<AnaFunction*, AnaFunction*>> links;
    size_t n = 0;
    for (auto& c : functions_) n += c->callees.size();
    links.reserve(n);
    for (auto& c : functions_)
      for (AnaFunction* t : c->callees) links.emplace_back(t, c.get());
    SortLinksByCallee(links);
    for (size_t i = 0; i < links.size();) {
      AnaFunction* t = links[i].first;
      size_t j = i;
      while (j < links.size() && links[j].first == t) ++j;
      t->callers.reserve(j - i);
      for (size_t k = i; k < j; ++k)
        if (k == i || links[k].second != links[k - 1].second) t->callers.push_back(links[k].second);
      i = j;
    }
    return;
  }
  for (auto& c : functions_)
    for (AnaFunction* t : c->callees)
      if (std::find(t->callers.begin(), t->callers.end(), c.get()) == t->callers.end()) t->callers.push_back(c.get());
}

void AnalysisModel::ClearVisitMarks() {
  for (auto& f : functions_) {
    f->layout.visited = false;
  }
}

int AnalysisModel::IsTransitiveCaller(AnaFunction& f, AnaFunction& g) {
  std::vector<AnaFunction*> stack{&f};
  while (!stack.empty()) {
    AnaFunction* x = stack.back();
    stack.pop_back();
    for (AnaFunction* p : x->callers) {
      if (p == &g) return 1;
      if (!p->layout.visited) {
        p->layout.visited = true;
        stack.push_back(p);
      }
    }
  }
  return 0;
}

int AnalysisModel::IsOnCommonCycle(AnaFunction& f, AnaFunction& g) {
  if (!IsInCallCycle(f) || !IsInCallCycle(g)) return 0;
  int found = 0;
  for (AnaFunction* p : f.callers) {
    ClearVisitMarks();
    if (p == &g) found = 1;
    else if (IsTransitiveCaller(*p, g)) return 1;
  }
  return found;
}

int AnalysisModel::IsInCallCycle(AnaFunction& f) {
  ClearVisitMarks();
  for (AnaFunction* p : f.callers)
    if (p != &f && IsTransitiveCaller(*p, f)) return 1;
  return 0;
}

}  // namespace kzanalyser
