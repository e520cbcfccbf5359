// The analysis model: the .q databases of a project's sources loaded from
// the output folder (bytes kept unchanged), one file entry per database, one
// function record per defined function and per function that is only
// called, call and caller links, and a name index (hash buckets) over the
// records. Every item, sub-item, text and name-entry offset is checked
// against its container; a damaged database refuses the whole load (message
// 2062, result -1) and the partial model is freed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kzanalyser {

inline constexpr int kMsgNoDatabases = 2089;  // the folder cannot be listed
inline constexpr int kMsgDamaged = 2062;      // a damaged record chain

struct AnaFunction;

// The layout state of a function, filled by the call level layout
// (kzanalyser/layout.h); visited is the mark of the model's cycle tests.
struct AnaLayoutState {
  int32_t column = 0;
  int32_t level = -1;
  int32_t placed = 0;     // has a column on the callee side
  int32_t self_loop = 0;  // calls itself
  int32_t view_a = 0, view_b = 0;  // kept for the views
  int32_t expanded = 0;   // put on a level as a start, callee or caller
  // The function's row in the layout's working table (valid while the
  // model's generation is the table's).
  int32_t row = 0;
  bool visited = false;
};

struct AnaFileEntry {
  int32_t is_cpp = 0;
  std::unique_ptr<char[]> data;  // the whole file and one zero byte
  int32_t size = 0;
  // Records (head included) of the five sections; empty when absent.
  std::string_view log_record, mac_record, xref_record, graph_record, msg_record;
  std::string db_name;
  int32_t has_kind65 = 0;
  void* log_cache = nullptr;
  int32_t log_cache_state = 0;
  // Texts inside data: the "#mac" file list's kind-16 entry, and file id 0
  // of the "#grf" file table.
  std::string_view source_name;
  std::string_view main_file_name;
};

// A function record. Its texts other than Name are views into the loaded
// database images, which stay unchanged until the model is freed.
struct AnaFunction {
  // What the layout's walks read of every record they meet comes first
  // (the flags, its state and the links in the first cache lines).
  int32_t flags = 0;  // kDefined or kExternal (| 0x20 from the argument check)
  int32_t is_mangled = 0;
  AnaLayoutState layout;
  std::vector<AnaFunction*> callers;
  std::vector<AnaFunction*> callees;
  AnaFileEntry* file = nullptr;
  std::string name;
  std::string_view raw_name;
  std::string_view source_name;
  const char* item = nullptr;   // the kind-81 sub-item; null when external
  const char* group = nullptr;  // the kind-64 item
  const char* name_entry = nullptr;
  AnaFunction* max_route_caller = nullptr;
  // The functions below it found by the call depth (ordered by address).
  std::vector<AnaFunction*> reached;
  std::string qualified_name;  // empty: none
  std::string_view main_file_name;
  std::string_view params;
  std::string_view unit_source_name;
  int32_t depth = -1;
  int32_t reached_count = 0;
  int32_t stack_bytes = -1;  // negative: incomplete
  int32_t stack_flags = 0;
  int16_t class_id = 0;
  uint8_t is_virtual = 0;
  uint8_t is_cpp_db = 0;
  uint8_t params_appended = 0;
  uint8_t in_included_file = 0;
  // Its name entry marks it static (what IsFunctionStatic reads), kept from
  // the load so that the link does not read the entry again.
  uint8_t entry_static = 0;
  bool has_params = false;
  bool has_unit_source = false;
  // stackcalc could not complete the value (kept besides the negative byte
  // count, so that an incomplete 0 stays incomplete).
  uint8_t stack_incomplete = 0;

  enum : int32_t { kDefined = 2, kExternal = 4 };
  // The key of the name index: the stored name of a mangled name, else Name.
  std::string_view key() const { return is_mangled ? raw_name : std::string_view(name); }
};

// What the loader asks of the class model (the next layer fills it): the
// rebuild after a load, and the class name of a member by its class id and
// its database's main file ("" when unknown).
class ClassModelHooks {
 public:
  virtual ~ClassModelHooks() = default;
  virtual void Rebuild(const std::vector<std::unique_ptr<AnaFileEntry>>& /*files*/) {}
  virtual std::string ClassName(int16_t /*class_id*/, std::string_view /*main_file*/) { return {}; }
};

// Boxes of the loader (message id and its text arguments).
class AnaModelPrompts {
 public:
  virtual ~AnaModelPrompts() = default;
  virtual void ShowMessage(int id, const std::string& arg) = 0;
};

struct NameBucket {
  AnaFunction* first = nullptr;
  std::vector<AnaFunction*> chain;
};

// The name index's hash: bytes as signed 8-bit values, h = (h * 256 + c)
// mod size, the result |h|.
uint32_t HashFunctionName(std::string_view key, int32_t size);
// The bucket count for n databases.
int32_t BucketCountFor(size_t databases);

// The model's function records live in blocks it owns (made many at a
// time, side by side): a record's pointer in the function list does not
// free it; the blocks go with the model or its free.
struct PooledRecord {
  void operator()(AnaFunction*) const noexcept {}
};
using AnaFunctionPtr = std::unique_ptr<AnaFunction, PooledRecord>;

class AnalysisModel {
 public:
  explicit AnalysisModel(ClassModelHooks* hooks = nullptr, AnaModelPrompts* prompts = nullptr);
  ~AnalysisModel();

  // The output folder (Windows text, the setting as given) and the
  // project's database paths (output folder, "\", base name, ".q").
  void SetOutputFolder(std::string folder) { output_folder_ = std::move(folder); }
  const std::string& output_folder() const { return output_folder_; }
  std::vector<std::string>& database_paths() { return db_paths_; }
  // The database paths of the given sources.
  void SetDatabasePathsFromSources(const std::vector<std::string>& sources);

  int LoadAnalysisDatabases();
  int ReindexAnalysisDatabases();
  void AppendParameterTexts();
  int LinkFunctionCalls();
  void BuildCallerLists();
  void FreeAnalysisDatabases();
  // The load, then the three derivation passes; 1, or 0 when the load fails.
  int LoadAndLinkAnalysis();

  const std::vector<AnaFunctionPtr>& functions() const { return functions_; }
  const std::vector<std::unique_ptr<AnaFileEntry>>& files() const { return files_; }
  const std::vector<NameBucket>& buckets() const { return index_; }
  int last_db_kind() const { return last_db_kind_; }
  // Changes whenever the function list or its links may have changed (a
  // load, reindex, link pass or free); unique across models.
  uint64_t generation() const { return generation_; }

  // The name of a file id of the "#grf" file table (a view into the image).
  std::string_view FileNameById(int32_t id, const AnaFileEntry& file) const;
  const char* FindFunctionNameByKey(int32_t key, const AnaFileEntry& file) const;
  static int IsFunctionStatic(const AnaFunction& f);
  // 1 when f is reached again from one of its callers other than f itself.
  int IsInCallCycle(AnaFunction& f);
  // 1 when g calls f directly or indirectly (Callers links; visit marks
  // cleared first).
  int IsTransitiveCaller(AnaFunction& f, AnaFunction& g);
  // 1 when both lie in call cycles and g calls f directly or indirectly.
  int IsOnCommonCycle(AnaFunction& f, AnaFunction& g);
  void ClearVisitMarks();

 private:
  void AddToIndex(AnaFunction* f);
  bool FillFunction(AnaFunction& f, AnaFileEntry& file, const char* group, const char* item);
  void QualifyMemberName(AnaFunction& f, const char* entry);
  int Damaged();

  ClassModelHooks default_hooks_;
  ClassModelHooks* hooks_;
  AnaModelPrompts* prompts_;
  std::string output_folder_;
  std::vector<std::string> db_paths_;
  std::vector<std::unique_ptr<AnaFileEntry>> files_;
  // A block of count records made side by side (destroyed and freed
  // together).
  struct RecordBlockFree {
    size_t count = 0;
    void operator()(AnaFunction* records) const noexcept;
  };
  // Before functions_, so that the list never outlives its records.
  std::vector<std::unique_ptr<AnaFunction, RecordBlockFree>> record_blocks_;
  size_t records_used_ = 0;  // in the last block
  std::vector<AnaFunctionPtr> functions_;
  // A fresh record from the blocks.
  AnaFunctionPtr NewRecord();
  std::vector<NameBucket> index_;
  int last_db_kind_ = 0;
  uint64_t generation_ = 0;
  void NewGeneration();
  // Texts of records that are not in a database image (stable addresses).
  std::deque<std::string> texts_;
};

// A zero-filled buffer of count + 1 bytes holding the bytes at offset of
// the file; a short read is no error. Empty (nullptr data) on failure.
std::unique_ptr<char[]> ReadFileBlock(int fd, int32_t count, int32_t offset);

// The name demangler of the analyser (compressed names, "__STV__",
// "__STF__", operator "uu"): decodes into a buffer of size bytes; error is
// set when the name does not decode and also on overflow.
struct DemangleResult {
  std::string text;
  int error = 0;
  int overflow = 0;
  uint32_t required = 0;
};
DemangleResult DemangleName(std::string_view name, uint32_t size);
// The two-step use: a first pass into 1024 bytes, then (on success or
// overflow) one into the length it needs; a name that does not decode is
// returned unchanged.
std::string DemangleNameTwoStep(std::string_view name);

// Call depth over the model's call graph.
int32_t CountCallees(const AnaFunction& f);
int32_t CountCallers(const AnaFunction& f);
int32_t ComputeCallDepth(AnalysisModel& model, AnaFunction& f);
// Resets every record's cached depth and reached set before a listing.
void ResetCallDepths(AnalysisModel& model);

// A project member's path split once: kind (0 C++ source, 1 C source,
// 2 header, 3 stack file, 4 project, 5 other), full path, file name, base.
struct CSourcePathInfo {
  CSourcePathInfo(std::string path, int kind);
  virtual ~CSourcePathInfo() = default;
  std::string GetBaseName() const { return base_name; }
  int32_t kind;
  std::string full_path, file_name, base_name;
};
int SourceKindFromExtension(std::string_view path);

// The include record of an analysed source: its path and the files it
// includes.
struct IncludeRecord {
  std::string source;
  std::vector<std::string> includes;
};

// Where the logic chart shows a class (the class source request): the
// class name, its definition file and line, and the project source whose
// logic database holds that place (empty when none does).
struct ClassSourceLocation {
  std::string class_name, definition_file;
  int32_t line = 0;
  std::string resolved_path;
};

// An include name of a trace or a database as the project holds it: a
// native absolute path as its Windows text, then normalised.
std::string IncludeNameOf(std::string name);
// 1 when every include file named by the "#mac" record of the database
// (its whole text) is in includes (normalised names, without case); 0 when
// one is not, or the database has no "#mac" record, or a length of it
// leaves its record.
int DatabaseIncludesKnown(std::string_view database, const std::vector<std::string>& includes);

// The project members that hold the definitions of C++ functions (defined,
// unmangled, of C++ databases): of every function (start null), of start
// alone, or (follow) of start and every function reached through its
// callees, functions in a call cycle left out. A header stands for the
// first source whose include record names it. Each member once, in the
// order found.
std::vector<const CSourcePathInfo*> CollectFunctionSourceFiles(AnalysisModel& model,
                                                               const std::vector<CSourcePathInfo>& members,
                                                               const std::vector<IncludeRecord>& includes,
                                                               AnaFunction* start, bool follow);

}  // namespace kzanalyser
