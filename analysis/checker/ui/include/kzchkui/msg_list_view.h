// The message list's windows: CListViewEx, a report list that draws every
// row itself (the highlight across all columns, texts cut with "..."), its
// font and row height from the message-list font settings; CMsgListView on
// it over the message list model (kzchk::MessageList) with its five
// columns, kept widths, selection, jump, fitting, context menu and
// printing; and the print layout of the list.
#pragma once

#include <QAbstractTableModel>
#include <QFrame>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kzchk {
class CheckerApp;
class MessageList;
}  // namespace kzchk
namespace kzprint {
class PrintSurface;
}
class QPrintPreviewDialog;

namespace kzchkui {

inline constexpr int kMsgListViewId = 59510;
inline constexpr int kMsgListTemplateId = 100;
inline constexpr int kMsgListMenuId = 105;
inline constexpr int kReloadFontMessage = 2037;

// The shortened text of a column: the text itself when it is empty or its
// width plus offset fits width; else characters go from the end, one at a time, until
// what is left plus "..." plus offset fits (or one character is left), and
// "..." follows.
QString MakeShortString(const QString& text, int width, int offset, const std::function<int(const QString&)>& extent);

// The list font's point size and the pixel height of the font and of the
// rows: (4 x size) / 3 x (dpi / 72), integer divisions.
struct ListFont {
  QString face;
  int size = 0;  // points, the English one already + 2
  int pixels = 0;
};
ListFont MessageListFont(kzchk::CheckerApp& app, int dpi);
inline int RowHeightOf(int size, int dpi) { return (4 * size) / 3 * (dpi / 72); }

// The report list base.
class CListViewEx : public QTreeView {
 public:
  explicit CListViewEx(kzchk::CheckerApp& app, QWidget* parent = nullptr);
  ~CListViewEx() override;
  // The row measure: the font again from the settings, the row height.
  void MeasureItem();
  int row_height() const { return row_height_; }
  const ListFont& list_font() const { return font_; }
  int dpi() const;
  // Highlight to the client's right edge.
  bool client_width_selection = false;
  // The list keeps its selection visible without the focus.
  bool keep_selection = true;
  // Colours of the list (text, text background, background).
  void SetTextColor(const QColor& c);
  void SetTextBkColor(const QColor& c);
  void SetBkColor(const QColor& c);
  // A row as drawn: the texts of its columns after shortening.
  std::vector<QString> DrawnTexts(int row) const;
  // Whether a row draws as selected: selected with the focus or a kept
  // selection, or in the drop-highlight state.
  bool DrawnSelected(int row) const;
  // The drop-highlight state (one row, -1 none): files dragged over the
  // list mark the row under the pointer; their drop goes to the main
  // frame's drop handling.
  void SetDropHighlight(int row);
  int drop_highlight() const { return drop_row_; }

 protected:
  // The owner draw of one row.
  virtual void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  kzchk::CheckerApp& app_;

 private:
  QString ColumnText(int row, int column) const;
  int row_height_ = 0;
  int client_width_ = 0;
  int drop_row_ = -1;
  ListFont font_;
  QColor text_, text_bk_, bk_;
  QStyledItemDelegate* delegate_;
};

// The rows of the message list model, five columns.
class CMsgListModel : public QAbstractTableModel {
 public:
  CMsgListModel(kzchk::MessageList& list, std::function<QString(int)> header);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The model's rows changed.
  void Reset();

 private:
  kzchk::MessageList& list_;
  std::function<QString(int)> header_;
};

class CMsgListView : public CListViewEx {
 public:
  explicit CMsgListView(kzchk::CheckerApp& app, QWidget* parent = nullptr);
  ~CMsgListView() override;
  // The columns with their kept widths ("Window", "MsgColumn1".."5").
  void OnInitialUpdate();
  void SaveColumnWidths();
  // After the list changed: the rows again, message 2037 to the parent
  // (fitting), a refresh.
  void ListChanged();
  // Message 2037: the font again, then the fitting.
  void ReloadFont();
  // A click at a viewport point: the row under it selected in the model
  // (number and keyword); the double click jumps.
  int SelectAt(const QPoint& point);
  void JumpAt(const QPoint& point);
  // Menu 105: submenu 1 on a row, 0 elsewhere; its commands (0 separator).
  static std::vector<uint32_t> MenuCommands(int submenu);
  // The commands 57607 (print: the dialog first), 57608 (direct), 57609
  // (preview).
  bool Command(uint32_t id);
  // The preview of the printed pages (57609), not yet shown.
  std::unique_ptr<QPrintPreviewDialog> MakePreview();
  // Print to a PDF file; the page count (0 when it cannot be written).
  int PrintToFile(const std::string& path);
  // The rows printed on a surface, the pages from to to only; the page
  // count of the whole.
  int Print(kzprint::PrintSurface& surface, int from = 1, int to = INT_MAX);
  CMsgListModel* list_model() const { return model_; }
  // Hooks: the selection (row, -1 none), the context menu (submenu,
  // global point) and message 2037 to the parent.
  std::function<void(int row)> selected;
  std::function<void(int submenu, const QPoint& global)> context_menu;
  std::function<void()> fit_parent;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CMsgListModel* model_;
  bool initialised_ = false;
};

// The frame of the message bar (59509, the main frame's GetMessageFrame):
// a sunken edge, the list view 2 pixels inside; the view's message 2037
// (Fit) repaints and places the list again when it has rows.
class CMsgFrame : public QFrame {
 public:
  explicit CMsgFrame(kzchk::CheckerApp& app, QWidget* parent = nullptr);
  CMsgListView* view() const { return view_; }
  void Fit();
  // Message 2037 from the customise sheet: the list's font again.
  void ReloadFont() { view_->ReloadFont(); }
  int fits() const { return fits_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Message 2037 arrives as an event (kReloadFontEvent).
  bool event(QEvent* event) override;

 private:
  kzchk::CheckerApp& app_;
  CMsgListView* view_;
  int fits_ = 0;
};

}  // namespace kzchkui
