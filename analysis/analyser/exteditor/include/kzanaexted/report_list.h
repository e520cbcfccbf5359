// CReportListCtrl: the report list of the analyser's list windows and of
// the outside editor dialog (analyser and checker). Rows are drawn by the
// control: a selected row is highlighted over its full width up to the
// window's right edge, texts too wide for their column end in "..." (then
// left-aligned), a disabled control draws grey on the window colour, a
// press on empty space keeps the selection, and the column widths go to
// the program's settings ("Column0", "Column1", ... of a section).
#pragma once

#include <QColor>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace kzsettings {
class Profile;
}

namespace kzexted {

// The text, or its shortened form when width(text) + offset is above
// available: characters cut from the end until the rest, "..." and the
// offset fit (at least the first character stays), then "...".
QString MakeShortString(const std::function<int(const QString&)>& width, const QString& text, int available,
                        int offset);

class CReportListCtrl : public QTreeWidget {
 public:
  explicit CReportListCtrl(QWidget* parent = nullptr);

  // The settings section of the column widths ("ListViewColumn\Friend").
  void SetSection(const std::string& section) { section_ = section; }
  const std::string& section() const { return section_; }
  // Writes "Column<i>" = the width of column i, for i below count.
  void SaveColumnWidths(kzsettings::Profile& profile, int count) const;
  // The width the owner reads back: "Column<i>", else the header text's
  // width plus 30.
  int StoredColumnWidth(kzsettings::Profile& profile, int column) const;
  // Fill of unselected rows.
  void SetTextBkColor(const QColor& c);
  QColor text_bk_color() const { return text_bk_; }
  // Shows the selection without the focus (LVS_SHOWSELALWAYS).
  void SetShowSelAlways(bool on);
  bool show_sel_always() const { return show_sel_always_; }
  // Whether a row is drawn highlighted now.
  bool RowHighlighted(const QTreeWidgetItem* item) const;
  // The text column c of the item shows in its current width.
  QString ShownText(const QTreeWidgetItem* item, int column) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class RowDelegate;
  std::string section_;
  QColor text_bk_;
  bool show_sel_always_ = false;
};

}  // namespace kzexted
