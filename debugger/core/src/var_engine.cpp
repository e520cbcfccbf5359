// The variable engine: evaluated items and their texts for the watch,
// locals and symbol windows, the loaded program and the real-time OS
// answers.
#include "kzdbg/var_engine.h"

#include <cstring>

#include "base/errors.h"
#include "expr/expr.h"
#include "kzdbg/cmdsession.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/value_field.h"
#include "kzdbg/win_updater.h"

CVarEngine::~CVarEngine() {
  for (ExprItem* item : items_)
    if (item) {
      exprFreeItem(item);
      delete item;
    }
}

ExprItem* CVarEngine::Item(int n) const { return n >= 0 && n < int(items_.size()) ? items_[size_t(n)] : nullptr; }

// ---- Program -------------------------------------------------------------------------------

int CVarEngine::VarEngineOnProgramOpened() {
  loaded_ = 0;
  useCount_ = 0;
  path_.clear();
  kernelWord_ = 0;
  return 0;
}

int CVarEngine::VarEngineLoadProgram(const char* name, int debugOnly, int onDemand) {
  std::string path = name ? name : "";
  if (path.find('.', path.rfind('/') == std::string::npos ? 0 : path.rfind('/')) == std::string::npos) path += ".ABS";
  kernelWord_ = 0;
  const int result = fileLoadAbsolute(path.c_str(), debugOnly, onDemand);
  if (result == 0) {
    path_ = path;
    loaded_ = 1;
    PostMainFrameNotify(1, 0, 1);
    SetProgramLoadedChange();
  } else {
    path_.clear();
    loaded_ = 0;
  }
  if (result != -1)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0x2);
  return result;
}

// ---- Real-time OS awareness ------------------------------------------------------------------

void CVarEngine::askKernel() {
  if (kernelWord_) return;
  // The engine of this system has no real-time OS awareness.
  for (int& k : kernel_) k = 0;
  kernelWord_ = 1;
}

int CVarEngine::HasKernelObjects() { return askKernel(), kernel_[0]; }
int CVarEngine::HasKernelTaskTrace() { return askKernel(), kernel_[1]; }
int CVarEngine::HasDispatchBreak() { return askKernel(), kernel_[2]; }
int CVarEngine::HasSysCallBreak() { return askKernel(), kernel_[3]; }
