// C entries of the module for the IDE's test probe over the memory and
// register windows and the saved states: an action on a memory pane or on
// the register window, the state a window's SaveState hands over (as the
// reopen would take it back), and the target reads of the debugger windows.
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
#include "kzdbgui/regwnd.h"
#include "kzdbgui/window_probe.h"
#include "view_probe.h"

namespace {

using dbgprobe::CopyOut;

std::string memUnquote(std::string w) {
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
  return w;
}

std::string memHex(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%08X", v);
  return t;
}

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
  const QSize cell(std::max(1, v->m_nCharWidth), std::max(1, v->m_nCharHeight));
  const QSize want(cols * cell.width(), (rows + 1) * cell.height());
  if (f && f->isMaximized()) f->showNormal();
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(w)) {
    const QSize outer = want + (w->size() - area->viewport()->size());
    if (f) f->resize(outer + (f->size() - w->size()));
  }
  QApplication::sendPostedEvents();
  QApplication::processEvents();
  v->SetCells(cols, rows);
}

std::string memAct(CMemDoc* doc, int pane, const std::string& action, bool* ok) {
  *ok = true;
  CMemView* v = pane > 0 ? doc->GetView(pane) : doc->GetView(-1);
  QWidget* widget = nullptr;
  for (QWidget* w : doc->Views())
    if (MemViewOf(w) == v) widget = w;
  if (!v || !widget) return *ok = false, "window not open";
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  std::string rest;
  std::getline(in, rest);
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
  if (const int mouse = dbgprobe::MouseVerb(verb); mouse >= 0) {
    // A character cell of the pane's client, through the pane's own
    // mouse handling (a double click on data opens the memory edit
    // dialog, on an address the position dialog; a right click the
    // frame's pop-up, whose items are the answer).
    int col = 0, row = 0;
    std::string shift;
    if (!(args >> col >> row)) return *ok = false, verb + " COL ROW [shift]";
    args >> shift;
    auto* area = dynamic_cast<QAbstractScrollArea*>(widget);
    if (!area) return *ok = false, "no pane";
    const int cw = std::max(1, v->m_nCharWidth), ch = std::max(1, v->m_nCharHeight);
    dbgprobe::SendMouse(area->viewport(), mouse, QPoint(col * cw + cw / 2, row * ch + ch / 2), shift == "shift");
    if (mouse == dbgprobe::kMouseRClick) return dbgprobe::PopupText(FrameOfView(widget));
    return std::string();
  }
  if (verb == "scroll") {
    if (!dbgprobe::ScrollAction(args, [v](int code, int pos) { v->DoVScroll(code, pos); }))
      return *ok = false, dbgprobe::kScrollUsage;
    return std::string();
  }
  if (verb == "bars") {
    auto* area = dynamic_cast<QAbstractScrollArea*>(widget);
    if (!area) return *ok = false, "no pane";
    return dbgprobe::BarsText(area);
  }
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(widget))
      if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
    widget->setFocus();
    v->OnMemSetFocus();
    return std::string();
  }
  if (verb == "type") {
    if (!dbgprobe::TypeText(widget, args)) return *ok = false, "type \"TEXT\"";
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
    doc->SetCurrentView(v);
    return "answer " + std::to_string(doc->Execute(&r)) + "\n";
  }
  if (verb == "select" || verb == "split") {
    std::string a, b;
    if (!(args >> a >> b)) return *ok = false, verb + " HEX HEX";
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
    return "tip \"" + v->GetTipText(col * v->m_nCharWidth, row * v->m_nCharHeight) + "\"\n";
  }
  if (verb == "drop") return "drop " + std::to_string(v->OnDrop(memUnquote(rest)) ? 1 : 0) + "\n";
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
  return "view 0x1004 dump|size|press|release|click|dblclick|rclick|scroll|bars|focus|type|key|display|select|"
         "split|drop|reads|caret|move|goto ...";
}

// One action on the open register window: "dump" (the rows, then the
// caret and the changed registers), "size COLS ROWS", the mouse actions at
// a text cell, "key tab|backtab|return|escape|home|end|left|right|up|down",
// "type TEXT", "scroll ...", "bars", "drop TEXT" (the window takes none)
// and "focus". The output lines, or the error text with *ok false.
std::string regAct(const std::string& action, bool* ok) {
  *ok = false;
  CRegDoc* doc = OpenRegDoc();
  CRegView* v = doc ? doc->GetView() : nullptr;
  auto* area = v ? dynamic_cast<QAbstractScrollArea*>(v->Host()) : nullptr;
  if (!area) return "window not open";
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  *ok = true;
  if (verb == "dump") {
    std::string out = DebProbeLines(v->Rows());
    out += "caret " + std::to_string(v->m_ptCaret.x) + " " + std::to_string(v->m_ptCaret.y) + " changed";
    for (const RegEntry& e : v->Entries())
      if (e.shown && e.changed) out += std::string(" ") + e.name;
    return out + "\n";
  }
  int a = 0, b = 0;
  if (const int mouse = dbgprobe::MouseVerb(verb); mouse >= 0) {
    // The cell's pixel as the widget hands it to the view (a double click
    // opens the register value dialog, a right click the frame's pop-up).
    std::string shift;
    if (!(in >> a >> b)) return *ok = false, "view 0x1003 " + verb + " COL ROW [shift]";
    in >> shift;
    const int cw = std::max(1, v->m_nCharWidth), ch = std::max(1, v->m_nCharHeight);
    const QPoint at((a - v->m_nLeftCol + v->m_nMargin) * cw + cw / 2,
                    (b - v->m_nTopLine - v->m_nRowOffset) * ch + ch / 2);
    dbgprobe::SendMouse(area->viewport(), mouse, at, shift == "shift");
    if (mouse == dbgprobe::kMouseRClick) return dbgprobe::PopupText(FrameOfView(area));
    return std::string();
  }
  if (verb == "size") {
    if (!(in >> a >> b)) return *ok = false, "view 0x1003 size COLS ROWS";
    dbgprobe::ResizePane(area, v, a, b);
    v->SetCells(a, b);
    return std::string();
  }
  if (verb == "type") {
    if (!dbgprobe::TypeText(area, in)) return *ok = false, "view 0x1003 type \"TEXT\"";
    return std::string();
  }
  if (verb == "key") {
    static const std::pair<const char*, int> kKeys[] = {
        {"tab", kRegKeyTab},   {"backtab", kRegKeyTab}, {"return", kRegKeyReturn}, {"escape", kRegKeyEscape},
        {"home", kRegKeyHome}, {"end", kRegKeyEnd},     {"left", kCmnKeyLeft},     {"right", kCmnKeyRight},
        {"up", kCmnKeyUp},     {"down", kCmnKeyDown}};
    std::string name;
    in >> name;
    for (const auto& k : kKeys)
      if (name == k.first) {
        v->OnRegKeyDown(k.second, name == "backtab");
        return std::string();
      }
    return *ok = false, "view 0x1003 key NAME";
  }
  if (verb == "scroll") {
    if (!dbgprobe::ScrollAction(in, [v](int code, int pos) { v->DoVScroll(code, pos); }))
      return *ok = false, dbgprobe::kScrollUsage;
    return std::string();
  }
  if (verb == "bars") return dbgprobe::BarsText(area);
  // The window accepts no drops.
  if (verb == "drop") return std::string("drop ") + (area->acceptDrops() ? "1" : "0") + "\n";
  if (verb == "focus") {
    if (CCmnFrame* f = FrameOfView(area))
      if (QMdiArea* mdi = f->mdiArea()) mdi->setActiveSubWindow(f);
    area->setFocus();
    return std::string();
  }
  *ok = false;
  return "view 0x1003 dump|size|press|release|click|dblclick|rclick|key|type|scroll|bars|drop|focus|goto ...";
}

// The reopen's open parameter of a kind, as a template sees it.
struct StateCatcher : CDebWndTemplate {
  explicit StateCatcher(uint32_t kind) : CDebWndTemplate(kind) {}
  int Open(int, const char*, DebWndRequest* param) override {
    if (!param) return 1;
    seen = true;
    request = *param;
    if (GetKind() == kWndRegister && param->pExtra) select = static_cast<DebRegWndState*>(param->pExtra)->select;
    return 1;
  }
  bool seen = false;
  DebWndRequest request;
  std::vector<uint16_t> select;
};

StateCatcher* g_catcher = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t DebMemViewAction(int32_t pane, const char* action, char* out,
                                                               int32_t size) {
  std::istringstream in(action ? action : "");
  std::string verb, hex;
  in >> verb;
  if (verb == "goto") {
    in >> hex;
    DebWndRequest r;
    r.nCode = 3;
    r.addr.offset = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
    CDebWndTemplateQt* t = DebWndTemplateOf(kWndMemory);
    CopyOut("answer " + std::to_string(t ? t->Update(&r) : 0) + "\n", out, size);
    QApplication::processEvents();
    return 0;
  }
  CMemDoc* doc = OpenMemDoc();
  if (!doc) {
    CopyOut("window not open", out, size);
    return -1;
  }
  bool ok = false;
  CopyOut(memAct(doc, pane, action ? action : "", &ok), out, size);
  return ok ? 0 : -1;
}

// The register window's action; -1 with the error text when the window is
// not open or the action is bad.
__attribute__((visibility("default"))) int32_t DebRegViewAction(const char* action, char* out, int32_t size) {
  bool ok = false;
  CopyOut(regAct(action ? action : "", &ok), out, size);
  return ok ? 0 : -1;
}

// "state CODE addr HEX addr2 HEX value N value2 N param N,N..." of the
// window's SaveState taken back as the reopen takes it (the saved layout is
// left as it was), for the memory window also "memstate W0 ... W20"; -1
// when the window is not open.
__attribute__((visibility("default"))) int32_t DebWndStateText(uint32_t kind, const char* name, char* out,
                                                              int32_t size) {
  CDebCore* core = GetDebCore();
  const bool source = IsSourceKind(kind);
  CDebWndTemplateQt* t = DebWndTemplateOf(source ? 0x2000 : kind);
  CCmnDoc* doc = t ? t->FindDocument(name && *name ? name : nullptr) : nullptr;
  if (!core || !doc) {
    CopyOut("window not open", out, size);
    return -1;
  }
  CDebSetting& s = core->debSetting;
  WndLayoutData& L = s.layout;
  const auto asmAddress = L.asmAddress;
  const auto memState = L.memState, rmemState = L.rmemState;
  const auto covState = L.covState;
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
  const WndLayoutHooks saved = hooks;
  hooks.templateOf = [](uint32_t) -> CDebWndTemplate* { return g_catcher; };
  hooks.restoreSplit = nullptr;
  hooks.openCoverage = nullptr;
  std::string docName;
  doc->GetName(docName);
  s.ReopenWindow(kind, source ? docName.c_str() : nullptr);
  hooks = saved;
  g_catcher = nullptr;
  L.asmAddress = asmAddress;
  L.memState = memState;
  L.rmemState = rmemState;
  L.covState = covState;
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
  CopyOut(text, out, size);
  return 0;
}

// The bookmark store: "src "LABEL" "FILE" LINE "ANCHOR"" per source mark
// in walk order, then "mem "LABEL" START END COLOUR "ANCHOR"" (hex).
__attribute__((visibility("default"))) int32_t DebMarksText(char* out, int32_t size) {
  CDebCore* core = GetDebCore();
  if (!core) {
    CopyOut("no session", out, size);
    return -1;
  }
  const CDebSetting& s = core->debSetting;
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
  for (int i = 0; const MemMark* m = s.GetMemMarkAt(i); ++i) {
    char t[64];
    std::snprintf(t, sizeof t, " %X %X %d ", unsigned(m->start.offset), unsigned(m->end), m->color);
    text += "mem " + quoted(m->label) + t + quoted(m->anchor) + "\n";
  }
  CopyOut(text, out, size);
  return int32_t(text.size());
}

// "reads N bytes M" of the debugger windows since the start or the last
// reset (reset non-zero: the counts restart after the answer).
__attribute__((visibility("default"))) int32_t DebTargetReadsText(int32_t reset, char* out, int32_t size) {
  DebReadCount& c = DebTargetReads();
  CopyOut("reads " + std::to_string(c.reads) + " bytes " + std::to_string(c.bytes), out, size);
  if (reset) c = DebReadCount{};
  return 0;
}

}  // extern "C"
