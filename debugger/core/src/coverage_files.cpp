// The coverage file commands over the engine's coverage file.
#include "kzdbg/coverage_files.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "run/coverage.h"
#include "symbols/sources.h"

namespace {

// The name of the block, else the dialog's choice; false when cancelled.
bool chosenName(const AnalysisCmdArgs* args, bool save, std::string* name) {
  if (args) {
    *name = args->text ? args->text : "";
    return true;
  }
  std::vector<char> chosen(1024, '\0');
  const int answer = save ? SvcSelectCoverageFileSave(chosen.data(), chosen.size())
                          : SvcSelectCoverageFileOpen(chosen.data(), chosen.size());
  if (answer == -1 || answer == kAnswerCancel) return false;
  *name = chosen.data();
  return true;
}

// ".COV" added when the file-name part has none; a relative name taken
// against the session's base folder.
std::string coveragePath(const std::string& name) {
  std::vector<char> path(name.size() + 528, '\0');
  txtAddDefaultExtension(name.c_str(), path.data(), ".COV");
  if (std::string(path.data()).size() <= 520) srcMakeAbsolute(path.data());
  return path.data();
}

void updateWindows() {
  if (CDebCore* c = GetDebCore()) c->winUpdater.WinMgrUpdateAll(0);
}

}  // namespace

int LoadCoverageFile(const AnalysisCmdArgs* args) {
  std::string name;
  if (!chosenName(args, false, &name)) return -1;
  if (name.empty()) return 0;
  const std::string path = coveragePath(name);
  const int r = ucLoadCoverageFile(path.c_str());
  if (r == 0)
    if (CDebCore* c = GetDebCore()) c->envSetting.SetCoverageFile(path);
  // The windows show what the engine kept, also after a failed load.
  updateWindows();
  return r;
}

int SaveCoverageFile(const AnalysisCmdArgs*) {
  CDebCore* c = GetDebCore();
  if (!c) return 0;
  const std::string file = c->envSetting.GetCoverageFile();
  if (file.empty()) return 0;
  return ucSaveCoverageFile(file.c_str());
}

int SaveCoverageFileAs(const AnalysisCmdArgs* args) {
  std::string name;
  if (!chosenName(args, true, &name)) return -1;
  if (name.empty()) return 0;
  const std::string path = coveragePath(name);
  const int r = ucSaveCoverageFile(path.c_str());
  if (r == 0) {
    if (CDebCore* c = GetDebCore()) c->envSetting.SetCoverageFile(path);
  } else {
    ErrorsShow();
  }
  return r;
}

int LoadCoverageFileNamed(const char* name) {
  const AnalysisCmdArgs args{1, name ? name : ""};
  return LoadCoverageFile(&args);
}

int SaveCoverageFileAsNamed(const char* name) {
  const AnalysisCmdArgs args{1, name ? name : ""};
  return SaveCoverageFileAs(&args);
}
