// The IDE's main window over the framework's main frame: seven status
// panes, the request mailbox (WM_SHELLREQUEST) and the close procedure.
#pragma once

#include "kzshell/shell.h"
#include "kzui/frame.h"

namespace kzshell {

// Status pane ids in their order (pane 0 is the message pane); 1253 has a
// text but no pane.
inline constexpr uint32_t kPaneIds[] = {0, 1250, 1251, 1252, 1254, 1255, 1256};

class ShellFrame : public kzui::MainFrame {
 public:
  explicit ShellFrame(ShellApp& app);
  // The pane index of an id (-1 for 1253 and unknown ids).
  int index_of(uint32_t id) const { return pane_index(id); }

 private:
  ShellApp& app_;
};

}  // namespace kzshell
