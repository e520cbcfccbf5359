// The slot button and its menu, command routing and tooltips.
#include "kzvermgr/widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <map>

#include "kzui/dialog.h"
#include "kzvermgr/application.h"

namespace kzvermgr {

// Each id is drawn once and kept in the static map, so repeat calls return the stored icon.
// QPixmap needs the running application object, so no call may come before it exists.
QIcon ResourceIcon(int id) {
  static std::map<int, QIcon> made;
  if (auto it = made.find(id); it != made.end()) return it->second;
  // Three stacked cards (the tool-set versions), the front one in the
  // icon's colour: blue for the family tabs, green for the slot list.
  const QColor front = id == 100 ? QColor(40, 90, 200) : QColor(30, 140, 70);
  QIcon icon;
  // The drawing is laid out on a 16-unit grid, and u scales it: at size 32, u is 2 and the 10 by 9
  // card becomes 20 by 18 pixels.
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    // Runs from back to front, since later cards paint over earlier ones: k=2 starts at (5u, 1u),
    // k=0 at (1u, 5u).
    for (int k = 2; k >= 0; --k) {
      const QRectF card(u * (1 + 2 * k), u * (5 - 2 * k), u * 10, u * 9);
      p.setPen(QPen(Qt::black, u * 0.8));
      p.setBrush(k == 0 ? front : QColor(230, 230, 230));
      p.drawRoundedRect(card, u, u);
    }
    p.setPen(QPen(Qt::white, u * 1.2));
    p.drawLine(QPointF(u * 3, u * 10), QPointF(u * 9, u * 10));
    p.drawLine(QPointF(u * 3, u * 12), QPointF(u * 7, u * 12));
    p.end();
    icon.addPixmap(pm);
  }
  return made[id] = icon;
}

MenuButton::MenuButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QMenu* MenuButton::build_menu() {
  auto* menu = new QMenu(this);
  menu->setTitle(kzvermgr::text(2100));
  for (int id : {kCmdExecute, kCmdExecuteParams, kCmdRelatedTool, kCmdRegisterEditor}) {
    QAction* a = menu->addAction(kzvermgr::text(id));
    // Both mousePressEvent and choose_menu_command find the command through this data, not through
    // the text.
    a->setData(id);
    // The editor control is an in-process control of another system; it
    // has no registration here.
    if (id == kCmdRegisterEditor) a->setEnabled(false);
  }
  return menu;
}

void MenuButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::RightButton) return QPushButton::mousePressEvent(e);
  // Goes out before the menu is built, with code 1 and the button's id; open_button_menu keeps the
  // same order.
  if (send) send(1, kzui::control_id(this));
  QMenu* menu = build_menu();
  QAction* chosen = menu->exec(mapToGlobal(QPoint(width() / 2, height())));
  // A dismissed menu yields null, which becomes 0 and sends nothing.
  const int command = chosen ? chosen->data().toInt() : 0;
  menu->deleteLater();
  if (command && send) send(command, 0);
}

QString tooltip_of(QWidget* control) { return control ? control->toolTip() : QString(); }

// Does the first half of a right click without blocking: the menu comes back unshown, for
// choose_menu_command to finish.
QMenu* open_button_menu(QWidget* control) {
  auto* b = dynamic_cast<MenuButton*>(control);
  if (!b) return nullptr;
  if (b->send) b->send(1, kzui::control_id(b));
  return b->build_menu();
}

// Schedules the menu's deletion on every path, so the caller must not use it again. A disabled
// entry returns false, like an unknown command.
bool choose_menu_command(QMenu* menu, int command) {
  auto* b = dynamic_cast<MenuButton*>(menu->parentWidget());
  for (QAction* a : menu->actions())
    if (a->data().toInt() == command) {
      const bool enabled = a->isEnabled();
      menu->deleteLater();
      if (!enabled) return false;
      if (b && b->send) b->send(command, 0);
      return true;
    }
  menu->deleteLater();
  return false;
}

void send_command(QDialog* dialog, int command) {
  // Walks from the focused widget outwards; the first target inside the dialog that accepts the
  // command ends the search. The dialog itself comes last.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* t = dynamic_cast<CommandTarget*>(w); t && w != dialog && dialog->isAncestorOf(w) &&
                                                   t->on_command(command, 0))
      return;
  if (auto* t = dynamic_cast<CommandTarget*>(dialog)) t->on_command(command, 0);
}

}  // namespace kzvermgr
