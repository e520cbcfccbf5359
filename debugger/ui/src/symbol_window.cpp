// The symbol window: the load module, its units, global symbols and
// classes as a tree opened lazily; units whose debug information is not
// loaded stay pending until they are expanded.
#include <QApplication>

#include <algorithm>
#include <strings.h>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/var_engine.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace {

// One of these codes sits in a record's m_nFlags under kVarItemSymKindMask. They are whole values,
// not independent bits: kSymClasses (48) equals kSymGlobals (16) plus kSymUnit (32), so a kind
// must be compared with == and not tested with a single &.
enum : uint32_t {
  kSymRoot = 1, kSymGlobals = 16, kSymUnit = 32, kSymClasses = 48, kSymFunction = 256, kSymVariable = 512,
  kSymMember2 = 768, kSymMember3 = 1024, kSymClassMember = 1280, kSymClass = 1536, kSymPending = 1792,
  kSymPendingClass = 2048, kSymUnitPending = 2304, kSymUnitFailed = 2560,
};

// The fallback keeps a label or prompt readable when the string table gives nothing for the id.
std::string symWndText(uint32_t id, const char* fallback) {
  const std::string s = CoreString(id);
  return s.empty() ? fallback : s;
}

// Both separators count, so "C:\out/app.exe" gives "app.exe". A path ending in a separator gives
// an empty name, and insertSym then refuses the row.
std::string symFileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names compared without regard to case (bytes above 0x7F as they are).
int symCompareNames(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

}  // namespace

// ---- CSymDoc -----------------------------------------------------------------------------

int CSymDoc::Update(DebWndRequest* r) {
  // The view may be null here; the request still counts as handled and returns 1.
  CSymView* v = GetView();
  // A null request is treated like code 0, a refresh that loads no further units. Code 6 throws
  // the tree away and builds it again.
  const uint32_t code = r ? r->nCode : 0;
  if (code == 0) {
    if (v) v->RefreshAll(0);
    return 1;
  }
  if (code == 6) {
    if (v) v->RebuildTree();
    return 1;
  }
  return 0;
}

int CSymDoc::Execute(DebWndRequest* r) {
  CSymView* v = GetView();
  if (!r || r->nCode != 6) return 0;
  // The choice goes to the debugger settings as well as to this document. A null pszText is taken
  // as an empty face name in both places.
  if (CDebCore* core = GetDebCore()) core->debSetting.SetWndFont(GetKind(), int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
  m_nFontSize = int32_t(r->nValue2);
  m_szFontFace = r->pszText ? r->pszText : "";
  // The new size and face are stored and the held font dropped before the view is asked to apply
  // the font.
  m_font.reset();
  if (v) {
    v->ApplyFont();
    v->viewport()->update();
  }
  return 1;
}

int CSymDoc::Query(DebWndRequest* r) {
  CSymView* v = GetView();
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 2: {
      if (!r->pszText || !v->currentItem()) return 0;
      // At most 2048 bytes of UTF-8 plus the terminator are written, so the caller's buffer has to
      // hold 2049 bytes.
      const std::string text = v->currentItem()->text(0).toUtf8().toStdString().substr(0, 2048);
      std::memcpy(r->pszText, text.c_str(), text.size() + 1);
      return 1;
    }
    case 11: return v->HasSelection();
    case 12: return v->ShowSymbolProperties();
    case 18: v->DumpToCmdWindow(); return 1;
    default: return 0;
  }
}

// Returns the first attached widget that is a CSymView, or null when there is none; callers test
// for that.
CSymView* CSymDoc::GetView() const {
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CSymView*>(w)) return v;
  return nullptr;
}

// ---- CSymView ----------------------------------------------------------------------------

CSymView::CSymView(CSymDoc* doc) : CVarMenuView(doc, 0, 1) {
  ApplyFont();
  m_images = VarSymbolImages();
  RebuildTree();
}

CSymView::~CSymView() { freePending(); }

// Frees the bookkeeping entries and not the tree items they point to. The index goes with them,
// because its numbers are positions in m_pending.
void CSymView::freePending() {
  for (SymUnitEntry* e : m_pending) delete e;
  m_pending.clear();
  m_unitIndex.clear();
}

const std::vector<VarMenuRow>& CSymView::MenuRows() const {
  static const std::vector<VarMenuRow> kRows = {
      {0, 34002, "ｼﾞｬﾝﾌﾟ"},
      {0, 0, nullptr},
      {0, 35437, "ｳｫｯﾁ..."},
      {0, 35561, "ﾌﾞﾚｰｸ..."},
      {0, 35320, "ﾌﾟﾛﾊﾟﾃｨ..."},
      {0, 0, nullptr},
      {0, 34038, "ﾏﾝｸﾞﾙ名"},
      {0, 0, nullptr},
      {0, 34041, "最新の情報に更新"},
      {0, 0, nullptr},
      {0, kCmdFrameClose, "閉じる"},
  };
  return kRows;
}

void CSymView::CommandState(uint32_t id, bool* enabled, bool* checked) {
  *checked = false;
  QTreeWidgetItem* item = currentItem();
  switch (id) {
    case 34002: {
      // The globals row is recognised by its label text. Other rows can jump when their symbol has
      // an address, or when they are pending, since JumpToDefinition loads the unit first and
      // checks the address afterwards.
      const VarSymbol* s = GetItemSymbol(item);
      *enabled = item && item->text(0).toUtf8().toStdString() != m_strLabelText &&
                 (DebVarEngine::VarEngineIsAddressable(s) || symKind(item) == kSymPending);
      return;
    }
    case 34038:
      *enabled = TheVarEngine().LanguageCode() == 7;
      *checked = *enabled && m_nMangled == 1;
      return;
    // A refresh has work to do only while units are pending or the globals lost their order
    // through a load.
    case 34041: *enabled = !m_pending.empty() || m_bSortNeeded; return;
    case 35561: *enabled = true; return;
    default: CVarMenuView::CommandState(id, enabled, checked);
  }
}

bool CSymView::OnCommand(uint32_t id) {
  switch (id) {
    case 34002: JumpToDefinition(currentItem()); return true;
    case 35437: OnAddWatch(); return true;
    case 35561: {
      QTreeWidgetItem* item = currentItem();
      DebCmdRequest r;
      std::string expr;
      if (item) {
        // A pending symbol is resolved first, so that the address test below sees the loaded
        // symbol and not the placeholder.
        if (symKind(item) == kSymPending || symKind(item) == kSymPendingClass) LoadUnit(item, 1);
        uint64_t at = 0;
        expr = QualifiedExpr(item);
        // The expression is handed over only if the symbol has an address and the evaluation
        // returns 0. Otherwise r.flags stays unset and the break sheet is run with a null request.
        if (DebVarEngine::VarEngineIsAddressable(GetItemSymbol(item)) && CVarEngine::EvalAddress(expr.c_str(), &at) == 0) {
          r.flags = DebCmdRequest::kText;
          // r.text points into expr, so expr must live until VarRunOp has returned; that is why it
          // is declared beside r.
          r.text = expr.c_str();
        }
        TheVarEngine().VarEngineClearErrors();
      }
      VarRunOp(VarOps().breakSheet, r.flags ? &r : nullptr);
      return true;
    }
    case 34038:
      if (TheVarEngine().LanguageCode() != 7) return true;
      // Switching between raw and readable names relabels the existing items, so expanded branches
      // and loaded units are kept.
      m_nMangled = m_nMangled == 1 ? 0 : 1;
      ReTextItems();
      return true;
    case 34041: RefreshAll(0); return true;
    default: return CVarMenuView::OnCommand(id);
  }
}

// Replaces the kind and leaves the other flag bits alone. The image follows at once because it is
// derived from the kind.
void CSymView::setKind(QTreeWidgetItem* item, uint32_t kind) {
  if (CVarTreeItem* r = Record(item)) r->m_nFlags = (r->m_nFlags & ~kVarItemSymKindMask) | kind;
  imageOf(item);
}

void CSymView::imageOf(QTreeWidgetItem* item) {
  CVarTreeItem* r = Record(item);
  if (!r) return;
  int image = -1;
  switch (r->m_nFlags & kVarItemSymKindMask) {
    case kSymRoot: image = 0; break;
    case kSymGlobals: image = 3; break;
    case kSymUnit: image = 1; break;
    case kSymClasses: image = 5; break;
    case kSymPending: image = 16; break;
    case kSymPendingClass: image = 17; break;
    case kSymUnitPending: image = 18; break;
    case kSymUnitFailed: image = 20; break;
    // The remaining kinds take their image from the symbol; without a symbol the image stays -1.
    default:
      if (const VarSymbol* s = r->m_pSymbol.get()) {
        switch (s->symClass) {
          case 0: image = 7; break;
          case 2: image = 14; break;
          case 4: {
            static const int kTag[5] = {12, 13, 11, 10, 15};
            // Tag kinds from 4 upwards share the last entry: tagKind 1 gives image 13, while 4 and
            // 9 both give 15.
            image = kTag[s->tagKind <= 4 ? s->tagKind : 4];
            break;
          }
          case 5: image = s->storage >= 4 && s->storage <= 6 ? 7 : 9; break;
          default: image = 8;
        }
      }
  }
  SetImageIndex(item, image);
}

// Takes ownership of the record: on an empty label or a failed AddItem it is deleted and null
// returned, so callers must not touch the record afterwards. The children argument only decides
// whether the row gets an expand button; the children themselves come with ExpandItem.
QTreeWidgetItem* CSymView::insertSym(QTreeWidgetItem* parent, CVarTreeItem* record, bool children) {
  std::string label = m_nMangled == 1 ? record->m_strExpr : CVarEngine::VarEngineStripScope(record->m_strDisplay);
  if (label.empty()) {
    delete record;
    return nullptr;
  }
  const std::string saved = record->m_strDisplay;
  // AddItem is given the record with the visible label as its display text. The full text is put
  // back afterwards, because ReTextItems needs it to switch between the two name forms.
  record->m_strDisplay = label;
  QTreeWidgetItem* item = AddItem(parent, record);
  record->m_strDisplay = saved;
  if (!item) {
    delete record;
    return nullptr;
  }
  item->setText(0, QString::fromUtf8(label.c_str()));
  record->m_hItem = item;
  SetButton(item, children);
  imageOf(item);
  return item;
}

void CSymView::RebuildTree() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_nUnits = 0;
  m_bSortNeeded = 0;
  m_hGlobal = nullptr;
  // The pending entries and m_hGlobal refer to tree items, so they are cleared together with the
  // tree. Left behind, they would point at deleted items.
  freePending();
  DeleteAll();
  DebVarEngine& e = TheVarEngine();
  if (e.Loaded()) {
    const std::string path = e.GetLoadModuleName();
    if (!path.empty()) {
      // Only the root row is made here; its children follow when it is expanded. With no module
      // loaded, or no module name, the tree stays empty.
      auto* root = new CVarTreeItem(kSymRoot, nullptr);
      root->m_strExpr = root->m_strDisplay = symFileNamePart(path);
      insertSym(nullptr, root, true);
    }
  }
  QApplication::restoreOverrideCursor();
}

// Returns true when the expansion should be dropped, that is when the user says no. A count of
// 9999 passes without a question, 10000 asks.
bool CSymView::tooMany(uint32_t count) {
  if (count < 10000) return false;
  const std::string q = symWndText(8357, "表示しようとする数が多すぎます。表示に時間がかかりますがよろしいですか？");
  const VarViewPrompts& p = VarPrompts();
  const bool yes = p.askYesNo ? p.askYesNo(q)
                              : kzui::message_box(QString::fromUtf8(q.c_str()), QString(), kzui::kMbYesNo, this) ==
                                    kzui::kIdYes;
  return !yes;
}

// Goes from a unit number through m_unitIndex to its entry in m_pending. Null means the number is
// out of range or the unit has no pending entry.
SymUnitEntry* CSymView::entryOf(int32_t unit) const {
  if (unit < 0 || size_t(unit) >= m_unitIndex.size() || m_unitIndex[size_t(unit)] < 0) return nullptr;
  return m_pending[size_t(m_unitIndex[size_t(unit)])];
}

void CSymView::addUnits(QTreeWidgetItem* root) {
  DebVarEngine& e = TheVarEngine();
  // Needs m_nUnits, which ExpandItem sets just before. Each slot starts at -1, meaning no pending
  // entry for that unit.
  m_unitIndex.assign(m_nUnits, -1);
  std::string name;
  for (int32_t u = 0; e.VarEngineGetUnitName(u, &name); ++u) {
    const int state = e.GetUnitState(u);
    const uint32_t kind = state == 0 ? kSymUnitPending : state == 2 ? kSymUnitFailed : kSymUnit;
    auto* r = new CVarTreeItem(kind, nullptr);
    r->m_strExpr = r->m_strDisplay = name;
    QTreeWidgetItem* item = insertSym(root, r, e.GetUnitEntryCount(u) != 0 && kind != kSymUnitFailed);
    // Loaded units need no entry. Failed units do get one, so entryOf can still find them for
    // symbols that belong to them.
    if (!item || kind == kSymUnit) continue;
    auto* entry = new SymUnitEntry;
    entry->item = item;
    entry->unit = u;
    m_pending.push_back(entry);
    if (size_t(u) < m_unitIndex.size()) m_unitIndex[size_t(u)] = int32_t(m_pending.size() - 1);
  }
}

// Decides whether a variable can be opened: it needs members and a typeDetail below 128. With
// structFlag set it also has to be symClass 4 with baseType 14.
bool CSymView::globalExpandRule(const VarSymbol& s) const {
  if (!s.hasMembers) return false;
  if (s.typeDetail >= 128) return false;
  if (s.structFlag && !(s.symClass == 4 && s.baseType == 14)) return false;
  return true;
}

void CSymView::addSymbols(QTreeWidgetItem* parent) {
  DebVarEngine& e = TheVarEngine();
  const bool global = parent == m_hGlobal;
  // Under a unit row the record's expression is the unit name, which limits the enumeration to
  // that unit; the globals row passes no name.
  const std::string unit = global ? std::string() : Record(parent)->m_strExpr;
  uint32_t cookie = 0;
  VarSymbol s;
  while (e.VarEngineEnumSymbols(&cookie, unit.c_str(), &s)) {
    // An entry of 0 marks a symbol that still needs its unit's debug information. Its row is noted
    // in the unit's pending entry so that LoadUnit can later turn it into a variable or a
    // function, or remove it.
    if (s.entry == 0) {
      QTreeWidgetItem* item = insertSym(parent, new CVarTreeItem(kSymPending, new VarSymbol(s)), true);
      if (SymUnitEntry* entry = entryOf(s.unit); entry && item) entry->symbols.push_back(item);
    } else if (s.symClass != 0) {
      // Functions whose demangled name contains "::" are left out of this list; LoadUnit applies
      // the same test to pending rows.
      insertSym(parent, new CVarTreeItem(kSymVariable, new VarSymbol(s)), global && globalExpandRule(s));
    } else if (e.VarEngineDemangle(s.name.c_str(), 0).find("::") == std::string::npos) {
      insertSym(parent, new CVarTreeItem(kSymFunction, new VarSymbol(s)), true);
    }
  }
}

void CSymView::addClasses(QTreeWidgetItem* parent) {
  DebVarEngine& e = TheVarEngine();
  uint32_t cookie = 0;
  VarSymbol s;
  while (e.VarEngineNextClass(&cookie, &s)) {
    if (s.entry == 0) {
      QTreeWidgetItem* item = insertSym(parent, new CVarTreeItem(kSymPendingClass, new VarSymbol(s)), s.hasMembers);
      // Pending classes are kept apart from pending symbols because LoadUnit changes their kind
      // without resolving them again.
      if (SymUnitEntry* entry = entryOf(s.unit); entry && item) entry->classes.push_back(item);
      continue;
    }
    if (s.tagKind == 4 || DebVarEngine::VarEngineIsInternalName(&s)) continue;
    insertSym(parent, new CVarTreeItem(kSymClass, new VarSymbol(s)), s.hasMembers);
  }
}

void CSymView::addClassMembers(QTreeWidgetItem* parent) {
  DebVarEngine& e = TheVarEngine();
  const VarSymbol* of = GetItemSymbol(parent);
  if (!of) return;
  std::string className = of->name;
  // A class row lists its own members. A member row lists those of its type, so typeText becomes
  // the class name; with typeDetail of 128 or more, or no type text, nothing is added.
  if (symKind(parent) == kSymClassMember) {
    if (of->typeDetail >= 128 || of->typeText.empty()) return;
    className = of->typeText;
  }
  uint32_t cookie = 0;
  VarSymbol s;
  while (e.VarEngineNextClassMember(&cookie, className.c_str(), &s)) {
    // The owner is set before the symbol is copied into the record, so the row keeps the class it
    // was listed under.
    s.owner = className;
    if (DebVarEngine::VarEngineIsInternalName(&s)) continue;
    const bool tag = s.symClass == 4;
    const bool children = s.hasMembers && (tag || s.typeDetail < 128);
    insertSym(parent, new CVarTreeItem(tag ? kSymClass : kSymClassMember, new VarSymbol(s)), children);
  }
}

void CSymView::addFunctionScope(QTreeWidgetItem* parent) {
  DebVarEngine& e = TheVarEngine();
  const VarSymbol* f = GetItemSymbol(parent);
  if (!f) return;
  std::string unit;
  // The row above the function is either the globals node, which gives no unit, or a unit whose
  // name narrows the lookup.
  if (parent->parent() != m_hGlobal && parent->parent()) unit = Record(parent->parent())->m_strExpr;
  uint32_t cookie = 0;
  VarSymbol s;
  while (e.VarEngineNextFunctionSymbol(&cookie, f->name.c_str(), unit.c_str(), &s))
    insertSym(parent, new CVarTreeItem(kSymVariable, new VarSymbol(s)), globalExpandRule(s));
}

void CSymView::addTypeMembers(QTreeWidgetItem* parent) {
  DebVarEngine& e = TheVarEngine();
  const VarSymbol* of = GetItemSymbol(parent);
  if (!of) return;
  uint32_t cookie = 0;
  VarSymbol s;
  while (e.VarEngineNextTypeMember(&cookie, *of, &s)) {
    // Functions with an address, internal names, symClass 6 and baseType 255 are skipped. Tags get
    // through only with tagKind 3 and members of their own.
    if (DebVarEngine::VarEngineIsAddressable(&s) && s.symClass == 0) continue;
    if (DebVarEngine::VarEngineIsInternalName(&s) || s.symClass == 6 || s.baseType == 255) continue;
    if (s.symClass == 4 && (s.tagKind != 3 || !s.hasMembers)) continue;
    insertSym(parent, new CVarTreeItem(kSymVariable, new VarSymbol(s)), globalExpandRule(s));
  }
}

// Fills one level below the item, chosen by its kind. A result of 0 means refused or failed, and
// OnItemExpanding then leaves the expand button as it is; 1 with no children makes it remove the
// button.
int CSymView::ExpandItem(QTreeWidgetItem* item) {
  DebVarEngine& e = TheVarEngine();
  switch (symKind(item)) {
    case kSymRoot: {
      // The count is stored before the question and before addUnits, which sizes its index from
      // it.
      m_nUnits = e.GetUnitCount();
      if (tooMany(m_nUnits)) return 0;
      if (e.LanguageCode() == 7) {
        auto* r = new CVarTreeItem(kSymClasses, nullptr);
        r->m_strExpr = r->m_strDisplay = symWndText(9207, "ｸﾗｽ情報");
        insertSym(item, r, e.GetClassCount() != 0);
      }
      auto* g = new CVarTreeItem(kSymGlobals, nullptr);
      g->m_strExpr = g->m_strDisplay = m_strLabelText;
      m_hGlobal = insertSym(item, g, e.GetGlobalCount() != 0);
      addUnits(item);
      return 1;
    }
    case kSymGlobals:
      if (tooMany(e.GetGlobalCount())) return 0;
      addSymbols(item);
      SortChildren(item);
      return 1;
    case kSymUnit: addSymbols(item); SortChildren(item); return 1;
    case kSymClasses:
      if (tooMany(e.GetClassCount())) return 0;
      addClasses(item);
      SortChildren(item);
      return 1;
    case kSymFunction: addFunctionScope(item); SortChildren(item); return 1;
    case kSymVariable: addTypeMembers(item); SortChildren(item); return 1;
    case kSymMember2: case kSymMember3: addTypeMembers(item); return 1;
    case kSymClassMember: case kSymClass: addClassMembers(item); SortChildren(item); return 1;
    case kSymPending: case kSymPendingClass: case kSymUnitPending:
      // Once loaded, the row has a new kind and is expanded again under that kind. The kind checks
      // keep the recursion from looping on a row that is still pending.
      if (LoadUnit(item, 1) > 0 && symKind(item) != kSymPending && symKind(item) != kSymPendingClass &&
          symKind(item) != kSymUnitPending)
        return ExpandItem(item);
      return 1;
    case kSymUnitFailed: return 0;
    default: return 1;
  }
}

void CSymView::OnItemExpanding(QTreeWidgetItem* item) {
  if (ExpandedOnce(item)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Rows that already have children are not filled a second time.
  const int r = item->childCount() == 0 ? ExpandItem(item) : 1;
  QApplication::restoreOverrideCursor();
  if (r != 0 && item->childCount() == 0) SetButton(item, false);
  if (item->childCount() > 0) SetExpandedQuiet(item, true);
  TheVarEngine().VarEngineClearErrors();
}

// Brings the pending rows of one unit up to date and returns 1 only when the unit has just become
// loaded. With load at 0 it does not ask the engine to load, but picks up a state that changed
// elsewhere. A unit row is found by its item, a symbol row by the unit number in its symbol; an
// item without a pending entry gives 0.
int CSymView::LoadUnit(QTreeWidgetItem* item, int load) {
  DebVarEngine& e = TheVarEngine();
  SymUnitEntry* entry = nullptr;
  if (symKind(item) == kSymUnitPending) {
    for (SymUnitEntry* p : m_pending)
      if (p->item == item) entry = p;
  } else if (const VarSymbol* s = GetItemSymbol(item)) {
    entry = entryOf(s->unit);
  }
  if (!entry) return 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int code = 0;
  if (load) code = e.LoadUnitInfo(entry->unit);
  const int state = e.GetUnitState(entry->unit);
  QApplication::restoreOverrideCursor();
  // A failed unit keeps its pending entry and loses its expand button, while the symbol rows that
  // refer to it stay as they are.
  if (state == 2) {
    if (symKind(entry->item) != kSymUnitFailed) setKind(entry->item, kSymUnitFailed);
    SetButton(entry->item, false);
    return 0;
  }
  if (state != 1) {
    if (code > 0) ErrorsShow();
    return 0;
  }
  for (QTreeWidgetItem* p : entry->symbols) {
    VarSymbol s;
    const VarSymbol* old = GetItemSymbol(p);
    // Symbols the loaded unit cannot resolve lose their row. The others get the full symbol in
    // place of the placeholder before the new kind is set, because the image is read from it.
    if (!old || !e.ResolveSymbol(old->name.c_str(), entry->unit, &s)) {
      delete p;
      continue;
    }
    CVarTreeItem* r = Record(p);
    r->m_pSymbol.reset(new VarSymbol(s));
    if (s.symClass != 0) {
      setKind(p, kSymVariable);
      SetButton(p, globalExpandRule(s));
    } else if (e.VarEngineDemangle(s.name.c_str(), 0).find("::") != std::string::npos) {
      delete p;
    } else {
      setKind(p, kSymFunction);
      SetButton(p, true);
      // Functions sort ahead of the other rows, so a pending row that turns into a function may
      // now be in the wrong place. The sort is left to RefreshAll or SortChildren, so that a load
      // does not reorder the list on its own.
      if (p->parent() == m_hGlobal) m_bSortNeeded = 1;
    }
  }
  for (QTreeWidgetItem* c : entry->classes) {
    const VarSymbol* old = GetItemSymbol(c);
    if (old && old->tagKind != 4) setKind(c, kSymClass);
    else delete c;
  }
  setKind(entry->item, kSymUnit);
  SetButton(entry->item, e.GetUnitEntryCount(entry->unit) != 0);
  const auto at = std::find(m_pending.begin(), m_pending.end(), entry);
  // Erasing from m_pending moves later entries down by one, and m_unitIndex has to follow. With
  // entry 2 removed, its slot becomes -1 and slots holding 3 and 4 become 2 and 3.
  const int32_t index = int32_t(at - m_pending.begin());
  m_pending.erase(at);
  for (int32_t& i : m_unitIndex)
    if (i == index) i = -1;
    else if (i > index) --i;
  delete entry;
  return 1;
}

void CSymView::RefreshAll(int load) {
  // LoadUnit removes and deletes entries while this loop runs, so it walks a copy. Each pointer is
  // looked up in the live list before it is used.
  const std::vector<SymUnitEntry*> pending = m_pending;
  for (SymUnitEntry* p : pending)
    if (std::find(m_pending.begin(), m_pending.end(), p) != m_pending.end()) LoadUnit(p->item, load);
  if (m_bSortNeeded && m_hGlobal) SortChildren(m_hGlobal);
}

// Negative puts a first. Apart from class and member rows, functions come first, then tags, then
// the rest by name without regard to case. The duplicate flag is set only for equal visible names,
// and SortChildren uses it to drop rows.
int CSymView::CompareItems(QTreeWidgetItem* a, QTreeWidgetItem* b, bool* duplicate) const {
  const uint32_t ka = symKind(a), kb = symKind(b);
  const VarSymbol* sa = GetItemSymbol(a);
  const VarSymbol* sb = GetItemSymbol(b);
  const std::string na = a->text(0).toUtf8().toStdString(), nb = b->text(0).toUtf8().toStdString();
  auto sameSymbol = [&] {
    // Two rows are one symbol when both are resolved, have storage 2, the same class other than 3
    // and the same address, but different raw names.
    return sa && sb && sa->entry && sb->entry && sa->storage == 2 && sb->storage == 2 && sa->symClass == sb->symClass &&
           sa->symClass != 3 && sa->address == sb->address && sa->name != sb->name;
  };
  auto byName = [&] {
    const int c = symCompareNames(na, nb);
    if (c == 0 && sameSymbol()) *duplicate = true;
    return c;
  };
  if (ka == kSymClass || ka == kSymPendingClass) {
    if (kb != kSymClass && kb != kSymPendingClass) return -1;
    // Loaded and pending classes are mixed by name, so a class keeps its place when its unit is
    // loaded.
    return symCompareNames(CVarEngine::VarEngineStripScope(na), CVarEngine::VarEngineStripScope(nb));
  }
  if (ka == kSymFunction) {
    if (kb != kSymFunction) return -1;
    return byName();
  }
  if (ka == kSymClassMember) {
    if (kb == kSymClass) return 1;
    const bool fa = sa && sa->storage >= 4 && sa->storage <= 6, fb = sb && sb->storage >= 4 && sb->storage <= 6;
    if (fa && (!sb || sa->storage != sb->storage)) return -1;
    if (!fa && fb) return 1;
    return symCompareNames(na, nb);
  }
  const bool ta = sa && sa->symClass == 4, tb = sb && sb->symClass == 4;
  if (ta || tb) {
    if (ta && tb) return symCompareNames(CVarEngine::VarEngineStripScope(na), CVarEngine::VarEngineStripScope(nb));
    return ta ? -1 : 1;
  }
  if (kb == kSymFunction) return 1;
  return byName();
}

void CSymView::SortChildren(QTreeWidgetItem* parent) {
  if (!parent || parent->childCount() == 0) {
    if (parent == m_hGlobal) m_bSortNeeded = 0;
    return;
  }
  // The quiet flag covers taking out and putting back the children and restoring the expanded
  // state. The former value is put back, so a caller that had already set it is not disturbed.
  const bool was = quiet_;
  quiet_ = true;
  const bool expanded = parent->isExpanded();
  QList<QTreeWidgetItem*> children = parent->takeChildren();
  std::vector<QTreeWidgetItem*> v(children.begin(), children.end());
  // Rows that compare equal keep the order in which the engine listed them.
  std::stable_sort(v.begin(), v.end(), [&](QTreeWidgetItem* x, QTreeWidgetItem* y) {
    bool dup = false;
    return CompareItems(x, y, &dup) < 0;
  });
  // Of two neighbours that are one symbol under two raw texts the first goes.
  std::vector<QTreeWidgetItem*> kept;
  for (size_t i = 0; i < v.size(); ++i) {
    bool dup = false;
    // Only neighbours are compared, which is enough after sorting. For three rows of one symbol
    // the first two go and the third stays.
    if (i + 1 < v.size() && CompareItems(v[i], v[i + 1], &dup) == 0 && dup) {
      // The row must leave the pending lists before it is deleted, or a later LoadUnit would
      // follow a dead pointer.
      for (SymUnitEntry* p : m_pending) std::erase(p->symbols, v[i]), std::erase(p->classes, v[i]);
      delete v[i];
      continue;
    }
    kept.push_back(v[i]);
  }
  for (QTreeWidgetItem* c : kept) parent->addChild(c);
  parent->setExpanded(expanded);
  quiet_ = was;
  if (parent == m_hGlobal) m_bSortNeeded = 0;
}

void CSymView::ReTextItems() {
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    CVarTreeItem* r = Record(item);
    // Rows whose two texts are equal, such as the root and the units, keep their label.
    if (r && r->m_strExpr != r->m_strDisplay)
      item->setText(0, QString::fromUtf8(
                           (m_nMangled == 1 ? r->m_strExpr : CVarEngine::VarEngineStripScope(r->m_strDisplay)).c_str()));
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i));
}

// Builds the text the evaluator gets, for example unit "main.c" and symbol "count" give
// "main.c\count". Without a unit row above, the unit name comes from the symbol's unit number; if
// that gives nothing, the bare name is used. A row without a symbol gives an empty string.
std::string CSymView::QualifiedExpr(QTreeWidgetItem* item) const {
  const VarSymbol* s = GetItemSymbol(item);
  if (!s) return std::string();
  std::string unit;
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
    if (symKind(p) == kSymUnit) unit = Record(p)->m_strExpr;
  if (unit.empty()) TheVarEngine().VarEngineGetUnitName(s->unit, &unit);
  return unit.empty() ? s->name : unit + "\\" + s->name;
}

void CSymView::JumpToDefinition(QTreeWidgetItem* item) {
  if (!item) {
    TheVarEngine().VarEngineClearErrors();
    return;
  }
  LoadUnit(item, 1);
  const VarSymbol* s = GetItemSymbol(item);
  if (!DebVarEngine::VarEngineIsAddressable(s)) return;
  uint64_t at = 0;
  // The address is evaluated from the qualified text, so equal names in different units stay
  // distinct. A failed evaluation ends quietly with the errors cleared.
  if (CVarEngine::EvalAddress(QualifiedExpr(item).c_str(), &at) != 0) {
    TheVarEngine().VarEngineClearErrors();
    return;
  }
  DebWndRequest r;
  r.nCode = 3;
  r.addr.offset = uint32_t(at);
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(0x2000, &r);
}

void CSymView::OnAddWatch() {
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  LoadUnit(item, 1);
  const std::string expr = QualifiedExpr(item);
  DebCmdRequest r;
  r.flags = DebCmdRequest::kText;
  r.text = expr.c_str();
  // Rows without a symbol, such as a unit, have no expression; the watch operation is then run
  // with a null request.
  VarRunOp(VarOps().addWatch, expr.empty() ? nullptr : &r);
}

void CSymView::OnDeleteKey() {
  QTreeWidgetItem* item = currentItem();
  // The key acts only on the module row at the top. After a yes, the engine discards the debug
  // information; the tree is not changed here.
  if (!item || item != topLevelItem(0)) return;
  const std::string q = symWndText(8356, "ﾃﾞﾊﾞｯｸﾞ情報を削除しますか？");
  const VarViewPrompts& p = VarPrompts();
  const bool yes = p.askYesNo ? p.askYesNo(q)
                              : kzui::message_box(QString::fromUtf8(q.c_str()), QString(), kzui::kMbYesNo, this) ==
                                    kzui::kIdYes;
  if (yes) TheVarEngine().VarEngineDiscardDebugInfo();
}

// Supplies the factories for the window's document, frame and view. Document and frame must carry
// the same kind, which CSymDoc::Execute also uses to store the font setting.
DebWndClasses SymWndClasses() {
  DebWndClasses c;
  c.document = [] {
    auto* d = new CSymDoc;
    d->SetKind(kSymWndKind);
    return d;
  };
  c.frame = [] {
    auto* f = new CVarFrame;
    f->SetKind(kSymWndKind);
    return f;
  };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new CSymView(dynamic_cast<CSymDoc*>(d)); };
  return c;
}
