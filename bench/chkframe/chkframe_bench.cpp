// The measured sides of bench/chkframe/run.
//   page N: a project image of N members (sources and headers half and
//     half) read into the member model and shown by the source page
//     (InitPages, LoadFileLists), then a Shift range from the first file to
//     the last; the peer "plainpage N" fills a QTreeWidget with the same
//     sorted items under two groups and selects the same range.
//   window: chkview's main frame made and shown; the peer "plainwindow" a
//     QMainWindow with seven docks and toolbars.
// Prints the seconds.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"

namespace {

// Times the checker's own widgets against plain Qt ones doing comparable work, one mode per
// process, with the offscreen platform as default. The page modes share name_of for their items
// and click for the selection: a plain press on the first source sets the anchor, and a Shift
// press on the last header extends the range over both groups. click scrolls first, because the
// item's rectangle is in viewport coordinates and the press has to land inside the visible part;
// it sends no release, as the view selects on the press. The window modes time construction up to
// the first processed events.
void click(QTreeWidget& tree, QTreeWidgetItem* item, Qt::KeyboardModifiers mods) {
  tree.scrollToItem(item);
  const QRect r = tree.visualItemRect(item);
  const QPointF at(r.center());
  QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    mods);
  QApplication::sendEvent(tree.viewport(), &press);
}

// Even numbers give sources and odd ones headers, in pairs: 4 is f000002.c and 5 is f000002.h. The
// zero padding makes alphabetical order equal to numerical order, so items appended in sequence
// are already sorted.
std::string name_of(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%06d.%s", i / 2, i % 2 ? "h" : "c");
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "page" && mode != "plainpage" && mode != "window" && mode != "plainwindow") {
    std::fprintf(stderr, "usage: chkframe_bench page|plainpage N | window|plainwindow\n");
    return 2;
  }
  // Has to come before QApplication, which picks its platform when constructed. The final 0 leaves
  // a value already set in the environment alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  const int n = argc > 2 ? std::atoi(argv[2]) : 0;
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzchk::CheckerApp app(registry, kzsys::tool_root(), kzsettings::Registry::data_folder() + "/chkview");
  kzchkui::texts().Load(app.tool_root, false, &app);
  if (mode == "page") {
    // The project image, written before the clock starts.
    app.prj_open = 1;
    app.prj_path = "C:\\p";
    // Sources and headers are numbered separately, each from 0, as their sections are: item 4 goes
    // to CFile2 and item 5 to HFile2.
    int c = 0, h = 0;
    for (int i = 0; i < n; ++i) {
      const std::string name = name_of(i);
      const bool header = i % 2;
      const std::string sec = header ? "HSourceFile\\HFile" + std::to_string(h++) : "CSourceFile\\CFile" + std::to_string(c++);
      app.WriteSettingString(sec, header ? "HShortName" : "CShortName", name);
      app.WriteSettingString(sec, header ? "HLongName" : "CLongName", "C:\\p\\" + name);
    }
    // The counts are known only after the loop; with N = 5 they are 3 sources and 2 headers.
    app.WriteSettingInt("CSourceFile", "CFileCnt", c);
    app.WriteSettingInt("HSourceFile", "HFileCnt", h);
    kzchkui::FrameSeams seams;
    kzchkui::CPrjFrame frame(app, seams);
    frame.resize(300, 600);
    frame.show();
    // Showing the empty frame is finished here, so its cost stays out of the measured time.
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    frame.InitPages("p");
    // The model is filled first, then the frame shows it.
    app.members.LoadFileLists(app);
    frame.LoadFileLists();
    // Lets the pending layout and paint work finish before the clicks need item positions.
    QApplication::processEvents();
    kzchkui::CPrjSrcTree& page = *frame.source();
    click(page, page.src()->child(0), Qt::NoModifier);
    click(page, page.inc()->child(page.inc()->childCount() - 1), Qt::ShiftModifier);
    QApplication::processEvents();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Checks after the clock has stopped that the range reached all N members. A mismatch goes to
    // stderr, so stdout still holds just the seconds, and the exit status stays 0.
    int marked = 0;
    for (auto* e : app.members.InPageOrder()) marked += e->marked ? 1 : 0;
    if (marked != n) std::fprintf(stderr, "chkframe_bench: %d of %d marked\n", marked, n);
    std::printf("%.4f\n", s);
  } else if (mode == "plainpage") {
    QTreeWidget tree;
    // Without extended selection the Shift press would not select a range.
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setHeaderHidden(true);
    tree.resize(300, 600);
    tree.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    // Passing the parent to the constructor inserts the item and gives the tree its ownership. The
    // tree is already visible, as the frame is in page mode.
    auto* root = new QTreeWidgetItem(&tree, {"p"});
    auto* src = new QTreeWidgetItem(root, {"SRC"});
    auto* inc = new QTreeWidgetItem(root, {"INCLUDE"});
    for (int i = 0; i < n; ++i) new QTreeWidgetItem(i % 2 ? inc : src, {QString::fromStdString(name_of(i))});
    // Items under a collapsed parent have no visible rectangle, so click could not hit them.
    root->setExpanded(true);
    src->setExpanded(true);
    inc->setExpanded(true);
    QApplication::processEvents();
    click(tree, src->child(0), Qt::NoModifier);
    click(tree, inc->child(inc->childCount() - 1), Qt::ShiftModifier);
    QApplication::processEvents();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f\n", s);
  } else if (mode == "window") {
    // Here the clock starts before the frame is constructed, unlike in page mode, because making
    // the window is what is measured.
    const auto start = std::chrono::steady_clock::now();
    kzchkui::CMainFrame frame(app, app.profile(), {});
    frame.Create();
    frame.show();
    QApplication::processEvents();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f\n", s);
  } else {
    const auto start = std::chrono::steady_clock::now();
    QMainWindow w;
    w.resize(1008, 700);
    // Four toolbars of eight commands and three docks make up the seven parts.
    for (int i = 0; i < 4; ++i) {
      QToolBar* t = w.addToolBar(QString("bar %1").arg(i));
      for (int b = 0; b < 8; ++b) t->addAction(QString("command %1").arg(b));
    }
    const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea};
    for (int i = 0; i < 3; ++i) {
      auto* d = new QDockWidget(QString("dock %1").arg(i), &w);
      // The cast gives both branches a common type; the dock then takes ownership of the widget.
      d->setWidget(i == 0 ? static_cast<QWidget*>(new QTreeWidget) : new QTextEdit);
      w.addDockWidget(areas[i], d);
    }
    w.show();
    QApplication::processEvents();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f\n", s);
  }
  return 0;
}
