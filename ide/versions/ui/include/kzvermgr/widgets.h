// vermgr's controls: the slot button that drops the "Execution" menu, the
// command routing of its dialogs, and the tooltips of their buttons.
#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

#include <functional>

class QMenu;
class QDialog;

namespace kzvermgr {

// Menu 102's commands.
inline constexpr int kCmdExecute = 32773, kCmdExecuteParams = 32774, kCmdUninstallSlot = 32775,
                     kCmdRelatedTool = 32776, kCmdRegisterEditor = 32777;
// System-menu commands of the dialogs.
inline constexpr int kCmdHelp = 57670, kCmdAbout = 16;

// A push button whose right-button press tells its page which button it is
// (command 1 with the button's id) and drops the "Execution" menu below the
// middle of its bottom edge; the chosen command goes to the page.
class MenuButton : public QPushButton {
 public:
  explicit MenuButton(const QString& text, QWidget* parent = nullptr);
  // The menu built for a press (the caller runs or chooses it).
  QMenu* build_menu();
  std::function<void(int command, int argument)> send;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

// The program's icons: 100 (the family tab dialog) and 103 (the slot list
// and the About box); drawn, as the suite ships no image files.
QIcon ResourceIcon(int id);

// A widget that takes commands (menu and system-menu entries).
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual bool on_command(int id, int argument) = 0;
};

// The tooltip a button shows (its page answers for slot buttons).
QString tooltip_of(QWidget* control);
// What a right-button press on a MenuButton opens (not shown); null for
// other controls.
QMenu* open_button_menu(QWidget* control);
// Chooses the command of a menu opened so; false without it.
bool choose_menu_command(QMenu* menu, int command);
// Sends a command to the dialog (or the page that holds the focus).
void send_command(QDialog* dialog, int command);

}  // namespace kzvermgr
