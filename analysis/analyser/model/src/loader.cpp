// Loading the project's analysis databases and building the function list,
// the name index and the call links over them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "items.h"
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

bool parse_entry(std::string_view xref, int32_t offset, NameEntry& e) {
  if (offset < 8 || !items::fits(xref, static_cast<size_t>(offset), 16)) return false;
  std::string_view rest = xref.substr(static_cast<size_t>(offset));
  int32_t len = rd32(rest, 0);
  if (len < 16 || static_cast<uint32_t>(len) > rest.size()) return false;
  std::string_view v = rest.substr(0, static_cast<size_t>(len));
  int64_t n = rd32(v, 8), t = rd32(v, 12);
  if (n < 1 || t < 0 || 16 + n + t > len) return false;
  std::string_view name_field = v.substr(16, static_cast<size_t>(n));
  if (!text_at(name_field, 0, e.name)) return false;
  e.at = v.data();
  e.kind = rd16(v, 4);
  e.flags6 = rd8(v, 6);
  e.flags7 = rd8(v, 7);
  // The parameter text: from the first "(" at or after byte 20 + N, within
  // the type field, up to its end or a zero byte.
  std::string_view type = v.substr(static_cast<size_t>(16 + n), static_cast<size_t>(t));
  if (type.size() > 4) {
    size_t open = type.find('(', 4);
    if (open != std::string_view::npos) {
      std::string_view p = type.substr(open);
      size_t z = p.find('\0');
      e.params = z == std::string_view::npos ? p : p.substr(0, z);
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
            if (!parse_entry(f.xref_record, rd32(sub, sk == 81 ? 12 : 8), e)) return false;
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

void AnalysisModel::Demangle(const std::string& raw, std::string& out) const {
  DemangleResult first = DemangleName(raw, 1024);
  if (!first.error || first.overflow) out = DemangleName(raw, first.required + 1).text;
  else out = raw;
}

std::string AnalysisModel::FileNameById(int32_t id, const AnaFileEntry& file) const {
  std::string_view table;
  if (!find_item(file.graph_record, 1, table)) return {};
  ItemList subs(table, 8, true, true);
  std::string_view sub, text;
  int32_t k;
  while (subs.next(sub, k))
    if (rd32(sub, 8) == id && text_at(sub, 12, text)) return std::string(text);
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
  f.source_name = file.source_name;
  f.stack_bytes = -1;
  f.is_cpp_db = file.is_cpp ? 1 : 0;
  if (e.flags7 & 0x10) {
    f.raw_name = std::string(e.name);
    Demangle(f.raw_name, f.name);
    f.is_mangled = 1;
  } else {
    f.name = f.raw_name = std::string(e.name);
  }
  std::string defined_in = FileNameById(rd32(sub, 16), file);
  if (defined_in != f.source_name) {
    f.unit_source_name = f.source_name;
    f.has_unit_source = true;
    f.in_included_file = 1;
    f.source_name = defined_in;
  }
  f.main_file_name = FileNameById(0, file);
  if (f.is_cpp_db && (e.flags7 & 0x08)) f.is_cpp_db = 0;
  if (e.has_params) {
    f.params = std::string(e.params);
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
  size_t counted = 0;
  for (const std::string& name : names) {
    std::string native_path = native + "/" + name;
    struct stat sb;
    if (::stat(native_path.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) continue;
    if (std::find(db_paths_.begin(), db_paths_.end(), folder + kzsys::from_native(name)) == db_paths_.end()) continue;
    if (sb.st_size < 32) continue;
    if (sb.st_size > INT32_MAX - 1) {
      FreeAnalysisDatabases();
      return -1;
    }
    int fd = ::open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      FreeAnalysisDatabases();
      return -1;
    }
    auto size = static_cast<int32_t>(sb.st_size);
    std::unique_ptr<char[]> block = ReadFileBlock(fd, size, 0);
    ::close(fd);
    if (!block) {
      FreeAnalysisDatabases();
      return -1;
    }
    std::string data(block.get(), static_cast<size_t>(size) + 1);
    std::string_view bytes(data.data(), static_cast<size_t>(size));
    if (bytes.substr(4, 4) != "#C  " && bytes.substr(4, 4) != "#Cpp") continue;
    if (counted == files_.size()) files_.push_back(std::make_unique<AnaFileEntry>());
    AnaFileEntry& f = *files_[counted++];
    f.is_cpp = bytes.substr(4, 4) == "#Cpp" ? 1 : 0;
    last_db_kind_ = f.is_cpp ? 3 : 2;
    if (f.data.empty()) {
      f.data = std::move(data);
      f.size = size;
    }
    f.db_name = name;
    f.log_record = f.mac_record = f.xref_record = f.graph_record = f.msg_record = {};
    std::string_view img(f.data.data(), static_cast<size_t>(f.size));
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
    f.source_name.clear();
    if (find_item(f.mac_record, 1, files_item)) {
      ItemList subs(files_item, 8, true);
      while (subs.next(sub, k))
        if (k == 16) {
          if (text_at(sub, 12, text)) f.source_name = std::string(text);
          break;
        }
    }
    if (f.graph_record.empty()) continue;
    ItemList groups(f.graph_record, 8, false);
    std::string_view g;
    while (groups.next(g, k)) {
      if (k == 65) f.has_kind65 = 1;
      if (k != 64) continue;
      ItemList subs(g, 8, true, true);
      while (subs.next(sub, k)) {
        if (k != 81) continue;
        if (next_fn == functions_.size()) functions_.push_back(std::make_unique<AnaFunction>());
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
  files_.clear();
  functions_.clear();
  index_.clear();
}

void AnalysisModel::AppendParameterTexts() {
  auto append = [](AnaFunction& s) {
    s.name += s.params;
    s.qualified_name = s.name;
    s.params_appended = 1;
  };
  for (size_t i = 0; i < functions_.size(); ++i) {
    AnaFunction& r = *functions_[i];
    if (!r.is_cpp_db || r.is_mangled) continue;
    if (!r.params_appended) {
      for (size_t j = i + 1; j < functions_.size(); ++j) {
        AnaFunction& s = *functions_[j];
        if (s.is_cpp_db && s.name == r.name && EqualNoCaseMb(s.source_name, r.source_name)) append(s);
      }
    }
    if (!r.params_appended) append(r);
  }
}

namespace {

// Where a record stands in the name index: its bucket and its place there
// (0 the bucket's first, i + 1 the chain's entry i).
struct IndexPlace {
  uint32_t bucket;
  uint32_t place;
  AnaFunction* function;
};

// The index seen by key and by name entry, so that a call looks only at the
// records of its bucket that can match it, in the bucket's order. Keys do
// not change while calls are linked.
class IndexView {
 public:
  IndexView(const std::vector<NameBucket>& index, size_t records) {
    by_key_.reserve(records * 2);
    by_entry_.reserve(records * 2);
    for (uint32_t b = 0; b < index.size(); ++b) {
      if (index[b].first) add(b, 0, index[b].first);
      for (uint32_t i = 0; i < index[b].chain.size(); ++i) add(b, i + 1, index[b].chain[i]);
    }
  }
  void add(uint32_t bucket, uint32_t place, AnaFunction* f) {
    by_key_[f->key()].push_back({bucket, place, f});
    if ((f->flags & AnaFunction::kDefined) && f->name_entry) by_entry_.emplace(f->name_entry, IndexPlace{bucket, place, f});
  }
  const std::vector<IndexPlace>* with_key(std::string_view key) const {
    auto it = by_key_.find(key);
    return it == by_key_.end() ? nullptr : &it->second;
  }
  const IndexPlace* with_entry(const char* entry) const {
    auto it = by_entry_.find(entry);
    return it == by_entry_.end() ? nullptr : &it->second;
  }

 private:
  // Views of the records' keys, which stay as they are while calls are linked.
  std::unordered_map<std::string_view, std::vector<IndexPlace>> by_key_;
  std::unordered_multimap<const char*, IndexPlace> by_entry_;
};

}  // namespace

int AnalysisModel::LinkFunctionCalls() {
  IndexView view(index_, functions_.size());
  for (size_t ci = 0; ci < functions_.size(); ++ci) {
    AnaFunction* c = functions_[ci].get();
    c->layout = std::make_unique<AnaLayoutState>();
    if (!(c->flags & AnaFunction::kDefined)) continue;
    std::string_view group(c->group, static_cast<size_t>(rd32(std::string_view(c->group, 4), 0)));
    ItemList subs(group, 8, true, true);
    std::string_view sub;
    int32_t k;
    while (subs.next(sub, k)) {
      if (k != 86) continue;
      NameEntry e;
      if (!parse_entry(c->file->xref_record, rd32(sub, 8), e)) continue;  // checked at the load
      std::string name(e.name), key;
      if (!c->is_mangled) {
        if (e.kind == 70) {
          std::string cls = hooks_->ClassName(e.class_id, c->main_file_name);
          if (!cls.empty()) name = cls + "::" + name;
        }
        key = (c->is_cpp_db && !(e.flags7 & 0x08) && e.has_params) ? name + std::string(e.params) : name;
      } else {
        key = name;
      }
      bool known = std::any_of(c->callees.begin(), c->callees.end(), [&](AnaFunction* t) { return t->key() == key; });
      if (known) continue;
      std::string call = c->is_mangled ? std::string(e.name) : key;
      AnaFunction* target = nullptr;
      AnaFunction* remembered = nullptr;
      if (!index_.empty()) {
        // The bucket of the name, walked in order: the record of the very
        // entry, a record of the same key in the caller's own file or an
        // external one of that key is taken at once; else the first record
        // of that key that is not file-local, when the bucket ends.
        const uint32_t b = HashFunctionName(name, static_cast<int32_t>(index_.size()));
        const IndexPlace* own = nullptr;
        auto range = view.with_entry(e.at);
        if (range && range->bucket == b) own = range;
        uint32_t own_place = own ? own->place : UINT32_MAX;
        if (const std::vector<IndexPlace>* same = view.with_key(call)) {
          for (const IndexPlace& p : *same) {
            if (p.bucket != b) continue;
            if (p.place > own_place) break;
            AnaFunction* cand = p.function;
            if (cand->flags & AnaFunction::kDefined) {
              if (cand->name_entry == e.at ||
                  (cand->file == c->file && cand->source_name == c->source_name)) {
                target = cand;
                break;
              }
              if (remembered == nullptr && !IsFunctionStatic(*cand)) remembered = cand;
            } else {
              target = cand;
              break;
            }
          }
        }
        if (target == nullptr && own) target = own->function;
      }
      if (target == nullptr) target = remembered;
      if (target == nullptr) {
        functions_.push_back(std::make_unique<AnaFunction>());
        target = functions_.back().get();
        target->flags = AnaFunction::kExternal;
        target->stack_bytes = -1;
        if (e.flags7 & 0x10) {
          target->raw_name = name;
          Demangle(name, target->name);
          target->is_mangled = 1;
        } else {
          target->raw_name = std::string(e.name);
          target->name = key;
        }
        if (!index_.empty()) {
          const uint32_t tb = HashFunctionName(target->key(), static_cast<int32_t>(index_.size()));
          const NameBucket& bucket = index_[tb];
          uint32_t place = bucket.first ? static_cast<uint32_t>(bucket.chain.size()) + 1 : 0;
          AddToIndex(target);
          view.add(tb, place, target);
        }
      }
      c->callees.push_back(target);
    }
  }
  return 0;
}

void AnalysisModel::BuildCallerLists() {
  for (auto& c : functions_)
    for (AnaFunction* t : c->callees)
      if (std::find(t->callers.begin(), t->callers.end(), c.get()) == t->callers.end()) t->callers.push_back(c.get());
}

void AnalysisModel::ClearVisitMarks() {
  for (auto& f : functions_) {
    if (!f->layout) f->layout = std::make_unique<AnaLayoutState>();
    f->layout->visited = false;
  }
}

int AnalysisModel::IsTransitiveCaller(AnaFunction& f, AnaFunction& g) {
  std::vector<AnaFunction*> stack{&f};
  while (!stack.empty()) {
    AnaFunction* x = stack.back();
    stack.pop_back();
    for (AnaFunction* p : x->callers) {
      if (p == &g) return 1;
      if (p->layout && !p->layout->visited) {
        p->layout->visited = true;
        stack.push_back(p);
      }
    }
  }
  return 0;
}

int AnalysisModel::IsInCallCycle(AnaFunction& f) {
  ClearVisitMarks();
  for (AnaFunction* p : f.callers)
    if (p != &f && IsTransitiveCaller(*p, f)) return 1;
  return 0;
}

}  // namespace kzanalyser
