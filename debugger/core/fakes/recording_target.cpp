// The recording back-end and the in-process cmnmod and prjmod of the
// settings and session tests.
#include "recording_target.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "kzdbg/core_services.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"

namespace {

RecordingTarget* g_target = nullptr;
FakeModules* g_modules = nullptr;
// The execution thread calls the back-end beside the test's own thread:
// the log and the kept words change under this lock.
std::recursive_mutex g_callLock;

// One argument of a logged call, as the stubs' common body takes it: what
// it prints, whether "...Set" keeps it, and whether it is a 32-bit word
// pointer that takes a chosen out-value. The stubs only fill these in, so
// that the body is compiled once rather than once per entry point.
struct Arg {
  enum Kind : uint8_t { kText, kAddress, kRange, kPointer, kFloat, kSigned, kUnsigned, kOther } kind = kOther;
  bool null = false;      // a null pointer (kAddress, kRange, kPointer)
  bool keeps = false;     // integral: kept by "...Set" as word
  bool word_out = false;  // a uint32_t* or int32_t* argument, at out
  void* out = nullptr;
  const char* text = nullptr;
  uint32_t word = 0;
  uint32_t start = 0, end = 0;  // an address (start), a range
  long long sign = 0;
  unsigned long long value = 0;
  double real = 0;
};

// Not inlined: each stub then only calls these, one per argument.
[[gnu::noinline]] Arg arg(const char* text) {
  Arg r;
  r.kind = Arg::kText;
  r.text = text;
  return r;
}
[[gnu::noinline]] Arg arg(const TargetAddress* a) {
  Arg r;
  r.kind = Arg::kAddress;
  r.null = !a;
  if (a) r.start = a->offset;
  return r;
}
Arg arg(const TargetAddress& a) { return arg(&a); }
[[gnu::noinline]] Arg arg(const PqdiRange* range) {
  Arg r;
  r.kind = Arg::kRange;
  r.null = !range;
  if (range) r.start = range->start.offset, r.end = range->end;
  return r;
}
template <class T>
[[gnu::noinline]] Arg arg(T value) {
  Arg r;
  if constexpr (std::is_pointer_v<T>) {
    r.kind = Arg::kPointer;
    r.null = !value;
  } else if constexpr (std::is_floating_point_v<T>) {
    r.kind = Arg::kFloat;
    r.real = static_cast<double>(value);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if constexpr (std::is_signed_v<T>) r.kind = Arg::kSigned, r.sign = static_cast<long long>(value);
    else r.kind = Arg::kUnsigned, r.value = static_cast<unsigned long long>(value);
  }
  if constexpr (std::is_integral_v<T>) r.keeps = true, r.word = static_cast<uint32_t>(value);
  if constexpr (std::is_same_v<T, uint32_t*> || std::is_same_v<T, int32_t*>) r.word_out = true, r.out = value;
  return r;
}

void put(std::string& line, const Arg& a) {
  char t[48];
  switch (a.kind) {
    case Arg::kText:
      line += " \"";
      line += a.text ? a.text : "";
      line += '"';
      return;
    case Arg::kAddress:
      if (!a.null) std::snprintf(t, sizeof t, " {%#" PRIx32 "}", a.start);
      else std::snprintf(t, sizeof t, " null");
      break;
    case Arg::kRange:
      if (!a.null) std::snprintf(t, sizeof t, " {%#" PRIx32 " %#" PRIx32 "}", a.start, a.end);
      else std::snprintf(t, sizeof t, " null");
      break;
    case Arg::kPointer:
      line += a.null ? " null" : " *";
      return;
    case Arg::kFloat:
      std::snprintf(t, sizeof t, " %g", a.real);
      break;
    case Arg::kSigned:
      line += ' ';
      line += std::to_string(a.sign);
      return;
    case Arg::kUnsigned:
      line += ' ';
      line += std::to_string(a.value);
      return;
    case Arg::kOther:
      line += " {}";
      return;
  }
  line += t;
}
void put(std::string& line, const PqdiRange* r) { put(line, arg(r)); }
void put(std::string& line, uint32_t w) { put(line, arg(w)); }
void put(std::string& line, const TargetAddress& a) { put(line, arg(a)); }

void record(std::string line) {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  if (g_target) g_target->log.push_back(std::move(line));
}

// "...SetX" keeps its integral arguments for "...ReadX" and "...GetX".
void keepSet(const char* name, std::vector<uint32_t> words) {
  const std::string n = name;
  const size_t at = n.find("Set");
  if (!g_target || at == std::string::npos || words.empty()) return;
  for (const char* verb : {"Read", "Get"}) {
    std::string other = n;
    other.replace(at, 3, verb);
    g_target->kept[other] = words;
  }
}

// An entry point without a behaviour of its own: the call logged with its
// arguments, the integral ones kept for a "Set", the chosen out-values (or
// those kept) stored through its word pointers in argument order; the
// chosen answer (0 unless set).
int called(const char* name, const Arg* args, size_t count) {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  std::string line = name;
  for (size_t i = 0; i < count; ++i) put(line, args[i]);
  record(std::move(line));
  if (g_target) {
    std::vector<uint32_t> set;
    for (size_t i = 0; i < count; ++i)
      if (args[i].keeps) set.push_back(args[i].word);
    keepSet(name, std::move(set));
    auto it = g_target->outs.find(name);
    const std::vector<uint32_t>* words = it == g_target->outs.end() ? nullptr : &it->second;
    if (!words) {
      auto k = g_target->kept.find(name);
      if (k != g_target->kept.end()) words = &k->second;
    }
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
      if (!args[i].word_out) continue;
      if (words && args[i].out && next < words->size()) std::memcpy(args[i].out, &(*words)[next], sizeof(uint32_t));
      ++next;
    }
  }
  return g_target ? g_target->answer(name) : 0;
}

template <PqdiRow Row, class Sig>
struct Stub;
template <PqdiRow Row, class R, class... A>
struct Stub<Row, R(A...)> {
  static R call(A... a) {
    const Arg args[sizeof...(A) + 1] = {arg(a)...};
    const int answer = called(kPqdiNames[Row], args, sizeof...(A));
    if constexpr (std::is_pointer_v<R>) {
      return nullptr;
    } else {
      return static_cast<R>(answer);
    }
  }
};

void* const kStubs[PQDI_ENTRY_COUNT] = {
#define KZ_STUB_(name) reinterpret_cast<void*>(&Stub<kPqdiRow_##name, decltype(::name)>::call),
    PQDI_ENTRY_NAMES(KZ_STUB_)
#undef KZ_STUB_
};

// ---- Entry points with a behaviour of their own --------------------------------------

int debInformation(PqdiDebInfo* info) {
  record("PqdiDllGetDebInformation");
  if (info) info->debugType = static_cast<uint32_t>(g_target ? g_target->debugType : -1);
  return 0;
}
int archInformation(PqdiArchInfo* info) {
  record("PqdiDllGetArchInformation");
  const uint32_t words[12] = {2, 32, 32, 64, 48, 256, 1, 16, 16, 1, 0, 1};
  if (info) {
    for (int i = 0; i < 12; ++i) info->word[i] = words[i];
    info->backEndData = nullptr;
  }
  return 0;
}
int readComNumber(uint32_t* send, uint32_t* receive) {
  record("PqdiEnvReadComNumber");
  (void)send;
  (void)receive;
  return g_target ? g_target->readComNumberResult : 1;
}
int setSend(uint32_t n) {
  record("PqdiEnvSetSendLength " + std::to_string(n));
  if (g_target) g_target->sendLength = n;
  return 0;
}
int setReceive(uint32_t n) {
  record("PqdiEnvSetReceiveLength " + std::to_string(n));
  if (g_target) g_target->receiveLength = n;
  return 0;
}
int getSend() {
  record("PqdiEnvGetSendLength");
  return g_target ? static_cast<int>(g_target->sendLength) : 0;
}
int getReceive() {
  record("PqdiEnvGetReceiveLength");
  return g_target ? static_cast<int>(g_target->receiveLength) : 0;
}
int monitorId() {
  record("PqdiEnvGetMonitorID");
  return g_target ? static_cast<int>(g_target->monitorId) : 0;
}
// The monitor information block with the chosen version (byte 4).
int monitorInformation(PqdiMonitorInfo* info) {
  record("PqdiInitReadMonInf");
  if (info) {
    *info = PqdiMonitorInfo{};
    info->version[0] = g_target ? g_target->monitorVersion : 0;
  }
  return 0;
}
int chipId() {
  record("PqdiEnvGetChip");
  return g_target ? static_cast<int>(g_target->chip) : 0;
}

// Tables that keep what was set; a Get answers 1 while the index exists.
int setTable(std::vector<std::pair<PqdiRange, uint32_t>>* table, const char* name, const PqdiRange* r, uint32_t w) {
  std::string line = name;
  put(line, r);
  put(line, w);
  record(line);
  if (r) table->push_back({*r, w});
  return 0;
}
int getTable(const std::vector<std::pair<PqdiRange, uint32_t>>& table, int32_t n, PqdiRange* r, uint32_t* w) {
  if (n < 0 || static_cast<size_t>(n) >= table.size()) return 0;
  if (r) *r = table[static_cast<size_t>(n)].first;
  if (w) *w = table[static_cast<size_t>(n)].second;
  return 1;
}
int setBusWidth2(const PqdiRange* r, uint32_t w) {
  return g_target ? setTable(&g_target->busWidth2, "PqdiMemSetAccessBusWidth2", r, w) : 0;
}
int getBusWidth2(int32_t n, PqdiRange* r, uint32_t* w) { return g_target ? getTable(g_target->busWidth2, n, r, w) : 0; }
int setInaccessible(const PqdiRange* r, uint32_t w) {
  return g_target ? setTable(&g_target->inaccessible, "PqdiMemSetInaccessibleArea", r, w) : 0;
}
int getInaccessible(int32_t n, PqdiRange* r, uint32_t* w) {
  return g_target ? getTable(g_target->inaccessible, n, r, w) : 0;
}
int initInaccessible() {
  record("PqdiMemInitInaccessibleArea");
  if (g_target) g_target->inaccessible.clear();
  return 0;
}
int mapSet(UmMapArea* area) {
  std::string line = "PqdiMapSet";
  if (area) {
    put(line, area->start);
    put(line, area->end);
    put(line, area->attribute);
  }
  record(line);
  if (g_target && area) g_target->map.push_back(*area);
  return 0;
}
int mapRead(uint32_t* count, UmMapArea* areas) {
  record("PqdiMapRead");
  if (!g_target || !count) return 0;
  uint32_t n = 0;
  for (; n < *count && n < g_target->map.size(); ++n) areas[n] = g_target->map[n];
  *count = n;
  return 0;
}

struct Special {
  const char* name;
  void* entry;
};
// The analysis error request with its two reply bytes.
int anlError(int32_t result, const uint8_t* reply) {
  // The whole record of one error entry: the count and its seven bytes.
  std::string t = "PqdiOtherGetAnlError " + std::to_string(result) + " {";
  for (int i = 0; i < 8; ++i) t += (i ? " " : "") + std::to_string(reply ? reply[i] : 0u);
  t += "}";
  record(t.c_str());
  return g_target ? g_target->answer("PqdiOtherGetAnlError") : 0;
}

const Special kSpecials[] = {
    {"PqdiDllGetDebInformation", reinterpret_cast<void*>(&debInformation)},
    {"PqdiDllGetArchInformation", reinterpret_cast<void*>(&archInformation)},
    {"PqdiEnvReadComNumber", reinterpret_cast<void*>(&readComNumber)},
    {"PqdiEnvSetSendLength", reinterpret_cast<void*>(&setSend)},
    {"PqdiEnvSetReceiveLength", reinterpret_cast<void*>(&setReceive)},
    {"PqdiEnvGetSendLength", reinterpret_cast<void*>(&getSend)},
    {"PqdiEnvGetReceiveLength", reinterpret_cast<void*>(&getReceive)},
    {"PqdiEnvGetMonitorID", reinterpret_cast<void*>(&monitorId)},
    {"PqdiInitReadMonInf", reinterpret_cast<void*>(&monitorInformation)},
    {"PqdiEnvGetChip", reinterpret_cast<void*>(&chipId)},
    {"PqdiOtherGetAnlError", reinterpret_cast<void*>(&anlError)},
    {"PqdiMemSetAccessBusWidth2", reinterpret_cast<void*>(&setBusWidth2)},
    {"PqdiMemGetAccessBusWidth2", reinterpret_cast<void*>(&getBusWidth2)},
    {"PqdiMemSetInaccessibleArea", reinterpret_cast<void*>(&setInaccessible)},
    {"PqdiMemGetInaccessibleArea", reinterpret_cast<void*>(&getInaccessible)},
    {"PqdiMemInitInaccessibleArea", reinterpret_cast<void*>(&initInaccessible)},
    {"PqdiMapSet", reinterpret_cast<void*>(&mapSet)},
    {"PqdiMapRead", reinterpret_cast<void*>(&mapRead)},
};

void* resolveTarget(const char* name) {
  for (const Special& s : kSpecials)
    if (std::strcmp(s.name, name) == 0) return s.entry;
  for (uint32_t i = 0; i < PQDI_ENTRY_COUNT; ++i)
    if (std::strcmp(kPqdiNames[i], name) == 0) return kStubs[i];
  return nullptr;
}

// ---- cmnmod and prjmod -------------------------------------------------------------------

void logModule(std::string line) {
  if (g_modules) g_modules->log.push_back(std::move(line));
}

int createBackup(const char* id, const char* path) {
  logModule(std::string("YciCmnCreateBackupFile ") + (id ? id : "") + " " + (path ? path : ""));
  return 0;
}
int removeBackup(const char* id) {
  logModule(std::string("YciCmnRemoveBackupFile ") + (id ? id : ""));
  return 0;
}
void displayString(const char*, int) {}

int copyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0 || text.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size()) + 1;
}
int manProjectDir(char* buffer, int size) {
  if (!g_modules || g_modules->projectDir.empty()) return 0;
  return copyOut(g_modules->projectDir, buffer, size);
}
int manMcuType(char* buffer, int size) { return g_modules ? copyOut(g_modules->mcuType, buffer, size) : 0; }
void saveFlag(int* save, int* ask) {
  if (!g_modules) return;
  *save = g_modules->saveMode >= 1 ? 1 : 0;
  *ask = g_modules->saveMode == 2 ? 1 : 0;
}
int manBusMode() { return g_modules ? g_modules->busMode : 0; }
// A pointer-sized word, as the Manager writes it.
void familyInfo(int item, void* out) {
  const intptr_t word = g_modules ? intptr_t(g_modules->familyInterrupts) : 0;
  if (g_modules && item == 1 && out) std::memcpy(out, &word, sizeof word);
}
// The item's text; the callers' buffers hold 2048 characters.
int chipInfo(int item, char* buffer) {
  if (!g_modules || !buffer) return 0;
  auto it = g_modules->items.find(item);
  if (it == g_modules->items.end() || it->second.empty()) return 0;
  std::string text = it->second.substr(0, 2047);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}
// Field n of a comma-separated text, trailing blanks removed.
int manTargetFile(char* buffer, int size) {
  return g_modules ? copyOut(g_modules->targetFile, buffer, size) : 0;
}
int chipItem(int field, const char* text, char* out) {
  if (!text || !out || field < 0) return 0;
  std::string_view t = text;
  for (int i = 0; i < field; ++i) {
    size_t comma = t.find(',');
    if (comma == std::string_view::npos) {
      out[0] = 0;
      return 0;
    }
    t.remove_prefix(comma + 1);
  }
  t = t.substr(0, t.find(','));
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  std::string f(t.substr(0, 2047));
  std::memcpy(out, f.c_str(), f.size() + 1);
  return f.empty() ? 0 : 1;
}

}  // namespace

// ---- RecordingTarget ------------------------------------------------------------------------

RecordingTarget::RecordingTarget(int32_t type) : debugType(type) {}

RecordingTarget::~RecordingTarget() {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  if (g_target == this) {
    DestroyPqdiWrap();
    g_target = nullptr;
  }
}

void RecordingTarget::Bind() {
  DestroyPqdiWrap();
  g_target = this;
  CoreInstallEngineServices();
  CreatePqdiWrapFrom(&resolveTarget);
}

RecordingTarget* RecordingTarget::Current() { return g_target; }

int RecordingTarget::answer(const char* name) const {
  auto it = answers.find(name);
  return it == answers.end() ? 0 : it->second;
}

std::vector<std::string> RecordingTarget::CallsOf(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.compare(0, name.size(), name) == 0 && (l.size() == name.size() || l[name.size()] == ' ')) out.push_back(l);
  return out;
}

std::string RecordingTarget::Joined() const {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  std::string out;
  for (const std::string& l : log) out += l + "\n";
  return out;
}

void RecordingTarget::Clear() {
  std::lock_guard<std::recursive_mutex> hold(g_callLock);
  log.clear();
}

// ---- FakeModules --------------------------------------------------------------------------------

FakeModules::FakeModules() {
  g_modules = this;
  Rebind();
}

void FakeModules::Rebind() {
  CreateModuleWrapsFrom(
      [](const char* name) -> void* {
        if (!g_modules) return nullptr;
        if (g_modules->backupExports && std::strcmp(name, "YciCmnCreateBackupFile") == 0)
          return reinterpret_cast<void*>(&createBackup);
        if (g_modules->backupExports && std::strcmp(name, "YciCmnRemoveBackupFile") == 0)
          return reinterpret_cast<void*>(&removeBackup);
        if (std::strcmp(name, "YciCmnDisplayString") == 0) return reinterpret_cast<void*>(&displayString);
        return nullptr;
      },
      [](const char* name) -> void* {
        static const Special kMan[] = {
            {"YciManDLLGetTargetFilename", reinterpret_cast<void*>(&manTargetFile)},
            {"YciManDLLGetProjectDir", reinterpret_cast<void*>(&manProjectDir)},
            {"YciManDLLGetMCUType", reinterpret_cast<void*>(&manMcuType)},
            {"YciManGetDebugEnvSaveFlag", reinterpret_cast<void*>(&saveFlag)},
            {"YciManGetDebBusMode", reinterpret_cast<void*>(&manBusMode)},
            {"YciManGetFamilyInfo", reinterpret_cast<void*>(&familyInfo)},
            {"YciManDLLGetChipInfo", reinterpret_cast<void*>(&chipInfo)},
            {"YciManDLLGetChipItem", reinterpret_cast<void*>(&chipItem)},
        };
        for (const Special& s : kMan)
          if (std::strcmp(s.name, name) == 0) return s.entry;
        return nullptr;
      });
}

FakeModules::~FakeModules() {
  if (g_modules == this) {
    DestroyModuleWraps();
    g_modules = nullptr;
  }
}

FakeModules* FakeModules::Current() { return g_modules; }

bool FakeModules::LoadItems(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    items[std::atoi(line.substr(0, eq).c_str())] = line.substr(eq + 1);
  }
  return true;
}
