// The module handles: the registry walk with the version gate, the start and
// end calls of the modules, the three wrappers and the fan-outs over the
// handles.
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzshell/shell.h"
#include "kzshell/splash.h"
#include "kzsys/trusted.h"

namespace kzshell {

namespace {

struct SlotDef {
  const char* name;
  int major;
  int minor;
};
constexpr SlotDef kFixedSlots[10] = {{"Common", 1, 6},    {"Manager", 2, 0},   {"OsManager", 1, 4}, {"RAvezoer", 1, 0},
                                     {"CAnalyzer", 1, 0}, {"VIDA", 1, 3},      {"Debugger", 2, 0},  {"Reserve7", 1, 0},
                                     {"Reserve8", 1, 0},  {"Reserve9", 1, 0}};
static_assert(CmnWrap::size == 62 && ManWrap::size == 65 && DebWrap::size == 91);
constexpr int kFirstDynamic = 10;
constexpr int kSlotLimit = 255;
constexpr uint32_t kErrNotFound = 0x2903;
constexpr uint32_t kWarnOldVersion = 0x1903;

// The wrappers: created after their module is loaded, never rebound.
std::unique_ptr<CmnWrap> g_cmn;
std::unique_ptr<ManWrap> g_man;
std::unique_ptr<DebWrap> g_deb;

template <class R, class... A>
void answer_minus_one(kzsys::WrapFn<R(A...)>& f) {
  f.set_fallback(+[](A...) -> R { return static_cast<R>(-1); });
}

// What the forwarders answer while a wrapper does not exist.
CmnWrap& absent_cmn() {
  static CmnWrap* t = [] {
    auto* w = new CmnWrap();
    w->YciCmnYiiEdGetSelection.set_fallback(+[](char* buffer) -> int32_t {
      if (buffer) buffer[0] = 0;
      return 1;
    });
    return w;
  }();
  return *t;
}
ManWrap& absent_man() {
  static ManWrap* t = new ManWrap();
  return *t;
}
DebWrap& absent_deb() {
  static DebWrap* t = [] {
    auto* w = new DebWrap();
    answer_minus_one(w->YiDebOpenSourceWindow);
    answer_minus_one(w->YiDebLoadTargetFile);
    answer_minus_one(w->YiDebGetNextBreakpoint);
    answer_minus_one(w->YiDebSetupFont);
    answer_minus_one(w->YiDebSetupColor);
    answer_minus_one(w->YiDebWindowRefresh);
    answer_minus_one(w->YiDebWindowRefreshAll);
    answer_minus_one(w->YiDebExecCommand);
    answer_minus_one(w->YiDebFileLoadSource);
    answer_minus_one(w->YiDebFileLoadObject);
    answer_minus_one(w->YiDebRunLoadTarget);
    answer_minus_one(w->YiDebRunDbgStart);
    answer_minus_one(w->YiDebRunDbgEnd);
    return w;
  }();
  return *t;
}

kzsys::SymbolResolver resolver_of_slot(const kzsys::ModuleHandle* m) {
  return [m](const char* name) { return m ? m->symbol(name) : nullptr; };
}

std::string addin_key() { return "Software\\Korvane\\Veltrix\\60\\Veltrix604\\AddinDLL"; }

// The tool root of a program at program_path: KVTOOL, else the folder above
// the program's own bin/.
std::string tool_root_of(const std::string& program_path) {
  if (const char* env = std::getenv("KVTOOL"); env && *env) {
    std::string root = env;
    return root.back() == '/' ? root : root + "/";
  }
  const size_t slash = program_path.rfind('/');
  if (slash == std::string::npos) return "../";
  return program_path.substr(0, slash + 1) + "../";
}

// First start on this platform: no installer writes the module keys, so when
// the key holds no module at all the host enters the tool root's modules
// that lie in its bin/, each with its absolute real path: the three main
// modules, then the add-ins and tgtboot, an absent add-in left out. Without
// all three main modules nothing is entered (a later start tries again), so
// the key never holds part of them. A key with any subkey is the user's
// layout and stays as it is.
void register_first_start(kzsettings::Registry& reg, const std::string& program_path) {
  struct Module {
    const char* subkey;
    const char* file;
    bool required;
  };
  static const Module kModules[] = {{"Common", "cmnmod.so", true},      {"Manager", "prjmod.so", true},
                                    {"Debugger", "dbgmod.so", true},    {"VIDA", "zipcbridge.so", false},
                                    {"Custbar", "custbar.so", false},   {"EasyCODE", "ecodebridge.so", false},
                                    {"iodefmod", "iodefmod.so", false}, {"tgtboot", "tgtboot.so", false}};
  const std::string bin = tool_root_of(program_path) + "bin/";
  std::vector<std::pair<const Module*, std::string>> found;
  for (const Module& m : kModules) {
    char real[PATH_MAX];
    if (::realpath((bin + m.file).c_str(), real)) {
      found.emplace_back(&m, real);
    } else if (m.required) {
      std::fprintf(stderr,
                   "benchshell: %s%s not found: the first start enters no module until %s holds cmnmod.so, "
                   "prjmod.so and dbgmod.so (build them, or set KVTOOL to a complete tool root)\n",
                   bin.c_str(), m.file, bin.c_str());
      return;
    }
  }
  // Every key in one write of the store.
  kzsettings::Registry::Batch batch(reg);
  for (const auto& [m, real] : found)
    if (reg.set(kzsettings::Root::current_user, addin_key() + "\\" + m->subkey, "PathName",
                kzsettings::Value::sz(real)) != kzsettings::Status::ok)
      std::fprintf(stderr, "benchshell: %s\n", reg.error().c_str());
  if (batch.commit() != kzsettings::Status::ok) std::fprintf(stderr, "benchshell: %s\n", reg.error().c_str());
}

bool is_elf_file(const std::string& path) {
  char head[4] = {0, 0, 0, 0};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

void say_no_path(const std::string& subkey, bool key_found) {
  const std::string key = "HKEY_CURRENT_USER\\" + addin_key() + "\\" + subkey;
  if (key_found)
    std::fprintf(stderr, "benchshell: %s has no module path (\"PathName\")\n", key.c_str());
  else
    std::fprintf(stderr, "benchshell: %s does not exist\n", key.c_str());
}

}  // namespace

CmnWrap& cmn() { return g_cmn ? *g_cmn : absent_cmn(); }
ManWrap& man() { return g_man ? *g_man : absent_man(); }
DebWrap& deb() { return g_deb ? *g_deb : absent_deb(); }
bool cmn_exists() { return g_cmn != nullptr; }
bool man_exists() { return g_man != nullptr; }
bool deb_exists() { return g_deb != nullptr; }

int ShellApp::slot_of_name(const std::string& name) {
  for (int i = 0; i < 10; ++i)
    if (strcasecmp(name.c_str(), kFixedSlots[i].name) == 0) return i;
  return -1;
}

const char* ShellApp::slot_name(int slot) { return slot >= 0 && slot < 10 ? kFixedSlots[slot].name : ""; }

std::string ShellApp::module_path(const std::string& subkey, int slot) {
  const std::string section = "AddinDLL\\" + subkey;
  std::string value = "PathName";
  if (slot == 6) value += options_.debugger_suffix;
  std::string path = profile().get_string(section, value);
  if (path.empty()) path = profile().get_string(section, "");
  return path;
}

const kzsys::ModuleHandle* ShellApp::load_gated(int slot, const std::string& path) {
  // A module file that another user could have replaced counts as missing.
  if (!kzsys::trusted_file(path)) {
    std::fprintf(stderr, "benchshell: %s: %s\n", path.c_str(),
                 ::access(path.c_str(), F_OK) == 0 ? "not loaded: another user can change the file or its folder"
                                                   : "no such file");
    return nullptr;
  }
  if (slot < kFirstDynamic) {
    const VersionRecord r = read_version(path);
    const SlotDef& d = kFixedSlots[slot];
    if (r.v[0] < d.major || (r.v[0] == d.major && r.v[1] < d.minor)) {
      // A file that is no shared library at all has no version: the loader
      // says what is wrong with it (it runs nothing of a file it refuses).
      kzsys::ModuleHandle check;
      if (!is_elf_file(path) && !check.open(path))
        std::fprintf(stderr, "benchshell: cannot load %s: %s\n", path.c_str(), check.error().c_str());
      else
        std::fprintf(stderr, "benchshell: %s: not loaded: version %d.%d is below %d.%d\n", path.c_str(), r.v[0],
                     r.v[1], d.major, d.minor);
      return nullptr;
    }
  }
  // Modules stay loaded until the process ends: the handle is never freed.
  auto* m = new kzsys::ModuleHandle();
  if (!m->open(config_.module_file ? config_.module_file(path) : path)) {
    std::fprintf(stderr, "benchshell: cannot load %s: %s\n", path.c_str(), m->error().c_str());
    delete m;
    return nullptr;
  }
  return m;
}

bool ShellApp::init_module(int slot, const kzsys::ModuleHandle* cmnmod_handle) {
  const kzsys::ModuleHandle* m = slots_[slot];
  auto init_dll = m->function<void (*)(ModuleRef, const char*, uint16_t)>("InitDLL");
  auto init_instance = m->function<int32_t (*)()>("InitInstance");
  if (!init_dll || !init_instance) return true;  // stays loaded uninitialised
  init_dll(cmnmod_handle, product_.c_str(), language_);
  return init_instance() != 0;
}

// Ends the modules started so far (a failed start-up).
static void end_started(std::array<const kzsys::ModuleHandle*, ShellApp::kSlots>& handles, std::vector<int>& started) {
  for (int s : started) {
    if (!handles[s]) continue;
    if (auto f = handles[s]->function<int32_t (*)()>("ExitInstance")) f();
    if (auto f = handles[s]->function<void (*)()>("ExitDLL")) f();
  }
  started.clear();
}

bool ShellApp::load_modules() {
  std::vector<int> started;  // handles whose InitInstance succeeded, in order
  auto fail = [&] {
    end_started(slots_, started);
    return false;
  };
  std::vector<std::string> names;
  registry().subkeys(kzsettings::Root::current_user, addin_key(), names);
  if (names.empty()) {
    register_first_start(registry(), program_path_);
    registry().subkeys(kzsettings::Root::current_user, addin_key(), names);
  }
  auto has_subkey = [&names](const char* wanted) {
    for (const std::string& n : names)
      if (strcasecmp(n.c_str(), wanted) == 0) return true;
    return false;
  };

  // cmnmod first, with a null module handle.
  for (const std::string& name : names) {
    if (strcasecmp(name.c_str(), "Common") != 0) continue;
    const std::string path = module_path(name, 0);
    if (path.empty()) continue;
    slots_[0] = load_gated(0, path);
    if (!slots_[0]) {
      set_pending(kErrNotFound, path);
      reports_.push_back({0, name, "skipped"});
      return fail();
    }
    reports_.push_back({0, name, "loaded"});
    if (!init_module(0, nullptr)) {
      // A refusing cmnmod stays loaded; the start-up says why.
      std::fprintf(stderr, "benchshell: %s: InitInstance refused to start\n", path.c_str());
      set_pending(kErrNotFound, "Common");
      return fail();
    }
    started.push_back(0);
    break;
  }
  if (!slots_[0]) {
    say_no_path("Common", has_subkey("Common"));
    set_pending(kErrNotFound, "Common");
    return fail();
  }
  g_cmn = std::make_unique<CmnWrap>(resolver_of_slot(slots_[0]));
  g_cmn->YciCmnYiiEdGetSelection.set_fallback(+[](char* buffer) -> int32_t {
    if (buffer) buffer[0] = 0;
    return 1;
  });
  if (!g_cmn->all_bound()) {
    set_pending(kWarnOldVersion);
    show_pending();
  }
  cmn().YciCmnSetMainEntry(&frame_entries(), &debugger_entries());

  int next_dynamic = kFirstDynamic;
  for (const std::string& name : names) {
    update_splash();
    if (strcasecmp(name.c_str(), "rconfig") == 0) continue;
    int slot = slot_of_name(name);
    const bool dynamic = slot < 0;
    if (dynamic) {
      // The subkey that gets slot 254 and every later dynamic subkey stay
      // out, the count staying at 255; the named subkeys after them still
      // load.
      if (next_dynamic >= kSlotLimit) continue;
      slot = next_dynamic++;
      if (next_dynamic >= kSlotLimit) continue;
    }
    if (slot == 0) continue;
    const std::string path = module_path(name, slot);
    if (path.empty()) {
      reports_.push_back({slot, name, "missing"});
      continue;
    }
    slots_[slot] = load_gated(slot, path);
    bool refused = false;
    if (slots_[slot]) {
      reports_.push_back({slot, name, "loaded"});
      if (init_module(slot, slots_[0])) {
        started.push_back(slot);
      } else {
        slots_[slot] = nullptr;
        reports_.back().state = "skipped";
        refused = true;
        if (slot == 1 || slot == 6) std::fprintf(stderr, "benchshell: %s: InitInstance refused to start\n", path.c_str());
      }
    } else {
      reports_.push_back({slot, name, "skipped"});
    }
    if (!slots_[slot] && slot == 1) {
      // A missing or old prjmod is named by its file, a refusing one by its slot.
      set_pending(kErrNotFound, refused ? std::string("Manager") : path);
      return fail();
    }
  }
  if (!slots_[1]) {
    say_no_path("Manager", has_subkey("Manager"));
    set_pending(kErrNotFound, "Manager");
    return fail();
  }
  if (!slots_[6]) {
    // A module that was found but not loaded has said why already.
    if (!has_subkey("Debugger") || module_path("Debugger", 6).empty()) say_no_path("Debugger", has_subkey("Debugger"));
    set_pending(kErrNotFound, "Debugger");
    return fail();
  }
  g_man = std::make_unique<ManWrap>(resolver_of_slot(slots_[1]));
  if (!g_man->all_bound()) {
    set_pending(kWarnOldVersion);
    show_pending();
  }
  g_deb = std::make_unique<DebWrap>(resolver_of_slot(slots_[6]));
  if (!g_deb->all_bound()) {
    set_pending(kWarnOldVersion);
    show_pending();
  }
  count_ = next_dynamic;
  if (auto f = slots_[0]->function<void (*)(int32_t)>("YciCmnSetDLLCount")) f(count_);
  if (auto f = slots_[0]->function<void (*)(int32_t, ModuleRef)>("YciCmnSetDLLInstance"))
    for (int i = 0; i < count_; ++i) f(i, slots_[i]);
  return true;
}

void ShellApp::unload_modules() {
  for (int i = 0; i < count_; ++i) {
    if (!slots_[i]) continue;
    if (auto f = slots_[i]->function<int32_t (*)()>("ExitInstance")) f();
    if (auto f = slots_[i]->function<void (*)()>("ExitDLL")) f();
  }
  g_deb.reset();
  g_man.reset();
  g_cmn.reset();
}

void* ShellApp::export_of(int slot, const char* name) const {
  const kzsys::ModuleHandle* m = this->slot(slot);
  return m ? m->symbol(name) : nullptr;
}

// The fan-out exports, each with its place in the cache.
enum FanName { kPreTranslate, kOnCmdMsg, kOnCopyData, kFanNames };

void* ShellApp::cached_export(int slot, int name_index, const char* name) {
  if (export_cache_.empty()) {
    export_cache_.resize(kFanNames);
    for (auto& row : export_cache_) row.fill(reinterpret_cast<void*>(-1));
  }
  void*& p = export_cache_[name_index][slot];
  if (p == reinterpret_cast<void*>(-1)) p = export_of(slot, name);
  return p;
}

int ShellApp::pre_translate_message(const void* record) {
  if (!frame_) return 0;
  for (int i = 0; i < count_; ++i) {
    if (!slots_[i]) continue;
    auto f = reinterpret_cast<int32_t (*)(const void*)>(cached_export(i, kPreTranslate, "PreTranslateMessage"));
    if (f && f(record)) return 1;
  }
  return 0;
}

void ShellApp::copy_data(void* sender, void* data) {
  for (int i = 0; i < count_; ++i) {
    if (!slots_[i]) continue;
    if (auto f = reinterpret_cast<int32_t (*)(void*, void*)>(cached_export(i, kOnCopyData, "OnCopyData"))) f(sender, data);
  }
}

int ShellApp::on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  if (!frame_) return 0;
  for (int i = 0; i < count_; ++i) {
    if (!slots_[i]) continue;
    auto f = reinterpret_cast<int32_t (*)(uint32_t, int32_t, void*, void*)>(cached_export(i, kOnCmdMsg, "OnCmdMsg"));
    if (f && f(id, code, extra, info)) return 1;
  }
  return 0;
}

int ShellApp::can_close_modules() {
  for (int i = count_; i >= 0; --i) {
    auto f = reinterpret_cast<int32_t (*)()>(export_of(i, "CanCloseModule"));
    if (f && f() == 0) return 0;
  }
  return 1;
}

void ShellApp::on_close_modules() {
  for (int i = count_; i >= 0; --i)
    if (auto f = reinterpret_cast<void (*)()>(export_of(i, "OnClose"))) f();
}

void ShellApp::ready_for_init_instance() {
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)()>(export_of(i, "ReadyForInitInstance"))) f();
}

int ShellApp::edit_fanout(const char* name, int32_t value) {
  for (int i = 0; i < count_; ++i) {
    auto f = reinterpret_cast<int32_t (*)(int32_t)>(export_of(i, name));
    if (f && f(value) == 1) return 1;
  }
  return 0;
}

void ShellApp::save_all_files() {
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)()>(export_of(i, "SaveAllFiles"))) f();
}

void ShellApp::add_menu_items(int32_t kind, void* list) {
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)(int32_t, void*)>(export_of(i, "AddMenuItem"))) f(kind, list);
}

void ShellApp::close_all_windows() {
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)()>(export_of(i, "CloseAllWindows"))) f();
}

int ShellApp::find_replace_cmd(intptr_t a, intptr_t b) {
  for (int i = 0; i < count_; ++i) {
    auto f = reinterpret_cast<int32_t (*)(intptr_t, intptr_t)>(export_of(i, "FindReplaceCmd"));
    if (!f) continue;
    if (int32_t r = f(a, b)) return r;
  }
  return 0;
}

int ShellApp::dispose_file_parameter(const char* path) {
  int32_t last = 0;
  for (int i = 0; i < count_; ++i) {
    auto f = reinterpret_cast<int32_t (*)(const char*)>(export_of(i, "DisposeFileParameter"));
    if (!f) continue;
    last = f(path);
    if (last == 0) break;
  }
  return last;
}

int ShellApp::about_msg_count(int slot) {
  if (slot < 0 || slot >= kSlots || !slots_[slot]) return -1;
  auto f = reinterpret_cast<int32_t (*)()>(export_of(slot, "GetAboutMsgCount"));
  return f ? f() : 0;
}

void ShellApp::about_msg(int slot, int32_t index, char* buffer) {
  if (slot < 0 || slot >= kSlots || !slots_[slot]) return;
  if (auto f = reinterpret_cast<void (*)(int32_t, char*)>(export_of(slot, "GetAboutMsg"))) f(index, buffer);
}

}  // namespace kzshell
