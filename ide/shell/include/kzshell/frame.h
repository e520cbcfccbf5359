// The IDE's main window over the framework's main frame: seven status
// panes, the request mailbox (WM_SHELLREQUEST) and the close procedure.
#pragma once

#include "kzshell/commands.h"
#include "kzshell/shell.h"
#include "kzui/frame.h"
#include "kzui/messages.h"

#include <memory>

namespace kzshell {

// Status pane ids in their order (pane 0 is the message pane); 1253 has a
// text but no pane.
inline constexpr uint32_t kPaneIds[] = {0, 1250, 1251, 1252, 1254, 1255, 1256};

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

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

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

  ShellApp& app_;
  ModuleCommands modules_;
  // Every key and button press of the UI thread goes to the modules'
  // PreTranslateMessage first.
  std::unique_ptr<kzui::PreTranslateChain> pre_translate_;
  std::unique_ptr<ShellCommands> commands_;
};

}  // namespace kzshell
