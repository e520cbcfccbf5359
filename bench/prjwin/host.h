// What the project benches share beside the host (bench/common): the
// project window's tree and a mouse click on one of its rows.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

namespace prjbench {

// The project window's tree (control 6800).
inline QTreeWidget* find_project_tree() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QTreeWidget*>(w); t && t->objectName() == QLatin1String("6800")) return t;
  return nullptr;
}

// A left click on a row's label with the given modifiers.
inline void click_row(QTreeWidget* t, QTreeWidgetItem* i, Qt::KeyboardModifiers m) {
  t->scrollToItem(i);
  const QRect r = t->visualItemRect(i);
  const QPoint at(r.left() + t->iconSize().width() + 8, r.center().y());
  QMouseEvent press(QEvent::MouseButtonPress, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, m);
  QCoreApplication::sendEvent(t->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, t->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, m);
  QCoreApplication::sendEvent(t->viewport(), &release);
}

}  // namespace prjbench
