// kzdbgui/var_windows.h: the windows over the variable tree: the four watch
// windows (0x1006, 0x1011-0x1013), the locals window (0x1005) and the symbol
// window (0x1001), with the frame whose pop-up menu the view fills.
#pragma once

#include <QMenu>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzdbgui/frames.h"
#include "kzdbgui/var_view.h"
#include "kzdbgui/wnd_template.h"

inline constexpr uint32_t kSymWndKind = 0x1001, kLclWndKind = 0x1005;
inline constexpr uint32_t kWchWndKinds[4] = {0x1006, 0x1011, 0x1012, 0x1013};
// The watch window's number 1-4 of a kind (0 for another kind); the kind
// of a number.
int WatchNumberOfKind(uint32_t kind);
uint32_t WatchKindOfNumber(int number);

// One row of a pop-up menu: a command, a separator (id 0, no text) or the
// start of a popup (id 0 with a text; its rows follow one level deeper).
// english, when set, is the row's English text in place of the captions'
// pair of its Japanese one (the same Japanese word names other commands).
struct VarMenuRow {
  int level;
  uint32_t id;
  const char* text;
  const char* english = nullptr;
};
// The row's text in the user interface's language.
QString VarMenuRowText(const VarMenuRow& row);

// A view that answers its own pop-up menu's commands.
class CVarMenuView : public CVarView {
 public:
  using CVarView::CVarView;
  virtual const std::vector<VarMenuRow>& MenuRows() const = 0;
  // enabled/checked of a command; true when it was answered.
  virtual void CommandState(uint32_t id, bool* enabled, bool* checked);
  virtual bool OnCommand(uint32_t id);
  // The menu as it is shown now (the caller owns it).
  QMenu* BuildMenu(QWidget* parent);
  static bool CommandEnabled(uint32_t id);
};

// The frame of the variable windows: its pop-up menu is its view's.
class CVarFrame : public CCmnFrame {
 public:
  void ShowContextMenu(const QPoint& globalPos) override;
  QMenu* m_pLastMenu = nullptr;
};

// The core's command operations the windows run (the module installs
// them; unset ones do nothing).
struct DebCmdRequest;
struct VarWindowOps {
  std::function<int(const DebCmdRequest*)> addWatch, watchAddItem, watchDeleteSelected, watchDeleteAll;
  std::function<int(const DebCmdRequest*)> editProperty, bookmarkSet, breakSheet;
};
VarWindowOps& VarOps();
int VarRunOp(const std::function<int(const DebCmdRequest*)>& op, const DebCmdRequest* request);

// ---- Watch windows ----

class CWchView;
class CWchDoc : public CCmnDoc {
 public:
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  CWchView* GetView() const;
  // The saved lines the window was opened with, restored by the view.
  std::vector<std::string> m_restore;
};

class CWchView : public CVarMenuView {
 public:
  explicit CWchView(CWchDoc* doc);
  const std::vector<VarMenuRow>& MenuRows() const override;
  void CommandState(uint32_t id, bool* enabled, bool* checked) override;
  bool OnCommand(uint32_t id) override;
  // Restores saved lines (parsed from their ends).
  void RestoreLines(const std::vector<std::string>& lines);
  // A dropped text: 1 accepted, 0 refused.
  int DropText(const std::string& text);
  int Number() const;

 protected:
  void OnDeleteKey() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// ---- Locals window ----

class CLclView;
class CLclDoc : public CCmnDoc {
 public:
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  CLclView* GetView() const;
};

class CLclView : public CVarMenuView {
 public:
  explicit CLclView(CLclDoc* doc);
  const std::vector<VarMenuRow>& MenuRows() const override;
  void Rebuild();
  void FillLocals();
};

// ---- Symbol window ----

struct SymUnitEntry {
  QTreeWidgetItem* item = nullptr;
  int32_t unit = -1;
  std::vector<QTreeWidgetItem*> classes, symbols;
};

class CSymView;
class CSymDoc : public CCmnDoc {
 public:
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  CSymView* GetView() const;
};

class CSymView : public CVarMenuView {
 public:
  explicit CSymView(CSymDoc* doc);
  ~CSymView() override;
  const std::vector<VarMenuRow>& MenuRows() const override;
  void CommandState(uint32_t id, bool* enabled, bool* checked) override;
  bool OnCommand(uint32_t id) override;
  void RebuildTree();
  void RefreshAll(int load);
  int ExpandItem(QTreeWidgetItem* item);
  void OnItemExpanding(QTreeWidgetItem* item) override;
  void OnItemExpanded(QTreeWidgetItem*) override {}
  int LoadUnit(QTreeWidgetItem* item, int load);
  void SortChildren(QTreeWidgetItem* parent);
  int CompareItems(QTreeWidgetItem* a, QTreeWidgetItem* b, bool* duplicate) const;
  void ReTextItems();
  // The expression of a symbol with its unit as qualifier.
  std::string QualifiedExpr(QTreeWidgetItem* item) const;
  void JumpToDefinition(QTreeWidgetItem* item);
  void OnAddWatch();

  uint32_t m_nUnits = 0;
  int m_bSortNeeded = 0;
  QTreeWidgetItem* m_hGlobal = nullptr;
  std::vector<SymUnitEntry*> m_pending;
  std::vector<int32_t> m_unitIndex;

 protected:
  void OnDeleteKey() override;

 private:
  QTreeWidgetItem* insertSym(QTreeWidgetItem* parent, CVarTreeItem* record, bool children);
  void imageOf(QTreeWidgetItem* item);
  void setKind(QTreeWidgetItem* item, uint32_t kind);
  uint32_t symKind(QTreeWidgetItem* item) const { return GetItemFlags(item) & kVarItemSymKindMask; }
  bool tooMany(uint32_t count);
  void addUnits(QTreeWidgetItem* root);
  void addSymbols(QTreeWidgetItem* parent);
  void addClasses(QTreeWidgetItem* parent);
  void addClassMembers(QTreeWidgetItem* parent);
  void addFunctionScope(QTreeWidgetItem* parent);
  void addTypeMembers(QTreeWidgetItem* parent);
  bool globalExpandRule(const VarSymbol& s) const;
  SymUnitEntry* entryOf(int32_t unit) const;
  void freePending();
};

DebWndClasses WchWndClasses(uint32_t kind);
DebWndClasses LclWndClasses();
DebWndClasses SymWndClasses();

