// The command operations of edit and of the setting dialogs; the module's
// instance of the operations and of the dialogs seam.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core_ops.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/var_engine.h"
#include "module_state.h"
#include "run/registers.h"
#include "expr/expr.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"

using dbgmod::Core;

namespace {

constexpr uint32_t kStrNotSupported = 8313, kStrBookmarkCaption = 8159, kStrPortCaption = 8144,
                   kStrEnvCaption = 8146;
// Null until SetSourceViewAccess sets it, and not owned here. lastView answers -1 while it is
// null, so a view number of 0 or more also proves the pointer usable; code that skips that test
// must check the pointer itself.
SourceViewAccess* g_sources = nullptr;

// The message of a command whose dialog or window is not part of the
// module yet ("This command is not supported at present.").
void tellNotSupported() { CoreUi().messageBox(CoreString(kStrNotSupported), kBoxOk, 0); }

// The module's own dialogs, behind every layer the window framework puts
// in front: Cancel, and for the break sheet, the environment sheet and the
// colour dialog, which no layer builds yet, the message that says so.
struct ModuleDialogs : DebDialogs {
  // Returns 0 whatever the dialog, with or without the message. Callers that test the result
  // therefore take the cancelled path: DoEditJump answers -1, and TogglePowerOnDebug leaves the
  // mode as it was.
  int Show(DebDialog which, DebDialogData&) override {
    if (which == DebDialog::BreakSheet || which == DebDialog::EnvSheet || which == DebDialog::Colour ||
        which == DebDialog::EventList)
      tellNotSupported();
    return 0;
  }
};
ModuleDialogs g_cancelDialogs;
// Never null: it starts at the cancelling dialogs and SetInstance puts them back for a null
// argument, so Instance can dereference it unchecked. An instance set from outside is only pointed
// to and must live as long as it is set.
DebDialogs* g_dialogs = &g_cancelDialogs;

// Without a main object the kind is -1, so the comparisons with a window kind in the commands
// below need no test of their own for that case.
int activeKind() { return Core() ? Core()->winUpdater.WinMgrGetActiveKind() : -1; }
int lastView() { return g_sources ? g_sources->LastActive() : -1; }
// The do-it switch of the bookmark operations (word 9; default: act).
bool doIt(const DebCmdRequest* r) { return !has(r, DebCmdRequest::kSwitch) || r->switchWord != 0; }

// The windows of a kind repaint their source bookmarks (update 37).
void redrawSourceMarks(CDebCore* core, uint32_t kind) {
  DebWndRequest u;
  u.nCode = 37;
  core->winUpdater.WinMgrSendToKind(kind, &u);
}

// The memory bookmarks cleared and the memory windows updated; -1 when
// there are none, 0 without the request's switch.
int clearMemoryMarks(CDebCore* core, const DebCmdRequest* r) {
  // The count is tested before the switch, which makes a request with switch word 0 a pure query:
  // -1 says there is nothing to clear, 0 says the command would act, and no mark is touched. The
  // other bookmark commands keep the same order.
  if (core->debSetting.GetMemMarkCount() == 0) return -1;
  if (!doIt(r)) return 0;
  core->debSetting.ClearMemMarks();
  core->winUpdater.WinMgrSendToKind(kWndMemory, nullptr);
  return 0;
}

}  // namespace

void SetSourceViewAccess(SourceViewAccess* access) { g_sources = access; }

DebDialogs& DebDialogs::Instance() { return *g_dialogs; }
void DebDialogs::SetInstance(DebDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_cancelDialogs; }

// The index of the page with this id, for the sheet to open at. With pages 35712, 35717, 35742 the
// id 35717 gives 1; an id that is not in the list, or an empty list, gives 0, so the caller can't
// tell a missing page from the first one.
int EnvSheetSelectPage(uint32_t id, const std::vector<uint32_t>& pages) {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == id) return int(i);
  return 0;
}

CoreCommandOps& TheCoreCommandOps() {
  static CoreCommandOps ops;
  return ops;
}

// ---- Edit ----

int CoreCommandOps::DoEditFindString(const DebCmdRequest*) {
  // The dialog starts with the last search text. Nothing is read back from the data here, so
  // cancelling and confirming look the same to the caller.
  DebDialogData d;
  if (Core()) d.text = Core()->findText;
  DebDialogs::Instance().Show(DebDialog::FindText, d);
  return 0;
}

// Shared by find next and find previous. It fails only without a main object or a stored text; a
// search that finds nothing, or an active window that is no source view, still returns 0.
static int findStep(bool forward) {
  CDebCore* core = Core();
  if (!core || core->findText.empty()) return -1;
  // The workspace page searches its items while it has the focus.
  if (CDebWorkspacePage* page = core->debTreePage.FocusedPage()) {
    page->Find(core->findText, forward, core->findCase != 0);
    return 0;
  }
  const int view = lastView();
  // The view test also guards g_sources, which is null whenever lastView has no source access to
  // ask.
  if (isSource(activeKind()) && view >= 0)
    g_sources->Find(view, core->findText, uint32_t(core->findCase ? 4 : 0), forward);
  return 0;
}
int CoreCommandOps::DoEditFindNext(const DebCmdRequest*) { return findStep(true); }
int CoreCommandOps::DoEditFindPrevious(const DebCmdRequest*) { return findStep(false); }

int CoreCommandOps::DoEditFindText(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const int kind = activeKind();
  const bool list = kind == int(kWndWatch1) || kind == int(kWndWatch2) || kind == int(kWndWatch3) ||
                    kind == int(kWndWatch4) || kind == int(kWndSymbol) || kind == int(kWndLocals);
  if (!list && !isSource(kind)) return -1;
  const std::string text = has(r, DebCmdRequest::kText) && r->text ? r->text : "";
  // An empty or absent text is not an error here, unlike in findStep, which answers -1 for an
  // empty stored text.
  if (text.empty()) return 0;
  const bool forward = has(r, DebCmdRequest::kNumber) ? r->number != 0 : true;
  // A switch word in the request replaces the flags as a whole. Only without one does the stored
  // case setting count, as 4 when it is set and 0 otherwise.
  const uint32_t flags = has(r, DebCmdRequest::kSwitch) ? uint32_t(r->switchWord) : uint32_t(core->findCase ? 4 : 0);
  if (isSource(kind) && lastView() >= 0) g_sources->Find(lastView(), text, flags, forward);
  return 0;
}

// Replacing is not supported: the message, then the source view searches
// as the replace would (its text is never changed).
static int replaceNotSupported(int how) {
  // The message comes before any check, so the user sees it even when there is no search text and
  // the command then returns -1.
  tellNotSupported();
  CDebCore* core = Core();
  if (!core || core->findText.empty()) return -1;
  if (isSource(activeKind()) && lastView() >= 0)
    g_sources->Replace(lastView(), core->findText, core->replaceText, uint32_t(core->findCase ? 4 : 0), how);
  return 0;
}
int CoreCommandOps::DoReplaceForward(const DebCmdRequest*) { return replaceNotSupported(0); }
int CoreCommandOps::DoReplaceBackward(const DebCmdRequest*) { return replaceNotSupported(1); }
int CoreCommandOps::DoReplaceAll(const DebCmdRequest*) { return replaceNotSupported(2); }

int CoreCommandOps::DoEditBookMark(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const int kind = activeKind();
  if (isSource(kind)) {
    const int view = lastView();
    if (view < 0) return -1;
    if (!doIt(r)) return 0;
    std::string text;
    DebWndRequest q;
    q.nCode = 4;
    bool converted = false;
    // The preferred text is the position of the address the active window reports, as file name,
    // "$" and line number. Any other answer than 1, or an address without a source line, leaves
    // converted false and the caret position is used instead.
    if (core->winUpdater.WinMgrQueryActive(&q) == 1) {
      TargetAddress a = q.addr;
      SourcePosition position{};
      // Held to the end of this block, so the file name the lookup delivers is copied into text
      // before the engine is released.
      EngineLockGuard engine(EngineLock());
      if (symAddressToLineno(&a, &position) == 0 && position.fileName) {
        text = std::string(position.fileName) + "$" + std::to_string(position.line);
        converted = true;
      }
    }
    if (!converted) {
      // The failed address lookup is no failure of the command, since the caret position replaces
      // it; its errors must not be left behind to be shown later.
      ErrorClear();
      char buf[600];
      // The caret line counts from 0 and the text from 1: a caret line of 41 in main.c gives
      // main.c$42.
      std::snprintf(buf, sizeof buf, "%s$%lu", g_sources->FileName(view).c_str(),
                    (unsigned long)(g_sources->CaretLine(view) + 1));
      text = buf;
    }
    DebDialogData d;
    d.text = text;
    d.page = 0;
    d.caption = kStrBookmarkCaption;
    DebDialogs::Instance().Show(DebDialog::BookmarkSheet, d);
    return 0;
  }
  if (kind == int(kWndMemory)) {
    if (!core->winUpdater.WinMgrIsKindOpen(kWndMemory)) return -1;
    if (!doIt(r)) return 0;
    DebDialogData d;
    d.page = 1;
    d.caption = kStrBookmarkCaption;
    DebDialogs::Instance().Show(DebDialog::BookmarkSheet, d);
    return 0;
  }
  return -1;
}

int CoreCommandOps::DoEditBookMarkSet(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const int kind = activeKind();
  if (isSource(kind)) {
    const int view = lastView();
    if (view < 0) return -1;
    if (!doIt(r)) return 0;
    g_sources->ToggleBookmark(view);
    redrawSourceMarks(core, uint32_t(kind));
    return 0;
  }
  if (kind == int(kWndMemory)) {
    // The memory window toggles the mark of its selection (request 68).
    if (!doIt(r)) return 0;
    DebWndRequest u;
    u.nCode = 68;
    return core->winUpdater.WinMgrExecuteActive(&u) ? 0 : -1;
  }
  return -1;
}

int CoreCommandOps::DoEditBookMarkCurNext(const DebCmdRequest* r) {
  if (!Core()) return -1;
  if (activeKind() == int(kWndMemory)) {
    // The memory window's next or previous mark from its caret (request 69).
    if (Core()->debSetting.GetMemMarkCount() == 0) return -1;
    if (!doIt(r)) return 0;
    DebWndRequest u;
    u.nCode = 69;
    // 1 moves forward and 0 backward; without a number in the request the move is forward.
    u.nValue = has(r, DebCmdRequest::kNumber) ? (r->number != 0 ? 1 : 0) : 1;
    Core()->winUpdater.WinMgrExecuteActive(&u);
    return 0;
  }
  const int view = lastView();
  // The order matters: HasBookmarks is reached only with a valid view, which also means that
  // g_sources is set.
  if (!isSource(activeKind()) || view < 0 || !g_sources->HasBookmarks(view)) return -1;
  if (!doIt(r)) return 0;
  const bool forward = has(r, DebCmdRequest::kNumber) ? r->number != 0 : true;
  g_sources->MoveToBookmark(view, forward, false);
  return 0;
}

int CoreCommandOps::DoEditBookMarkNext(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  // This asks the store for marks of whichever file, whereas DoEditBookMarkCurNext asks the last
  // active view only. The command can therefore act although the current file has no mark.
  if (!core->debSetting.HasSrcMarks()) return -1;
  const int view = lastView();
  if (view < 0 || !g_sources) return -1;
  if (!doIt(r)) return 0;
  const bool forward = has(r, DebCmdRequest::kNumber) ? r->number != 0 : true;
  if (g_sources->MoveToBookmark(view, forward, false)) return 0;
  // The other files in the store's order where the windows offer it.
  if (g_sources->MoveAcrossFiles(view, forward) >= 0) return 0;
  // The other documents in order, wrapping, once round.
  const int count = g_sources->Count();
  // With three documents and view 0, forward tries 1, 2, 0 and backward 2, 1, 0. The last step
  // comes back to the starting view, which makes the search wrap inside a single document too.
  // Adding count keeps the backward index from going negative, and with no documents the loop
  // body, and so the division by count, is never reached.
  for (int step = 1; step <= count; ++step) {
    const int doc = forward ? (view + step) % count : (view - step + count) % count;
    if (g_sources->MoveToBookmark(doc, forward, true)) return 0;
  }
  return 0;
}

int CoreCommandOps::DoEditBookMarkCurAllClear(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const int kind = activeKind();
  if (isSource(kind)) {
    const int view = lastView();
    if (view < 0 || !g_sources->HasBookmarks(view)) return -1;
    if (!doIt(r)) return 0;
    const std::string file = g_sources->FileName(view);
    // The marks are removed from the settings' store by file name, so the source windows have to
    // be told to repaint afterwards.
    core->debSetting.RemoveSrcMarksOfFile(file);
    redrawSourceMarks(core, kWndSource);
    return 0;
  }
  if (kind == int(kWndMemory)) return clearMemoryMarks(core, r);
  return -1;
}

int CoreCommandOps::DoEditBookMarkAllClear(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  // The kind to clear comes from the request's number and not from the active window, unlike in
  // DoEditBookMarkCurAllClear; without a number it is 0.
  const uint32_t kind = has(r, DebCmdRequest::kNumber) ? uint32_t(r->number) : 0;
  if (isSource(int(kind))) {
    if (!core->debSetting.HasSrcMarks()) return -1;
    if (!doIt(r)) return 0;
    core->debSetting.ClearSrcMarks();
    redrawSourceMarks(core, kWndSource);
    return 0;
  }
  if (kind == kWndMemory) return clearMemoryMarks(core, r);
  return -1;
}

// ---- Copy, paste, properties ----

namespace {
// These three stay null until the setters below are called. Without them copy answers -1, paste
// goes on with an empty text and select-all answers false.
bool (*g_clipSet)(const std::string&) = nullptr;
std::string (*g_clipGet)() = nullptr;
bool (*g_selectInput)(bool) = nullptr;
// Buffer size for a copied selection, with one byte kept for the terminator: at most 4095 bytes
// reach the clipboard.
constexpr size_t kClipText = 4096;
}  // namespace

void SetSelectAllAccess(bool (*selectInput)(bool doIt)) { g_selectInput = selectInput; }
bool DebSelectAllInput(bool doIt) { return g_selectInput && g_selectInput(doIt); }

void SetClipboardAccess(bool (*set)(const std::string&), std::string (*get)()) {
  g_clipSet = set;
  g_clipGet = get;
}

bool DebSelectedText(CDebCore& core, size_t size, std::string* text) {
  // Query 2 (the selection's text) into a cleared buffer of the size.
  const auto query = [&] {
    // Filled anew on each call, so that nothing the workspace page wrote before declining can show
    // up in the active window's answer. The request points into this buffer, so text must not be
    // resized until the query has returned.
    text->assign(size, '\0');
    DebWndRequest q;
    q.nCode = 2;
    q.pszText = text->data();
    q.nParam = uint32_t(size);
    return q;
  };
  DebWndRequest page = query();
  if (core.debTreePage.Execute(&page) != 1) {
    DebWndRequest q = query();
    if (core.winUpdater.WinMgrQueryActive(&q) != 1) {
      text->clear();
      return false;
    }
  }
  // Cuts the buffer down to the text before its first zero byte. A buffer filled to the end still
  // stops at the string's own terminator, and is then shortened to size - 1.
  text->resize(std::min(std::strlen(text->c_str()), size - 1));
  return true;
}

int CoreCommandOps::DoEditCopy(const DebCmdRequest*) {
  CDebCore* core = Core();
  std::string buffer;
  if (!core || !DebSelectedText(*core, kClipText, &buffer)) return -1;
  if (!g_clipSet || !g_clipSet(buffer)) return -1;
  return 0;
}

int CoreCommandOps::DoEditPaste(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (!core) return 0;
  // A local copy, because the request carries only a pointer and a length; it has to live until
  // the window has handled the request.
  std::string text = g_clipGet ? g_clipGet() : std::string();
  DebWndRequest x;
  x.nCode = 16;
  x.pszText = text.data();
  x.nParam = uint32_t(text.size());
  core->winUpdater.WinMgrExecuteActive(&x);
  return 0;
}

int CoreCommandOps::DoEditProperty(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (!core) return -1;
  // The focused item of the workspace page first, then the active window.
  DebWndRequest page;
  page.nCode = 12;
  if (core->debTreePage.Execute(&page) == 1) return 0;
  // The page's refusal only means that the active window is asked next, so its errors are dropped
  // before that query.
  ErrorClear();
  DebWndRequest q;
  q.nCode = 12;
  if (core->winUpdater.WinMgrQueryActive(&q) == 1) return 0;
  ErrorClear();
  return -1;
}

// ---- The add-bookmark and jump dialogs ----

int CoreCommandOps::DoDlgBookMarkSet(const DebCmdRequest* r) {
  if (!Core()) return -1;
  DebDialogData d;
  d.caption = 2131;
  if (has(r, DebCmdRequest::kRange)) {
    d.address = r->address;
    d.end = r->rangeEnd;
  }
  if (has(r, DebCmdRequest::kText) && r->text) {
    // A name given in the request wins; the lookup below runs only for a range that came without
    // one.
    d.text = r->text;
  } else if (has(r, DebCmdRequest::kRange)) {
    // Unnamed: a variable that starts the range and fills it names it.
    EngineLockGuard engine(EngineLock());
    char scoped[600] = "", label[600] = "";
    bool named = false;
    // Two names are needed: the scoped one goes into the sizeof expression, the label is what the
    // dialog gets.
    if (symAddressToName(&r->address, scoped, sizeof scoped) && symLabelAt(&r->address, label, sizeof label)) {
      ExprValue size{};
      const std::string text = std::string("sizeof(") + scoped + ")";
      // The range end is inclusive. A 4-byte variable at 0x100 names the range 0x100 to 0x103, as
      // 0x103 - 0x100 + 1 = 4, but not 0x100 to 0x107. The 64-bit arithmetic keeps a range over
      // the full 32-bit space from wrapping to 0.
      if (exprEvaluateText(text.c_str(), &size) == 0 && size.kind == EXPR_KIND_INTEGER &&
          uint64_t(size.value.integer.low) == uint64_t(r->rangeEnd) - r->address.offset + 1) {
        d.text = label;
        named = true;
      }
    }
    // A range that no variable fills is a normal case, so errors of the lookup or the evaluation
    // are dropped and the dialog opens without a name.
    if (!named) ErrorClear();
  }
  // The second field carries a pointer to a text here, not a number.
  if (has(r, DebCmdRequest::kSecond) && r->second) d.text2 = reinterpret_cast<const char*>(r->second);
  if (has(r, DebCmdRequest::kNumber)) d.value = r->number;
  if (has(r, DebCmdRequest::kValue)) d.options = int32_t(r->value);
  // Not a page number in this dialog: it passes on the request's flags, which tell the fields that
  // were given from those left at their defaults.
  d.page = r ? int(r->flags) : 0;
  DebDialogs::Instance().Show(DebDialog::BookmarkAdd, d);
  return 0;
}

int CoreCommandOps::jumpDialog(int mode) {
  if (!Core()) return -1;
  DebDialogData d;
  d.value = mode;
  DebDialogs::Instance().Show(DebDialog::Jump, d);
  return 0;
}
int CoreCommandOps::DoDlgJumpSource(const DebCmdRequest*) { return jumpDialog(0); }
int CoreCommandOps::DoDlgDisplayPosition(const DebCmdRequest*) { return jumpDialog(1); }
int CoreCommandOps::DoDlgJumpTrace(const DebCmdRequest*) { return jumpDialog(2); }

int CoreCommandOps::DoEditJump(const DebCmdRequest*) {
  if (!Core()) return -1;
  // No preset kind or window; the dialog moves the window it names.
  DebDialogData d;
  d.value = -1;
  // Unlike jumpDialog, which returns 0 however the dialog ends, this reports a result of 0 as -1.
  return DebDialogs::Instance().Show(DebDialog::Jump, d) ? 0 : -1;
}

// ---- Settings and dialogs ----

int CoreCommandOps::DoCallStack(const DebCmdRequest*) { return dialog(DebDialog::CallStack); }
int CoreCommandOps::DoFunctionCall(const DebCmdRequest*) { return dialog(DebDialog::FunctionCall); }
int CoreCommandOps::DoVectorTable(const DebCmdRequest*) { return dialog(DebDialog::Vector); }
int CoreCommandOps::DoPortSettings(const DebCmdRequest*) { return dialog(DebDialog::PortSheet, 35703, 0, kStrPortCaption); }
int CoreCommandOps::DoInputPortSettings(const DebCmdRequest*) {
  return dialog(DebDialog::PortSheet, 35704, 1, kStrPortCaption);
}
int CoreCommandOps::DoOutputPortSettings(const DebCmdRequest*) {
  return dialog(DebDialog::PortSheet, 35705, 2, kStrPortCaption);
}
int CoreCommandOps::DoInterruptSettings(const DebCmdRequest*) { return dialog(DebDialog::Interrupt); }
int CoreCommandOps::DoDebugEnvironment(const DebCmdRequest*) {
  return dialog(DebDialog::EnvSheet, 35707, 0, kStrEnvCaption);
}
int CoreCommandOps::DoEnvPage(const DebCmdRequest*) {
  // One handler serves several menu ids, so the page is chosen by the command being run; an id
  // without a page of its own opens the first.
  const uint32_t id = currentCommand;
  return dialog(DebDialog::EnvSheet, id, EnvSheetSelectPage(id, DebDialogs::Instance().EnvSheetPages()), kStrEnvCaption);
}
int CoreCommandOps::DoAccessWidth(const DebCmdRequest*) { return 0; }
int CoreCommandOps::DoCustomize(const DebCmdRequest*) {
  tellNotSupported();
  return 0;
}

// The analysis windows' operations: the flag bar's flags, the environment
// sheet's own pages (35712, 35717, 35718, 35742, 35743) open the sheet
// there; the analysis menu's table (ops_analysis.cpp); any other id says
// that it is not supported instead of doing nothing.
int CoreCommandOps::AnalysisCommand(uint32_t id, const DebCmdRequest* r) {
  // The flag bar's flags: the register field inverted.
  static const struct {
    uint32_t id;
    uint16_t field;
    // Index into the main object's targetStatus, where the flag's last known value is kept; a new
    // row needs an entry there as well.
    int word;
  } kFlags[] = {{35415, 0x2716, 0}, {35414, 0x2616, 1}, {35417, 0x2516, 2}, {35418, 0x2416, 3},
                {35419, 0x2316, 4}, {35420, 0x2216, 5}, {35542, 0x2816, 6}};
  for (const auto& f : kFlags) {
    if (f.id != id) continue;
    CDebCore* core = Core();
    if (!core || !core->IsDebugStarted()) return -1;
    uint32_t value = 0;
    // Hides the request of the same name; inside this loop r is the engine's result.
    int r;
    {
      EngineLockGuard engine(EngineLock());
      // Read, inversion and write happen under one lock, so no other engine user can change the
      // flag in between. A value of 1 is written back as 0, and 0 as 1. The kept status follows
      // only after a successful write, so a failed one leaves it at the old value.
      r = urReadRegister(f.field, &value);
      if (r == 0) r = urWriteRegister(f.field, value ? 0 : 1);
      if (r == 0) core->targetStatus[f.word] = value ? 0 : 1;
    }
    core->winUpdater.WinMgrUpdateAll(0);
    return r;
  }
  // The event list (ShowEventList).
  if (id == 35580) return dialog(DebDialog::EventList, id);
  if (id == 35712 || id == 35717 || id == 35718 || id == 35742 || id == 35743)
    return dialog(DebDialog::EnvSheet, id, EnvSheetSelectPage(id, DebDialogs::Instance().EnvSheetPages()),
                  kStrEnvCaption);
  bool handled = false;
  // The result alone can't tell an operation that returned 0 from an unknown id; handled does, and
  // only an unknown id goes on to the message.
  const int done = AnalysisMenuOperation(id, r, &handled);
  if (handled) return done;
  tellNotSupported();
  return 0;
}
