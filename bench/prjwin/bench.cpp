// bench/prjwin: the project window over a project of 5,000 members in 50
// folders: the open in the host (cmnmod and prjmod; the model reads the
// project and the tree is filled and sorted) and a Shift range from the
// first to the last of 5,050 rows, beside a plain QTreeWidget filled with
// the same items and sorted once, and its selectAll over them, in the same
// run; peak memory. Offscreen. The project is made by the prjmodel aid.
// The same workspace opened by the project model alone (no window) shows
// how much of the open is the model's reading.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kzprj/workspace.h"
#include "../common/bench_host.h"
#include "host.h"
#include "kzsettings/registry.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzsys/drives.h"
#include "kzui/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 50, kPerFolder = 100, kRounds = 5;

std::string member(int f, int m) {
  char b[32];
  std::snprintf(b, sizeof b, "m%02d_%03d.c", f, kPerFolder - 1 - m);
  return b;
}

bool make_project(const fs::path& dir) {
  for (int f = 0; f < kFolders; ++f)
    for (int m = 0; m < kPerFolder; ++m) std::ofstream(dir / member(f, m)) << "int x;\n";
  std::ofstream s(dir / "make.scr");
  s << "project " << dir.string() << " big.prj QC44011 " << KZ_TOOL_ROOT << "/lib/604/604.csv\n";
  for (int f = 0; f < kFolders; ++f) s << "folder F" << f << "\n";
  for (int f = 0; f < kFolders; ++f)
    for (int m = 0; m < kPerFolder; ++m) s << "add " << member(f, m) << " - F" << f << "\n";
  s << "write " << (dir / "big.prj").string() << "\n";
  s.close();
  const std::string cmd = std::string(KZ_AIDS) + "/prjmodel run " + (dir / "make.scr").string() + " > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

struct Times {
  qint64 open_us = -1, range_us = -1, call_us = -1;
  int rows = 0, listed = 0;
};

// One open of the project in the running host, its Shift range, the close.
Times host_round(kzshell::ShellApp& app, const std::string& path) {
  Times out;
  using Open = int32_t (*)(const char*);
  using Close = int32_t (*)();
  auto open = reinterpret_cast<Open>(app.export_of(1, "YciManDLLOpenProject"));
  auto close = reinterpret_cast<Close>(app.export_of(1, "YciManCloseProject"));
  if (!open || !close) return out;
  QElapsedTimer t;
  t.start();
  const int32_t ok = open(path.c_str());
  out.call_us = t.nsecsElapsed() / 1000;
  QApplication::processEvents();
  out.open_us = ok ? t.nsecsElapsed() / 1000 : -1;
  if (QTreeWidget* tree = prjbench::find_project_tree()) {
    tree->expandAll();
    QApplication::processEvents();
    std::vector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItem* i = tree->topLevelItem(0); i; i = tree->itemBelow(i)) rows.push_back(i);
    out.rows = static_cast<int>(rows.size());
    tree->setFocus();
    prjbench::click_row(tree, rows.front(), Qt::NoModifier);
    QElapsedTimer r;
    r.start();
    prjbench::click_row(tree, rows.back(), Qt::ShiftModifier);
    QApplication::processEvents();
    out.range_us = r.nsecsElapsed() / 1000;
    for (QTreeWidgetItem* i : rows) out.listed += i->data(0, Qt::UserRole + 2).toInt() >= 0 ? 1 : 0;
  }
  close();
  QApplication::processEvents();
  return out;
}

// The project model alone reads the workspace (no project window).
qint64 model_round(const std::string& path) {
  kzprj::CPrjModel model;
  QElapsedTimer t;
  t.start();
  const bool ok = model.OpenWorkspace(kzsys::from_native(path));
  const qint64 us = t.nsecsElapsed() / 1000;
  model.CloseWorkspace();
  return ok ? us : -1;
}

// The baseline: the same items in a plain tree, sorted once; selectAll.
Times qt_round() {
  Times out;
  QElapsedTimer t;
  t.start();
  QTreeWidget tree;
  tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* root = new QTreeWidgetItem(&tree, QStringList("Workspace'big'"));
  auto* project = new QTreeWidgetItem(root, QStringList("\"big\""));
  for (int f = 0; f < kFolders; ++f) {
    auto* folder = new QTreeWidgetItem(project, QStringList("F" + QString::number(f)));
    for (int m = 0; m < kPerFolder; ++m) new QTreeWidgetItem(folder, QStringList(QString::fromStdString(member(f, m))));
  }
  tree.sortItems(0, Qt::AscendingOrder);
  tree.show();
  QApplication::processEvents();
  out.open_us = t.nsecsElapsed() / 1000;
  tree.expandAll();
  QApplication::processEvents();
  QElapsedTimer r;
  r.start();
  tree.selectAll();
  QApplication::processEvents();
  out.range_us = r.nsecsElapsed() / 1000;
  out.listed = static_cast<int>(tree.selectedItems().size());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("prjwinbench." + std::to_string(::getpid()));
  fs::create_directories(dir / "reg");
  ::chmod(dir.c_str(), 0700);
  kzui::set_string_table_folder(std::string(KZ_TOOL_ROOT) + "/lib/strings/");
  if (!make_project(dir)) {
    std::fprintf(stderr, "prjwin_bench: the project was not made\n");
    return 1;
  }
  kzsettings::Registry reg((dir / "reg").string());
  auto app = kzbench::start_host(reg, KZ_TOOL_ROOT, KZ_AIDS);
  if (!app) {
    std::fprintf(stderr, "prjwin_bench: the host did not start\n");
    return 1;
  }
  QApplication::processEvents();
  // The first open makes the workspace file beside the project (written at
  // its close); the measured rounds open that.
  host_round(*app, (dir / "big.prj").string());
  Times best_host, best_qt;
  qint64 best_model = -1;
  for (int i = 0; i < kRounds; ++i) {
    const qint64 m = model_round((dir / "big.wsp").string());
    if (m >= 0 && (best_model < 0 || m < best_model)) best_model = m;
    const Times h = host_round(*app, (dir / "big.wsp").string());
    const Times q = qt_round();
    if (h.open_us < 0 || h.range_us < 0) {
      std::fprintf(stderr, "prjwin_bench: the host did not open the project\n");
      return 1;
    }
    if (best_host.open_us < 0 || h.open_us < best_host.open_us) best_host.open_us = h.open_us, best_host.call_us = h.call_us;
    if (best_host.range_us < 0 || h.range_us < best_host.range_us) best_host.range_us = h.range_us;
    best_host.rows = h.rows, best_host.listed = h.listed;
    if (best_qt.open_us < 0 || q.open_us < best_qt.open_us) best_qt.open_us = q.open_us;
    if (best_qt.range_us < 0 || q.range_us < best_qt.range_us) best_qt.range_us = q.range_us;
    best_qt.listed = q.listed;
  }
  std::printf("project of %d members in %d folders, %d rows (best of %d)\n", kFolders * kPerFolder, kFolders,
              best_host.rows, kRounds);
  std::printf("open to a sorted tree:   %8.1f ms  (plain QTreeWidget filled and sorted once: %.1f ms, %.2fx)\n",
              best_host.open_us / 1000.0, best_qt.open_us / 1000.0,
              best_qt.open_us ? double(best_host.open_us) / double(best_qt.open_us) : 0.0);
  std::printf("  of which the open call: %.1f ms; the model reads alone (no window): %.1f ms\n",
              best_host.call_us / 1000.0, best_model / 1000.0);
  std::printf("Shift range, %d listed: %8.1f ms  (QTreeWidget selectAll, %d selected: %.1f ms, %.2fx)\n",
              best_host.listed, best_host.range_us / 1000.0, best_qt.listed, best_qt.range_us / 1000.0,
              best_qt.range_us ? double(best_host.range_us) / double(best_qt.range_us) : 0.0);
  std::printf("peak memory: %ld kB\n", kzbench::peak_kb());
  if (app->frame()) app->frame()->close();
  QApplication::processEvents();
  app->exit_instance();
  app.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
