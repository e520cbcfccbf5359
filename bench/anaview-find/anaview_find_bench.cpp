// The measured side of bench/anaview-find/run: anaview's main frame with an
// editor view over the tool root's editor control; dialog 763 searches TEXT
// in FOLDER (a Windows path) and the seconds from the Find button to the
// message window painted with its last line are printed, with the number
// of the window's lines and its last line after it.
// Usage: anaview_find_bench ROOT FOLDER TEXT
#include <QApplication>
#include <QDialog>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzanalyser/main_frame.h"
#include "kzanalyser/settings.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzui/driver.h"
#include "kzui/linelist.h"

namespace {

class QuietUi : public kzanalyser::AnaProjectUi {
 public:
  int Box(int, int, const std::string&) override { return 1; }
  int Run(int, int, const std::string&, const std::string&, bool, bool&) override { return 1; }
  int ChooseProject(const std::vector<std::string>&, const std::string&, std::string&) override { return 0; }
  int ChooseFile(const std::string&, std::string&) override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: anaview_find_bench ROOT FOLDER TEXT\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  kzanalyser::AnaApplication app;
  app.tool_root = app.state.tool_root = argv[1];
  kzanalyser::AnaProjectApp project;
  QuietUi ui;
  kzanalyser::AnaDialogs dialogs;
  kzsettings::Profile profile{kzsettings::Registry::user(), kzanalyser::kAnalyserProfileKey};
  kzanalyser::CMainFrame frame{app, project, ui, dialogs, profile};
  frame.show();
  QApplication::processEvents();
  if (!frame.OpenEditorView()) {
    std::fprintf(stderr, "bench: no editor control under %s\n", argv[1]);
    return 1;
  }
  QApplication::processEvents();
  using clock = std::chrono::steady_clock;
  clock::time_point start, end;
  bool searched = false;
  kzui::DialogDriver::answer_next_modal([&](QDialog* d) {
    kzui::DialogDriver driver(d);
    if (driver.type(1288, QString::fromLocal8Bit(argv[3])) && driver.type(1286, QString::fromLocal8Bit(argv[2]))) {
      start = clock::now();
      searched = driver.click(1285);
      // The window's rows are laid out and painted at the next turn.
      QApplication::processEvents();
      end = clock::now();
    }
    driver.cancel();
  });
  frame.router().execute(33047);
  if (!searched) {
    std::fprintf(stderr, "bench: the dialog did not search\n");
    return 1;
  }
  const kzui::LineListView* pane = frame.message_pane();
  const int lines = pane->block_count() - (pane->line_length(pane->block_count() - 1) == 0 ? 1 : 0);
  std::printf("%.4f %d %s\n", std::chrono::duration<double>(end - start).count(), lines,
              lines ? pane->line(lines - 1).toString().toLocal8Bit().constData() : "");
  return 0;
}
