// The frame and pop-up menus of the variable windows.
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
#include "kzui/strings.h"

// One table shared by the whole program, created on the first call. Its operations may be unset,
// so callers in these menus go through VarRunOp.
VarWindowOps& VarOps() {
  static VarWindowOps ops;
  return ops;
}

// Calling an empty std::function would throw, so an unset operation yields 0, which callers cannot
// tell apart from an operation that returned 0.
int VarRunOp(const std::function<int(const DebCmdRequest*)>& op, const DebCmdRequest* request) {
  return op ? op(request) : 0;
}

// Without a hook every command counts as enabled.
bool CVarMenuView::CommandEnabled(uint32_t id) {
  auto f = DebSettingHooksOf().commandEnabled;
  return f ? f(id) != 0 : true;
}

// Writes both outputs on every path: checked can turn true for the radix commands alone, and an id
// without a case is enabled.
void CVarMenuView::CommandState(uint32_t id, bool* enabled, bool* checked) {
  *checked = false;
  QTreeWidgetItem* item = currentItem();
  switch (id) {
    case 34009: case 34010: case 34011: case 34012:
      *enabled = RadixEnabled();
      // The four ids map to radix codes 1 to 4: 34011 - 34008 = 3, which is ticked when the flags
      // hold 3 << 20. Code 0 ticks none of them.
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
      // The address can be asked only of an engine item, so a temporary one is made on a copy of
      // the flags, leaving the record unchanged, and freed before returning.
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

// True means the id belongs to this view, even if nothing could be done for lack of a current
// item.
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
      // The request borrows the buffer of full, which must stay alive and unchanged until the
      // operation has run.
      r.text = full.c_str();
      e.VarEngineGetAddress(n, flags, &r.address);
      const uint32_t size = e.VarEngineGetCount(n);
      // The end is inclusive: offset 0x100 with size 4 ends at 0x103. Size 0 gives a one-address
      // range instead of an end before the start.
      r.rangeEnd = size ? r.address.offset + size - 1 : r.address.offset;
      e.VarEngineFreeItem(n);
      VarRunOp(VarOps().bookmarkSet, &r);
      return true;
    }
    default: return false;
  }
}

QString VarMenuRowText(const VarMenuRow& row) {
  if (row.english && kzui::ui_language() == kzui::Language::english) return QString::fromUtf8(row.english);
  return DebUiText(row.text);
}

QMenu* CVarMenuView::BuildMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // stack[n] is the menu that takes rows of level n. After a level 0 popup the stack holds two
  // menus, so level 1 rows land in the popup; the next level 0 row pops it again.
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
      QAction* a = at->addAction(VarMenuRowText(row));
      const uint32_t id = row.id;
      a->setData(id);
      bool enabled = true, checked = false;
      // States are computed once, here, so a menu is right only for the item current at build
      // time. Closing belongs to the frame and skips the check.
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
      // Separators are enabled actions by default and must not count, or a popup with nothing
      // usable would stay active.
      for (QAction* s : sub->actions()) any = any || (s->isEnabled() && !s->isSeparator());
      if (!any) a->setEnabled(false);
    }
  return menu;
}

void CVarFrame::ShowContextMenu(const QPoint& globalPos) {
  auto* view = dynamic_cast<CVarMenuView*>(View());
  if (!view) return CCmnFrame::ShowContextMenu(globalPos);
  // popup() returns at once, so the menu cannot be deleted after showing it; the previous one is
  // dropped when the next is needed.
  delete m_pLastMenu;
  m_pLastMenu = view->BuildMenu(this);
  m_pLastMenu->popup(globalPos);
}
