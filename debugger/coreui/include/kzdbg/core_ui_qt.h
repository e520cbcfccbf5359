// kzdbg/core_ui_qt.h: the debugger core's user interface on platform/ui
// (the IDE links it; the core itself stays headless). Message boxes go
// through platform/ui's message-box service; the progress window and the
// console input dialog are Qt widgets. A call from another thread (the
// execution thread) is handed to the user-interface thread through
// UiDispatcher and waits for the answer; a refused hand-over answers as
// if the user cancelled.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kzdbg/core_ui.h"

class QProgressDialog;

class QtCoreUi : public DebCoreUi {
 public:
  // The command window's entries: the text and whether a line end follows
  // (request 18) or not (request 17); the window's answer.
  using CommandWindow = std::function<int(const std::string& text, bool line)>;

  explicit QtCoreUi(CommandWindow commandWindow = nullptr);
  ~QtCoreUi() override;

  bool hasMainWindow() override;
  int commandLine(const std::string& text) override;
  int commandText(const std::string& text) override;
  void echoLine(const std::string& text) override;
  int messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) override;
  void progressOpen(const std::string& abortCaption) override;
  void progressRange(uint32_t low, uint32_t high) override;
  void progressPosition(uint32_t position) override;
  void progressHeading(const std::string& text) override;
  void progressText(const std::string& text) override;
  void progressClose() override;
  bool progressAbortPressed() override;
  bool consoleInput(bool binary, ConsoleEntry* entry) override;
  // The common file dialog of platform/ui with the kind's filter; the
  // chosen path, and its folder as the folder the dialog was left in.
  int fileDialog(bool save, int fileKind, std::string* folder, std::string* name) override;
  // The main frame's pane of that index; its debug tool bar (0xE822) and
  // flag bar (0xE823, a tool bar or a dock), where the frame has them.
  void statusPane(int32_t index, const std::string& text) override;
  void debugBars(bool enabled) override;

  // The window of the progress (null while closed; tests).
  QProgressDialog* progressWindow() const { return progress_; }

 private:
  // Runs f on the user-interface thread; false when the hand-over was refused.
  bool onUiThread(const std::function<void()>& f);
  CommandWindow commandWindow_;
  QProgressDialog* progress_ = nullptr;
};

