// The command dispatcher over the command language's parser and tables.
#include "kzdbg/dispatcher.h"

#include <cstring>

#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"

namespace {

DispatcherHooks g_dispatcherHooks;
constexpr int32_t kHelpBase = 1048576;
constexpr uint16_t kErrCommandName = 1, kErrSyntax = 3;

int sinkBatchActive() {
  const ErrorSinkHooks& h = ErrorSinkHooksOf();
  return h.batchActive ? h.batchActive() : 0;
}

}  // namespace

DispatcherHooks& DispatcherHooksOf() { return g_dispatcherHooks; }

CCmdDispatcher& DebDispatcher() {
  static CCmdDispatcher dispatcher;
  return dispatcher;
}

CCmdDispatcher::CCmdDispatcher(const CmdTables* tables) : tables_(tables ? tables : cmdTables()) {
  cmdExecuteLine(tables_);
  for (uint32_t i = 0; i < tables_->handlerCount; ++i) {
    const CmdHandlerEntry& e = tables_->handlers[i];
    if (e.handler) SetHandler(e.id, e.handler);
  }
}

void CCmdDispatcher::SetHandler(uint16_t id, CmdHandler handler) {
  if (id >= map_.size()) map_.resize(id + 1u, nullptr);
  map_[id] = handler;
}

CmdHandler CCmdDispatcher::HandlerOf(uint16_t id) const { return id < map_.size() ? map_[id] : nullptr; }

int CCmdDispatcher::ExecuteCommandLine(const char* line) {
  busy = 1;
  abort = 0;
  int32_t id = -1;
  CmdParsed parsed;
  std::memset(&parsed, 0, sizeof parsed);
  int result = ParseCommandLine(line, &id, &parsed);
  lastCommand = result == 0 ? id : -1;
  if (result == 0) result = RunCommandHandler(id, &parsed);
  else cmdFreeParsed(&parsed);
  cmdSetErrNum(ErrorGetFirstCode());
  ErrorsShow();
  UpdateWindowsAfterCommand();
  CmdWndCommandDone();
  busy = 0;
  if (g_dispatcherHooks.openCommandWindow) g_dispatcherHooks.openCommandWindow();
  if (abort) {
    result = -3;
    abort = 0;
  }
  return result == -2 || result == -3 ? result : 0;
}

int CCmdDispatcher::ParseCommandLine(const char* line, int32_t* id, CmdParsed* parsed) {
  *id = -1;
  if (!line) line = "";
  DebCoreUi& ui = CoreUi();
  // A typed line is echoed; a command file shows its lines as it reads
  // them (as dbgcli does), so a line run from one is not echoed again.
  if (ui.hasMainWindow() && !sinkBatchActive()) ui.echoLine(line);
  // The work buffer holds 2047 characters; a longer line is refused whole.
  if (std::strlen(line) >= CMD_LINE_MAX) return dbgSetError(kErrSyntax);
  char work[CMD_LINE_MAX + 1];
  std::strcpy(work, line);
  const int kind = cmdPreScanLine(work);
  CmdWndLogCommand(line, work);
  switch (kind) {
    case 0: break;
    case 1: return sinkBatchActive() ? cmdStartBlock(work) : dbgSetError(kErrCommandName);
    case 2: return cmdRunMacroCall(work);
    default: return -1;
  }
  *id = cmdGetCommandId(work);
  if (*id == 0) return 0;
  if (*id < 0) return -1;
  if (cmdCheckAvailable(*id, g_dispatcherHooks.running ? g_dispatcherHooks.running() : 0, HasKernelObjectSupport()))
    return -1;
  // A command this debugger does not offer says so whatever its arguments.
  if (*id > 0 && *id < 65536 && HandlerOf(static_cast<uint16_t>(*id)) == &cmdNotAvailable) return 0;
  *id = cmdParseLine(work, parsed);
  if (*id < 0) return -1;
  cmdMapSizeQualifiers(parsed);
  return 0;
}

int CCmdDispatcher::RunCommandHandler(int32_t id, CmdParsed* parsed) {
  if (id <= 0) return 0;
  const CmdHandler handler = id < 65536 ? HandlerOf(static_cast<uint16_t>(id)) : nullptr;
  if (!handler) return -1;
  const int result = handler(parsed);
  cmdFreeParsed(parsed);
  return result;
}

int32_t CCmdDispatcher::GetCommandIdOfLine(const char* line) {
  const int id = cmdGetCommandId(line ? line : "");
  if (id != -1) return id + kHelpBase;
  ErrorsShow();
  return -1;
}

int CCmdDispatcher::DispatcherOnProgramOpened(int flag) {
  if (flag && g_dispatcherHooks.sendCommandWindowRequest19) g_dispatcherHooks.sendCommandWindowRequest19();
  return 0;
}

void CCmdDispatcher::UpdateWindowsAfterCommand() {
  if (g_dispatcherHooks.updateWindows) g_dispatcherHooks.updateWindows();
}

int CCmdDispatcher::HasKernelObjectSupport() {
  if (!g_dispatcherHooks.programLoaded || !g_dispatcherHooks.programLoaded()) return 0;
  return g_dispatcherHooks.kernelObjectSupport ? g_dispatcherHooks.kernelObjectSupport() : 0;
}
