// bench/optdlg: the tool option dialog 5284 on a workspace of 30 projects
// of 4 configurations and 50 members each: the project setup command to
// the dialog shown (the snapshot of every configuration and member, the
// combo, the tree and the sheet), and, under "All Configurations", a Shift
// range over the C sources of ten projects (500 sources) to the pages
// reloaded; beside Python's configparser reading the same project files
// plus a plain QTreeWidget and QTabWidget of the same items, in the same
// run; peak memory. Offscreen. The workspace is made by the prjmodel aid.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/bench_host.h"
#include "../common/option_workspace.h"
#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

// kRangeProjects must not exceed kProjects, as the range ends in the project at index
// kRangeProjects - 1.
constexpr int kProjects = 30, kMembers = 50, kRounds = 3, kRangeProjects = 10;


// A time of -1 means the step was never reached; main stops the run on it.
struct Times {
  qint64 open_us = -1, select_us = -1;
  int targets = 0;
};

// The work happens in the hook, which runs on the dialog while the command is still executing. It
// fills out and reads t by reference, so both must live until execute returns.
Times dialog_round(kzshell::ShellApp& app) {
  Times out;
  QElapsedTimer t;
  kzui::push_modal_hook([&](QDialog* d) {
    // Read before anything else in the hook, so that none of the driving below counts as opening
    // time.
    out.open_us = t.nsecsElapsed() / 1000;
    auto* combo = kzui::find_control_as<QComboBox>(d, 6075);
    auto* tree = kzui::find_control_as<QTreeWidget>(d, 6073);
    if (combo && tree) {
      combo->setCurrentIndex(combo->count() - 2);
      // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent
      // by hand.
      emit combo->activated(combo->count() - 2);
      // Rows under a collapsed parent have no place on screen to click, so the tree is opened and
      // laid out first.
      tree->expandAll();
      QApplication::processEvents();
      QTreeWidgetItem* first = tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
      QTreeWidgetItem* last_project = tree->topLevelItem(kRangeProjects - 1);
      QTreeWidgetItem* last = last_project->child(0);
      // Ends on the last direct child without children of its own, passing over folders that hold
      // items; child(0) remains if there is none.
      for (int i = 0; i < last_project->childCount(); ++i)
        if (last_project->child(i)->childCount() == 0) last = last_project->child(i);
      tree->setFocus();
      // The plain click sets the anchor that the Shift click extends from. It comes before the
      // clock starts, so only the range selection is measured.
      kzbench::click_tree_item(tree, first, Qt::NoModifier);
      QElapsedTimer s;
      s.start();
      kzbench::click_tree_item(tree, last, Qt::ShiftModifier);
      // Inside the measured span, so that work queued by the selection is counted too.
      QApplication::processEvents();
      out.select_us = s.nsecsElapsed() / 1000;
      out.targets = d->property("targets").toStringList().size();
    }
    // Ends the modal loop, which lets execute below return.
    d->done(kzui::kIdCancel);
  });
  t.start();
  app.frame()->router().execute(33330);
  QApplication::processEvents();
  return out;
}

// The peers: configparser over the same project files (its own clock),
// and a plain tree and tab widget of the same items.
qint64 python_round(const fs::path& dir) {
  const fs::path out = dir / "py.out";
  // Python times itself, leaving out interpreter start and imports, and prints microseconds like
  // the other clocks. strict=False accepts repeated sections and keys, interpolation=None leaves
  // percent signs alone, and latin-1 decodes any byte. The result comes back through a file
  // because system returns only a status.
  const std::string cmd = "python3 -c \"import configparser,glob,time\nt=time.perf_counter()\nfor f in glob.glob('" +
                          dir.string() +
                          "/p*/*.prj'):\n c=configparser.ConfigParser(strict=False,interpolation=None)\n "
                          "c.read(f,encoding='latin-1')\nprint(int((time.perf_counter()-t)*1e6))\" > " +
                          out.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return -1;
  std::ifstream in(out);
  qint64 us = -1;
  in >> us;
  return us;
}

qint64 qt_round() {
  QElapsedTimer t;
  t.start();
  // Declared before its children, so they are destroyed first and the parent never tries to delete
  // objects on the stack.
  QWidget w;
  QTreeWidget tree(&w);
  QTabWidget tabs(&w);
  for (int p = 0; p < kProjects; ++p) {
    auto* pi = new QTreeWidgetItem(&tree, QStringList(QString::fromStdString(kzbench::project_name(p) + ".prj")));
    for (int m = 0; m < kMembers; ++m) new QTreeWidgetItem(pi, QStringList(QString::fromStdString(kzbench::member_name(m))));
  }
  for (int i = 0; i < 8; ++i) tabs.addTab(new QWidget, QString("Page %1").arg(i));
  w.show();
  QApplication::processEvents();
  // The value is computed before the widgets are destroyed, so teardown is not timed.
  return t.nsecsElapsed() / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The process id keeps the folders of simultaneous runs apart.
  const fs::path dir = fs::temp_directory_path() / ("optdlgbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  if (!kzbench::make_option_workspace(dir, kProjects, kMembers, KZ_TOOL_ROOT, KZ_AIDS, "")) {
    std::fprintf(stderr, "optdlg_bench: the workspace was not made\n");
    return 1;
  }
  // Declared before app, so the registry outlives the host started on it.
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app || !app->frame()) {
    std::fprintf(stderr, "optdlg_bench: the host did not start\n");
    return 1;
  }
  using Open = int32_t (*)(const char*);
  auto open = reinterpret_cast<Open>(app->export_of(1, "YciManDLLOpenProject"));
  if (!open || !open((dir / "p0" / "big.wsp").c_str())) {
    std::fprintf(stderr, "optdlg_bench: the workspace did not open\n");
    return 1;
  }
  QApplication::processEvents();
  Times best;
  qint64 best_py = -1, best_qt = -1;
  for (int i = 0; i < kRounds; ++i) {
    const Times d = dialog_round(*app);
    const qint64 py = python_round(dir), qt = qt_round();
    // A missing dialog time ends the run, while a failed Python round is only left out of the
    // minimum below.
    if (d.open_us < 0 || d.select_us < 0) {
      std::fprintf(stderr, "optdlg_bench: the dialog did not open\n");
      return 1;
    }
    // Each minimum is kept on its own, so the best opening and the best selection may come from
    // different rounds: openings of 120, 95 and 101 ms report 95.
    if (best.open_us < 0 || d.open_us < best.open_us) best.open_us = d.open_us;
    if (best.select_us < 0 || d.select_us < best.select_us) best.select_us = d.select_us;
    best.targets = d.targets;
    if (py >= 0 && (best_py < 0 || py < best_py)) best_py = py;
    if (best_qt < 0 || qt < best_qt) best_qt = qt;
  }
  // Without any Python result the peer is the Qt part alone. An opening of 400 ms against a peer
  // of 200 ms prints 2.00x.
  const qint64 peer = (best_py > 0 ? best_py : 0) + best_qt;
  std::printf("workspace of %d projects x 4 configurations x %d members (best of %d)\n", kProjects, kMembers, kRounds);
  std::printf("open to shown:            %8.1f ms  (peer: configparser %.1f ms + QTreeWidget/QTabWidget %.1f ms = "
              "%.1f ms, %.2fx)\n",
              best.open_us / 1000.0, best_py / 1000.0, best_qt / 1000.0, peer / 1000.0,
              peer ? double(best.open_us) / double(peer) : 0.0);
  std::printf("range of %d targets under All Configurations to pages reloaded: %8.1f ms\n", best.targets,
              best.select_us / 1000.0);
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
  // The host is shut down in steps and released here, while the registry, the QApplication and the
  // scratch folder still exist.
  app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  // With an error code passed in, a folder that cannot be removed throws no filesystem error and
  // leaves the exit status at 0.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
