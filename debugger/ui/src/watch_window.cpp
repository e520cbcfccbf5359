// The four watch windows: a user's list of expressions in a variable tree,
// restored from the saved lines the window is opened with and written back
// when it closes; added to by the core's add-watch commands and by drops.
#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMimeData>

#include "kzdbg/deb_core.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgmod/commands.h"
#include "kzdbgui/var_windows.h"

int WatchNumberOfKind(uint32_t kind) {
  for (int i = 0; i < 4; ++i)
    if (kWchWndKinds[i] == kind) return i + 1;
  return 0;
}

uint32_t WatchKindOfNumber(int number) { return number >= 1 && number <= 4 ? kWchWndKinds[number - 1] : 0; }

namespace {

// The item record of the core's add-watch-from-record command: window
// 1-4, tag, radix, range.
struct WchAddParams {
  int16_t window;
  int16_t pad;
  int32_t tag, radix, start, end;
};

}  // namespace

// ---- CWchDoc -----------------------------------------------------------------------------

int CWchDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  if (!WatchNumberOfKind(GetKind())) return 0;
  const DebWndRequest* open = Template() ? Template()->OpenParam() : nullptr;
  if (open && open->pExtra) m_restore = *static_cast<const std::vector<std::string>*>(open->pExtra);
  return 1;
}

CWchView* CWchDoc::GetView() const {
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CWchView*>(w)) return v;
  return nullptr;
}

int CWchDoc::Update(DebWndRequest* r) {
  CWchView* v = GetView();
  const uint32_t code = r ? r->nCode : 0;
  switch (code) {
    case 0: case 6: case 7: case 8: case 9: case 11:
      if (v) v->RefreshAll();
      return 1;
    case 36:
      if (v) v->RefreshMonitored();
      return 1;
    default: return 0;
  }
}

int CWchDoc::Execute(DebWndRequest* r) {
  CWchView* v = GetView();
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 1:
      v->AddVariable(r->pszText ? r->pszText : "", nullptr, int(r->nValue), int(r->nValue2), 0, 1, -1, -1);
      return 1;
    case 21:
      // radix code, tag, range start and end in the further numbers.
      v->AddVariable(r->pszText ? r->pszText : "", nullptr, int(r->nValue), int(r->nValue2), r->nArg[0], r->nArg[1],
                     r->nArg[2], r->nArg[3]);
      return 1;
    case 2: v->DeleteSelectedTop(); return 1;
    case 22: v->DeleteTopByExpr(r->pszText ? r->pszText : ""); return 1;
    case 19: v->DeleteAll(); return 1;
    case 6:
      if (CDebCore* core = GetDebCore()) core->debSetting.SetWndFont(GetKind(), int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
      m_nFontSize = int32_t(r->nValue2);
      m_szFontFace = r->pszText ? r->pszText : "";
      m_font.reset();
      v->ApplyFont();
      v->viewport()->update();
      return 1;
    case 7: v->viewport()->update(); return 1;
    default: return 0;
  }
}

int CWchDoc::Query(DebWndRequest* r) {
  CWchView* v = GetView();
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 2: return v->GetSelectedExpr(r->pszText, 2049);
    case 11: return v->HasSelection();
    case 12: return v->ShowProperties();
    case 18: v->DumpToCmdWindow(); return 1;
    default: return 0;
  }
}

int CWchDoc::SaveState() {
  CWchView* v = GetView();
  CDebCore* core = GetDebCore();
  if (!v || !core) return 0;
  DebWatchWndState state;
  v->SaveList(&state.list);
  core->debSetting.SaveWndInfo(GetKind(), "", state);
  return 0;
}

// ---- CWchView ----------------------------------------------------------------------------

CWchView::CWchView(CWchDoc* doc) : CVarMenuView(doc, 1, 1) {
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  ApplyFont();
  m_images = VarWatchImages();
  if (doc) {
    RestoreLines(doc->m_restore);
    doc->m_restore.clear();
  }
}

int CWchView::Number() const { return m_pDoc ? WatchNumberOfKind(m_pDoc->GetKind()) : 1; }

void CWchView::RestoreLines(const std::vector<std::string>& lines) {
  const bool monitor354 = TheVarEngine().MonitorId() == 354;
  for (const std::string& line : lines) {
    const WatchLine w = ParseWatchLine(line);
    int mode = 0, size = 0, radix = 0;
    if (w.parsed) {
      const uint32_t m = w.flags & kVarItemModeMask;
      mode = m == kVarItemModeC ? 1 : m == kVarItemModeAsm ? 2 : 0;
      size = int((w.flags & kVarItemSizeMask) >> 24);
      radix = int((w.flags & kVarItemRadixMask) >> 20);
    }
    // The tag goes through AddVariable: 0 keeps 1, monitor 354 gives -1.
    const int32_t tag = monitor354 ? -1 : w.tag;
    AddVariable(w.expression, nullptr, mode, size, radix, tag, w.start, w.end);
  }
}

const std::vector<VarMenuRow>& CWchView::MenuRows() const {
  static const std::vector<VarMenuRow> kRows = {
      {0, 0, "基数"},
      {1, 34009, "2進数"},
      {1, 34010, "8進数"},
      {1, 34011, "10進数"},
      {1, 34012, "16進数"},
      {0, 0, nullptr},
      // "Settings..." would name the watch settings; the command adds a watch.
      {0, 35437, "設定...", "Add watch..."},
      {0, 35504, "要素数..."},
      {0, 35438, "編集..."},
      {0, 35439, "削除"},
      {0, 35497, "全削除"},
      {0, 0, nullptr},
      {0, 35745, "ｱｸｾｽ禁止領域..."},
      {0, 0, nullptr},
      {0, 34000, "ﾓﾆﾀﾘﾝｸﾞ"},
      {0, 0, "個別設定"},
      {1, 34042, "ｵﾝ"},
      {1, 34043, "ｵﾌ"},
      {0, 0, nullptr},
      {0, 0, "ﾒﾓﾘｳｨﾝﾄﾞｳ"},
      {1, 35505, "ｼﾞｬﾝﾌﾟ"},
      {1, 35533, "ﾌﾞｯｸﾏｰｸ追加..."},
      {0, 0, nullptr},
      {0, 35320, "ﾌﾟﾛﾊﾟﾃｨ..."},
      {0, 0, nullptr},
      {0, kCmdFrameClose, "閉じる"},
  };
  return kRows;
}

void CWchView::CommandState(uint32_t id, bool* enabled, bool* checked) {
  *checked = false;
  const bool monitor354 = TheVarEngine().MonitorId() == 354;
  switch (id) {
    case 35437: case 35745: *enabled = CommandEnabled(id); return;
    case 35439: *enabled = HasSelection() && CommandEnabled(id); return;
    case 35497: *enabled = HasItems() && CommandEnabled(id); return;
    case 34000:
      *enabled = CommandEnabled(35719);
      *checked = TheVarEngine().Settings().monitorWatch != 0;
      return;
    case 34042: case 34043:
      if (monitor354) {
        *enabled = false;
        *checked = id == 34043;
        return;
      }
      *enabled = HasSelection();
      *checked = HasSelection() && GetSelectedTopTag() == (id == 34042 ? 1 : -1);
      return;
    default: CVarMenuView::CommandState(id, enabled, checked);
  }
}

bool CWchView::OnCommand(uint32_t id) {
  DebCmdRequest r;
  r.flags = DebCmdRequest::kValue;
  r.value = Number() - 1;  // the add-watch dialog's and the delete commands' 0-3
  switch (id) {
    case 35437: VarRunOp(VarOps().addWatch, &r); return true;
    case 35439: VarRunOp(VarOps().watchDeleteSelected, &r); return true;
    case 35497: VarRunOp(VarOps().watchDeleteAll, &r); return true;
    case 35745:
      // The environment sheet's page: the frame's command sink runs it.
      if (CCmnFrame* f = FrameOfView(this)) f->OnCommand(id);
      return true;
    case 34000: {
      DebVarEngine& e = TheVarEngine();
      e.SetMonitorWatchWindow(e.Settings().monitorWatch ? 0 : 1);
      return true;
    }
    case 34042: case 34043: {
      // Only the monitoring tags 1 and -1 change; any other tag stays.
      const int32_t tag = GetSelectedTopTag();
      if (tag == 1 || tag == -1) SetSelectedTopTag(id == 34042 ? 1 : -1);
      return true;
    }
    default: return CVarMenuView::OnCommand(id);
  }
}

void CWchView::OnDeleteKey() {
  if (!HasSelection() || !CommandEnabled(35439)) return;
  DebCmdRequest r;
  r.flags = DebCmdRequest::kValue;
  r.value = Number() - 1;
  VarRunOp(VarOps().watchDeleteSelected, &r);
}

int CWchView::DropText(const std::string& dropped) {
  const size_t first = dropped.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  const std::string text = dropped.substr(first, dropped.find_last_not_of(" \t\r\n") - first + 1);
  WchAddParams p{int16_t(Number()), 0, -1, -1, -1, -1};
  DebCmdRequest r;
  r.flags = DebCmdRequest::kText | DebCmdRequest::kSecond;
  r.text = text.c_str();
  r.second = reinterpret_cast<intptr_t>(&p);
  VarRunOp(VarOps().watchAddItem, &r);
  return 1;
}

namespace {

// No drop is offered while a long operation holds the progress window.
bool wchDropOffered(const QMimeData* data) {
  const CDebCore* core = GetDebCore();
  return data->hasText() && !(core && core->progressOpen);
}

}  // namespace

void CWchView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText()) {
    if (CCmnFrame* f = FrameOfView(this))
      if (f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
    if (wchDropOffered(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
  } else {
    event->ignore();
  }
}

void CWchView::dragMoveEvent(QDragMoveEvent* event) {
  if (wchDropOffered(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void CWchView::dropEvent(QDropEvent* event) {
  if (DropText(event->mimeData()->text().toUtf8().toStdString())) event->acceptProposedAction();
  else event->ignore();
}

// ---- Classes -----------------------------------------------------------------------------

DebWndClasses WchWndClasses(uint32_t kind) {
  DebWndClasses c;
  c.document = [kind] {
    auto* d = new CWchDoc;
    d->SetKind(kind);
    return d;
  };
  c.frame = [kind] {
    auto* f = new CVarFrame;
    f->SetKind(kind);
    return f;
  };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new CWchView(dynamic_cast<CWchDoc*>(d)); };
  return c;
}
