// The memory window: its template (which opens the window without waiting
// for the connection), the document with the panes' pending state, the
// requests, the saved state, the split frame's tip, and the Qt widget of a
// pane.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/memwnd.h"
#include "kzsys/text.h"
#include "symbols/declare.h"
#include "window_views.h"

namespace {

constexpr int kMemEdgeHeight = 2;  // the system edge between the panes

QColor memColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A pane's tips come up after 1500 ms (20.116's initial delay of the
// frame's tool-tip control); the rest is the application's style.
class CMemTipDelayStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return kMemTipInitialDelay;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// The widget of one pane: draws the model's cells (the header's half-width
// katakana are Shift-JIS cells) and hands it keys, mouse, focus, bars and
// drops.
class CMemViewWidget : public CCmnViewWidget {
 public:
  CMemViewWidget(CMemDoc* doc, CMemView* model) : CCmnViewWidget(model, nullptr, true), model_(model) {
    (void)doc;
    setAcceptDrops(true);
    auto* tipStyle = new CMemTipDelayStyle;
    tipStyle->setParent(this);
    setStyle(tipStyle);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, 16384);
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
      static const int kCodes[] = {-1, kSbLineDown, kSbLineUp, kSbPageDown, kSbPageUp, -1, kSbTop, kSbBottom};
      if (action > 0 && action < 8 && kCodes[action] >= 0) {
        model_->DoVScroll(kCodes[action], 0);
        verticalScrollBar()->setSliderPosition(model_->m_nVPos);
      }
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, this,
                     [this] { model_->DoVScroll(kSbThumbPosition, verticalScrollBar()->sliderPosition()); });
  }
  CMemView* Model() const { return model_; }

 protected:
  bool focusNextPrevChild(bool) override { return false; }
  void paintEvent(QPaintEvent* e) override {
    QPainter p(viewport());
    const CMemView& v = *model_;
    const int cw = v.m_nCharWidth, ch = v.m_nCharHeight;
    p.fillRect(e->rect(), memColour(v.m_crWindow));
    p.setFont(font());
    const int ascent = QFontMetrics(font()).ascent();
    if (v.HasCells()) {
      const int rows = std::min(v.m_nBufRows, v.m_nVisRows + 1);
      const int first = v.m_nLeftCol, count = std::min(v.m_nBufCols - first, std::max(1, v.m_nVisCols) + 1);
      PaintRowsBackgroundsFirst(rows, [&](int r, bool text) {
        const char* t = v.RowText(r);
        const uint8_t* a = v.RowAttrs(r);
        if (!t) return false;
        for (int i = first; i < first + count;) {
          const uint8_t at = a[i] & 0x8F;
          int j = i + 1;
          while (j < first + count && (a[j] & 0x8F) == at) ++j;
          uint32_t fg = v.ForeColour(at & 15), bg = v.BackColour(at & 15);
          if (at & kCellSelected) std::swap(fg, bg);
          const int x = (i - first) * cw;
          if (!text) {
            p.fillRect(x, r * ch, (j - i) * cw, ch, memColour(bg));
            i = j;
            continue;
          }
          p.setPen(memColour(fg));
          std::string utf8;
          if (!kzsys::sjis_to_utf8(std::string_view(t + i, size_t(j - i)), utf8)) utf8.assign(t + i, size_t(j - i));
          // One character per cell (every cell byte is one character here),
          // so that fractional advances of the font do not drift.
          const QString shown = QString::fromStdString(utf8);
          for (int k = 0; k < shown.size() && k < j - i; ++k)
            if (shown[k] != QLatin1Char(' ')) p.drawText(x + k * cw, r * ch + ascent, QString(shown[k]));
          i = j;
        }
        return true;
      });
    }
    if (caretX_ >= 0 && HasFocus() && !v.m_bSelecting) p.fillRect(caretX_, caretY_, 2, ch, memColour(v.m_crText));
  }
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    model_->OnSize(viewport()->width(), viewport()->height());
    horizontalScrollBar()->setVisible(true);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const uint32_t flags = (e->modifiers() & Qt::ShiftModifier) ? kCmnShift : 0;
    int key = 0;
    switch (e->key()) {
      case Qt::Key_Left: key = kCmnKeyLeft; break;
      case Qt::Key_Right: key = kCmnKeyRight; break;
      case Qt::Key_Up: key = kCmnKeyUp; break;
      case Qt::Key_Down: key = kCmnKeyDown; break;
      case Qt::Key_Tab: key = CMemView::kKeyTab; break;
      case Qt::Key_Backtab: key = CMemView::kKeyTab; break;
      case Qt::Key_Return: case Qt::Key_Enter: key = CMemView::kKeyReturn; break;
      case Qt::Key_Escape: key = CMemView::kKeyEscape; break;
      case Qt::Key_Home: key = CMemView::kKeyHome; break;
      case Qt::Key_End: key = CMemView::kKeyEnd; break;
      default: break;
    }
    if (e->key() == Qt::Key_Backtab) {
      model_->OnMemKeyDown(key, kCmnShift);
      return;
    }
    if (key && model_->OnMemKeyDown(key, flags)) return;
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) {
      model_->OnChar(text[0].unicode());
      return;
    }
    CCmnViewWidget::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
    setFocus();
    const CMemView& v = *model_;
    model_->OnMemLButtonDown(int(e->position().x()) / std::max(1, v.m_nCharWidth),
                             int(e->position().y()) / std::max(1, v.m_nCharHeight),
                             (e->modifiers() & Qt::ShiftModifier) != 0);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    CCmnFrame* f = FrameOfView(this);
    if (!f) return;
    if (auto* m = dynamic_cast<CMemFrm*>(f)) m->m_pTipView = this;
    f->TrackToolTip(e->position().toPoint(), model_->m_nCharWidth, model_->m_nCharHeight);
  }
  void mouseReleaseEvent(QMouseEvent*) override {}
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // The address column opens the display position dialog, the data the
    // memory edit dialog (the core's commands).
    const CMemView& v = *model_;
    MemPosition p;
    const int col = int(e->position().x()) / std::max(1, v.m_nCharWidth) + v.m_nLeftCol;
    const int row = int(e->position().y()) / std::max(1, v.m_nCharHeight);
    if (!model_->HitTest(col, row, &p, false)) return;
    if (CCmnFrame* f = FrameOfView(this)) f->OnCommand(p.area == kMemAreaAddr ? 35318u : 35427u);
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractScrollArea::focusInEvent(e);
    model_->OnMemSetFocus();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QAbstractScrollArea::focusOutEvent(e);
    model_->OnMemKillFocus();
  }
  void scrollContentsBy(int, int) override {
    // Horizontal moves of the bar; the vertical bar works by actions.
    if (horizontalScrollBar()->value() != model_->m_nLeftCol)
      model_->DoHScroll(kSbThumbPosition, horizontalScrollBar()->value());
    viewport()->update();
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasText()) {
      if (CCmnFrame* f = FrameOfView(this))
        if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
      e->acceptProposedAction();
    }
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    CDebCore* core = GetDebCore();
    if (e->mimeData()->hasText() && !(core && core->IsExecuting())) e->acceptProposedAction();
    else e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    if (model_->OnDrop(e->mimeData()->text().toStdString())) e->acceptProposedAction();
  }

 public:
  void PlaceCaret(bool shown, int x, int y) override {
    caretX_ = shown ? x : -1;
    caretY_ = y;
    viewport()->update();
  }

 private:
  CMemView* model_;
  int caretX_ = -1, caretY_ = 0;
};

MemPaneState memPaneOf(const DebMemPaneState& s) {
  MemPaneState p;
  p.address = s.address;
  if (s.mode >= 0 && s.mode <= 5) {
    p.unit = s.mode;
    p.showChars = s.ascii ? 1 : 0;
    p.lineBytes = uint8_t(s.lineWidth & 0xFF);
  }
  return p;
}

}  // namespace

CMemView* MemViewOf(QWidget* w) {
  auto* m = dynamic_cast<CMemViewWidget*>(w);
  return m ? m->Model() : nullptr;
}

CMemDoc* OpenMemDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndMemory);
  return t ? dynamic_cast<CMemDoc*>(t->FindDocument(nullptr)) : nullptr;
}

void MemPrepareSecondPane(const DebMemWndState& state) {
  if (CMemDoc* d = OpenMemDoc()) d->SetPendingSecond(memPaneOf(state.pane2));
}

int MemPaneHeight(CMemView* v) {
  int cx = 0, cy = 0;
  if (v) v->Host()->ClientSize(&cx, &cy);
  return cy;
}

// ---- CMemDoc -------------------------------------------------------------------------------------

CMemDoc::CMemDoc() { SetKind(kWndMemory); }

int CMemDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  m_bPendingFirst = 1;
  DebWndRequest* param = Template() ? Template()->OpenParam() : nullptr;
  m_pending.address = param && (param->nCode & 4) ? param->addr2 : TargetAddress{};
  LoadViewDefaults();
  return 1;
}

void CMemDoc::LoadViewDefaults() {
  CDebSetting* s = DebSettings();
  const DebMemPaneState p = s ? s->layout.memState.pane1 : DebMemPaneState{};
  if (p.mode >= 0 && p.mode <= 5) {
    m_pending.unit = p.mode;
    m_pending.showChars = p.ascii ? 1 : 0;
    m_pending.lineBytes = uint8_t(p.lineWidth & 0xFF);
  } else {
    m_pending.unit = kMemByte;
    m_pending.showChars = 1;
    m_pending.lineBytes = 0;
  }
}

const MemPaneState* CMemDoc::TakePendingState() {
  if (m_bPendingFirst) {
    m_bPendingFirst = 0;
    return &m_pending;
  }
  if (m_bPendingSecond) {
    m_bPendingSecond = 0;
    return &m_pendingSecond;
  }
  return nullptr;
}

void CMemDoc::SetPendingSecond(const MemPaneState& state) {
  m_pendingSecond = state;
  m_bPendingSecond = 1;
}

CMemView* CMemDoc::GetView(int n) { return PickView(*this, n, m_pCurView, MemViewOf); }

void CMemDoc::ActivateWindow() {
  if (GetView(-1)) ActivateFrames();
}

int CMemDoc::GoToAddress(const TargetAddress& address) {
  if (CMemView* v = GetView(-1)) v->GoTo(address);
  return 1;
}

void CMemDoc::DumpViews() {
  for (int i = 0; i < 2; ++i)
    if (CMemView* v = GetView(i)) v->DumpToCommandWindow();
}

int CMemDoc::ShowTwoPanes(const TargetAddress& first, const TargetAddress& second) {
  CMemView* one = GetView(0);
  if (!one) return 0;
  if (!GetView(1)) {
    auto* f = dynamic_cast<CSplitFrame*>(FirstFrame());
    if (!f) return 0;
    const int height = (MemPaneHeight(one) + kMemEdgeHeight) / 2;
    MemPaneState s{second, one->m_nUnit, one->m_bShowChars, one->m_nLineBytes};
    SetPendingSecond(s);
    f->SplitRow(height);
    m_bPendingSecond = 0;
    QApplication::sendPostedEvents();
  }
  CMemView* two = GetView(1);
  one->GoTo(first);
  if (two) two->GoTo(second);
  return two ? 1 : 0;
}

int CMemDoc::Update(DebWndRequest* r) {
  DebWndRequest plain;
  if (!r) r = &plain;
  if (r->nCode == 7 || r->nCode == 36)
    for (int i = 0; i < 2; ++i)
      if (CMemView* v = GetView(i)) v->TakeSnapshot();
  switch (r->nCode) {
    case 0: case 6: case 7: case 11: case 36:
      for (int i = 0; i < 2; ++i)
        if (CMemView* v = GetView(i)) v->OnUpdate();
      return 1;
    case 2: {
      auto* param = static_cast<DebWndRequest*>(r->pExtra);
      if (!param || !(param->nCode & 4)) return 0;
      return GoToAddress(param->addr2);
    }
    case 3:
      return GoToAddress(r->addr);
    case 4: {
      SourcePosition p{nullptr, r->nValue & 0xFFFF};
      TargetAddress a{};
      {
        EngineLockGuard engine(EngineLock());
        if (symLineToAddress(&p, &a, 1) != 1) {
          dbgClearErrors();
          return 0;
        }
      }
      return GoToAddress(a);
    }
    default:
      return 0;
  }
}

int CMemDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  CDebSetting* s = DebSettings();
  CMemView* v = GetView(-1);
  switch (r->nCode) {
    case 6:
      if (s) s->SetWndFont(kWndMemory, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
      m_nFontSize = int32_t(r->nValue2);
      m_szFontFace = r->pszText ? r->pszText : "";
      for (QWidget* w : Views())
        if (auto* mw = dynamic_cast<CCmnViewWidget*>(w))
          if (QFont* f = CreateViewFont()) mw->ApplyFont(*f);
      break;
    case 7:
      for (int i = 0; i < 2; ++i)
        if (CMemView* p = GetView(i)) p->ApplyColours();
      break;
    case kMemReqGoTo:
      return GoToAddress(r->addr);
    case kMemReqTwoPanes:
      return ShowTwoPanes(r->addr, r->addr2);
    case kMemReqSelect:
      if (!v) return 0;
      if (r->nParam == 2) return v->SelectUnitAt(r->addr);
      return v->SelectRange(r->addr, r->nValue, r->nParam ? 1 : 0);
    case kMemReqToggleMark:
      if (!v) return 0;
      v->AddMarkFromSelection();
      return 1;
    case kMemReqGoToMark:
      return v ? v->GoToMark(int(r->nValue), int(r->nParam)) : 0;
    case kMemReqDisplay:
      if (!v || r->nValue > 5) return 0;
      v->m_nUnit = int(r->nValue);
      v->m_bShowChars = r->nValue2 ? 1 : 0;
      v->m_nLineBytes = uint8_t(r->nParam);
      v->m_bEditing = 0;
      v->m_caret = {kMemAreaData, v->m_addrTop, v->NormaliseDigit(v->m_nUnit, 0, false)};
      for (int i = 0; i < 2; ++i)
        if (CMemView* p = GetView(i)) p->OnUpdate();
      return 1;
    default:
      return 0;
  }
  for (int i = 0; i < 2; ++i)
    if (CMemView* p = GetView(i)) p->OnUpdate();
  return 1;
}

int CMemDoc::Query(DebWndRequest* r) {
  if (!r) return 0;
  CMemView* v = GetView(-1);
  switch (r->nCode) {
    case 2: {
      if (!v || !v->m_bSelecting || v->m_strSelection.empty() || !r->pszText) return 0;
      const size_t n = std::min<size_t>(v->m_strSelection.size(), 2048);
      std::memcpy(r->pszText, v->m_strSelection.data(), n);
      r->pszText[n] = 0;
      return 1;
    }
    case 3: {
      if (!v) return 0;
      SourcePosition p{};
      EngineLockGuard engine(EngineLock());
      if (symFindLineOfAddress(&p, &v->m_caret.address, 1) != 1 || !p.line) {
        dbgClearErrors();
        return 0;
      }
      r->nValue = p.line;
      return 1;
    }
    case 4: case 33:
      if (!v) return 0;
      r->addr = v->m_caret.address;
      return 1;
    case 18:
      if (!v) return 0;
      DumpViews();
      return 1;
    case kMemReqPane: case kMemReqPane2: {
      CMemView* p = r->nCode == kMemReqPane ? v : GetView(1);
      if (!p) return 0;
      r->addr = p->m_caret.address;
      r->addr2 = p->m_addrTop;
      r->nValue = uint32_t(p->m_nUnit);
      r->nValue2 = uint32_t(p->m_bShowChars);
      r->nParam = p->m_nLineBytes;
      r->nArg[0] = p->BytesPerLine();
      r->nArg[1] = GetView(1) ? 2 : 1;
      return 1;
    }
    case kMemReqSelection: {
      if (!v) return 0;
      uint32_t end = 0;
      v->GetSelectedRange(&r->addr, &end);
      r->nValue = end;
      r->nParam = uint32_t(v->m_bSelecting);
      return 1;
    }
    default:
      return 0;
  }
}

MemStateRecord CMemDoc::BuildStateRecord() {
  MemStateRecord rec;
  CMemView* one = GetView(0);
  CMemView* two = GetView(1);
  if (!one) return rec;
  const auto pane = [&rec](CMemView* v, int at) {
    rec.w[at] = uint32_t(v->m_nUnit);
    rec.w[at + 1] = uint32_t(v->m_bShowChars);
    rec.w[at + 2] = v->m_nLineBytes;
    rec.w[at + 3] = v->m_addrTop.offset;
    rec.w[at + 4] = v->m_addrTop.isBit;
    rec.w[at + 5] = v->m_addrTop.bit;
  };
  rec.w[0] = 5;
  pane(one, 1);
  if (two) {
    rec.w[0] |= 64;
    rec.w[14] = uint32_t(MemPaneHeight(one) + kMemEdgeHeight);
    pane(two, 15);
  }
  return rec;
}

int CMemDoc::SaveState() {
  CDebSetting* s = DebSettings();
  if (!s || !GetView(0)) return 0;
  const MemStateRecord rec = BuildStateRecord();
  const auto pane = [&rec](int at) {
    DebMemPaneState p;
    p.mode = int32_t(rec.w[at]);
    p.ascii = int32_t(rec.w[at + 1]);
    p.lineWidth = rec.w[at + 2];
    p.address = TargetAddress{rec.w[at + 3], rec.w[at + 4], uint16_t(rec.w[at + 5])};
    return p;
  };
  DebMemWndState state;
  state.flags = rec.w[0] & DebMemWndState::kTwoPanes;
  state.pane1 = pane(1);
  if (rec.w[0] & 64) {
    state.splitRow = int32_t(rec.w[14]);
    state.pane2 = pane(15);
  }
  s->SaveWndInfo(kWndMemory, "", state);
  return 0;
}

std::string CMemDoc::GetTipText(const QPoint* point) {
  CMemView* v = GetView(-1);
  return v && point ? v->GetTipText(point->x(), point->y()) : std::string();
}

// ---- CMemFrm -------------------------------------------------------------------------------------

int CMemFrm::OnToolTipText(std::string* text) {
  CDebSetting* s = DebSettings();
  if (!text || (s && !s->GetToolHint())) return 0;
  m_ptTip = m_ptCursor;
  auto* doc = dynamic_cast<CMemDoc*>(GetActiveDocument());
  CMemView* v = nullptr;
  if (doc)
    for (QWidget* w : doc->Views())
      if (w == m_pTipView) v = MemViewOf(w);
  std::string tip = v ? v->GetTipText(m_ptTip.x(), m_ptTip.y()) : std::string();
  if (tip.size() > 2048) tip.resize(2048);
  if (tip.empty()) return 0;
  *text = tip;
  m_bTipShown = 1;
  return 1;
}

bool CMemFrm::OnCommand(uint32_t id) {
  // Monitoring: the Monitor Environment's memory window flag.
  if (id == 34000) {
    CDebSetting* s = DebSettings();
    if (s) s->memoryWindow = s->memoryWindow ? 0 : 1;
    return s != nullptr;
  }
  if (id >= 35527 && id <= 35532)
    if (auto* doc = dynamic_cast<CMemDoc*>(GetActiveDocument()))
      if (CMemView* v = doc->GetView(-1)) return v->OnLineBytesCommand(id) != 0;
  return CSplitFrame::OnCommand(id);
}

int CMemFrm::CommandChecked(uint32_t id) {
  if (id != 34000) return CSplitFrame::CommandChecked(id);
  const CDebSetting* s = DebSettings();
  return s && s->memoryWindow ? 1 : 0;
}

// ---- Template ------------------------------------------------------------------------------------

DebWndClasses MemWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CMemDoc; };
  c.frame = [] { return new CMemFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame* frame) -> QWidget* {
    auto* doc = dynamic_cast<CMemDoc*>(d);
    if (!doc) return nullptr;
    CMemView* first = doc->GetView(0);
    auto* model = new CMemView(doc);
    auto* w = new CMemViewWidget(doc, model);
    if (QFont* f = doc->CreateViewFont()) w->ApplyFont(*f);
    const MemPaneState* pending = doc->TakePendingState();
    model->OnInitialUpdate(pending, pending ? nullptr : first);
    if (!doc->m_pCurView) doc->SetCurrentView(model);
    if (CDebSetting* s = DebSettings(); s && s->GetToolHint() && frame) frame->SetToolTipMode(w, 0);
    return w;
  };
  return c;
}

CMemWndTemplate::CMemWndTemplate() : CDebWndTemplateQt(kWndMemory, MemWndClasses()) { MemInstallDialogPanes(); }

int CMemWndTemplate::Update(DebWndRequest* r) {
  DebWndRequest plain;
  if (!r) r = &plain;
  if (CCmnDoc* d = FindDocument(nullptr)) return d->Update(r);
  if (OpenClosedWindow(this, *r) || r->nCode != 4) return 1;
  SourcePosition p{nullptr, r->nValue & 0xFFFF};
  TargetAddress at{};
  {
    EngineLockGuard engine(EngineLock());
    if (symLineToAddress(&p, &at, 1) != 1) {
      dbgClearErrors();
      return 0;
    }
  }
  OpenWindowAt(this, at);
  return 1;
}
