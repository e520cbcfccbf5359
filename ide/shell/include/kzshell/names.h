// The cross-module interface of the IDE: the add-in module exports the host
// looks up in every slot, the names the host binds in cmnmod, prjmod and
// dbgmod (one X-macro list each: name, result, argument types, unbound
// value) and the two entry tables the host hands to cmnmod.
//
// Module handles cross the interface as const kzsys::ModuleHandle*. Values
// that carry a pointer or handle are pointer-sized (intptr_t, void*); the
// rest are 32-bit.
#pragma once

#include <cstdint>

namespace kzsys {
// An incomplete type is enough here because the interface passes module handles only by address,
// through the ModuleRef alias below. InitDLL and YciCmnSetDLLInstance take one, and
// YciCmnGetDLLInstance and CmnGetInstanceHandle return one. Code that looks inside a handle has to
// include the class's own header; without it a member access or a by-value copy does not compile.
// The const in the alias means a module that receives a handle cannot change it through that
// pointer, and the pointer type says nothing about who destroys the object.
class ModuleHandle;
}

namespace kzshell {

using ModuleRef = const kzsys::ModuleHandle*;
// Declared early so that the table can be named as a pointer before its members are generated at
// the end of the header. YciCmnSetMainEntry in KZ_CMN_NAMES takes it as its first argument, so the
// name must be known wherever that list is expanded into typed declarations. A pointer needs no
// more than this line; calling an entry needs the complete struct.
struct FrameEntryTable;
// The second argument type of YciCmnSetMainEntry. The two tables are separate struct types, not
// one generic array of pointers, so a call through the typed signature with the frame table and
// the debugger table swapped is rejected by the compiler. A cast to void* on the way would lose
// that check, and each entry would then be called through the wrong signature.
struct DebuggerEntryTable;

// What OnCopyData gets: the sending window (here the sender on the window
// bus: its class, title and process; null for copy data sent inside the
// process) and the copy data record (tag, byte count, bytes).
struct CopySender {
  // A bare pointer: copying a CopySender copies the address and not the text, so a handler that
  // wants the class name later should take its own string. Copy data sent inside the process comes
  // with a null sender, so OnCopyData has to test its first argument before it reads this or
  // either member below. That argument is declared void* in KZ_ADDIN_EXPORTS, so the handler casts
  // it, and the compiler cannot notice if the two sides disagree on this layout.
  const char* cls;
  // Like the class this is borrowed text, but it is less fit for recognising a sender again: a
  // title may change while the program runs, as FrameBus::set_title does for the frame, whereas
  // the frame's class is given once, to the FrameBus constructor. Code that remembers a sender
  // between messages does better with the class and the process number, and can keep the title for
  // display.
  const char* title;
  // Tells apart two running copies of one program, which may show the same class and even the same
  // title. The number names the sender only while that process lives, since systems reuse process
  // numbers after an exit. It is a plain 32-bit value and no handle, so there is nothing to close.
  // In a 64-bit build it sits at offset 16 after the two 8-byte pointers, and 4 bytes of padding
  // bring the struct to 24.
  int32_t pid;
};
// Same shape as the COPYDATASTRUCT of the Windows WM_COPYDATA message: a pointer-wide tag, a
// 32-bit byte count and a pointer. OnCopyData receives its address as the second void* argument
// and casts it back, so the order and types of the members are a contract between the host and
// every module. In a 64-bit build the tag is at offset 0, the size at 8, four bytes of padding
// follow, and data is at 16, 24 bytes in all. Changing a member means rebuilding both sides
// together.
struct CopyData {
  // Chosen by the sender; a handler should look at it first, because the record has no other
  // member that tells which format the bytes have. It is as wide as a pointer, so keep it in a
  // uintptr_t when passing it on. In a 64-bit build, storing 0x100000001 in an int32_t or uint32_t
  // leaves 1, which would then match a different tag.
  uintptr_t tag;
  // Counts bytes, not characters or elements: three int32_t values give 12. A handler that expects
  // a fixed record should compare this with sizeof that record before it casts data. The record
  // does not say whether a text's closing zero is counted, "abc" being 3 bytes without it and 4
  // with it, so reading should be bounded by this number and not by a search for the zero. A
  // sender that starts from a 64-bit length must make sure it fits, since a larger one would lose
  // its upper half.
  uint32_t size;
  // Untyped and read-only; what it points to follows from the tag, and how far it may be read
  // follows from size. The struct neither owns nor frees the bytes, so a handler that needs them
  // after it returns should copy them. Copying out with memcpy also avoids relying on the block
  // being aligned for the record type. A pointer value stored inside the bytes by another program
  // belongs to that program's address space and means nothing here, so such records have to carry
  // the content itself.
  const void* data;
};

// The add-in module interface, host side (looked up by name at each call).
#define KZ_ADDIN_EXPORTS(X)                                                   \
  X(InitDLL, void, (ModuleRef, const char*, uint16_t))                       \
  X(InitInstance, int32_t, ())                                               \
  X(ExitInstance, int32_t, ())                                               \
  X(ExitDLL, void, ())                                                       \
  X(PreTranslateMessage, int32_t, (const void*))                             \
  X(OnCmdMsg, int32_t, (uint32_t, int32_t, void*, void*))                    \
  X(OnClose, void, ())                                                       \
  X(CanCloseModule, int32_t, ())                                             \
  X(ReadyForInitInstance, void, ())                                          \
  X(GetAboutMsgCount, int32_t, ())                                           \
  X(GetAboutMsg, void, (int32_t, char*))                                     \
  X(EditUndo, int32_t, (int32_t))                                            \
  X(EditRedo, int32_t, (int32_t))                                            \
  X(EditCut, int32_t, (int32_t))                                             \
  X(EditCopy, int32_t, (int32_t))                                            \
  X(EditPaste, int32_t, (int32_t))                                           \
  X(EditDelete, int32_t, (int32_t))                                          \
  X(EditAllSelect, int32_t, (int32_t))                                       \
  X(EditReplaceString, int32_t, (int32_t))                                   \
  X(EditReplaceNext, int32_t, (int32_t))                                     \
  X(EditReplacePrevious, int32_t, (int32_t))                                 \
  X(EditReplaceAll, int32_t, (int32_t))                                      \
  X(EditJump, int32_t, (int32_t))                                            \
  X(EditProperty, int32_t, (int32_t))                                        \
  X(EditBookMark, int32_t, (int32_t))                                        \
  X(SaveAllFiles, void, ())                                                  \
  X(CloseAllWindows, void, ())                                               \
  X(FindReplaceCmd, int32_t, (intptr_t, intptr_t))                           \
  X(DisposeFileParameter, int32_t, (const char*))                            \
  X(SetStatusbar, void, (void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)) \
  X(SetStatusbarPON, void, (void*, int32_t))                                 \
  X(RefreshStatusbar, void, ())                                              \
  X(RecalcLayout, void, (int32_t))                                           \
  X(OnCopyData, int32_t, (void*, void*))                                     \
  X(YciCmnSetDLLCount, void, (int32_t))                                      \
  X(YciCmnSetDLLInstance, void, (int32_t, ModuleRef))

// cmnmod, slot 0 (62 names, in binding order).
#define KZ_CMN_NAMES(X)                                                              \
  X(YciCmnCreateDockingBar, int32_t, (void*), 0)                                     \
  X(YciCmnOutputSearchTopErrorLine, void, (), )                                      \
  X(YciCmnOutputSearchNextErrorLine, void, (), )                                     \
  X(YciCmnOutputSearchPreviewErrorLine, void, (), )                                  \
  X(YciCmnOutputSearchBottomErrorLine, void, (), )                                   \
  X(YciCmnGetActiveFilename, const char*, (), nullptr)                               \
  X(YciCmnOpenFile, int32_t, (const char*), 0)                                       \
  X(YciCmnOpenFileLine, int32_t, (const char*, int32_t), 0)                          \
  X(YciCmnMenuFileNewDlg, void, (), )                                                \
  X(YciCmnPrjViewstate, void, (), )                                                  \
  X(YciCmnOutputViewstate, void, (), )                                               \
  X(YciCmnYiiEdGetSelection, int32_t, (char*), 1)                                    \
  X(YciCmnFileNew, int32_t, (), 0)                                                   \
  X(YciCmnFileSave, int32_t, (), 0)                                                  \
  X(YciCmnFileSaveAs, int32_t, (), 0)                                                \
  X(YciCmnFileSaveAll, int32_t, (), 0)                                               \
  X(YciCmnFileSaveAllAskMode, int32_t, (int32_t), 0)                                 \
  X(YciCmnFilePrint, void, (), )                                                     \
  X(YciCmnEditCut, void, (), )                                                       \
  X(YciCmnEditCopy, void, (), )                                                      \
  X(YciCmnEditPaste, void, (), )                                                     \
  X(YciCmnEditDelete, void, (), )                                                    \
  X(YciCmnEditUndo, void, (), )                                                      \
  X(YciCmnEditUndoSts, int32_t, (), 1)                                               \
  X(YciCmnEditRedo, void, (), )                                                      \
  X(YciCmnEditRedoSts, int32_t, (), 1)                                               \
  X(YciCmnEditAllUndo, void, (), )                                                   \
  X(YciCmnEditAllRedo, void, (), )                                                   \
  X(YciCmnEditSelectAll, void, (), )                                                 \
  X(YciCmnGetActiveYiiEdDocument, void*, (), nullptr)                                \
  X(YciCmnGetFirstYiiEdDocument, intptr_t, (), 0)                                    \
  X(YciCmnGetNextYiiEdDocument, void*, (intptr_t*), nullptr)                         \
  X(YciCmnBuild, int32_t, (), -1)                                                    \
  X(YciCmnMake, int32_t, (), -1)                                                     \
  X(YciCmnCompile, int32_t, (), -1)                                                  \
  X(YciCmnAbort, void, (), )                                                         \
  X(YciCmnGetCommonToolBar, void*, (), nullptr)                                      \
  X(YciCmnGetBookMarkToolBar, void*, (), nullptr)                                    \
  X(YciCmnCheckPrjViewstate, int32_t, (), 0)                                         \
  X(YciCmnCheckOutputViewstate, int32_t, (), 0)                                      \
  X(YciCmnYiiEdJumpLine, void, (), )                                                 \
  X(YciCmnYiiEdFind, void, (), )                                                     \
  X(YciCmnYiiEdReplace, void, (), )                                                  \
  X(YciCmnUpdateDebuggerInfo, void, (int32_t, intptr_t), )                           \
  X(YciCmnProperty, void, (), )                                                      \
  X(YciCmnSetMainEntry, void, (const FrameEntryTable*, const DebuggerEntryTable*), ) \
  X(YciCmnGetSelectString, const char*, (), nullptr)                                 \
  X(YciCmnOutputIsFocus, int32_t, (), 0)                                             \
  X(YciCmnSetEucCode, void, (int32_t), )                                             \
  X(YciCmnViewFont, void, (), )                                                      \
  X(YciCmnYiiEdFindFile, void, (), )                                                 \
  X(YciCmnRemoveBackupFile, int32_t, (const char*), 1)                               \
  X(YciCmnCheckBackupFile, int32_t, (const char*), 0)                                \
  X(YciCmnRecoverBackupFile, int32_t, (const char*), 1)                              \
  X(YciCmnGetInfBackupFile, int32_t, (int32_t*, char*, char*, char*), 0)             \
  X(YciCmnEditFindText, int32_t, (int32_t, int32_t), 0)                              \
  X(YciCmnFindTool, void, (), )                                                      \
  X(YciCmnEditBookMarkSet, int32_t, (int32_t), 0)                                    \
  X(YciCmnEditBookMarkCurNext, int32_t, (int32_t, int32_t), 0)                       \
  X(YciCmnEditBookMarkNext, int32_t, (int32_t, int32_t), 0)                          \
  X(YciCmnEditBookMarkCurAllClear, int32_t, (int32_t), 0)                            \
  X(YciCmnEditBookMarkAllClear, int32_t, (int32_t), 0)

// prjmod, slot 1 (65 names). Buffers come with their size.
#define KZ_MAN_NAMES(X)                                                  \
  X(YciManGetFamilyInfo, void, (int32_t, intptr_t*), )                   \
  X(YciManCreateNewProject, int32_t, (), 0)                              \
  X(YciManOpenProject, int32_t, (), 0)                                   \
  X(YciManCloseProject, int32_t, (), 0)                                  \
  X(YciManSaveProject, int32_t, (), 0)                                   \
  X(YciManDLLIsDebugProject, int32_t, (), 0)                             \
  X(YciManDLLGetTargetFilename, int32_t, (char*, int32_t), 0)            \
  X(YciManDLLStartupOpenProject, int32_t, (), 0)                         \
  X(YciManDLLAnalyzeIncludeAll, void, (), )                              \
  X(YciManDLLGetCompileFilename, const char*, (), nullptr)               \
  X(YciManDLLGetPrjSelectItem, int32_t, (char*, int32_t), 0)             \
  X(YciManProperty, void, (), )                                          \
  X(YciManPrjPageIsFocus, int32_t, (), 0)                                \
  X(YciManGetRecentPrjFile, const char*, (int32_t), nullptr)             \
  X(YciManSetRecentPrjFileCount, void, (int32_t), )                      \
  X(YciManDLLGetFileType, int32_t, (const char*), 6)                     \
  X(YciManSetStdInfo, void, (), )                                        \
  X(YciManSetProjectMember, void, (), )                                  \
  X(YciManSetToolOption, void, (), )                                     \
  X(YciManAnalyzeInclude, void, (), )                                    \
  X(YciManSetEnvironment, void, (), )                                    \
  X(YciManSetTool, void, (), )                                           \
  X(YciManSetEditor, void, (), )                                         \
  X(YciManSetErrorJump, void, (), )                                      \
  X(YciManBuild, int32_t, (), 0)                                         \
  X(YciManMake, int32_t, (), 0)                                          \
  X(YciManGetManToolBar, void*, (), nullptr)                             \
  X(YciManDLLOpenProject, int32_t, (const char*), 0)                     \
  X(YciManDLLGetProject, int32_t, (char*, int32_t), 0)                   \
  X(YciManDLLGetMCUType, int32_t, (char*, int32_t), 0)                   \
  X(YciManDLLGetProjectDir, int32_t, (char*, int32_t), 0)                \
  X(YciManDLLGetProjectFilename, int32_t, (char*, int32_t), 0)           \
  X(YciManDLLCheckStartupOpenProject, int32_t, (), 0)                    \
  X(YciManDLLCheckExecute, int32_t, (), 0)                               \
  X(YciManDLLGetChipInfo, int32_t, (int32_t, char*), 0)                  \
  X(YciManDLLGetChipItem, int32_t, (int32_t, const char*, char*), 0)     \
  X(YciManDLLGetCsvfile, int32_t, (char*, int32_t), 0)                   \
  X(YciManDLLGetDebsupfile, int32_t, (char*, int32_t), 0)                \
  X(YciManDLLGetCPURunInfo, int32_t, (int32_t, char*), 0)                \
  X(YciManDLLGetCPURunItem, int32_t, (int32_t, const char*, char*), 0)   \
  X(YciManSetDebsupfile, int32_t, (const char*), 0)                      \
  X(YciManGetDebugStartFlag, void, (int32_t*, int32_t*), )               \
  X(YciManGetDebugEnvSaveFlag, void, (int32_t*, int32_t*), )             \
  X(YciManDLLSelectDebsupfile, int32_t, (char*, int32_t), 0)             \
  X(YciManDLLGetAliasfile, int32_t, (char*, int32_t), 0)                 \
  X(YciManDLLCheckCPUInfoVersion, int32_t, (int32_t), 0)                 \
  X(YciManGetToolMenu, const char*, (int32_t*), nullptr)                 \
  X(YciManExecTool, void, (int32_t), )                                   \
  X(YciManDLLGetToolData, int32_t, (const char*, int32_t, char*, int32_t), 0)\
  X(YciManHideFunction, int32_t, (int32_t, int32_t), 0)                  \
  X(YciManAddNewProject, int32_t, (), 1)                                 \
  X(YciManAddExistProject, int32_t, (), 1)                               \
  X(YciManSetSubProject, void, (), )                                     \
  X(YciManDLLGetWorkspace, int32_t, (char*, int32_t), 0)                 \
  X(YciManAddConstruct, void, (), )                                      \
  X(YciManSetBuildConstruct, void, (), )                                 \
  X(YciManSetProjectMemberDir, void, (), )                               \
  X(YciManSetCustomizeBuild, void, (), )                                 \
  X(YciManBatchBuild, void, (), )                                        \
  X(YciManDLLGetProjectNameList, const char*, (int32_t*), nullptr)       \
  X(YciManDLLSetActiveProject, void, (const char*), )                    \
  X(YciManGetProjectToolBar, void*, (), nullptr)                         \
  X(YciManSaveWorkspace, int32_t, (), 1)                                 \
  X(YciManDLLGetFirstTool, intptr_t, (), 0)                              \
  X(YciManDLLGetNextTool, int32_t, (intptr_t*, void*), 0)

// dbgmod, slot 6 (91 names). Values that are addresses stay 32-bit (the
// target is 32-bit).
#define KZ_DEB_NAMES(X)                                                            \
  X(YiDebGetDebugKind, void, (char*), )                                            \
  X(YiDebGetDebugStatus, void, (char*), )                                          \
  X(YiDebGetSelection, int32_t, (char*), 0)                                        \
  X(YiDebGetSaveFlag, int32_t, (), 0)                                              \
  X(YiDebGetSysInfoCount, int32_t, (), 0)                                          \
  X(YiDebGetSysInfo, void, (int32_t, char*), )                                     \
  X(YiDebCheckDebug, int32_t, (), 0)                                               \
  X(YiDebCheckActiveMDI, int32_t, (), 0)                                           \
  X(YiDebCheckActiveMDISource, int32_t, (), 0)                                     \
  X(YiDebCheckPaste, int32_t, (), 0)                                               \
  X(YiDebCheckProperty, int32_t, (), 0)                                            \
  X(YiDebCheckPrjWinProperty, int32_t, (), 0)                                      \
  X(YiDebCheckAllSelect, int32_t, (), 0)                                           \
  X(YiDebProgramStopped, int32_t, (int32_t), 0)                                    \
  X(YiDebSetCommandHelpPath, void, (const char*), )                                \
  X(YiDebPutTerminalAscii, int32_t, (char), -1)                                    \
  X(YiDebPutTerminalBinary, int32_t, (int32_t, intptr_t), -1)                      \
  X(YiDebIceServerNotify, void, (int32_t, intptr_t), )                             \
  X(YiDebEditBookMarkAllClearSrc, int32_t, (int32_t), 0)                           \
  X(YiDebEditBookMarkAllClearMem, int32_t, (int32_t), 0)                           \
  X(YiDebMonitoringFail, void, (), )                                               \
  X(YiDebMonitoringNotify, void, (), )                                             \
  X(YiDebMonitoringGetElapse, int32_t, (), 1000)                                   \
  X(YiDebDDESetExecCommand, int32_t, (const char*), 0)                             \
  X(YiDebDDECheckExecCommand, int32_t, (), 0)                                      \
  X(YiDebDDEClearAbortCommand, void, (), )                                         \
  X(YiDebOpenSourceWindow, int32_t, (const char*, int32_t), 0)                     \
  X(YiDebLoadTargetFile, int32_t, (), 0)                                           \
  X(YiDebGetFirstSourceWindow, intptr_t, (), 0)                                    \
  X(YiDebGetNextSourceWindow, intptr_t, (intptr_t*), 0)                            \
  X(YiDebGetActiveSourceWindow, intptr_t, (), 0)                                   \
  X(YiDebSetBreakpoint, int32_t, (void*), -1)                                      \
  X(YiDebGetFirstBreakpoint, intptr_t, (int32_t), 0)                               \
  X(YiDebGetNextBreakpoint, int32_t, (intptr_t*, void*), 0)                        \
  X(YiDebGetExecuteLine, int32_t, (char*, int32_t*), -1)                           \
  X(YiDebRunGo, void, (), )                                                        \
  X(YiDebRunStepInto, void, (), )                                                  \
  X(YiDebRunStepOver, void, (), )                                                  \
  X(YiDebRunStepOut, void, (), )                                                   \
  X(YiDebRunReset, void, (), )                                                     \
  X(YiDebRunStop, void, (), )                                                      \
  X(YiDebSetupFont, int32_t, (), 0)                                                \
  X(YiDebSetupColor, int32_t, (), 0)                                               \
  X(YiDebWindowRefresh, int32_t, (), 0)                                            \
  X(YiDebWindowRefreshAll, int32_t, (), 0)                                         \
  X(YiDebGetErrorMessage, void, (char*), )                                         \
  X(YiDebExecCommand, int32_t, (const char*), 0)                                   \
  X(YiDebExecCall, intptr_t, (const char*), 0)                                     \
  X(YiDebSetMemory, int16_t, (uint32_t, intptr_t, int32_t), 0)                     \
  X(YiDebGetMemory, int16_t, (uint32_t, uint32_t*, int32_t), 0)                    \
  X(YiDebRefreshWindows, void, (), )                                               \
  X(YiDebSymbolToAddress, int32_t, (uint32_t*, const void*), 0)                    \
  X(YiDebAddressToSymbol, int32_t, (uint32_t, const void*), 0)                     \
  X(YiDebAddressToLineno, int32_t, (uint32_t, void*), 0)                           \
  X(YiDebGetFirstPathList, int32_t, (), 0)                                         \
  X(YiDebGetNextPathList, int32_t, (intptr_t*, char*), 0)                          \
  X(YiDebGetFirstFuncList, int32_t, (), 0)                                         \
  X(YiDebGetNextFuncList, int32_t, (int32_t*, char*, void*), 0)                    \
  X(YiDebGetFirstSourceList, int32_t, (), 0)                                       \
  X(YiDebGetNextSourceList, int32_t, (int32_t*, char*), 0)                         \
  X(YiDebGetSymbolSize, int32_t, (uint32_t*, uint32_t*, const void*), 0)           \
  X(YiDebGetSymbolValue, int32_t, (char*, uint32_t*, int32_t*, const void*), 0)    \
  X(YiDebIsExecuting, int32_t, (), 0)                                              \
  X(YiDebGetBreakInformation, int32_t, (void*), -1)                                \
  X(YiDebHasDebugInfo, int32_t, (), 0)                                             \
  X(YiDebIsPrintErrorToDialog, void, (int32_t*), )                                 \
  X(YiDebSetPrintErrorToDialog, void, (int32_t), )                                 \
  X(YiDebInitEvent, int32_t, (), -1)                                               \
  X(YiDebSetEvent, int32_t, (void*), -1)                                           \
  X(YiDebCancelEvent, int32_t, (int32_t, const uint32_t*), -1)                     \
  X(YiDebEnableEvent, int32_t, (int32_t, const uint32_t*), -1)                     \
  X(YiDebDisableEvent, int32_t, (int32_t, const uint32_t*), -1)                    \
  X(YiDebInitSequence, int32_t, (), -1)                                            \
  X(YiDebSetSequenceEvent, int32_t, (int32_t, int32_t, int32_t, int32_t, int32_t), -1) \
  X(YiDebCancelSequenceEvent, int32_t, (int32_t, int32_t), -1)                     \
  X(YiDebFillMemoryWithData, int32_t, (const uint32_t*), -1)                       \
  X(YiDebGetBreakMCUStatus, void, (void*), )                                       \
  X(YiDebGetIOPortCount, int32_t, (int32_t), 0)                                    \
  X(YiDebSetIOPort, int32_t, (int32_t, uint32_t, int32_t), 0)                      \
  X(YiDebCancelIOPort, int32_t, (int32_t, uint32_t), 0)                            \
  X(YiDebResetIOPort, void, (int32_t), )                                           \
  X(YiDebGetIOMaxPort, int32_t, (int32_t), 0)                                      \
  X(YiDebPathGetDirectoryName, int32_t, (const char*, char*), 0)                   \
  X(YiDebPathSetSourceBaseName, void, (const char*, int32_t), )                    \
  X(YiDebFileLoadSource, int32_t, (const char*, int32_t), 0)                       \
  X(YiDebFileLoadObject, int32_t, (), 0)                                           \
  X(YiDebFileClose, int32_t, (), 0)                                                \
  X(YiDebRunLoadTarget, int32_t, (), 0)                                            \
  X(YiDebRunDbgStart, int32_t, (int32_t), 0)                                       \
  X(YiDebRunDbgEnd, int32_t, (), 0)                                                \
  X(YciDebIsExecuting, int32_t, (), 0)

// The names cmnmod's fan-outs call in every loaded module. UpdateBuildInfo
// gets the size of its buffer as a fourth argument.
#define KZ_FANOUT_NAMES(X)                                               \
  X(UpdateManagerInfo, void, (int32_t), )                                \
  X(UpdateBuildInfo, void, (int32_t, char*, intptr_t, int32_t), )        \
  X(UpdateActiveYiiEdWindow, void, (const char*), )                      \
  X(UpdateDebuggerInfo, void, (int32_t, intptr_t), )                     \
  X(UpdateMcuPort, void, (int32_t, int32_t, int32_t, void*), )         \
  X(UpdateTimeout, void, (int32_t), )

// The result of the project manager's error scan: file name, line number,
// help keyword (the texts are the project manager's until its next scan).
struct ErrorScanResult {
  // Copying the struct copies only this address, so the text still goes with the next scan. A loop
  // that gathers several errors has to build its own string from each result before it asks for
  // another; keeping the structs alone would leave earlier entries pointing at text that has been
  // replaced or released. For a jump made at once no copy is needed: the pointer has the type that
  // YciCmnOpenFileLine and YciManDLLOpenExternalEditor take first.
  const char* fileName;
  // Held by value, so unlike the two texts it stays good after the next scan. It has the same type
  // as the second argument of YciCmnOpenFileLine and YciManDLLOpenExternalEditor, so file and line
  // can go from a result to either call without conversion. Saved alone it is of little use: the
  // file name it belongs to must be copied at the same moment, or the line ends up paired with the
  // file of a later error.
  int32_t lineNumber;
  // Lives by the same rule as fileName and needs its own copy if it is to be looked up later, for
  // instance when the user asks for help on an error after another scan has run. In a 64-bit build
  // it is at offset 16, after the 4-byte line number and 4 bytes of padding. The struct crosses a
  // module boundary, so adding, removing or reordering members changes what the other side reads
  // until both are rebuilt.
  const char* helpKeyword;
};

// The project manager's names that cmnmod binds beside those of
// KZ_MAN_NAMES (YciManDLLErrScan has its own fake).
#define KZ_CMNMAN_EXTRA_NAMES(X)                                         \
  X(YciManDLLIsExternalEditor, int32_t, (), 0)                           \
  X(YciManDLLOpenExternalEditor, void, (const char*, int32_t), )         \
  X(YciManDLLAddMember, int32_t, (const char*, int32_t, int32_t), 0)     \
  X(YciManVqaAnalyze, int32_t, (int32_t), -1)                            \
  X(YciManCompile, int32_t, (), -1)                                      \
  X(YciManAbort, void, (), )                                             \
  X(YciManGetFirstEditState, int32_t, (), 0)                             \
  X(YciManGetNextEditState, const char*, (int32_t*), nullptr)            \
  X(YciManDLLCheckDbgStartupCloseEditor, int32_t, (), 0)                 \
  X(YciManDLLAddSccMenuItem, void, (void*, int32_t), )

// cmnmod's own exports that other modules and the test aids call, beyond
// the host's list (the fan-outs, the runner, the output window, backups).
#define KZ_CMN_EXPORTS(X)                                                \
  X(YciCmnGetDLLCount, int32_t, ())                                      \
  X(YciCmnGetDLLInstance, ModuleRef, (int32_t))                          \
  X(CmnGetInstanceHandle, ModuleRef, ())                                 \
  X(YciCmnUpdateManagerInfo, void, (int32_t))                            \
  X(YciCmnUpdateBuildInfo, void, (int32_t, char*, intptr_t))             \
  X(YciCmnOnMDIActivate, void, (int32_t, void*, void*))                  \
  X(YciCmnUpdateMcuPort, void, (int32_t, int32_t, int32_t, void*))     \
  X(YciCmnUpdateTimeout, void, (int32_t))                                \
  X(GetDLLVersion, void, (int32_t*, int32_t*, int32_t*, int32_t*))       \
  X(YciCmnExecCommand, int32_t, (const char*, int32_t))                  \
  X(YciCmnExecRedirectFile, int32_t, (const char*, const char*))         \
  X(YciCmnStopCommand, int32_t, ())                                      \
  X(YciCmnSetEnvironmentVariable, int32_t, (const char*, const char*))   \
  X(YciCmnGetEnvironmentVariable, int32_t, (const char*, char*, int32_t)) \
  X(YciCmnDisplayString, int32_t, (const char*, int32_t))                \
  X(YciCmnDisplayColorString, int32_t, (const char*, uint32_t))          \
  X(YciCmnGetSelectAllString, const char*, (int32_t))                    \
  X(YciCmnGetCurrentLineString, const char*, ())                         \
  X(YciCmnInitExec, int32_t, ())                                         \
  X(YciCmnVqaAnalyze, int32_t, (int32_t))                                \
  X(YciCmnCreateBackupFile, int32_t, (const char*, const char*))

// The frame entry table (22 entries): name, result, argument types.
#define KZ_FRM_ENTRIES(X)                                        \
  X(YciFrmGetVersion, void, (int32_t*, int32_t*))                \
  X(YciFrmGetDebugMode, int32_t, ())                             \
  X(YciFrmOpenSourceFile, int32_t, (const char*, int32_t))       \
  X(YciFrmGetAppInfo, void, (char*))                             \
  X(YciFrmGetKindOfDebugger, int32_t, ())                        \
  X(YciFrmGetKindOfChip, int32_t, ())                            \
  X(YciFrmGetVWBClassName, int32_t, (char*, int32_t))            \
  X(YciFrmGetDefineKeyString, int32_t, (uint32_t, char*))        \
  X(YciFrmExecEntry, void, (const char*))                        \
  X(YciFrmEnableMonitoring, void, (int32_t))                     \
  X(YciFrmUpdateTitle, int32_t, ())                              \
  X(YciFrmOpenProject, int32_t, ())                              \
  X(YciFrmGetFindHistoryString, int32_t, (int32_t, char*, int32_t))    \
  X(YciFrmGetFindHistoryDirectory, int32_t, (int32_t, char*, int32_t)) \
  X(YciFrmGetFindHistoryFileType, int32_t, (int32_t, char*, int32_t))  \
  X(YciFrmAddFindHistoryString, void, (const char*))             \
  X(YciFrmAddFindHistoryDirectory, void, (const char*))          \
  X(YciFrmAddFindHistoryFileType, void, (const char*))           \
  X(YciFrmJumpFindFnc, int32_t, ())                              \
  X(YciFrmSetupToolbar, void, (char*, char*))                    \
  X(YciFrmFuncNameToMsg, uint32_t, (const char*))                \
  X(YciFrmSendMsg, int32_t, (uint32_t))

// The debugger entry table (53 entries): name, result, argument types and
// the debugger name it forwards to (none for the entries of its own).
#define KZ_DEBE_ENTRIES(X)                                                         \
  X(YciDebGetVersion, void, (int32_t*, int32_t*), none)                            \
  X(YciDebOpenSourceWindow, int32_t, (const char*, int32_t), none)                 \
  X(YciDebLoadTargetFile, int32_t, (), YiDebRunLoadTarget)                         \
  X(YciDebGetFirstSourceWindow, intptr_t, (), YiDebGetFirstSourceWindow)           \
  X(YciDebGetNextSourceWindow, intptr_t, (intptr_t*), YiDebGetNextSourceWindow)    \
  X(YciDebGetActiveSourceWindow, intptr_t, (), YiDebGetActiveSourceWindow)         \
  X(YciDebSetBreakpoint, int32_t, (void*), YiDebSetBreakpoint)                     \
  X(YciDebGetFirstBreakpoint, intptr_t, (int32_t), YiDebGetFirstBreakpoint)        \
  X(YciDebGetNextBreakpoint, int32_t, (intptr_t*, void*), YiDebGetNextBreakpoint)  \
  X(YciDebGetExecuteLine, int32_t, (char*, int32_t*), YiDebGetExecuteLine)         \
  X(YciDebGo, int32_t, (), YiDebRunGo)                                             \
  X(YciDebStepInto, int32_t, (), YiDebRunStepInto)                                 \
  X(YciDebStepOver, int32_t, (), YiDebRunStepOver)                                 \
  X(YciDebStepOut, int32_t, (), YiDebRunStepOut)                                   \
  X(YciDebReset, int32_t, (), YiDebRunReset)                                       \
  X(YciDebStop, int32_t, (), YiDebRunStop)                                         \
  X(YciDebGetErrorMessage, void, (char*), YiDebGetErrorMessage)                    \
  X(YciDebExecCommand, int32_t, (const char*), YiDebExecCommand)                   \
  X(YciDebExecCall, intptr_t, (const char*), YiDebExecCall)                        \
  X(YciDebSetMemory, int16_t, (uint32_t, intptr_t, int32_t), YiDebSetMemory)       \
  X(YciDebGetMemory, int16_t, (uint32_t, uint32_t*, int32_t), YiDebGetMemory)      \
  X(YciDebRefreshWindows, void, (), YiDebRefreshWindows)                           \
  X(YciDebSymbolToAddress, int32_t, (uint32_t*, const void*), YiDebSymbolToAddress) \
  X(YciDebAddressToSymbol, int32_t, (uint32_t, const void*), YiDebAddressToSymbol) \
  X(YciDebAddressToLineno, int32_t, (uint32_t, void*), YiDebAddressToLineno)       \
  X(YciDebGetFirstPathList, int32_t, (), YiDebGetFirstPathList)                    \
  X(YciDebGetNextPathList, int32_t, (intptr_t*, char*), YiDebGetNextPathList)      \
  X(YciDebGetFirstFuncList, int32_t, (), YiDebGetFirstFuncList)                    \
  X(YciDebGetNextFuncList, int32_t, (int32_t*, char*, void*), YiDebGetNextFuncList) \
  X(YciDebGetFirstSourceList, int32_t, (), YiDebGetFirstSourceList)                \
  X(YciDebGetNextSourceList, int32_t, (int32_t*, char*), YiDebGetNextSourceList)   \
  X(YciDebGetSymbolSize, int32_t, (uint32_t*, uint32_t*, const void*), YiDebGetSymbolSize) \
  X(YciDebGetSymbolValue, int32_t, (char*, uint32_t*, int32_t*, const void*), YiDebGetSymbolValue) \
  X(YciDebIsExecuting, int32_t, (), YiDebIsExecuting)                              \
  X(YciDebGetBreakInformation, int32_t, (void*), YiDebGetBreakInformation)         \
  X(YciDebHasDebugInfo, int32_t, (), YiDebHasDebugInfo)                            \
  X(YciDebIsPrintErrorToDialog, void, (int32_t*), YiDebIsPrintErrorToDialog)       \
  X(YciDebSetPrintErrorToDialog, void, (int32_t), YiDebSetPrintErrorToDialog)      \
  X(YciDebInitEvent, int32_t, (), YiDebInitEvent)                                  \
  X(YciDebSetEvent, int32_t, (void*), YiDebSetEvent)                               \
  X(YciDebCancelEvent, int32_t, (int32_t, const uint32_t*), YiDebCancelEvent)      \
  X(YciDebEnableEvent, int32_t, (int32_t, const uint32_t*), YiDebEnableEvent)      \
  X(YciDebDisableEvent, int32_t, (int32_t, const uint32_t*), YiDebDisableEvent)    \
  X(YciDebInitSequence, int32_t, (), YiDebInitSequence)                            \
  X(YciDebSetSequenceEvent, int32_t, (int32_t, int32_t, int32_t, int32_t, int32_t), YiDebSetSequenceEvent) \
  X(YciDebCancelSequenceEvent, int32_t, (int32_t, int32_t), YiDebCancelSequenceEvent) \
  X(YciDebFillMemoryWithData, int32_t, (const uint32_t*), YiDebFillMemoryWithData) \
  X(YciDebGetBreakMCUStatus, void, (void*), YiDebGetBreakMCUStatus)                \
  X(YciDebGetIOPortCount, int32_t, (int32_t), YiDebGetIOPortCount)                 \
  X(YciDebSetIOPort, int32_t, (int32_t, uint32_t, int32_t), YiDebSetIOPort)        \
  X(YciDebCancelIOPort, int32_t, (int32_t, uint32_t), YiDebCancelIOPort)           \
  X(YciDebResetIOPort, void, (int32_t), YiDebResetIOPort)                          \
  X(YciDebGetIOMaxPort, int32_t, (int32_t), YiDebGetIOMaxPort)

// Turns one list row into one function pointer member. X(YciFrmGetDebugMode, int32_t, ()) becomes
// int32_t(*YciFrmGetDebugMode)(); and a row with parameters works the same way, because its type
// list is in parentheses and so counts as a single macro argument despite the commas inside. The
// trailing dots take the fourth column that KZ_DEBE_ENTRIES has and KZ_FRM_ENTRIES lacks, which
// lets one macro serve both lists. It is undefined again after the two structs, so code that
// includes this header cannot come to depend on it.
#define KZ_ENTRY_MEMBER_(name, result, args, ...) result(*name) args;
// The members follow the rows of KZ_FRM_ENTRIES, so the order of that list is the binary layout:
// 22 pointers, 176 bytes in a 64-bit build, with YciFrmOpenSourceFile, the third row, at offset
// 16. A row inserted in the middle moves all later entries, and a module built with the former
// list would then call a different function through the old offset. There are no default values: a
// local table declared without braces holds indeterminate pointers, while one initialised with {}
// starts with null in each entry, so fill the table before handing it to YciCmnSetMainEntry.
struct FrameEntryTable {
  KZ_FRM_ENTRIES(KZ_ENTRY_MEMBER_)
};
// Built like the frame table, from 53 rows: 424 bytes in a 64-bit build, with YciDebGo, the
// eleventh, at offset 80. The entries carry the prefix YciDeb, while nearly all names bound in
// dbgmod start with YiDeb; the two sets differ by one letter and are not interchangeable.
// YciDebIsExecuting even exists in both, as an entry here and as the last name of KZ_DEB_NAMES, so
// code that expands both lists into one scope has to keep the two apart.
struct DebuggerEntryTable {
  // The forwarding name in the fourth column is dropped in this expansion. Changing it alone
  // redirects an entry without altering the struct, whereas changing a result or argument type
  // alters the pointer type that callers use. Do not derive the target from the entry's name:
  // YciDebLoadTargetFile goes to YiDebRunLoadTarget, although YiDebLoadTargetFile exists too.
  // Results can differ as well: YciDebGo, the three step entries, YciDebReset and YciDebStop
  // return int32_t, but their YiDebRun targets return void, so the function behind such an entry
  // has to supply the value itself.
  KZ_DEBE_ENTRIES(KZ_ENTRY_MEMBER_)
};
#undef KZ_ENTRY_MEMBER_

// The version-text record of YciFrmGetAppInfo: five 512-byte fields.
inline constexpr int kAppInfoField = 512;
// Comes to 5 * 512 = 2560 bytes. YciFrmGetAppInfo receives only a char* and no length, so it
// cannot check the buffer; the caller has to provide the full size even if it wants one field.
// Field i starts at i * kAppInfoField, that is at 0, 512, 1024, 1536 and 2048, and holds at most
// 511 characters if its closing zero is to stay inside it. Sizing buffers by this constant keeps
// them in step with the field width; a sixth field would mean changing the factor here and
// rebuilding each module that calls the entry.
inline constexpr int kAppInfoSize = 5 * kAppInfoField;

}  // namespace kzshell
