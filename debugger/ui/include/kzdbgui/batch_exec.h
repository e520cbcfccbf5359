// kzdbgui/batch_exec.h: the IDE's part of running command files: the
// command window opened first, the main window's show state kept over the
// outermost file and restored after it (a file may ask for a minimised
// window), and before every line either the step-mode question or the
// progress text "ﾊﾞｯﾁ処理中" with the line, where the abort stops the file.
#pragma once

#include <string>

class CBatchExec {
 public:
  static int GetStepMode();
  static void SetStepMode(int flag);
  // Installs the hooks into the core's command-file runner.
  static void Install();
  // The show command saved for the main window's state: 6 minimised,
  // 3 maximised, 9 otherwise.
  static int ShowCommandForState(int minimised, int maximised);
};
