// anaview: the source analyser. The start-up (registry key, install
// folder, command line, language and strings, version clean-up, keyword
// files, folders, settings, compiler sets), then the main frame, which
// opens the project named on the command line.
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "kzanalyser/app.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/settings.h"
#include "kzsettings/profile.h"
#include "kzanalyser/project.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/drives.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"
#include "kzui/endsignals.h"

KZ_VERSION_INFO(50, 10, 0, 0, "50, 10, 0, 0", "C/C++ Analyzer", "anaview", "Korvane", "(C) Korvane");


namespace {

int run(int argc, char** argv) {
  using namespace kzanalyser;
  QApplication qt(argc, argv);
  // A kill or a logout ends the loop: the frame's end removes the
  // analyser's temporary files as at a normal end.
  kzui::quit_on_end_signals();
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::vector<std::string> params(argv + 1, argv + argc);
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : "";
  const AnaStartupInput in =
      MakeStartupInput(n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]), std::move(params),
                       kzsys::user_language_id(), SystemLanguageId(), here);
  AnaApplication app;
  QWidget* parent = nullptr;
  QtProjectUi prompts(parent);
  std::string error;
  if (!StartAnalyzer(app, in, kzsettings::Registry::user(), prompts, error)) return 1;
  AnaProjectApp project;
  project.tool_root = app.tool_root;
  project.japanese_environment = app.language.japanese_system || !app.language.english_ui;
  project.registry = &kzsettings::Registry::user();
  project.text = [&](int id) { return app.strings.LoadResString(id, prompts).value_or(""); };
  ResetProject(project);
  kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
  QtAnaDialogs dialogs;
  dialogs.default_folder = app.state.project_folder;
  CMainFrame frame(app, project, prompts, dialogs, profile);
  dialogs.frame = &frame;
  parent = &frame;
  if (app.show_splash) frame.ShowSplash();
  frame.ShowWithPlacement();
  if (app.command_line.project_given) {
    // A relative Linux path is taken from the current folder (the project's
    // folder then holds its option and temporary files).
    const std::string& typed = app.command_line.project_path;
    std::string path;
    if (kzsys::stored_from_typed(typed, here, path) != kzsys::NativeStatus::ok)
      path = kzsys::from_native(typed);
    frame.OpenProjectFile(path);
  }
  // One that came while the project opened (a box's loop took it).
  if (const int sig = kzui::end_signal()) return 128 + sig;
  return qt.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: anaview [-TOOLVIEW] [-ENGLISH | -@E] [-HIDE] [-D] [-TEST] [PROJECT]\n"
                        "  the source analyser; opens PROJECT (.anp, .cpj or .prj);\n"
                        "  -ENGLISH: English texts, -HIDE: no splash window, -TEST: test mode.\n"))
    return 0;
  const int status = run(argc, argv);
  kzui::raise_end_signal();
  return status;
}
