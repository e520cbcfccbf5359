// The call tree window (CGraphTDoc/CGraphTView): the call tree's entries
// as items under the top item, with the Detail and Recursive targets,
// expand and collapse all, find, go-to, the argument check of two
// functions, the text drawing saved or printed, and its selection handed
// to the call graph. ShowExternal is shared with the call graph.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "kzanalyser/call_graph.h"
#include "kzanalyser/call_tree.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/model.h"

class QPoint;

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

// What the call tree asks of the program.
class CallTreeHost {
 public:
  virtual ~CallTreeHost() = default;
  virtual std::string Text(int id) = 0;
  virtual int Box(int kind, int id, const std::string& text) = 0;
  // Dialog 706 over the values (down: 1 next); false on Cancel.
  virtual bool FindDialog(std::string& text, int& match_case, int& down) = 0;
  // Dialog 720: the right-pressed function's callees; null on Cancel.
  virtual AnaFunction* GoToFunction(AnaFunction* pressed) = 0;
  // Dialog 721: callees and callers; null on Cancel.
  virtual AnaFunction* SecondFunction(AnaFunction* pressed, bool show_external) = 0;
  // The save dialog of the text drawing (proposed name); false on Cancel.
  virtual bool TextFileName(const std::string& proposed, std::string& native_path) = 0;
  // The main frame's printing flag, set while the view prints or is
  // previewed.
  virtual void FramePrinting(bool on) { (void)on; }
  virtual void ContextMenu(int submenu, const QPoint& global) = 0;
  // 32892, 32908, 32910, 32983, 33020 and the argument graph (33012).
  virtual void Request(uint32_t command, AnaFunction* f) = 0;
  // The call graph: the selection changed; ShowExternal changed here.
  virtual void SelectionChanged() {}
  virtual void ShowExternalChanged() {}
};

class CGraphTView : public QTreeWidget {
 public:
  CGraphTView(AnalysisModel& model, CallLevelLayout& layout, CallGraphState& state, CallTreeHost& host,
              QWidget* parent = nullptr);

  // The layout and the items; false (after 2747) without functions.
  bool OnInitialUpdate();
  void Rebuild();
  // Message 2038 from the call graph.
  void SetShowExternal(bool show);

  static bool HandlesCommand(uint32_t id);
  bool OnCommand(uint32_t id);
  struct CmdState {
    bool enabled = true, checked = false;
  };
  CmdState UpdateCommand(uint32_t id);

  // The right press on an item (null: off the items).
  void RightPress(QTreeWidgetItem* item, const QPoint& global);
  // Find next (down) or previous from the selection; 1 when found.
  int FindNext(bool down);
  // The text drawing: 2N + 1 lines for N items.
  std::vector<std::string> TextLines() const;
  // 33030 to a native path: 1 when written.
  int SaveText(const std::string& native_path);
  // Prints onto the surface; the pages.
  int Print(kzprint::PrintSurface& surface, bool japanese);

  QTreeWidgetItem* top_item() const { return top_; }
  const CallTree& tree() const { return tree_; }
  // The entry of an item (-1 for the top item or none).
  int32_t EntryOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(int32_t entry) const { return items_[static_cast<size_t>(entry)]; }
  int ImageOf(const QTreeWidgetItem* item) const;
  AnaFunction* pressed() const { return pressed_; }

  std::string search_text;
  int match_case = 0, direction = 1;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Fill();
  void Selected();
  void ExpandAll(bool expand);
  void GoTo();
  void ArgumentCheck();
  QTreeWidgetItem* Step(QTreeWidgetItem* item, bool down) const;

  AnalysisModel& model_;
  CallLevelLayout& layout_;
  CallGraphState& state_;
  CallTreeHost& host_;
  LayoutTarget target_;
  CallTree tree_;
  bool show_external_ = false;
  QTreeWidgetItem* top_ = nullptr;
  std::vector<QTreeWidgetItem*> items_;  // by entry
  bool right_flag_ = false;
  AnaFunction* pressed_ = nullptr;
  QTreeWidgetItem* pressed_item_ = nullptr;
  QTreeWidgetItem* recursion_target_ = nullptr;
  QTreeWidgetItem* detail_target_ = nullptr;
  QTreeWidgetItem* last_found_ = nullptr;
  bool filling_ = false;
};

// Images 0 to 7 of the call tree (bitmaps 304, 303, 302, 301, 307, 306,
// 308, 310).
QIcon CallTreeImage(int index);

}  // namespace kzanalyser
