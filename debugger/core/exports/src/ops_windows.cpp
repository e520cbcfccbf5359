// The command operations of breaks, windows and watches.
#include <cstdio>
#include <cstring>
#include <string>

#include "core_ops.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/var_engine_api.h"
#include "kzdbg/pqdi_wrap.h"
#include "module_state.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/registers.h"

using dbgmod::Core;

namespace {

// Handles the break, window and watch commands, mostly by asking the active window what is under
// its cursor and passing that to the break engine, a dialog or another window. Commands that
// change breaks work under the engine lock and then update the windows. Watches have two homes: an
// open watch window gets requests, while the entries of a closed one are kept as text lines that
// are edited here and handed over when it opens. The helper that reaches the window manager
// dereferences the core, so commands test for a core before using it.
constexpr uint32_t kStrBreakCaption = 8138, kStrMemoryCaption = 8134, kStrCommandCaption = 8136;
// Set from outside through SetMemoryViewAccess and not owned here. It may be null, so memoryUnit
// tests it before use.
MemoryViewAccess* g_memoryView = nullptr;

// Dereferences the core without a test. Call it only after Core() has been found non-null.
CWinUpdater& wm() { return Core()->winUpdater; }

bool cursorAddress(TargetAddress* out) {
  DebWndRequest q;
  // Request codes depend on the call that carries them: 2 asks for the word at the cursor in a
  // query but deletes the selected watch in Execute.
  q.nCode = 4;
  // On failure *out is left untouched.
  if (wm().WinMgrQueryActive(&q) != 1) return false;
  *out = q.addr;
  return true;
}

std::string addressText(const TargetAddress& a) {
  char buf[32];
  // Eight digits with leading zeros: offset 0x1A2B gives H'00001A2B.
  std::snprintf(buf, sizeof buf, "H'%08X", a.offset);
  return buf;
}

// Indexed by the watch window number 0 to 3. Callers mask or check the number before they use it
// here.
constexpr uint32_t kWatchKinds[4] = {kWndWatch1, kWndWatch2, kWndWatch3, kWndWatch4};

}  // namespace

void SetMemoryViewAccess(MemoryViewAccess* access) { g_memoryView = access; }

int32_t AlignMemoryTop(int32_t top, int32_t base, int unit) {
  static const int32_t kSizes[6] = {1, 1, 2, 4, 8, 16};
  // A unit outside 0 to 5 is treated as unit 1, a size of one byte, which leaves the top where it
  // is.
  const int32_t size = kSizes[unit < 0 || unit > 5 ? 1 : unit];
  // Rounds the distance from the base, not the address itself. With base 0x1000, top 0x1007 and
  // unit 3 (4 bytes) the distance 7 becomes 4 and the result is 0x1004. The division cuts toward
  // zero, so a top below the base moves up towards it.
  return base + ((top - base) / size) * size;
}

// Shows a dialog and returns 0 whatever the user answers; the dialog itself does the work.
int CoreCommandOps::dialog(DebDialog which, uint32_t id, int page, uint32_t caption) {
  DebDialogData d;
  d.id = id;
  d.page = page;
  d.caption = caption;
  DebDialogs::Instance().Show(which, d);
  return 0;
}

// ---- Breaks ----

int CoreCommandOps::sheetCommand(int page, const DebCmdRequest* r, std::string* initial) {
  // Finds the text the break sheet opens with. A request gives its text or else its address.
  // Without a request a source window's word is tried first and then the cursor address. When none
  // of these yields anything, the initial text passed in is used.
  if (!Core()) return -1;
  std::string text = *initial;
  if (!r) {
    bool gotWord = false;
    if (isSource(wm().WinMgrGetActiveKind())) {
      char word[2052] = "";
      DebWndRequest q;
      q.nCode = 2;
      q.pszText = const_cast<char*>(word);
      if (wm().WinMgrQueryActive(&q) && word[0]) {
        // A word settles the matter even if it turns out to be no symbol: the cursor address isn't
        // tried then, and the sheet opens with the initial text.
        gotWord = true;
        TargetAddress a{};
        EngineLockGuard engine(EngineLock());
        // A word that is no symbol is an ordinary case here, so the error left by the lookup is
        // cleared and not shown to the user later.
        if (Core()->varEngine.VarEngineLookupSymbol(word, &a) == 0) text = addressText(a);
        else ErrorClear();
      }
    }
    TargetAddress a{};
    if (!gotWord && cursorAddress(&a)) text = addressText(a);
  } else if (has(r, DebCmdRequest::kText)) {
    text = r->text ? r->text : "";
  } else if (has(r, DebCmdRequest::kAddress)) {
    text = addressText(r->address);
  }
  DebDialogData d;
  d.text = text;
  d.page = page;
  d.caption = kStrBreakCaption;
  DebDialogs::Instance().Show(DebDialog::BreakSheet, d);
  return 0;
}
// The three commands open the same sheet on pages 0, 1 and 2, each with an initial text of its
// own.
int CoreCommandOps::DoBreakSheet(const DebCmdRequest* r) { return sheetCommand(0, r, &breakSheetText_[0]); }
int CoreCommandOps::DoCodeBreakSheet(const DebCmdRequest* r) { return sheetCommand(1, r, &breakSheetText_[1]); }
int CoreCommandOps::DoDataBreakSheet(const DebCmdRequest* r) { return sheetCommand(2, r, &breakSheetText_[2]); }

int CoreCommandOps::DoToggleBreakAtCursor(const DebCmdRequest*) {
  if (!Core()) return -1;
  TargetAddress a{};
  if (cursorAddress(&a)) {
    int r = 0;
    uint32_t hardware = 0;
    // The lock is held from the state query to the change, so the state can't change in between
    // for others that take it. It is released before the windows are updated.
    EngineLockGuard engine(EngineLock());
    // Any nonzero state means that a break exists, enabled or disabled, and the toggle deletes it.
    if (ubGetBreakState(&a, &hardware) != 0) {
      // In a source window the break isn't set directly: the window gets request 20 with the
      // address and does it itself. Other windows set it through the engine.
      r = ubDeleteBreakAt(&a);
    } else if (wm().WinMgrGetActiveKind() == int(kWndSource)) {
      DebWndRequest e;
      e.nCode = 20;
      e.addr = a;
      if (CDebWndTemplate* t = wm().Template(kWndSource)) t->Execute(&e);
    } else {
      r = ubSetBreakAt(&a);
    }
    if (r != 0) ErrorsShow();
  }
  wm().WinMgrUpdateAll(0);
  return 0;
}

int CoreCommandOps::DoEnableBreakAtCursor(const DebCmdRequest*) {
  if (!Core()) return -1;
  TargetAddress a{};
  if (cursorAddress(&a)) {
    EngineLockGuard engine(EngineLock());
    uint32_t hardware = 0;
    // State 1 is an enabled break and gets disabled, -1 is a disabled one and gets enabled. With 0
    // there is no break and nothing changes.
    const int state = ubGetBreakState(&a, &hardware);
    int r = 0;
    if (state == 1) r = ubDisableBreakAt(&a);
    else if (state == -1) r = ubEnableBreakAt(&a);
    if (r != 0) ErrorsShow();
  }
  wm().WinMgrUpdateAll(0);
  return 0;
}

// The delete-all loops go past an entry whose deletion fails (the next
// pass takes the next entry), and the failure is shown once.
static int deleteAll(int (*count)(), int (*get)(int, UbBreakRecord*), int (*del)(const TargetAddress*)) {
  bool failed = false;
  {
    EngineLockGuard engine(EngineLock());
    // The count is taken once, so the loop ends after that many passes even if deletions fail.
    const int n = count() & 0xFFFF;
    // Index of the entry to take next. A deletion moves the following entries down, so the index
    // stays; a failure moves it on. With three entries and a failing second one, the passes take
    // index 0, 0 and 1, and the second entry remains.
    int skip = 0;
    for (int i = 0; i < n; ++i) {
      UbBreakRecord record{};
      // An entry that can't be read ends the loop, and the windows are still updated.
      if (get(skip, &record) != 0) break;
      if (del(&record.address) != 0) {
        failed = true;
        ++skip;
      }
    }
  }
  // Shown after the lock is released, and once for the whole run however many deletions failed.
  if (failed) ErrorsShow();
  Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}
int CoreCommandOps::DeleteAllBreaks(const DebCmdRequest*) {
  if (!Core()) return -1;
  // Every break of the list (the engine's break count leaves disabled ones out).
  return deleteAll(ubCountBreaks, ubGetBreak, ubDeleteBreak);
}
int CoreCommandOps::DeleteAllDataBreaks(const DebCmdRequest*) {
  if (!Core()) return -1;
  return deleteAll(ubCountDataBreaks, ubGetDataBreak, ubDeleteDataBreak);
}

// ---- Windows ----

static int openKind(uint32_t kind) {
  // A kind without a template opens nothing and still gives 0.
  if (!Core()) return -1;
  if (CDebWndTemplate* t = wm().Template(kind)) t->Open(nullptr);
  return 0;
}
int CoreCommandOps::DoSymbolWindow(const DebCmdRequest*) { return openKind(kWndSymbol); }
int CoreCommandOps::DoRegisterWindow(const DebCmdRequest*) { return openKind(kWndRegister); }
int CoreCommandOps::DoLocalsWindow(const DebCmdRequest*) { return openKind(kWndLocals); }
int CoreCommandOps::DoCommandWindow(const DebCmdRequest*) { return openKind(kWndCommand); }
int CoreCommandOps::DoRamCheckWindow(const DebCmdRequest*) { return openKind(kWndRamChecker); }

// The window of a kind with a position: raised when open, else the jump
// dialog opens it.
static int openWithPosition(uint32_t kind) {
  if (!Core()) return -1;
  if (wm().WinMgrIsKindOpen(kind)) {
    if (CDebWndTemplate* t = wm().Template(kind)) t->Open(nullptr);
    return 0;
  }
  {
    EngineLockGuard engine(EngineLock());
    // The bus status of earlier accesses is cleared before the dialog opens the window.
    umClearBusStatus();
  }
  DebDialogData d;
  d.value = 1;
  // The window kind travels as the dialog's id, so that the jump dialog knows which window to
  // open.
  d.id = kind;
  DebDialogs::Instance().Show(DebDialog::Jump, d);
  return 0;
}
int CoreCommandOps::DoDisasmWindow(const DebCmdRequest*) { return openWithPosition(kWndDisasm); }
int CoreCommandOps::DoMemoryWindow(const DebCmdRequest*) { return openWithPosition(kWndMemory); }

int CoreCommandOps::DoGotoCurrentPc(const DebCmdRequest*) {
  if (!Core()) return -1;
  TargetAddress pc{};
  {
    EngineLockGuard engine(EngineLock());
    // The lock covers the read of the register alone. A failure returns the engine's own code,
    // which need not be -1.
    const int r = urGetRegisterAddress(kRegPc, &pc);
    if (r != 0) return r;
  }
  DebWndRequest q;
  q.nCode = 3;
  q.addr = pc;
  const int kind = wm().WinMgrGetActiveKind();
  bool accepted = false;
  if (isSource(kind)) accepted = wm().WinMgrSendToActive(&q) == 1 && wm().WinMgrIsKindOpen(uint32_t(kind)) == 0;
  if (kind == int(kWndDisasm) || !accepted) {
    // The disassembly window takes the address only when it is already open; this command doesn't
    // open it. If no window accepts, the result is -1.
    accepted = wm().WinMgrIsKindOpen(kWndDisasm) && wm().WinMgrSendToKind(kWndDisasm, &q) == 1;
  }
  return accepted ? 0 : -1;
}

int CoreCommandOps::DoMixedDisplay(const DebCmdRequest*) {
  if (!Core()) return -1;
  const int kind = wm().WinMgrGetActiveKind();
  // In other windows the command does nothing and returns 0.
  if (isSource(kind)) {
    DebWndRequest q;
    q.nCode = 24;
    wm().WinMgrSendToKind(uint32_t(kind), &q);
  }
  return 0;
}

int CoreCommandOps::toggleSwitch(int* value, const DebCmdRequest* r) {
  // Without a request the switch flips: any nonzero value becomes 0, and 0 becomes 1. A request
  // with a value stores that value as it is, and a request without one leaves the switch alone.
  if (!r) *value = *value ? 0 : 1;
  else if (has(r, DebCmdRequest::kValue)) *value = int(r->value);
  return 0;
}
int CoreCommandOps::DoToggleEmptySource(const DebCmdRequest* r) {
  return Core() ? toggleSwitch(&Core()->debSetting.srcDisplayMode, r) : -1;
}
int CoreCommandOps::DoToggleMultiSource(const DebCmdRequest* r) {
  return Core() ? toggleSwitch(&Core()->debSetting.srcMultiMode, r) : -1;
}
int CoreCommandOps::DoToggleSourceSearch(const DebCmdRequest* r) {
  return Core() ? toggleSwitch(&Core()->debSetting.srcAskMode, r) : -1;
}
int CoreCommandOps::DoToggleActivateOnStop(const DebCmdRequest* r) {
  return Core() ? toggleSwitch(&Core()->debSetting.srcActiveMode, r) : -1;
}
int CoreCommandOps::DoToggleCommandEcho(const DebCmdRequest* r) {
  return Core() ? toggleSwitch(&Core()->debSetting.commandEcho, r) : -1;
}

int CoreCommandOps::DoRegisterDisplaySelect(const DebCmdRequest*) { return dialog(DebDialog::RegisterSelect); }
int CoreCommandOps::DoRegisterEdit(const DebCmdRequest*) { return dialog(DebDialog::RegisterEdit); }
int CoreCommandOps::DoMemoryDisplaySetting(const DebCmdRequest*) { return dialog(DebDialog::MemoryDisplay); }

int CoreCommandOps::memoryUnit(int unit) {
  if (!Core()) return -1;
  CDebWndTemplate* t = wm().Template(kWndMemory);
  // The window is opened first, so that there can be a view to change.
  if (!wm().WinMgrIsKindOpen(kWndMemory) && t) t->Open(nullptr);
  if (g_memoryView && g_memoryView->Present()) {
    // The new unit is set before the top is aligned to it. Going to unit 3 with base 0 and top
    // 0x106 moves the top to 0x104, so that the first cell begins on a whole unit.
    g_memoryView->SetUnit(unit);
    g_memoryView->SetTop(AlignMemoryTop(g_memoryView->Top(), g_memoryView->Base(), unit));
    g_memoryView->ResetCaret();
  }
  // Sent without a request after the changes, as DoWindowRefresh does for the active window. This
  // happens even when no view is present.
  wm().WinMgrSendToKind(kWndMemory, nullptr);
  return 0;
}
// The numbers 0 to 3 are also the index into the size table of AlignMemoryTop, so bit and byte
// both align to one byte, half to two and word to four.
int CoreCommandOps::DoMemoryUnitBit(const DebCmdRequest*) { return memoryUnit(0); }
int CoreCommandOps::DoMemoryUnitByte(const DebCmdRequest*) { return memoryUnit(1); }
int CoreCommandOps::DoMemoryUnitHalf(const DebCmdRequest*) { return memoryUnit(2); }
int CoreCommandOps::DoMemoryUnitWord(const DebCmdRequest*) { return memoryUnit(3); }

int CoreCommandOps::modeless(DebDialog which) {
  DebDialogData d;
  DebDialogs::Instance().Show(which, d);
  return 0;
}
int CoreCommandOps::DoMemoryEditDialog(const DebCmdRequest*) { return modeless(DebDialog::MemoryEdit); }
int CoreCommandOps::DoMemoryCompareDialog(const DebCmdRequest*) { return modeless(DebDialog::MemoryCompare); }
int CoreCommandOps::DoMemorySearchDialog(const DebCmdRequest*) { return modeless(DebDialog::MemorySearch); }
int CoreCommandOps::DoLineAssembleDialog(const DebCmdRequest*) { return modeless(DebDialog::LineAssemble); }

// This command and the next two open one dialog on pages 0, 1 and 2.
int CoreCommandOps::DoMemoryOperations(const DebCmdRequest*) {
  return dialog(DebDialog::MemoryOperations, 0, 0, kStrMemoryCaption);
}
int CoreCommandOps::DoMemoryFill(const DebCmdRequest*) {
  return dialog(DebDialog::MemoryOperations, 0, 1, kStrMemoryCaption);
}
int CoreCommandOps::DoMemoryCopy(const DebCmdRequest*) {
  return dialog(DebDialog::MemoryOperations, 0, 2, kStrMemoryCaption);
}
int CoreCommandOps::DoCommandSheet(const DebCmdRequest*) {
  return dialog(DebDialog::CommandSheet, 0, 0, kStrCommandCaption);
}
// The sheet's pages: 0 aliases (also its first), 1 variables, 2 macros.
int CoreCommandOps::DoAliasSettings(const DebCmdRequest*) {
  return dialog(DebDialog::CommandSheet, 0, 0, kStrCommandCaption);
}
int CoreCommandOps::DoDebugVariables(const DebCmdRequest*) {
  return dialog(DebDialog::CommandSheet, 0, 1, kStrCommandCaption);
}
int CoreCommandOps::DoMacroSettings(const DebCmdRequest*) {
  return dialog(DebDialog::CommandSheet, 0, 2, kStrCommandCaption);
}

// The load-module page (id 0) becomes the workspace bar's active page.
int CoreCommandOps::DoShowAbsPage(const DebCmdRequest*) {
  if (!Core()) return -1;
  Core()->debTreePage.Activate(0);
  return 0;
}

int CoreCommandOps::DoWindowFont(const DebCmdRequest*) {
  if (!Core()) return -1;
  const int kind = wm().WinMgrGetActiveKind();
  // A negative kind means that no window is active. It must be caught before the cast to unsigned
  // below.
  if (kind < 0) return 0;
  DebDialog which;
  switch (uint32_t(kind)) {
    case kWndSymbol: case kWndLocals: case kWndWatch1: case kWndWatch2: case kWndWatch3: case kWndWatch4:
    case kWndRtosObjects:
      which = DebDialog::ListFont;
      break;
    case kWndDisasm: case kWndRegister: case kWndMemory: case kWndCommand: case kWndTrace: case kWndCoverage:
    case kWndPerformance: case kWndTerminal: case kWndSequencer: case kWndSource:
      which = DebDialog::TextFont;
      break;
    // Kinds not listed have no font to choose, so no dialog opens.
    default:
      return 0;
  }
  DebDialogData d;
  d.id = uint32_t(kind);
  // The window gets the size in points and in tenths, and the face.
  if (DebDialogs::Instance().Show(which, d))
    wm().WinMgrExecute6(uint32_t(kind), uint32_t(d.value), uint32_t(d.value) * 10, d.text2.c_str());
  return 0;
}

int CoreCommandOps::DoWindowColor(const DebCmdRequest*) { return dialog(DebDialog::Colour); }

int CoreCommandOps::DoWindowRefresh(const DebCmdRequest*) {
  if (!Core()) return -1;
  // The focused workspace page takes the refresh in place of a window.
  DebWndRequest loaded;
  loaded.nCode = 6;
  // A page of the workspace bar isn't a window of the window manager, so its focus is tested first
  // and it gets request 6.
  if (Core()->debTreePage.FocusedPage()) Core()->debTreePage.UpdateFocused(&loaded);
  else wm().WinMgrSendToActive(nullptr);
  return 0;
}
int CoreCommandOps::DoWindowRefreshAll(const DebCmdRequest*) {
  if (!Core()) return -1;
  DebWndRequest loaded;
  loaded.nCode = 6;
  // Workspace pages and windows are refreshed by separate calls, and both are needed to reach
  // everything.
  Core()->debTreePage.UpdateAll(&loaded);
  wm().WinMgrRefreshAll();
  return 0;
}

int CoreCommandOps::DoCommLogSwitch(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core || !core->IsDebugStarted()) return 0;
  // A null request and a request without a value both flip the switch; a given value is reduced to
  // 0 or 1.
  if (!has(r, DebCmdRequest::kValue)) commLogSwitch = commLogSwitch ? 0 : 1;
  else commLogSwitch = r->value != 0;
  // When the log goes on and the monitor option is off, the command window is opened if it is
  // closed.
  if (commLogSwitch && !core->monitorOption && !wm().WinMgrIsKindOpen(kWndCommand)) openKind(kWndCommand);
  // The device is told last, after the switch is settled and the window has been opened, so output
  // has a place to go.
  PqdiDeviceSetMonitorW(uint32_t(commLogSwitch));
  return 0;
}

int CoreCommandOps::DoDumpToCommandWindow(const DebCmdRequest*) {
  if (!Core()) return -1;
  // A focused project page takes the command through its own function, and no window is asked
  // then.
  if (ManWrap().YciManPrjPageIsFocus()) {
    ManWrap().YciManHideFunction(1, 0);
    return 0;
  }
  DebWndRequest q;
  q.nCode = 18;
  wm().WinMgrQueryActive(&q);
  return 0;
}

// ---- Watches ----

std::string WatchEntryText(const std::string& expression, int mode, int formatIndex, int radixIndex, int sw,
                           long a, long b) {
  // Packs the mode into bits 28 to 31 and the radix into bits 20 to 23. Mode 2 also puts the
  // format into bits 24 to 27. Mode 2, format 3 and radix 4 give 0x23400000; mode 1 with the same
  // values gives 0x10400000.
  uint32_t flags = uint32_t(mode & 0xF) << 28 | uint32_t(radixIndex & 0xF) << 20;
  if (mode == 2) flags |= uint32_t(formatIndex & 0xF) << 24;
  return FormatWatchLine(expression, flags, sw, int32_t(a), int32_t(b));
}

namespace {
// Tells how many windows lie in front of a watch frame. It may be null, and the window number then
// stands in for the depth.
int (*g_frameDepth)(uint32_t kind) = nullptr;
}  // namespace

void SetFrameDepthAccess(int (*depth)(uint32_t kind)) { g_frameDepth = depth; }

int CoreCommandOps::GetFrontWatchWindow() {
  // Walking every open watch frame towards the front one window a pass,
  // the first walk to end is the front-most: the fewest windows in front
  // wins, the lower number on a tie.
  if (!Core()) return 0;
  // With windows 0, 2 and 3 open at depths 3, 1 and 1, window 2 is the result.
  int front = -1, best = 0;
  for (int n = 0; n < 4; ++n) {
    if (!wm().WinMgrIsKindOpen(kWatchKinds[n])) continue;
    // Without the access function the lowest open number wins.
    const int depth = g_frameDepth ? g_frameDepth(kWatchKinds[n]) : n;
    // A negative depth takes the window out of the choice although it counts as open.
    if (depth < 0) continue;
    if (front < 0 || depth < best) front = n, best = depth;
  }
  // With no candidate the first window is named, so callers get a usable index in any case.
  return front < 0 ? 0 : front;
}

std::vector<std::string>& CoreCommandOps::SavedWatchList(int n) {
  // Returns a reference, so callers change the stored list itself. With a core this is the list in
  // the settings' layout, otherwise a member of this object. The mask keeps the index within the
  // four lists.
  return Core() ? Core()->debSetting.layout.watchLists[n & 3] : savedWatch_[n & 3];
}

int CoreCommandOps::DoWatchWindow(const DebCmdRequest* r) {
  if (!Core()) return -1;
  // The value counts from 0 and is masked to two bits, so 5 means window 1.
  const int n = has(r, DebCmdRequest::kValue) ? int(r->value) & 3 : 0;
  // Set before Open, so that code run by the opening can tell which of the four windows is meant.
  openingWatchKind = kWatchKinds[n];
  CDebWndTemplate* t = wm().Template(kWatchKinds[n]);
  if (!t) return 0;
  // The new window restores the saved list it is opened with.
  std::vector<std::string> list = SavedWatchList(n);
  DebWndRequest open;
  // Points to a local copy, so the window reads a steady list even if the saved one changes while
  // it opens. The pointer is good only during Open.
  open.pExtra = &list;
  t->Open(0, nullptr, &open);
  return 0;
}

int CoreCommandOps::DoAddWatch(const DebCmdRequest* r) {
  if (!Core()) return -1;
  DebDialogData d;
  d.value = int32_t(Core()->debSetting.GetWatchMode());
  // Preselects the window in the dialog: the request's, else the front-most one.
  d.page = has(r, DebCmdRequest::kValue) ? int(r->value) & 3 : GetFrontWatchWindow();
  if (has(r, DebCmdRequest::kText)) {
    d.text = r->text ? r->text : "";
  } else {
    char word[2052] = "";
    DebWndRequest q;
    q.nCode = 2;
    q.pszText = const_cast<char*>(word);
    // The word at the cursor is a proposal that the user can edit. If the active window has none,
    // the dialog starts empty.
    if (wm().WinMgrQueryActive(&q)) d.text = word;
  }
  if (!DebDialogs::Instance().Show(DebDialog::Watch, d)) return 0;
  if (d.text.empty()) return 0;
  // Read again after the dialog, because the user may have picked another window there.
  const int n = d.page & 3;
  DebCmdRequest open;
  open.flags = DebCmdRequest::kValue;
  open.value = n;
  // The window has to be open before the entry is sent. If it still isn't open afterwards, the
  // entry is dropped and the result is 0.
  DoWatchWindow(&open);
  DebWndRequest e;
  e.nCode = 1;
  e.pszText = const_cast<char*>(d.text.c_str());
  e.nValue = uint32_t(d.value);
  e.nValue2 = Core()->debSetting.GetWatchDataSize();
  if (wm().WinMgrIsKindOpen(kWatchKinds[n])) {
    if (CDebWndTemplate* t = wm().Template(kWatchKinds[n])) t->Execute(&e);
  }
  return 0;
}

int CoreCommandOps::DoEditVariable(const DebCmdRequest*) { return dialog(DebDialog::EditVariable); }

// Request codes used with it are 2 to delete the selection, 19 to delete all and 22 to delete one
// expression. The expression pointer must stay valid until Execute returns.
static int watchRequest(int n, uint32_t code, const char* expression = nullptr) {
  DebWndRequest e;
  e.nCode = code;
  e.pszText = const_cast<char*>(expression);
  if (CDebWndTemplate* t = wm().Template(kWatchKinds[n & 3])) t->Execute(&e);
  return 0;
}
int CoreCommandOps::DoWatchDeleteSelected(const DebCmdRequest* r) {
  if (!Core()) return -1;
  // The value in the request counts from 0 here, unlike the item commands below, which count
  // windows from 1.
  return watchRequest(has(r, DebCmdRequest::kValue) ? int(r->value) : GetFrontWatchWindow(), 2);
}
int CoreCommandOps::DoWatchDeleteAll(const DebCmdRequest* r) {
  if (!Core()) return -1;
  return watchRequest(has(r, DebCmdRequest::kValue) ? int(r->value) : GetFrontWatchWindow(), 19);
}

// The item parameters of the command language: word 3 a record of
// {window (16 bits), switch, radix, range a, range b}.
struct WatchParams {
  int16_t window;
  // Fills the gap after the 16-bit window number, so that the switch starts at byte 4. The record
  // is read straight from the address in the request, so fields can't be moved or resized here
  // alone.
  int16_t pad;
  int32_t sw, radix, a, b;
};

int CoreCommandOps::DoWatchAddItem(const DebCmdRequest* r) {
  if (!Core()) return -1;
  if (!has(r, DebCmdRequest::kText) || !r->text || !r->text[0]) return -1;
  // Without a mode word (a drop) the settings' watch display mode.
  int mode = has(r, DebCmdRequest::kValue) ? int(r->value) : -1;
  // Any mode outside 0 to 2 falls back to the settings, not just a missing one.
  if (mode < 0 || mode > 2) mode = int(Core()->debSetting.GetWatchMode());
  // The request carries a format code, while the rest of the code uses its position in this table:
  // code 8 becomes index 2. A code that isn't listed leaves -1, and the settings' data size is
  // used.
  static const int kFormats[7] = {4, 6, 8, 10, 12, 13, 14};
  int format = -1;
  if (has(r, DebCmdRequest::kSwitch))
    for (int i = 0; i < 7; ++i)
      if (kFormats[i] == r->switchWord) format = i;
  if (format < 0) format = int(Core()->debSetting.GetWatchDataSize());
  int window = 0, sw = 1, radix = 0;
  long a = -1, b = -1;
  if (has(r, DebCmdRequest::kSecond) && r->second) {
    // The second word holds the address of a record owned by the caller, which must stay valid
    // during this call.
    const WatchParams* p = reinterpret_cast<const WatchParams*>(r->second);
    // Windows are numbered 1 to 4 in the record and 0 to 3 here. Any other number selects the
    // first.
    window = p->window >= 1 && p->window <= 4 ? p->window - 1 : 0;
    // The switch takes just two values from here on: -1 for 0 and 1 for anything else.
    sw = p->sw == 0 ? -1 : 1;
    // Radix 2, 8, 10 and 16 become 1, 2, 3 and 4, and anything else becomes 0. The index has to
    // fit the four bits that WatchEntryText gives it.
    radix = p->radix == 2 ? 1 : p->radix == 8 ? 2 : p->radix == 10 ? 3 : p->radix == 16 ? 4 : 0;
    a = p->a;
    b = p->b;
  }
  // The entry of a closed window is added to its saved list as a text line, and DoWatchWindow
  // hands it over at the next opening.
  if (!wm().WinMgrIsKindOpen(kWatchKinds[window])) {
    SavedWatchList(window).push_back(WatchEntryText(r->text, mode, format, radix, sw, a, b));
    return 0;
  }
  DebWndRequest e;
  // An open window gets the same values in separate fields, without the text form.
  e.nCode = 21;
  e.pszText = const_cast<char*>(r->text);
  e.nValue = uint32_t(mode);
  e.nValue2 = uint32_t(format);
  e.nArg[0] = int32_t(radix);
  e.nArg[1] = int32_t(sw);
  e.nArg[2] = int32_t(a);
  e.nArg[3] = int32_t(b);
  if (CDebWndTemplate* t = wm().Template(kWatchKinds[window])) t->Execute(&e);
  return 0;
}

int CoreCommandOps::DoWatchDeleteItem(const DebCmdRequest* r) {
  if (!Core()) return -1;
  if (!has(r, DebCmdRequest::kText)) return -1;
  // Converts the window number from 1 to 4 into 0 to 3; a value outside that range selects the
  // first window.
  const int n = r->value >= 1 && r->value <= 4 ? int(r->value) - 1 : 0;
  const std::string expression = r->text ? r->text : "";
  if (wm().WinMgrIsKindOpen(kWatchKinds[n])) {
    if (expression.empty()) {
      // An empty expression means all entries. The new request carries the number counted from 0,
      // as DoWatchDeleteAll expects it.
      DebCmdRequest all;
      all.flags = DebCmdRequest::kValue;
      all.value = n;
      return DoWatchDeleteAll(&all);
    }
    return watchRequest(n, 22, expression.c_str());
  }
  // The window is closed, so its saved list is changed in place and the entry won't come back when
  // the window opens.
  std::vector<std::string>& list = SavedWatchList(n);
  if (expression.empty()) {
    list.clear();
    return 0;
  }
  for (auto it = list.begin(); it != list.end(); ++it) {
    // The saved line also holds mode, format and radix, so it is parsed and the expression alone
    // is compared.
    if (ParseWatchLine(*it).expression == expression) {
      // The erase makes the iterator invalid, so the loop must stop at once. Of several entries
      // with the same expression the first one goes and the others stay.
      list.erase(it);
      break;
    }
  }
  return 0;
}
