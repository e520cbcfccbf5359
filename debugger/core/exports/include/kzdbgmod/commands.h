// kzdbgmod/commands.h: the request record of the debugger's command
// operations and the run-control operations the exports call. The file,
// break, window, watch and edit operations are virtuals of one
// DebCommandOps interface; the module's own instance answers -1 for each
// until they are built.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"

// Carries a debugger command from its caller to the code that performs it: a request record names
// its filled fields in a flag word, and operations take a pointer to it and return an int. Most
// operations are virtuals reached through the instance in force, so installing another instance
// replaces them together. A group of run-control and load operations are plain functions outside
// that interface, which a new instance does not affect. An operation left without an override
// still links and runs, but reports -1, except the analysis entry, which reports 0.
struct DebCmdRequest {
  enum : uint32_t {
    // Each bit is a separate power of two, so fields combine freely with OR: a request with a
    // value and a number has flags 0x02 | 0x20 = 0x22. A new field needs the next free bit, 0x80.
    kText = 0x01, kValue = 0x02, kSecond = 0x04, kAddress = 0x08, kRange = 0x10, kNumber = 0x20, kSwitch = 0x40
  };
  // Word 0 is what tells a supplied zero from a field left at its default. With flags 0x22, value
  // and number count as given even when both are 0, while an unset kSwitch means switchWord was
  // not given at all. Set the bit together with the field.
  uint32_t flags = 0;
  // A borrowed pointer: copying the record copies only the pointer, so the string has to live
  // until the operation returns. The table's records with word 0 = 1 have the same bit as kText,
  // so check for null too before reading a string.
  const char* text = nullptr;    // word 1
  // The watch records of the command table use flags 0x02, which is kValue, for a window number.
  // kCmdRecWatch2 is 0x240, and bits 8-11 of it give (0x240 >> 8) & 0xF = 2.
  intptr_t value = 0;            // word 2
  // Wide enough to hold a pointer on a 64-bit host, where an int32_t would cut it. kSecond says
  // only that the word is filled, not which of the three forms it has, so caller and operation
  // must agree on the form and the cast.
  intptr_t second = 0;           // word 3: a value, a second text or a record
  TargetAddress address{};       // words 4-6
  // Only the end has a field of its own. The start shares the address words, so one request cannot
  // hold a range and an unrelated address.
  uint32_t rangeEnd = 0;         // word 7 (range: word 4 start)
  int32_t number = 0;            // word 8
  int32_t switchWord = 0;        // word 9
};

// Implementations should mark their functions override: a signature that differs slightly would
// otherwise only hide the base function, and calls through this interface would still get -1.
// Adding or moving a virtual changes the table layout, so all code using this class must be
// rebuilt together.
class DebCommandOps {
 public:
  // Lets an implementation be deleted through a DebCommandOps pointer.
  virtual ~DebCommandOps() = default;
  // The operations in force (the module's own by default).
  static DebCommandOps& Instance();
  // Instance() returns a reference, so an operation already running on the earlier object stays on
  // it after a switch. The installed object must outlive every use made through that reference.
  static void SetInstance(DebCommandOps* ops);

  // File commands.
  virtual int DoOpenSourceFile(const DebCmdRequest*) { return -1; }
  virtual int DoLoadModuleFile(const DebCmdRequest*) { return -1; }
  virtual int DoCloseWindow(const DebCmdRequest*) { return -1; }
  virtual int DoSaveAliasFile(const DebCmdRequest*) { return -1; }
  virtual int DoSaveSetupFile(const DebCmdRequest*) { return -1; }
  // Window commands.
  virtual int DoWindowRefresh(const DebCmdRequest*) { return -1; }
  // No default forwards to a related operation: overriding DoWindowRefresh alone leaves this one
  // at -1.
  virtual int DoWindowRefreshAll(const DebCmdRequest*) { return -1; }
  virtual int DoWindowFont(const DebCmdRequest*) { return -1; }
  virtual int DoWindowColor(const DebCmdRequest*) { return -1; }
  // Edit commands.
  virtual int DoEditCopy(const DebCmdRequest*) { return -1; }
  virtual int DoEditPaste(const DebCmdRequest*) { return -1; }
  virtual int DoEditProperty(const DebCmdRequest*) { return -1; }

  // The menu commands' operations: 0 (also for a cancelled dialog), -1 or
  // an engine error code. The module's own instance carries them out; this
  // base answers -1.
  // Run control.
  virtual int DoStepIntoWait(const DebCmdRequest*) { return -1; }
  // The waiting steps are virtual, while DoStepInto, DoStepOver and DoStepOut are free functions.
  // An instance that changes stepping here leaves those three as they were.
  virtual int DoStepOverWait(const DebCmdRequest*) { return -1; }
  virtual int DoStepOutWait(const DebCmdRequest*) { return -1; }
  virtual int DoRunToCursor(const DebCmdRequest*) { return -1; }
  virtual int DoRunToCursorWait(const DebCmdRequest*) { return -1; }
  virtual int DoDebugStartEnd(const DebCmdRequest*) { return -1; }
  virtual int DoCallClear(const DebCmdRequest*) { return -1; }
  virtual int DoSetupWizard(const DebCmdRequest*) { return -1; }
  virtual int DoInitEnvironment(const DebCmdRequest*) { return -1; }
  virtual int DoQuitDebugger(const DebCmdRequest*) { return -1; }
  // Files and logging.
  virtual int DoRunProcedureFile(const DebCmdRequest*) { return -1; }
  virtual int DoLoadBinaryFile(const DebCmdRequest*) { return -1; }
  virtual int DoLoadAliasFile(const DebCmdRequest*) { return -1; }
  virtual int DoLoadSetupFile(const DebCmdRequest*) { return -1; }
  virtual int DoSaveBinaryArea(const DebCmdRequest*) { return -1; }
  // The As forms are separate entries as well and do not fall back on the plain save operations.
  virtual int DoSaveBinaryFileAs(const DebCmdRequest*) { return -1; }
  virtual int DoSaveAliasFileAs(const DebCmdRequest*) { return -1; }
  virtual int DoSaveSetupFileAs(const DebCmdRequest*) { return -1; }
  virtual int DoLogOpen(const DebCmdRequest*) { return -1; }
  virtual int DoLogSettings(const DebCmdRequest*) { return -1; }
  virtual int DoLogEnable(const DebCmdRequest*) { return -1; }
  virtual int DoLogDisable(const DebCmdRequest*) { return -1; }
  virtual int DoLogEnd(const DebCmdRequest*) { return -1; }
  virtual int DoLogAllOutput(const DebCmdRequest*) { return -1; }
  virtual int DoLogCommandsOnly(const DebCmdRequest*) { return -1; }
  virtual int DoLogResultsOnly(const DebCmdRequest*) { return -1; }
  virtual int DoCaptureOpen(const DebCmdRequest*) { return -1; }
  virtual int DoCaptureClose(const DebCmdRequest*) { return -1; }
  virtual int DoTraceCaptureOpen(const DebCmdRequest*) { return -1; }
  virtual int DoTraceCaptureClose(const DebCmdRequest*) { return -1; }
  // Breaks.
  virtual int DoBreakSheet(const DebCmdRequest*) { return -1; }
  virtual int DoCodeBreakSheet(const DebCmdRequest*) { return -1; }
  virtual int DoDataBreakSheet(const DebCmdRequest*) { return -1; }
  virtual int DoToggleBreakAtCursor(const DebCmdRequest*) { return -1; }
  virtual int DoEnableBreakAtCursor(const DebCmdRequest*) { return -1; }
  // This name and the next have no Do prefix, so an operation's name string cannot be built by
  // assuming one.
  virtual int DeleteAllBreaks(const DebCmdRequest*) { return -1; }
  virtual int DeleteAllDataBreaks(const DebCmdRequest*) { return -1; }
  // Windows.
  virtual int DoSymbolWindow(const DebCmdRequest*) { return -1; }
  virtual int DoDisasmWindow(const DebCmdRequest*) { return -1; }
  virtual int DoGotoCurrentPc(const DebCmdRequest*) { return -1; }
  virtual int DoMixedDisplay(const DebCmdRequest*) { return -1; }
  virtual int DoToggleEmptySource(const DebCmdRequest*) { return -1; }
  virtual int DoToggleMultiSource(const DebCmdRequest*) { return -1; }
  virtual int DoToggleSourceSearch(const DebCmdRequest*) { return -1; }
  virtual int DoToggleActivateOnStop(const DebCmdRequest*) { return -1; }
  virtual int DoRegisterWindow(const DebCmdRequest*) { return -1; }
  virtual int DoRegisterDisplaySelect(const DebCmdRequest*) { return -1; }
  virtual int DoRegisterEdit(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryWindow(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryDisplaySetting(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryUnitBit(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryUnitByte(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryUnitHalf(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryUnitWord(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryEditDialog(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryCompareDialog(const DebCmdRequest*) { return -1; }
  virtual int DoMemorySearchDialog(const DebCmdRequest*) { return -1; }
  virtual int DoLineAssembleDialog(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryOperations(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryFill(const DebCmdRequest*) { return -1; }
  virtual int DoMemoryCopy(const DebCmdRequest*) { return -1; }
  virtual int DoLocalsWindow(const DebCmdRequest*) { return -1; }
  virtual int DoCommandWindow(const DebCmdRequest*) { return -1; }
  virtual int DoToggleCommandEcho(const DebCmdRequest*) { return -1; }
  virtual int DoCommandSheet(const DebCmdRequest*) { return -1; }
  virtual int DoAliasSettings(const DebCmdRequest*) { return -1; }
  virtual int DoDebugVariables(const DebCmdRequest*) { return -1; }
  virtual int DoMacroSettings(const DebCmdRequest*) { return -1; }
  virtual int DoRamCheckWindow(const DebCmdRequest*) { return -1; }
  virtual int DoShowAbsPage(const DebCmdRequest*) { return -1; }
  virtual int DoCommLogSwitch(const DebCmdRequest*) { return -1; }
  virtual int DoDumpToCommandWindow(const DebCmdRequest*) { return -1; }
  // Watches.
  virtual int DoWatchWindow(const DebCmdRequest*) { return -1; }
  virtual int DoAddWatch(const DebCmdRequest*) { return -1; }
  virtual int DoEditVariable(const DebCmdRequest*) { return -1; }
  virtual int DoWatchDeleteSelected(const DebCmdRequest*) { return -1; }
  virtual int DoWatchDeleteAll(const DebCmdRequest*) { return -1; }
  virtual int DoWatchAddItem(const DebCmdRequest*) { return -1; }
  virtual int DoWatchDeleteItem(const DebCmdRequest*) { return -1; }
  // Edit.
  virtual int DoEditFindString(const DebCmdRequest*) { return -1; }
  virtual int DoEditFindNext(const DebCmdRequest*) { return -1; }
  virtual int DoEditFindPrevious(const DebCmdRequest*) { return -1; }
  virtual int DoEditFindText(const DebCmdRequest*) { return -1; }
  virtual int DoReplaceForward(const DebCmdRequest*) { return -1; }
  virtual int DoReplaceBackward(const DebCmdRequest*) { return -1; }
  virtual int DoReplaceAll(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMark(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMarkSet(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMarkCurNext(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMarkNext(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMarkCurAllClear(const DebCmdRequest*) { return -1; }
  virtual int DoEditBookMarkAllClear(const DebCmdRequest*) { return -1; }
  virtual int DoEditJump(const DebCmdRequest*) { return -1; }
  // The add-bookmark dialog preset from the record, and the jump dialog in
  // mode 0 (source), 1 (display position) or 2 (trace).
  virtual int DoDlgBookMarkSet(const DebCmdRequest*) { return -1; }
  virtual int DoDlgJumpSource(const DebCmdRequest*) { return -1; }
  virtual int DoDlgDisplayPosition(const DebCmdRequest*) { return -1; }
  virtual int DoDlgJumpTrace(const DebCmdRequest*) { return -1; }
  // Settings and dialogs.
  virtual int DoCallStack(const DebCmdRequest*) { return -1; }
  virtual int DoFunctionCall(const DebCmdRequest*) { return -1; }
  virtual int DoVectorTable(const DebCmdRequest*) { return -1; }
  virtual int DoPortSettings(const DebCmdRequest*) { return -1; }
  virtual int DoInputPortSettings(const DebCmdRequest*) { return -1; }
  virtual int DoOutputPortSettings(const DebCmdRequest*) { return -1; }
  virtual int DoInterruptSettings(const DebCmdRequest*) { return -1; }
  virtual int DoDebugEnvironment(const DebCmdRequest*) { return -1; }
  virtual int DoEnvPage(const DebCmdRequest*) { return -1; }
  virtual int DoAccessWidth(const DebCmdRequest*) { return -1; }
  virtual int DoCustomize(const DebCmdRequest*) { return -1; }
  // The operations of the analysis windows, by command id (their windows
  // and sheets carry them out; without them nothing happens: 0).
  virtual int AnalysisCommand(uint32_t id, const DebCmdRequest*) { return (void)id, 0; }
  // The command id the operation runs for (set by the command handler).
  uint32_t currentCommand = 0;
};

// Run control (results as the operations' table gives them).
int DoDebugStart(const DebCmdRequest* request);
// These functions receive only the request. The command id kept in currentCommand belongs to a
// DebCommandOps object and does not reach them through their arguments.
int DoDebugEnd(const DebCmdRequest* request);
int DoRunGo(const DebCmdRequest* request);
// Unlike the waiting steps, this waiting form is not virtual.
int DoRunGoWait(const DebCmdRequest* request);
int DoStepInto(const DebCmdRequest* request);
int DoStepOver(const DebCmdRequest* request);
int DoStepOut(const DebCmdRequest* request);
int DoRunStop(const DebCmdRequest* request);
int DoResetMcu(const DebCmdRequest* request);
int DoLoadTargetFile(const DebCmdRequest* request);
// Plain declarations have no default result: each one that is called needs a definition at link
// time. Their shape also lacks the ops argument of DebCmdCall, so a command row needs an adapter
// to call them.
int DoLoadDebugInfoOnly(const DebCmdRequest* request);

// The English table's name from the host profile ("AddinDLL\\Debugger",
// the value named); empty: the bundled one.
std::string ReadEnglishTableName(const std::string& valueName);
