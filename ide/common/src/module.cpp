// cmnmod's spine: the add-in entry points the host calls, the module-wide
// objects they make, the copy of the slot table and the fan-outs that pass
// one module's notification to every loaded module.
#include <unistd.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bars/dockprj.h"
#include "bars/output.h"
#include "cmnmod.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "editor/find.h"
#include "editor/store.h"
#include "entries.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"
#include "kzui/automation.h"
#include "kzedctl/identity.h"
#include "kzui/appprofile.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "manwrap.h"
#include "runner.h"
#include "tools/toolstree.h"

KZ_VERSION_INFO(1, 6, 0, 0, "1, 6, 0, 0", "cmnmod", "cmnmod", "Korvane", "(C) Korvane");

namespace kzcmn {

namespace {

constexpr char kProfileRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

EditorControlProbe* g_probe = nullptr;

kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = [] {
    kzui::ModuleStrings m("cmnmod");
    std::string error;
    m.load(std::string(), &error);
    return m;
  }();
  return s;
}

std::vector<std::string>& about_lines() {
  static std::vector<std::string> v;
  return v;
}

using Resolved = void*;
Resolved export_in(kzshell::ModuleRef m, const char* name) { return m ? m->symbol(name) : nullptr; }

// Walks the slots 0 to count-1 and calls name in every module that has it.
template <class F, class... A>
void fan_out(const char* name, A... args) {
  const ModuleSlotTable& t = module().table;
  for (int32_t i = 0; i < t.count && i < 256; ++i)
    if (void* p = export_in(t.modules[i], name)) reinterpret_cast<F>(p)(args...);
}

}  // namespace

void set_editor_control_probe(EditorControlProbe* probe) { g_probe = probe; }

namespace {

// The editor control of cmnmod's own folder: registered at every start,
// then made by its ProgID and asked for GetUndoRedoStackSize (229).
struct OwnControlProbe : EditorControlProbe {
  bool check(uint32_t version[4], std::string& path, bool make) override {
    std::string self = kzsys::own_module_file();
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string file = self.substr(0, slash + 1) + kzedctl::kModuleName;
    if (::access(file.c_str(), R_OK) != 0) return false;
    kzui::call_registration(file, false);
    std::string registered;
    kzui::Guid clsid;
    if (kzui::clsid_of(kzedctl::kProgId, &clsid) == kzui::kSOk && kzui::server_of(clsid, &registered) == kzui::kSOk)
      path = registered;
    kzsys::VersionInfo info;
    if (kzsys::read_version_info(path.empty() ? file : path, info) && info.present)
      for (int i = 0; i < 4; ++i) version[i] = info.file_version[i];
    if (!make) return true;
    std::unique_ptr<kzui::ControlObject> obj;
    if (kzui::create_object(kzedctl::kProgId, nullptr, &editor_site(), &obj) != kzui::kSOk || !obj) return false;
    int32_t id = 0;
    const bool ok = obj->id_of_name("GetUndoRedoStackSize", &id) && id == 229;
    if (QWidget* w = obj->widget()) w->hide();
    obj.reset();
    return ok;
  }
};

}  // namespace

Module& module() {
  static Module m;
  return m;
}

kzsettings::Profile& profile() {
  if (kzsettings::Profile* p = kzui::app_profile()) return *p;
  static kzsettings::Profile own(kzsettings::Registry::user(), kProfileRoot);
  return own;
}

QString text(uint32_t id) { return strings().current().text(id); }
std::string text_cp932(uint32_t id) { return kzui::qstring_to_cp932(text(id)); }

std::string text_cp932_with(uint32_t id, const std::string& value) {
  std::string t = text_cp932(id);
  for (const char* mark : {"%1", "%s"}) {
    const size_t at = t.find(mark);
    if (at != std::string::npos) return t.replace(at, 2, value);
  }
  return t;
}

}  // namespace kzcmn

using namespace kzcmn;

CMN_API void InitDLL(kzshell::ModuleRef self, const char* product, uint16_t language) {
  Module& m = module();
  // The host hands cmnmod (slot 0) no handle: cmnmod then takes its own,
  // so that its calls of its own exports by name reach them.
  if (!self) {
    static kzsys::ModuleHandle own;
    if (!own.is_open()) own.open(kzsys::own_module_file());
    if (own.is_open()) self = &own;
  }
  m.self = self;
  m.manage = std::make_unique<CDllManage>();
  m.runner = std::make_unique<CCommandRunner>();
  m.manage->languageId = language;
  m.manage->productCode = product ? product : "";
  load_manage_settings(*m.manage);
  // C++ mode and extended keywords follow the host's major version (50 and
  // up) or the profile.
  kzsys::VersionInfo host;
  uint32_t major = 0;
  if (kzsys::read_version_info(kzsys::program_path(), host) && host.present) major = host.file_version[0];
  m.manage->cppMode = major >= 50 || profile().get_int("Common", "CppMode", 0) != 0;
  m.manage->extKeywords = major >= 50 || profile().get_int("Common", "KeyWdEx", 0) != 0;
  make_dock_manager();
  make_editor_store();
}

CMN_API int32_t InitInstance() {
  static OwnControlProbe own;
  EditorControlProbe* probe = g_probe ? g_probe : &own;
  uint32_t v[4] = {0, 0, 0, 0};
  std::string path;
  // "YiiEdCheckVer" 0 skips making the control to ask it (its file and
  // version are still looked up).
  const bool check_version = profile().get_int("Common", "YiiEdCheckVer", 1) != 0;
  const bool checked = probe->check(v, path, check_version);
  if (check_version) {
    if (!checked) {
      char msg[1024];
      std::snprintf(msg, sizeof msg,
                    "YiiEd requires %s or higher version.\nBut installed version is V%u.%u.%u.%u\nInstalled folder: %s",
                    "V3.0.0.0", v[0], v[1], v[2], v[3], path.c_str());
      kzui::message_box(QString::fromLocal8Bit(msg), QString(), kzui::kMbOk | kzui::kMbIconStop);
      ExitDLL();
      return 0;
    }
  }
  if (CYiiEdDataBase* s = editor_store()) {
    s->SetControlVersion(v[0] << 16 | (v[1] & 0xFFFF), v[2] << 16 | (v[3] & 0xFFFF));
    s->SetControlFolder(path);
    s->Load(module().manage && module().manage->extKeywords);
  }
  return 1;
}

CMN_API int32_t ReadyForInitInstance() {
  Module& m = module();
  m.man = std::make_unique<CYciManWrap>(m.table.modules[1]);
  m.deb = std::make_unique<CYciDebWrap>();
  kzui::MainFrame* frame = kzui::main_frame();
  if (!frame) return 0;
  if (!YciCmnCreateDockingBar(frame) || !m.output) return 0;
  dock_manager()->LoadStateDocking();
  create_manager_window();
  build_tools_page();
  // The host restores the bar layout after the modules are ready; the
  // docked or floating state is read again once it has.
  QTimer::singleShot(0, frame, [] {
    if (CDockPrj* d = dock_manager()) d->LoadStateDocking();
  });
  return 1;
}

// The commands of the bars and the output window: an update fills the
// CmdUI, a question (info) only answers, else the command runs.
CMN_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  static const uint32_t kOwn[] = {36104, 36105, 36106, 36107, 36108, 36159, 36169, 57634, 57637, 57633, 36136, 36137,
                                  36138, 36139, 36143, 36144, 36145, 36149, 36150, 36151, 36170, 36171};
  bool own = false;
  for (uint32_t k : kOwn) own = own || k == id;
  if (!own && is_manager_command(id)) {
    // The module manager's commands: the recent-file placeholder stays
    // disabled (the list is never filled), the tools page's need its tree.
    if (code == kzui::kCnUpdateCommandUi) {
      if (auto* ui = static_cast<kzui::CmdUI*>(extra)) ui->enable(id != 8000 && tools_tree());
      return 1;
    }
    if (info) {
      static_cast<kzui::HandlerInfo*>(info)->found = id != 8000;
      return id != 8000 ? 1 : 0;
    }
    return manager_command(id) ? 1 : 0;
  }
  if (!own) return editor_cmd_msg(id, code, extra, info);
  if (code == kzui::kCnUpdateCommandUi) {
    auto* ui = static_cast<kzui::CmdUI*>(extra);
    if (!ui) return 1;
    CDockPrj* d = dock_manager();
    COutputView* v = output();
    ui->enable(true);
    if (id == 36104) ui->set_check(d && d->outputDocked ? 1 : 0);
    if (id == 36105) ui->set_check(d && d->prjDocked ? 1 : 0);
    if (id == 36150) ui->set_check(v && v->log_recording() ? 1 : 0);
    if (id == 36159) ui->set_check(keyword_colouring() ? 1 : 0);
    if (id == 57634) ui->enable(v && v->sel_end() > v->sel_start());
    // Find next and previous ask the fan-out without the find tool's text:
    // enabled where some module could search (a focused output window, an
    // active editor, a module's own window).
    if (id == 36170 || id == 36171) ui->enable(YciCmnEditFindText(id == 36170 ? 1 : 0, 0) != 0);
    return 1;
  }
  if (info) {
    static_cast<kzui::HandlerInfo*>(info)->found = true;
    return 1;
  }
  // The docking manager's commands come first.
  if (CDockPrj* d = dock_manager())
    if (d->command(id)) return 1;
  return output_command(id) ? 1 : 0;
}

CMN_API int32_t PreTranslateMessage(const void*) { return 0; }
CMN_API void RecalcLayout(int32_t n) {
  if (CDockPrj* d = dock_manager()) d->RecalcLayout(n);
}
CMN_API void SetCustomizeMenu() {}
CMN_API void SetStatusbar(void* bar, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  if (module().manage) module().manage->statusBar = bar;
}
CMN_API void GetMessageString(uint32_t, void*) {}
CMN_API int32_t OnCopyData(void*, void*) { return 0; }

CMN_API void OnClose() {
  YciCmnStopCommand();
  close_tools_page();
  // The windows give their bookmarks to the store before it is saved.
  close_all_documents();
  if (CYiiEdDataBase* s = editor_store()) s->Save();
  close_output_bar();
  close_project_bar();
}

CMN_API int32_t CanCloseModule() {
  if (module().runner && module().runner->running()) {
    kzui::message_box(text(8051), QString(), kzui::kMbOk);
    return 0;
  }
  if (find_in_files_busy()) {
    kzui::message_box(text(8051), QString(), kzui::kMbOk);
    return 0;
  }
  for (CYiiEdDoc* d : std::vector<CYiiEdDoc*>(editor_documents()))
    if (!d->SaveModified()) return 0;
  return 1;
}

CMN_API int32_t ExitInstance() {
  if (module().runner) module().runner->close_stop_event();
  return 1;
}

CMN_API void ExitDLL() {
  Module& m = module();
  if (m.manage) save_manage_settings(*m.manage);
  destroy_manager_window();
  close_all_documents();
  destroy_find_dialogs();
  destroy_editor_store();
  destroy_dock_manager();
  m.runner.reset();
  m.manage.reset();
  m.man.reset();
  m.deb.reset();
  m.frm.reset();
  m.debEntry.reset();
}

CMN_API void GetDLLVersion(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  int32_t v[4] = {0, 0, 0, 0};
  kzsys::VersionInfo info;
  if (kzsys::read_own_version_info(reinterpret_cast<const void*>(&GetDLLVersion), info) && info.present) {
    const std::string t = info.query("\\StringFileInfo\\041104b0\\FileVersion");
    if (std::sscanf(t.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]) != 4) v[0] = v[1] = v[2] = v[3] = 0;
  }
  if (a) *a = v[0];
  if (b) *b = v[1];
  if (c) *c = v[2];
  if (d) *d = v[3];
}

// The editor control's lines: its version and folder.
CMN_API int32_t GetAboutMsgCount() {
  about_lines().clear();
  if (CYiiEdDataBase* s = editor_store(); s && s->GetControlVersion()) {
    const uint32_t v = s->GetFullVersion();
    char line[600];
    std::snprintf(line, sizeof line, "YiiEd V%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    about_lines().push_back(line);
    about_lines().push_back(s->GetControlFolder());
  }
  return static_cast<int32_t>(about_lines().size());
}

CMN_API void GetAboutMsg(int32_t n, char* buffer) {
  if (!buffer || n < 0 || n >= static_cast<int32_t>(about_lines().size())) return;
  std::strcpy(buffer, about_lines()[static_cast<size_t>(n)].c_str());
}

// Kind 7 (workspace opened): the project manager's saved editor states,
// "PATH:LINE" each, cut at the last colon; an existing file is opened at
// its line. (Kind 8 closes editor documents: none exist yet.)
// Kind 8 (workspace closed): every editor window closes (its save question
// first).
void close_editor_windows() {
  for (CYiiEdDoc* d : std::vector<CYiiEdDoc*>(editor_documents()))
    if (d->sub) d->sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CMN_API void UpdateManagerInfo(int32_t kind) {
  if (kind == 8) close_editor_windows();
  if (kind != 7) return;
  CYciManWrap& m = man();
  for (int32_t pos = m.YciManGetFirstEditState(); pos != 0;) {
    const intptr_t before = pos;
    const char* state = m.YciManGetNextEditState(&pos);
    if (!state) break;
    const bool stuck = pos == before;  // a walk that does not move ends
    const std::string t = state;
    const size_t colon = t.rfind(':');
    if (colon != std::string::npos && ::access(t.substr(0, colon).c_str(), F_OK) == 0)
      open_file_line(t.substr(0, colon).c_str(), std::atoi(t.c_str() + colon + 1));
    if (stuck) break;
  }
}
CMN_API int32_t YciFrmGetDebugMode();
// Kind 11 (the debugger ends): the editor windows close when the project
// manager asks for it.
CMN_API void UpdateDebuggerInfo(int32_t kind, intptr_t) {
  if (kind == 11 && YciFrmGetDebugMode() && man().YciManDLLCheckDbgStartupCloseEditor()) close_editor_windows();
}
CMN_API void UpdateActiveYiiEdWindow(const char*) {}
CMN_API void UpdateMcuPort(int32_t, int32_t, int32_t, void*) {}
CMN_API void SetFindStartPos(int32_t v) { if (module().manage) module().manage->findStartPos = v; }
CMN_API void SetFindWord(int32_t v) { if (module().manage) module().manage->findWord = v; }
CMN_API void SetFindReg(int32_t v) { if (module().manage) module().manage->findReg = v; }
CMN_API void SetFindAmbig(int32_t v) { if (module().manage) module().manage->findAmbig = v; }

// The slot table: only the host writes it.
CMN_API void YciCmnSetDLLCount(int32_t count) { module().table.count = count < 0 ? 0 : (count > 256 ? 256 : count); }
CMN_API void YciCmnSetDLLInstance(int32_t slot, kzshell::ModuleRef m) {
  if (slot >= 0 && slot < 256) module().table.modules[slot] = m;
}
CMN_API int32_t YciCmnGetDLLCount() { return module().table.count; }
CMN_API kzshell::ModuleRef YciCmnGetDLLInstance(int32_t slot) {
  return slot >= 0 && slot < 256 ? module().table.modules[slot] : nullptr;
}
CMN_API kzshell::ModuleRef CmnGetInstanceHandle() { return module().self; }
CMN_API kzshell::ModuleRef CmnGetResourceHandle() { return module().self; }

// The fan-outs.
// (WM_MANAGERINFO to the main window has no receiver in the frame yet.)
CMN_API void YciCmnUpdateManagerInfo(int32_t kind) { fan_out<void (*)(int32_t)>("UpdateManagerInfo", kind); }

// Kinds 0 to 4 gather every module's text into the caller's buffer, each
// after a blank; the work buffer is cleared for each module and its size
// passed as a fourth argument. Other kinds pass the caller's buffer.
CMN_API void YciCmnUpdateBuildInfo(int32_t kind, char* buffer, intptr_t value) {
  using F = void (*)(int32_t, char*, intptr_t, int32_t);
  constexpr int32_t kWork = 0x10000, kLimit = 0x8000;
  const ModuleSlotTable& t = module().table;
  if (kind < 0 || kind > 4) {
    for (int32_t i = 0; i < t.count && i < 256; ++i)
      if (void* p = export_in(t.modules[i], "UpdateBuildInfo")) reinterpret_cast<F>(p)(kind, buffer, value, kLimit);
    return;
  }
  static std::vector<char> work(kWork);
  if (buffer) buffer[0] = 0;
  size_t used = 0;
  for (int32_t i = 0; i < t.count && i < 256; ++i) {
    void* p = export_in(t.modules[i], "UpdateBuildInfo");
    if (!p) continue;
    std::memset(work.data(), 0, work.size());
    reinterpret_cast<F>(p)(kind, work.data(), value, kWork);
    work[kWork - 1] = 0;
    const size_t n = std::strlen(work.data());
    if (!buffer) continue;
    if (used + n + 1 >= static_cast<size_t>(kLimit)) break;
    buffer[used++] = ' ';
    std::memcpy(buffer + used, work.data(), n + 1);
    used += n;
  }
}

CMN_API void YciCmnOnMDIActivate(int32_t active, void*, void*) {
  CYiiEdDoc* d = active_document();
  set_find_editor_active(active && d ? 1 : 0);
  const char* path = d && !d->GetPathName().empty() ? d->GetPathName().c_str() : nullptr;
  fan_out<void (*)(const char*)>("UpdateActiveYiiEdWindow", path);
}
CMN_API void YciCmnUpdateDebuggerInfo(int32_t kind, intptr_t data) {
  fan_out<void (*)(int32_t, intptr_t)>("UpdateDebuggerInfo", kind, data);
}
// The value travels as a pointer (the debugger's &value) and stays one.
CMN_API void YciCmnUpdateMcuPort(int32_t a, int32_t b, int32_t c, void* d) {
  fan_out<void (*)(int32_t, int32_t, int32_t, void*)>("UpdateMcuPort", a, b, c, d);
}
CMN_API void YciCmnUpdateTimeout(int32_t id) { fan_out<void (*)(int32_t)>("UpdateTimeout", id); }

CMN_API int32_t YciCmnIsDebuggerMode() { return module().manage ? module().manage->debuggerMode : 0; }
CMN_API void YciCmnSetDebuggerMode(int32_t on) {
  if (module().manage) module().manage->debuggerMode = on;
}
