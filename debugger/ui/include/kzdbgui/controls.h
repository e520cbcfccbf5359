// kzdbgui/controls.h: the custom controls of the debugger's views and
// dialogs: the command window's edit and combo box that open the window's
// pop-up menu from the keyboard, the colour list (swatch and name, kept in
// brightness order), the colour combo box and the swatch list of the
// bookmark page.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <cstdint>

// A colour entry of the colour list: 0x00BBGGRR and the string naming it.
struct ColorEntry {
  uint32_t color = 0;
  uint32_t nameId = 0;
};

class CContextEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // The control wants every key (dialog code 4).
  virtual int GetDlgCodeValue() const { return 4; }
  // The frame holding the view opens its pop-up menu at the point.
  void OnContextMenu(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

class CContextComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void OnContextMenu(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

class CColorListBox : public QListWidget {
 public:
  using QListWidget::QListWidget;
  // Adds the entry (kept by the caller) in sort order; its index.
  int AddColorEntry(const ColorEntry* entry);
  const ColorEntry* EntryAt(int index) const;
  // 0 equal colours; the smaller sum of red, green and blue first; equal
  // sums: the greater blue, then green, then red first.
  static int CompareItem(const ColorEntry& a, const ColorEntry& b);
  static constexpr int kItemHeight = 20;
};

class CColorComboBox : public QComboBox {
 public:
  explicit CColorComboBox(QWidget* parent = nullptr);
  int AddColor(uint32_t color);
  uint32_t ColorAt(int index) const;
};

class CSwatchListCtrl : public QTreeWidget {
 public:
  explicit CSwatchListCtrl(QWidget* parent = nullptr);
  // A row: its colour (the swatch of column 0) and the texts of its columns.
  int AddRow(uint32_t color, const QStringList& texts, bool checked);
  uint32_t RowColor(int row) const;
};

// 0x00BBGGRR as a Qt colour.
QColor DebColorOf(uint32_t color);
