/* kzdbgmod/exports.h: the entry points and exports of the debugger module
   (bin/dbgmod.so) for the IDE, the other modules and any program that
   dlopens it. Words are int32_t; a word that may carry a pointer, a handle
   or an iterator is YiWord (intptr_t). Module handles are dlopen handles.
   Exports that need a debug session answer -1 without one and -3 while the
   target executes; -2 is a refused argument or a failed operation. */
#ifndef KZDBGMOD_EXPORTS_H
#define KZDBGMOD_EXPORTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
#pragma GCC visibility push(default)

typedef intptr_t YiWord;

/* The record of the break exports, the stop export and the debugger
   notifications (324 bytes). */
typedef struct YiDebBreakInfo {
  int32_t notify;      /*   0 notification word */
  uint32_t flags;      /*   4 flag word */
  char text[260];      /*   8 file path, symbol name or address expression */
  int32_t line;        /* 268 */
  uint32_t address;    /* 272 */
  uint32_t access;     /* 276 0x1 read, 0x2 write, 0x4 execution (events) */
  uint32_t data;       /* 280 */
  uint32_t extra;      /* 284 the "not" condition */
  uint32_t size;       /* 288 access size in bytes */
  uint32_t passCount;  /* 292 */
  uint32_t number;     /* 296 */
  uint32_t itemClass;  /* 300 1, 2 code, 4 data, 8 event, 16 task dispatch */
  uint32_t execAccess; /* 304 */
  uint32_t enabled;    /* 308 */
  uint32_t task1;      /* 312 */
  uint32_t task2;      /* 316 */
  uint32_t pc;         /* 320 */
} YiDebBreakInfo;

#ifdef __cplusplus
static_assert(offsetof(YiDebBreakInfo, line) == 268, "line");
static_assert(offsetof(YiDebBreakInfo, address) == 272, "address");
static_assert(offsetof(YiDebBreakInfo, number) == 296, "number");
static_assert(offsetof(YiDebBreakInfo, itemClass) == 300, "class");
static_assert(offsetof(YiDebBreakInfo, execAccess) == 304, "execution access");
static_assert(offsetof(YiDebBreakInfo, pc) == 320, "pc");
static_assert(sizeof(YiDebBreakInfo) == 324, "324 bytes");
#else
_Static_assert(offsetof(YiDebBreakInfo, number) == 296, "number");
_Static_assert(sizeof(YiDebBreakInfo) == 324, "324 bytes");
#endif

/* The symbol query: mode (0: UNIT\\FUNCTION\\NAME from the parts, else
   name is the whole text), name (for YiDebAddressToSymbol the output
   buffer), size of that buffer, unit or null, function or null. */
typedef struct YiDebSymbolQuery {
  int32_t mode;
  const char* name;
  int32_t size;
  const char* unit;
  const char* function;
} YiDebSymbolQuery;

/* A list of texts for YiDebGetNextFuncList: the caller's buffer of size
   bytes receives each name with its terminator, an empty text after the
   last; count names, used bytes (without the final terminator), dropped
   names that did not fit. */
typedef struct YiDebStringList {
  char* text;
  int32_t size;
  int32_t count;
  int32_t used;
  int32_t dropped;
} YiDebStringList;

/* The tool interface's register list: count, reserved, then count entries
   {register name, byte count 1-4, offset of the value in the caller's
   buffer}; values travel in the target's byte order. The name is a pointer,
   so an entry is 12 bytes in a 32-bit process and 16 in a 64-bit one. */
typedef struct YiTifRegEntry {
  const char* name;
  uint32_t bytes;
  uint32_t offset;
} YiTifRegEntry;
typedef struct YiTifRegList {
  uint32_t count;
  uint32_t reserved;
  YiTifRegEntry entries[1]; /* count entries */
} YiTifRegList;
#ifdef __cplusplus
static_assert(offsetof(YiTifRegEntry, bytes) == sizeof(void*), "byte count after the name");
static_assert(offsetof(YiTifRegList, entries) == 8, "entries after two words");
#endif

/* The tool interface's block list: count, then count entries {target
   address, byte count, reserved}; the blocks lie one after another in the
   caller's buffer. */
typedef struct YiTifBlock {
  uint32_t address;
  uint16_t bytes;
  uint16_t reserved;
} YiTifBlock;
typedef struct YiTifBlockList {
  uint32_t count;
  YiTifBlock blocks[1]; /* count entries */
} YiTifBlockList;
#ifdef __cplusplus
static_assert(sizeof(YiTifBlock) == 8 && offsetof(YiTifBlock, bytes) == 4, "8-byte blocks");
static_assert(offsetof(YiTifBlockList, blocks) == 4, "blocks after the count");
#endif

/* Flag word bits. */
enum {
  kYiBrkText = 0x1, kYiBrkLine = 0x2, kYiBrkAddress = 0x4, kYiBrkAccess = 0x8, kYiBrkData = 0x10,
  kYiBrkSize = 0x20, kYiBrkPass = 0x40, kYiBrkNumber = 0x80, kYiBrkClass = 0x100, kYiBrkExecAccess = 0x200,
  kYiBrkExtra = 0x400, kYiBrkEnabled = 0x800, kYiBrkTasks = 0x1000
};

/* ---- Module entry points ---- */
void InitDLL(void* cmnmod, const char* product, uint16_t language);
int32_t InitInstance(void);
void ReadyForInitInstance(void);
int32_t ExitInstance(void);
void ExitDLL(void);
int32_t CanCloseModule(void);
void OnClose(void);
int32_t DeviceChange(int32_t a, YiWord b);
void SetStatusbar(void* bar, int32_t reserved, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
void SetStatusbarPON(void* bar, int32_t index);
void RefreshStatusbar(void);
void SetCustomizeMenu(void);
int32_t SetCustomizeFuncFile(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncEdit(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncView(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncViewBar(int32_t popup, int32_t subPopup, int32_t insert);
int32_t SetCustomizeFuncSetup(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncWindow(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncHelp(int32_t pos, int32_t insert, int32_t* count);
int32_t SetCustomizeFuncAddin(int32_t pos, int32_t* count, char* name);
/* One customize row: command id, command name (out, 260), prompt (out,
   260), state (out); 1, or 0 past the table's end. */
int32_t GetCustomizeFuncFileItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncEditItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncViewItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncSetupItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncWindowItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncHelpItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeFuncAddinItem(int32_t n, int32_t* id, char* name, char* prompt, int32_t* state);
int32_t GetCustomizeDefaultKey(int32_t unused, uint16_t* key, int32_t* shift, int32_t* ctrl, int32_t* alt,
                               int32_t* command);
void AddMenuItem(int32_t kind, void* listBox);
int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* handlerInfo);
int32_t EditUndo(int32_t mode);
int32_t EditRedo(int32_t mode);
int32_t EditCut(int32_t mode);
int32_t EditCopy(int32_t mode);
int32_t EditPaste(int32_t mode);
int32_t EditProperty(int32_t mode);
int32_t EditFindString(int32_t mode);
int32_t EditFindNext(int32_t mode);
int32_t EditFindPrevious(int32_t mode);
int32_t EditJump(int32_t mode);
/* Replacing is not the debugger's: 0. */
int32_t EditReplaceString(int32_t mode);
int32_t EditReplaceNext(int32_t mode);
int32_t EditReplacePrevious(int32_t mode);
int32_t EditReplaceAll(int32_t mode);
/* The Edit menu's find and bookmarks in the debugger's windows: 1 when the
   operation did (or, with do-it 0, could do) it, else 0. */
int32_t EditFindText(const char* text, int32_t focusCheck, int32_t direction, int32_t searchFlags);
int32_t EditBookMark(int32_t doIt);
int32_t EditBookMarkSet(int32_t focusCheck, int32_t doIt);
int32_t EditBookMarkCurNext(int32_t focusCheck, int32_t direction, int32_t doIt);
int32_t EditBookMarkNext(int32_t focusCheck, int32_t direction, int32_t doIt);
int32_t EditBookMarkCurAllClear(int32_t focusCheck, int32_t doIt);
/* Save All: the session's alias and setup files; Close All: every debugger
   window. */
void SaveAllFiles(void);
void CloseAllWindows(void);
/* The About lines (n -1 the header) into a buffer of 2049 bytes. */
int32_t GetAboutMsgCount(void);
void GetAboutMsg(int32_t n, char* buffer);
int32_t GetAboutHideMsgCount(void);
void GetAboutHideMsg(int32_t n, char* buffer);
// The find dialog's notification (first nonzero = handled), the find
// tool's search and its direction (1 down) and case switches.
int32_t FindReplaceCmd(intptr_t wparam, intptr_t lparam);
int32_t FindStringCmd(const char* text);
void SetFindDirect(int32_t direction);
void SetFindCase(int32_t flag);
int32_t EditDelete(int32_t mode);
int32_t EditAllSelect(int32_t mode);
int32_t DisposeFileParameter(const char* file);
int32_t GetWindowFont(char* window, char* face, int32_t* size, char* defaultFace, int32_t* defaultSize,
                      int32_t* flag, int32_t* cursor, int32_t* kind);
void SetWindowFont(YiWord unused, const char* face, int32_t size, int32_t kind);

/* ---- YiDeb: session and run control ---- */
int32_t YiDebRunDbgStart(int32_t option);
int32_t YiDebRunDbgEnd(void);
int32_t YiDebCheckDebug(void);
int32_t YiDebIsExecuting(void);
void YiDebRunGo(void);
void YiDebRunStepInto(void);
void YiDebRunStepOver(void);
void YiDebRunStepOut(void);
void YiDebRunReset(void);
void YiDebRunStop(void);
int32_t YiDebLoadTargetFile(void);
int32_t YiDebRunLoadTarget(void);
int32_t YiDebRunLoadDebInfOnly(void);
int32_t YiDebProgramStopped(int32_t stopKind);
int32_t YiDebGetExecuteLine(char* file, int32_t* line);
int32_t YiDebExecCommand(const char* line);
void YiDebGetDebugKind(char* buffer);
void YiDebGetDebugStatus(char* buffer);
/* ---- breaks ---- */
int32_t YiDebSetBreakpoint(YiDebBreakInfo* record);
YiWord YiDebGetFirstBreakpoint(int32_t itemClass);
int32_t YiDebGetNextBreakpoint(YiWord* iterator, YiDebBreakInfo* record);
int32_t YiDebGetBreakInformation(YiDebBreakInfo* record);
/* ---- memory ---- */
int16_t YiDebSetMemory(uint32_t address, YiWord data, int32_t size);
int16_t YiDebGetMemory(uint32_t address, uint32_t* value, int32_t size);
int16_t YiDebReadMemory(uint32_t address, int32_t unit, int32_t count, void* buffer);
/* ---- lists ---- */
int32_t YiDebGetFirstPathList(void);
int32_t YiDebGetNextPathList(YiWord* position, char* buffer);
/* ---- errors ---- */
int32_t YiDebErrorClear(void);
int32_t YiDebErrorGetCount(void);
int32_t YiDebErrorGetNumber(int32_t n);
/* ---- target and back-end information ---- */
void YiDebGetDebuggerDLLType(char* buffer);
int32_t YiDebGetICETransType(void);
int32_t YiDebGetICETransSpeed(int32_t type, int32_t* count, const int32_t** list);
int32_t YiDebGetIOMaxPort(int32_t kind);

/* ---- more YiDeb ---- */
int32_t YiDebGetSelection(char* buffer);
int32_t YiDebGetSaveFlag(void);
int32_t YiDebCheckActiveMDI(void);
int32_t YiDebCheckActiveMDISource(void);
int32_t YiDebCheckPaste(void);
int32_t YiDebCheckProperty(void);
int32_t YiDebCheckPrjWinProperty(void);
int32_t YiDebCheckAllSelect(void);
void YiDebRefreshWindows(void);
void YiDebSetCommandHelpPath(const char* path);
int32_t YiDebGetActivePfmWindow(void);
void YiDebPfmCopy(void);
void YiDebIceServerNotify(int32_t a, YiWord b);
void YiDebMonitoringNotify(void);
void YiDebMonitoringFail(void);
int32_t YiDebMonitoringGetElapse(void);
int32_t YiDebDDESetExecCommand(const char* line);
int32_t YiDebDDECheckExecCommand(void);
void YiDebDDEClearAbortCommand(void);
void YiDebGetBreakMCUStatus(void* buffer); /* 92 bytes */
int32_t YiDebHasDebugInfo(void);
int32_t YiDebAddressToLineno(uint32_t address, YiDebBreakInfo* record);
int32_t YiDebAddressToLinenoForce(uint32_t address, YiDebBreakInfo* record);
int32_t YiDebGetIOPortCount(int32_t kind);
int32_t YiDebSetIOPort(int32_t kind, uint32_t address, int32_t size);
int32_t YiDebCancelIOPort(int32_t kind, uint32_t address);
void YiDebResetIOPort(int32_t kind);
int32_t YiDebErrorRegistNumber(const int32_t* (*function)(void));
int32_t YiDebErrorOutput(void);
int32_t YiDebErrorOutputString(const char* text, int32_t style);
int32_t YiDebErrorGetString(int32_t n, char* buffer);
void YiDebGetErrorMessage(char* buffer);
int32_t YiDebPathGetDirectoryName(const char* path, char* buffer);

int32_t YiDebWindowRefresh(void);
int32_t YiDebWindowRefreshAll(void);
int32_t YiDebSetupFont(void);
int32_t YiDebSetupColor(void);
int32_t YiDebOpenSourceWindow(const char* file, int32_t line);
int32_t YiDebFileLoadSource(const char* file, int32_t line);
int32_t YiDebFileLoadObject(void);
int32_t YiDebFileClose(void);
YiWord YiDebGetFirstSourceWindow(void);
YiWord YiDebGetNextSourceWindow(YiWord* position);
YiWord YiDebGetActiveSourceWindow(void);
int32_t YiDebInitEvent(void);
int32_t YiDebCancelEvent(int32_t count, const uint32_t* numbers);
int32_t YiDebEnableEvent(int32_t count, const uint32_t* numbers);
int32_t YiDebDisableEvent(int32_t count, const uint32_t* numbers);
int32_t YiDebInitSequence(void);
int32_t YiDebSetMemoryMon(uint32_t address, YiWord data, int32_t size, uint32_t flag);
int32_t YiDebGetMemoryMon(uint32_t address, uint32_t* value, int32_t size, uint32_t flag);
/* Fill record: start, end, unit size (0 is 1), pattern, pattern count. */
int32_t YiDebFillMemoryWithData(const uint32_t* record);
void YiDebIsPrintErrorToDialog(int32_t* mask);
void YiDebSetPrintErrorToDialog(int32_t mask);
/* (size code, value) */
int32_t YiDebPutTerminalAscii(char c);
int32_t YiDebPutTerminalBinary(int32_t sizeCode, YiWord value);
int32_t YiDebEditBookMarkAllClearSrc(int32_t doIt);
int32_t YiDebEditBookMarkAllClearMem(int32_t doIt);

int32_t YiDebSymbolToAddress(uint32_t* address, const YiDebSymbolQuery* query);
int32_t YiDebAddressToSymbol(uint32_t address, const YiDebSymbolQuery* query);
int32_t YiDebGetSymbolValue(char* text, uint32_t* value, int32_t* kind, const YiDebSymbolQuery* query);
int32_t YiDebFileCheckOndemand(void);
int32_t YiDebGetFirstFuncList(void);
int32_t YiDebGetFirstSourceList(void);
/* The unit number is 1-based; it advances, 0 after the last unit. */
int32_t YiDebGetNextSourceList(int32_t* unit, char* buffer);
int32_t YiDebGetNextFuncList(int32_t* unit, char* file, YiDebStringList* functions);
int32_t YiDebGetSymbolSize(uint32_t* size, uint32_t* second, const YiDebSymbolQuery* query);
int32_t YiDebSetEvent(const YiDebBreakInfo* record);
void YiDebPathSetSourceBaseName(const char* path, int32_t unused);
int32_t YiDebSetSequenceEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t YiDebCancelSequenceEvent(int32_t a, int32_t b);
/* The call's result record, or 0. */
YiWord YiDebExecCall(const char* name);

/* ---- YciDeb: the services of the other modules and the add-ins ---- */
void YciDebGetVersion(int32_t* major, int32_t* minor);
int16_t YciDebSetMemory(uint32_t address, YiWord data, int32_t size);
int16_t YciDebGetMemory(uint32_t address, uint32_t* value, int32_t size);
int32_t YciDebGetFirstPathList(void);
int32_t YciDebGetNextPathList(YiWord* position, char* buffer);
int32_t YciDebIsExecuting(void);
int32_t YciDebLoadTargetFile(void);
int32_t YciDebSetBreakpoint(YiDebBreakInfo* record);
YiWord YciDebGetFirstBreakpoint(int32_t itemClass);
int32_t YciDebGetNextBreakpoint(YiWord* iterator, YiDebBreakInfo* record);
int32_t YciDebGetBreakInformation(YiDebBreakInfo* record);
int32_t YciDebGetExecuteLine(char* file, int32_t* line);
void YciDebGo(void);
void YciDebStepInto(void);
void YciDebStepOver(void);
void YciDebStepOut(void);
void YciDebStop(void);
void YciDebReset(void);
int32_t YciDebExecCommand(const char* line);
int32_t YciDebGetIOMaxPort(int32_t kind);
int32_t YciDebAddressToLineno(uint32_t address, YiDebBreakInfo* record);
int32_t YciDebAddressToSymbol(uint32_t address, const YiDebSymbolQuery* query);
int32_t YciDebSymbolToAddress(uint32_t* address, const YiDebSymbolQuery* query);
int32_t YciDebGetSymbolValue(char* text, uint32_t* value, int32_t* kind, const YiDebSymbolQuery* query);
int32_t YciDebCancelEvent(int32_t count, const uint32_t* numbers);
int32_t YciDebEnableEvent(int32_t count, const uint32_t* numbers);
int32_t YciDebDisableEvent(int32_t count, const uint32_t* numbers);
int32_t YciDebInitEvent(void);
int32_t YciDebInitSequence(void);
int32_t YciDebSetSequenceEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
int32_t YciDebCancelSequenceEvent(int32_t a, int32_t b);
YiWord YciDebExecCall(const char* name);
int32_t YciDebFillMemoryWithData(const uint32_t* record);
YiWord YciDebGetFirstSourceWindow(void);
YiWord YciDebGetNextSourceWindow(YiWord* position);
YiWord YciDebGetActiveSourceWindow(void);
void YciDebGetBreakMCUStatus(void* buffer);
void YciDebGetErrorMessage(char* buffer);
int32_t YciDebGetFirstFuncList(void);
int32_t YciDebGetFirstSourceList(void);
int32_t YciDebGetNextSourceList(int32_t* unit, char* buffer);
int32_t YciDebGetNextFuncList(int32_t* unit, char* file, YiDebStringList* functions);
int32_t YciDebGetSymbolSize(uint32_t* size, uint32_t* second, const YiDebSymbolQuery* query);
int32_t YciDebSetEvent(const YiDebBreakInfo* record);
int32_t YciDebGetIOPortCount(int32_t kind);
int32_t YciDebSetIOPort(int32_t kind, uint32_t address, int32_t size);
int32_t YciDebCancelIOPort(int32_t kind, uint32_t address);
void YciDebResetIOPort(int32_t kind);
int32_t YciDebHasDebugInfo(void);
void YciDebIsPrintErrorToDialog(int32_t* mask);
void YciDebSetPrintErrorToDialog(int32_t mask);
int32_t YciDebOpenSourceWindow(const char* file, int32_t line);
void YciDebRefreshWindows(void);
/* Simulated external interrupts by vector number: 1 done, 0 refused. */
int32_t YciDebSetExtInt(int32_t number, int32_t flag, uint32_t value);
int32_t YciDebDelExtInt(int32_t number);
int32_t YciDebGetExtInt(int32_t number, int32_t* flag, uint32_t* value);
int32_t YciDebGetTotalCycle(uint32_t* low, uint32_t* high);
int32_t YciDebClearCycle(void);
int32_t YciDebGetTimerMaxcount(void);
int32_t YciDebSetTimeout(int32_t timer, uint32_t high, uint32_t low, int32_t set);
int32_t YciDebClearTimeout(int32_t timer);
int32_t YciDebAddressToPath(uint32_t address, char* path);

/* ---- YiiDebugger: the interface of outside tools ---- */
void YiiDebuggerGetInterfaceVersion(int32_t* a, int32_t* b, int32_t* c);
void YiiDebuggerGetDebuggerInformation(int32_t* record); /* 8 words */
void YiiDebuggerGetHostInformation(void* record);
void YiiDebuggerGetTargetInformation(int32_t* record);
void YiiDebuggerGetMCUName(char* buffer); /* 2048 bytes */
void YiiDebuggerGetDataBreakInformation(int32_t* pair);
int32_t YiiDebuggerGetCPUClock(YiWord unused);
int32_t YiiDebuggerSelectProcessorID(int32_t id);
int32_t YiiDebuggerGetProcessorID(void);
int32_t YiiDebuggerVqaOpenSrcWnd(YiWord unused);
int32_t YiiDebuggerGetVirtualDebuggerDLLName(char* buffer, int32_t* type);
int32_t YiiDebuggerGo(void);
int32_t YiiDebuggerGoWait(void);
int32_t YiiDebuggerStop(void);
int32_t YiiDebuggerReset(void);
int16_t YiiDebuggerReadMemory(uint32_t address, int32_t unit, int32_t count, void* buffer);
int16_t YiiDebuggerWriteMemory(uint32_t address, int32_t unit, int32_t count, const void* buffer);
int32_t YiiDebuggerReadRegister(const char* name, uint32_t* value);
int32_t YiiDebuggerWriteRegister(const char* name, uint32_t value);
int32_t YiiDebuggerSetBreak(uint32_t address, int32_t hardware);
int32_t YiiDebuggerEnableBreak(uint32_t address);
int32_t YiiDebuggerDisableBreak(uint32_t address);
int32_t YiiDebuggerDeleteBreak(uint32_t address);
int32_t YiiDebuggerSetDataBreak(uint32_t address, int32_t access, const int32_t* condition);
int32_t YiiDebuggerEnableDataBreak(uint32_t address);
int32_t YiiDebuggerDisableDataBreak(uint32_t address);
int32_t YiiDebuggerDeleteDataBreak(uint32_t address);
int32_t YiiDebuggerGlobalSymbolToAdrress(uint32_t* address, const char* name);
int32_t YiiDebuggerExpressionToAdrress(uint32_t* address, const char* text);
/* Tool interface: 0, or a tool error code (-26 unmapped, -137 not
   supported, -145 bad argument, -146 no such break, -161 no memory, -162 no
   free break, -227 executing or failed). */
int32_t YiiDebugger_tif_alc_mbh(void** block, uint32_t size, YiWord unused);
int32_t YiiDebugger_tif_fre_mbh(void* block, YiWord unused);
int32_t YiiDebugger_tif_alc_mbt(YiWord a, YiWord b, YiWord c);
int32_t YiiDebugger_tif_fre_mbt(YiWord a, YiWord b);
int32_t YiiDebugger_tif_get_mem(void* buffer, uint32_t address, uint32_t count, YiWord unused);
int32_t YiiDebugger_tif_set_mem(const void* buffer, uint32_t address, uint32_t count, YiWord unused);
int32_t YiiDebugger_tif_sta_tgt(uint32_t start, int32_t mode);
int32_t YiiDebugger_tif_stp_tgt(YiWord unused);
int32_t YiiDebugger_tif_cnt_tgt(YiWord unused);
int32_t YiiDebugger_tif_brk_tgt(YiWord unused);
/* request: word 0 class (low 4 bits: 1 code, 2 data), word 1 address. */
int32_t YiiDebugger_tif_set_brk(YiWord unused, const uint32_t* request, uint32_t attributes);
int32_t YiiDebugger_tif_del_brk(uint32_t id, YiWord unused);
int32_t YiiDebugger_tif_ref_sym(uint32_t* address, const char* name, YiWord unused);
int32_t YiiDebugger_tif_set_pol(YiWord a, YiWord b, YiWord c, YiWord d, YiWord e);
int32_t YiiDebugger_tif_del_pol(YiWord a, YiWord b);
int32_t YiiDebugger_tif_set_log(YiWord a, YiWord b, YiWord c);
int32_t YiiDebugger_tif_del_log(YiWord a, YiWord b);
int32_t YiiDebugger_tif_sta_log(YiWord a, YiWord b);
int32_t YiiDebugger_tif_stp_log(YiWord a, YiWord b);
int32_t YiiDebugger_tif_get_log(YiWord a, YiWord b);
/* attributes: word 0 the hardware flag (word 1, the simulator break kind, is
   not used). */
int32_t YiiDebuggerSetBreakEx(uint32_t address, const int32_t* attributes);
int32_t YiiDebuggerAdrressToSymbol(uint32_t address, char* buffer, int32_t* size);
int32_t YiiDebuggerOutputStringToCommandWindow(const char* text);
int32_t YiiDebuggerGetLoadModuleInformation(char* buffer, int32_t* size, int32_t* units);
/* Unit n (from 0): its name (-4 when the buffer is too small, the length
   written back) and an empty path. */
int32_t YiiDebuggerGetUnitInformation(int32_t n, char* name, int32_t* nameSize, char* path, int32_t* pathSize);
/* The symbol enumerations: n = 0 starts, then pass the previous result
   until a negative one (-1 n below 0, -2 nothing (more), -3 no such unit,
   -4 the name did not fit: size gets its length). The name goes to the
   record's buffer of size bytes. */
typedef struct YiiSymbolVariable {
  char* name;
  uint32_t kind;    /* the symbol's kind word */
  uint32_t size;    /* its size in bytes */
  uint32_t address; /* its address (frame offset for a local) */
} YiiSymbolVariable;
typedef struct YiiSymbolLabel {
  char* name;
  uint32_t address;
} YiiSymbolLabel;
typedef struct YiiSymbolFunction {
  char* name;
  uint32_t size;               /* the function symbol's size */
  uint32_t start;              /* first address */
  uint32_t last;               /* last address */
  uint32_t returnCount;        /* length of the return-address list */
  const uint32_t* returns;     /* the return-address list (the engine's) */
} YiiSymbolFunction;
int32_t YiiDebuggerGetSymbolVariable(int32_t n, const char* unit, const char* function, YiiSymbolVariable* record,
                                     int32_t* size);
int32_t YiiDebuggerGetSymbolLabel(int32_t n, const char* unit, YiiSymbolLabel* record, int32_t* size);
int32_t YiiDebuggerGetSymbolFunction(int32_t n, const char* unit, YiiSymbolFunction* record, int32_t* size);
/* The return addresses of the function last delivered: the count. */
int32_t YiiDebuggerGetReturnAddress(uint32_t* addresses);
int32_t YiiDebugger_tif_rrf_sym(char* buffer, uint32_t size, uint32_t address, YiWord unused);
int32_t YiiDebugger_tif_get_bls(uint8_t* buffer, const YiTifBlockList* list, YiWord unused);
int32_t YiiDebugger_tif_set_bls(const uint8_t* buffer, const YiTifBlockList* list, YiWord unused);
int32_t YiiDebugger_tif_get_reg(uint8_t* buffer, const YiTifRegList* list, YiWord unused);
int32_t YiiDebugger_tif_set_reg(const uint8_t* buffer, const YiTifRegList* list, YiWord unused);
/* The tool's break-report function (identifier, 0) resolved by name in its
   module; a non-zero answer resumes the run. */
void YiiDebuggerSetCallbackReport_tif_rep_brk(void* module, const char* name);
void YiiDebuggerSetCallbackReport_tif_rep_pol(void* module, const char* name);
void YiiDebuggerSetCallbackReport_tif_rep_cal(void* module, const char* name);
void YiiDebuggerSetCallbackReport_tif_rep_log(void* module, const char* name);
void YiiDebuggerEnableCallbackStatus_tif_rep_brk(void);
void YiiDebuggerDisableCallbackStatus_tif_rep_brk(void);
int32_t YiiDebuggerGetCallbackStatus_tif_rep_brk(void);
void YiiDebuggerEnableRegisterRefreshBeforeCallback_tif_rep_brk(void);
void YiiDebuggerDisableRegisterRefreshBeforeCallback_tif_rep_brk(void);
int32_t YiiDebuggerGetRegisterRefreshStatusBeforeCallback_tif_rep_brk(void);
void YiiDebuggerSetCallbackReport_EventPacket(void* module, const char* name);
void YiiDebuggerEnableCallbackStatus_EventPacket(void);
void YiiDebuggerDisableCallbackStatus_EventPacket(void);
int32_t YiiDebuggerGetCallbackStatus_EventPacket(void);
int32_t YiiDebuggerSetGoInterrupMask(YiWord a, YiWord b);
int32_t YiiDebuggerSetStepInterrupMask(YiWord a, YiWord b);
int32_t YiiDebuggerSetSpecialExecution(uint32_t count, uint32_t value, const void* list);
void YiiDebuggerEnableStatusSpecialExecution(void);
void YiiDebuggerDisableStatusSpecialExecution(void);
int32_t YiiDebuggerGetStatusSpecialExecution(void);
/* Target function calls. The completion callback runs when the called
   function has returned (with the called name, or 0). */
typedef void (*YiiCallCompletion)(YiWord name);
/* Call record: function address, call kind 0-5, a value needed (nonzero)
   by kinds 2-5 (the return size in bytes), a further word, the address
   size (2 or 4), a last word passed on. */
typedef struct YiiCallRecord {
  uint32_t function;
  uint32_t kind;
  uint32_t value;
  uint32_t further;
  uint32_t addressSize;
  uint32_t last;
} YiiCallRecord;
/* Argument descriptor: value kind (0 integer, 1 floating), size in bytes,
   signed flag. */
typedef struct YiiCallArgKind {
  uint32_t kind;
  uint32_t size;
  uint32_t isSigned;
} YiiCallArgKind;
typedef struct YiiCallArgs {
  const char* text; /* argument expressions separated by commas */
  uint32_t count;
  const YiiCallArgKind* kinds;
} YiiCallArgs;
/* 0 started, -1, -2 (a bad call text or record), -5 a call is already
   running. ExecuteCallFunction's flag nonzero calls an interrupt function
   (refused with -1 while the I flag is clear); call kind 0 of the record
   does the same. The completion callback is run once the call has ended. */
int32_t YiiDebuggerExecuteCallFunction(const char* text, int32_t flag, YiiCallCompletion completion);
int32_t YiiDebuggerExecuteCallFunctionEx(const YiiCallRecord* call, const YiiCallArgs* args,
                                         YiiCallCompletion completion);
/* The tool's call record: word 0 function address, word 3 pointer to the
   32-bit result, word 4 argument count (0-4), then pairs whose second
   word points to the 32-bit argument. */
typedef struct YiTifCallArg {
  YiWord reserved;
  const uint32_t* value;
} YiTifCallArg;
typedef struct YiTifCallRecord {
  uint32_t function;
  YiWord word1;
  YiWord word2;
  uint32_t* result;
  uint32_t count;
  YiTifCallArg args[4];
} YiTifCallRecord;
int32_t YiiDebugger_tif_cal_fnc(const YiTifCallRecord* record, int32_t request);
int32_t YiiDebuggerGetCallFunctionStatus(void);
int32_t YiiDebuggerClearCallFunction(void);
void YiiDebuggerGetDebuggerDLLVersion(int32_t* a, int32_t* b, int32_t* c);
int32_t YiiDebuggerGetVirtualDebuggerDLLVersion(int32_t* a, int32_t* b, int32_t* c);
/* Performance analysis and cache: the back-end's PqdiProf and PqdiCache
   functions, arguments unchanged. */
int32_t YiiDebuggerInitializePAParameter(void);
int32_t YiiDebuggerSetPAParameter(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f,
                                  uint32_t g);
int32_t YiiDebuggerGetPAParameter(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e, uint32_t* f,
                                  uint32_t* g, uint32_t* h, uint32_t* i);
int32_t YiiDebuggerGetPATable(uint32_t kind, void* table, uint32_t* count);
int32_t YiiDebuggerSetPATraceMode(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
int32_t YiiDebuggerGetPATraceMode(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e);
int32_t YiiDebuggerGetPATraceTable(void* table, uint32_t* count);
int32_t YiiDebuggerGetMachineInformation(uint32_t kind, void* information, uint32_t* size);
/* address: a target address record {offset, bit flag, bit number}. */
int32_t YiiDebuggerInvalidateCache(uint32_t kind, const void* address, uint32_t length);
int32_t YiiDebuggerGetCacheInformation(uint32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d,
                                       uint32_t* e, uint32_t* f, uint32_t* g);

#pragma GCC visibility pop
#ifdef __cplusplus
}
#endif

#endif
