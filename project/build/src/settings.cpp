// The manager settings and the tool environment list (see settings.h).
#include "kzbld/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <cstdlib>
#include <cstring>

#include "kzbld/texts.h"
#include "kzsettings/ini.h"
#include "kzopt/host.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/sections.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzsys/toolroot.h"

namespace kzbld {

const char kProfileRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
const char kApplicationKey[] = "Software\\Korvane\\Veltrix\\60";

const char* const kToolListSections[13] = {
    "Manager\\Tool",
    "Manager\\Customize Build\\Cc Before",
    "Manager\\Customize Build\\Cc After",
    "Manager\\Customize Build\\Asm Before",
    "Manager\\Customize Build\\Asm After",
    "Manager\\Customize Build\\Lnk Before",
    "Manager\\Customize Build\\Lnk After",
    "Manager\\Customize Build\\Lib Before",
    "Manager\\Customize Build\\Lib After",
    "Manager\\Customize Build\\Cnv Before",
    "Manager\\Customize Build\\Cnv After",
    "Manager\\Customize Build\\Config Before",
    "Manager\\Customize Build\\Config After",
};

namespace {

const char kMode[] = "Manager\\Mode";
const char kColour[] = "Manager\\MessageColor";
const char kEditor[] = "Manager\\Editor";
const char kEnv[] = "Manager\\Environment";
const char* const kColourNames[] = {"AbortColor", "NoErrColor", "WarningColor", "ErrColor", "FatalErrColor",
                                    "FailColor"};
const uint32_t kColourDefaults[] = {0, 0, 255, 255, 255, 255};

bool iequal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool is_dir(const std::string& native) {
  struct stat st;
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ResolveCase(const std::string& native) {
  struct stat st0;
  if (native.empty() || ::stat(native.c_str(), &st0) == 0) return native;
  std::string out = native[0] == '/' ? "/" : "";
  size_t i = native[0] == '/' ? 1 : 0;
  while (i <= native.size()) {
    size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    std::string part = native.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    std::string exact = out + (out.empty() || out.back() == '/' ? "" : "/") + part;
    struct stat st;
    if (::stat(exact.c_str(), &st) != 0) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(out.empty() ? "." : out, ec))
        if (iequal(e.path().filename().string(), part)) {
          exact = out + (out.empty() || out.back() == '/' ? "" : "/") + e.path().filename().string();
          break;
        }
    }
    out = exact;
  }
  return out;
}

namespace {

// The process's PATH as the manager holds it: ';' between folders.
std::string inherited_path_list() {
  std::string inherited = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::replace(inherited.begin(), inherited.end(), ':', ';');
  return inherited;
}

// ${NAME}: the tool root for KVTOOL, else the variable's value now.
std::string expand_dollars(const std::string& text, const CManSetting& s) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t close;
    if (text.compare(i, 2, "${") == 0 && (close = text.find('}', i + 2)) != std::string::npos) {
      const std::string name = text.substr(i + 2, close - i - 2);
      if (iequal(name, "KVTOOL")) {
        std::string root = kzopt::host().tool_root();
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        out += kzsys::from_native(root);
      } else if (iequal(name, "PATH")) {
        out += inherited_path_list();
      } else {
        out += s.GetToolEnvVariable(name);
      }
      i = close + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The manager's PATH on Linux: ';' between folders, each folder native; a
// folder in Windows text is converted and its case matched on disk once.
std::string settled_path_list(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string::npos) j = text.size();
    std::string piece = text.substr(i, j - i);
    i = j + 1;
    if (piece.empty()) continue;
    if (piece.find('\\') != std::string::npos || (piece.size() > 1 && piece[1] == ':')) {
      const std::string native = kzsys::to_native(piece);
      if (native.empty()) continue;
      piece = ResolveCase(native);
    }
    out += (out.empty() ? "" : ";") + piece;
  }
  return out;
}

bool is_dir_type(const std::string& type) { return iequal(type, "%(MULTIDIR)") || iequal(type, "%(SINGLEDIR)"); }

}  // namespace

// ---- profile writers and the mode values --------------------------------

int WriteProfileText(kzsettings::Profile& p, const std::string& section, const std::string& name,
                     const char* text) {
  if (p.write_string(section, name.c_str(), text)) return 1;
  kzprj::ManMessageBoxText(msg::kRegistryWrite,
                           Text(msg::kRegistryWrite) + "\r\n[" + section + "] " + name + "=" + (text ? text : ""),
                           kzprj::kMbOk);
  return 0;
}

int WriteProfileNumber(kzsettings::Profile& p, const std::string& section, const std::string& name, int value) {
  if (p.write_int(section, name, value)) return 1;
  kzprj::ManMessageBoxText(
      msg::kRegistryWrite, Text(msg::kRegistryWrite) + "\r\n[" + section + "] " + name + "=" + std::to_string(value),
      kzprj::kMbOk);
  return 0;
}

int WriteProfileText(const std::string& section, const std::string& name, const char* text,
                     const std::string& iniFile) {
  if (iniFile.size() >= 260) return 0;
  kzsettings::IniFile ini(iniFile);
  if (ini.write(section, name.c_str(), text)) return 1;
  kzprj::ManMessageBoxText(msg::kProjectSave,
                           Text(msg::kProjectSave) + "\r\n[" + section + "] " + name + "=" + (text ? text : ""),
                           kzprj::kMbOk);
  return 0;
}

int WriteProfileNumber(const std::string& section, const std::string& name, int value, const std::string& iniFile) {
  if (iniFile.size() >= 260) return 0;
  kzsettings::IniFile ini(iniFile);
  if (ini.write(section, name.c_str(), std::to_string(value).c_str())) return 1;
  kzprj::ManMessageBoxText(
      msg::kProjectSave, Text(msg::kProjectSave) + "\r\n[" + section + "] " + name + "=" + std::to_string(value),
      kzprj::kMbOk);
  return 0;
}

int XSetRoRaOptionFlag(kzsettings::Profile& p, kzsettings::Registry& r) {
  const int stored = GetManagerMode(p, 16, -1);
  if (stored != -1) return stored != 0 ? 1 : 0;
  const uint32_t v = GetAssemblerVersion(r);
  if (v == 0 || (v >= 0x300000 && v < 0x300501) || (v >= 0x500000 && v < 0x500400)) return 0;
  return 1;
}

const char* ManagerModeName(int n) {
  static const char* const names[] = {"DisplayOption", "AutoPrjOpen", "AutoSavePrj",   "AutoSaveCompile",
                                      "ErrorLevel",    "RelPath",     "NoCppOption",   "DbgInclude",
                                      "DisplayHideOption", "Baudrate", "UseMsgColor",  "RelMember",
                                      "NoCifOption",   "MultiCpuFile", "CloseDbgStart", "XSetRoRaOption"};
  return n >= 1 && n <= 16 ? names[n - 1] : "";
}

int GetManagerMode(kzsettings::Profile& p, int n, int def) {
  if (n < 1 || n > 16) return 0;
  return p.get_int(kMode, ManagerModeName(n), def);
}

void SetManagerMode(kzsettings::Profile& p, int n, int value) {
  if (n < 1 || n > 16 || (n >= 7 && n <= 10) || n == 14) return;
  WriteProfileNumber(p, kMode, ManagerModeName(n), value);
}

uint32_t GetMessageColor(kzsettings::Profile& p, int n) {
  if (n < 1 || n > 6) return 0;
  return static_cast<uint32_t>(p.get_int(kColour, kColourNames[n - 1], static_cast<int>(kColourDefaults[n - 1])));
}

void SetMessageColor(kzsettings::Profile& p, int n, uint32_t colour) {
  if (n >= 1 && n <= 6) WriteProfileNumber(p, kColour, kColourNames[n - 1], static_cast<int>(colour));
}

void WriteDefaultEnvironment(kzsettings::Profile& p) {
  static const char* const rows[8][4] = {
      {"PATH", "${KVTOOL}\\BIN;${PATH}", "%(MULTIDIR)", "%(PATH)"},
      {"KVTOOL", "${KVTOOL}", "%(SINGLEDIR)", "%(KVTOOL)"},
      {"INC604", "${KVTOOL}\\LIB\\604\\INCLUDE", "%(MULTIDIR)", "%(INCLUDE)"},
      {"LIB604", "${KVTOOL}\\LIB\\604", "%(MULTIDIR)", "%(LIBRARY)"},
      {"KVLANG", "${KVLANG}", "%(KEYWORD),ASCII,SJIS", "%(KVLANG)"},
      {"OPT604", "${KVTOOL}\\LIB\\604", "%(SINGLEDIR)", "%(OPT)"},
      {"OPT", "${KVTOOL}\\LIB", "%(SINGLEDIR)", "%(OPT)"},
      {"TMP", "${TMP}", "%(SINGLEDIR)", "%(TMP)"},
  };
  static const char* const keys[] = {"Name", "Value", "Type", "OnePoint"};
  // One write of the store for the table, not one per value.
  kzsettings::Registry::Batch batch(p.registry());
  for (int n = 0; n < 8; ++n)
    for (int k = 0; k < 4; ++k)
      WriteProfileText(p, std::string(kEnv) + "\\Environment-" + std::to_string(n), keys[k], rows[n][k]);
  WriteProfileNumber(p, kEnv, "Count", 8);
}

void InitializeSettings(kzsettings::Profile& p) {
  const int init = p.get_int("Manager", "Init", 0);
  if (init == 1) return;
  WriteDefaultEnvironment(p);
  if (init != 2) kzopt::WriteDefaultErrJumpEntries(p);
  WriteProfileNumber(p, "Manager", "Init", 1);
}

std::string GetRegistryToolRoot(kzsettings::Registry& r) {
  kzsettings::Value v;
  if (r.get(kzsettings::Root::current_user, kApplicationKey, "Kvtool", v) != kzsettings::Status::ok) return {};
  return v.type == kzsettings::ValueType::sz || v.type == kzsettings::ValueType::expand_sz ? v.data : std::string();
}

uint32_t GetAssemblerVersion(kzsettings::Registry& r) {
  kzsettings::Value v;
  if (r.get(kzsettings::Root::current_user, std::string(kApplicationKey) + "\\objasm604\\INSTALL", "VERSION", v) !=
      kzsettings::Status::ok)
    return 0;
  unsigned a = 0, b = 0, c = 0;
  if (std::sscanf(v.data.c_str(), "V%XL%XR%X", &a, &b, &c) < 1) return 0;
  return (a & 0xFF) << 16 | (b & 0xFF) << 8 | (c & 0xFF);
}

// ---- the settings object -------------------------------------------------

namespace {

// Whether the profile holds the entry (its value may be empty): a list's
// Count is the store's word only up to the first entry that is missing, so
// that no count can make the start loop or fill memory.
bool has_entry(kzsettings::Profile& p, const std::string& section, const char* entry) {
  static const char kAbsent[] = "\x01";
  return p.get_string(section, entry, kAbsent) != kAbsent;
}

}  // namespace

CManSetting::CManSetting(kzsettings::Profile& profile, bool ja) : japanese(ja), profile_(profile) {
  // The environment: the first entry refused is skipped, the rest load.
  const int count = profile_.get_int(kEnv, "Count", 0);
  for (int n = 0; n < count; ++n) {
    const std::string sec = std::string(kEnv) + "\\Environment-" + std::to_string(n);
    if (!has_entry(profile_, sec, "Name")) break;
    std::vector<std::string> e{profile_.get_string(sec, "Name"), profile_.get_string(sec, "Value"),
                               profile_.get_string(sec, "Type"), profile_.get_string(sec, "OnePoint")};
    if (e[0].empty()) continue;
    e[1] = expand_dollars(e[1], *this);
    SetEnvVar(e);
  }
  DisplayOption = GetManagerMode(profile_, 1, 0);
  AutoPrjOpen = GetManagerMode(profile_, 2, 0);
  AutoSavePrj = GetManagerMode(profile_, 3, 0);
  AutoSaveCompile = GetManagerMode(profile_, 4, 0);
  SetErrorLevel(GetManagerMode(profile_, 5, 0));
  RelPath = GetManagerMode(profile_, 6, 0);
  CloseDbgStart = GetManagerMode(profile_, 15, 0);
  UseMsgColor = GetManagerMode(profile_, 11, 0);
  for (int n = 1; n <= 6; ++n) colours[n - 1] = kzbld::GetMessageColor(profile_, n);
  const int editors_n = profile_.get_int(kEditor, "Count", 0);
  for (int n = 0; n < editors_n; ++n) {
    const std::string sec = std::string(kEditor) + "\\Editor-" + std::to_string(n);
    if (!has_entry(profile_, sec, "Name")) break;
    editors.push_back({profile_.get_string(sec, "Title"), profile_.get_string(sec, "Name"),
                       profile_.get_string(sec, "Option"), profile_.get_string(sec, "Directory")});
    editorListMade = true;
  }
  currentEditor = profile_.get_string(kEditor, "Current");
  errJumps = std::make_unique<kzopt::CManErrJumpList>(&profile_);
  for (int l = 0; l < 13; ++l) {
    const std::string sec = kToolListSections[l];
    const int n = profile_.get_int(sec, "Count", 0);
    for (int i = 0; i < n; ++i) {
      const std::string t = sec + "\\Tool-" + std::to_string(i);
      if (!has_entry(profile_, t, "ExeName")) break;
      auto tool = std::make_unique<kzprj::CManTool>();
      tool->SetToolTitle(profile_.get_string(t, "Title"));
      tool->SetToolExeName(profile_.get_string(t, "ExeName"));
      tool->SetToolOption(profile_.get_string(t, "Option"));
      tool->SetToolAddOption(profile_.get_string(t, "AddOption"));
      tool->SetToolDirectory(profile_.get_string(t, "Directory"));
      tool->SetToolUseOutput(profile_.get_int(t, "UseOutput", 0));
      tool->SetToolAddOptDialog(profile_.get_int(t, "AddOptDialog", 0));
      tool->SetToolDisable(profile_.get_int(t, "Disable", 0));
      std::string data;
      const int lines = profile_.get_int(t, "FileDataCount", 0);
      for (int m = 0; m < lines && has_entry(profile_, t, ("FileData-" + std::to_string(m)).c_str()); ++m)
        data += profile_.get_string(t, "FileData-" + std::to_string(m)) + "\r\n";
      tool->SetToolFileData(data);
      toolLists[l].push_back(std::move(tool));
    }
  }
  // New projects start with these lists as their Customize Build steps.
  for (int step = 0; step < kzprj::kStepListCount; ++step) stepLists_[step] = GetToolList(step);
  kzprj::SetManagerStepLists(stepLists_.data());
}

CManSetting::~CManSetting() {
  if (kzprj::GetManagerStepLists() == stepLists_.data()) kzprj::SetManagerStepLists(nullptr);
  Store();
}

kzprj::ToolStepList* CManSetting::GetToolList(int step) {
  // Step numbers to places in kToolListSections (the Tools menu is 0).
  static const int kPlace[kzprj::kStepListCount] = {3, 4, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12};
  return step >= 0 && step < kzprj::kStepListCount ? &toolLists[kPlace[step]] : nullptr;
}

namespace {

// Appends a plain copy (no parent) of every source entry; the destination
// is left as it was when memory runs out.
int AppendCopies(const kzprj::ToolStepList& source, kzprj::ToolStepList& dest) {
  try {
    kzprj::ToolStepList copies;
    copies.reserve(source.size());
    for (const auto& t : source) {
      if (!t) continue;
      auto c = std::make_unique<kzprj::CManTool>();
      c->CopyFrom(*t);
      copies.push_back(std::move(c));
    }
    dest.reserve(dest.size() + copies.size());
    for (auto& c : copies) dest.push_back(std::move(c));
    return 1;
  } catch (const std::bad_alloc&) {
    kzprj::ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
}

}  // namespace

int CManSetting::CopyToolList(int step, kzprj::ToolStepList* dest) {
  kzprj::ToolStepList* list = GetToolList(step);
  if (!list || !dest) return 0;
  return AppendCopies(*list, *dest);
}

int CManSetting::StoreToolList(int step, const kzprj::ToolStepList* source) {
  kzprj::ToolStepList* list = GetToolList(step);
  if (!list || !source) return 0;
  return AppendCopies(*source, *list);
}

void CManSetting::ClearToolList(int step) {
  if (kzprj::ToolStepList* list = GetToolList(step)) list->clear();
}

kzprj::CManTool* CManSetting::GetNextTool(size_t& position) {
  if (position == 0 || position > toolLists[0].size()) {
    position = 0;
    return nullptr;
  }
  kzprj::CManTool* t = toolLists[0][position - 1].get();
  position = position < toolLists[0].size() ? position + 1 : 0;
  return t;
}

int CManSetting::AddTool(const ToolInfoRecord& r) {
  try {
    auto t = std::make_unique<kzprj::CManTool>();
    t->SetToolTitle(r.Title);
    t->SetToolExeName(r.ExeName);
    t->SetToolOption(r.Option);
    t->SetToolAddOption(r.AddOption);
    t->SetToolDirectory(r.Directory);
    t->SetToolUseOutput(r.UseOutput);
    t->SetToolAddOptDialog(r.AddOptDialog);
    t->SetToolDisable(r.Disable);
    t->SetToolFileData("");
    toolLists[0].push_back(std::move(t));
    return 1;
  } catch (const std::bad_alloc&) {
    kzprj::ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
}

void CManSetting::Store() {
  // One write of the store for all the lists, not one per value.
  kzsettings::Registry::Batch batch(profile_.registry());
  for (int l = 0; l < 13; ++l) {
    const std::string sec = kToolListSections[l];
    profile_.write_string(sec, nullptr, nullptr);
    int n = 0;
    for (const auto& tool : toolLists[l]) {
      const std::string t = sec + "\\Tool-" + std::to_string(n++);
      WriteProfileText(profile_, t, "Title", tool->GetToolTitle().c_str());
      WriteProfileText(profile_, t, "ExeName", tool->GetToolExeName().c_str());
      WriteProfileText(profile_, t, "Option", tool->GetToolOption().c_str());
      WriteProfileText(profile_, t, "AddOption", tool->GetToolAddOption().c_str());
      WriteProfileText(profile_, t, "Directory", tool->GetToolDirectory().c_str());
      WriteProfileNumber(profile_, t, "UseOutput", tool->GetToolUseOutput());
      WriteProfileNumber(profile_, t, "AddOptDialog", tool->GetToolAddOptDialog());
      WriteProfileNumber(profile_, t, "Disable", tool->GetToolDisable());
      const std::string& data = tool->GetToolFileData();
      int m = 0;
      for (size_t i = 0; i < data.size();) {
        size_t e = data.find('\n', i);
        if (e == std::string::npos) e = data.size();
        std::string line = data.substr(i, e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        WriteProfileText(profile_, t, "FileData-" + std::to_string(m++), line.c_str());
        i = e + 1;
      }
      WriteProfileNumber(profile_, t, "FileDataCount", m);
    }
    WriteProfileNumber(profile_, sec, "Count", n);
    toolLists[l].clear();
  }
  if (errJumps) {
    errJumps->RemoveAll(true);
    errJumps.reset();
  }
  WriteProfileText(profile_, kEditor, "Current", currentEditor.c_str());
  if (editorListMade) {
    int n = 0;
    for (const EditorInfo& e : editors) {
      const std::string sec = std::string(kEditor) + "\\Editor-" + std::to_string(n++);
      WriteProfileText(profile_, sec, "Title", e.Title.c_str());
      WriteProfileText(profile_, sec, "Name", e.Name.c_str());
      WriteProfileText(profile_, sec, "Option", e.Option.c_str());
      WriteProfileText(profile_, sec, "Directory", e.Directory.c_str());
    }
    WriteProfileNumber(profile_, kEditor, "Count", n);
  }
  if (envListMade_) {
    int n = 0;
    for (const CManEnvVar& v : envVars_) {
      const std::string sec = std::string(kEnv) + "\\Environment-" + std::to_string(n++);
      WriteProfileText(profile_, sec, "Name", v.Name.c_str());
      WriteProfileText(profile_, sec, "Value", v.Value.c_str());
      WriteProfileText(profile_, sec, "Type", v.Type.c_str());
      WriteProfileText(profile_, sec, "OnePoint", v.OnePoint.c_str());
    }
    WriteProfileNumber(profile_, kEnv, "Count", n);
  }
  const int values[] = {DisplayOption, AutoPrjOpen, AutoSavePrj, AutoSaveCompile, ErrorLevel, RelPath};
  for (int n = 1; n <= 6; ++n) WriteProfileNumber(profile_, kMode, ManagerModeName(n), values[n - 1]);
  WriteProfileNumber(profile_, kMode, ManagerModeName(15), CloseDbgStart);
  WriteProfileNumber(profile_, kMode, ManagerModeName(11), UseMsgColor);
  for (int n = 1; n <= 6; ++n) WriteProfileNumber(profile_, kColour, kColourNames[n - 1], static_cast<int>(colours[n - 1]));
}

int CManSetting::SetEnvVar(const std::vector<std::string>& e) {
  if (e.size() < 2 || e[0].empty()) return 0;
  envListMade_ = true;
  const std::string value = iequal(e[0], "PATH") ? settled_path_list(e[1]) : e[1];
  if (CManEnvVar* v = FindEnvVar(e[0])) {
    v->Value = value;
    return 1;
  }
  envVars_.push_back({e[0], value, e.size() > 2 ? e[2] : "", e.size() > 3 ? e[3] : ""});
  return 1;
}

int CManSetting::SetEnvFromModule(const std::string& name, const std::string& value,
                                  kzprj::CPrjWorkspace* workspace) {
  if (const CManEnvVar* v = FindEnvVar(name); v && iequal(v->Value, value)) return 0;
  if (!SetEnvVar({name, value.substr(0, 1024)})) return 0;
  if (workspace)
    for (int i = 0; i < workspace->GetProjectCount(); ++i)
      if (kzprj::CPrjProject* p = workspace->GetProjectAt(i)) p->SetOptionDataChanged();
  return 1;
}

CManEnvVar* CManSetting::FindEnvVar(const std::string& name) {
  for (CManEnvVar& v : envVars_)
    if (iequal(v.Name, name)) return &v;
  return nullptr;
}

std::string CManSetting::GetEnvValue(const std::string& name) {
  const CManEnvVar* v = FindEnvVar(name);
  return v ? v->Value : std::string();
}

std::string CManSetting::ChildValue(const CManEnvVar& v) const {
  if (!is_dir_type(v.Type)) {
    std::string u;
    return kzsys::sjis_to_utf8(v.Value, u) ? u : v.Value;
  }
  // A ';' list of Windows texts or native folders (PATH holds native ones);
  // a piece may itself be a native ':' list (a value typed that way).
  std::string out;
  size_t i = 0;
  while (i <= v.Value.size()) {
    size_t j = v.Value.find(';', i);
    if (j == std::string::npos) j = v.Value.size();
    const std::string piece = v.Value.substr(i, j - i);
    i = j + 1;
    if (piece.empty()) continue;
    std::string native = piece.find('\\') != std::string::npos ? kzsys::to_native(piece) : piece;
    if (native.empty()) continue;
    if (native.find(':') == std::string::npos) native = ResolveCase(native);
    out += (out.empty() ? "" : ":") + native;
  }
  return out;
}

kzsys::ChildEnvironment CManSetting::ChildEnvironment() const {
  kzsys::ChildEnvironment env(true);
  // An empty directory list (an unset ${TMP}) is not handed on.
  for (const CManEnvVar& v : envVars_) {
    const std::string value = ChildValue(v);
    if (!value.empty() || !is_dir_type(v.Type)) env.set_exact(v.Name, value);
  }
  return env;
}

std::string CManSetting::GetToolEnvVariable(const std::string& name) const {
  std::string value;
  bool found = false;
  for (const CManEnvVar& v : envVars_)
    if (iequal(v.Name, name)) {
      value = v.Value;
      found = true;
    }
  if (!found && iequal(name, "PATH"))
    value = inherited_path_list();
  else if (!found)
    if (const char* p = std::getenv(name.c_str())) value = kzsys::from_native(p);
  if (value.empty() && iequal(name, "KVLANG")) value = japanese ? "SJIS" : "ASCII";
  return value;
}

std::string CManEnvVar::GetEnvDescription() const {
  static const struct {
    const char* word;
    int id;
  } kWords[] = {{"%(KVTOOL)", msg::kEnvKvtool}, {"%(INCLUDE)", msg::kEnvInclude}, {"%(LIBRARY)", msg::kEnvLibrary},
                {"%(TMP)", msg::kEnvTmp},       {"%(PATH)", msg::kEnvPath},       {"%(OPT)", msg::kEnvOpt},
                {"%(KVLANG)", msg::kEnvKvlang}};
  for (const auto& w : kWords)
    if (kzopt::EqualNoCase(OnePoint, w.word)) return Text(w.id);
  return OnePoint;
}

int CManEnvVar::CheckEnvValue(const std::string& value) const {
  auto check_dirs = [&]() {
    size_t i = 0;
    while (i < value.size() || i == 0) {
      size_t j = value.find(';', i);
      const bool last = j == std::string::npos;
      if (last) j = value.size();
      const std::string piece = value.substr(i, j - i);
      if (!(last && piece.empty()) && !is_dir(kzsys::to_native(piece))) {
        return kzprj::ManMessageBoxText(msg::kDirMissingAsk, Text(msg::kDirMissingAsk) + "\r\n" + kzprj::MessagePath(piece),
                                        kzprj::kMbYesNo) == kzprj::kIdNo
                   ? 0
                   : 1;
      }
      if (last) break;
      i = j + 1;
    }
    return 1;
  };
  if (iequal(Type, "%(MULTIDIR)")) return check_dirs();
  if (iequal(Type, "%(SINGLEDIR)")) {
    if (value.find(';') != std::string::npos) {
      kzprj::ManMessageBoxText(msg::kSingleDir, Text(msg::kSingleDir), kzprj::kMbOk);
      return 0;
    }
    return check_dirs();
  }
  const size_t k = Type.find("%(KEYWORD)");
  if (k != std::string::npos) {
    std::string list = k + 11 <= Type.size() ? Type.substr(k + 11) : "";
    size_t i = 0;
    while (i < list.size()) {
      size_t j = list.find(',', i);
      if (j == std::string::npos) j = list.size();
      const std::string word = list.substr(i, j - i);
      if (iequal(word, value) || (word == "%(NULL)" && value.empty())) return 1;
      i = j + 1;
    }
    kzprj::ManMessageBoxText(msg::kBadEnvValue, Text(msg::kBadEnvValue), kzprj::kMbOk);
    return 0;
  }
  return 1;
}

int CManSetting::AddEditor(const std::string& title, const std::string& name, const std::string& option,
                           const std::string& directory) {
  try {
    editors.push_back({title, name, option, directory});
  } catch (const std::bad_alloc&) {
    kzprj::ManMessageBoxText(msg::kOutOfMemory, Text(msg::kOutOfMemory), kzprj::kMbOk);
    return 0;
  }
  editorListMade = true;
  return 1;
}

void CManSetting::RemoveAllEditors() { editors.clear(); }

const EditorInfo* CManSetting::GetNextEditor(size_t& position) const {
  if (position == 0 || position > editors.size()) {
    position = 0;
    return nullptr;
  }
  const EditorInfo* e = &editors[position - 1];
  position = position < editors.size() ? position + 1 : 0;
  return e;
}

bool CManSetting::IsCurrentEditor(const EditorInfo& e) const {
  return !currentEditor.empty() && iequal(e.Title, currentEditor);
}

const EditorInfo* CManSetting::FindCurrentEditor() const {
  for (const EditorInfo& e : editors)
    if (IsCurrentEditor(e)) return &e;
  return nullptr;
}

void CManSetting::ReplaceEditors(const std::vector<EditorInfo>& entries, int current) {
  SetCurrentEditor("");
  RemoveAllEditors();
  editorListMade = true;
  for (const EditorInfo& e : entries)
    if (!AddEditor(e.Title, e.Name, e.Option, e.Directory)) break;
  if (current >= 0 && static_cast<size_t>(current) < entries.size())
    SetCurrentEditor(entries[static_cast<size_t>(current)].Title);
}

namespace {

// The tool root KVTOOL as a Windows text.
std::string windows_tool_root(const CManSetting& s) {
  std::string r = s.GetToolEnvVariable("KVTOOL");
  if (!r.empty() && r[0] == '/') r = kzsys::from_native(r);
  return r;
}

}  // namespace

void CManSetting::ReadCsvFileList(std::vector<std::string>& list) const {
  list.clear();
  const std::string root = windows_tool_root(*this);
  for (int n = 0;; ++n) {
    const std::string v = profile_.get_string("Manager", "csvfile" + std::to_string(n));
    if (v.empty()) break;
    std::string full;
    if (!kzopt::ResolveFullPath(v, full, root)) full = v;
    list.push_back(full);
  }
}

void CManSetting::WriteCsvFileList(const std::vector<std::string>& list) {
  const std::string root = windows_tool_root(*this);
  int n = 0;
  for (const std::string& f : list) {
    std::string rel = f;
    if (!root.empty()) kzopt::MakeRelativePath(f, rel, root);
    WriteProfileText(profile_, "Manager", "csvfile" + std::to_string(n++), rel.c_str());
  }
  for (;; ++n) {
    const std::string key = "csvfile" + std::to_string(n);
    if (profile_.get_string("Manager", key).empty()) break;
    WriteProfileText(profile_, "Manager", key, nullptr);
  }
}

int CManSetting::WriteCsvFileSetting(const std::string& text) {
  return WriteProfileText(profile_, "Manager", "csvfile", text.c_str());
}

void CManSetting::ReadCommonDlgDirs(std::vector<std::string>& list) const {
  list.assign(13, std::string());
  for (int n = 0; n < 13; ++n)
    list[static_cast<size_t>(n)] = profile_.get_string("Manager\\CommonDlgDir", "Dir" + std::to_string(n));
}

void CManSetting::WriteCommonDlgDirs(const std::vector<std::string>& list) {
  for (size_t n = 0; n < list.size() && n < 13; ++n)
    WriteProfileText(profile_, "Manager\\CommonDlgDir", "Dir" + std::to_string(n), list[n].c_str());
}

}  // namespace kzbld
