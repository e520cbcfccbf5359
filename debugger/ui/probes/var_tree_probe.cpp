// The probe's action over a variable window's tree (dump, keys, drops,
// selection, expansion, labels and commands).
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <map>
#include <sstream>
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/window_probe.h"

// ---- Probe -----------------------------------------------------------------------------------

CVarView* VarViewOfKind(uint32_t kind) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  CCmnDoc* doc = t ? t->FindDocument(nullptr) : nullptr;
  if (!doc) return nullptr;
  for (QWidget* w : doc->Views())
    if (auto* v = dynamic_cast<CVarView*>(w)) return v;
  return nullptr;
}

namespace {

std::string unquoteVar(const std::string& w) {
  return w.size() >= 2 && w.front() == '"' && w.back() == '"' ? w.substr(1, w.size() - 2) : w;
}

// Keys by name: Delete, Enter, Up, Down, Left, Right, Home, End, Space, or
// a single character.
bool varSendKeys(QWidget* w, const std::string& seq) {
  static const std::map<std::string, int> kKeys = {
      {"Delete", Qt::Key_Delete}, {"Enter", Qt::Key_Return}, {"Up", Qt::Key_Up},   {"Down", Qt::Key_Down},
      {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},  {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
      {"Space", Qt::Key_Space},   {"Plus", Qt::Key_Plus},    {"Minus", Qt::Key_Minus}};
  std::istringstream in(seq);
  for (std::string k; in >> k;) {
    int key = 0;
    QString text;
    if (auto it = kKeys.find(k); it != kKeys.end()) key = it->second;
    else if (k.size() == 1) key = QChar(k[0]).toUpper().unicode(), text = QString(QChar(k[0]));
    else return false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }
  return true;
}

}  // namespace

std::string VarTreeProbeAction(uint32_t kind, const std::string& action, bool* ok) {
  *ok = false;
  CVarView* v = VarViewOfKind(kind);
  if (!v) return "no window of that kind";
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  if (verb == "dump") {
    std::string out = DebProbeLines(v->DumpLines());
    *ok = true;
    return out;
  }
  if (verb == "key") {
    std::string rest;
    std::getline(in, rest);
    if (!varSendKeys(v, unquoteVar(rest.empty() ? rest : rest.substr(1)))) return "vartree KIND key SEQ";
    *ok = true;
    return std::string();
  }
  if (verb == "drop") {
    std::string rest;
    std::getline(in, rest);
    auto* w = dynamic_cast<CWchView*>(v);
    if (!w) return "not a watch window";
    *ok = true;
    return "drop " + std::to_string(w->DropText(unquoteVar(rest.empty() ? rest : rest.substr(1)))) + "\n";
  }
  long n = -1;
  if (!(in >> n)) return "vartree KIND dump|select N|expand N|collapse N|key SEQ|drop \"TEXT\"|label N|command ID";
  if (verb == "command") {
    // "command ID": a pop-up command on the selected item.
    auto* mv = dynamic_cast<CVarMenuView*>(v);
    bool enabled = true, checked = false;
    if (mv) mv->CommandState(uint32_t(n), &enabled, &checked);
    if (!mv || !enabled) return *ok = false, "command " + std::to_string(n) + " disabled";
    // As from the window's pop-up: its frame is the active one and the
    // tree has the keyboard focus (the workspace bar may have held it).
    if (CCmnFrame* f = FrameOfView(v))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    v->window()->activateWindow();
    // A window system activates asynchronously: a bounded settle.
    for (int i = 0; i < 100 && !v->hasFocus(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      v->setFocus(Qt::MouseFocusReason);
    }
    mv->OnCommand(uint32_t(n));
    *ok = true;
    return std::string();
  }
  const std::vector<QTreeWidgetItem*> items = v->VisibleItems();
  if (n < 0 || size_t(n) >= items.size()) return "no item " + std::to_string(n);
  QTreeWidgetItem* item = items[size_t(n)];
  *ok = true;
  if (verb == "select") v->setCurrentItem(item);
  else if (verb == "expand") v->UserExpand(item, true);
  else if (verb == "collapse") v->UserExpand(item, false);
  else if (verb == "label") {
    const CVarTreeItem* r = CVarView::Record(item);
    char text[96];
    std::snprintf(text, sizeof text, " flags %08X tag %d range %d %d\n", unsigned(r ? r->m_nFlags : 0),
                  int(r ? r->m_nTag : 0), int(r ? r->m_nStart : -1), int(r ? r->m_nEnd : -1));
    return "label \"" + item->text(0).toUtf8().toStdString() + "\"" + text;
  } else {
    *ok = false;
    return "vartree KIND dump|select N|expand N|collapse N|key SEQ|drop \"TEXT\"|label N|command ID";
  }
  return std::string();
}
