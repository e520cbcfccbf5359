// The once-per-project answer whether a project may run command files at
// the start of a session (the setup file's start-up batch files, the
// start-up tokens) and OS commands of command files. The project folder is
// taken by its real path, so that links and "." parts do not ask again;
// the user's answer is kept per user in the registry stand-in.
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/setup_base.h"
#include "kzsettings/registry.h"

namespace {

constexpr const char* kTrustKey = "Software\\kzsuite\\debugger\\TrustedProjects";
constexpr uint32_t kStrTrustQuestion = 8090;

std::mutex g_trustMutex;
std::map<std::string, int> g_answers;

// The project folder: the project manager's, else the setup file's folder.
std::string projectFolder() {
  char buffer[PATH_MAX] = "";
  std::string dir;
  if (ManWrap().YciManDLLGetProjectDir(buffer, sizeof buffer - 1) > 0) dir = buffer;
  if (dir.empty()) {
    const std::string& sup = CSetupBase::GetSetupFilePath();
    const size_t slash = sup.rfind('/');
    dir = slash == std::string::npos ? "." : sup.substr(0, slash ? slash : 1);
  }
  char real[PATH_MAX];
  if (!::realpath(dir.c_str(), real)) return std::string();
  return real;
}

}  // namespace

int CoreProjectTrusted() {
  const std::string folder = projectFolder();
  // A folder that cannot be resolved is never trusted.
  if (folder.empty()) return 0;
  std::lock_guard<std::mutex> lock(g_trustMutex);
  if (auto it = g_answers.find(folder); it != g_answers.end()) return it->second;
  kzsettings::Registry& reg = kzsettings::Registry::user();
  kzsettings::Value v;
  if (reg.get(kzsettings::Root::current_user, kTrustKey, folder, v) == kzsettings::Status::ok &&
      v.type == kzsettings::ValueType::dword) {
    g_answers[folder] = v.number ? 1 : 0;
    return g_answers[folder];
  }
  std::string text = CoreString(kStrTrustQuestion);
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, folder);
  bool remember = false;
  const int answer = CoreUi().trustQuestion(text, &remember) == kAnswerYes ? 1 : 0;
  if (remember) reg.set(kzsettings::Root::current_user, kTrustKey, folder, kzsettings::Value::dword(uint32_t(answer)));
  g_answers[folder] = answer;
  return answer;
}

void CoreForgetTrustAnswers() {
  std::lock_guard<std::mutex> lock(g_trustMutex);
  g_answers.clear();
}
