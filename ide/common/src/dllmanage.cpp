// The module manager's settings and its hidden window, the target of
// cmnmod's own page commands (the tools page) and of the recent-file
// placeholder.
#include <QPointer>
#include <QWidget>

#include <cstdlib>

#include "bars/dockprj.h"
#include "cmnmod.h"
#include "kzsettings/profile.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "tools/toolstree.h"

namespace kzcmn {

namespace {

QPointer<QWidget>& window() {
  static QPointer<QWidget> w;
  return w;
}

}  // namespace

void load_manage_settings(CDllManage& m) {
  kzsettings::Profile& p = profile();
  m.editorDir = p.get_string("Common", "YiiEdIniDir", "");
  m.outputDir = p.get_string("Common", "OutputIniDir", "");
  m.fileFindMaxSize = p.get_int("Common", "FileFindMaxSize", 0);
  m.undoRedoStackSize = p.get_int("Common", "UndoRedoStackSize", 0);
  m.uiFontFace = text(8089);
  m.uiFontTenths = std::atoi(text_cp932(8090).c_str());
  m.fixedFontFace = text(8087);
  m.fixedFontTenths = std::atoi(text_cp932(8088).c_str());
}

void save_manage_settings(const CDllManage& m) {
  kzsettings::Profile& p = profile();
  p.write_string("Common", "YiiEdIniDir", m.editorDir.c_str());
  p.write_string("Common", "OutputIniDir", m.outputDir.c_str());
}

void create_manager_window() {
  CDockPrj* d = dock_manager();
  if (window() || !d || !d->pageFrame) return;
  auto* w = new QWidget(d->pageFrame);
  w->setObjectName("4993");
  kzui::set_control_id(w, 4993);
  w->hide();
  window() = w;
}

void destroy_manager_window() { delete window().data(); }

void show_search_status(bool found) {
  const CDllManage* m = module().manage.get();
  kzui::MainFrame* f = kzui::main_frame();
  // The handle comes from the host: only the main frame's bar is written.
  if (!m || !m->statusBar || !f || m->statusBar != static_cast<void*>(f)) return;
  f->set_pane_text(0, text(found ? 8091 : 8092));
}

bool is_manager_command(uint32_t id) { return id == 8000 || (id >= 36152 && id <= 36158); }

bool manager_command(uint32_t id) {
  if (CToolTreeCtrl* t = tools_tree())
    if (t->command(id)) return true;
  return false;
}

}  // namespace kzcmn
