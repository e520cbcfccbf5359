// kzdbgui/wspage.h: the load-module page of the workspace bar: a tree of the
// loaded load module (its file at the root, the source files of its compile
// units below, the functions of each source file below them), read lazily
// at the first expansion of an item, sorted by name or by address, searched
// and dumped. The page reads the module through LoadModuleTables, whose
// engine implementation is the one place that calls the symbol tables and
// the variable engine.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/deb_pages.h"
#include "kzdbg/engine.h"

struct LmUnitInfo {
  std::string name;
  int kindByte = 0;        // selects the image of its source items
  bool hasDebugInfo = false;
  int loadState = 0;       // 0 not loaded, 1 loaded, 2 failed
  std::vector<std::string> sources;  // recorded paths, in order
};

struct LmFunctionInfo {
  std::string display;     // the demangled name
  std::string name;
  uint32_t address = 0;
  uint32_t word = 0;       // the symbol entry's storage word
  int source = -1;         // its source file's index in the unit, -1 unknown
};

// The symbol page's texts of a function.
struct LmSymbolTexts {
  std::string scope, name, storage, address;
};

class LoadModuleTables {
 public:
  virtual ~LoadModuleTables() = default;
  // The loaded module's path; empty when none is loaded.
  virtual std::string ModulePath() = 0;
  virtual int UnitCount() = 0;
  virtual bool Unit(int n, LmUnitInfo* out) = 0;
  // The unit's functions in its function list (its tables are read first).
  virtual std::vector<LmFunctionInfo> Functions(int unit) = 0;
  // The source file a recorded path resolves to; empty when none.
  virtual std::string FindSource(const std::string& path) = 0;
  // A function text ("unit\name" or "name") to its address: 1 or 0.
  virtual int FunctionAddress(const std::string& text, uint32_t* address) = 0;
  // A function text looked up as a symbol: 1 with the symbol page's texts,
  // 0 when it names none or a text cannot be made (errors cleared).
  virtual int FunctionSymbol(const std::string& text, LmSymbolTexts* out) = 0;
  // The engine's tables.
  static LoadModuleTables& Engine();
};

// What the page asks of the debugger's command side.
struct WsPageHooks {
  // Opens the code break dialog with the address text (may be empty).
  void (*breakDialog)(const std::string& address) = nullptr;
  // 1 when the command is enabled.
  int (*commandEnabled)(uint32_t id) = nullptr;
};
WsPageHooks& WsPageHooksOf();

class CDebLoadModulePage : public CDebWorkspacePage {
 public:
  enum Command : uint32_t {
    kOpen = 34047, kProperty = 34048, kJump = 34049, kBreak = 34050, kByName = 34051, kByAddress = 34052,
  };
  // tables: null for the engine's.
  explicit CDebLoadModulePage(LoadModuleTables* tables = nullptr);
  ~CDebLoadModulePage() override;

  int Update(DebWndRequest* hint) override;
  int GetId() const override { return 0; }
  int Execute(DebWndRequest* request) override;
  int CreatePage() override;
  void RemovePage() override;
  bool IsCreated() const override { return !tree_.isNull(); }
  void ActivatePage() override;
  bool HasFocus() const override;
  int Find(const std::string& text, bool forward, bool matchCase) override;
  int OnCommand(uint32_t id) override;

  // The tree's lines as request 18 writes them.
  std::vector<std::string> DumpLines() const;
  // The visible items in dump order.
  std::vector<QTreeWidgetItem*> VisibleItems() const;
  QTreeWidget* Tree() const { return tree_.data(); }
  // 1 when the command is enabled for the selected item, 2 when also checked.
  int CommandState(uint32_t id) const;
  // The popup menu of an image (0-3 source, 5 function, 4 none): its ids
  // (0 a separator).
  static std::vector<uint32_t> PopupOf(int image);
  // Open or jump on the selected item (double click, Enter): 1 when done.
  int OpenSelected();
  // The sort order of the settings (1 by name, 2 by address).
  static int SortMode();

  // Creates the page without a workspace bar (tests): the tree alone.
  void CreateDetached(QWidget* parent = nullptr);

 private:
  void rebuild();
  void expand(QTreeWidgetItem* item);
  void sortAll();
  void sortChildren(QTreeWidgetItem* parent);
  void setSort(int mode);
  void popup(QTreeWidgetItem* item, const QPoint& global);
  void breakOnSelected();
  std::string selectedText() const;
  // The property sheet of the selected item: 1 when one was shown.
  int showProperties();

  LoadModuleTables* tables_;
  QPointer<QTreeWidget> tree_;
  bool inBar_ = false;
  class Events;
  friend class Events;
};

// Installs the framework's load-module page into the page list.
void InstallLoadModulePage();
