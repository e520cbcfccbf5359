// The log frame and its list box.
#include "kzchkui/log_window.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "kzchk/app.h"
#include "kzchkui/option_dialogs.h"
#include "kzsettings/profile.h"
#include "kzui/dialog.h"

namespace kzchkui {

// Shows the lines of app_.log, row i being line i, so row numbers can be handed to the model as
// they are. Refresh() is run again by the frame whenever the model reports a change.
CLogListBox::CLogListBox(kzchk::CheckerApp& app, QWidget* parent) : QListWidget(parent), app_(app) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setUniformItemSizes(true);
  kzui::set_control_id(this, CLogFrame::kListId);
  ReloadFont();
  Refresh();
}

// Name and size have separate keys for Japanese and other resources. A size of 0 or less becomes
// 8, since Qt needs a positive point size. The model gets the new metrics before it recalculates
// its extent.
void CLogListBox::ReloadFont() {
  const bool ja = app_.japanese_resources;
  std::string name = app_.profile().get_string("Window", ja ? "JFNameLog" : "EFNameLog", app_.String(65139));
  int size = app_.profile().get_int("Window", ja ? "JFSizeLog" : "EFSizeLog", ja ? 9 : 8);
  QFont f(QString::fromStdString(name));
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(size > 0 ? size : 8);
  f.setWeight(QFont::Normal);
  setFont(f);
  SetMetrics();
  app_.log.RecalcLogExtent();
}

// A font set in pixels reports a point size of -1, hence the fallback to 8.
void CLogListBox::SetMetrics() {
  const int size = font().pointSize() > 0 ? font().pointSize() : 8;
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  app_.log.SetMetrics(size * (dpi / 72) + 2, viewport()->width());
}

void CLogListBox::Refresh() {
  const kzchk::LogModel& m = app_.log;
  const int have = count(), want = static_cast<int>(m.lines().size());
  // Lines go from the front (trimming) or are appended; anything else
  // rebuilds the list.
  bool same_tail = have <= want;
  if (same_tail && have > 0) same_tail = item(have - 1)->text() == QString::fromStdString(m.lines()[have - 1]);
  if (!same_tail) {
    clear();
    for (const std::string& l : m.lines()) addItem(QString::fromStdString(l));
  } else {
    for (int i = have; i < want; ++i) addItem(QString::fromStdString(m.lines()[static_cast<size_t>(i)]));
  }
  if (m.selected() >= 0 && m.selected() < count()) {
    setCurrentRow(m.selected());
    scrollToItem(item(m.selected()));
  }
}

void CLogListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidgetItem* it = itemAt(event->position().toPoint());
  // A double click below the last row passes -1.
  app_.log.JumpFromLine(it ? row(it) : -1);
  QListWidget::mouseDoubleClickEvent(event);
}

bool CLogListBox::event(QEvent* event) {
  if (event->type() == kReloadFontEvent) {
    ReloadFont();
    return true;
  }
  return QListWidget::event(event);
}

void CLogListBox::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  SetMetrics();
}

CLogFrame::CLogFrame(kzchk::CheckerApp& app, QWidget* parent) : QFrame(parent), app_(app) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  kzui::set_control_id(this, kFrameId);
  list_ = new CLogListBox(app, this);
  // The callback holds this frame, so the destructor has to clear it: the model would otherwise
  // call into a destroyed frame.
  app_.log.changed = [this] {
    list_->Refresh();
    setWindowTitle(QString::fromStdString(app_.log.title));
  };
}

CLogFrame::~CLogFrame() { app_.log.changed = nullptr; }

void CLogFrame::contextMenuEvent(QContextMenuEvent* event) {
  if (context_menu) context_menu(app_.log.ContextSubmenu(), event->globalPos());
}

void CLogFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Leaves 2 pixels on each side; a frame narrower than 4 pixels gives width 0, not a negative
  // one.
  list_->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
}

}  // namespace kzchkui
