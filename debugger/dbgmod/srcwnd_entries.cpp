// C entries of the module for the IDE's test probe over the cell-buffer
// windows: an action on a pane of a window, and the state of the last
// active source view.
#include <QApplication>
#include <QMdiArea>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/regwnd.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wnd_template.h"
#include "../core/exports/src/core_ops.h"

namespace {

// Turns one-line text actions from a test probe into calls on the source and disassembly panes,
// and lets the core's edit commands reach source documents by index. DebViewAction tries its
// routes in a fixed order: memory windows, "move", "goto", registers, disassembly, then source.
// The action functions parse a verb and its arguments, set an ok flag and return output or an
// error text, which is cut to the caller's buffer. The find and state entries work on the last
// active source view instead of a named pane.
void copyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  // One byte is kept for the terminator: with size 5, "window" becomes "wind".
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

CSrcView* sourcePane(const char* name, int pane) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
  if (!t) return nullptr;
  // A null and an empty name both ask for the document with a null name.
  auto* doc = dynamic_cast<CSrcDoc*>(name && *name ? t->FindDocument(name) : t->FindDocument(nullptr));
  if (!doc) return nullptr;
  // Zero and negative panes are all passed as -1; only a positive number picks a pane by its
  // number.
  return pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
}

bool numbers(std::istringstream& in, int* a, int* b) { return bool(in >> *a >> *b); }

// One action on the pane; the probe's output lines, or an error text.
std::string act(CSrcView* v, const std::string& action, bool* ok) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  *ok = true;
  if (verb == "dump") {
    return DebProbeLines(v->DumpText());
  }
  if (verb == "size") {
    int cols = 0, rows = 0;
    // The comma expression first clears ok, then returns the text as the error. The other error
    // returns here work the same way.
    if (!numbers(in, &cols, &rows)) return *ok = false, "view KIND size COLS ROWS";
    v->SetCells(cols, rows);
    return std::string();
  }
  // The index is the code handed to CellMouse (press 0, release 1, click 2), so the order must
  // stay.
  static const char* const kMouse[] = {"press", "release", "click"};
  for (int i = 0; i < 3; ++i)
    if (verb == kMouse[i]) {
      int col = 0, row = 0;
      if (!numbers(in, &col, &row)) return *ok = false, verb + " COL ROW";
      std::string shift;
      in >> shift;
      v->CellMouse(i, col, row, shift == "shift");
      return std::string();
    }
  if (verb == "reads") {
    // The target reads of the document's code cache.
    return "reads " + std::to_string(v->GetDocument()->Reads()) + "\n";
  }
  if (verb == "mode") {
    // A bare "mode" leaves -1, because reading at the end of the stream does not touch the
    // variable; "mode x" gives 0.
    int mode = -1;
    in >> mode;
    v->SetDisplayMode(mode);
    return std::string();
  }
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(v))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    v->setFocus();
    // The activation is reported directly and does not depend on a focus event arriving.
    NoteSrcViewActivation(v, 1);
    return std::string();
  }
  if (verb == "scroll") {
    std::string how;
    in >> how;
    const int visible = v->VisibleRows();
    const uint32_t top = v->TopLine();
    // The top line is unsigned, so moves up are checked before subtracting: from top 10 with 25
    // visible rows, "pageup" gives 0 and does not wrap.
    if (how == "lineup") v->SetTop(top ? top - 1 : 0);
    else if (how == "linedown") v->SetTop(top + 1);
    else if (how == "pageup") v->SetTop(top > uint32_t(visible) ? top - uint32_t(visible) : 0);
    else if (how == "pagedown") v->SetTop(top + uint32_t(visible));
    else if (how == "top") v->SetTop(0);
    else if (how == "bottom") v->SetTop(v->GetDocument()->LineCount());
    else return *ok = false, "scroll lineup|linedown|pageup|pagedown|top|bottom";
    v->Refill();
    return std::string();
  }
  *ok = false;
  return "view KIND[:NAME] dump|size|press|release|click|scroll|focus ...";
}

CDAsmView* asmPane(int pane) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndDisasm);
  auto* doc = t ? dynamic_cast<CDAsmDoc*>(t->FindDocument(nullptr)) : nullptr;
  if (!doc) return nullptr;
  return pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
}

std::string actAsm(CDAsmView* v, const std::string& action, bool* ok) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  *ok = true;
  if (verb == "dump") {
    return DebProbeLines(v->DumpText());
  }
  if (verb == "size") {
    int cols = 0, rows = 0;
    if (!numbers(in, &cols, &rows)) return *ok = false, "view KIND size COLS ROWS";
    v->SetCells(cols, rows);
    return std::string();
  }
  static const char* const kMouse[] = {"press", "release", "click"};
  for (int i = 0; i < 3; ++i)
    if (verb == kMouse[i]) {
      int col = 0, row = 0;
      if (!numbers(in, &col, &row)) return *ok = false, verb + " COL ROW";
      v->CellMouse(i, col, row, false);
      return std::string();
    }
  if (verb == "scroll") {
    std::string how;
    // A missing count stays 1. One that is not a number reads as 0, which is raised to 1 for the
    // stepping verbs but stays 0 for "thumb" and "track".
    int n = 1;
    in >> how;
    in >> n;
    if (how == "thumb" || how == "track") {
      v->DoVScroll(how == "thumb" ? 4 : 5, std::clamp(n, 0, 16384));
      return std::string();
    }
    if (n < 1) n = 1;
    // The index is the scroll code. Slots 4 and 5 are blank because "thumb" and "track" are
    // handled above with a position; the test for a blank keeps a bare "scroll" from matching
    // them.
    static const char* const kCodes[] = {"lineup", "linedown", "pageup", "pagedown", "", "", "top", "bottom"};
    for (int code = 0; code < 8; ++code)
      if (how == kCodes[code] && *kCodes[code]) {
        for (int k = 0; k < n; ++k) v->DoVScroll(code);
        return std::string();
      }
    return *ok = false, "scroll lineup|linedown|pageup|pagedown [N]|top|bottom";
  }
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(v))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    v->setFocus();
    SetDisasmFocusFlag(1);
    return std::string();
  }
  *ok = false;
  return "view KIND dump|size|press|release|click|scroll|focus|goto ...";
}

// "goto HEX": update 3 with the address to the kind's template (which opens
// a closed disassembly window).
bool gotoAction(uint32_t kind, const std::string& action, std::string* out) {
  std::istringstream in(action);
  std::string verb, hex;
  in >> verb >> hex;
  // False leaves out untouched and lets the caller try other actions. Once the verb is "goto" the
  // action counts as handled, even when there is no template and the answer is 0.
  if (verb != "goto") return false;
  CDebWndTemplateQt* t = DebWndTemplateOf(kind);
  DebWndRequest r;
  r.nCode = 3;
  // Read as hex with or without 0x, so "1F00" gives offset 7936; text that is not hex gives 0.
  r.addr.offset = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
  *out = "answer " + std::to_string(t ? t->Update(&r) : 0) + "\n";
  return true;
}

// The source views as the core's edit commands reach them: the documents
// of the source kind in opening order.
struct SrcViews : SourceViewAccess {
  // Built anew on each call, so an index holds only until a document opens or closes. Documents of
  // another type are skipped and take no index.
  static std::vector<CSrcDoc*> docs() {
    std::vector<CSrcDoc*> out;
    CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
    if (t && t->DocTemplate())
      for (CCmnDoc* d : t->DocTemplate()->Documents())
        if (auto* s = dynamic_cast<CSrcDoc*>(d)) out.push_back(s);
    return out;
  }
  static CSrcView* view(int doc) {
    const auto all = docs();
    // The sign is tested first, since a negative index would turn into a huge size_t. Callers
    // treat the null result as no view.
    return doc >= 0 && size_t(doc) < all.size() ? all[size_t(doc)]->GetView(-1) : nullptr;
  }
  int LastActive() override {
    CSrcView* v = GetLastActiveSrcView();
    const auto all = docs();
    // A null view ends the loop at once, so -1 covers both no active view and one whose document
    // is not listed.
    for (size_t i = 0; v && i < all.size(); ++i)
      if (all[i] == v->GetDocument()) return int(i);
    return -1;
  }
  int Count() override { return int(docs().size()); }
  std::string FileName(int doc) override {
    CSrcView* v = view(doc);
    return v ? v->GetDocument()->RequestedName() : std::string();
  }
  uint32_t CaretLine(int doc) override {
    CSrcView* v = view(doc);
    // Lines count from 1 here, which leaves 0 free to mean no view: a caret on line index 9 gives
    // 10.
    return v ? v->CaretLine() + 1 : 0;
  }
  bool Find(int doc, const std::string& text, uint32_t flags, bool forward) override {
    CSrcView* v = view(doc);
    // Only the bit of value 4 is used, for matching case: flags 5 sets it, flags 3 does not.
    return v && v->Find(text, forward, (flags & 4) != 0);
  }
  // Bookmarks are not kept by these windows yet.
  bool HasBookmarks(int) override { return false; }
  void ToggleBookmark(int) override {}
  bool MoveToBookmark(int, bool, bool) override { return false; }
};

const bool g_srcViews = (SetSourceViewAccess(new SrcViews), true);

}  // namespace

extern "C" {

int32_t DebMemViewAction(int32_t pane, const char* action, char* out, int32_t size);

// -1 with the error text when the window is not open or the action is bad.
__attribute__((visibility("default"))) int32_t DebViewAction(uint32_t kind, const char* name, int32_t pane,
                                                            const char* action, char* out, int32_t size) {
  // Comes first, so a memory window's "move" and "goto" are also left to DebMemViewAction; the
  // name is not passed on.
  if (kind == kWndMemory) return DebMemViewAction(pane, action, out, size);
  std::string text;
  {
    // "move X Y": the pane's frame to that place of the MDI area.
    std::istringstream in(action ? action : "");
    std::string verb;
    int x = 0, y = 0;
    if (in >> verb && verb == "move") {
      // Source kinds are those whose low 16 bits start with hex digit 2: 0x2003 matches, 0x1002
      // does not.
      const bool code = kind == kWndDisasm || (kind & 0xF000) == 0x2000;
      QWidget* view = kind == kWndDisasm ? static_cast<QWidget*>(asmPane(pane))
                                         : code ? static_cast<QWidget*>(sourcePane(name, pane)) : nullptr;
      // Any other window: the first frame of its kind.
      CDebWndTemplateQt* t = code ? nullptr : DebWndTemplateOf(kind);
      // For a code window t is null, so a missing pane ends as "window not open" and never moves
      // some other frame.
      CCmnFrame* f = view ? FrameOfView(view) : t ? t->FindFrame(nullptr) : nullptr;
      // The numbers are read only once a frame is found, so a closed window is reported before bad
      // coordinates.
      if (!f || !(in >> x >> y)) {
        copyOut(f ? "move X Y" : "window not open", out, size);
        return -1;
      }
      f->move(x, y);
      // Writes just the terminator, so the caller does not read old text from its buffer.
      copyOut("", out, size);
      return 0;
    }
  }
  // Runs before any pane is looked up, because the window may still be closed. It returns 0 even
  // for "answer 0"; the caller must read the text.
  if (gotoAction((kind & 0xF000) == 0x2000 ? kWndSource : kind, action ? action : "", &text)) {
    copyOut(text, out, size);
    return 0;
  }
  if (kind == kRegWndKind) {
    bool ok = false;
    copyOut(RegWndProbeAction(action ? action : "", &ok), out, size);
    return ok ? 0 : -1;
  }
  if (kind == kWndDisasm) {
    CDAsmView* a = asmPane(pane);
    if (!a) {
      copyOut("window not open", out, size);
      return -1;
    }
    bool ok = false;
    copyOut(actAsm(a, action ? action : "", &ok), out, size);
    return ok ? 0 : -1;
  }
  // Any kind not handled so far and not a source kind also ends as "window not open".
  CSrcView* v = (kind & 0xF000) == 0x2000 ? sourcePane(name, pane) : nullptr;
  if (!v) {
    copyOut("window not open", out, size);
    return -1;
  }
  bool ok = false;
  text = act(v, action ? action : "", &ok);
  copyOut(text, out, size);
  return ok ? 0 : -1;
}

// Find on the last active source view: "status "TEXT"" after it, or -1
// without a source view.
__attribute__((visibility("default"))) int32_t DebSrcWinFind(const char* text, int32_t back, int32_t matchCase,
                                                            char* out, int32_t size) {
  CSrcView* v = GetLastActiveSrcView();
  if (!v) {
    copyOut("window not open", out, size);
    return -1;
  }
  // The result is dropped: a search without a match still returns 0, and the outcome is in the
  // status text.
  v->Find(text ? text : "", back == 0, matchCase != 0);
  copyOut("status \"" + SrcFindStatus() + "\"", out, size);
  return 0;
}

// "source "PATH" lines N width W mode M top L.S caret L.S" or "none".
__attribute__((visibility("default"))) int32_t DebSrcWinState(char* out, int32_t size) {
  CSrcView* v = GetLastActiveSrcView();
  std::string text = "none";
  if (v && v->GetDocument()) {
    CSrcDoc* d = v->GetDocument();
    char buffer[1400];
    // Top and caret are printed counting from 1, with a fixed ".0" after them. A very long path is
    // cut at the buffer's end, losing the fields behind it.
    std::snprintf(buffer, sizeof buffer, "source \"%s\" lines %u width %u mode %d top %u.0 caret %u.0",
                  d->RequestedName().c_str(), d->LineCount(), d->LineWidth(), v->DisplayMode(), v->TopLine() + 1,
                  v->CaretLine() + 1);
    text = buffer;
  }
  copyOut(text, out, size);
  return 0;
}

}  // extern "C"
