// The probe's entries over the debugger's commands.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <algorithm>
#include <cstring>
#include <memory>
#include "../../core/exports/src/module_state.h"
#include "../cmdstate.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "../../core/exports/src/core_ops.h"
#include "kzdbg/engine.h"
#include "kzsys/text.h"
#include "kzui/commands.h"
#include "kzui/frame.h"

// The test aid's entries (ideprobe): a command operation by name with a
// request record (the result in *result; the pending error codes, at most
// max, then cleared; -1 for an unknown name), and a saved watch list (its
// entries, each ended by a line feed; the count).
#define DBG_PROBE extern "C" __attribute__((visibility("default")))
DBG_PROBE int32_t DbgProbeOperation(const char* name, const DebCmdRequest* request, int32_t* result,
                                    uint16_t* codes, int32_t max) {
  dbgmod::ExportGuard guard;
  int r = 0;
  if (!name || !DebOperationByName(name, request, &r)) return -1;
  if (result) *result = r;
  const int32_t n = dbgGetErrorCount();
  for (int32_t i = 0; i < n && i < max; ++i) codes[i] = dbgGetErrorCode(i);
  dbgClearErrors();
  return n;
}
DBG_PROBE int32_t DbgProbeWatchList(int32_t n, char* buffer, int32_t size) {
  if (n < 1 || n > 4) return -1;
  const std::vector<std::string>& list = TheCoreCommandOps().SavedWatchList(n - 1);
  std::string text;
  for (const std::string& e : list) text += e + "\n";
  if (buffer && size > 0) {
    const size_t k = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), k);
    buffer[k] = 0;
  }
  return int32_t(list.size());
}
