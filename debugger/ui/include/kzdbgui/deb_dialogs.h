// kzdbgui/deb_dialogs.h: the dialogs of the window framework behind the
// command operations' dialog seam: the file choosers of the debugger's file
// kinds, the list and text font choosers and the find dialog. A dialog the
// framework does not have goes to the instance it replaced.
#pragma once

#include "kzdbgmod/dialogs.h"

class DebFrameworkDialogs : public DebDialogs {
 public:
  // fallback: the dialogs in force before (may be null: Cancel).
  explicit DebFrameworkDialogs(DebDialogs* fallback) : fallback_(fallback) {}
  int Show(DebDialog which, DebDialogData& data) override;
  std::vector<uint32_t> EnvSheetPages() override;
  // True for the dialogs answered here.
  static bool Handles(DebDialog which);

 private:
  DebDialogs* fallback_;
};
