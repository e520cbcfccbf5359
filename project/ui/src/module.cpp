// The module's start-up, tear-down, tool root, About lines and queries.
#include "kzprjmod/module.h"

#include <cstring>
#include <fstream>

#include "kzbld/family.h"
#include "kzbld/settings.h"
#include "kzbld/takeover.h"
#include "kzopt/family.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/config.h"
#include "kzprj/context.h"
#include "kzprj/datfile.h"
#include "kzprj/prjfile.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/engine_seams.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprjmod/window_hooks.h"
#include "kzprjmod/wrap.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzprjmod {

namespace {

constexpr size_t kFormW = 2048;  // the size every caller of a form W text passes

std::string with_slash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string parent_of(const std::string& path) {
  const size_t s = path.find_last_of('/');
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

// The module's host of the option model: boxes through ManMessageBox, output
// and runs through the common services, the tool environment from the
// manager settings.
class ModuleHost : public kzprj::ModelHost {
 public:
  void display_string(const std::string& text, int kind) override { CallYciCmnDisplayString(text.c_str(), kind); }
  void display_color_string(const std::string& text, uint32_t colour) override {
    CallYciCmnDisplayColorString(text.c_str(), colour);
  }
  int exec_redirect_file(const std::string& command, const std::string& out_file) override {
    // The output file as the common services open it: a native path.
    const std::string native = kzsys::to_native(out_file);
    return CallYciCmnExecRedirectFile(command.c_str(), (native.empty() ? out_file : native).c_str());
  }
  void stop_command() override { CallYciCmnStopCommand(); }
  // Directory lists as the tools see them, in Windows text, ';' separated.
  std::string env_value(const std::string& name) override {
    if (!settings) return {};
    const kzbld::CManEnvVar* v = settings->FindEnvVar(name);
    if (!v) return settings->GetToolEnvVariable(name);
    const std::string child = settings->ChildValue(*v);
    std::string value_utf8;
    if (!kzsys::sjis_to_utf8(v->Value, value_utf8)) value_utf8 = v->Value;
    if (child == value_utf8) return v->Value;
    std::string out;
    size_t i = 0;
    while (i <= child.size()) {
      size_t j = child.find(':', i);
      if (j == std::string::npos) j = child.size();
      if (j > i) out += (out.empty() ? "" : ";") + kzsys::from_native(child.substr(i, j - i));
      i = j + 1;
    }
    return out;
  }
  int manager_mode(int n) override {
    auto* p = CManagerModule::instance().profile();
    return p ? kzbld::GetManagerMode(*p, n) : 0;
  }
  int xset_rora() override {
    auto* a = CManagerModule::instance().adapter();
    return a ? a->extended_rora() : 0;
  }
  std::string tool_root() override { return CManagerModule::instance().GetToolRoot(); }
  // A build's children through the services' runner when one is set.
  int exec_command(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                   const std::string& out_file, bool show) override {
    if (Seams().run_child) return Seams().run_child(argv, cwd, env, out_file, show);
    return kzprj::ModelHost::exec_command(argv, cwd, env, out_file, show);
  }
  std::unique_ptr<kzbld::CManSetting> settings;
};

ModuleHost& module_host() {
  static ModuleHost h;
  return h;
}

bool stop_query() { return CManagerModule::instance().execution().IsAbortRequested(); }

kzprj::CPrjConfig* current_config() {
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  return w ? w->GetConfigAt() : nullptr;
}

kzprj::ProjectContext* current_project() {
  kzprj::CPrjConfig* c = current_config();
  return c ? c->GetProject() : nullptr;
}

std::string stem_of(const std::string& file) {
  std::string n = file;
  const size_t s = n.find_last_of("\\/");
  if (s != std::string::npos) n = n.substr(s + 1);
  const size_t d = n.find_last_of('.');
  return d == std::string::npos ? n : n.substr(0, d);
}

// The model's seam to the manager: old project files get their options
// converted by the family adapter.
class ManagerWorkspaceHost : public kzprj::WorkspaceHost {
 public:
  int ReadOldToolOptions(const std::string& path, std::vector<std::string>& texts) override {
    CFamilyAdapter* a = CManagerModule::instance().adapter();
    if (!a) return 0;
    const std::string native = kzsys::to_native(path);
    return a->ConvertOldOptions(native.empty() ? path : native, texts) ? 1 : 0;
  }
  // The workspace saved or closed goes to the top of the recent-project list.
  void AddRecentWorkspace(const std::string& path) override {
    if (auto f = window_hooks().add_recent) f(path);
  }
  // A person is asked before a file another program changed is overwritten.
  int ConfirmOverwriteChanged(const std::string& path) override {
    return kzprj::ManMessageBox(kzprj::msg::kChangedOnDisk, "", kzprj::MessagePathAfter(kzprj::msg::kChangedOnDisk, path), 0, kzprj::kMbYesNo) == kzprj::kIdYes;
  }
  void OpenProjectWindow(kzprj::CPrjWorkspace* w) override {
    if (auto f = window_hooks().open_page) f(w);
  }
  void CloseProjectWindow() override {
    if (auto f = window_hooks().close_page) f();
  }
  void SetDebuggerSourceBase(const std::string& dir) override {
    const std::string native = kzsys::to_native(dir);
    CallYiDebPathSetSourceBaseName((native.empty() ? dir : native).c_str(), 0);
  }
  int ShowNewProjectSheet(const std::string& name, const std::string& target, const std::string& dir) override {
    const auto& sheet = CManagerModule::instance().new_project_sheet;
    return sheet ? sheet(name, target, dir) : 0;
  }
  int ShowNewProjectSheetFor(kzprj::CPrjProject* project, const std::string& name, const std::string& target,
                             const std::string& dir) override {
    const auto& sheet = CManagerModule::instance().new_project_sheet_for;
    return sheet ? sheet(project, name, target, dir) : ShowNewProjectSheet(name, target, dir);
  }
};

// The model reads chip lines whole, within the module's families.
std::string read_chip_line(const std::string& native_path, const std::string& chip) {
  return GetChipLine(native_path, chip, CManagerModule::instance().families());
}

ManagerWorkspaceHost& workspace_host() {
  static ManagerWorkspaceHost h;
  return h;
}

}  // namespace

kzbld::CManSetting* ManagerSettings() { return module_host().settings.get(); }

CManagerModule& CManagerModule::instance() {
  static CManagerModule m;
  return m;
}

void CManagerModule::SetAdapter(std::unique_ptr<CFamilyAdapter> adapter) {
  adapter_ = std::move(adapter);
  kzprj::SetFamilyAbiCount(adapter_ ? adapter_->GetAbiCount() : 1);
}

void CManagerModule::InitDLL(const std::string& product, uint16_t language) {
  if (!product.empty()) product_ = product;
  language_ = language;
  SetAdapter(std::unique_ptr<CFamilyAdapter>(CreateFamilyAdapter()));
  kzprj::SetWorkspaceHost(&workspace_host());
  kzprj::SetChipLineReader(&read_chip_line);
  // The model's messages in the module's language where its table has them.
  kzprj::SetMessageTextSource([](int id) { return ModuleText(static_cast<uint32_t>(id), ""); });
  LoadToolDataFile();
  kzopt::set_host(&module_host());
  if (adapter_ && profile_) adapter_->InitFamilyFlags(*profile_);
  // The families: the definition file's list, else the adapter's names.
  kzbld::ReadFamilyList(definition_file(), families_);
  if (families_.empty() && adapter_)
    for (int i = 0; const char* f = adapter_->GetFamilyName(i); ++i) families_.push_back(f);
}

void CManagerModule::ReadyForInitInstance(const WrapResolvers& r) {
  wrap_ = std::make_unique<CDLLFuncWrap>(r);
  SetFuncWrap(wrap_.get());
  SetStopQuery(&stop_query);
  InstallEngineSeams();
  if (profile_) {
    // The take-over of an earlier version's settings (first start only).
    kzbld::MigrateOldSettings(*profile_, kzbld::WindowsDirectory(), product_, [] {
      std::string t;
      const std::string text = ModuleText(
          8315, "I0206W: 以前のﾊﾞｰｼﾞｮﾝの環境を引き継ぎますか?\r [ｴﾃﾞｨﾀの設定]\r [ﾂｰﾙの設定]\r [ｴﾗｰｼﾞｬﾝﾌﾟの設定]");
      if (!kzsys::utf8_to_sjis(text, t)) t.clear();
      return kzprj::ManMessageBoxText(8315, t, kzprj::kMbYesNo | kzprj::kIconQuestion) == kzprj::kIdYes;
    });
    module_host().settings = std::make_unique<kzbld::CManSetting>(*profile_, language_ == 17);
    module_host().settings->ReadCsvFileList(chipLists_);
  }
}

// Refused while something runs; else the workspace's save question, whose
// decision the close (OnClose) then acts on.
int32_t CManagerModule::CanCloseModule() {
  if (!exec_.CheckNotExecuting()) return 0;
  kzprj::CPrjWorkspace* w = model_.GetWorkspace();
  if (!w) return 1;
  if (model_.QuerySaveWorkspace() == 3) {
    w->closeDecision = 0;
    return 0;
  }
  return 1;
}

void CManagerModule::StoreChipListFiles() {
  if (!profile_ || !adapter_) return;
  const std::string csv = GetFamilyLibDir() + product_ + ".csv";
  profile_->write_string("Manager", "csvfile", csv.c_str());
  if (kzbld::CManSetting* s = module_host().settings.get()) s->WriteCsvFileList(chipLists_);
}

void CManagerModule::ExitDLL() {
  StoreChipListFiles();
  model_.CloseWorkspace();
  if (kzprj::GetWorkspaceHost() == &workspace_host()) kzprj::SetWorkspaceHost(nullptr);
  kzprj::SetChipLineReader(nullptr);
  kzprj::SetMessageTextSource(nullptr);
  module_host().settings.reset();
  RemoveEngineSeams();
  SetFuncWrap(nullptr);
  wrap_.reset();
  SetAdapter(nullptr);
  if (&kzopt::host() == &module_host()) kzopt::set_host(nullptr);
}

std::string CManagerModule::GetToolRoot() const {
  if (profile_) {
    const std::string k = kzbld::GetRegistryToolRoot(profile_->registry());
    if (!k.empty()) return with_slash(kzsys::to_native(k).empty() ? k : kzsys::to_native(k));
  }
  // The folder above the module's bin/.
  std::string dir = parent_of(module_file_);
  if (dir.size() > 1) dir = parent_of(dir.substr(0, dir.size() - 1));
  return with_slash(dir);
}

std::string CManagerModule::GetFamilyLibDir() const { return GetToolRoot() + "lib/" + product_ + "/"; }

std::string CManagerModule::GetToolExecutablePath(int tool, int converter_kind) const {
  if (tool == 5 || tool < 0 || tool > 5) return "";
  return kzopt::KzFamily::GetToolExecutablePath(tool, converter_kind);
}

std::string CManagerModule::definition_file() const {
  return kzbld::GetIceDefinitionFile({GetToolRoot(), parent_of(module_file_)});
}

void CManagerModule::LoadToolDataFile() {
  if (!adapter_) return;
  const std::string name = "YiMan" + product_ + ".dat";
  for (const std::string& dir : {GetFamilyLibDir(), parent_of(module_file_) + "../lib/" + product_ + "/"}) {
    std::ifstream f(dir + name);
    if (!f) continue;
    const std::string path = kzsys::from_native(dir + name);
    for (int t = 0; t < 6; ++t) {
      std::string a, b;
      // A tool the file has no entry for gets two empty texts.
      if (kzprj::ReadToolOptionEntry(path, t, 0, a, b) != 0) a.clear(), b.clear();
      adapter_->SetDefaultOption(t, a);
      adapter_->SetSecondDefault(t, b);
    }
    return;
  }
}

std::vector<std::string> CManagerModule::ReadChipListFiles() const {
  std::vector<std::string> out;
  if (!profile_) return out;
  for (int i = 0;; ++i) {
    const std::string v = profile_->get_string("Manager", "csvfile" + std::to_string(i));
    if (v.empty()) break;
    std::string full;
    if (!kzopt::ResolveFullPath(v, full, kzsys::from_native(GetToolRoot()))) full = v;
    const std::string native = kzsys::to_native(full);
    out.push_back(native.empty() ? full : native);
  }
  return out;
}

int32_t CManagerModule::GetAboutMsgCount() {
  static const struct {
    int tool, kind;
    const char* name;
  } kTools[] = {{0, -1, "Compiler"},
                {1, -1, "Assembler"},
                {2, -1, "Linker"},
                {3, -1, "Librarian"},
                {4, 0, "KV-OMF to S-FORMAT Converter"},
                {4, 1, "KV-OMF to INTEL-HEX Converter"},
                {4, 2, "KV-OMF to INTEL-EXT-HEX Converter"},
                {4, 3, "KV-OMF to HEX Converter"}};
  about_.clear();
  about_.push_back("Language Tools");
  // The name is the version line the tool itself reports, else the fixed
  // name.
  for (const auto& t : kTools) {
    const std::string path = GetToolExecutablePath(t.tool, t.kind);
    std::string version;
    const bool known = !path.empty() && kzopt::QueryToolVersion(t.tool, path.c_str(), version);
    about_.push_back(std::string(" - ") + (known ? version : std::string(t.name)));
    about_.push_back("   File Path  : " + path);
  }
  if (adapter_) adapter_->AddAboutMessages(about_);
  return static_cast<int32_t>(about_.size());
}

// The hidden (version) lines share the one About list.
int32_t CManagerModule::GetAboutHideMsgCount() {
  static const struct {
    int tool, kind;
    const char* label;
  } kTools[] = {{0, -1, " - Compiler  : "}, {1, -1, " - Assembler : "}, {2, -1, " - Linker    : "},
                {3, -1, " - Librarian : "}, {4, 0, " - Converter : "}};
  about_.clear();
  about_.push_back("Language Tools");
  for (const auto& t : kTools) about_.push_back(t.label + GetToolExecutablePath(t.tool, t.kind));
  if (adapter_) adapter_->AddHiddenAboutMessages(about_);
  return static_cast<int32_t>(about_.size());
}

void CManagerModule::GetAboutMsg(int32_t n, char* out) const {
  if (!out || n < 0 || n >= static_cast<int32_t>(about_.size())) return;
  const std::string& s = about_[static_cast<size_t>(n)];
  const size_t len = std::min(s.size(), kFormW - 1);
  std::memcpy(out, s.data(), len);
  out[len] = '\0';
}

int32_t CopyLPlus1(const std::string& text, char* buf, int32_t size, bool query) {
  const auto n = static_cast<int32_t>(text.size());
  if (size == 0 && query) return n;
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  if (n <= 0 || n >= size) return 0;
  std::memcpy(buf, text.data(), text.size());
  buf[n] = '\0';
  return n + 1;
}

int32_t QueryProject(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::ProjectContext* p = current_project();
  return p ? CopyLPlus1(stem_of(p->GetProjectFileName()), buf, size, true) : 0;
}

int32_t QueryProjectDir(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::ProjectContext* p = current_project();
  if (!p) return 0;
  const std::string native = kzsys::to_native(p->GetProjectDirText());
  return CopyLPlus1(native.empty() ? p->GetProjectDirText() : with_slash(native), buf, size, false);
}

int32_t QueryProjectFilename(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::ProjectContext* p = current_project();
  if (!p) return 0;
  const std::string win = p->GetProjectDirText() + p->GetProjectFileName();
  const std::string native = kzsys::to_native(win);
  return CopyLPlus1(native.empty() ? win : native, buf, size, false);
}

int32_t QueryWorkspace(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  return w ? CopyLPlus1(stem_of(w->GetWorkspaceFilePath()), buf, size, true) : 0;
}

int32_t QueryWorkspaceFilename(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  if (!w) return 0;
  const std::string native = kzsys::to_native(w->GetWorkspaceFilePath());
  return CopyLPlus1(native.empty() ? w->GetWorkspaceFilePath() : native, buf, size, true);
}

int32_t QueryCheckCpuInfoVersion(int32_t required) {
  CFamilyAdapter* a = CManagerModule::instance().adapter();
  return a && a->GetMinChipListVersion() >= required ? 1 : 0;
}

int32_t QueryFileKindOfName(const char* path) {
  if (!path || !*path) return 0;
  CFamilyAdapter* a = CManagerModule::instance().adapter();
  const std::string p = path;
  const size_t d = p.find_last_of('.');
  const size_t s = p.find_last_of("\\/");
  const std::string ext = d == std::string::npos || (s != std::string::npos && d < s) ? "" : p.substr(d);
  return a ? a->GetFileKindByExt(ext) : kzprj::GetFileKindFromExtension(ext);
}

namespace {

// A stored or resolved Windows path in the native form (as it is when it
// has no native counterpart).
std::string native_of(const std::string& win) {
  const std::string n = kzsys::to_native(win);
  return n.empty() ? win : n;
}

int32_t copy_path(const std::string& win, char* buf, int32_t size) {
  return win.empty() ? 0 : CopyLPlus1(native_of(win), buf, size, false);
}

std::string join_dir(const std::string& dir, const std::string& file) {
  if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir + file;
  return dir + "\\" + file;
}
}  // namespace

int32_t QueryProjectType() {
  kzprj::ProjectContext* p = current_project();
  return p ? p->GetProjectType() : 0;
}

int32_t QueryIsDebugProject() {
  kzprj::CPrjWorkspace* w = workspace();
  kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
  if (!p) return 0;
  const int t = p->GetProjectType();
  return t == 1 || t == 4 ? 1 : 0;
}

int32_t QueryTargetFilename(char* buf, int32_t size) {
  if (!buf) return 0;
  if (size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  if (!c || c->GetReferencedFileName().empty()) return 0;
  return copy_path(join_dir(c->GetReferencedFileDir(1), c->GetReferencedFileName()), buf, size);
}

int32_t QueryDir(int32_t n, char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  return c ? copy_path(kzprj::GetConfigDir(c, n, 1), buf, size) : 0;
}

int32_t QueryActiveConstructDir(char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  return c ? copy_path(c->GetConfigDirPath(1), buf, size) : 0;
}

int32_t QueryAbiType(const char* project, const char* config) {
  kzprj::CPrjWorkspace* w = workspace();
  if (!w) return 0;
  if (!project) {
    kzprj::CPrjConfig* c = w->GetConfigAt();
    return c ? c->GetAbi() : 0;
  }
  std::string name = project;
  const size_t s = name.find_last_of("\\/");
  if (name.find('.', s == std::string::npos ? 0 : s + 1) == std::string::npos) name += ".prj";
  kzprj::CPrjProject* p = w->FindProject(name);
  if (!p) return 0;
  kzprj::CPrjConfig* c = config ? p->FindConfigByName(config) : nullptr;
  if (!c) c = p->GetActiveConfig();
  return c ? c->GetAbi() : 0;
}

intptr_t QueryKernivaProject() {
  kzprj::CPrjWorkspace* w = workspace();
  if (!w) return 0;
  for (int i = 0; i < w->GetProjectCount(); ++i)
    if (w->GetProjectAt(i)->GetProjectType() == 4) return reinterpret_cast<intptr_t>(w->GetProjectAt(i));
  return 0;
}

int32_t QueryFirstEditState() {
  kzprj::CPrjWorkspace* w = workspace();
  return w ? static_cast<int32_t>(w->editStates.size()) : 0;
}

// Positions count down from the number of texts: the last text comes first.
const char* QueryNextEditState(int32_t* pos) {
  kzprj::CPrjWorkspace* w = workspace();
  if (!w || !pos || *pos <= 0 || *pos > static_cast<int32_t>(w->editStates.size())) return nullptr;
  --*pos;
  return w->editStates[static_cast<size_t>(*pos)].c_str();
}

namespace {
std::string& name_list_text() {
  static std::string s;
  return s;
}
std::string& filename_list_text() {
  static std::string s;
  return s;
}
int filename_list_walk = 0;
}  // namespace

const char* QueryProjectNameList(int32_t* index) {
  kzprj::CPrjWorkspace* w = workspace();
  if (!w || !index || *index < 0 || *index >= w->GetProjectCount()) return nullptr;
  name_list_text() = stem_of(w->GetProjectAt(*index)->GetProjectFileName());
  ++*index;
  return name_list_text().c_str();
}

const char* QueryProjectFilenameList(int32_t* counter) {
  kzprj::CPrjWorkspace* w = workspace();
  if (!w || !counter) return nullptr;
  if (*counter == 0) filename_list_walk = 0;
  ++*counter;
  if (filename_list_walk < 0 || filename_list_walk >= w->GetProjectCount()) return nullptr;
  filename_list_text() = native_of(w->GetProjectAt(filename_list_walk++)->GetProjectFilePath());
  return filename_list_text().c_str();
}

namespace {
kzprj::CPrjProject* current_prj() { return dynamic_cast<kzprj::CPrjProject*>(current_project()); }

// A caller's path in the stored Windows form.
std::string stored_form(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  const std::string w = kzsys::from_native(path);
  return w.empty() ? path : w;
}

// A caller's path macro-expanded against the configuration (then stored
// form); the lookups below resolve it against the project directory.
std::string expanded_form(const std::string& path, kzprj::CPrjConfig* c) {
  const std::string t = stored_form(path);
  std::string out;
  kzprj::ExpandModelMacros(t, out, c);
  return out.empty() ? t : out;
}

std::string file_name_of(const std::string& path) {
  const size_t s = path.find_last_of("\\/");
  return s == std::string::npos ? path : path.substr(s + 1);
}

bool has_dir(const std::string& t) { return t.find_first_of("\\/") != std::string::npos; }

kzprj::CPrjFileItem* find_member(kzprj::CPrjProject* p, const std::string& text) {
  return p->FindMember(text, nullptr, -1, has_dir(text) ? 1 : 0, nullptr, kzprj::GetFileKindByPath(text));
}

// The member named by a caller's path: as given, else resolved against the
// project directory.
kzprj::CPrjFileItem* find_member_resolved(kzprj::CPrjProject* p, const std::string& text) {
  if (kzprj::CPrjFileItem* m = find_member(p, text)) return m;
  std::string full;
  if (kzopt::ResolveFullPath(text, full, p->GetProjectDirText()) && !kzopt::EqualNoCase(full, text))
    return find_member(p, full);
  return nullptr;
}

int file_type_of(kzprj::CPrjConfig* c, kzprj::CPrjProject* p, const std::string& text) {
  if (c->FindDependency(text, 1)) return 9;
  if (kzprj::CPrjFileItem* m = find_member(p, text)) return m->GetFileKind();
  // The configuration's debug setup files (what its "Debug" folder shows).
  const std::string name = file_name_of(text);
  for (kzprj::ListPos pos = c->GetFirstSupFilePosition(); pos;)
    if (kzprj::CPrjFileItem* i = c->GetNextSupFile(pos); i && kzopt::EqualNoCase(i->GetItemFileName(), name))
      return 15;
  return 0;
}

bool is_source(int kind) { return kind == 1 || kind == 14 || kind == 2; }
}  // namespace

int32_t QueryFileType(const char* path) {
  if (!path || !*path) return 0;
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!c || !p) return 0;
  const std::string text = expanded_form(path, c);
  if (const int k = file_type_of(c, p, text)) return k;
  std::string full;
  if (kzopt::ResolveFullPath(text, full, p->GetProjectDirText()) && !kzopt::EqualNoCase(full, text))
    return file_type_of(c, p, full);
  return 0;
}

int32_t QueryOutFilename(const char* path, char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!path || !c || !p) return 0;
  kzprj::CPrjFileItem* m = find_member_resolved(p, expanded_form(path, c));
  if (!m || !is_source(m->GetFileKind())) return 0;
  return copy_path(m->GetMemberOutputFile(c, 2), buf, size);
}

int32_t QueryFullpathName(const char* name, char* buf, int32_t size, int32_t kind) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!name || !c || !p) return 0;
  const std::string text = expanded_form(name, c);
  if (kind == 9) {
    kzprj::CPrjConfigItem* d = has_dir(text) ? c->FindDependency(text, 1) : c->FindDependencyByName(text);
    return d ? copy_path(d->GetItemFullPath(), buf, size) : 0;
  }
  if (kind == 10) {
    if (c->GetReferencedFileName().empty()) return 0;
    return copy_path(join_dir(c->GetReferencedFileDir(1), c->GetReferencedFileName()), buf, size);
  }
  kzprj::CPrjFileItem* m = find_member_resolved(p, text);
  return m ? copy_path(m->GetItemFullPath(), buf, size) : 0;
}

namespace {
bool is_member_kind(int kind) { return (kind >= 1 && kind <= 8) || kind == 11 || kind == 14 || kind == 16 || kind == 17; }
}  // namespace

intptr_t QueryFirstFilename(int32_t kind) {
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!c || !p) return 0;
  if (kind == 9) return reinterpret_cast<intptr_t>(c->GetFirstDependencyItemPosition());
  if (kind == 10) return 1;
  return reinterpret_cast<intptr_t>(p->GetMemberListOfKind(kind == 12 || kind == 13 || is_member_kind(kind) ? kind : 13));
}

int32_t QueryNextFilename(int32_t kind, intptr_t* pos, char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!pos || !*pos || !c || !p) return 0;
  if (kind == 10) {
    *pos = 0;
    if (c->GetReferencedFileName().empty()) return 0;
    return copy_path(join_dir(c->GetReferencedFileDir(1), c->GetReferencedFileName()), buf, size);
  }
  kzprj::ListPos at = reinterpret_cast<kzprj::ListPos>(*pos);
  struct Store {
    intptr_t* out;
    kzprj::ListPos& at;
    ~Store() { *out = reinterpret_cast<intptr_t>(at); }
  } store{pos, at};
  if (kind == 9) {
    kzprj::CPrjConfigItem* d = kzprj::CPrjConfig::GetNextDependencyItem(at);
    return d ? copy_path(d->GetItemFullPath(), buf, size) : 0;
  }
  // Members with an empty file name are skipped; so are the folders in the
  // walks of every member (the model keeps them in the member list).
  kzprj::CPrjFileItem* m = nullptr;
  const int walk = kind == 12 ? 13 : is_member_kind(kind) || kind == 13 ? kind : 13;
  while ((m = p->GetNextMemberOfKind(at, walk)) &&
         (m->GetItemFileName().empty() || (walk == 13 && m->GetFileKind() == kzprj::kKindFolder))) {
  }
  if (!m) return 0;
  if (kind != 12 && kind != 13 && !is_member_kind(kind) && m->GetFileKind() != 13) {
    // Any other kind walks every member and stops at the first one of
    // another kind (none has kind 13, so that is the first).
    at = nullptr;
    return 0;
  }
  if (kind == 12) {
    const int k = m->GetFileKind();
    if (is_source(k)) return copy_path(m->GetMemberOutputFile(c, 2), buf, size);
    if (k == 3 || k == 11) return copy_path(m->GetItemFullPath(), buf, size);
    return 0;
  }
  return copy_path(m->GetItemFullPath(), buf, size);
}

intptr_t QueryFirstIncFilename(const char* path) {
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjProject* p = current_prj();
  if (!path || !c || !p) return 0;
  kzprj::CPrjFileItem* m = find_member_resolved(p, expanded_form(path, c));
  if (!m || !is_source(m->GetFileKind())) return 0;
  CManagerModule::instance().include_member_ = m;
  CManagerModule::instance().include_config_ = c;
  return reinterpret_cast<intptr_t>(m->GetFirstDependencyPosition(c->GetConfigIndex()));
}

int32_t QueryNextIncFilename(intptr_t* pos, char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  kzprj::CPrjConfig* c = current_config();
  kzprj::CPrjFileItem* m = CManagerModule::instance().include_member_;
  if (!pos || !*pos || !c || !m || c != CManagerModule::instance().include_config_) return 0;
  kzprj::ListPos at = reinterpret_cast<kzprj::ListPos>(*pos);
  kzprj::CPrjConfigItem* d = m->GetNextDependency(c->GetConfigIndex(), at);
  *pos = reinterpret_cast<intptr_t>(at);
  return d ? copy_path(d->GetItemFullPath(), buf, size) : 0;
}

}  // namespace kzprjmod
