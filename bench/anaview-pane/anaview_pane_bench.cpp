// The measured sides of bench/anaview-pane/run: N lines from a worker
// thread into the main frame's message pane (each handed over and waited
// for), or, as the peer, into a plain QPlainTextEdit by queued calls.
// Prints the seconds from the first line to the last one shown. With
// "refresh N PROJECT" it opens the project (Windows path) and prints the
// seconds of N project refreshes (the members' and databases' times). With
// "viewopen ROOT PROJECT" it asks for the call graph of a project without
// databases (ROOT's bin/anadrive stamps its end into $FAKE_ANATOOL_STAMP)
// and prints the seconds from the last driver's end to the view's opening.
#include <QApplication>
#include <QMetaObject>
#include <QMdiArea>
#include <QPlainTextEdit>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kzanalyser/main_frame.h"
#include "kzanalyser/settings.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzui/dispatcher.h"
#include "kzui/linelist.h"

namespace {

class QuietUi : public kzanalyser::AnaProjectUi {
 public:
  int Box(int kind, int, const std::string&) override { return (kind & 0xF0) == 0x20 ? 6 : 1; }
  int Run(int, int, const std::string&, const std::string&, bool, bool&) override { return 1; }
  int ChooseProject(const std::vector<std::string>&, const std::string&, std::string&) override { return 0; }
  int ChooseFile(const std::string&, std::string&) override { return 0; }
};

// A main frame with what it needs; root: the tool root's Windows path.
struct BenchFrame {
  explicit BenchFrame(const std::string& root = {}) { app.state.tool_root = root; }
  kzanalyser::AnaApplication app;
  kzanalyser::AnaProjectApp project;
  QuietUi ui;  // Yes to questions
  kzanalyser::AnaDialogs dialogs;
  kzsettings::Profile profile{kzsettings::Registry::user(), kzanalyser::kAnalyserProfileKey};
  kzanalyser::CMainFrame frame{app, project, ui, dialogs, profile};
};

}  // namespace

int main(int argc, char** argv) {
  const bool refresh = argc == 4 && !std::strcmp(argv[1], "refresh");
  const bool viewopen = argc == 4 && !std::strcmp(argv[1], "viewopen");
  if (!refresh && !viewopen && (argc != 3 || (std::strcmp(argv[1], "frame") && std::strcmp(argv[1], "plain")))) {
    std::fprintf(stderr, "usage: anaview_pane_bench frame|plain N | refresh N PROJECT | viewopen ROOT PROJECT\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  const int n = std::atoi(argv[2]);
  std::atomic<bool> done{false};
  using clock = std::chrono::steady_clock;
  clock::time_point start, end;
  if (viewopen) {
    BenchFrame b(argv[2]);
    kzanalyser::CMainFrame& frame = b.frame;
    if (frame.OpenProjectFile(argv[3]) != 1) return 1;
    bool opened = false;
    frame.on_run_end = [&] {
      if (frame.idle() && !frame.mdi()->subWindowList().isEmpty()) {
        end = clock::now();
        opened = true;
      }
    };
    frame.router().execute(33026);
    while (!opened) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const char* stamp = std::getenv("FAKE_ANATOOL_STAMP");
    long long ns = 0;
    FILE* f = stamp ? std::fopen(stamp, "r") : nullptr;
    if (!f || std::fscanf(f, "%lld", &ns) != 1) return 1;
    std::fclose(f);
    start = clock::time_point(std::chrono::nanoseconds(ns));
  } else if (refresh) {
    BenchFrame b;
    kzanalyser::CMainFrame& frame = b.frame;
    if (frame.OpenProjectFile(argv[3]) != 1 || !frame.databases_complete || !frame.pending_jobs().empty()) return 1;
    start = clock::now();
    for (int i = 0; i < n; ++i) frame.RefreshProjectState();
    end = clock::now();
    if (!frame.pending_jobs().empty()) return 1;
  } else if (!std::strcmp(argv[1], "frame")) {
    BenchFrame b;
    kzanalyser::CMainFrame& frame = b.frame;
    frame.show();
    QApplication::processEvents();
    start = clock::now();
    std::thread t([&] {
      for (int i = 0; i < n; ++i) frame.AppendFromWorker("*** \"src/file.c\"(" + std::to_string(i) + ") W1001C: text");
      done.store(true);
      kzui::UiDispatcher::instance().post([] {});
    });
    while (!done.load()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    t.join();
    QApplication::processEvents();
    end = clock::now();
    if (frame.message_pane()->block_count() < n) return 1;
  } else {
    QPlainTextEdit pane;
    pane.setReadOnly(true);
    pane.show();
    QApplication::processEvents();
    start = clock::now();
    std::thread t([&] {
      for (int i = 0; i < n; ++i) {
        const QString line = QString::fromStdString("*** \"src/file.c\"(" + std::to_string(i) + ") W1001C: text");
        QMetaObject::invokeMethod(&pane, [&pane, line] { pane.appendPlainText(line); }, Qt::BlockingQueuedConnection);
      }
      done.store(true);
      QMetaObject::invokeMethod(&pane, [] {}, Qt::QueuedConnection);
    });
    while (!done.load()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    t.join();
    QApplication::processEvents();
    end = clock::now();
    if (pane.document()->blockCount() < n) return 1;
  }
  std::printf("%.3f\n", std::chrono::duration<double>(end - start).count());
  return 0;
}
