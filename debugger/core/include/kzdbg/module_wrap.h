// kzdbg/module_wrap.h: the debugger's calls into the common-services module
// (cmnmod, 63 exports) and the project manager (prjmod, 54 exports). Each
// wrapper binds its names once, in list order, keeps the names it cannot
// resolve (shown nowhere) and answers a fixed default (0, -1, 1, 6 or
// nothing) for a missing export. Arguments and results are 32-bit words or
// pointer-sized values (texts, handles, records).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kzsys/module.h"
#include "kzsys/wrap.h"

using YiWord = intptr_t;  // a word that may carry a pointer or handle

// One row per export: name, result type, parameter list, and the answer given when the export is
// missing. The parameter list keeps its own parentheses so that its commas do not split the macro
// arguments, and the last column stays empty for void functions. The rows form one logical line
// through the trailing backslashes, so a // comment inside the list would swallow every row after
// it. A look-up by name checks no types, so a row whose types differ from the module's function
// still binds and then passes the arguments wrongly.
#define KZ_CMN_NAMES(X)                                                     \
  X(YciFrmGetDefineKeyString, int, (uint32_t, char*), 0)                    \
  X(YciFrmExecEntry, void, (const char*), )                                 \
  X(YciFrmEnableMonitoring, void, (int), )                                  \
  X(YciFrmUpdateTitle, void, (), )                                          \
  X(YciFrmOpenProject, int, (), -1)                                         \
  X(YciCmnCreateDockingBar, YiWord, (YiWord), 0)                            \
  X(YciCmnOutputSearchTopErrorLine, void, (), )                             \
  X(YciCmnOutputSearchNextErrorLine, void, (), )                            \
  X(YciCmnOutputSearchPreviewErrorLine, void, (), )                         \
  X(YciCmnOutputSearchBottomErrorLine, void, (), )                          \
  X(YciCmnGetActiveFilename, const char*, (), nullptr)                      \
  X(YciCmnOpenFile, int, (const char*), 0)                                  \
  X(YciCmnOpenFileLine, int, (const char*, int), 0)                         \
  X(YciCmnMenuFileNewDlg, void, (), )                                       \
  X(YciCmnPrjViewstate, void, (), )                                         \
  X(YciCmnOutputViewstate, void, (), )                                      \
  X(YciCmnFileNew, int, (), 0)                                              \
  X(YciCmnFileSave, int, (), 0)                                             \
  X(YciCmnFileSaveAs, int, (), 0)                                           \
  X(YciCmnFileSaveAll, int, (), 0)                                          \
  X(YciCmnFileSaveAllAskMode, int, (int), 0)                                \
  X(YciCmnFilePrint, void, (), )                                            \
  X(YciCmnEditCut, void, (), )                                              \
  X(YciCmnEditCopy, void, (), )                                             \
  X(YciCmnEditPaste, void, (), )                                            \
  X(YciCmnEditDelete, void, (), )                                           \
  X(YciCmnEditUndo, void, (), )                                             \
  X(YciCmnEditRedo, void, (), )                                             \
  X(YciCmnEditSelectAll, void, (), )                                        \
  X(YciCmnGetActiveYiiEdDocument, YiWord, (), 0)                            \
  X(YciCmnGetFirstYiiEdDocument, YiWord, (), 0)                             \
  X(YciCmnGetNextYiiEdDocument, YiWord, (YiWord*), 0)                       \
  X(YciCmnYiiEdGetSelection, int, (char*), 0)                               \
  X(YciCmnBuild, int, (), -1)                                               \
  X(YciCmnMake, int, (), -1)                                                \
  X(YciCmnCompile, int, (), -1)                                             \
  X(YciCmnAbort, void, (), )                                                \
  X(YciCmnGetCommonToolBar, YiWord, (), 0)                                  \
  X(YciCmnCheckPrjViewstate, int, (), 0)                                    \
  X(YciCmnCheckOutputViewstate, int, (), 0)                                 \
  X(YciCmnYiiEdJumpLine, void, (), )                                        \
  X(YciCmnYiiEdFind, void, (), )                                            \
  X(YciCmnYiiEdReplace, void, (), )                                         \
  X(YciCmnUpdateDebuggerInfo, void, (uint32_t, YiWord), )                   \
  X(YciCmnProperty, void, (), )                                             \
  X(YciCmnSetMainEntry, void, (YiWord, YiWord), )                           \
  X(YciCmnCreateBackupFile, int, (const char*, const char*), -1)            \
  X(YciCmnRemoveBackupFile, int, (const char*), 1)                          \
  X(YciCmnCheckBackupFile, int, (const char*), 0)                           \
  X(YciCmnRecoverBackupFile, int, (const char*), 1)                         \
  X(YciCmnGetInfBackupFile, int, (const char*, char*, char*, YiWord), 0)    \
  X(YciCmnGetSelectString, const char*, (), nullptr)                        \
  X(YciCmnDisplayString, void, (const char*, int), )                        \
  X(YciCmnOutputIsFocus, int, (), 0)                                        \
  X(YciCmnSetEucCode, void, (int), )                                        \
  X(YciCmnUpdateMcuPort, void, (uint32_t, int, int, uint32_t*), )           \
  X(YciCmnUpdateTimeout, void, (uint32_t), )                                \
  X(YciCmnDockAddPage, int, (YiWord, YiWord, const char*, uint32_t), -1)    \
  X(YciCmnGetPageParent, YiWord, (), 0)                                     \
  X(YciCmnDockRemovePage2, int, (YiWord), -1)                               \
  X(YciCmnDockActivePage, void, (YiWord), )                                 \
  X(YciCmnExecCommand, int, (const char*, YiWord), 0)                       \
  X(YciFrmJumpFindFnc, void, (), )

// The same row form as KZ_CMN_NAMES. With a missing export nothing is called, so a row that fills
// a caller's buffer, such as YciManDLLGetProject, answers 0 and leaves the buffer as it was: read
// the text only after a non-zero answer. YciManGetDebugStartFlag and YciManGetDebugEnvSaveFlag
// return nothing that would tell the two cases apart, so their callers must set both ints
// beforehand. The answers that are neither 0 nor null are 6 for YciManDLLGetFileType and 1 for
// YciManDLLChecksupfile.
#define KZ_MAN_NAMES(X)                                                     \
  X(YciManGetFamilyInfo, void, (int, void*), )                              \
  X(YciManCreateNewProject, int, (), 0)                                     \
  X(YciManOpenProject, int, (), 0)                                          \
  X(YciManCloseProject, int, (), 0)                                         \
  X(YciManSaveProject, int, (), 0)                                          \
  X(YciManDLLIsDebugProject, int, (), 0)                                    \
  X(YciManDLLGetTargetFilename, int, (char*, int), 0)                       \
  X(YciManDLLStartupOpenProject, int, (), 0)                                \
  X(YciManDLLAnalyzeIncludeAll, void, (), )                                 \
  X(YciManDLLGetCompileFilename, const char*, (), nullptr)                  \
  X(YciManDLLGetPrjSelectItem, int, (char*, int), 0)                        \
  X(YciManProperty, void, (), )                                             \
  X(YciManPrjPageIsFocus, int, (), 0)                                       \
  X(YciManGetRecentPrjFile, const char*, (int), nullptr)                    \
  X(YciManSetRecentPrjFileCount, void, (int), )                             \
  X(YciManDLLGetFileType, int, (const char*), 6)                            \
  X(YciManSetStdInfo, void, (), )                                           \
  X(YciManSetProjectMember, void, (), )                                     \
  X(YciManSetToolOption, void, (), )                                        \
  X(YciManAnalyzeInclude, void, (), )                                       \
  X(YciManSetEnvironment, void, (), )                                       \
  X(YciManSetTool, void, (), )                                              \
  X(YciManSetEditor, void, (), )                                            \
  X(YciManSetErrorJump, void, (), )                                         \
  X(YciManGetManToolBar, YiWord, (), 0)                                     \
  X(YciManDLLOpenProject, int, (const char*), 0)                            \
  X(YciManDLLGetProject, int, (char*, int), 0)                              \
  X(YciManDLLGetMCUType, int, (char*, int), 0)                              \
  X(YciManDLLGetProjectDir, int, (char*, int), 0)                           \
  X(YciManDLLGetProjectFilename, int, (char*, int), 0)                      \
  X(YciManDLLCheckStartupOpenProject, int, (), 0)                           \
  X(YciManDLLCheckExecute, int, (), 0)                                      \
  X(YciManDLLGetChipInfo, int, (int, char*), 0)                             \
  X(YciManDLLGetChipItem, int, (int, const char*, char*), 0)                \
  X(YciManDLLGetCsvfile, int, (char*, int), 0)                              \
  X(YciManDLLGetCPURunInfo, int, (int, char*), 0)                           \
  X(YciManDLLGetCPURunItem, int, (int, const char*, char*), 0)              \
  X(YciManDLLGetDebsupfile, int, (char*, int), 0)                           \
  X(YciManSetDebsupfile, int, (const char*), 0)                             \
  X(YciManGetDebugStartFlag, void, (int*, int*), )                          \
  X(YciManGetDebugEnvSaveFlag, void, (int*, int*), )                        \
  X(YciManDLLSelectDebsupfile, int, (char*, int), 0)                        \
  X(YciManDLLGetAliasfile, int, (char*, int), 0)                            \
  X(YciManDLLCheckCPUInfoVersion, int, (int), 0)                            \
  X(YciManGetToolMenu, YiWord, (YiWord), 0)                                 \
  X(YciManExecTool, void, (int), )                                          \
  X(YciManDLLGetToolData, int, (const char*, int, char*, int), 0)           \
  X(YciManHideFunction, int, (int, YiWord), 0)                              \
  X(YciManGetDebBusMode, int, (), 0)                                        \
  X(YciManGetDebModePin, int, (), 0)                                        \
  X(YciManDLLConvertsupfile, int, (const char*), 0)                         \
  X(YciManDLLChecksupfile, int, (const char*), 1)                           \
  X(YciManDLLGetFirstTool, YiWord, (), 0)                                   \
  X(YciManDLLGetNextTool, YiWord, (YiWord, char*), 0)

// Expands the list into the wrapper type, so a further export needs only a row in the list. A
// default can equal a real answer: 0 from YciCmnFileSave may come from the module or from a
// missing export, while a missing YciCmnBuild, YciCmnMake or YciCmnCompile gives -1.
// YciCmnGetActiveFilename and YciCmnGetSelectString can give null, so test the pointer before
// using it as text. YciCmnGetDLLInstance, which supplies prjmod's handle, is not a row of this
// list.
KZ_WRAP_TABLE(CYiCmnFuncWrap, KZ_CMN_NAMES);
// A type of its own, because prjmod can be absent while cmnmod is bound. Every call here then
// gives its row's default: YciManOpenProject answers 0, YciManDLLGetFileType 6 and
// YciManDLLGetCompileFilename null.
KZ_WRAP_TABLE(CYiManFuncWrap, KZ_MAN_NAMES);

// Makes the two wrappers of the process: prjmod's first (its handle from
// cmnmod's YciCmnGetDLLInstance(1); without that export error 6403 is
// pushed and shown, and every prjmod name is missing), then cmnmod's. A
// null cmnmod leaves both wholly unbound. The modules stay owned by the
// caller and must outlive the wrappers.
void CreateModuleWraps(const kzsys::ModuleHandle* cmnmod);
// The two wrappers over look-ups of the names (null: missing), for modules
// that live in the process (the tests' fakes).
void CreateModuleWrapsFrom(const kzsys::SymbolResolver& cmn, const kzsys::SymbolResolver& man);
// Call this before the modules are unloaded, since bound entries point into their code. Fetch the
// wrappers again through CmnWrap and ManWrap afterwards instead of holding a reference across a
// destroy or a new creation.
void DestroyModuleWraps();
// The wrappers of the process (wholly unbound ones before creation).
CYiCmnFuncWrap& CmnWrap();
// Both accessors return references, so callers need no null test even before creation; they have
// to cope with the default answers instead.
CYiManFuncWrap& ManWrap();

// DebuggerInfoKind: what YciCmnUpdateDebuggerInfo tells the other modules.
enum DebuggerInfoKind : uint32_t {
  // The numbers are written out because they leave the process's own types: the kind travels as
  // the plain uint32_t first argument of YciCmnUpdateDebuggerInfo, and separately built modules
  // compare it by value. Rows may be reordered here, but a number must not be changed or reused.
  kDebInfoBreakChanged = 0,
  kDebInfoStopped1 = 1,  // never sent; receivers treat it as 10
  kDebInfoSourceOpened = 2,
  kDebInfoSourceClosed = 3,
  kDebInfoGo = 4,
  kDebInfoStepOut = 5,
  kDebInfoStepInto = 6,
  kDebInfoStepOver = 7,
  kDebInfoReset = 8,
  kDebInfoLoaded = 9,
  // The stop notice that is really sent. A receiver that switches on the kind should handle 1 and
  // 10 alike.
  kDebInfoStopped = 10,
  kDebInfoSessionChanged = 11,
  kDebInfoEnvironmentInit = 12,
  kDebInfoDispatchBreak = 13,
  kDebInfoSessionEnding = 14,
  kDebInfoRunPc = 15,
  // The highest number in use, so a new kind takes 17. Numeric order is not the order of events:
  // the beginning of a load is 16, although kDebInfoLoaded is 9.
  kDebInfoLoadBegins = 16,
};

// The 324-byte record of the notifications (YiDebBreakInfo's layout).
struct DebInfoRecord {
  // No member has an initialiser, so a plain local record holds indeterminate bytes, including gap
  // and rest. Create it with empty braces to zero all 324 bytes before filling in the known
  // fields.
  int32_t word0;
  uint32_t word1;
  // Fills bytes 8 to 267. As 8 + 260 = 268 is a multiple of 4, line follows without padding. A
  // zero-terminated path has room for 259 characters.
  char path[260];
  uint32_t line;       // byte 268
  uint32_t address;    // byte 272
  // Holds bytes 276 to 295 so that item lands on 276 + 20 = 296. A field given a name here must
  // take its bytes out of this array.
  uint8_t gap[20];
  uint32_t item;       // byte 296: the break's or the event's number
  uint32_t itemClass;  // byte 300
  // Brings the record to its full length: itemClass ends at byte 304, and 304 + 20 = 324.
  uint8_t rest[20];
};
// Also guards the alignment: with a member aligned to 8 bytes, such as a 64-bit pointer, the size
// would be rounded up to a multiple of 8, which 324 is not. Addresses therefore stay 32-bit words
// in this record.
static_assert(sizeof(DebInfoRecord) == 324, "324 bytes");
// Catches shifts that leave the size alone. With path cut to 256 bytes and gap widened to 24, the
// record is still 324 bytes and item is still at 296, but address moves to 268 and the build
// stops. Exchanging two fields of equal size before address, such as word1 and line, changes none
// of the checked numbers, so compare such an edit with the byte offsets noted beside the fields.
static_assert(offsetof(DebInfoRecord, address) == 272 && offsetof(DebInfoRecord, item) == 296, "break record layout");

// Sends one notification through the cmnmod wrapper.
void NotifyDebuggerInfo(DebuggerInfoKind kind, YiWord data);
// The break change notification in the layout of a break record: change
// 0 set, 1 deleted, 2 enabled, 3 disabled; the break's address (byte 272)
// and number (byte 296); item class 1 code break, 4 data break, 8 event.
void NotifyBreakChange(uint32_t change, uint32_t address, uint32_t number, uint32_t itemClass);
