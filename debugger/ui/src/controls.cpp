// The custom controls.
#include "kzdbgui/controls.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "kzdbg/core_strings.h"
#include "kzdbgui/frames.h"

namespace {

int sum(uint32_t c) { return int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF); }

QIcon swatch(uint32_t color, int w, int h) {
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.fillRect(1, 1, w - 2, h - 2, DebColorOf(color));
  p.setPen(Qt::black);
  p.drawRect(1, 1, w - 3, h - 3);
  return QIcon(pm);
}

// The frame of a control's view, asked to show its menu.
void frameMenu(QWidget* control, const QPoint& globalPos) {
  if (CCmnFrame* f = FrameOfView(control)) f->ShowContextMenu(globalPos);
}

bool menuKey(QKeyEvent* e) {
  return (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier)) || e->key() == Qt::Key_Menu;
}

}  // namespace

QColor DebColorOf(uint32_t color) { return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)); }

void CContextEdit::OnContextMenu(const QPoint& globalPos) { frameMenu(this, globalPos); }
void CContextEdit::keyPressEvent(QKeyEvent* event) {
  if (menuKey(event)) {
    OnContextMenu(mapToGlobal(QPoint(5, 5)));
    return;
  }
  QLineEdit::keyPressEvent(event);
}
void CContextEdit::contextMenuEvent(QContextMenuEvent* event) {
  OnContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(5, 5)));
}

void CContextComboBox::OnContextMenu(const QPoint& globalPos) { frameMenu(this, globalPos); }
void CContextComboBox::keyPressEvent(QKeyEvent* event) {
  if (menuKey(event)) {
    OnContextMenu(mapToGlobal(QPoint(5, 5)));
    return;
  }
  QComboBox::keyPressEvent(event);
}
void CContextComboBox::contextMenuEvent(QContextMenuEvent* event) {
  OnContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(5, 5)));
}

int CColorListBox::CompareItem(const ColorEntry& a, const ColorEntry& b) {
  if (a.color == b.color) return 0;
  const int sa = sum(a.color), sb = sum(b.color);
  if (sa != sb) return sa < sb ? -1 : 1;
  // Equal sums: the first component that differs decides, blue, then
  // green, then red, the greater first (an order both ways round).
  for (int shift : {16, 8, 0}) {
    const int pa = int((a.color >> shift) & 0xFF), pb = int((b.color >> shift) & 0xFF);
    if (pa != pb) return pa > pb ? -1 : 1;
  }
  return 0;
}

int CColorListBox::AddColorEntry(const ColorEntry* entry) {
  if (!entry) return -1;
  int at = count();
  for (int i = 0; i < count(); ++i)
    if (CompareItem(*entry, *EntryAt(i)) < 0) {
      at = i;
      break;
    }
  auto* item = new QListWidgetItem(swatch(entry->color, kItemHeight, kItemHeight),
                                   QString::fromStdString(CoreString(entry->nameId)));
  item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(entry)));
  item->setSizeHint(QSize(0, kItemHeight));
  insertItem(at, item);
  return at;
}

const ColorEntry* CColorListBox::EntryAt(int index) const {
  QListWidgetItem* it = item(index);
  return it ? reinterpret_cast<const ColorEntry*>(uintptr_t(it->data(Qt::UserRole).toULongLong())) : nullptr;
}

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent) { setIconSize(QSize(48, 12)); }

int CColorComboBox::AddColor(uint32_t color) {
  addItem(swatch(color, 48, 12), QString(), QVariant::fromValue<uint>(color));
  return count() - 1;
}

uint32_t CColorComboBox::ColorAt(int index) const { return itemData(index).toUInt(); }

CSwatchListCtrl::CSwatchListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setAllColumnsShowFocus(false);
  setIconSize(QSize(20, 14));
}

int CSwatchListCtrl::AddRow(uint32_t color, const QStringList& texts, bool checked) {
  auto* item = new QTreeWidgetItem(texts);
  item->setIcon(0, swatch(color, 20, 14));
  item->setData(0, Qt::UserRole, QVariant::fromValue<uint>(color));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  addTopLevelItem(item);
  return topLevelItemCount() - 1;
}

uint32_t CSwatchListCtrl::RowColor(int row) const {
  QTreeWidgetItem* it = topLevelItem(row);
  return it ? it->data(0, Qt::UserRole).toUInt() : 0;
}
