// The project manager's services as cmnmod reaches them: bound once, by
// name, in the module of slot 1 at ReadyForInitInstance; a missing name
// gives its fixed result.
#pragma once

#include <cstdint>

#include "cmnmod.h"
#include "kzsys/wrap.h"

namespace kzcmn {

using kzshell::ErrorScanResult;

#define KZ_CMN_MAN_NAMES(X)                                                    \
  X(YciManDLLIsExternalEditor, int32_t, (), 0)                                 \
  X(YciManDLLOpenExternalEditor, void, (const char*, int32_t), )               \
  X(YciManDLLAddMember, int32_t, (const char*, int32_t, int32_t), 0)           \
  X(YciManDLLErrScan, int32_t, (const char*, ErrorScanResult*), 0)             \
  X(YciManBuild, int32_t, (), -1)                                              \
  X(YciManVqaAnalyze, int32_t, (int32_t), -1)                                  \
  X(YciManMake, int32_t, (), -1)                                               \
  X(YciManCompile, int32_t, (), -1)                                            \
  X(YciManAbort, void, (), )                                                   \
  X(YciManGetFirstEditState, int32_t, (), 0)                                   \
  X(YciManGetNextEditState, const char*, (int32_t*), nullptr)                  \
  X(YciManDLLGetProjectDir, int32_t, (char*, int32_t), 0)                      \
  X(YciManDLLCheckExecute, int32_t, (), 0)                                     \
  X(YciManDLLCheckDbgStartupCloseEditor, int32_t, (), 0)                       \
  X(YciManDLLGetFirstTool, intptr_t, (), 0)                                    \
  X(YciManDLLGetNextTool, int32_t, (intptr_t*, char*), 0)                      \
  X(YciManDLLAddSccMenuItem, void, (void*, int32_t), )

KZ_WRAP_TABLE(ManWrapTable, KZ_CMN_MAN_NAMES);

class CYciManWrap : public ManWrapTable {
 public:
  explicit CYciManWrap(kzshell::ModuleRef m)
      : ManWrapTable(m ? kzsys::resolver_of(*m) : kzsys::SymbolResolver()) {}
};

// Opens a file at a line (the outside editor until editor windows exist).
int32_t open_file_line(const char* file, int32_t line);

// The wrapper, or an unbound one before ReadyForInitInstance.
CYciManWrap& man();

}  // namespace kzcmn
