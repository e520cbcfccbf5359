// The floating frame's system menu, the arrangement of the child windows
// and the cursor pane's text.
#include "kzchkui/frame_extras.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWindow>

#include <algorithm>

#include "kzchkui/frame.h"

namespace kzchkui {

// --- the floating frame ---------------------------------------------------------

CFloatingFrame::CFloatingFrame(CMainFrame& frame, QDockWidget& dock, uint32_t bar)
    : QObject(&dock), frame_(frame), dock_(dock), bar_(bar) {
  dock_.installEventFilter(this);
}

std::vector<std::pair<uint32_t, QString>> CFloatingFrame::SystemMenu() const {
  // A floating frame's menu is Move, Size, Close; Size goes, and Close is
  // appended again with the bar's own text when it has one.
  std::vector<std::pair<uint32_t, QString>> items = {{kScMove, T(kScMove)}, {kScSize, T(kScSize)}, {0, {}},
                                                     {kScClose, T(kScClose)}};
  items.erase(std::remove_if(items.begin(), items.end(), [](const auto& i) { return i.first == kScSize; }),
              items.end());
  const QString close = T(65268);
  if (!close.isEmpty()) {
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& i) { return i.first == kScClose; }),
                items.end());
    items.push_back({kScClose, close});
  }
  return items;
}

QString CFloatingFrame::Prompt(uint32_t id) {
  if (id == kScClose) return T(32892);
  if (id == kScMove) return T(kScMovePrompt);
  return {};
}

void CFloatingFrame::RunSystemCommand(uint32_t id) {
  if (id == kScClose) {
    dock_.close();
  } else if (id == kScMove) {
    if (QWindow* w = dock_.windowHandle()) w->startSystemMove();
  }
}

void CFloatingFrame::FillSystemMenu(QMenu& menu) {
  for (const auto& [id, text] : SystemMenu()) {
    if (id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(text);
    QObject::connect(a, &QAction::hovered, &menu, [this, id] { frame_.set_pane_text(0, Prompt(id)); });
    QObject::connect(a, &QAction::triggered, &menu, [this, id] { RunSystemCommand(id); });
  }
}

void CFloatingFrame::ShowSystemMenu(const QPoint& global) {
  QMenu menu(&dock_);
  FillSystemMenu(menu);
  menu.exec(global);
  frame_.set_pane_text(0, QString());
}

bool CFloatingFrame::eventFilter(QObject* watched, QEvent* event) {
  // A right click on the caption of the floating bar (above its content).
  if (watched == &dock_ && event->type() == QEvent::ContextMenu && dock_.isFloating()) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    const QWidget* content = dock_.widget();
    if (!content || e->pos().y() < content->geometry().top()) {
      ShowSystemMenu(e->globalPos());
      return true;
    }
  }
  return false;
}

// --- the child windows ---------------------------------------------------------------

void ArrangeChildWindows(QMdiArea& area, uint32_t command, QMdiSubWindow* keep) {
  if (keep) keep->setEnabled(false);
  std::vector<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
    if (w->isVisible() && w->isEnabled() && !w->isMinimized()) windows.push_back(w);
  const QRect r = area.viewport()->rect();
  const int n = static_cast<int>(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[static_cast<size_t>(i)];
    if (w->isMaximized()) w->showNormal();
    if (command == 57650) {
      // Each one step right and down, all of one size.
      const int step = 24;
      const int width = std::max(r.width() * 3 / 4, 120), height = std::max(r.height() * 3 / 4, 80);
      const int k = (n - 1) * step <= r.height() - height ? i : i % std::max(1, (r.height() - height) / step + 1);
      w->setGeometry(r.left() + k * step, r.top() + k * step, width, height);
    } else if (command == 57651) {
      // Strips one above the other, each as wide as the area.
      const int top = r.top() + r.height() * i / n, bottom = r.top() + r.height() * (i + 1) / n;
      w->setGeometry(r.left(), top, r.width(), bottom - top);
    } else if (command == 57652) {
      // Columns side by side, each as high as the area.
      const int left = r.left() + r.width() * i / n, right = r.left() + r.width() * (i + 1) / n;
      w->setGeometry(left, r.top(), right - left, r.height());
    }
  }
  if (keep) keep->setEnabled(true);
}

// --- the cursor pane ----------------------------------------------------------------------

QString CursorPaneText(const QString& pattern, const std::string& position) {
  auto field = [&position](size_t from) {
    std::string f = position.size() > from ? position.substr(from, 10) : std::string();
    while (!f.empty() && (f.back() == ' ' || f.back() == '\0')) f.pop_back();
    return QString::fromStdString(f);
  };
  QString out = pattern;
  for (const QString& v : {field(0), field(10)}) {
    const int at = out.indexOf(QLatin1String("%s"));
    if (at < 0) break;
    out.replace(at, 2, v);
  }
  return out;
}

}  // namespace kzchkui
