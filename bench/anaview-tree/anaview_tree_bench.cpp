// The measured sides of bench/anaview-tree/run: a project of N members
// (sources and headers half and half) filled into the project tree, then
// Shift ranges from a source to a header and back (across both groups);
// or, as the peer, a plain QTreeWidget filled with as many items under two
// groups, then the same ranges selected by its own selection model.
// Prints the seconds of the fill and ranges together.
#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzanalyser/project_pane.h"

namespace {

class Host : public kzanalyser::PaneHost {
 public:
  QString Text(int id) override { return QString::number(id); }
  void Command(uint32_t) override {}
  void OpenFile(const std::string&, int32_t) override {}
  void ContextMenu(const QPoint&) override {}
};

void click(QTreeWidget& tree, QTreeWidgetItem* item, Qt::KeyboardModifiers mods) {
  tree.scrollToItem(item);
  const QRect r = tree.visualItemRect(item);
  const QPointF at(r.left() + 4, r.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    mods);
  QApplication::sendEvent(tree.viewport(), &press);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "frame") && std::strcmp(argv[1], "plain"))) {
    std::fprintf(stderr, "usage: anaview_tree_bench frame|plain N\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qt(argc, argv);
  const int n = std::atoi(argv[2]);
  constexpr int kRanges = 20;
  const auto start = std::chrono::steady_clock::now();
  if (!std::strcmp(argv[1], "frame")) {
    Host host;
    kzanalyser::AnaProjectApp app;
    kzanalyser::CProjectCtrl tree(host, app);
    tree.resize(300, 600);
    tree.show();
    tree.SetTreeRedraw(1);
    tree.InsertRoot("p.anp");
    tree.InsertSourcesGroup("Sources");
    tree.InsertHeadersGroup("Headers");
    for (int i = 0; i < n; ++i) {
      const bool header = i % 2;
      char name[64];
      std::snprintf(name, sizeof name, "C:\\p\\f%06d.%s", i, header ? "h" : "c");
      tree.AddFileItem(0, kzanalyser::CSourcePathInfo(name, header ? 2 : 1));
    }
    tree.SetTreeRedraw(0);
    QApplication::processEvents();
    for (int k = 0; k < kRanges; ++k) {
      click(tree, tree.sources()->child(k), Qt::NoModifier);
      click(tree, tree.headers()->child(tree.headers()->childCount() - 1 - k), Qt::ShiftModifier);
    }
  } else {
    QTreeWidget tree;
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setHeaderHidden(true);
    tree.resize(300, 600);
    tree.show();
    auto* root = new QTreeWidgetItem(&tree, {"p.anp"});
    auto* sources = new QTreeWidgetItem(root, {"Sources"});
    auto* headers = new QTreeWidgetItem(root, {"Headers"});
    for (int i = 0; i < n; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "f%06d.%s", i, i % 2 ? "h" : "c");
      new QTreeWidgetItem(i % 2 ? headers : sources, {name});
    }
    tree.expandAll();
    QApplication::processEvents();
    for (int k = 0; k < kRanges; ++k) {
      click(tree, sources->child(k), Qt::NoModifier);
      click(tree, headers->child(headers->childCount() - 1 - k), Qt::ShiftModifier);
    }
  }
  QApplication::processEvents();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", s);
  return 0;
}
