// The main frame's menu side: the menu bar of the current language with the
// four list popups, the shell's command handlers and their enable, grey and
// check rules, the key dispatch and the language switch.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzui/commands.h"

class QMenu;
class QMenuBar;

namespace kzshell {

class ShellApp;
class ShellFrame;

class ShellCommands {
 public:
  ShellCommands(ShellApp& app, ShellFrame& frame);
  ~ShellCommands();
  ShellCommands(const ShellCommands&) = delete;
  ShellCommands& operator=(const ShellCommands&) = delete;

  // Loads the menu bar of the current language and inserts the list popups.
  void build_menu_bar();
  // Binds the items that the modules inserted into the menu bar (actions
  // carrying their command id in the property "kzCommandId") and watches
  // their menus, so they run and update like the shell's own.
  void adopt_module_items();
  // Inserts the four list popups where they are missing (menu set-up step 3).
  void insert_list_popups();
  // The command of a key press under the given modifiers (0: none); a found
  // command is run through the frame's routing.
  int32_t dispatch_key(uint32_t code, bool shift, bool ctrl, bool alt);
  // The update state of a command as before its menu opens.
  kzui::CmdUI update(uint32_t id);
  // The text of a menu item without its key (the Japanese id's for both).
  QString base_text(uint32_t id) const;

  // The last find text: the newest find-string history entry.
  std::string last_find_text() const;
  // Monitoring timer of a target run (request 6 starts it, WM_RUNENDED
  // stops it); the debugger is notified from the third tick on.
  void start_monitor();
  void stop_monitor();
  void monitor_tick();
  bool monitoring() const { return timer_ != nullptr; }
  // The frame service's pause (off) and resume (on) of a started timer.
  void enable_monitor(bool on);
  bool monitor_running() const;
  // WM_RUNENDED and WM_RUNMONITOR.
  void run_ended(uint64_t wparam, intptr_t lparam);
  void run_monitor();
  // Open source file: the debugger loads it while debugging, else nothing.
  int open_source(const char* path, int32_t line);

  // The tab menu of a child window (Close, Close all but this, Restore,
  // Minimize, Maximize); it deletes itself when closed.
  QMenu* tab_menu(class QMdiSubWindow* window);
  // Gives the tabs of the tabbed workspace their menu.
  void hook_tab_bar();

  // The English menu's id as its Japanese twin.
  static uint32_t japanese_id(uint32_t id);

 private:
  void install_handlers();
  void tab_command(uint32_t id);
  // The tab menu's rules for the window under the tab: Close when it can be
  // closed, Close all but this with more than one tab, Restore, Minimize and
  // Maximize as the window's state and buttons allow.
  bool tab_enabled(uint32_t id) const;
  void tile(bool horizontal);
  void arrange_icons();
  void run(uint32_t id);
  void update_item(kzui::CmdUI& ui);
  bool enabled_by_rules(uint32_t jid, kzui::CmdUI& ui);
  void fill_list(QMenu* popup, int which);
  // The Bookmark popup and the Project menu's popups for adding projects,
  // adding members and the configurations (known by their first command)
  // follow their rule when their menu opens.
  void grey_popup(QMenu* menu, QMenu* popup, uint32_t first);
  // The Window menu's list of the open windows, refreshed as it opens.
  void list_windows(QMenu* menu);
  bool popup_enabled(uint32_t first);
  int shell_command(uint32_t jid, int flags, int32_t value, int32_t line);

  ShellApp& app_;
  ShellFrame& frame_;
  std::map<uint32_t, QString> texts_;  // by Japanese id, for the current language
  QMenu* lists_[4] = {nullptr, nullptr, nullptr, nullptr};
  uint32_t list_counts_[4] = {0, 0, 0, 0};
  int32_t active_project_ = -1;  // its position in the project list  // entries of each list when it was last filled
  class QTimer* timer_ = nullptr;
  QPointer<class QMdiSubWindow> tab_window_;
  std::unique_ptr<kzui::CommandTarget> bars_;
  std::vector<QMetaObject::Connection> connections_;
  uint32_t ticks_ = 0;
};

}  // namespace kzshell
