// The exports of bin/prjmod.so, listed once: name, result, argument types.
// Positions, handles and object pointers are intptr_t; texts are UTF-8 and
// paths native (the stored Windows form is accepted as input).
#pragma once
#include <cstdint>

namespace kzsys {
// A forward declaration is enough here because the table uses the type only as the pointer
// argument of InitDLL, so including this header does not pull in the services' own. It has to stay
// in namespace kzsys: declared elsewhere it would name a different type, and the InitDLL
// declaration would no longer match a definition that takes the real one.
class ModuleHandle;
}

// Each row hands X three arguments: name, result type and the whole parameter list. The list keeps
// its own parentheses, so its commas do not split it into more macro arguments; a row without
// parameters still needs (). A result type must not contain a bare comma for the same reason.
// Every row but the last ends in a backslash, and a // comment inside the table would swallow the
// rows after it, since lines are joined before comments are removed. The table stays defined after
// this header, so an includer can expand it again with an X of its own.
#define KZ_PRJMOD_EXPORTS(X)                                                     \
  X(InitDLL, void, (const kzsys::ModuleHandle*, const char*, uint16_t))          \
  X(InitInstance, int32_t, ())                                                   \
  X(ReadyForInitInstance, void, ())                                              \
  X(ExitInstance, int32_t, ())                                                   \
  X(ExitDLL, void, ())                                                           \
  X(CanCloseModule, int32_t, ())                                                 \
  X(OnClose, void, ())                                                           \
  X(OnCmdMsg, int32_t, (uint32_t, int32_t, void*, void*))                        \
  X(SetCustomizeMenu, void, ())                                                  \
  X(UpdateManagerInfo, void, (int32_t))                                          \
  X(UpdateActiveYiiEdWindow, void, (const char*))                                \
  X(GetDLLVersion, void, (int32_t*, int32_t*, int32_t*, int32_t*))               \
  X(GetAboutMsgCount, int32_t, ())                                               \
  X(GetAboutMsg, void, (int32_t, char*))                                         \
  X(GetAboutHideMsgCount, int32_t, ())                                           \
  X(GetAboutHideMsg, void, (int32_t, char*))                                     \
  X(YciManGetFamilyInfo, void, (int32_t, intptr_t*))                             \
  X(YciManDLLGetProject, int32_t, (char*, int32_t))                              \
  X(YciManDLLGetProjectDir, int32_t, (char*, int32_t))                           \
  X(YciManDLLGetProjectFilename, int32_t, (char*, int32_t))                      \
  X(YciManDLLGetWorkspace, int32_t, (char*, int32_t))                            \
  X(YciManDLLGetWorkspaceFilename, int32_t, (char*, int32_t))                    \
  X(YciManDLLCheckCPUInfoVersion, int32_t, (int32_t))                            \
  X(YciManDLLGetFileType, int32_t, (const char*))                                \
  X(YciManDLLCheckExecute, int32_t, ())                                          \
  X(YciManDLLOpenProject, int32_t, (const char*))                                \
  X(YciManDLLGetProjectType, int32_t, ())                                        \
  X(YciManDLLIsDebugProject, int32_t, ())                                        \
  X(YciManDLLGetTargetFilename, int32_t, (char*, int32_t))                       \
  X(YciManDLLGetDir, int32_t, (int32_t, char*, int32_t))                         \
  X(YciManDLLGetActiveConstructDir, int32_t, (char*, int32_t))                   \
  X(YciManDLLGetAbiType, int32_t, (const char*, const char*))                    \
  X(YciManDLLGetKernivaPrjObject, intptr_t, ())                                  \
  X(YciManGetFirstEditState, int32_t, ())                                        \
  X(YciManGetNextEditState, const char*, (int32_t*))                             \
  X(YciManDLLGetProjectNameList, const char*, (int32_t*))                        \
  X(YciManDLLGetProjectFilenameList, const char*, (int32_t*))                    \
  X(YciManDLLGetOutFilename, int32_t, (const char*, char*, int32_t))             \
  X(YciManDLLGetFullpathName, int32_t, (const char*, char*, int32_t, int32_t))   \
  X(YciManDLLGetFirstFilename, intptr_t, (int32_t))                              \
  X(YciManDLLGetNextFilename, int32_t, (int32_t, intptr_t*, char*, int32_t))     \
  X(YciManDLLGetFirstIncFilename, intptr_t, (const char*))                       \
  X(YciManDLLGetNextIncFilename, int32_t, (intptr_t*, char*, int32_t))

// The exports over the manager's window and the project window (winexports.cpp,
// prjpage.cpp) and the host's file-kind lists (saveas.cpp), only in the module.
#define KZ_PRJMOD_WINDOW_EXPORTS(X)                                              \
  X(YciManGetManToolBar, void*, ())                                              \
  X(AddMenuItem, void, (int32_t, void*))                                         \
  X(YciManGetProjectToolBar, void*, ())                                          \
  X(YciManGetRecentPrjFile, const char*, (int32_t))                              \
  X(YciManSetRecentPrjFileCount, void, (int32_t))                                \
  X(SetStatusbar, void, (void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)) \
  X(YciManDLLGetPrjPagePosition, intptr_t, (const char*, const char*))           \
  X(YciManDLLGetPrjSelectItem, int32_t, (char*, int32_t))                        \
  X(YciManProperty, void, ())                                                    \
  X(YciManPrjPageIsFocus, int32_t, ())                                           \
  X(YciManSetSubProject, void, ())                                               \
  X(YciManAddExistProject, int32_t, ())                                          \
  X(YciManCreateNewProject, int32_t, ())                                         \
  X(YciManCreateAbsProject, int32_t, (const char*))                              \
  X(YciManNewProject, int32_t, (const char*, const char*, const char*, int32_t, int32_t)) \
  X(YciManAddNewProject, int32_t, ())                                            \
  X(YciManAddNewProject2, int32_t, (const char*, const char*, const char*, const char*, int32_t)) \
  X(YciManNewWorkspace, int32_t, (const char*, const char*))                     \
  X(YciManSetProjectMember, void, ())                                            \
  X(YciManSetProjectMemberDir, void, ())                                         \
  X(YciManSetCustomizeBuild, void, ())                                           \
  X(YciManAddConstruct, void, ())                                                \
  X(YciManSetErrorJump, void, ())                                                \
  X(YciManSetTool, void, ())                                                     \
  X(YciManSetEditor, void, ())                                                   \
  X(YciManSetBuildConstruct, void, ())                                           \
  X(YciManSetEnvironment, void, ())                                              \
  X(EditFindText, int32_t, (const char*, int32_t, int32_t, int32_t))

// Pastes the parameter list directly behind the name, so X(YciManDLLGetProject, int32_t, (char*,
// int32_t)) becomes extern "C" int32_t YciManDLLGetProject (char*, int32_t); with the semicolon
// supplied here. C linkage keeps the plain name as the symbol, without the parameter types in it.
// Two consequences follow: a name can appear only once with one signature, and a caller that looks
// the symbol up by name gets no check of its argument types, so a changed row has to be matched by
// hand in such callers.
#define KZ_PRJMOD_DECL_(name, result, args) extern "C" result name args;
// Declares both tables for every includer, the window exports too. A declaration needs no
// definition until it is used, so a program built without the window sources can still include
// this header, but a call to one of those exports would fail at link time. A definition that
// includes this header is checked against its row by the compiler. Window objects travel as void*,
// which keeps Qt headers out of here. The helper macro is dropped right after, so its name does
// not reach the includer.
KZ_PRJMOD_EXPORTS(KZ_PRJMOD_DECL_)
KZ_PRJMOD_WINDOW_EXPORTS(KZ_PRJMOD_DECL_)
#undef KZ_PRJMOD_DECL_

namespace kzsettings {
// Named only through a pointer in the signature below, so no settings header is needed. The source
// is a plain function pointer: a function or a lambda without captures fits, one with captures
// does not. It has to be installed before InitDLL runs, because that is when it is consulted.
class Profile;
}

namespace kzprjmod {
// Where InitDLL finds the application's profile when none is set (the
// module file names the host's).
void SetProfileSource(kzsettings::Profile* (*source)());
}  // namespace kzprjmod
