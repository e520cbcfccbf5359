/* dbgmod_client: a plain C client of bin/dbgmod.so. dbgmod_client DBGMOD.so
   CMNMOD.so: loads the module beside the fake cmnmod (which names the fake
   prjmod, the setup file and the target file through its environment),
   drives the entry points and the YiDeb exports without and with a
   simulator session, and prints "ok NAME" or "FAIL NAME: ..." per check.
   Exit 0 when every check passed. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kzdbgmod/exports.h"

/* Handle of the module under test. main fills it before the first use of FN, which looks names up
   through it on every call. All checks run against this one loaded module, so its session, mapped
   memory, breakpoints and pending errors carry over from one check to the next. The order of the
   blocks in main is therefore part of the test: later blocks rely on the maps, the loaded target
   and the PC value that earlier ones left. */
static void* g_mod;
/* Set by check on a failure and not cleared again, so a later pass cannot hide an earlier failure.
   main turns it into exit code 1. */
static int g_failed;

/* A failure is recorded and the run goes on, so one run reports every failing check. The detail is
   printed only on failure, and a null detail prints as empty text. */
static void check(int ok, const char* name, const char* detail) {
  if (ok) printf("ok %s\n", name);
  else {
    printf("FAIL %s: %s\n", name, detail ? detail : "");
    g_failed = 1;
  }
}
/* Both sides widen to long, so uint32_t values such as 0x12345678 and negative return codes go
   through the same comparison. The text is built before the outcome is known, and check drops it
   on a pass. */
static void checkInt(long got, long want, const char* name) {
  char text[80];
  snprintf(text, sizeof text, "got %ld, want %ld", got, want);
  check(got == want, name, text);
}
/* The comparison uses the full strings. The 600 bytes limit only the printed message, which
   snprintf cuts when the texts are longer. */
static void checkText(const char* got, const char* want, const char* name) {
  char text[600];
  snprintf(text, sizeof text, "got \"%s\", want \"%s\"", got, want);
  check(strcmp(got, want) == 0, name, text);
}

/* The type comes from the declaration in exports.h, and __typeof__ does not evaluate its operand,
   so the client needs no link-time reference to the module. A name that dlsym cannot find gives a
   null function pointer, and calling that crashes the client instead of failing a check. */
#define FN(name) ((__typeof__(&name))dlsym(g_mod, #name))

/* Looked up as plain strings, so each entry must match the exported symbol byte for byte.
   Spellings such as "Adrress" and "Interrup" are part of the interface, and correcting them here
   would make the look-up fail. */
static const char* const kNames[] = {
    "InitDLL", "InitInstance", "ReadyForInitInstance", "ExitInstance", "ExitDLL", "CanCloseModule", "OnClose",
    "DeviceChange", "SetStatusbar", "SetStatusbarPON", "RefreshStatusbar", "SetCustomizeMenu",
    "SetCustomizeFuncFile", "SetCustomizeFuncEdit", "SetCustomizeFuncView", "SetCustomizeFuncViewBar",
    "SetCustomizeFuncSetup", "SetCustomizeFuncWindow", "SetCustomizeFuncHelp", "SetCustomizeFuncAddin",
    "GetCustomizeFuncFileItem", "GetCustomizeFuncEditItem", "GetCustomizeFuncViewItem",
    "GetCustomizeFuncSetupItem", "GetCustomizeFuncWindowItem", "GetCustomizeFuncHelpItem",
    "GetCustomizeFuncAddinItem", "GetCustomizeDefaultKey", "AddMenuItem", "OnCmdMsg", "EditUndo", "EditRedo",
    "EditCut", "EditCopy", "EditPaste", "EditDelete", "EditAllSelect", "EditReplaceString", "EditReplaceNext",
    "EditReplacePrevious", "EditReplaceAll", "EditFindString", "EditFindNext", "EditFindPrevious", "EditJump",
    "EditProperty", "EditFindText", "EditBookMark", "EditBookMarkSet", "EditBookMarkCurNext", "EditBookMarkNext",
    "EditBookMarkCurAllClear", "FindReplaceCmd", "FindStringCmd", "SetFindDirect", "SetFindCase", "SaveAllFiles",
    "CloseAllWindows", "GetAboutMsgCount", "GetAboutMsg", "GetAboutHideMsgCount", "GetAboutHideMsg",
    "DisposeFileParameter", "GetWindowFont",
    "SetWindowFont", "YiDebRunDbgStart", "YiDebRunDbgEnd", "YiDebCheckDebug", "YiDebIsExecuting", "YiDebRunGo",
    "YiDebRunStepInto", "YiDebRunStepOver", "YiDebRunStepOut", "YiDebRunReset", "YiDebRunStop",
    "YiDebLoadTargetFile", "YiDebRunLoadTarget", "YiDebRunLoadDebInfOnly", "YiDebProgramStopped",
    "YiDebGetExecuteLine", "YiDebExecCommand", "YiDebGetDebugKind", "YiDebGetDebugStatus",
    "YiDebSetBreakpoint", "YiDebGetFirstBreakpoint", "YiDebGetNextBreakpoint", "YiDebGetBreakInformation",
    "YiDebSetMemory", "YiDebGetMemory", "YiDebReadMemory", "YiDebGetFirstPathList", "YiDebGetNextPathList",
    "YiDebErrorClear", "YiDebErrorGetCount", "YiDebErrorGetNumber", "YiDebGetDebuggerDLLType",
    "YiDebGetICETransType", "YiDebGetICETransSpeed", "YiDebGetIOMaxPort", "YiDebGetSelection",
    "YiDebGetSaveFlag", "YiDebCheckActiveMDI", "YiDebCheckActiveMDISource", "YiDebCheckPaste", "YiDebCheckProperty",
    "YiDebCheckPrjWinProperty", "YiDebCheckAllSelect", "YiDebRefreshWindows", "YiDebSetCommandHelpPath",
    "YiDebGetActivePfmWindow", "YiDebPfmCopy", "YiDebIceServerNotify", "YiDebMonitoringNotify",
    "YiDebMonitoringFail", "YiDebMonitoringGetElapse", "YiDebDDESetExecCommand", "YiDebDDECheckExecCommand",
    "YiDebDDEClearAbortCommand", "YiDebGetBreakMCUStatus", "YiDebHasDebugInfo", "YiDebAddressToLineno",
    "YiDebAddressToLinenoForce", "YiDebGetIOPortCount", "YiDebSetIOPort", "YiDebCancelIOPort", "YiDebResetIOPort",
    "YiDebErrorRegistNumber", "YiDebErrorOutput", "YiDebErrorOutputString", "YiDebErrorGetString",
    "YiDebGetErrorMessage", "YiDebPathGetDirectoryName", "YiDebWindowRefresh", "YiDebWindowRefreshAll",
    "YiDebSetupFont", "YiDebSetupColor", "YiDebOpenSourceWindow", "YiDebFileLoadSource", "YiDebFileLoadObject",
    "YiDebFileClose", "YiDebGetFirstSourceWindow", "YiDebGetNextSourceWindow", "YiDebGetActiveSourceWindow",
    "YiDebInitEvent", "YiDebCancelEvent", "YiDebEnableEvent", "YiDebDisableEvent", "YiDebInitSequence",
    "YiDebSetMemoryMon", "YiDebGetMemoryMon", "YiDebFillMemoryWithData", "YiDebIsPrintErrorToDialog",
    "YiDebSetPrintErrorToDialog", "YiDebPutTerminalAscii", "YiDebPutTerminalBinary",
    "YiDebEditBookMarkAllClearSrc", "YiDebEditBookMarkAllClearMem", "YciDebGetVersion",
    "YciDebSetMemory", "YciDebGetMemory", "YciDebGetFirstPathList", "YciDebGetNextPathList", "YciDebIsExecuting",
    "YciDebLoadTargetFile", "YciDebSetBreakpoint", "YciDebGetFirstBreakpoint", "YciDebGetNextBreakpoint",
    "YciDebGetBreakInformation", "YciDebGetExecuteLine", "YciDebGo", "YciDebStepInto", "YciDebStepOver",
    "YciDebStepOut", "YciDebStop", "YciDebReset", "YciDebExecCommand", "YciDebGetIOMaxPort", "YciDebSetExtInt",
    "YciDebDelExtInt", "YciDebGetExtInt", "YciDebGetTotalCycle", "YciDebClearCycle", "YciDebGetTimerMaxcount",
    "YciDebSetTimeout", "YciDebClearTimeout", "YciDebAddressToPath", "YiiDebuggerGetInterfaceVersion",
    "YiiDebuggerGetDebuggerInformation", "YiiDebuggerGetHostInformation", "YiiDebuggerGetTargetInformation",
    "YiiDebuggerGetMCUName", "YiiDebuggerGetDataBreakInformation", "YiiDebuggerGetCPUClock",
    "YiiDebuggerSelectProcessorID", "YiiDebuggerGetProcessorID", "YiiDebuggerVqaOpenSrcWnd",
    "YiiDebuggerGetVirtualDebuggerDLLName", "YiiDebuggerGo", "YiiDebuggerGoWait", "YiiDebuggerStop",
    "YiiDebuggerReset", "YiiDebuggerReadMemory", "YiiDebuggerWriteMemory", "YiiDebuggerReadRegister",
    "YiiDebuggerWriteRegister", "YiiDebuggerSetBreak", "YiiDebuggerEnableBreak", "YiiDebuggerDisableBreak",
    "YiiDebuggerDeleteBreak", "YiiDebuggerSetDataBreak", "YiiDebuggerEnableDataBreak",
    "YiiDebuggerDisableDataBreak", "YiiDebuggerDeleteDataBreak", "YiiDebuggerGlobalSymbolToAdrress",
    "YiiDebuggerExpressionToAdrress", "YiiDebugger_tif_alc_mbh", "YiiDebugger_tif_fre_mbh",
    "YiiDebugger_tif_alc_mbt", "YiiDebugger_tif_fre_mbt", "YiiDebugger_tif_get_mem", "YiiDebugger_tif_set_mem",
    "YiiDebugger_tif_sta_tgt", "YiiDebugger_tif_stp_tgt", "YiiDebugger_tif_cnt_tgt", "YiiDebugger_tif_brk_tgt",
    "YiiDebugger_tif_set_brk", "YiiDebugger_tif_del_brk", "YiiDebugger_tif_ref_sym", "YiiDebugger_tif_set_pol",
    "YiiDebugger_tif_del_pol", "YiiDebugger_tif_set_log", "YiiDebugger_tif_del_log", "YiiDebugger_tif_sta_log",
    "YiiDebugger_tif_stp_log", "YiiDebugger_tif_get_log", "YiiDebuggerSetBreakEx", "YiiDebuggerAdrressToSymbol",
    "YiiDebuggerOutputStringToCommandWindow", "YiiDebuggerGetLoadModuleInformation", "YiiDebugger_tif_rrf_sym",
    "YiiDebugger_tif_get_reg", "YiiDebugger_tif_set_reg", "YiiDebuggerSetCallbackReport_tif_rep_brk",
    "YiiDebuggerSetCallbackReport_tif_rep_pol", "YiiDebuggerSetCallbackReport_tif_rep_cal",
    "YiiDebuggerSetCallbackReport_tif_rep_log", "YiiDebuggerEnableCallbackStatus_tif_rep_brk",
    "YiiDebuggerDisableCallbackStatus_tif_rep_brk", "YiiDebuggerGetCallbackStatus_tif_rep_brk",
    "YiiDebuggerEnableRegisterRefreshBeforeCallback_tif_rep_brk",
    "YiiDebuggerDisableRegisterRefreshBeforeCallback_tif_rep_brk",
    "YiiDebuggerGetRegisterRefreshStatusBeforeCallback_tif_rep_brk", "YiiDebuggerSetCallbackReport_EventPacket",
    "YiiDebuggerEnableCallbackStatus_EventPacket", "YiiDebuggerDisableCallbackStatus_EventPacket",
    "YiiDebuggerGetCallbackStatus_EventPacket", "YiiDebuggerSetGoInterrupMask", "YiiDebuggerSetStepInterrupMask",
    "YiiDebuggerSetSpecialExecution", "YiiDebuggerEnableStatusSpecialExecution",
    "YiiDebuggerDisableStatusSpecialExecution", "YiiDebuggerGetStatusSpecialExecution",
    "YiiDebuggerGetCallFunctionStatus", "YiiDebuggerClearCallFunction", "YiiDebuggerGetDebuggerDLLVersion",
    "YiiDebuggerGetVirtualDebuggerDLLVersion", "YiiDebuggerInitializePAParameter", "YiiDebuggerSetPAParameter",
    "YiiDebuggerGetPAParameter", "YiiDebuggerGetPATable", "YiiDebuggerSetPATraceMode", "YiiDebuggerGetPATraceMode",
    "YiiDebuggerGetPATraceTable", "YiiDebuggerGetMachineInformation", "YiiDebuggerInvalidateCache",
    "YiiDebuggerGetCacheInformation", "YiiDebugger_tif_get_bls", "YiiDebugger_tif_set_bls",
    "YiiDebuggerGetUnitInformation", "YiDebGetNextSourceList", "YiDebGetNextFuncList", "YiDebGetSymbolSize",
    "YiDebSetEvent", "YciDebGetNextSourceList", "YciDebGetNextFuncList", "YciDebGetSymbolSize", "YciDebSetEvent",
    "YiiDebuggerGetSymbolVariable", "YiiDebuggerGetSymbolLabel", "YiiDebuggerGetSymbolFunction",
    "YiiDebuggerGetReturnAddress", "YiiDebuggerExecuteCallFunction", "YiiDebuggerExecuteCallFunctionEx",
    "YiiDebugger_tif_cal_fnc"};
/* Names that must not resolve. The last one is the mangled form of a C++ constructor of CDebCore,
   so the list also catches C++ symbols leaking out of the module. dlsym on a handle searches that
   library's dependencies too, so a dependency exporting one of these would fail the check as well. */
static const char* const kAbsent[] = {"PreTranslateMessage", "GetMessageString",     "UpdateDebuggerInfo",
                                      "UpdateManagerInfo",   "YiDebGetSysInfoCount", "YiDebGetSysInfo",
                                      "CDebCore",            "_ZN8CDebCoreC1Ev"};

/* Static storage, because errorCode hands out its address and the pointer must stay valid after
   the function returns. */
static const int32_t kCode267 = 267;
/* YiDebErrorRegistNumber takes a function that returns a pointer to the number, not the number
   itself. This is the smallest such function, and its 267 is what YiDebErrorGetNumber(0) must give
   back. */
static const int32_t* errorCode(void) { return &kCode267; }

/* Volatile so that the wait loop in main reads it afresh on each pass. callDone only ever sets it,
   so main has to clear it before starting the call it wants to wait for. */
static volatile int g_callDone;
/* Completion callback for the target function calls. The argument is unused but needed to match
   the callback type. */
static void callDone(YiWord name) {
  (void)name;
  g_callDone = 1;
}

/* Seconds on the monotonic clock, so setting the system time cannot shorten or stretch a wait.
   Only differences between two results mean anything. */
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  /* argc includes the program name, so 3 means both library paths are given. Exit code 2 marks a
     client that could not start, as opposed to 1 for a failed check. */
  if (argc < 3) {
    fprintf(stderr, "usage: dbgmod_client DBGMOD.so CMNMOD.so\n");
    return 2;
  }
  /* RTLD_NOW resolves the module's function references at load, so an unresolved one fails here
     with a message and not in the middle of a check. RTLD_LOCAL keeps its symbols out of the
     global scope, so look-ups have to go through the handle. */
  g_mod = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  /* This handle is also an argument: InitDLL receives it, and so does the call that registers the
     break report. */
  void* cmn = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!g_mod || !cmn) {
    fprintf(stderr, "dbgmod_client: %s\n", dlerror());
    return 2;
  }
  /* May be null when the library has no such function. The break report check then fails, while
     the notification check at the end is skipped. */
  const char* (*cmnLog)(void) = (const char* (*)(void))dlsym(cmn, "FakeCmnLog");

  /* Names. */
  int missing = 0, present = 0;
  /* Each missing name is printed on its own and the verdict follows as one check, so a single run
     lists everything that is absent. */
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (!dlsym(g_mod, kNames[i])) {
      printf("missing %s\n", kNames[i]);
      missing = 1;
    }
  check(!missing, "names resolve", "a name is missing");
  for (size_t i = 0; i < sizeof kAbsent / sizeof kAbsent[0]; ++i)
    if (dlsym(g_mod, kAbsent[i])) {
      printf("present %s\n", kAbsent[i]);
      present = 1;
    }
  check(!present, "names not exported", "an absent name resolves");

  /* With two more arguments the client does a short run: argv[3] is the hexadecimal third argument
     for InitDLL and argv[4] the add-in name expected for it. It leaves before the life cycle
     block, which calls InitDLL with a fixed value. One extra argument alone is ignored and the
     full run follows. */
  if (argc >= 5) {
    char addin[260] = "";
    int32_t n = 0;
    /* Base 16 accepts the value with or without a leading 0x, so 8011 and 0x8011 are the same. */
    FN(InitDLL)(cmn, "KZ", (uint32_t)strtoul(argv[3], NULL, 16));
    FN(SetCustomizeFuncAddin)(0, &n, addin);
    checkText(addin, argv[4], "add-in name by language");
    FN(ExitDLL)();
    return g_failed ? 1 : 0;
  }

  /* Life cycle. */
  FN(InitDLL)(cmn, "KZ", 0x8011);
  checkInt(FN(InitInstance)(), 1, "InitInstance");
  FN(ReadyForInitInstance)();
  checkInt(FN(CanCloseModule)(), 1, "CanCloseModule");
  checkInt(FN(DeviceChange)(0, 0), 0, "DeviceChange");

  /* Customize tables and keys. */
  int32_t id = 0, state = -1, count = 0;
  char name[260], prompt[260];
  /* Rows count from 0, so the last row is the table's count less one: 143 for the 144 view rows,
     15 for 16 file rows, 43 for 44 setup rows and 47 for 48 add-in rows. The counts are checked
     further down, and a change to a table has to change both places. */
  checkInt(FN(GetCustomizeFuncViewItem)(143, &id, name, prompt, &state), 1, "view row 143");
  checkInt(id, 35541, "view row 143 id");
  checkText(name, "ViewWchRealtime", "view row 143 name");
  /* One past the last row gives 0, which is how a caller walking the rows finds the end. */
  checkInt(FN(GetCustomizeFuncViewItem)(144, &id, name, prompt, &state), 0, "view row 144");
  checkInt(FN(GetCustomizeFuncFileItem)(15, &id, name, prompt, &state), 1, "file row 15");
  checkText(name, "FileCloseDbg", "file row 15 name");
  checkInt(state, 2, "file row 15 state");
  checkInt(FN(GetCustomizeFuncSetupItem)(43, &id, name, prompt, &state), 1, "setup row 43");
  checkInt(id, 35750, "setup row 43 id");
  checkInt(FN(GetCustomizeFuncAddinItem)(47, &id, name, prompt, &state), 1, "add-in row 47");
  checkInt(id, 35615, "add-in row 47 id");
  /* The edit table has no rows, so even row 0 gives 0. */
  checkInt(FN(GetCustomizeFuncEditItem)(0, &id, name, prompt, &state), 0, "edit row 0");
  checkInt(FN(SetCustomizeFuncAddin)(5, &count, name), 1, "SetCustomizeFuncAddin");
  checkInt(count, 48, "add-in count");
  /* The expected bytes are written as escapes so that the encoding of this source file does not
     matter. The same seven bytes return in the session status text below. */
  checkText(name, "\xC3\xDE\xCA\xDE\xAF\xB8\xDE", "add-in name");
  /* The return value is 0, yet the count is still delivered, so a caller must not take 0 to mean
     that the count is unset. */
  checkInt(FN(SetCustomizeFuncView)(2, 0, &count), 0, "SetCustomizeFuncView without an IDE");
  checkInt(count, 144, "view count");
  checkInt(FN(SetCustomizeFuncFile)(0, 0, &count), 0, "SetCustomizeFuncFile");
  checkInt(count, 16, "file count");
  checkInt(FN(SetCustomizeFuncSetup)(4, 0, &count), 0, "SetCustomizeFuncSetup without an IDE");
  checkInt(count, 44, "setup count");
  /* GetCustomizeDefaultKey is given no capacity, so each of these arrays needs room for every key
     it returns, which is ten. If the key table grows, the arrays have to grow first. */
  uint16_t key[10];
  int32_t sh[10], ct[10], al[10], cmd[10];
  checkInt(FN(GetCustomizeDefaultKey)(0, key, sh, ct, al, cmd), 10, "default keys");
  /* The keys are Windows virtual key codes: 116 is F5, 120 is F9 and 68 is the letter D. Modifiers
     are only tested for zero or non-zero. */
  check(key[0] == 116 && sh[0] == 0 && cmd[0] == 35550, "key F5", "first key");
  check(key[9] == 68 && sh[9] && ct[9] && al[9] && cmd[9] == 35806, "key Shift+Ctrl+Alt+D", "last key");
  check(key[7] == 120 && sh[7] && ct[7] && !al[7] && cmd[7] == 35568, "key Shift+Ctrl+F9", "eighth key");

  /* The answer depends on the file extension and has three values: -1 for .c, 0 for .hex and 1 for
     .abs. A caller cannot treat it as a plain yes or no. */
  checkInt(FN(DisposeFileParameter)("main.c"), -1, "DisposeFileParameter .c");
  checkInt(FN(DisposeFileParameter)("image.hex"), 0, "DisposeFileParameter .hex");
  checkInt(FN(DisposeFileParameter)("prog.abs"), 1, "DisposeFileParameter .abs");
  int32_t cursor = 0, size = 0, defSize = 0, flag = 0, kind = 0;
  char face[64], defFace[64], window[64];
  checkInt(FN(GetWindowFont)(window, face, &size, defFace, &defSize, &flag, &cursor, &kind), 0,
           "GetWindowFont outside a session");

  /* No session. */
  char file[260] = "";
  int32_t line = 0;
  YiDebBreakInfo info;
  /* Zeroed so that the fields not set here reach the module as 0. The same flags and class are
     accepted once a session is open, so the -1 below comes from the missing session and not from
     the record's form. */
  memset(&info, 0, sizeof info);
  info.flags = 0x104;
  info.itemClass = 1;
  checkInt(FN(YiDebGetExecuteLine)(file, &line), -1, "GetExecuteLine without a session");
  checkInt(FN(YiDebSetBreakpoint)(&info), -1, "SetBreakpoint without a session");
  checkInt(FN(YiDebLoadTargetFile)(), -1, "LoadTargetFile without a session");
  /* Filled with "x" so that an emptied buffer can be told from an untouched one. YiDebGetDebugKind
     must clear it without a session. */
  char text[300] = "x";
  FN(YiDebGetDebugKind)(text);
  checkText(text, "", "debug kind without a session");
  /* Without a session the status call, unlike the kind call, must leave the caller's text as it
     is. */
  strcpy(text, "Ready");
  FN(YiDebGetDebugStatus)(text);
  checkText(text, "Ready", "status without a session");
  /* Starts from an empty error list, so index 0 is already past the end and gives -1. */
  FN(YiDebErrorClear)();
  checkInt(FN(YiDebErrorGetNumber)(0), -1, "ErrorGetNumber without errors");
  checkInt(FN(YiDebGetICETransType)(), 3, "ICE type");
  /* The call hands back a pointer into a table of its own together with the count, so the client
     neither allocates nor frees the speeds. */
  const int32_t* speeds = NULL;
  FN(YiDebGetICETransSpeed)(0, &count, &speeds);
  check(count == 3 && speeds && speeds[2] == 19200, "speeds 0", "three speeds");
  FN(YiDebGetICETransSpeed)(2, &count, &speeds);
  check(count == 9 && speeds && speeds[8] == 256000, "speeds 2", "nine speeds");
  /* speeds still points at the nine-entry table from the call before, so a null here shows that
     the call wrote the pointer and did not merely skip it. */
  FN(YiDebGetICETransSpeed)(1, &count, &speeds);
  check(count == 0 && !speeds, "speeds 1", "none");
  checkInt(FN(YiDebGetIOMaxPort)(1), 4096, "ports");

  /* Session. */
  checkInt(FN(YiDebRunDbgStart)(0), 0, "RunDbgStart");
  checkInt(FN(YiDebCheckDebug)(), 1, "CheckDebug");
  FN(YiDebGetDebugKind)(text);
  checkText(text, "SIM", "debug kind");
  /* Emptied first because the comparison is exact. In a session the text begins with a " : "
     separator. */
  text[0] = 0;
  FN(YiDebGetDebugStatus)(text);
  checkText(text, " : \xC3\xDE\xCA\xDE\xAF\xB8\xDE", "status in a session");
  /* Loads the target whose symbols, lines and addresses (main at 0x2000, the loop line at 0x2002)
     the checks below rely on. */
  checkInt(FN(YiDebLoadTargetFile)(), 0, "LoadTargetFile");
  /* Makes 0x3000 to 0x3FFF readable and writable. The memory checks at 0x3000, the port at 0x3100
     and the fill at 0x3200 all lie inside this range. */
  checkInt(FN(YiDebExecCommand)("SET MAP /READ /WRITE 3000..3FFF"), 0, "map by command line");

  uint32_t v = 0;
  uint8_t bytes[4];
  checkInt(FN(YiDebSetMemory)(0x3000, 0x5A, 1), 1, "SetMemory 1");
  FN(YiDebGetMemory)(0x3000, &v, 1);
  checkInt(v, 0x5A, "GetMemory 1");
  checkInt(FN(YiDebSetMemory)(0x3000, 0x1234, 2), 1, "SetMemory 2");
  /* A plain byte read shows how the target holds the value: 0x1234 written as one half-word must
     give 0x12 at the lower address. YiDebGetMemory converts back to host order, so it alone would
     not reveal swapped bytes. */
  FN(YiDebReadMemory)(0x3000, 1, 2, bytes);
  check(bytes[0] == 0x12 && bytes[1] == 0x34, "SetMemory 2 big-endian", "byte order");
  FN(YiDebGetMemory)(0x3000, &v, 2);
  checkInt(v, 0x1234, "GetMemory 2");
  checkInt(FN(YiDebSetMemory)(0x3000, 0x12345678, 4), 1, "SetMemory 4");
  FN(YiDebReadMemory)(0x3000, 1, 4, bytes);
  check(bytes[0] == 0x12 && bytes[3] == 0x78, "SetMemory 4 big-endian", "byte order");
  FN(YiDebGetMemory)(0x3000, &v, 4);
  checkInt(v, 0x12345678, "GetMemory 4");
  /* Only the sizes 1, 2 and 4 take a number. Size 3 gives 0, and the following read must still
     find the 0x12345678 of the previous write. */
  checkInt(FN(YiDebSetMemory)(0x3000, 0x99, 3), 0, "SetMemory 3");
  FN(YiDebGetMemory)(0x3000, &v, 4);
  checkInt(v, 0x12345678, "SetMemory 3 writes nothing");
  /* With size 0 the value argument is a pointer to text, cast to a word, and the result is the
     number of characters written: 0 for empty text and 2 for "AB". */
  checkInt(FN(YiDebSetMemory)(0x3000, (YiWord) "", 0), 0, "SetMemory empty text");
  checkInt(FN(YiDebSetMemory)(0x3000, (YiWord) "AB", 0), 2, "SetMemory text");
  FN(YiDebGetMemory)(0x3000, &v, 2);
  /* "AB" is 0x41 0x42, which reads as the half-word 0x4142. The YciDebGetMemory check further down
     expects this value still at 0x3000, so nothing in between may write there. */
  checkInt(v, 0x4142, "SetMemory text bytes");

  /* Breaks by record. */
  memset(&info, 0, sizeof info);
  info.flags = 0x104;
  info.itemClass = 1;
  info.address = 0x2002;
  checkInt(FN(YiDebSetBreakpoint)(&info), 0, "code break by address");
  /* The record is output as well as input. The flags change from 0x104 to 0x180 and the number is
     filled in, and the deletion below reuses exactly this record. */
  check(info.flags == 0x180 && info.itemClass == 1 && info.number != 0, "code break record", "{0x180, 1, n}");
  /* The argument is the item class, the same value that goes into itemClass. The result is an
     iterator word that YiDebGetNextBreakpoint advances, and 0 means there is nothing to iterate. */
  YiWord it = FN(YiDebGetFirstBreakpoint)(1);
  check(it != 0, "first code break", "no iterator");
  YiDebBreakInfo got;
  memset(&got, 0, sizeof got);
  /* The record has to say what is wanted before the call: flag 0x100 and the class. A zeroed
     record is refused with -2, and the iterator must survive that, since the next call uses it and
     succeeds. */
  checkInt(FN(YiDebGetNextBreakpoint)(&it, &got), -2, "next break without class");
  got.flags = 0x100;
  got.itemClass = 1;
  checkInt(FN(YiDebGetNextBreakpoint)(&it, &got), 0, "next break");
  checkInt(got.flags, 0x9C7, "next break flags");
  check(strstr(got.text, "loop.asm") != NULL && got.line == 4, "next break file and line", got.text);
  checkInt(got.address, 0x2002, "next break address");
  checkInt(got.number, info.number, "next break number");
  /* The iterator drops to 0 together with the last item and not one call later, so a caller loops
     while it is non-zero. */
  checkInt(it, 0, "iteration ends");
  /* notify set to 1 turns the same call into a deletion. The record still carries the 0x180 flags
     and the number from when the break was set. */
  info.notify = 1;
  checkInt(FN(YiDebSetBreakpoint)(&info), 0, "delete by record");
  checkInt(FN(YiDebGetFirstBreakpoint)(1), 0, "no code break left");
  /* Data breaks by record and their iteration. */
  memset(&info, 0, sizeof info);
  /* This break is given by symbol name in text, where the code break above was given by address.
     Success again leaves 0x180 in the flags. */
  info.flags = 0x109;
  info.itemClass = 4;
  info.access = 2;
  strcpy(info.text, "done");
  checkInt(FN(YiDebSetBreakpoint)(&info), 0, "data break set");
  checkInt(info.flags, 0x180, "data break result flags");
  {
    /* Kept apart because the iteration fills a different record, whose number must turn out to be
       the same. */
    const uint32_t dataNumber = info.number;
    YiWord dit = FN(YiDebGetFirstBreakpoint)(4);
    check(dit != 0, "first data break", "");
    YiDebBreakInfo d;
    memset(&d, 0, sizeof d);
    /* The class is set but flag 0x100 is not, which shows that the class alone is not enough. */
    d.itemClass = 4;
    checkInt(FN(YiDebGetNextBreakpoint)(&dit, &d), -2, "data iteration without 0x100");
    d.flags = 0x100;
    checkInt(FN(YiDebGetNextBreakpoint)(&dit, &d), 0, "next data break");
    checkInt(d.flags, 0x5E9, "data break iteration flags");
    check(strstr(d.text, "done") != NULL, "data break symbol", d.text);
    checkInt(d.access, 2, "data break access");
    checkInt(d.number, dataNumber, "data break number");
    checkInt(d.itemClass, 4, "data break class");
    checkInt(dit, 0, "data iteration ends");
    d.notify = 1;
    /* The iteration left 0x5E9 in the flags. They go back to 0x180, the value a successful set
       returns, so that the deletion goes by number. */
    d.flags = 0x180;
    checkInt(FN(YiDebSetBreakpoint)(&d), 0, "data break deleted by number");
    checkInt(FN(YiDebGetFirstBreakpoint)(4), 0, "no data break left");
  }
  /* Events: the simulator has none; dispatch breaks: none set. */
  memset(&info, 0, sizeof info);
  info.flags = 0x101;
  info.itemClass = 8;
  /* The data break above accepted the same symbol, so the -2 is about events on the simulator and
     not about an unknown name. */
  strcpy(info.text, "done");
  checkInt(FN(YiDebSetBreakpoint)(&info), -2, "event set on the simulator");
  checkInt(FN(YiDebGetFirstBreakpoint)(8), 0, "no event to iterate");
  checkInt(FN(YiDebGetFirstBreakpoint)(16), 0, "no dispatch break");
  {
    /* This 5 did not come from YiDebGetFirstBreakpoint. The call must answer -2 and also reset the
       word to 0, so that a loop on it would end. */
    YiWord none = 5;
    YiDebBreakInfo e;
    memset(&e, 0, sizeof e);
    e.flags = 0x100;
    e.itemClass = 8;
    checkInt(FN(YiDebGetNextBreakpoint)(&none, &e), -2, "next of an event that is not set");
    checkInt(none, 0, "event iteration ends");
    /* A class outside those with an iteration gives 0 and leaves the record alone. The odd flags
       value 0x123 is there to show that it was not rewritten. */
    e.itemClass = 32;
    e.flags = 0x123;
    none = 7;
    checkInt(FN(YiDebGetNextBreakpoint)(&none, &e), 0, "other class");
    checkInt(e.flags, 0x123, "other class leaves the record");
  }
  /* Nothing clears the errors again until the count in the symbol block. The two refused records
     below and the unknown symbol must therefore leave no pending error between them. */
  FN(YiDebErrorClear)();
  memset(&info, 0, sizeof info);
  info.flags = 0x1100;
  info.itemClass = 16;
  info.notify = 2;
  checkInt(FN(YiDebSetBreakpoint)(&info), -2, "class 16 operation 2");
  memset(&info, 0, sizeof info);
  /* 0x4 is 0x104 without bit 0x100. itemClass holds 1, but without that bit the class does not
     count as given and the record is refused. */
  info.flags = 0x4;
  info.itemClass = 1;
  checkInt(FN(YiDebSetBreakpoint)(&info), -2, "record without class");

  /* Symbols. */
  {
    YiDebSymbolQuery q = {1, "main", 0, NULL, NULL};
    uint32_t at = 0;
    checkInt(FN(YiDebSymbolToAddress)(&at, &q), 1, "SymbolToAddress main");
    checkInt(at, 0x2000, "main's address");
    checkInt(FN(YciDebSymbolToAddress)(&at, &q), 1, "YciDebSymbolToAddress");
    q.name = "nosuchsymbol";
    checkInt(FN(YiDebSymbolToAddress)(&at, &q), 0, "SymbolToAddress unknown");
    checkInt(FN(YiDebErrorGetCount)(), 0, "no error left by the look-up");
  }

  /* Unit lists, symbol size, events by record. */
  {
    char file[260] = "x";
    /* Units are numbered from 1 here, and the call moves the number on. With a single unit it goes
       from 1 to 0, and passing 0 in returns 0. YiiDebuggerGetUnitInformation below counts from 0
       instead. */
    int32_t unit = 1;
    checkInt(FN(YiDebGetNextSourceList)(&unit, file), 1, "source list unit 1");
    checkText(file, "loop.asm", "an assembler unit's own source file");
    checkInt(unit, 0, "one unit: the number ends at 0");
    checkInt(FN(YiDebGetNextSourceList)(&unit, file), 0, "source list unit 0");
    char names[256];
    /* The last three fields start at 7, so the count of 0 checked below has to be written by the
       call. */
    YiDebStringList list = {names, sizeof names, 7, 7, 7};
    unit = 1;
    checkInt(FN(YciDebGetNextFuncList)(&unit, file, &list), 1, "function list unit 1");
    checkInt(list.count, 0, "no function records in an assembler unit");
    checkInt(unit, 0, "function list ends");
    unit = 2;
    checkInt(FN(YiDebGetNextFuncList)(&unit, file, &list), 0, "function list beyond the units");
    YiDebSymbolQuery q = {1, "main", 0, NULL, NULL};
    uint32_t size = 0, second = 9;
    checkInt(FN(YciDebGetSymbolSize)(&size, &second, &q), 1, "symbol size of main");
    check(size >= 1, "symbol size at least 1", "");
    /* An unfinished expression makes the evaluation fail with 0. The clear that follows keeps any
       error from it out of later counts. */
    q.name = "1+";
    checkInt(FN(YiDebGetSymbolSize)(&size, &second, &q), 0, "symbol size of a bad expression");
    FN(YiDebErrorClear)();
    YiDebBreakInfo ev;
    /* The three refusals share the code -2, so the record is repaired step by step: first the flag
       is missing, then the symbol is unknown, and last both are right and only the simulator's
       lack of events remains. */
    memset(&ev, 0, sizeof ev);
    strcpy(ev.text, "main");
    checkInt(FN(YiDebSetEvent)(&ev), -2, "event without flag 0x1");
    ev.flags = 0x1;
    strcpy(ev.text, "nosuchsymbol");
    checkInt(FN(YciDebSetEvent)(&ev), -2, "event at an unknown symbol");
    strcpy(ev.text, "main");
    checkInt(FN(YiDebSetEvent)(&ev), -2, "the simulator takes no data event");
    FN(YiDebErrorClear)();
  }

  /* Fill, error output settings. */
  {
    /* The record holds the range 0x3200 to 0x320F, the unit size 2 and the value 0xA55A. 0x3206 is
       a half-word boundary inside the range, so reading it gives the whole pattern. */
    uint32_t fill[5] = {0x3200, 0x320F, 2, 0xA55A, 1};
    checkInt(FN(YiDebFillMemoryWithData)(fill), 0, "fill");
    FN(YiDebGetMemory)(0x3206, &v, 2);
    checkInt(v, 0xA55A, "filled half-word");
    fill[2] = 3;
    checkInt(FN(YiDebFillMemoryWithData)(fill), -2, "fill unit 3");
    checkInt(FN(YiDebFillMemoryWithData)(NULL), -2, "fill without a record");
    int32_t mask = 0;
    FN(YiDebIsPrintErrorToDialog)(&mask);
    checkInt(mask, 0x29, "error output mask");
    /* 0x16 has no bit in common with the initial 0x29. Reading back exactly 0x16 shows that the
       call replaces the mask, since merging the two would give 0x3F. The old mask is restored at
       the end of the block. */
    FN(YiDebSetPrintErrorToDialog)(0x16);
    FN(YiDebIsPrintErrorToDialog)(&mask);
    checkInt(mask, 0x16, "error output mask set");
    FN(YiDebSetPrintErrorToDialog)(0x29);
  }

  /* The source path list. */
  checkInt(FN(YiDebExecCommand)("SET PATH a, b"), 0, "SET PATH");
  checkInt(FN(YiDebGetFirstPathList)(), 1, "path list not empty");
  /* The position starts at 1 and the call advances it. It does not count entries: after the single
     path "a" it is 3. Callers pass back what they were given, and 0 marks the end. The blank after
     the comma in "a, b" is not part of the second path. */
  YiWord position = 1;
  checkInt(FN(YiDebGetNextPathList)(&position, text), 1, "first path");
  check(strcmp(text, "a") == 0 && position == 3, "first path and position", text);
  checkInt(FN(YiDebGetNextPathList)(&position, text), 1, "second path");
  check(strcmp(text, "b") == 0 && position == 0, "second path and position", text);
  checkInt(FN(YiDebGetNextPathList)(&position, text), 0, "position 0");

  /* Ports, debug information, lines, errors. */
  checkInt(FN(YiDebSetIOPort)(1, 0x3100, 2), 1, "input port set");
  checkInt(FN(YiDebGetIOPortCount)(1), 1, "one input port");
  checkInt(FN(YiDebGetIOPortCount)(0), 0, "no output port");
  checkInt(FN(YiDebCancelIOPort)(1, 0x3100), 1, "input port cancelled");
  checkInt(FN(YiDebGetIOPortCount)(1), 0, "no input port");
  checkInt(FN(YiDebHasDebugInfo)(), 1, "debug information");
  checkInt(FN(YiDebFileCheckOndemand)(), 0, "not loaded on demand");
  memset(&got, 0, sizeof got);
  checkInt(FN(YiDebAddressToLineno)(0x2002, &got), 1, "AddressToLineno");
  check(got.flags == 3 && got.line == 4, "AddressToLineno line", got.text);
  /* Clears first so that exactly one error is pending. The indexes count from 0, so index 0 gives
     267 and index 1 is past the end. */
  FN(YiDebErrorClear)();
  FN(YiDebErrorRegistNumber)(errorCode);
  checkInt(FN(YiDebErrorGetCount)(), 1, "one pending error");
  checkInt(FN(YiDebErrorGetNumber)(0), 267, "ErrorGetNumber(0) with one error");
  checkInt(FN(YiDebErrorGetNumber)(1), -1, "ErrorGetNumber(1) with one error");
  char message[600] = "";
  checkInt(FN(YiDebErrorGetString)(0, message), 0, "ErrorGetString");
  /* Only the start of the message and one fragment are compared, so the rest of its wording may
     change without failing the check. */
  check(strncmp(message, "*** E", 5) == 0 && strstr(message, "S: \x83\x7D\x83\x62\x83\x76") != NULL,
        "error text in CP932", message);
  FN(YiDebErrorClear)();

  /* YciDeb. */
  int32_t major = 0, minor = 0, intFlag = -1;
  uint32_t interval = 0;
  FN(YciDebGetVersion)(&major, &minor);
  check(major == 1 && minor == 8, "YciDebGetVersion", "1, 8");
  checkInt(FN(YciDebSetExtInt)(18, 0, 1000), 1, "interrupt vector 18");
  checkInt(FN(YciDebGetExtInt)(18, &intFlag, &interval), 1, "interrupt read back");
  check(intFlag == 0 && interval == 1000, "interrupt kind and interval", "flag 0, 1000");
  checkInt(FN(YciDebSetExtInt)(15, 1, 1000), 0, "interrupt vector 15");
  /* Removed before any target code runs below, so no periodic interrupt can disturb the break,
     step and call checks. */
  checkInt(FN(YciDebDelExtInt)(18), 1, "interrupt deleted");
  checkInt(FN(YciDebGetTimerMaxcount)(), 32, "timers");
  checkInt(FN(YciDebSetTimeout)(3, 0, 5000, 1), 1, "time-out set");
  checkInt(FN(YciDebClearTimeout)(-1), 1, "ClearTimeout(-1)");
  /* There are 32 timers, so 32 is one past the last number and is refused. -1 is accepted although
     it is no timer's number. */
  checkInt(FN(YciDebClearTimeout)(32), 0, "ClearTimeout(32)");
  checkInt(FN(YciDebGetMemory)(0x3000, &v, 2), 1, "YciDebGetMemory");
  checkInt(v, 0x4142, "YciDebGetMemory value");
  char path[261] = "";
  checkInt(FN(YciDebAddressToPath)(0x2002, path), 1, "AddressToPath");
  check(strstr(path, "/loop.asm") != NULL, "AddressToPath full path", path);

  /* YiiDebugger and the tool interface. */
  int32_t a = 0, b = 0, c = 0, dbg[8], pair[2];
  FN(YiiDebuggerGetInterfaceVersion)(&a, &b, &c);
  check(a == 1 && b == 242 && c == 1, "interface version", "1, 242, 1");
  FN(YiiDebuggerGetDebuggerInformation)(dbg);
  check(dbg[0] == 1 && dbg[2] == 65535 && dbg[4] == 65535, "debugger information", "simulator");
  FN(YiiDebuggerGetDataBreakInformation)(pair);
  check(pair[0] == 1 && pair[1] == 0, "data-break pair", "1, 0");
  /* 7 is a marker. For an unknown register the call returns -1 and still has to write 0 to the
     value. */
  v = 7;
  checkInt(FN(YiiDebuggerReadRegister)("NOSUCH", &v), -1, "ReadRegister unknown name");
  checkInt(v, 0, "ReadRegister unknown value");
  checkInt(FN(YiiDebuggerWriteRegister)("NOSUCH", 1), -1, "WriteRegister unknown name");
  checkInt(FN(YiiDebuggerReadRegister)("PC", &v), 0, "ReadRegister PC");
  /* Nothing so far has run the target, so PC is still where the load put it, at main. */
  checkInt(v, 0x2000, "PC at the entry");
  uint32_t request[2] = {1, 0x2002};
  /* The last argument is a mode word that needs bit 30 (0x40000000). The first call lacks it and
     the second has it but adds the low bits 4, and both give -137. The null request comes with an
     accepted mode, so its -145 is about the pointer. */
  checkInt(FN(YiiDebugger_tif_set_brk)(0, request, 0), -137, "_tif_ bit 30 clear");
  checkInt(FN(YiiDebugger_tif_set_brk)(0, request, 0x40000004u), -137, "_tif_ low bits 4");
  checkInt(FN(YiiDebugger_tif_set_brk)(0, NULL, 0x40000000u), -145, "_tif_ null request");
  const int32_t brk = FN(YiiDebugger_tif_set_brk)(0, request, 0x41000000u);
  /* A good result is a break identifier above 0x10000 and errors are negative, so the range test
     also rejects every error code. */
  check(brk > 0x10000 && brk < 0x20000, "_tif_ code break", "0x10000 + n");
  checkInt(FN(YiiDebugger_tif_del_brk)((uint32_t)brk, 0), 0, "_tif_ delete");
  checkInt(FN(YiiDebugger_tif_del_brk)((uint32_t)brk, 0), -146, "_tif_ second delete");
  checkInt(FN(YiiDebugger_tif_del_brk)(0xFFFFFFFFu, 0), -146, "_tif_ delete all with none");
  checkInt(FN(YiiDebugger_tif_get_mem)(NULL, 0x10000, 4, 0), -145, "_tif_get_mem null");
  {
    uint8_t regs[8] = {0};
    /* One entry more than the list type itself, for the two entries used below. */
    YiTifRegList* list = (YiTifRegList*)calloc(1, sizeof(YiTifRegList) + sizeof(YiTifRegEntry));
    list->count = 2;
    list->entries[0].name = "PC";
    list->entries[0].bytes = 4;
    /* The offsets say where each register goes in regs: PC fills bytes 0 to 3 and R0 bytes 4 and
       5. Values are in target order, so a PC of 0x2000 reads as 00 00 20 00. */
    list->entries[0].offset = 0;
    list->entries[1].name = "R0";
    list->entries[1].bytes = 2;
    list->entries[1].offset = 4;
    checkInt(FN(YiiDebugger_tif_get_reg)(regs, list, 0), 0, "_tif_get_reg");
    check(regs[0] == 0 && regs[1] == 0 && regs[2] == 0x20 && regs[3] == 0, "_tif_get_reg PC bytes", "00 00 20 00");
    regs[4] = 0x12;
    regs[5] = 0x34;
    /* The list shrinks to the R0 entry, so the write leaves PC alone. R0 keeps its offset 4, which
       is why the new value 0x1234 goes into regs[4] and regs[5]. */
    list->count = 1;
    list->entries[0] = list->entries[1];
    checkInt(FN(YiiDebugger_tif_set_reg)(regs, list, 0), 0, "_tif_set_reg");
    FN(YiiDebuggerReadRegister)("R0", &v);
    checkInt(v, 0x1234, "_tif_set_reg R0");
    list->entries[0].name = "";
    checkInt(FN(YiiDebugger_tif_set_reg)(regs, list, 0), -145, "_tif_set_reg empty name");
    free(list);
    char sym[64] = "";
    checkInt(FN(YiiDebugger_tif_rrf_sym)(sym, sizeof sym, 0x2000, 0), 0, "_tif_rrf_sym");
    check(strstr(sym, "main") != NULL, "_tif_rrf_sym name", sym);
    /* The buffer is prefilled to show exactly what is written. With a size of 2 the call stores
       two characters and no terminator, so two[2] stays x, while size comes back as the length of
       the full symbol text. A caller can use that to provide a larger buffer. */
    char two[8] = "xxxxxxx";
    int32_t size = 2;
    checkInt(FN(YiiDebuggerAdrressToSymbol)(0x2000, two, &size), 1, "AdrressToSymbol short buffer");
    check(size == (int32_t)strlen(sym) && memcmp(two, sym, 2) == 0 && two[2] == 'x', "AdrressToSymbol length",
          sym);
    int32_t units = 0;
    size = 260;
    size = 4;
    checkInt(FN(YiiDebuggerGetLoadModuleInformation)(sym, &size, &units), -4, "load module name too long");
    char module[600];
    size = sizeof module;
    checkInt(FN(YiiDebuggerGetLoadModuleInformation)(module, &size, &units), 0, "load module information");
    check(strstr(module, "loop.abs") != NULL && units == 1, "load module and units", module);
    /* The path starts as "x" so that the empty path expected below must have been written by the
       call. */
    char unitName[64] = "", unitPath[64] = "x";
    int32_t nameSize = sizeof unitName, pathSize = sizeof unitPath;
    checkInt(FN(YiiDebuggerGetUnitInformation)(0, unitName, &nameSize, unitPath, &pathSize), 0, "unit 0");
    check(strcmp(unitName, "loop") == 0 && unitPath[0] == 0, "unit 0 name and path", unitName);
    /* The symbol enumerations of the unit. */
    char name[64];
    /* The record only points at the caller's name buffer. Its capacity travels separately in
       nameLen, which the call may overwrite, so nameLen is reset before each further call in the
       loop. */
    YiiSymbolLabel label = {name, 0};
    int32_t nameLen = sizeof name;
    char labels[256] = "";
    /* 0 starts the enumeration, and each result is passed back in to get the next label. A
       positive result is the running count of labels delivered, and a negative one ends the loop. */
    int32_t at = FN(YiiDebuggerGetSymbolLabel)(0, "loop", &label, &nameLen);
    checkInt(at, 1, "first label");
    while (at > 0) {
      char one[80];
      snprintf(one, sizeof one, "%s=%X ", name, label.address);
      strcat(labels, one);
      nameLen = sizeof name;
      at = FN(YiiDebuggerGetSymbolLabel)(at, "loop", &label, &nameLen);
    }
    checkInt(at, -2, "labels end with -2");
    check(strstr(labels, "main=2000") != NULL && strstr(labels, "done=2002") != NULL, "labels main and done",
          labels);
    /* The module remembers that it reached the end, so an old count of 1 does not resume the walk.
       Only 0 starts it again. */
    nameLen = sizeof name;
    checkInt(FN(YiiDebuggerGetSymbolLabel)(1, "loop", &label, &nameLen), -2, "past the end stays at the end");
    checkInt(FN(YiiDebuggerGetSymbolLabel)(-1, "loop", &label, &nameLen), -1, "negative n");
    checkInt(FN(YiiDebuggerGetSymbolLabel)(0, "nounit", &label, &nameLen), -3, "label of no unit");
    nameLen = 2;
    checkInt(FN(YiiDebuggerGetSymbolLabel)(0, "loop", &label, &nameLen), -4, "label name too long");
    /* The call that failed for lack of room reports the length it needed, 4 for the first label's
       name. */
    checkInt(nameLen, 4, "label name length");
    nameLen = sizeof name;
    /* The count passed in is compared with the module's own position. 5 does not match, so the
       current label comes again with count 1. Then 1 matches and the walk moves on to 2. */
    checkInt(FN(YiiDebuggerGetSymbolLabel)(5, "loop", &label, &nameLen), 1, "another n: the same label again");
    checkInt(FN(YiiDebuggerGetSymbolLabel)(1, "loop", &label, &nameLen), 2, "n = count moves on");
    YiiSymbolVariable var = {name, 0, 0, 0};
    nameLen = sizeof name;
    checkInt(FN(YiiDebuggerGetSymbolVariable)(0, "loop", NULL, &var, &nameLen), -2, "no variables in loop");
    checkInt(FN(YiiDebuggerGetSymbolVariable)(0, "loop", "nofunction", &var, &nameLen), -2, "no such function");
    checkInt(FN(YiiDebuggerGetSymbolVariable)(0, "nounit", NULL, &var, &nameLen), -3, "variable of no unit");
    YiiSymbolFunction fn = {name, 0, 0, 0, 0, NULL};
    uint32_t returns[4];
    checkInt(FN(YiiDebuggerGetReturnAddress)(returns), 0, "no function delivered yet");
    checkInt(FN(YiiDebuggerGetSymbolFunction)(0, "nounit", &fn, &nameLen), -3, "function of no unit");
    nameSize = 2;
    checkInt(FN(YiiDebuggerGetUnitInformation)(0, unitName, &nameSize, unitPath, &pathSize), -4, "unit name too long");
    /* Like the label call, this one replaces the capacity of 2 with the real length, 4 for "loop". */
    checkInt(nameSize, 4, "unit name length");
    checkInt(FN(YiiDebuggerGetUnitInformation)(1, unitName, &nameSize, unitPath, &pathSize), -2, "no unit 1");
  }
  /* The transfer below covers 70000 bytes from 0x10000 and ends just before 0x21170, well inside
     this map. */
  checkInt(FN(YiDebExecCommand)("SET MAP /READ /WRITE 10000..2FFFF"), 0, "large map");
  {
    /* 70000 does not fit in 16 bits, so the block transfer cannot get by with a 16-bit length.
       Each half of 35000 does fit, which suits the plain reads whose result is taken as 16 bits. */
    enum { kBig = 70000, kHalf = 35000 };
    static uint8_t big[kBig], plain[kBig];
    /* i * 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each following 256-byte block
       by one, so a piece copied to the wrong block shows. The last byte is 69999 * 7 + 273 =
       490266, which is 26 modulo 256. */
    for (int i = 0; i < kBig; ++i) big[i] = (uint8_t)(i * 7 + (i >> 8));
    checkInt(FN(YiiDebugger_tif_set_mem)(big, 0x10000, kBig, 0), 0, "_tif_set_mem 70000");
    /* Clears the source data, so the later comparison can succeed only if the read brings the
       bytes back. */
    memset(big, 0, sizeof big);
    checkInt(FN(YiiDebugger_tif_get_mem)(big, 0x10000, kBig, 0), 0, "_tif_get_mem 70000");
    /* 35000 is above 32767, so the cast to uint16_t keeps the byte count from being compared as a
       negative number. */
    checkInt((uint16_t)FN(YiiDebuggerReadMemory)(0x10000, 1, kHalf, plain), kHalf, "plain read 1");
    checkInt((uint16_t)FN(YiiDebuggerReadMemory)(0x10000 + kHalf, 1, kHalf, plain + kHalf), kHalf, "plain read 2");
    /* Both reads could be wrong in the same way, for instance all zero, so the last byte is also
       compared with the written pattern. */
    check(memcmp(big, plain, kBig) == 0 && big[69999] == (uint8_t)(69999 * 7 + (69999 >> 8)),
          "_tif_get_mem equals two plain reads", "bytes differ");
    /* Two blocks, one after another in the buffer. */
    YiTifBlockList* bl = (YiTifBlockList*)calloc(1, sizeof(YiTifBlockList) + sizeof(YiTifBlock));
    bl->count = 2;
    bl->blocks[0].address = 0x10010;
    bl->blocks[0].bytes = 3;
    bl->blocks[1].address = 0x10100;
    bl->blocks[1].bytes = 5;
    uint8_t got8[8] = {0};
    checkInt(FN(YiiDebugger_tif_get_bls)(got8, bl, 0), 0, "_tif_get_bls");
    /* The blocks are packed without a gap: 3 bytes from 0x10010, then 5 bytes from 0x10100
       starting at got8 + 3, which fills the eight bytes exactly. */
    check(memcmp(got8, plain + 0x10, 3) == 0 && memcmp(got8 + 3, plain + 0x100, 5) == 0, "_tif_get_bls bytes", "");
    checkInt(FN(YiiDebugger_tif_get_bls)(NULL, bl, 0), -145, "_tif_get_bls null");
    /* The first block stays valid. One bad block is enough to fail the whole request. */
    bl->blocks[1].address = 0x5000000;
    checkInt(FN(YiiDebugger_tif_get_bls)(got8, bl, 0), -145, "_tif_get_bls unmapped block");
    free(bl);
  }

  /* A break reported to the tool: the go stops at the loop. */
  {
    /* The receiver is given as a library handle and a function name. No enable call follows, yet
       the status is 1 after the break is set. */
    FN(YiiDebuggerSetCallbackReport_tif_rep_brk)(cmn, "FakeReportBreak");
    const int32_t id = FN(YiiDebugger_tif_set_brk)(0, request, 0x41000000u);
    checkInt(FN(YiiDebuggerGetCallbackStatus_tif_rep_brk)(), 1, "reports on after a set break");
    /* Starts at main, ahead of the break at 0x2002, so the go runs into it. */
    FN(YiiDebuggerWriteRegister)("PC", 0x2000);
    checkInt(FN(YiiDebuggerGo)(), 0, "YiiDebuggerGo");
    const double t = now();
    /* The go returns while the target may still be running, so the client polls every millisecond.
       The limit of five seconds turns a target that never stops into a failed check instead of a
       client that hangs. */
    while (FN(YiDebIsExecuting)() && now() - t < 5.0) {
      struct timespec d = {0, 1000000};
      nanosleep(&d, NULL);
    }
    checkInt(FN(YiDebIsExecuting)(), 0, "stopped at the break");
    char want[32];
    /* The blank after the number keeps a longer one from matching: 65537 is not found inside
       655370. */
    snprintf(want, sizeof want, "rep:%d ", id);
    check(cmnLog && strstr(cmnLog(), want) != NULL, "break reported to the tool", cmnLog ? cmnLog() : "");
    /* This break has to go before the later blocks, because the long go near the end counts on the
       loop running without a stop. */
    checkInt(FN(YiiDebugger_tif_del_brk)((uint32_t)id, 0), 0, "reported break deleted");
    FN(YiiDebuggerDisableCallbackStatus_tif_rep_brk)();
    checkInt(FN(YiiDebuggerGetCallbackStatus_tif_rep_brk)(), 0, "reports off");
    checkInt(FN(YiiDebuggerGetCallFunctionStatus)(), 0, "no call pending");
    int32_t va = -1, vb = -1, vc = -1;
    /* The call returns -1 here and still fills in the version. The three -1 start values show that
       all three numbers were written. */
    checkInt(FN(YiiDebuggerGetVirtualDebuggerDLLVersion)(&va, &vb, &vc), -1, "back-end is no profiler");
    check(va == 6 && vb == 0 && vc == 0, "back-end version", "6, 0, 0");
    FN(YiiDebuggerWriteRegister)("PC", 0x2000);
  }

  /* A step by the setting's unit (automatic: the source line at main). */
  {
    FN(YiiDebuggerWriteRegister)("PC", 0x2000);
    /* Returns before the step is done, hence the same bounded wait. One source line from main
       leads from 0x2000 to 0x2002. */
    FN(YiDebRunStepInto)();
    const double t = now();
    while (FN(YiDebIsExecuting)() && now() - t < 5.0) {
      struct timespec d = {0, 1000000};
      nanosleep(&d, NULL);
    }
    uint32_t pc = 0;
    FN(YiiDebuggerReadRegister)("PC", &pc);
    checkInt(pc, 0x2002, "step into from main to the loop line");
    FN(YiiDebuggerWriteRegister)("PC", 0x2000);
  }

  /* Target function calls. */
  {
    uint32_t twice = 0;
    YiDebSymbolQuery q = {1, "twice", 0, NULL, NULL};
    checkInt(FN(YiDebSymbolToAddress)(&twice, &q), 1, "address of twice");
    YiiCallRecord call = {twice, 1, 0, 0, 4, 0};
    YiiCallArgs args = {NULL, 0, NULL};
    /* From here each refused call has one thing wrong, and the record or the arguments are put
       right before the next. They all pass callDone, so the flag is only meaningful after it is
       cleared for the accepted call. */
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(NULL, &args, callDone), -2, "call without a record");
    call.kind = 6;
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "call kind 6");
    call.kind = 2;
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "call kind 2 without a size");
    call.kind = 1;
    args.count = 1;
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "arguments without a text");
    YiiCallArgKind kinds[2] = {{0, 4, 1}, {0, 4, 0}};
    /* The text holds two arguments while args.count is still 1. The count decides, even though the
       kinds array has a second entry. */
    args.text = "1, 2";
    args.kinds = kinds;
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "two arguments for a count of one");
    kinds[0].kind = 1;
    args.text = "1";
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "integer for a floating argument");
    kinds[0].kind = 0;
    args.text = "1+";
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), -2, "argument that does not evaluate");
    /* The errors were last cleared in the error text check, so this also covers the refusals of
       the tool interface calls since then. */
    checkInt(FN(YiDebErrorGetCount)(), 0, "the call leaves no error");
    args.text = "5";
    /* Cleared before the call, because the callback could run before the call returns and a later
       reset would then lose it. */
    g_callDone = 0;
    checkInt(FN(YiiDebuggerExecuteCallFunctionEx)(&call, &args, callDone), 0, "call started");
    const double t = now();
    /* Waits for both signs, the target at rest and the callback run, since the checks that follow
       need the call to be completely finished. */
    while ((FN(YiDebIsExecuting)() || !g_callDone) && now() - t < 5.0) {
      struct timespec d = {0, 1000000};
      nanosleep(&d, NULL);
    }
    checkInt(g_callDone, 1, "completion callback ran");
    checkInt(FN(YiiDebuggerGetCallFunctionStatus)(), 0, "no call pending after the return");
    uint32_t pc = 0;
    FN(YiiDebuggerReadRegister)("PC", &pc);
    /* PC was set to 0x2000 before the call, so finding it there again shows that running twice did
       not leave its own context behind. */
    checkInt(pc, 0x2000, "context restored after the call");
    checkInt(FN(YiiDebuggerExecuteCallFunction)(NULL, 0, callDone), -2, "call without a text");
    checkInt(FN(YiiDebuggerExecuteCallFunction)("nosuchfunction()", 0, callDone), -2, "call of an unknown name");
    /* The name is good and only the interrupt condition fails, so the code is -1 and not -2.
       _tif_cal_fnc reports the same condition as -227. */
    checkInt(FN(YiiDebuggerExecuteCallFunction)("twice()", 1, callDone), -1, "interrupt call with I clear");
    YiTifCallRecord tool;
    memset(&tool, 0, sizeof tool);
    uint32_t result = 0;
    tool.function = twice;
    tool.result = &result;
    checkInt(FN(YiiDebugger_tif_cal_fnc)(NULL, 0), -145, "_tif_cal_fnc null");
    checkInt(FN(YiiDebugger_tif_cal_fnc)(&tool, 0), -227, "_tif_cal_fnc with I clear");
    checkInt(FN(YiDebErrorGetCount)(), 0, "_tif_cal_fnc leaves no error");
  }

  checkInt(FN(YiDebGetExecuteLine)(file, &line), 0, "GetExecuteLine");
  check(strstr(file, "loop.asm") != NULL, "execute line file", file);

  /* A go on the loop, then the stop. */
  FN(YiDebRunGo)();
  checkInt(FN(YiDebIsExecuting)(), 1, "executing after go");
  /* -3 stands for a running target, distinct from the -1 these same calls give without a session. */
  checkInt(FN(YiDebGetExecuteLine)(file, &line), -3, "GetExecuteLine while running");
  memset(&info, 0, sizeof info);
  info.flags = 0x104;
  info.itemClass = 1;
  checkInt(FN(YiDebSetBreakpoint)(&info), -3, "SetBreakpoint while running");
  checkInt(FN(YiDebLoadTargetFile)(), -3, "LoadTargetFile while running");
  text[0] = 0;
  FN(YiDebGetDebugStatus)(text);
  checkText(text, " : \x8E\xC0\x8D\x73\x92\x86", "status while running");
  /* Only requests the stop, so the state is polled again, here for at most one second. */
  FN(YiDebRunStop)();
  const double t0 = now();
  while (FN(YiDebIsExecuting)() && now() - t0 < 1.0) {
    struct timespec d = {0, 1000000};
    nanosleep(&d, NULL);
  }
  checkInt(FN(YiDebIsExecuting)(), 0, "stopped within a second");

  /* The outside-tool switches start off at every session start. */
  FN(YiiDebuggerEnableCallbackStatus_tif_rep_brk)();
  FN(YiiDebuggerEnableRegisterRefreshBeforeCallback_tif_rep_brk)();
  FN(YiiDebuggerEnableStatusSpecialExecution)();
  checkInt(FN(YiDebRunDbgEnd)(), 0, "RunDbgEnd");
  checkInt(FN(YiDebCheckDebug)(), 0, "no session after the end");
  checkInt(FN(YiDebRunDbgStart)(0), 0, "second session");
  check(FN(YiiDebuggerGetCallbackStatus_tif_rep_brk)() == 0 &&
            FN(YiiDebuggerGetRegisterRefreshStatusBeforeCallback_tif_rep_brk)() == 0 &&
            FN(YiiDebuggerGetStatusSpecialExecution)() == 0,
        "tool switches off in the new session", "");
  {
    char name[64];
    YiiSymbolLabel label = {name, 0};
    int32_t size = sizeof name;
    /* The labels were walked in the first session. Neither the new session nor the new load may
       let an old count continue that walk, and only 0 starts a fresh one. */
    checkInt(FN(YiiDebuggerGetSymbolLabel)(1, "loop", &label, &size), -2, "an old cursor is not followed");
    FN(YiDebLoadTargetFile)();
    checkInt(FN(YiiDebuggerGetSymbolLabel)(2, "loop", &label, &size), -2, "nor after a new load");
    checkInt(FN(YiiDebuggerGetSymbolLabel)(0, "loop", &label, &size), 1, "labels enumerate in the new session");
  }
  checkInt(FN(YiDebRunDbgEnd)(), 0, "second RunDbgEnd");
  if (cmnLog) {
    /* Read after both sessions have ended, so the log covers the whole run. It must start with the
       11 entry and contain a 10 entry somewhere. */
    const char* log = cmnLog();
    check(strncmp(log, "11 ", 3) == 0 && strstr(log, "10 ") != NULL, "notifications", log);
  }
  FN(ExitDLL)();
  return g_failed ? 1 : 0;
}
