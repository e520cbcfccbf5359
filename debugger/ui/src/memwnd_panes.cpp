// The memory window's panes as the memory dialogs see them (MemWndPanes of
// kzdbgui/memdlgs.h, built beside this window by "69r"): the window's
// template installs them when it is made. Without the dialogs' header the
// installation does nothing.
#include "kzdbgui/memwnd.h"

#if __has_include("kzdbgui/memdlgs.h")
#include <QApplication>

#include <algorithm>

#include "kzdbgui/memdlgs.h"

namespace {

// Pane -1 the current pane, 0 the upper, 1 the lower one.
CMemView* memPanesView(int pane) {
  CMemDoc* doc = OpenMemDoc();
  return doc ? doc->GetView(pane < 0 ? -1 : pane) : nullptr;
}

class CMemDocPanes : public MemWndPanes {
 public:
  bool HasPane(int pane) override { return memPanesView(pane) != nullptr; }
  TargetAddress PaneStart(int pane) override {
    CMemView* v = memPanesView(pane);
    return v ? v->m_addrTop : TargetAddress{};
  }
  uint32_t PaneEnd(int pane) override {
    CMemView* v = memPanesView(pane);
    if (!v) return 0;
    const uint64_t shown = uint64_t(std::max(1, v->VisibleRows())) * uint64_t(std::max(1, v->BytesPerLine()));
    return uint32_t(std::min<uint64_t>(uint64_t(v->m_addrTop.offset) + shown - 1, 0xFFFFFFFFull));
  }
  int PaneUnit(int pane) override {
    CMemView* v = memPanesView(pane);
    return v ? v->m_nUnit : kMemByte;
  }
  int PaneAscii(int pane) override {
    CMemView* v = memPanesView(pane);
    return v ? v->m_bShowChars : 1;
  }
  int PaneLineBytes(int pane) override {
    CMemView* v = memPanesView(pane);
    return v ? int(v->m_nLineBytes) : 0;
  }
  TargetAddress PaneCaret(int pane) override {
    CMemView* v = memPanesView(pane);
    return v ? v->m_caret.address : TargetAddress{};
  }
  bool PaneSelection(int pane, TargetAddress* start, uint32_t* end) override {
    CMemView* v = memPanesView(pane);
    if (!v || !v->m_bSelecting || !start || !end) return false;
    v->GetSelectedRange(start, end);
    return true;
  }
  // 20.118: the fill, compare and search dialogs show a found unit.
  void SelectAddress(int pane, const TargetAddress& address) override {
    if (CMemView* v = memPanesView(pane)) v->SelectUnitAt(address);
  }
  // 20.118: the bookmark page shows a range.
  bool SelectRange(int pane, const TargetAddress& start, uint32_t end) override {
    CMemView* v = memPanesView(pane);
    return v && v->SelectRange(start, end, 1) != 0;
  }
  // The display setting's OK through the window's own request.
  void SetDisplay(int pane, int unit, int ascii, int lineBytes) override {
    CMemDoc* doc = OpenMemDoc();
    CMemView* v = memPanesView(pane);
    if (!doc || !v) return;
    doc->SetCurrentView(v);
    DebWndRequest r;
    r.nCode = kMemReqDisplay;
    r.nValue = uint32_t(unit);
    r.nValue2 = uint32_t(ascii);
    r.nParam = uint32_t(std::max(0, lineBytes));
    doc->Execute(&r);
  }
  void ScrollToCaret(int pane) override {
    if (CMemView* v = memPanesView(pane)) v->EnsureVisible(1);
  }
  // The second pane shows the first pane's top until the dialog moves it.
  int SplitPanes() override {
    CMemDoc* doc = OpenMemDoc();
    CMemView* one = memPanesView(0);
    if (!doc || !one) return 0;
    if (memPanesView(1)) return 1;
    return doc->ShowTwoPanes(one->m_addrTop, one->m_addrTop);
  }
  int DeletePane() override {
    CMemDoc* doc = OpenMemDoc();
    if (!doc || !memPanesView(1)) return 0;
    auto* f = dynamic_cast<CSplitFrame*>(doc->FirstFrame());
    const int r = f ? f->DeleteRow(1) : 0;
    QApplication::sendPostedEvents();
    return r;
  }
};

}  // namespace

void MemInstallDialogPanes() {
  static CMemDocPanes panes;
  SetMemWndPanes(&panes);
}
#else
void MemInstallDialogPanes() {}
#endif
