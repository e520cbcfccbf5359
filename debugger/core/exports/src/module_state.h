// The debugger module's own state behind its exports: the main object, the
// main window it reports to, the headless user interface of a process
// without an IDE, and the guard every export runs under. Without an IDE
// the messages to the main window are queued and answered at the start of
// the next export call, as the host would answer them (0x501 with the stop
// path).
#pragma once

#include <cstdint>
#include <string>

class CDebCore;

class DebCoreUi;
class HostFrame;
namespace dbgmod {

struct ModuleState {
  void* cmnmod = nullptr;
  std::string product;
  uint32_t language = 0x11;
  int english = 0;
  int secondResource = 0;
  // The profile value name read for the English table ("" none).
  std::string enuValueName;
  std::string enuFile;
  std::string folder;  // the module's folder, with '/'
  std::string toolRoot;
};

ModuleState& State();
// The main object (null before InitDLL and after ExitDLL).
CDebCore* Core();

// Entered by every export: answers the queued main-window messages of a
// process without an IDE.
struct ExportGuard {
  ExportGuard();
};

// A debug session is started / the target executes (false without a main
// object).
bool started();
bool executing();
// The code of the first queued engine error (0: none).
int firstError();

// The stop path (YiDebProgramStopped's body).
int ProgramStopped(int stopKind);

// Copies a text into a caller buffer (null-checked).
void CopyText(const std::string& text, char* out, size_t size = 260);

}  // namespace dbgmod

namespace dbgmod {
// A text of the module's table (the language's, or the English table the
// profile names) in the host's code page; the core's table answers ids the
// module's lacks.
std::string ModuleText(uint32_t id);
// The text of id in the module's own table as it stands (UTF-8, its "\n"
// escapes kept); empty when the table lacks it.
std::string ModuleTableText(uint32_t id);
// Loads the module's table: lib/strings/dbgmod.ja.txt, dbgmod.en.txt, or
// the named English table in that folder (falling back to the bundled one).
void LoadModuleTexts(const std::string& folder, int english, const std::string& englishName);
// The inserter of menu resources into the IDE's main menu (resource, popup
// position, insert position: the items inserted + 1); without one, or
// without an IDE, the menu exports insert nothing. For 2013 the position
// carries the popup in its low 16 bits and the sub-popup in the high 16;
// for 2014 it is the menu bar position of the debugger popup.
using MenuInserter = int (*)(int resource, int pos, int insert);
void SetMenuInserter(MenuInserter inserter);
// The module's windows may put their own interface around the core's
// (null: none); the module owns what it returns.
using CoreUiWrapper = DebCoreUi* (*)(DebCoreUi* inner);
void SetCoreUiWrapper(CoreUiWrapper wrapper);
// The same for the main window the core reports to: the wrapper gets the
// queued stand-in the module starts with and may give a frame of its own
// (null: the stand-in stays).
using CoreFrameWrapper = HostFrame* (*)(HostFrame* inner);
void SetCoreFrameWrapper(CoreFrameWrapper wrapper);
int InsertMenuResource(int resource, int pos, int insert);
// Run at the end of ReadyForInitInstance (the IDE's menu bar is built by
// then): the menu insertions that waited for it.
void SetReadyHook(void (*hook)());
// Run at the end of the stop path of a run (the windows are up to date).
void SetStoppedHook(void (*hook)());
// The dlopen handle of a module handle as a host or a tool hands it (a
// dlopen handle, or the host's module object).
void* RawModule(void* handle);
// Waits for the end of a run without an IDE; false after the time-out.
bool WaitRunEnd(uint32_t ms);
// After a stop: runs the completion callback of a tool's target function
// call that has ended (the engine's stop path runs it only while the call
// is still pending, so a call that returned normally would never report).
void FinishToolCall();
}  // namespace dbgmod
