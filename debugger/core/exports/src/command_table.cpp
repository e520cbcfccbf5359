// The command table's rows, and the command handler every menu command
// shares: the operation, then the progress end and the pending errors.
#include "kzdbgmod/command_table.h"

#include <algorithm>
#include <cstring>

#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgmod/commands.h"
#include "core_ops.h"
#include "module_state.h"

namespace {

// Builds the command, string, menu and bar tables by including one .inc file four times under
// different row macros, then finds and runs the commands in them. A menu command enters at
// DebCommandHandle, an operation name at DebOperationByName and a window's show command at
// DebRunShowCommand; rows with a call then run through DebCommandRun. Only DebCommandHandle adds
// the progress end and the error display, so the other two leave errors pending for their callers.
#define OPS(name) DebCmdKind::Operation, #name, [](DebCommandOps& o, const DebCmdRequest* r) { return o.name(r); }
#define RUN(name) DebCmdKind::RunControl, #name, [](DebCommandOps&, const DebCmdRequest* r) { return ::name(r); }
// One method serves these rows and tells them apart by currentCommand, which DebCommandRun must
// therefore set before the call.
#define ANL(name) \
  DebCmdKind::Analysis, #name, [](DebCommandOps& o, const DebCmdRequest* r) { return o.AnalysisCommand(o.currentCommand, r); }
// The call is a stub returning 0, so running such a row succeeds, whereas the null calls of BAR
// and NOTE give -1.
#define NONE() DebCmdKind::None, "", [](DebCommandOps&, const DebCmdRequest*) { return 0; }
#define BAR() DebCmdKind::BarToggle, "OnToggleBar", nullptr
#define NOTE() DebCmdKind::FlagRegister, "OnFlagRegisterChange", nullptr

// The op argument expands to three initializers, the kind, the operation name and the call, so the
// macros must keep the field order of DebCommandRow.
const std::vector<DebCommandRow> kCommands = {
#define DEB_CMD(id, ja, en, op, flags) {id, ja, en, op, flags},
#include "kzdbgmod/command_table.inc"
};

const std::vector<DebStringRow> kStringsOnly = {
#define DEB_STR(id, ja, en) {id, ja, en},
#include "kzdbgmod/command_table.inc"
};

// Separators and popups both carry id 0; the last field tells them apart.
const std::vector<DebMenuRow> kMenus = {
#define DEB_POPUP(menu, pos, ja, en) {menu, pos, 0, ja, en, true},
#define DEB_ITEM(menu, pos, id, ja, en) {menu, pos, id, ja, en, false},
#define DEB_SEP(menu, pos) {menu, pos, 0, "", "", false},
#include "kzdbgmod/command_table.inc"
};

const std::vector<DebBarRow> kBars = {
#define DEB_BUTTON(bar, id) {bar, id, "", 0},
#define DEB_FLAG(bar, id, label, x) {bar, id, label, x},
#include "kzdbgmod/command_table.inc"
};

}  // namespace

const std::vector<DebCommandRow>& DebCommandTable() { return kCommands; }

// With a duplicate id the first row in table order wins.
const DebCommandRow* DebCommandFind(uint32_t id) {
  for (const DebCommandRow& r : kCommands)
    if (r.id == id) return &r;
  return nullptr;
}

const std::vector<DebStringRow>& DebCommandStrings() {
  // Built and sorted once, on the first call; later calls return the same vector.
  static const std::vector<DebStringRow> all = [] {
    std::vector<DebStringRow> v;
    // Rows with an empty ja text are left out.
    for (const DebCommandRow& r : kCommands)
      if (*r.ja) v.push_back({r.id, r.ja, r.en});
    v.insert(v.end(), kStringsOnly.begin(), kStringsOnly.end());
    std::sort(v.begin(), v.end(), [](const DebStringRow& a, const DebStringRow& b) { return a.id < b.id; });
    return v;
  }();
  return all;
}

std::vector<DebMenuRow> DebMenuRows(uint32_t menu) {
  std::vector<DebMenuRow> v;
  for (const DebMenuRow& r : kMenus)
    if (r.menu == menu) v.push_back(r);
  return v;
}

std::vector<DebBarRow> DebBarRows(uint32_t bar) {
  std::vector<DebBarRow> v;
  for (const DebBarRow& r : kBars)
    if (r.bar == bar) v.push_back(r);
  return v;
}

// The record is reset first, so it is empty, not stale, when the result is false.
bool DebCommandRecord(const DebCommandRow& row, DebCmdRequest* out) {
  *out = DebCmdRequest{};
  if (row.flags & (kCmdRecPowerOn | kCmdRecOne)) {
    out->flags = 1;
    return true;
  }
  if (row.flags & kCmdRecWatch) {
    out->flags = DebCmdRequest::kValue;
    // Bits 8 to 11 of the flags hold the value: 0x300 there gives 3.
    out->value = intptr_t((row.flags >> 8) & 0xF);
    return true;
  }
  return false;
}

int DebCommandRun(const DebCommandRow& row, const DebCmdRequest* request) {
  if (!row.call) return -1;
  DebCmdRequest own;
  // A request from the caller is never replaced. The row's own record lives in this frame, so it
  // stays valid for the whole call.
  if (!request && DebCommandRecord(row, &own)) request = &own;
  DebCommandOps& ops = DebCommandOps::Instance();
  // Saved and put back because an operation may run another command, which would otherwise leave
  // its id behind.
  const uint32_t saved = ops.currentCommand;
  ops.currentCommand = row.id;
  const int r = row.call(ops, request);
  ops.currentCommand = saved;
  return r;
}

// An id that is not in the table gives -1, and so does an analysis kind without a template or one
// whose window fails to open.
int DebRunShowCommand(uint32_t command, uint32_t kind) {
  const DebCommandRow* row = DebCommandFind(command);
  // The analysis windows' commands belong to their own module: until it
  // opens them, the kind's template opens the window as it stands.
  if (row && row->kind == DebCmdKind::Analysis) {
    CDebWndTemplate* t = dbgmod::Core() ? dbgmod::Core()->winUpdater.Template(kind) : nullptr;
    return t && t->Open(nullptr) ? 0 : -1;
  }
  if (!row || !row->call) return -1;
  // Nonnegative results all become 0.
  return DebCommandRun(*row, nullptr) < 0 ? -1 : 0;
}

namespace {
int (*g_findReplace)(intptr_t, intptr_t) = nullptr;
}  // namespace
void SetFindReplaceHandler(int (*handler)(intptr_t, intptr_t)) { g_findReplace = handler; }
int FindReplaceHandle(intptr_t wparam, intptr_t lparam) { return g_findReplace ? g_findReplace(wparam, lparam) : 0; }

void DebCommandHandle(const DebCommandRow& row) {
  // The guard first handles a queued end of run, so the command meets the state after the stop.
  dbgmod::ExportGuard guard;
  if (row.flags & kCmdGuardOnly) return;
  // The result is dropped: the progress end and the error display follow a failed command too.
  DebCommandRun(row, nullptr);
  if ((row.flags & kCmdProgressEnd) && dbgmod::Core()) dbgmod::Core()->ProgressEnd();
  if (!(row.flags & kCmdNoErrors)) ErrorsShow();
}

// The operations no menu command runs (the exports', the windows' and the
// command language's).
#define EXTRA(name) {#name, [](DebCommandOps& o, const DebCmdRequest* r) { return o.name(r); }}
const struct {
  const char* name;
  DebCmdCall call;
} kOtherOperations[] = {
    EXTRA(DoCaptureOpen), EXTRA(DoCaptureClose), EXTRA(DoTraceCaptureOpen), EXTRA(DoTraceCaptureClose),
    EXTRA(DoWatchAddItem), EXTRA(DoWatchDeleteItem), EXTRA(DoLineAssembleDialog), EXTRA(DoWindowRefresh),
    EXTRA(DoWindowRefreshAll), EXTRA(DoEditFindString), EXTRA(DoEditFindNext), EXTRA(DoEditFindPrevious),
    EXTRA(DoEditFindText), EXTRA(DoReplaceForward), EXTRA(DoReplaceBackward), EXTRA(DoReplaceAll),
    EXTRA(DoEditBookMark), EXTRA(DoEditBookMarkSet), EXTRA(DoEditBookMarkCurNext), EXTRA(DoEditBookMarkNext),
    EXTRA(DoEditBookMarkCurAllClear), EXTRA(DoEditBookMarkAllClear), EXTRA(DoEditJump), EXTRA(DoQuitDebugger),
    EXTRA(DoEditCopy), EXTRA(DoEditPaste), EXTRA(DoEditProperty), EXTRA(DoDlgBookMarkSet), EXTRA(DoDlgJumpSource),
    EXTRA(DoDlgDisplayPosition), EXTRA(DoDlgJumpTrace),
    {"DoLoadDebugInfoOnly", [](DebCommandOps&, const DebCmdRequest* r) { return ::DoLoadDebugInfoOnly(r); }},
};
#undef EXTRA

// Menu rows are searched first and run with their own id and default record. The other operations
// get the request as given, null included, and leave currentCommand alone. An unknown name returns
// false with *result untouched.
bool DebOperationByName(const std::string& name, const DebCmdRequest* request, int* result) {
  for (const DebCommandRow& r : kCommands)
    if (r.call && r.operation == name && r.kind != DebCmdKind::None) {
      *result = DebCommandRun(r, request);
      return true;
    }
  for (const auto& o : kOtherOperations)
    if (o.name == name) {
      *result = o.call(DebCommandOps::Instance(), request);
      return true;
    }
  return false;
}
