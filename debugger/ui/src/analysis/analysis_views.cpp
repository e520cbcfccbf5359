// The shared drop and drag handling of the analysis windows' panes.
#include "kzdbgui/analysis_views.h"

#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMimeData>

#include <cctype>

#include "../ui_errors.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/frames.h"

namespace {
constexpr uint16_t kErrDropNoSymbol = 17;
}

int DroppedTextAddress(const std::string& dropped, uint32_t* out, uint32_t* size) {
  if (size) *size = 0;
  std::string text = dropped;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
  text.erase(0, lead);
  if (text.empty()) return 0;
  CDebCore* core = GetDebCore();
  TargetAddress address{};
  bool found = false;
  if (core) {
    EngineLockGuard engine(EngineLock());
    CVarEngine& v = core->varEngine;
    uint32_t flags = kVarModeObject;
    const int n = v.VarEngineAddItem(text.c_str(), &flags, nullptr);
    const uint32_t kind = flags & kVarKindMask;
    if (kind >= kVarArray && kind <= kVarEnum && v.VarEngineGetAddress(n, flags, &address)) {
      if (v.VarEngineIsScalar(n)) {
        v.VarEngineFreeItem(n);
        dbgSetError(kErrNoSymbolAddress);
        ErrorsShow();
        return 0;
      }
      found = true;
      if (size) *size = v.VarEngineGetCount(n);
    }
    v.VarEngineFreeItem(n);
    if (!found) {
      dbgClearErrors();
      uint64_t value = 0;
      if (CVarEngine::EvalAddress(text.c_str(), &value) == 0) {
        address = TargetAddress{uint32_t(value), 0, 0};
        found = true;
      }
    }
  }
  if (!found) {
    dbgClearErrors();
    dbgSetError(kErrDropNoSymbol);
    ErrorsShow();
    return 0;
  }
  *out = address.offset;
  return 1;
}

void AcceptTextDragEnter(QWidget* pane, QDragEnterEvent* e) {
  CDebCore* core = GetDebCore();
  if (!e->mimeData()->hasText() || (core && core->IsExecuting())) return e->ignore();
  if (CCmnFrame* f = FrameOfView(pane))
    if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
  e->acceptProposedAction();
}

void AcceptTextDragMove(QDragMoveEvent* e) {
  CDebCore* core = GetDebCore();
  if (e->mimeData()->hasText() && !(core && core->IsExecuting())) e->acceptProposedAction();
  else e->ignore();
}

bool SourceLineAddress(uint32_t line, uint32_t* address) {
  SourcePosition p{nullptr, line & 0xFFFF};
  TargetAddress a{};
  EngineLockGuard engine(EngineLock());
  if (symLineToAddress(&p, &a, 1) != 1) {
    dbgClearErrors();
    return false;
  }
  *address = a.offset;
  return true;
}

bool AddressSourceLine(uint32_t address, uint32_t* line) {
  SourcePosition p{};
  const TargetAddress a{address, 0, 0};
  EngineLockGuard engine(EngineLock());
  if (symFindLineOfAddress(&p, &a, 1) != 1 || !p.line) {
    dbgClearErrors();
    return false;
  }
  *line = p.line;
  return true;
}
