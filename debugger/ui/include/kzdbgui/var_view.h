// kzdbgui/var_view.h: the variable tree under the watch, locals and symbol
// windows. Every tree item carries a CVarTreeItem: an expression (or a
// symbol) and the state of its last evaluation. Values come from the
// variable engine (TheVarEngine()) through temporary engine items; only
// what can be seen is evaluated, the children of collapsed items turn stale
// and are evaluated again when they are shown.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/var_engine_api.h"

class CCmnDoc;

// Flag word of an item: symbol kind 0-11, item kind 16-19, radix code
// 20-23, size index 24-27, mode 28-29, valid value 31.
enum : uint32_t {
  kVarItemSymKindMask = 0xFFF,
  kVarItemKindMask = 0xF0000,
  kVarItemRadixMask = 0xF00000,
  kVarItemSizeMask = 0xF000000,
  kVarItemModeMask = 0x30000000,
  kVarItemModeC = 0x10000000,
  kVarItemModeAsm = 0x20000000,
  kVarItemValid = 0x80000000,
};
enum : uint32_t {
  kVarKindNew = 0, kVarKindArray = 0x10000, kVarKindStruct = 0x20000, kVarKindScalar = 0x30000,
  kVarKindPointer = 0x40000, kVarKindEnum = 0x50000, kVarKindOther = 0x60000, kVarKindAsm = 0x70000,
  kVarKindStale = 0x80000, kVarKindLabel = 0x90000,
};
using VarItemFlags = uint32_t;

class CVarTreeItem {
 public:
  // The display name is the expression with every part demangled.
  CVarTreeItem(VarItemFlags flags, const std::string& expression, uint32_t reserved);
  // A symbol-window record (owned; may be null).
  CVarTreeItem(VarItemFlags flags, VarSymbol* symbol);
  virtual ~CVarTreeItem() = default;

  std::string GetLabelName(int mangled) const { return mangled == 1 ? m_strExpr : m_strDisplay; }

  uint32_t m_nReserved = 0;
  VarItemFlags m_nFlags = 0;
  std::string m_strDisplay;
  std::string m_strExpr;
  std::unique_ptr<VarSymbol> m_pSymbol;
  std::string m_strSpare;
  QTreeWidgetItem* m_hItem = nullptr;
  enum : uint32_t { kPending = 1, kUserRange = 2 };
  uint32_t m_nState = 0;
  int32_t m_nTag = 1;
  std::string m_strType;
  uint32_t m_nCount = 0;
  int32_t m_nStart = -1, m_nEnd = -1;
  int32_t m_bRaw = 0;
  uint32_t m_nRaw = 0;
};

// The questions the tree asks: the large-array box (string 8351, OK or
// Cancel) and the element range dialog (2150). Tests put their answers in.
struct VarViewPrompts {
  std::function<bool(const std::string& text)> confirmLargeArray;
  std::function<bool(const std::string& text, uint32_t count, int32_t* start, int32_t* end)> elementRange;
  // The value edit dialog (2144): the name; the value text in and out.
  std::function<bool(const std::string& name, std::string* value)> editValue;
  // A Yes/No question (strings 8356, 8357).
  std::function<bool(const std::string& text)> askYesNo;
};
VarViewPrompts& VarPrompts();

class CVarView : public QTreeWidget {
 public:
  // windowType 0: the symbol window; 1: a variable window.
  CVarView(CCmnDoc* doc, int windowType, int imageFlag);
  ~CVarView() override;

  virtual QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, CVarTreeItem* record);
  virtual void ExpandChild(QTreeWidgetItem*) {}
  QTreeWidgetItem* AddVariable(const std::string& expression, QTreeWidgetItem* parent, int mode, int sizeIndex,
                               int radixCode, int32_t tag, int32_t start, int32_t end);
  void RefreshAll();
  void RefreshMonitored();
  QTreeWidgetItem* RefreshItem(QTreeWidgetItem* item);
  void RefreshItemText(QTreeWidgetItem* item);
  int EvaluateItem(QTreeWidgetItem* item, std::string* label);
  QTreeWidgetItem* MarkStale(QTreeWidgetItem* item);
  void DeleteSelectedTop();
  void DeleteTopByExpr(const std::string& text);
  void DeleteAll();
  // Bounded: at most size - 1 bytes and the terminator.
  int GetSelectedExpr(char* buffer, size_t size);
  int HasSelection() const { return currentItem() ? 1 : 0; }
  int HasItems() const { return topLevelItemCount() ? 1 : 0; }
  VarItemFlags GetItemFlags(QTreeWidgetItem* item) const;
  VarSymbol* GetItemSymbol(QTreeWidgetItem* item) const;
  std::string GetItemExpr(QTreeWidgetItem* item) const;
  std::string GetItemValueText(QTreeWidgetItem* item) const;
  void BuildFullExpr(QTreeWidgetItem* item, std::string* out) const;
  int SetItemValue(QTreeWidgetItem* item, const std::string& text);
  void SaveList(std::vector<std::string>* lines) const;
  int32_t GetSelectedTopTag() const;
  void SetSelectedTopTag(int32_t tag);
  void DumpToCmdWindow();
  std::vector<std::string> DumpLines() const;
  void ApplyFont();
  int FindText(const std::string& text, int forward, int matchCase);

  // Commands of the tree (radix 1-4, element range, edit).
  void OnRadix(int code);
  void OnElementRange();
  void OnEditValue();
  int HasValue(QTreeWidgetItem* item) const { return item && (GetItemFlags(item) & kVarItemValid) ? 1 : 0; }
  int CanAddWatch() const;
  int CanShowProperties() const;
  // The properties command's answer of the variable windows (the variable
  // page) and of the symbol window (load module, module or symbol page):
  // 1 when a sheet was shown.
  int ShowProperties();
  int ShowSymbolProperties();
  // From a symbol-window item up to its compile unit: 1, or 0 when the
  // walk leaves the tree.
  struct SymbolContext {
    std::string module, unit, members;
    uint32_t address = 0;
    uint16_t symClass = 255;
  };
  int GetSymbolContext(QTreeWidgetItem* item, SymbolContext* out) const;
  // The texts joined with one backslash, empty parts left out.
  static std::string JoinSymbolPath(const std::string& module, const std::string& middle, const std::string& name);
  bool RadixEnabled() const;

  // The items as the dump lists them (expanded ones descended into).
  std::vector<QTreeWidgetItem*> VisibleItems() const;
  static CVarTreeItem* Record(QTreeWidgetItem* item);
  QTreeWidgetItem* TopOf(QTreeWidgetItem* item) const;
  bool ShowsButton(QTreeWidgetItem* item) const;
  void SetButton(QTreeWidgetItem* item, bool on);
  // The image index of an item, -1 without images.
  int ImageOf(QTreeWidgetItem* item) const;
  void SetImages(QTreeWidgetItem* item);
  // An image by index (-1: none).
  void SetImageIndex(QTreeWidgetItem* item, int image);
  virtual void OnItemExpanding(QTreeWidgetItem* item);
  virtual void OnItemExpanded(QTreeWidgetItem* item);
  // Expands or collapses as the user would (notifications run).
  void UserExpand(QTreeWidgetItem* item, bool expand);

  int m_nWindowType = 1;
  std::string m_strLabelText;
  int m_bImages = 0;
  int m_nMangled = 0;
  CCmnDoc* m_pDoc = nullptr;
  // The bitmap's images (empty: no image list).
  std::vector<QIcon> m_images;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  virtual void OnDeleteKey() {}
  int BuildMembers(int engineItem, QTreeWidgetItem* item);
  int BuildElements(int engineItem, QTreeWidgetItem* item);
  int BuildPointerChildren(int engineItem, QTreeWidgetItem* item);
  void RefreshExpanded(QTreeWidgetItem* item);
  void RefreshChildren(QTreeWidgetItem* item);
  void ClearChildren(QTreeWidgetItem* item);
  void SetExpandedQuiet(QTreeWidgetItem* item, bool expanded);
  bool ExpandedOnce(QTreeWidgetItem* item) const;
  void SetExpandedOnce(QTreeWidgetItem* item, bool on);
  bool quiet_ = false;
};

// The monitoring images of the watch windows (bitmap 2416) and the symbol
// window's 24 (bitmap 2411), drawn.
std::vector<QIcon> VarWatchImages();
std::vector<QIcon> VarSymbolImages();
