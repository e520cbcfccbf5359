// The module entries the host's File, Window, Help and Edit commands call:
// Save All and Close All over the debugger's files and windows, the About
// lines, and the find, replace and bookmark requests of the Edit menu,
// each handed to the command operation with the record its entry fills.
#include <cstdint>

#include "kzdbg/core_cmd.h"
#include "kzdbg/coverage_files.h"
#include "kzdbg/deb_core.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "../core/exports/src/module_state.h"

namespace {

// The host's About buffers hold 2049 bytes (a line and its end).
constexpr size_t kAboutBuffer = 2049;

// 1 when the operation did (or could do) what was asked, else 0.
int32_t handled(int result) { return result == 0 ? 1 : 0; }

DebCmdRequest record(uint32_t flags, int32_t focus, int32_t number, int32_t doIt) {
  DebCmdRequest r;
  r.flags = flags;
  r.value = focus;
  r.number = number;
  r.switchWord = doIt;
  return r;
}

}  // namespace

extern "C" {

// Replacing is not the debugger's: its windows are read-only.
int32_t EditReplaceString(int32_t) { return 0; }
int32_t EditReplaceNext(int32_t) { return 0; }
int32_t EditReplacePrevious(int32_t) { return 0; }
int32_t EditReplaceAll(int32_t) { return 0; }

int32_t EditFindText(const char* text, int32_t focusCheck, int32_t direction, int32_t searchFlags) {
  dbgmod::ExportGuard guard;
  DebCmdRequest r = record(0x63, focusCheck, direction, searchFlags);
  r.text = text;
  return handled(DebCommandOps::Instance().DoEditFindText(&r));
}

int32_t EditBookMark(int32_t doIt) {
  dbgmod::ExportGuard guard;
  const DebCmdRequest r = record(0x40, 0, 0, doIt);
  return handled(DebCommandOps::Instance().DoEditBookMark(&r));
}

int32_t EditBookMarkSet(int32_t focusCheck, int32_t doIt) {
  dbgmod::ExportGuard guard;
  const DebCmdRequest r = record(0x42, focusCheck, 0, doIt);
  return handled(DebCommandOps::Instance().DoEditBookMarkSet(&r));
}

int32_t EditBookMarkCurNext(int32_t focusCheck, int32_t direction, int32_t doIt) {
  dbgmod::ExportGuard guard;
  const DebCmdRequest r = record(0x62, focusCheck, direction, doIt);
  return handled(DebCommandOps::Instance().DoEditBookMarkCurNext(&r));
}

int32_t EditBookMarkNext(int32_t focusCheck, int32_t direction, int32_t doIt) {
  dbgmod::ExportGuard guard;
  const DebCmdRequest r = record(0x62, focusCheck, direction, doIt);
  return handled(DebCommandOps::Instance().DoEditBookMarkNext(&r));
}

int32_t EditBookMarkCurAllClear(int32_t focusCheck, int32_t doIt) {
  dbgmod::ExportGuard guard;
  const DebCmdRequest r = record(0x42, focusCheck, 0, doIt);
  return handled(DebCommandOps::Instance().DoEditBookMarkCurAllClear(&r));
}

// The session's alias, setup and coverage files, each to its own name.
void SaveAllFiles(void) {
  dbgmod::ExportGuard guard;
  if (!dbgmod::started()) return;
  DebCommandOps::Instance().DoSaveAliasFile(nullptr);
  DebCommandOps::Instance().DoSaveSetupFile(nullptr);
  SaveCoverageFile(nullptr);
}

// Every debugger window, the command window and the source windows too.
void CloseAllWindows(void) {
  dbgmod::ExportGuard guard;
  if (CDebCore* core = dbgmod::Core()) core->winUpdater.WinMgrCloseAll(0, {});
}

// The lines after the header (which line -1 gives): none outside a session.
int32_t GetAboutMsgCount(void) {
  dbgmod::ExportGuard guard;
  const int lines = SvcGetAboutLineCount() - 1;
  return lines > 0 && dbgmod::started() ? lines : 0;
}

void GetAboutMsg(int32_t n, char* buffer) {
  dbgmod::ExportGuard guard;
  if (buffer) SvcGetAboutLine(n, buffer, kAboutBuffer);
}

int32_t GetAboutHideMsgCount(void) { return 0; }
void GetAboutHideMsg(int32_t, char*) {}

}  // extern "C"
