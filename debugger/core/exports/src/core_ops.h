// The module's own command operations: run control, files and logging,
// breaks, windows, watches, edit and the setting dialogs, over the main
// object, the engine, the window templates and the dialogs seam.
#pragma once

#include <string>
#include <vector>

#include "kzdbg/win_updater.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/dialogs.h"

class CDebCore;

// The PC's register number.
constexpr uint16_t kRegPc = 23;

// The request carries every flag of f.
inline bool has(const DebCmdRequest* r, uint32_t f) { return r && (r->flags & f) == f; }
// A kind number of the source windows.
inline bool isSource(int kind) { return kind >= 0 && IsSourceKind(uint32_t(kind)); }

class CoreCommandOps : public DebCommandOps {
 public:
  // Run control.
  int DoStepIntoWait(const DebCmdRequest*) override;
  int DoStepOverWait(const DebCmdRequest*) override;
  int DoStepOutWait(const DebCmdRequest*) override;
  int DoRunToCursor(const DebCmdRequest*) override;
  int DoRunToCursorWait(const DebCmdRequest*) override;
  int DoDebugStartEnd(const DebCmdRequest*) override;
  int DoCallClear(const DebCmdRequest*) override;
  int DoSetupWizard(const DebCmdRequest*) override;
  int DoInitEnvironment(const DebCmdRequest*) override;
  int DoQuitDebugger(const DebCmdRequest*) override;
  // Files and logging.
  int DoOpenSourceFile(const DebCmdRequest*) override;
  int DoRunProcedureFile(const DebCmdRequest*) override;
  int DoLoadModuleFile(const DebCmdRequest*) override;
  int DoLoadBinaryFile(const DebCmdRequest*) override;
  int DoLoadAliasFile(const DebCmdRequest*) override;
  int DoLoadSetupFile(const DebCmdRequest*) override;
  int DoSaveBinaryArea(const DebCmdRequest*) override;
  int DoSaveBinaryFileAs(const DebCmdRequest*) override;
  int DoSaveAliasFile(const DebCmdRequest*) override;
  int DoSaveSetupFile(const DebCmdRequest*) override;
  int DoSaveAliasFileAs(const DebCmdRequest*) override;
  int DoSaveSetupFileAs(const DebCmdRequest*) override;
  int DoCloseWindow(const DebCmdRequest*) override;
  int DoLogOpen(const DebCmdRequest*) override;
  int DoLogSettings(const DebCmdRequest*) override;
  int DoLogEnable(const DebCmdRequest*) override;
  int DoLogDisable(const DebCmdRequest*) override;
  int DoLogEnd(const DebCmdRequest*) override;
  int DoLogAllOutput(const DebCmdRequest*) override;
  int DoLogCommandsOnly(const DebCmdRequest*) override;
  int DoLogResultsOnly(const DebCmdRequest*) override;
  int DoCaptureOpen(const DebCmdRequest*) override;
  int DoCaptureClose(const DebCmdRequest*) override;
  int DoTraceCaptureOpen(const DebCmdRequest*) override;
  int DoTraceCaptureClose(const DebCmdRequest*) override;
  // Breaks.
  int DoBreakSheet(const DebCmdRequest*) override;
  int DoCodeBreakSheet(const DebCmdRequest*) override;
  int DoDataBreakSheet(const DebCmdRequest*) override;
  int DoToggleBreakAtCursor(const DebCmdRequest*) override;
  int DoEnableBreakAtCursor(const DebCmdRequest*) override;
  int DeleteAllBreaks(const DebCmdRequest*) override;
  int DeleteAllDataBreaks(const DebCmdRequest*) override;
  // Windows.
  int DoSymbolWindow(const DebCmdRequest*) override;
  int DoDisasmWindow(const DebCmdRequest*) override;
  int DoGotoCurrentPc(const DebCmdRequest*) override;
  int DoMixedDisplay(const DebCmdRequest*) override;
  int DoToggleEmptySource(const DebCmdRequest*) override;
  int DoToggleMultiSource(const DebCmdRequest*) override;
  int DoToggleSourceSearch(const DebCmdRequest*) override;
  int DoToggleActivateOnStop(const DebCmdRequest*) override;
  int DoRegisterWindow(const DebCmdRequest*) override;
  int DoRegisterDisplaySelect(const DebCmdRequest*) override;
  int DoRegisterEdit(const DebCmdRequest*) override;
  int DoMemoryWindow(const DebCmdRequest*) override;
  int DoMemoryDisplaySetting(const DebCmdRequest*) override;
  int DoMemoryUnitBit(const DebCmdRequest*) override;
  int DoMemoryUnitByte(const DebCmdRequest*) override;
  int DoMemoryUnitHalf(const DebCmdRequest*) override;
  int DoMemoryUnitWord(const DebCmdRequest*) override;
  int DoMemoryEditDialog(const DebCmdRequest*) override;
  int DoMemoryCompareDialog(const DebCmdRequest*) override;
  int DoMemorySearchDialog(const DebCmdRequest*) override;
  int DoLineAssembleDialog(const DebCmdRequest*) override;
  int DoMemoryOperations(const DebCmdRequest*) override;
  int DoMemoryFill(const DebCmdRequest*) override;
  int DoMemoryCopy(const DebCmdRequest*) override;
  int DoLocalsWindow(const DebCmdRequest*) override;
  int DoCommandWindow(const DebCmdRequest*) override;
  int DoToggleCommandEcho(const DebCmdRequest*) override;
  int DoCommandSheet(const DebCmdRequest*) override;
  int DoAliasSettings(const DebCmdRequest*) override;
  int DoDebugVariables(const DebCmdRequest*) override;
  int DoMacroSettings(const DebCmdRequest*) override;
  int DoRamCheckWindow(const DebCmdRequest*) override;
  int DoShowAbsPage(const DebCmdRequest*) override;
  int DoWindowFont(const DebCmdRequest*) override;
  int DoWindowColor(const DebCmdRequest*) override;
  int DoWindowRefresh(const DebCmdRequest*) override;
  int DoWindowRefreshAll(const DebCmdRequest*) override;
  int DoCommLogSwitch(const DebCmdRequest*) override;
  int DoDumpToCommandWindow(const DebCmdRequest*) override;
  // Watches.
  int DoWatchWindow(const DebCmdRequest*) override;
  int DoAddWatch(const DebCmdRequest*) override;
  int DoEditVariable(const DebCmdRequest*) override;
  int DoWatchDeleteSelected(const DebCmdRequest*) override;
  int DoWatchDeleteAll(const DebCmdRequest*) override;
  int DoWatchAddItem(const DebCmdRequest*) override;
  int DoWatchDeleteItem(const DebCmdRequest*) override;
  // Edit.
  int DoEditFindString(const DebCmdRequest*) override;
  int DoEditFindNext(const DebCmdRequest*) override;
  int DoEditFindPrevious(const DebCmdRequest*) override;
  int DoEditFindText(const DebCmdRequest*) override;
  int DoReplaceForward(const DebCmdRequest*) override;
  int DoReplaceBackward(const DebCmdRequest*) override;
  int DoReplaceAll(const DebCmdRequest*) override;
  int DoEditBookMark(const DebCmdRequest*) override;
  int DoEditBookMarkSet(const DebCmdRequest*) override;
  int DoEditBookMarkCurNext(const DebCmdRequest*) override;
  int DoEditBookMarkNext(const DebCmdRequest*) override;
  int DoEditBookMarkCurAllClear(const DebCmdRequest*) override;
  int DoEditBookMarkAllClear(const DebCmdRequest*) override;
  int DoEditJump(const DebCmdRequest*) override;
  int DoEditCopy(const DebCmdRequest*) override;
  int DoEditPaste(const DebCmdRequest*) override;
  int DoEditProperty(const DebCmdRequest*) override;
  int DoDlgBookMarkSet(const DebCmdRequest*) override;
  int DoDlgJumpSource(const DebCmdRequest*) override;
  int DoDlgDisplayPosition(const DebCmdRequest*) override;
  int DoDlgJumpTrace(const DebCmdRequest*) override;
  // Settings and dialogs.
  int DoCallStack(const DebCmdRequest*) override;
  int DoFunctionCall(const DebCmdRequest*) override;
  int DoVectorTable(const DebCmdRequest*) override;
  int DoPortSettings(const DebCmdRequest*) override;
  int DoInputPortSettings(const DebCmdRequest*) override;
  int DoOutputPortSettings(const DebCmdRequest*) override;
  int DoInterruptSettings(const DebCmdRequest*) override;
  int DoDebugEnvironment(const DebCmdRequest*) override;
  int DoEnvPage(const DebCmdRequest*) override;
  int DoAccessWidth(const DebCmdRequest*) override;
  int DoCustomize(const DebCmdRequest*) override;
  int AnalysisCommand(uint32_t id, const DebCmdRequest*) override;

  // The saved watch lists of the four watch windows (0-3): the settings'
  // (written to the setup file), a list of its own without a core.
  std::vector<std::string>& SavedWatchList(int n);
  // The front-most open watch window (0-3; 0 when none is open).
  int GetFrontWatchWindow();
  // The communication log switch (module-wide, off at load).
  int commLogSwitch = 0;
  // The watch window kind being opened (read when its document is made).
  uint32_t openingWatchKind = 0;

 private:
  int sheetCommand(int page, const DebCmdRequest* r, std::string* initial);
  int memoryUnit(int unit);
  int toggleSwitch(int* value, const DebCmdRequest* r);
  int logRequest(uint32_t code, uintptr_t word8 = 0, const char* text = nullptr, uint32_t kind = kWndCommand);
  int openCapture(const DebCmdRequest* r, uint32_t kind);
  int modeless(DebDialog which);
  int dialog(DebDialog which, uint32_t id = 0, int page = 0, uint32_t caption = 0);
  int jumpDialog(int mode);
  std::vector<std::string> savedWatch_[4];
  std::string breakSheetText_[3];
};

// The instance the module uses.
CoreCommandOps& TheCoreCommandOps();
// The memory view of the memory window as the unit command uses it (the
// window framework installs it; none: the unit commands only open the
// window): set the unit (0-3), read and write the top and base addresses,
// reset the caret.
struct MemoryViewAccess {
  virtual ~MemoryViewAccess() = default;
  virtual bool Present() = 0;
  virtual void SetUnit(int unit) = 0;
  virtual int32_t Top() = 0;
  virtual int32_t Base() = 0;
  virtual void SetTop(int32_t top) = 0;
  virtual void ResetCaret() = 0;
};
void SetMemoryViewAccess(MemoryViewAccess* access);
// The window framework's frame order: the number of windows in front of
// the frame of a kind's window (0 the front-most; -1 when the kind has no
// open frame). None installed: the watch windows go by number.
void SetFrameDepthAccess(int (*depth)(uint32_t kind));
// The clipboard text (code page 932) the copy and paste commands use; none
// installed: nothing is copied and paste passes an empty text.
void SetClipboardAccess(bool (*set)(const std::string& text), std::string (*get)());
// Edit > Select All where a debugger window's input line has the keyboard
// focus (the command window's): true when it has, and with doIt the line
// is selected. None installed: not handled.
void SetSelectAllAccess(bool (*selectInput)(bool doIt));
bool DebSelectAllInput(bool doIt);
// The selected text of the workspace bar's focused debugger page, else of
// the active debugger window (request 2, at most size - 1 bytes): false
// when neither answers.
bool DebSelectedText(CDebCore& core, size_t size, std::string* text);
// The find dialog's notifications the FindReplaceCmd export passes on
// (first nonzero = handled); none installed: not handled.
void SetFindReplaceHandler(int (*handler)(intptr_t, intptr_t));
int FindReplaceHandle(intptr_t wparam, intptr_t lparam);
// The layout's reopen hook: runs the menu command that shows a window kind
// through the command table (0 when it ran, -1 for an id without operation
// or when the operation failed).
int DebRunShowCommand(uint32_t command, uint32_t kind);
// The aligned top of the unit change: base + ((top - base) / size) x size,
// signed, with the unit's byte size.
int32_t AlignMemoryTop(int32_t top, int32_t base, int unit);
// The name with the extension added when it has none.
std::string WithDefaultExtension(const std::string& name, const char* ext);
// The progress total of a binary load.
uint32_t BinaryLoadTotal(uint64_t size, uint64_t offset, int64_t length);
// The saved watch entry "[%s],%08X,%d,%ld %ld" of the item parameters.
std::string WatchEntryText(const std::string& expression, int mode, int formatIndex, int radixIndex, int sw,
                           long a, long b);
// The source views as the edit commands use them (the window framework
// installs them; none: the source edit commands find no view): the last
// active view and the open source documents in order.
struct SourceViewAccess {
  virtual ~SourceViewAccess() = default;
  // The last active view (-1 none) and the documents' count.
  virtual int LastActive() = 0;
  virtual int Count() = 0;
  virtual std::string FileName(int doc) = 0;
  virtual uint32_t CaretLine(int doc) = 0;
  // Searches from the caret (or the top/end with fromEdge); true when found.
  virtual bool Find(int doc, const std::string& text, uint32_t flags, bool forward) = 0;
  virtual bool HasBookmarks(int doc) = 0;
  virtual void ToggleBookmark(int doc) = 0;
  // The next or previous bookmark from the caret (fromEdge: from the top
  // going forwards, from the end going backwards); true when one was found.
  virtual bool MoveToBookmark(int doc, bool forward, bool fromEdge) = 0;
  // The next or previous bookmark in the files after (before) the doc's in
  // the bookmark store's order, opening their windows, wrapping once: 1
  // moved, 0 none; -1 when the walk is not offered (the documents are
  // walked instead).
  virtual int MoveAcrossFiles(int doc, bool forward) { return (void)doc, (void)forward, -1; }
  // The replace commands (how: 0 forward, 1 backward, 2 all); no text is
  // changed.
  virtual void Replace(int doc, const std::string& text, const std::string& replacement, uint32_t flags, int how) {
    (void)doc, (void)text, (void)replacement, (void)flags, (void)how;
  }
};
void SetSourceViewAccess(SourceViewAccess* access);

// The analysis menu's operations (id: the command; handled false for an id
// that is not one of them).
int AnalysisMenuOperation(uint32_t id, const DebCmdRequest* r, bool* handled);
// The monitor program 356 with extra events.
bool AnalysisExtraEvents();
// The performance view's settings command: the event sheet without extra
// events; error 1034 in event mode 0; else the performance sheet.
int OpenPerformanceSettings();
int ShowSequence();
int ShowTraceDetail();
int ShowRealtimeMemoryWindow();
int TogglePowerOnDebug();
// Services of the engine and the command language.
struct MapAreaRecord;
void EnvGetVoltLimits(double* high, double* low);
void EnvSetVoltLimitHigh(double v);
void EnvSetVoltLimitLow(double v);
int EnvItemBlock(int list, uint32_t index, MapAreaRecord* out);
uint32_t EnvItemCount(int list);
// Closes the open window of the kind (its layout saved first).
void CloseAnalysisWindow(uint32_t kind);
int SaveMonitorSetup();
int RestoreMonitorSetup();
int BeforeMonitorSwitch();
int AfterMonitorSwitch();
