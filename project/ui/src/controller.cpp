// The controller's window-free operations.
#include "kzprjmod/controller.h"

#include <filesystem>
#include <map>

#include "kzprjmod/chiplist.h"
#include "kzprjmod/module.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzprjmod {
namespace {
int g_walk = 0;
std::map<int, std::string>& dialog_dirs() {
  static std::map<int, std::string> m;
  return m;
}
}  // namespace

bool IsWorkspaceWithProjects() {
  kzprj::CPrjWorkspace* w = workspace();
  return w && w->GetProjectCount() > 0;
}

bool GetNextProjectName(bool cont, std::string& out) {
  if (!cont) g_walk = 0;
  kzprj::CPrjWorkspace* w = workspace();
  if (!w || g_walk < 0 || g_walk >= w->GetProjectCount()) return false;
  out = w->GetProjectAt(g_walk++)->GetProjectFileName();
  return true;
}

bool GetColonFieldText(const std::string& text, int n, std::string& out) {
  const std::string f = GetColonField(text, n);
  if (f.empty()) return false;
  out = f;
  return true;
}

void SetCommonDlgDir(int kind, const std::string& dir) { dialog_dirs()[kind] = dir; }

std::string GetCommonDlgDir(int kind) {
  auto it = dialog_dirs().find(kind);
  std::error_code ec;
  if (it != dialog_dirs().end() && !it->second.empty() && std::filesystem::is_directory(it->second, ec))
    return it->second;
  if (IsWorkspaceWithProjects()) {
    const std::string win = workspace()->GetWorkspaceDirText();
    const std::string native = kzsys::to_native(win);
    return native.empty() ? win : native;
  }
  // Else the current directory (the folder the IDE was started in), not
  // the tool root's: a new project is the person's own.
  std::error_code cwd_error;
  const std::string cwd = std::filesystem::current_path(cwd_error).string();
  if (cwd_error || cwd.empty()) return std::string();
  return cwd.back() == '/' ? cwd : cwd + "/";
}

namespace {
constexpr int kDialogDirs = 13;
constexpr const char* kDialogDirSection = "Manager\\CommonDlgDir";
}  // namespace

void LoadCommonDlgDirs(kzsettings::Profile& p) {
  for (int i = 0; i < kDialogDirs; ++i) dialog_dirs()[i] = p.get_string(kDialogDirSection, "Dir" + std::to_string(i));
}

void SaveCommonDlgDirs(kzsettings::Profile& p) {
  for (int i = 0; i < kDialogDirs; ++i) {
    auto it = dialog_dirs().find(i);
    const std::string v = it == dialog_dirs().end() ? std::string() : it->second;
    p.write_string(kDialogDirSection, ("Dir" + std::to_string(i)).c_str(), v.c_str());
  }
  dialog_dirs().clear();
}

}  // namespace kzprjmod
