// C entries of the module for the IDE's test probe over the memory window
// and the saved states: an action on a memory pane, the state a window's
// SaveState hands over (as the reopen would take it back), and the target
// reads of the debugger windows.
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
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/memwnd.h"
#include "kzdbgui/window_probe.h"

namespace {

// Here size counts the end byte too, so at most size - 1 characters are copied: "answer" into 4
// bytes gives "ans". Longer text is cut without notice, and a null buffer or a size of 0 or less
// writes nothing.
void memCopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// One outer pair of quotes goes, and only when both ends have one; a lone quote character stays,
// since it is shorter than 2. Quotes and backslashes inside are kept as they are.
std::string memUnquote(std::string w) {
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
  return w;
}

std::string memHex(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%08X", v);
  return t;
}

// 0 is the answer for an unknown name, and the key action turns it into its usage text, so no
// entry of the table may have the code 0.
int memKeyOf(const std::string& name) {
  static const struct {
    const char* name;
    int key;
  } kKeys[] = {{"tab", CMemView::kKeyTab},       {"return", CMemView::kKeyReturn}, {"escape", CMemView::kKeyEscape},
               {"home", CMemView::kKeyHome},     {"end", CMemView::kKeyEnd},       {"left", kCmnKeyLeft},
               {"right", kCmnKeyRight},          {"up", kCmnKeyUp},                {"down", kCmnKeyDown}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.key;
  return 0;
}

// Resizes the pane's frame so that the pane shows the cells, then fixes the
// model's cells exactly.
void memSetCells(CMemView* v, QWidget* w, int cols, int rows) {
  CCmnFrame* f = FrameOfView(w);
  // A character size of 0 would ask for an empty pane, so a cell counts as at least 1 by 1 pixel.
  const QSize cell(std::max(1, v->m_nCharWidth), std::max(1, v->m_nCharHeight));
  // One row more than asked is given in height: 80 by 10 cells of 8 by 16 pixels make 640 by 176.
  const QSize want(cols * cell.width(), (rows + 1) * cell.height());
  if (f && f->isMaximized()) f->showNormal();
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(w)) {
    // The wanted size is that of the viewport. The widget's margin around its viewport is added
    // here and the frame's margin around the widget on the next line, so the frame's new size
    // leaves just the wanted cells inside.
    const QSize outer = want + (w->size() - area->viewport()->size());
    if (f) f->resize(outer + (f->size() - w->size()));
  }
  // The pending resize and layout events are delivered before SetCells; delivered later, they
  // could change the cells again after they were fixed.
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  v->SetCells(cols, rows);
}

// Runs one action line on a pane and returns its answer, which is empty for actions that have
// nothing to tell. A failing path clears *ok and returns its message in one statement through the
// comma operator, so a new failing path must clear *ok as well.
std::string memAct(CMemDoc* doc, int pane, const std::string& action, bool* ok) {
  *ok = true;
  CMemView* v = pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
  QWidget* widget = nullptr;
  // The view is the model and the widget its window; both are needed, because size, focus and move
  // act on the frame around the widget.
  for (QWidget* w : doc->Views())
    if (MemViewOf(w) == v) widget = w;
  if (!v || !widget) return *ok = false, "window not open";
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  std::string rest;
  std::getline(in, rest);
  // With nothing but spaces left, find_first_not_of gives npos and the min turns that into the
  // whole length, so rest becomes empty. Trailing spaces stay, which matters to type.
  rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
  std::istringstream args(rest);
  if (verb == "dump") {
    return DebProbeLines(v->DumpText());
  }
  if (verb == "size") {
    int cols = 0, rows = 0;
    if (!(args >> cols >> rows)) return *ok = false, "view KIND size COLS ROWS";
    memSetCells(v, widget, cols, rows);
    return std::string();
  }
  if (verb == "press" || verb == "click") {
    int col = 0, row = 0;
    std::string shift;
    if (!(args >> col >> row)) return *ok = false, verb + " COL ROW [shift]";
    // The word is optional: a failed read leaves shift empty, which means a plain click.
    args >> shift;
    v->OnMemLButtonDown(col, row, shift == "shift");
    return std::string();
  }
  if (verb == "scroll") {
    std::string how;
    // A missing count leaves n at 1. For thumb, n is the position instead and is held to 0 to
    // 16384, so 20000 becomes 16384.
    int n = 1;
    args >> how >> n;
    if (how == "thumb") {
      v->DoVScroll(kSbThumbPosition, std::clamp(n, 0, 16384));
      return std::string();
    }
    // The index in this table is the scroll code that DoVScroll gets, so the order must stay:
    // "pagedown 3" calls DoVScroll(3, 0) three times. The two empty names only hold places 4 and
    // 5, and the test for an empty name keeps a bare "scroll" from matching them.
    static const char* const kCodes[] = {"lineup", "linedown", "pageup", "pagedown", "", "", "top", "bottom"};
    for (int code = 0; code < 8; ++code)
      if (how == kCodes[code] && *kCodes[code]) {
        for (int k = 0; k < std::max(1, n); ++k) v->DoVScroll(code, 0);
        return std::string();
      }
    return *ok = false, "scroll lineup|linedown|pageup|pagedown [N]|top|bottom|thumb P";
  }
  if (verb == "focus") {
    // The subwindow is made active first, because Qt gives a widget the keyboard focus only within
    // an active window. The view's focus handler is then called directly, so it runs even if Qt
    // sends no focus event.
    if (CCmnFrame* f = FrameOfView(widget))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    widget->setFocus();
    v->OnMemSetFocus();
    return std::string();
  }
  if (verb == "type") {
    // The text goes in byte by byte. Without the cast to unsigned char, a byte from 0x80 up could
    // be sign-extended, 0xE9 to 0xFFFFFFE9.
    for (char c : memUnquote(rest)) v->OnChar(uint32_t(static_cast<unsigned char>(c)));
    return std::string();
  }
  if (verb == "key") {
    std::string name;
    args >> name;
    uint32_t flags = 0;
    if (name.rfind("shift+", 0) == 0) {
      flags = kCmnShift;
      name = name.substr(6);
    }
    // The name backtab is shift and tab together, whether or not a shift prefix was given.
    if (name == "backtab") {
      name = "tab";
      flags = kCmnShift;
    }
    const int key = memKeyOf(name);
    if (!key) return *ok = false, "key [shift+]tab|backtab|return|escape|home|end|left|right|up|down";
    v->OnMemKeyDown(key, flags);
    return std::string();
  }
  if (verb == "display") {
    // display UNIT CHARS LINEBYTES: the display-settings dialog's OK.
    DebWndRequest r;
    r.nCode = kMemReqDisplay;
    if (!(args >> r.nValue >> r.nValue2 >> r.nParam)) return *ok = false, "display UNIT CHARS LINEBYTES";
    // Execute is not told a pane, so the chosen view is made the current one first; select, split
    // and mark do the same.
    doc->SetCurrentView(v);
    return "answer " + std::to_string(doc->Execute(&r)) + "\n";
  }
  if (verb == "select" || verb == "split") {
    std::string a, b;
    if (!(args >> a >> b)) return *ok = false, verb + " HEX HEX";
    // Base 16 takes the number with or without a leading 0x. Text that is no hex number becomes
    // address 0, not an error.
    const TargetAddress first{uint32_t(std::strtoul(a.c_str(), nullptr, 16)), 0, 0};
    const uint32_t second = uint32_t(std::strtoul(b.c_str(), nullptr, 16));
    doc->SetCurrentView(v);
    if (verb == "select") return "answer " + std::to_string(v->SelectRange(first, second, 1)) + "\n";
    return "answer " + std::to_string(doc->ShowTwoPanes(first, TargetAddress{second, 0, 0})) + "\n";
  }
  if (verb == "mark") {
    doc->SetCurrentView(v);
    v->AddMarkFromSelection();
    return std::string();
  }
  if (verb == "nextmark" || verb == "prevmark") {
    int mode = 0;
    args >> mode;
    return "answer " + std::to_string(v->GoToMark(verb == "nextmark", mode)) + "\n";
  }
  if (verb == "tip") {
    int col = 0, row = 0;
    if (!(args >> col >> row)) return *ok = false, "tip COL ROW";
    // GetTipText wants pixels, so the cell is turned into its upper left corner: column 3 at a
    // width of 8 is x 24.
    return "tip \"" + v->GetTipText(col * v->m_nCharWidth, row * v->m_nCharHeight) + "\"\n";
  }
  if (verb == "drop") return "answer " + std::to_string(v->OnDrop(memUnquote(rest))) + "\n";
  if (verb == "reads") return "reads " + std::to_string(v->m_nReads) + " bytes " + std::to_string(v->m_nReadBytes) + "\n";
  if (verb == "caret") {
    TargetAddress start{};
    uint32_t end = 0;
    v->GetSelectedRange(&start, &end);
    return "caret " + std::to_string(v->m_caret.area) + " " + memHex(v->m_caret.address.offset) + " " +
           std::to_string(v->m_caret.digit) + " top " + memHex(v->m_addrTop.offset) + " unit " +
           std::to_string(v->m_nUnit) + " bytes " + std::to_string(v->BytesPerLine()) + " select " +
           std::to_string(v->m_bSelecting) + " " + memHex(start.offset) + " " + memHex(end) + " hbar " +
           std::to_string(v->m_bHScroll ? 1 : 0) + "\n";
  }
  if (verb == "move") {
    int x = 0, y = 0;
    CCmnFrame* f = FrameOfView(widget);
    if (!f || !(args >> x >> y)) return *ok = false, "move X Y";
    f->move(x, y);
    return std::string();
  }
  *ok = false;
  return "view 0x1004 dump|size|press|click|scroll|focus|type|key|display|select|split|drop|reads|caret|move|goto ...";
}

// The reopen's open parameter of a kind, as a template sees it.
struct StateCatcher : CDebWndTemplate {
  explicit StateCatcher(uint32_t kind) : CDebWndTemplate(kind) {}
  int Open(int, const char*, DebWndRequest* param) override {
    if (!param) return 1;
    // Open makes no window: it keeps a copy of the request and reports 1. The register selection
    // is copied out at once, since pExtra points to data of the caller that may be gone after the
    // call.
    seen = true;
    request = *param;
    if (GetKind() == kWndRegister && param->pExtra) select = static_cast<DebRegWndState*>(param->pExtra)->select;
    return 1;
  }
  bool seen = false;
  DebWndRequest request;
  std::vector<uint16_t> select;
};

// The templateOf hook captures nothing and finds the catcher here. It points to a local of
// DebWndStateText, so it must be null again before that function returns.
StateCatcher* g_catcher = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t DebMemViewAction(int32_t pane, const char* action, char* out,
                                                               int32_t size) {
  std::istringstream in(action ? action : "");
  std::string verb, hex;
  in >> verb;
  // The goto action is sent to the window kind's template, before a document is looked for, so it
  // does not need one. It returns 0 even without a template, with "answer 0" as the text.
  if (verb == "goto") {
    in >> hex;
    DebWndRequest r;
    r.nCode = 3;
    r.addr.offset = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
    CDebWndTemplateQt* t = DebWndTemplateOf(kWndMemory);
    memCopyOut("answer " + std::to_string(t ? t->Update(&r) : 0) + "\n", out, size);
    QApplication::processEvents();
    return 0;
  }
  CMemDoc* doc = OpenMemDoc();
  if (!doc) {
    memCopyOut("window not open", out, size);
    return -1;
  }
  bool ok = false;
  memCopyOut(memAct(doc, pane, action ? action : "", &ok), out, size);
  return ok ? 0 : -1;
}

// "state CODE addr HEX addr2 HEX value N value2 N param N,N..." of the
// window's SaveState taken back as the reopen takes it (the saved layout is
// left as it was), for the memory window also "memstate W0 ... W20"; -1
// when the window is not open.
__attribute__((visibility("default"))) int32_t DebWndStateText(uint32_t kind, const char* name, char* out,
                                                              int32_t size) {
  CDebCore* core = GetDebCore();
  // The kinds 0x2000 to 0x2FFF share the template of 0x2000, so 0x2003 is looked up there and its
  // document found by name.
  const bool source = (kind & 0xF000) == 0x2000;
  CDebWndTemplateQt* t = DebWndTemplateOf(source ? 0x2000 : kind);
  CCmnDoc* doc = t ? t->FindDocument(name && *name ? name : nullptr) : nullptr;
  if (!core || !doc) {
    memCopyOut("window not open", out, size);
    return -1;
  }
  CDebSetting& s = core->debSetting;
  WndLayoutData& L = s.layout;
  // SaveState writes into the live layout, so the fields are copied by value first and put back
  // after the reopen. A field that a window's SaveState starts to write must be added to both
  // lists, or asking for the text would change the saved layout.
  const auto asmAddress = L.asmAddress;
  const auto memState = L.memState, rmemState = L.rmemState;
  const auto traceMode = L.traceViewMode;
  const auto regSelect = L.regSelect;
  const auto cmdLimit = L.cmdHistoryLimit;
  const auto cmdHistory = L.cmdHistory;
  const auto entries = L.source.entries;
  std::vector<std::string> watch[4];
  for (int i = 0; i < 4; ++i) watch[i] = L.watchLists[i];
  doc->SaveState();
  StateCatcher catcher(source ? 0x2000 : kind);
  g_catcher = &catcher;
  WndLayoutHooks& hooks = WndLayoutHooksOf();
  // From here to the restore there must be no early return: the hooks are shared, and a later
  // reopen would still reach the catcher after it is gone.
  const WndLayoutHooks saved = hooks;
  hooks.templateOf = [](uint32_t) -> CDebWndTemplate* { return g_catcher; };
  hooks.restoreSplit = nullptr;
  std::string docName;
  // ReopenWindow gets a name for source windows only, and it is the document's own name, not the
  // one the caller passed.
  doc->GetName(docName);
  s.ReopenWindow(kind, source ? docName.c_str() : nullptr);
  hooks = saved;
  g_catcher = nullptr;
  L.asmAddress = asmAddress;
  L.memState = memState;
  L.rmemState = rmemState;
  L.traceViewMode = traceMode;
  L.regSelect = regSelect;
  L.cmdHistoryLimit = cmdLimit;
  L.cmdHistory = cmdHistory;
  L.source.entries = entries;
  for (int i = 0; i < 4; ++i) L.watchLists[i] = watch[i];
  std::string text;
  if (catcher.seen) {
    const DebWndRequest& r = catcher.request;
    std::string param;
    // A register selection takes the place of the plain parameter, as in "1,4,7"; an empty one
    // falls back to nParam.
    for (uint16_t n : catcher.select) param += (param.empty() ? "" : ",") + std::to_string(n);
    if (param.empty()) param = std::to_string(r.nParam);
    text = "state " + std::to_string(r.nCode) + " addr " + memHex(r.addr.offset) + " addr2 " + memHex(r.addr2.offset) +
           " value " + std::to_string(int32_t(r.nValue)) + " value2 " + std::to_string(int32_t(r.nValue2)) + " param " +
           param + "\n";
  } else {
    text = "state none\n";
  }
  if (auto* mem = dynamic_cast<CMemDoc*>(doc)) {
    const MemStateRecord rec = mem->BuildStateRecord();
    text += "memstate";
    char w[16];
    for (uint32_t word : rec.w) {
      std::snprintf(w, sizeof w, " %X", word);
      text += w;
    }
    text += "\n";
  }
  memCopyOut(text, out, size);
  return 0;
}

// The bookmark store: "src "LABEL" "FILE" LINE "ANCHOR"" per source mark
// in walk order, then "mem "LABEL" START END COLOUR "ANCHOR"" (hex).
__attribute__((visibility("default"))) int32_t DebMarksText(char* out, int32_t size) {
  CDebCore* core = GetDebCore();
  if (!core) {
    memCopyOut("no session", out, size);
    return -1;
  }
  const CDebSetting& s = core->debSetting;
  // Quotes and backslashes inside a label, file or anchor get a backslash, so a"b is written
  // "a\"b" and a reader can find where each part ends.
  const auto quoted = [](const std::string& t) {
    std::string q = "\"";
    for (char c : t) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  };
  std::string text;
  SrcMarkPos pos = s.GetSrcMarkFilePos();
  while (const SrcMarkList* list = s.GetNextSrcMarkFile(pos))
    for (const SrcMark& m : *list)
      text += "src " + quoted(m.label) + " " + quoted(m.file) + " " + std::to_string(m.line) + " " + quoted(m.anchor) + "\n";
  // The walk ends at the first index without a mark. Addresses are written in hex, the colour in
  // decimal.
  for (int i = 0; const MemMark* m = s.GetMemMarkAt(i); ++i) {
    char t[64];
    std::snprintf(t, sizeof t, " %X %X %d ", unsigned(m->start.offset), unsigned(m->end), m->color);
    text += "mem " + quoted(m->label) + t + quoted(m->anchor) + "\n";
  }
  memCopyOut(text, out, size);
  // This is the full length, even when the buffer took less: a result of size or more means that
  // the text was cut.
  return int32_t(text.size());
}

// "reads N bytes M" of the debugger windows since the start or the last
// reset (reset non-zero: the counts restart after the answer).
__attribute__((visibility("default"))) int32_t DebTargetReadsText(int32_t reset, char* out, int32_t size) {
  // This must stay a reference: the reset below assigns through it to the shared counter, and on a
  // copy it would reset nothing.
  DebReadCount& c = DebTargetReads();
  memCopyOut("reads " + std::to_string(c.reads) + " bytes " + std::to_string(c.bytes), out, size);
  if (reset) c = DebReadCount{};
  return 0;
}

}  // extern "C"
