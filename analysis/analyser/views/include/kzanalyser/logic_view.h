// The logic chart window (CLogicView): the chart lines of its document
// scrolled by whole rows and columns (the vertical range shifted right by
// the document's scroll shift), drawn with their nesting lines and
// symbols; the display switches of its context menu, the search dialog
// 704 started with the word under the last right press, the hit groups.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <memory>
#include <string>

#include "kzanalyser/logic_chart.h"
#include "kzui/dialog.h"

class QPoint;

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

// What the chart asks of the program (its boxes through LogicPrompts).
class LogicHost : public LogicPrompts {
 public:
  // Sub-menu 3 of menu 103 with its checks, its commands to the view.
  virtual void ContextMenu(const QPoint& global) = 0;
  // The main frame's printing flag, set while the view prints or is
  // previewed.
  virtual void FramePrinting(bool on) { (void)on; }
};

// Dialog 704: the text (825), identifier mode (831), match case (830);
// with language 1, 830 is enabled only while 831 is not checked.
class CLogicFindDlg : public kzui::Dialog {
 public:
  explicit CLogicFindDlg(QWidget* parent = nullptr);
  QString text;
  int identifier = 0, match_case = 0, language = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void do_data_exchange(kzui::DataExchange& dx) override;

 private:
  void Rules();
};

class CLogicView : public QAbstractScrollArea {
 public:
  CLogicView(std::unique_ptr<CLogicDoc> doc, const std::string& database, LogicHost& host, QWidget* parent = nullptr);

  CLogicDoc& doc() { return *doc_; }
  const std::string& database() const { return database_; }
  // After a load (open, re-target, a switch): the scroll position and
  // ranges (hint 1 of the view).
  void Loaded();

  // Prints the chart page by page (rows of 48 device units under a head
  // line; the page number and the time on the right); the pages.
  int Print(kzprint::PrintSurface& surface, bool japanese);

  static bool HandlesCommand(uint32_t id) {
    return id == 57607 || id == 57608 || id == 57609 || id == 32918 || id == 32917 || id == 32922 || id == 32889 || id == 32896 || id == 32923 || id == 32924;
  }
  bool OnCommand(uint32_t id);
  bool CommandEnabled(uint32_t id) const;
  bool CommandChecked(uint32_t id) const;

  // A right press at the client point: its cell kept, the menu shown.
  void RightPress(const QPoint& at, const QPoint& global);
  // Vertical and horizontal steps (rows, columns) within the limits.
  void ScrollRows(int32_t step);
  void ScrollColumns(int32_t step);

  int32_t cell_width() const { return cw_; }
  int32_t row_height() const { return lh_; }
  int32_t top_row() const { return top_; }
  int32_t left_column() const { return left_; }
  int32_t visible_rows() const { return visible_; }
  // The rows from first to last drawn onto a painter with a cell of its own.
  void DrawRows(LogicPainter& p, int32_t cw, int32_t lh) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Ranges();
  void ShowCurrentHit();
  void SearchCommand();
  std::unique_ptr<CLogicDoc> doc_;
  std::string database_;
  LogicHost& host_;
  int32_t cw_ = 0, lh_ = 0;
  int32_t click_x_ = 0, click_y_ = 0;
  int32_t visible_ = 0, left_ = 0, top_ = 0, max_left_ = 0, max_top_ = 0;
  bool moving_bars_ = false;
};

}  // namespace kzanalyser
