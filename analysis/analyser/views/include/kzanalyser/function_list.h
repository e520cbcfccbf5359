// The function list: one row per defined function with its source and its
// five counts (callees, call depth, callers, the depth path count, the
// entry count), a report list that sorts by any column, shows only the
// functions nobody calls, exports CSV, prints as a ruled table and hands
// its selection to the call graph.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kzanalyser/call_graph.h"
#include "kzanalyser/model.h"

class QMenu;

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

inline constexpr int kTextFunctionListTitle = 2031;
inline constexpr int kMsgNoDefinedFunction = 2570;

struct FunctionRow {
  AnaFunction* func = nullptr;
  int32_t is_root = 0;
  int32_t callee_count = 0;
  int32_t depth = -1;
  int32_t caller_count = 0;
  int32_t depth_path_count = 0;
  int32_t entry_count = 0;
};

class CFunclistDoc {
 public:
  // The rows of every defined function in list order (the call depths
  // computed afresh); false when there is none.
  bool Open(AnalysisModel& model);
  std::vector<FunctionRow> rows;
  std::string title;
};

// Column 1's text: a source name of 100 bytes or more as its first 45
// bytes, "..." and its last 45 (a double-byte character never split: the
// cut takes one byte more).
std::string ShortSourceName(std::string_view name);
// A count as shown: -1 is empty.
std::string CountText(int32_t n);

// What the list asks of the program.
class FunctionListHost {
 public:
  virtual ~FunctionListHost() = default;
  virtual std::string Text(int id) = 0;
  virtual int Box(int kind, int id, const std::string& text) = 0;
  // The CSV save dialog (filter 2884, title 2885) with the proposed name;
  // true with a native path.
  virtual bool CsvFileName(const std::string& proposed, std::string& path) {
    (void)proposed, (void)path;
    return false;
  }
  // The project file's path (Windows text; "" without one).
  virtual std::string ProjectFile() { return {}; }
  // The open call graph: whether there is one; a command to it; the
  // selection handed over.
  virtual bool GraphOpen() { return false; }
  virtual void GraphCommand(uint32_t command) { (void)command; }
  virtual void GraphSelectionChanged() {}
  // 32892 (the logic chart) and 33020 (the source at its line).
  virtual void Request(uint32_t command, AnaFunction* f) { (void)command, (void)f; }
  // Runs the context menu at the point (the menu's exec when not set).
  virtual void RunMenu(QMenu& menu, const QPoint& global);
};

class CFuncListViewEx : public QTreeWidget {
 public:
  CFuncListViewEx(CFunclistDoc& doc, CallGraphState& state, FunctionListHost& host, QWidget* parent = nullptr);

  // The items of the rows (roots only when switched on), sorted.
  void Fill();
  // A click on column c: ascending first, descending next.
  void ColumnClick(int c);
  // The menu and command handlers; false for another command.
  bool OnCommand(uint32_t id);
  bool CommandEnabled(uint32_t id) const;
  static bool HandlesCommand(uint32_t id) {
    return (id >= 33014 && id <= 33017) || id == 33020 || id == 32892 || id == 33050 || id == 57603;
  }
  // Submenu 10 of menu 103 at the point (right_item: the item under the
  // right press, -1 none).
  void ContextMenu(const QPoint& global);
  // 1 when written; the file error box otherwise.
  int ExportCsv(const std::string& native_path);
  std::string CsvText() const;
  // Prints onto the surface; the number of pages.
  int Print(kzprint::PrintSurface& surface, bool japanese = false);

  const FunctionRow* RowAt(int index) const;
  int32_t sort_key() const { return sort_key_; }
  bool roots_only() const { return roots_only_ != 0; }
  static const int kWidths[7];
  static const int kHeaders[7];
  std::string CellText(const FunctionRow& r, int column) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Sort();
  void Select(QTreeWidgetItem* item);
  CFunclistDoc& doc_;
  CallGraphState& state_;
  FunctionListHost& host_;
  int32_t sort_key_ = 0;
  int32_t directions_[7] = {};
  int32_t roots_only_ = 0;
  int32_t right_item_ = -1;
  bool filling_ = false;
};

}  // namespace kzanalyser
