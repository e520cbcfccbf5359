// kzdbgui/cmdsend.h: the senders through which any part of the debugger
// module writes into the command window (kind 0x1007) or its trace list
// file, or passes a message line to the IDE's output window. Each turns
// its text into one window request for the command window's template; the
// command window decides what to show and what to log. All answer 0 and do
// nothing when the IDE has no main window.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kCmdWndKind = 0x1007;

// A line, only while a debug session is started; opens the window first.
int OutputToCmdWindow(const char* line);
// Each line of a text (line feeds between them), as OutputToCmdWindow.
void OutputLinesToCmdWindow(const std::string& text);
// A line, only when a command window is open.
int OutputToCmdWindowIfOpen(const char* line);
// The echo of a command line; opens the window first.
int EchoToCmdWindow(const char* line);
// A text without line end; opens the window first.
int CmdWndSendText(const char* text);
// A line end; opens the window first.
int CmdWndEndLine();
// A line for the trace list file; never opens a window.
int TraceListPutLine(const char* line);
// With the redirection flag the line (a line feed appended) goes to the
// IDE's output window, else to an open command window.
int OutputMessageLine(char* line);
void SetOutputRedirect(int flag);
int GetOutputRedirect();

// The core's lines queued for the command window (a long output is handed
// to the window in blocks) go to it now. Every request to the window does
// this first, so the order of what it shows and logs stays.
void CmdWndHandOver();

// Tests and hosts without a main window reach the senders' decisions
// through this seam: the main-window test [platform/ui's main frame].
void SetCmdSendMainWindowTest(bool (*test)());

#include "kzdbgui/abort_dlg.h"

// The core's user interface in the IDE: the command window is the line
// sink of the core's one command core (lines as request 18, texts as 17,
// echoes as 16); the progress services are the abort dialog's.
class DebCmdWndUi : public DebAbortProgressUi {
 public:
  explicit DebCmdWndUi(DebCoreUi* inner) : DebAbortProgressUi(inner) {}
  bool hasMainWindow() override;
  int commandLine(const std::string& text) override;
  int commandText(const std::string& text) override;
  void echoLine(const std::string& text) override;
  // A command file's line is a command echo (code 16), shown with the echo
  // switch on.
  int commandFileLine(const std::string& text) override;
  bool commandFileLineShown() override;
  // The command window shows what it holds.
  void flush() override;
  // The input terminal dialog (2249) where there are widgets.
  bool consoleInput(bool binary, ConsoleEntry* entry) override;
  // A run starts while the bars go off: the command window hears of it.
  void debugBars(bool enabled) override;
};
