// bench/docking: cmnmod's four bars created with a restored layout, a find
// history refresh of 16 entries and 50 pages added and removed, beside a
// plain Qt widgets baseline (a main window with two docks and two toolbars
// restoring its state) in the same run. Offscreen.
//
// The bars' cost is the host's second start (the layout saved by the first)
// with cmnmod in slot 0, less the same start with a bare module there.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "../../ide/shell/ideprobe/probe_root.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 10;
const std::string kRoot = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

long peak_kb() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void set_slots(kzsettings::Registry& reg, const std::string& common) {
  using kzsettings::Root;
  using kzsettings::Value;
  reg.set(Root::current_user, kRoot + "\\AddinDLL\\Common", "PathName", Value::sz(common));
  for (const char* name : {"Manager", "Debugger"})
    reg.set(Root::current_user, kRoot + "\\AddinDLL\\" + name, "PathName",
            Value::sz(std::string(KZ_AIDS) + "/fakemods/fakebare.so"));
}

// One start of the host: its time in microseconds; the app is kept in `keep`.
qint64 start(kzsettings::Registry& reg, std::unique_ptr<kzshell::ShellApp>& keep) {
  kzshell::ShellConfig c;
  c.registry = &reg;
  c.program_path = std::string(KZ_TOOL_ROOT) + "/bin/benchshell";
  c.keyboard = false;
  // cmnmod's report for the test drivers is in the aids' build of it.
  static const ideprobe::ProbeRoot probe_root(std::string(KZ_AIDS) + "/proberoot/", KZ_TOOL_ROOT);
  c.module_file = [](const std::string& path) { return probe_root.module_file(path); };
  QElapsedTimer t;
  t.start();
  keep = std::make_unique<kzshell::ShellApp>(c);
  if (!keep->init_instance({c.program_path})) return -1;
  QApplication::processEvents();
  return t.nsecsElapsed() / 1000;
}

// Closing the main window saves the bar layout (and cmnmod its bar
// rectangles) for the next start; then the host exits.
void stop(std::unique_ptr<kzshell::ShellApp>& app) {
  if (!app) return;
  if (app->frame()) app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  QApplication::processEvents();
}

// The best of kRounds second starts (the first of each pair saves the layout).
qint64 restored_start(kzsettings::Registry& reg) {
  qint64 best = -1;
  std::unique_ptr<kzshell::ShellApp> app;
  start(reg, app);
  stop(app);
  for (int i = 0; i < kRounds; ++i) {
    const qint64 us = start(reg, app);
    stop(app);
    if (us >= 0 && (best < 0 || us < best)) best = us;
  }
  return best;
}

// The baseline: a main window, two docks and two toolbars restoring a state.
qint64 qt_baseline() {
  QByteArray state;
  auto build = [](QMainWindow& w) {
    auto* left = new QDockWidget("Project", &w);
    left->setObjectName("left");
    left->setWidget(new QLabel("pages", left));
    auto* bottom = new QDockWidget("Output", &w);
    bottom->setObjectName("bottom");
    bottom->setWidget(new QLabel("output", bottom));
    w.addDockWidget(Qt::LeftDockWidgetArea, left);
    w.addDockWidget(Qt::BottomDockWidgetArea, bottom);
    for (int b = 0; b < 2; ++b) {
      QToolBar* bar = w.addToolBar(b ? "Find" : "Common");
      bar->setObjectName(b ? "find" : "common");
      for (int i = 0; i < 16; ++i) {
        QPixmap pm(16, 15);
        pm.fill(Qt::gray);
        bar->addAction(QIcon(pm), QString::number(i));
      }
    }
  };
  {
    QMainWindow w;
    build(w);
    w.resize(1024, 768);
    w.show();
    QApplication::processEvents();
    state = w.saveState();
  }
  qint64 best = -1;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer t;
    t.start();
    QMainWindow w;
    build(w);
    w.restoreState(state);
    w.resize(1024, 768);
    w.show();
    QApplication::processEvents();
    const qint64 us = t.nsecsElapsed() / 1000;
    if (best < 0 || us < best) best = us;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("dockingbench." + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  const std::string cmnmod = std::string(KZ_TOOL_ROOT) + "/bin/cmnmod.so";

  // 1. The host's restored start with a bare slot 0, then with cmnmod.
  kzsettings::Registry bare_reg((dir / "bare").string());
  set_slots(bare_reg, std::string(KZ_AIDS) + "/fakemods/fakebare.so");
  const qint64 bare_us = restored_start(bare_reg);
  kzsettings::Registry reg((dir / "reg").string());
  set_slots(reg, cmnmod);
  reg.set(kzsettings::Root::current_user, kRoot + "\\Common", "YiiEdCheckVer", kzsettings::Value::dword(0));
  for (int i = 0; i < 16; ++i)
    reg.set(kzsettings::Root::current_user, kRoot + "\\Common\\Find\\String", "Index#" + std::to_string(i),
            kzsettings::Value::sz("history_entry_" + std::to_string(i)));
  const qint64 cmn_us = restored_start(reg);
  if (bare_us < 0 || cmn_us < 0) {
    std::fprintf(stderr, "docking_bench: the host did not start\n");
    return 1;
  }
  const qint64 bars_us = std::max<qint64>(cmn_us - bare_us, 0);

  // 2. The history refresh and the pages, in a running host.
  std::unique_ptr<kzshell::ShellApp> app;
  start(reg, app);
  using Report = const char* (*)(const char*);
  using Parent = QWidget* (*)();
  using Add = int32_t (*)(QWidget*, const QPixmap*, const char*, uint32_t);
  using Remove = int32_t (*)(QWidget*);
  auto report = reinterpret_cast<Report>(app->export_of(0, "CmnPageFrameReport"));
  auto parent = reinterpret_cast<Parent>(app->export_of(0, "YciCmnGetPageParent"));
  auto add = reinterpret_cast<Add>(app->export_of(0, "YciCmnDockAddPage"));
  auto remove = reinterpret_cast<Remove>(app->export_of(0, "YciCmnDockRemovePage2"));
  if (!report || !parent || !add || !remove || !parent()) {
    std::fprintf(stderr, "docking_bench: cmnmod is not in slot 0\n");
    return 1;
  }
  qint64 refresh_best = -1;
  std::string entries = "?";
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer t;
    t.start();
    const char* r = report("refresh");
    const qint64 ns = t.nsecsElapsed();
    if (r) entries = r;
    if (refresh_best < 0 || ns < refresh_best) refresh_best = ns;
  }
  QPixmap image(32, 15);
  image.fill(Qt::darkCyan);
  QElapsedTimer t;
  t.start();
  std::vector<QWidget*> pages;
  for (int i = 0; i < 50; ++i) {
    auto* page = new QLabel(QString::number(i), parent());
    if (add(page, &image, ("Page " + std::to_string(i)).c_str(), 0xC0C0C0) < 0) delete page;
    else pages.push_back(page);
  }
  QApplication::processEvents();
  for (QWidget* page : pages) {
    remove(page);
    delete page;
  }
  QApplication::processEvents();
  const qint64 pages_us = t.nsecsElapsed() / 1000;
  stop(app);

  // 3. The plain Qt baseline.
  const qint64 qt_us = qt_baseline();
  fs::remove_all(dir);

  std::printf("host start, bare slot 0          %8.2f ms\n", bare_us / 1000.0);
  std::printf("host start, cmnmod in slot 0     %8.2f ms\n", cmn_us / 1000.0);
  std::printf("cmnmod's bars, layout restored   %8.2f ms  (%.2fx the Qt baseline; target under 2x)\n",
              bars_us / 1000.0, qt_us > 0 ? static_cast<double>(bars_us) / static_cast<double>(qt_us) : 0.0);
  std::printf("plain Qt: 2 docks, 2 toolbars    %8.2f ms\n", qt_us / 1000.0);
  std::printf("find history refresh (%s entries) %7.3f ms  (target under 1 ms)\n", entries.c_str(),
              refresh_best / 1e6);
  std::printf("50 pages added and removed       %8.2f ms (%zu added)\n", pages_us / 1000.0, pages.size());
  std::printf("peak memory                      %8ld KB\n", peak_kb());
  return 0;
}
