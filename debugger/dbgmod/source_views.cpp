// The source views as the core's edit commands reach them, and the windows'
// pop-up items as the main object's commands.
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/deb_core.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/memwnd.h"
#include "kzdbgui/regwnd.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbg/engine.h"
#include "run/registers.h"
#include "kzdbgmod/command_state.h"
#include "kzdbgmod/exports.h"
#include "kzdbgui/wnd_template.h"
#include "../core/exports/src/core_ops.h"


namespace {

// The source views as the core's edit commands reach them: the documents
// of the source kind in opening order.
struct SrcViews : SourceViewAccess {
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
    return doc >= 0 && size_t(doc) < all.size() ? all[size_t(doc)]->GetView(-1) : nullptr;
  }
  int LastActive() override {
    CSrcView* v = GetLastActiveSrcView();
    const auto all = docs();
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
    return v ? v->CaretLine() + 1 : 0;
  }
  bool Find(int doc, const std::string& text, uint32_t flags, bool forward) override {
    CSrcView* v = view(doc);
    return v && v->Find(text, forward, (flags & 4) != 0);
  }
  void Replace(int doc, const std::string& text, const std::string& replacement, uint32_t flags, int how) override {
    CSrcView* v = view(doc);
    if (!v) return;
    if (how == 2) v->ReplaceAll(text, replacement, (flags & 4) != 0);
    else v->ReplaceNext(text, how == 0, (flags & 4) != 0, replacement);
  }
  bool HasBookmarks(int doc) override {
    CSrcView* v = view(doc);
    return v && v->MarkCount() > 0;
  }
  void ToggleBookmark(int doc) override {
    if (CSrcView* v = view(doc)) v->ToggleMark();
  }
  bool MoveToBookmark(int doc, bool forward, bool fromEdge) override {
    CSrcView* v = view(doc);
    if (!v) return false;
    return (forward ? v->NextMark(fromEdge ? 1 : 0) : v->PrevMark(fromEdge ? 2 : 0)) != 0;
  }
  int MoveAcrossFiles(int doc, bool forward) override {
    CSrcView* start = view(doc);
    auto* t = dynamic_cast<CSrcWndTemplate*>(DebWndTemplateOf(kWndSource));
    if (!start || !t) return 0;
    const std::string own = start->GetDocument()->RequestedName();
    std::set<std::string> seen;
    std::string name = own;
    bool wrapped = false;
    for (;;) {
      CSrcView* v = forward ? t->OpenNextMarkedFile(name) : t->OpenPrevMarkedFile(name);
      if (!v) {
        // Past the last file: once round from the first (the last).
        if (wrapped) return 0;
        wrapped = true;
        v = forward ? t->OpenFirstMarkedFile() : t->OpenLastMarkedFile();
        if (!v) return 0;
      }
      name = v->GetDocument()->RequestedName();
      if (!seen.insert(name).second) return 0;
      // Back in the starting file: its own bookmarks from its edge.
      if ((forward ? v->NextMark(1) : v->PrevMark(2)) != 0) return 1;
      if (name == own) return 0;
    }
  }
};

const bool g_srcViews = (SetSourceViewAccess(new SrcViews), true);

// The windows' pop-up items run as the main object's commands, enabled by
// the commands' rule; properties (34001) follows command 35320.
int popupEnabled(uint32_t id) { return IsCommandEnabled(id == 34001 ? 35320 : id); }
// The edit menu's items of the pop-ups reach the operations the host's edit
// menu reaches; the others are menu commands.
bool runPopupCommand(uint32_t id) {
  DebCommandOps& o = DebCommandOps::Instance();
  switch (id) {
    case 35307: o.DoLineAssembleDialog(nullptr); return true;
    case 35309: o.DoEditFindString(nullptr); return true;
    case 35317: case 35318: o.DoEditJump(nullptr); return true;
    case 34001: o.DoEditProperty(nullptr); return true;
    default: return OnCmdMsg(id, 0, nullptr, nullptr) != 0;
  }
}
// The memory window's "add bookmark": the mark dialog over its selected
// range (its caret's unit without a selection).
bool addMemoryBookmark() {
  CMemDoc* doc = OpenMemDoc();
  CMemView* view = doc ? doc->GetView(-1) : nullptr;
  if (!view) return false;
  DebCmdRequest r;
  r.flags = DebCmdRequest::kRange;
  view->GetSelectedRange(&r.address, &r.rangeEnd);
  DebCommandOps::Instance().DoDlgBookMarkSet(&r);
  return true;
}
const bool g_popupCommands = (SetFrameCommandSink([](uint32_t id, uint32_t kind) {
                                if (id == 35533 && kind == kWndMemory) return addMemoryBookmark();
                                return runPopupCommand(id);
                              }),
                              SetFrameCommandState(&popupEnabled), true);

}  // namespace
