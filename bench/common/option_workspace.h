// What the tool option dialog benchmarks share: a workspace of projects of
// four configurations and C sources made by the prjmodel aid, and a mouse
// click on an item of the dialog's target tree.
#pragma once
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kzbench {

inline std::string project_name(int p) { return "p" + std::to_string(p); }
inline std::string member_name(int m) { return "m" + std::to_string(m) + ".c"; }

// dir/p0/big.wsp over projects p0.. with members m0.c..; extra is a
// prjmodel line run in each project before it is saved (may be empty).
inline bool make_option_workspace(const std::filesystem::path& dir, int projects, int members,
                                  const std::string& tool_root, const std::string& aids, const std::string& extra) {
  std::ofstream s(dir / "make.scr");
  s << "ws-create " << (dir / "p0").string() << " big\n";
  for (int p = 0; p < projects; ++p) {
    const std::filesystem::path pd = dir / project_name(p);
    std::filesystem::create_directories(pd);
    for (int m = 0; m < members; ++m) std::ofstream(pd / member_name(m)) << "int x;\n";
    s << "ws-new " << pd.string() << " " << project_name(p) << " QC44011 " << tool_root << "/lib/604/604.csv\n";
    for (int m = 0; m < members; ++m) s << "add " << member_name(m) << "\n";
    for (const char* c : {"Release", "Test", "Final"}) s << "config " << c << " Debug\n";
    if (!extra.empty()) s << extra << "\n";
    s << "save\n";
  }
  s << "ws-write\nws-close\n";
  s.close();
  const std::string cmd = aids + "/prjmodel run " + (dir / "make.scr").string() + " > /dev/null";
  return std::system(cmd.c_str()) == 0;
}

inline void click_tree_item(QTreeWidget* t, QTreeWidgetItem* i, Qt::KeyboardModifiers m) {
  t->scrollToItem(i);
  const QRect r = t->visualItemRect(i);
  const QPoint at(r.left() + 4, r.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
  QCoreApplication::sendEvent(t->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
  QCoreApplication::sendEvent(t->viewport(), &release);
}

}  // namespace kzbench
