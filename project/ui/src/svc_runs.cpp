// Compile, Make, Build and Abort over the build engine, the dependency
// analysis, the Tools menu, the error scan and the external editor.
#include <cerrno>
#include <cstring>

#include "kzbld/build.h"
#include "kzbld/settings.h"
#include "kzbld/texts.h"
#include "kzopt/errjump.h"
#include "kzopt/paths.h"
#include "kzprj/kinds.h"
#include "kzprj/message.h"
#include "kzprj/object.h"
#include "kzsys/cmdline.h"
#include "kzprjmod/strings.h"
#include "kzsys/process.h"
#include "kzsys/text.h"
#include "svc_common.h"

namespace kzprjmod {
void LinkRuns() {}

namespace svc {
namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjProject;

void output_line(int id) { kzopt::host().display_string(kzbld::Text(id) + "\r\n", 0); }

int mode_value(const char* name) {
  kzsettings::Profile* p = M().profile();
  if (!p) return 0;
  for (int n = 1; n <= 16; ++n)
    if (!std::strcmp(kzbld::ManagerModeName(n), name)) return kzbld::GetManagerMode(*p, n);
  return 0;
}

// The open files saved before a run (asking as the Manager mode says). A
// common module without editor windows has nothing to save: the run goes
// on without a report.
bool save_all_first() {
  CDLLFuncWrap* wrap = GetFuncWrap();
  if (wrap && !wrap->cmn.YciCmnFileSaveAllAskMode.bound()) return true;
  return CallYciCmnFileSaveAllAskMode(mode_value("AutoSaveCompile") ? 0 : 1) != 0;
}

std::vector<kzprj::CPrjFileItem*> selection() {
  return Seams().selection ? Seams().selection() : std::vector<kzprj::CPrjFileItem*>{};
}

// The compile target: the selected C, C++ or assembler member, else the
// active editor's file when it is such a member of the active project.
kzprj::CPrjMember* compile_target() {
  kzbld::CompileSelection s;
  const auto sel = selection();
  s.projectWindowActive = !sel.empty();
  s.selectedItem = sel.empty() ? nullptr : sel.front();
  // Also asked on every idle pass of the toolbar: a common module without
  // editor windows has no active file, and is not reported each time.
  CDLLFuncWrap* wrap = GetFuncWrap();
  if (!wrap || wrap->cmn.YciCmnGetActiveFilename.bound())
    if (const char* f = CallYciCmnGetActiveFilename()) s.activeFile = Stored(f);
  return kzbld::FindCompileTarget(Ws(), s);
}

CPrjProject* project_of_member(kzprj::CPrjFileItem* m) {
  return m ? dynamic_cast<CPrjProject*>(m->GetParentObject()) : nullptr;
}

// A target file made anew is loaded into a running debug session when the
// workspace asks for it (mode 2: after the question).
void auto_load(kzprj::CPrjWorkspace* w, CPrjProject* p) {
  const int mode = w->switches.autoLoad;
  const int type = p->GetProjectType();
  if (mode == 0 || (type != 1 && type != 4) || !CallYiDebCheckDebug()) return;
  if (mode == 2 && ModuleMessage(8330, "I0221W: ﾀｰｹﾞｯﾄﾌｧｲﾙが更新されました。ﾛｰﾄﾞしますか?", "", kzprj::kMbOkCancel) !=
                       kzprj::kIdOk)
    return;
  const int r = CallYciDebLoadTargetFile();
  const uint32_t id = r == 0 ? 8567 : r == -2 ? 8568 : r == -3 ? 8569 : 0;
  static const char* const kTexts[] = {"ﾀｰｹﾞｯﾄﾌｧｲﾙをﾛｰﾄﾞしました。", "ﾀｰｹﾞｯﾄﾌｧｲﾙのﾛｰﾄﾞに失敗しました。",
                                       "ﾃﾞﾊﾞｯｶﾞが処理中のため、ﾀｰｹﾞｯﾄﾌｧｲﾙをﾛｰﾄﾞしませんでした。"};
  if (!id) return;
  std::string t;
  if (!kzsys::utf8_to_sjis(ModuleText(id, kTexts[id - 8567]), t)) t = kTexts[id - 8567];
  kzopt::host().display_string(t + "\r\n", 0);
}

}  // namespace

int32_t RunProjectBuild(CPrjProject* p, int mode) {
  kzprj::CPrjWorkspace* w = Ws();
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  kzbld::BuildEngine* e = Engine();
  if (!c || !e || Running()) return -1;
  if (CallYiDebFileCheckOndemand() &&
      ModuleMessage(8331, "I0222W: ｵﾝﾃﾞﾏﾝﾄﾞﾛｰﾄﾞ中です。ﾀｰｹﾞｯﾄﾌｧｲﾙを更新しますか?", "",
                    kzprj::kMbOkCancel) != kzprj::kIdOk)
    return -1;
  if (!save_all_first()) return -1;
  p->NotifyManagerInfo(4, c);
  CallYciCmnInitExec();
  const std::string target = c->GetTargetItem() ? c->GetTargetItem()->GetItemFullPath() : std::string();
  const int64_t before = target.empty() ? -1 : kzbld::FileTime(target);
  const int32_t r = mode == 1 ? e->Build(p) : mode == 2 ? e->Link(p) : e->Make(p);
  CallYciCmnEndExec();
  p->NotifyManagerInfo(5, c);
  const int64_t after = target.empty() ? -1 : kzbld::FileTime(target);
  // Only the active project's target goes into the debug session.
  if (after >= 0 && after != before && (r == 0 || r == 1) && w && w->GetActiveProject() == p) auto_load(w, p);
  return r;
}

namespace {

// Make (build false) and Build of the active project's active configuration.
int32_t make_or_build(bool build) {
  kzprj::CPrjWorkspace* w = Ws();
  return RunProjectBuild(w ? w->GetActiveProject() : nullptr, build ? 1 : 0);
}

std::string& scan_file() {
  static std::string s;
  return s;
}
std::string& scan_help() {
  static std::string s;
  return s;
}

}  // namespace
}  // namespace svc
}  // namespace kzprjmod

using namespace kzprjmod;
using namespace kzprjmod::svc;

PRJ_SVC int32_t YciManCompile() {
  if (!Ws() || Running()) return -1;
  kzprj::CPrjMember* m = compile_target();
  CPrjProject* p = project_of_member(m);
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  kzbld::BuildEngine* e = kzprjmod::Engine();
  if (!c || !e) return -1;
  if (!save_all_first()) return -1;
  if (kzbld::FileTime(m->GetItemFullPath()) < 0) return -1;
  p->NotifyManagerInfo(4, c);
  CallYciCmnInitExec();
  kzprj::CPrjWorkspace* w = Ws();
  w->SetBuildingProject(p);
  const int32_t r = e->Compile(p, m);
  w->SetBuildingProject(nullptr);
  CallYciCmnEndExec();
  p->NotifyManagerInfo(5, c);
  return r;
}

PRJ_SVC int32_t YciManMake() { return make_or_build(false); }
PRJ_SVC int32_t YciManBuild() { return make_or_build(true); }

// Also with nothing running: the request stands until the next run begins.
PRJ_SVC void YciManAbort() {
  kzprj::CPrjWorkspace* w = Ws();
  if (!w || w->GetProjectCount() < 1 || M().execution().IsAbortRequested()) return;
  M().execution().RequestAbort();
  CallYciCmnStopCommand();
  output_line(kzbld::msg::kAborting);
}

PRJ_SVC int32_t YciManDLLGetExecuteMode() { return -1; }
PRJ_SVC int32_t YciManVqaAnalyze(int32_t) { return -1; }

PRJ_SVC const char* YciManDLLGetCompileFilename() {
  static std::string buffer;
  kzprj::CPrjWorkspace* w = Ws();
  if (!w || w->GetProjectCount() < 1) return nullptr;
  kzprj::CPrjMember* m = compile_target();
  if (!m || project_of_member(m) != w->GetActiveProject()) return nullptr;
  const std::string path = Native(m->GetItemFullPath());
  if (path.empty() || path.size() >= 260) return nullptr;
  buffer = path;
  return buffer.c_str();
}

PRJ_SVC void YciManDLLAnalyzeIncludeAll() {
  kzprj::CPrjWorkspace* w = Ws();
  CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  kzbld::BuildEngine* e = kzprjmod::Engine();
  if (!c || !e || Running()) return;
  if (!CallYciCmnFileSaveAll()) return;
  p->NotifyManagerInfo(4, c);
  CallYciCmnInitExec();
  e->Depend(p);
  CallYciCmnEndExec();
  p->NotifyManagerInfo(5, c);
  p->NotifyManagerInfo(2, c);
}

PRJ_SVC void YciManAnalyzeInclude() {
  if (!CP()) {
    kzprj::ManMessageBox(8301, "", "", 0, kzprj::kMbOk);
    return;
  }
  YciManDLLAnalyzeIncludeAll();
}

PRJ_SVC const char* YciManGetToolMenu(int32_t* index) {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  if (!s || !index || *index < 0 || *index >= static_cast<int32_t>(s->toolLists[0].size())) return nullptr;
  const char* title = s->toolLists[0][static_cast<size_t>(*index)]->GetToolTitle().c_str();
  ++*index;
  return title;
}

PRJ_SVC void YciManExecTool(int32_t n) {
  kzbld::BuildEngine* e = kzprjmod::Engine();
  if (!e) return;
  const char* active = CallYciCmnGetActiveFilename();
  e->ExecTool(n, selection(), active ? Stored(active) : std::string());
}

PRJ_SVC intptr_t YciManDLLGetFirstTool() {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  return s ? static_cast<intptr_t>(s->GetFirstToolPosition()) : 0;
}

PRJ_SVC int32_t YciManDLLGetNextTool(intptr_t* position, kzprjmod::ToolInfoRecord* record) {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  if (!s || !position || !record || *position <= 0) return 0;
  size_t pos = static_cast<size_t>(*position);
  kzprj::CManTool* t = s->GetNextTool(pos);
  *position = static_cast<intptr_t>(pos);
  if (!t) return 0;
  *record = {t->GetToolTitle().c_str(), t->GetToolExeName().c_str(), t->GetToolOption().c_str(),
             t->GetToolAddOption().c_str(), t->GetToolDirectory().c_str(), t->GetToolUseOutput(),
             t->GetToolAddOptDialog(), t->GetToolDisable()};
  return 1;
}

// The file is a native full path (a relative name taken against the active
// project's folder); the texts live until the next scan.
PRJ_SVC int32_t YciManDLLErrScan(const char* line, kzprjmod::ErrScanResult* result) {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  if (!s || !s->errJumps || !line || !result) return 0;
  kzopt::ErrScanResult r;
  CPrjProject* p = Ws() ? Ws()->GetActiveProject() : nullptr;
  kzopt::SetErrScanBase(p ? Native(p->GetProjectDirText()) : std::string());
  const int flags = s->errJumps->Scan(line, r);
  kzopt::SetErrScanBase("");
  if (!flags) return 0;
  std::string file = Stored(r.file);
  if (!file.empty()) {
    std::string full;
    if (p && kzopt::ResolveFullPath(file, full, p->GetProjectDirText())) file = full;
  }
  scan_file() = file.empty() ? "" : Native(file);
  scan_help() = r.help;
  result->file = scan_file().c_str();
  result->line = static_cast<int32_t>(r.line);
  result->help = scan_help().c_str();
  return flags;
}

namespace {
const kzbld::EditorInfo* current_editor() {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  if (!s) return nullptr;
  for (const kzbld::EditorInfo& e : s->editors)
    if (kzopt::EqualNoCase(e.Title, s->currentEditor)) return &e;
  return nullptr;
}

int launch(const std::vector<std::string>& argv, const std::string& folder) {
  if (kzprjmod::Seams().launch_editor) return kzprjmod::Seams().launch_editor(argv, folder);
  kzsys::ProcessOptions o;
  o.cwd = folder;
  o.new_process_group = true;
  pid_t pid = 0;
  if (!kzsys::spawn_process(argv, o, pid)) return errno ? errno : 2;
  kzsys::release_process(pid);
  return 0;
}
}  // namespace

PRJ_SVC int32_t YciManDLLIsExternalEditor() { return current_editor() ? 1 : 0; }

// The editor starts from an argument vector: its template is split into
// words first and each word expanded, so a file name stays one argument
// whatever it holds; no shell is involved.
PRJ_SVC void YciManDLLOpenExternalEditor(const char* path, int32_t line) {
  const kzbld::EditorInfo* e = current_editor();
  if (!e || !path) return;
  const auto sel = selection();
  kzprj::CPrjFileItem* item = sel.empty() ? nullptr : sel.front();
  CPrjProject* p = project_of_member(item);
  CPrjConfig* c = p ? p->GetActiveConfig() : nullptr;
  const std::string file = Stored(path);
  std::vector<std::string> argv = {Native(e->Name)};
  std::string shown;
  for (const std::string& word : kzsys::SplitCommandLine(e->Option)) {
    const std::string w = kzprj::ExpandModelToolCommand(word, file, line, c, item);
    argv.push_back(w.size() > 1 && w[0] == '/' ? w : Native(w));
    shown += (shown.empty() ? "" : " ") + argv.back();
  }
  std::string folder = e->Directory.empty() ? "" : kzprj::ExpandModelToolCommand(e->Directory, "", 0, c, item);
  if (!folder.empty()) folder = Native(folder);
  const int r = launch(argv, folder);
  if (r == 0) return;
  char tail[64];
  std::snprintf(tail, sizeof tail, "(%d)\r", r);
  ModuleMessage(8114, "E4304W: ｴﾃﾞｨﾀを起動できませんでした。", tail + e->Name + " " + shown, kzprj::kMbOk);
}

PRJ_SVC int32_t YciManDLLCheckDbgStartupCloseEditor() { return mode_value("CloseDbgStart"); }
