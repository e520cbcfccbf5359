// The probe's report over the tools tree (ideprobe's verbs).
#include "tools/toolstree.h"
#include <sys/stat.h>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include "bars/cmndlg.h"
#include "bars/dockprj.h"
#include "cmnmod.h"
#include "editor/find.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

using namespace kzcmn;

// The tools tree for test drivers, one request a call; texts tab-separated:
// "list" gives "root\tTEXT", "folder\tDEPTH\tNAME", "tool\tDEPTH\tTITLE\tPATH\tOPTIONS"
// lines; "folder\tNAME" adds a folder; "add\tFOLDER\tPATH" gives added or
// refused; "options\tFOLDER\tN\tTITLE\tPATH\tOPTIONS" fills and confirms dialog
// 4305 of tool N; "run\tFOLDER\tN" gives "started PID", "running" or "failed";
// "wait\tFOLDER\tN\tMS" waits for that tool to end ("ended" or "running");
// "save" saves ("saved 1|0"), "load" reads the tree again; "command\tID" runs a
// page command on the selection, "select\tFOLDER[\tN]" selects;
// "rename\tFOLDER\tTEXT" ends a label edit of a folder (the root for an
// empty FOLDER) with TEXT, giving the text it keeps.
CMN_API const char* CmnToolsReport(const char* what) {
  static std::string r;
  r.clear();
  CToolTreeCtrl* t = tools_tree();
  if (!t || !what) return nullptr;
  std::vector<std::string> w;
  for (std::string s = what;;) {
    const size_t tab = s.find('\t');
    w.push_back(s.substr(0, tab));
    if (tab == std::string::npos) break;
    s.erase(0, tab + 1);
  }
  auto folder = [&](size_t i) { return i < w.size() ? t->folder(kzui::cp932_to_qstring(w[i])) : nullptr; };
  auto tool = [&](size_t i) -> QTreeWidgetItem* {
    QTreeWidgetItem* f = folder(i);
    if (!f || i + 1 >= w.size()) return nullptr;
    const int n = std::atoi(w[i + 1].c_str());
    for (int k = 0, seen = 0; k < f->childCount(); ++k)
      if (CToolTreeCtrl::is_tool(f->child(k)) && seen++ == n) return f->child(k);
    return nullptr;
  };
  if (w[0] == "list") {
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* c = item->child(i);
        if (ToolRecord* rec = CToolTreeCtrl::record(c))
          r += "tool\t" + std::to_string(depth) + "\t" + rec->title + "\t" + rec->pathName + "\t" + rec->options + "\n";
        else
          r += "folder\t" + std::to_string(depth) + "\t" + kzui::qstring_to_cp932(c->text(0)) + "\n";
        walk(c, depth + 1);
      }
    };
    r = "root\t" + kzui::qstring_to_cp932(t->root()->text(0)) + "\n";
    walk(t->root(), 1);
  } else if (w[0] == "folder" && w.size() == 2) {
    t->setCurrentItem(t->AddFolder(kzui::cp932_to_qstring(w[1])));
  } else if (w[0] == "add" && w.size() == 3) {
    QTreeWidgetItem* f = folder(1);
    r = f && t->AddTool(f, CToolTreeCtrl::record_for(w[2])) ? "added" : "refused";
  } else if (w[0] == "options" && w.size() == 6) {
    QTreeWidgetItem* item = tool(1);
    if (!item) return nullptr;
    // Through the dialog: its fields filled, then OK.
    kzui::push_modal_hook([w](QDialog* dialog) {
      auto* d = dynamic_cast<CToolOptionsDlg*>(dialog);
      if (!d) return;
      d->title()->setText(kzui::cp932_to_qstring(w[3]));
      d->path()->setText(kzui::cp932_to_qstring(w[4]));
      d->options()->setText(kzui::cp932_to_qstring(w[5]));
      d->done(kzui::kIdOk);
    });
    t->setCurrentItem(item);
    r = t->command(36153) ? "1" : "0";
  } else if (w[0] == "run" && w.size() == 3) {
    QTreeWidgetItem* item = tool(1);
    if (!item) return nullptr;
    pid_t pid = 0;
    switch (t->Run(item, &pid)) {
      case CToolTreeCtrl::RunResult::started: r = "started " + std::to_string(pid); break;
      case CToolTreeCtrl::RunResult::running: r = "running"; break;
      default: r = "failed"; break;
    }
  } else if (w[0] == "wait" && w.size() == 4) {
    QTreeWidgetItem* item = tool(1);
    ToolRecord* rec = CToolTreeCtrl::record(item);
    if (!rec) return nullptr;
    int status = 0;
    if (rec->lastProcessId > 0 && kzsys::wait_process_for(rec->lastProcessId, std::atoi(w[3].c_str()), status))
      rec->lastProcessId = 0;
    r = rec->lastProcessId > 0 ? "running" : "ended";
  } else if (w[0] == "save") {
    r = t->Save() ? "saved 1" : "saved 0";
  } else if (w[0] == "load") {
    t->Load();
  } else if (w[0] == "select" && (w.size() == 2 || w.size() == 3)) {
    QTreeWidgetItem* item = w.size() == 3 ? tool(1) : (w[1].empty() ? t->root() : folder(1));
    if (!item) return nullptr;
    t->setCurrentItem(item);
  } else if (w[0] == "rename" && w.size() == 3) {
    // As a finished label edit: the item's text set, then checked.
    QTreeWidgetItem* item = w[1].empty() ? t->root() : folder(1);
    if (!item) return nullptr;
    item->setData(0, Qt::UserRole, item->text(0));
    item->setText(0, kzui::cp932_to_qstring(w[2]));
    r = kzui::qstring_to_cp932(item->text(0));
  } else if (w[0] == "menu") {
    // The pop-up of the selected item, its items listed.
    QMenu menu;
    t->FillMenu(menu, t->currentItem());
    r = "menu " + menu.objectName().toStdString();
    for (QAction* a : menu.actions())
      r += "\nitem " + a->objectName().toStdString() + " " + kzui::qstring_to_cp932(a->text());
  } else if (w[0] == "key" && w.size() == 2) {
    // A key to the tree as the user presses it: Return, Delete, F2.
    const int key = w[1] == "Return" ? Qt::Key_Return : w[1] == "Delete" ? Qt::Key_Delete : w[1] == "F2" ? Qt::Key_F2 : 0;
    if (!key) return nullptr;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(t, &press);
    r = t->currentItem() ? "selected " + kzui::qstring_to_cp932(t->currentItem()->text(0)) : "selected none";
  } else if (w[0] == "command" && w.size() == 2) {
    r = t->command(static_cast<uint32_t>(std::atoi(w[1].c_str()))) ? "1" : "0";
  } else {
    return nullptr;
  }
  return r.c_str();
}
