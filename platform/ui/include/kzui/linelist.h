// A read-only window of text lines for tool output and result lists: the
// text lies in one string (lines end in '\n', the last line stays open for
// the next append), with the start of every line beside it, so that tens of
// thousands of lines go in at the cost of copying their characters. Only
// the rows in view are laid out and painted. Positions count characters of
// that string (a line break counts one), as those of a plain text edit do:
// caret, selection, highlighted runs (bold, in the highlight colour), copy
// and the search of a caller work on them.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

class QTextLayout;

namespace kzui {

class LineListView : public QAbstractScrollArea {
 public:
  explicit LineListView(QWidget* parent = nullptr);
  ~LineListView() override;

  // Appends text ('\n' ends a line); highlighted text is drawn bold in the
  // highlight colour. The bars follow at the next turn of the event loop.
  void append(QStringView text, bool highlight = false);
  void clear();
  // Puts `with` in place of the first n characters (the cut of a text that
  // grew too long); caret, selection and the top line keep their places in
  // the text that stays.
  void replace_head(int n, QStringView with);

  const QString& text() const { return text_; }
  int length() const { return static_cast<int>(text_.size()); }
  bool empty() const { return text_.isEmpty(); }
  // Lines with the open last one (an empty text has one empty line).
  int block_count() const { return static_cast<int>(starts_.size()); }
  int line_start(int line) const { return starts_[static_cast<size_t>(line)]; }
  int line_length(int line) const;
  QStringView line(int line) const { return QStringView(text_).mid(line_start(line), line_length(line)); }
  // The line that holds the position.
  int line_of(int pos) const;
  // Whether a highlighted run covers a character of the line.
  bool line_highlighted(int line) const;

  // The caret is at position, the selection runs between it and anchor.
  void select(int anchor, int position);
  void select_all();
  int anchor() const { return anchor_; }
  int position() const { return pos_; }
  int selection_start() const { return anchor_ < pos_ ? anchor_ : pos_; }
  int selection_end() const { return anchor_ < pos_ ? pos_ : anchor_; }
  bool has_selection() const { return anchor_ != pos_; }
  QString selected_text() const;
  // The selection onto the clipboard.
  void copy() const;

  // The rows: the top line, the last line with a row in view, the rows
  // wholly in view; scrolling by lines.
  int first_visible_line() const { return top_; }
  int last_visible_line() const;
  int full_rows() const;
  int row_height() const { return row_h_; }
  // Whether the last line is in view (appends that keep it so follow it).
  bool at_end() const { return top_ >= max_top(); }
  void scroll_to_end();
  void set_first_visible_line(int line);
  // Scrolls so that the position is in view.
  void ensure_visible(int pos);
  // The line under a point of the viewport (the last one below the text).
  int line_at(int y) const;
  // The position under a point of the viewport.
  int position_at(const QPoint& point) const;

  void set_highlight_colour(const QColor& c);

  // Double click or Enter on a line.
  std::function<void(int line)> activated;
  // The selection became empty or not empty.
  std::function<void(bool has_selection)> selection_changed;
  // The context menu at a global point (the caret moved there first,
  // unless the point lies in the selection).
  std::function<void(const QPoint& global)> context_menu;
  // Esc.
  std::function<void()> escape;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  struct Run {
    int32_t start, end;
  };
  int max_top() const;
  void index_lines(int from);
  void set_caret(int pos, bool keep_anchor);
  void notify_selection(bool had);
  void request_sync();
  void sync_bars();
  void update_metrics();
  void lay_out(int line, QTextLayout& layout) const;
  int content_width() const;

  QString text_;
  std::vector<int32_t> starts_{0};
  std::vector<Run> runs_;  // highlighted, in order, apart
  int32_t longest_ = 0;    // characters of the longest line
  int anchor_ = 0, pos_ = 0;
  int top_ = 0, left_ = 0;
  int row_h_ = 1, char_w_ = 1, measured_w_ = 0, viewport_h_ = 0;
  bool dragging_ = false, sync_pending_ = false, syncing_ = false;
  QColor highlight_{Qt::red};
};

}  // namespace kzui
