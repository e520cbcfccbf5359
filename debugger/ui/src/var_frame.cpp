// The frame and pop-up menus of the variable windows, and the probe's
// actions on their trees.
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

VarWindowOps& VarOps() {
  static VarWindowOps ops;
  return ops;
}

int VarRunOp(const std::function<int(const DebCmdRequest*)>& op, const DebCmdRequest* request) {
  return op ? op(request) : 0;
}

bool CVarMenuView::CommandEnabled(uint32_t id) {
  auto f = DebSettingHooksOf().commandEnabled;
  return f ? f(id) != 0 : true;
}

void CVarMenuView::CommandState(uint32_t id, bool* enabled, bool* checked) {
  *checked = false;
  QTreeWidgetItem* item = currentItem();
  switch (id) {
    case 34009: case 34010: case 34011: case 34012:
      *enabled = RadixEnabled();
      if (CVarTreeItem* r = Record(item)) *checked = ((r->m_nFlags & kVarItemRadixMask) >> 20) == id - 34008;
      return;
    case 35504: *enabled = Record(item) && Record(item)->m_nCount != 0; return;
    case 35438: *enabled = HasValue(item) && CommandEnabled(35438); return;
    case 35505: case 35533: {
      // Objects with an address, a plain scalar excepted (the register-
      // variable hook answers 1 for every address); assembler-mode items
      // (memory only) unless C mode decides.
      const uint32_t kind = GetItemFlags(item) & kVarItemKindMask;
      const uint32_t mode = GetItemFlags(item) & kVarItemModeMask;
      *enabled = false;
      if (!item || !CommandEnabled(id == 35505 ? 35421 : 35533)) return;
      if (kind == kVarKindAsm) {
        *enabled = id == 35505 && mode != kVarItemModeC && !(mode == 0 && TheVarEngine().Settings().mode == 1);
        return;
      }
      if (kind < kVarKindArray || kind > kVarKindEnum) return;
      DebVarEngine& e = TheVarEngine();
      std::string full;
      BuildFullExpr(item, &full);
      uint32_t flags = GetItemFlags(item);
      const int n = e.VarEngineAddItem(full.c_str(), &flags, nullptr);
      TargetAddress at{};
      *enabled = e.VarEngineGetAddress(n, flags, &at) && !e.VarEngineIsScalar(n);
      e.VarEngineFreeItem(n);
      e.VarEngineClearErrors();
      return;
    }
    case 35320: *enabled = CanShowProperties() && CommandEnabled(35320); return;
    case 35437: *enabled = CanAddWatch() && CommandEnabled(35437); return;
    default: *enabled = true; return;
  }
}

bool CVarMenuView::OnCommand(uint32_t id) {
  // The current item's full expression added to the engine, with its
  // number there (the case frees it) and flags; false without an item.
  const auto addCurrent = [this](std::string* full, uint32_t* flags, int* n) {
    QTreeWidgetItem* item = currentItem();
    if (!item) return false;
    BuildFullExpr(item, full);
    *flags = GetItemFlags(item);
    *n = TheVarEngine().VarEngineAddItem(full->c_str(), flags, nullptr);
    return true;
  };
  switch (id) {
    case 34009: case 34010: case 34011: case 34012: OnRadix(int(id - 34008)); return true;
    case 35504: OnElementRange(); return true;
    case 35438: OnEditValue(); return true;
    case 35320: VarRunOp(VarOps().editProperty, nullptr); return true;
    case 35505: {
      // The memory window at the item's address.
      std::string full;
      uint32_t flags = 0;
      int n = 0;
      if (!addCurrent(&full, &flags, &n)) return true;
      DebVarEngine& e = TheVarEngine();
      DebWndRequest r;
      r.nCode = 3;
      e.VarEngineGetAddress(n, flags, &r.addr);
      e.VarEngineFreeItem(n);
      if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(0x1004, &r);
      return true;
    }
    case 35533: {
      std::string full;
      uint32_t flags = 0;
      int n = 0;
      if (!addCurrent(&full, &flags, &n)) return true;
      DebVarEngine& e = TheVarEngine();
      DebCmdRequest r;
      r.flags = 0x14;
      r.text = full.c_str();
      e.VarEngineGetAddress(n, flags, &r.address);
      const uint32_t size = e.VarEngineGetCount(n);
      r.rangeEnd = size ? r.address.offset + size - 1 : r.address.offset;
      e.VarEngineFreeItem(n);
      VarRunOp(VarOps().bookmarkSet, &r);
      return true;
    }
    default: return false;
  }
}

QMenu* CVarMenuView::BuildMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  std::vector<QMenu*> stack{menu};
  for (const VarMenuRow& row : MenuRows()) {
    while (int(stack.size()) > row.level + 1) stack.pop_back();
    QMenu* at = stack.back();
    if (!row.id && !row.text) {
      at->addSeparator();
    } else if (!row.id) {
      QMenu* sub = at->addMenu(DebUiText(row.text));
      stack.push_back(sub);
    } else {
      QAction* a = at->addAction(DebUiText(row.text));
      const uint32_t id = row.id;
      a->setData(id);
      bool enabled = true, checked = false;
      if (id != kCmdFrameClose) CommandState(id, &enabled, &checked);
      a->setEnabled(enabled);
      if (checked) {
        a->setCheckable(true);
        a->setChecked(true);
      }
      QObject::connect(a, &QAction::triggered, this, [this, id] {
        if (id == kCmdFrameClose) {
          if (CCmnFrame* f = FrameOfView(this)) f->CloseFrame();
        } else {
          OnCommand(id);
        }
      });
    }
  }
  // A popup whose items are all disabled is greyed as a whole.
  for (QAction* a : menu->actions())
    if (QMenu* sub = a->menu()) {
      bool any = false;
      for (QAction* s : sub->actions()) any = any || (s->isEnabled() && !s->isSeparator());
      if (!any) a->setEnabled(false);
    }
  return menu;
}

void CVarFrame::ShowContextMenu(const QPoint& globalPos) {
  auto* view = dynamic_cast<CVarMenuView*>(View());
  if (!view) return CCmnFrame::ShowContextMenu(globalPos);
  delete m_pLastMenu;
  m_pLastMenu = view->BuildMenu(this);
  m_pLastMenu->popup(globalPos);
}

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
