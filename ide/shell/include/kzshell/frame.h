// The IDE's main window over the framework's main frame: seven status
// panes, the request mailbox (WM_SHELLREQUEST) and the close procedure.
#pragma once

#include "kzshell/commands.h"
#include "kzshell/shell.h"
#include "kzui/frame.h"
#include "kzui/messages.h"

#include <functional>
#include <memory>
#include <string>

namespace kzshell {

class FrameBus;

// Status pane ids in their order (pane 0 is the message pane); 1253 has a
// text but no pane.
inline constexpr uint32_t kPaneIds[] = {0, 1250, 1251, 1252, 1254, 1255, 1256};

// The frame's private messages and copy data.
inline constexpr uint32_t kWmCopyData = 0x004A, kWmShellRequest = 0x500, kWmRunEnded = 0x501, kWmRunMonitor = 0x502,
                          kWmManagerInfo = 0x503, kWmDdeExecute = 0x5F0, kWmOpenProjectItem = 0x601,
                          kWmIceServerNotify = 0x660, kWmDisplayChange = 0x007E,
                          kWmCommandHelp = 0x0365;
// The framework's help command.
inline constexpr uint32_t kHelpCommand = 57670;

// A process-wide message id of a name (the same name, the same id); the
// shell registers "commdlg_FindReplace", "VIDA-REZ INTERFACE" and
// "VIDA-Veltrix Project" before its start-up.
uint32_t register_message(const std::string& name);
uint32_t find_replace_message();
uint32_t vida_rez_message();
uint32_t vida_project_message();

class ShellFrame : public kzui::MainFrame {
 public:
  explicit ShellFrame(ShellApp& app);
  ~ShellFrame() override;
  // The pane index of an id (-1 for 1253 and unknown ids).
  int index_of(uint32_t id) const { return pane_index(id); }
  // Dropped files open as if the command line had named them.
  void drop_files(const std::vector<std::string>& paths);
  // Menus, shell commands and key dispatch.
  ShellCommands& shell_commands() { return *commands_; }
  // A message sent to the frame (private, registered or copy data); its
  // answer. Copy data: wparam the sender (const CopySender*, null inside
  // the process), lparam the record (const CopyData*).
  intptr_t send_message(uint32_t msg, uint64_t wparam, intptr_t lparam);
  // The prompt of a command (its first line): the shell's string, else the
  // first module's GetMessageString(id, std::string* text) that fills it.
  std::string prompt_text(uint32_t id);
  // A press on the frame of one of this frame's floating bars (not on its
  // contents) brings that bar to the top and shows it; true when it did.
  bool raise_floating_bar(QWidget* target);
  // Other programs of the user find the frame by its class and title from
  // now on (start-up step 21).
  void start_bus();
  // The frame's endpoint on the window bus (null before start_bus).
  FrameBus* bus() const { return bus_.get(); }
  // Called whenever the main window closes (a test driver reports it).
  static void set_close_listener(std::function<void()> listener);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A real change of the frame's size lays the modules' bars out again
  // (their RecalcLayout, notify flag 1).
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Commands that the frame's own targets did not take go to the modules'
  // OnCmdMsg, as the application object's routing does.
  class ModuleCommands : public kzui::CommandTarget {
   public:
    explicit ModuleCommands(ShellApp& app) : app_(app) {}
    bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override {
      return app_.on_cmd_msg(id, code, extra, info) != 0;
    }

   private:
    ShellApp& app_;
  };

  // Help (57670) goes to the modules first, as WM_COMMANDHELP goes to the
  // active MDI child first; only when none takes it does the frame's own
  // help run.
  class ChildHelp : public kzui::CommandTarget {
   public:
    explicit ChildHelp(ShellApp& app) : app_(app) {}
    bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override {
      return id == kHelpCommand && code == kzui::kCnCommand && app_.on_cmd_msg(id, code, extra, info) != 0;
    }

   private:
    ShellApp& app_;
  };

  ShellApp& app_;
  ModuleCommands modules_;
  ChildHelp child_help_;
  // Every key and button press of the UI thread goes to the modules'
  // PreTranslateMessage first.
  std::unique_ptr<kzui::PreTranslateChain> pre_translate_;
  std::unique_ptr<ShellCommands> commands_;
  // Last: it goes first, before the frame can no longer take its messages.
  std::unique_ptr<FrameBus> bus_;
};

}  // namespace kzshell
