// The real-time memory window: registration, frame, document and panes
// over the dump, with the engine's real-time monitor as the source.
#include "kzdbgui/rmemwnd.h"

#include "kzdbgui/analysis_views.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/value_exchange.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "../deb_settings.h"
#include "base/arch.h"
#include "base/pqdi_table.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/wnd_layout.h"
#include "run/capabilities.h"
#include "run/memory.h"

namespace {

constexpr uint32_t kStrRMemArea = 8075, kStrRMemAscii = 9000;
constexpr uint32_t kCmdRMemFormat = 35422;
enum { kKeyTab = 1, kKeyEnter, kKeyEsc };

std::function<std::unique_ptr<RMemMonitor>()>& monitorFactory() {
  static std::function<std::unique_ptr<RMemMonitor>()> f;
  return f;
}

}  // namespace

void SetRMemMonitorFactory(std::function<std::unique_ptr<RMemMonitor>()> factory) { monitorFactory() = std::move(factory); }

// ---- Engine monitor

int CEngineRMemMonitor::AreaStart(int n, uint32_t* start) {
  TargetAddress a{kRMemNotSet, 0, 0};
  EngineLockGuard engine(EngineLock());
  const int r = ueReadRealtimeMonMap(&a, uint32_t(n));
  *start = a.offset;
  return r;
}

int CEngineRMemMonitor::BusStatus() {
  EngineLockGuard engine(EngineLock());
  return umGetBusStatus();
}

int CEngineRMemMonitor::ReadArea(int n, uint8_t* data, uint8_t* valid, uint8_t* changed) {
  uint32_t size = kRMemAreaSize;
  if (CDebCore* core = GetDebCore()) size = std::min<uint32_t>(kRMemAreaSize, core->envSetting.GetRmemSize() ? core->envSetting.GetRmemSize() : kRMemAreaSize);
  EngineLockGuard engine(EngineLock());
  if (PQ(PqdiKZMemReadRealtimeMonMem)(uint32_t(n), size, data) != 0) return -1;
  if (PQ(PqdiKZMemReadRealtimeMonValidFlag)(uint32_t(n), valid) != 0) return -1;
  return PQ(PqdiKZMemReadRealtimeMonChangeFlag)(uint32_t(n), changed) != 0 ? -1 : 0;
}

bool CEngineRMemMonitor::BigEndian() {
  EngineLockGuard engine(EngineLock());
  return archIsBigEndian() != 0;
}

bool CEngineRMemMonitor::LsbBits() {
  EngineLockGuard engine(EngineLock());
  return archGetBitOrder() == 0;
}

std::string CEngineRMemMonitor::AreaText() { return CoreString(kStrRMemArea); }
std::string CEngineRMemMonitor::AsciiText() { return CoreString(kStrRMemAscii); }

// ---- CRMemDoc

CRMemDoc::CRMemDoc() {
  if (monitorFactory()) monitor_ = monitorFactory()();
  if (!monitor_) monitor_ = std::make_unique<CEngineRMemMonitor>();
  SetKind(kRMemWndKind);
}

CRMemDoc::~CRMemDoc() = default;

// The open request: flags (1 format, 4 address) in the code, the format
// and the character column in the values.
int CRMemDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  openRequestPending = 1;
  startAddress = 0;
  format = 1, showAscii = 1;
  CDebWndTemplateQt* t = Template();
  if (DebWndRequest* p = t ? t->OpenParam() : nullptr) {
    if (p->nCode & 4) startAddress = p->addr.offset;
    if (p->nCode & 1) {
      format = int(p->nValue), showAscii = p->nValue2 ? 1 : 0;
      if (format < 0 || format > 5) format = 1, showAscii = 1;
    }
  }
  return 1;
}

CRMemView* CRMemDoc::GetView(int n) { return PaneOf<CRMemView>(*this, n, currentView); }

void CRMemDoc::RefreshAll() {
  for (int i = 0;; ++i) {
    CRMemView* v = GetView(i);
    if (!v) break;
    v->OnUpdate();
  }
}

CRMemView* CRMemDoc::SecondPane() {
  if (CRMemView* two = GetView(1)) return two;
  CRMemView* one = GetView(0);
  auto* f = dynamic_cast<CSplitFrame*>(FirstFrame());
  if (!one || !f) return nullptr;
  int cx = 0, cy = 0;
  one->Host()->ClientSize(&cx, &cy);
  f->SplitRow(std::max(10, cy / 2));
  QApplication::sendPostedEvents();
  return GetView(1);
}

int CRMemDoc::Update(DebWndRequest* r) {
  const uint32_t code = r ? r->nCode : 0;
  CRMemView* view = GetView(-1);
  switch (code) {
    case 0: case 6: case 11: case 36:
      RefreshAll();
      return 1;
    case 2: {
      auto* p = r ? static_cast<DebWndRequest*>(r->pExtra) : nullptr;
      if (!view || !p || !(p->nCode & 4)) return 0;
      return view->ShowAddress(p->addr.offset) ? 1 : 0;
    }
    case 4: {
      uint32_t address = 0;
      return view && SourceLineAddress(r->nValue, &address) && view->ShowAddress(address) ? 1 : 0;
    }
    case 3: {
      // The opening command names the pane (1 or 2) of the area.
      CRMemView* target = r->nValue == 2 ? SecondPane() : r->nValue == 1 ? GetView(0) : view;
      if (!target) target = view;
      if (!target) return 0;
      target->Grid().ReadAreas();
      return target->ShowAddress(r->addr.offset) ? 1 : 0;
    }
    case 33: {
      if (r->nValue != 1 && r->nValue != 2) return 0;
      const int a = int(r->nValue) - 1;
      CRMemView* target = GetView(a);
      if (!target) target = view;
      if (!target) return 0;
      RMemGrid& g = target->Grid();
      if (g.AreaOf(g.top) == a && g.areas[size_t(a)] != kRMemNotSet) return 1;
      if (!g.ShowArea(a)) {
        ErrorClear();
        return 0;
      }
      target->Fill();
      return 1;
    }
    default:
      return 0;
  }
}

int CRMemDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  if (r->nCode != 6 && r->nCode != 7) return 0;
  CDebSetting* s = DebSettings();
  if (r->nCode == 6 && s) s->SetWndFont(kRMemWndKind, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
  for (int i = 0;; ++i) {
    CRMemView* v = GetView(i);
    if (!v) break;
    if (s && GetDebCore()) {
      const WndColor back = s->GetWndInfo(kRMemWndKind, 1);
      v->SetColor(0, s->GetWndInfo(kRMemWndKind, 0), back);
      v->SetColor(1, GetDebCore()->envSetting.GetRmemChangeColor(), back);
      v->SetColor(2, GetDebCore()->envSetting.GetRmemInvalidColor(), back);
    }
    v->OnUpdate();
  }
  return 1;
}

int CRMemDoc::Query(DebWndRequest* r) {
  CRMemView* view = GetView(-1);
  if (!r || !view) return 0;
  switch (r->nCode) {
    case 2: {
      if (!view->m_bSelecting || view->m_strSelection.empty() || !r->pszText) return 0;
      const size_t n = std::min<size_t>(view->m_strSelection.size(), 2048);
      std::memcpy(r->pszText, view->m_strSelection.data(), n);
      r->pszText[n] = 0;
      return 1;
    }
    case 3: {
      uint32_t line = 0;
      if (!AddressSourceLine(view->Grid().caretAddress, &line)) return 0;
      r->nValue = line;
      return 1;
    }
    case 4: case 33:
      r->addr = TargetAddress{view->Grid().caretAddress, 0, 0};
      return 1;
    case 18:
      return 1;
    default:
      return 0;
  }
}

int CRMemDoc::SaveState() {
  CRMemView* one = GetView(0);
  CDebSetting* s = DebSettings();
  if (!one || !s) return 0;
  DebMemWndState st;
  st.flags = 5;
  st.pane1.mode = one->Grid().format;
  st.pane1.ascii = one->Grid().showAscii;
  st.pane1.address = TargetAddress{one->Grid().top, 0, 0};
  if (CRMemView* two = GetView(1)) {
    st.flags |= DebMemWndState::kTwoPanes;
    int cx = 0, cy = 0;
    one->Host()->ClientSize(&cx, &cy);
    st.splitRow = cy + 2;
    st.pane2.mode = two->Grid().format;
    st.pane2.ascii = two->Grid().showAscii;
    st.pane2.address = TargetAddress{two->Grid().top, 0, 0};
  }
  s->SaveWndInfo(kRMemWndKind, "", st);
  return 0;
}

// ---- CRMemView

CRMemView::CRMemView(CRMemDoc* doc) : CCmnView(0), doc_(doc), grid_(doc ? doc->Monitor() : nullptr) {
  m_strDelims = "[](){}<>+-*=/:;!\"#$%&'\\~|,.?^@ \t\n";
}

CRMemView::~CRMemView() {
  if (doc_ && doc_->currentView == this) doc_->currentView = nullptr;
}

int CRMemView::Create(int screenWidth, int screenHeight) {
  const int cols = screenWidth / std::max(1, m_nCharWidth) + 1;
  const int rows = screenHeight / std::max(1, m_nCharHeight) + 1;
  if (ResizeBuffer(cols, rows) <= 0) return -1;
  SetLineCount(rows);
  return 0;
}

void CRMemView::OnInitialUpdate(CRMemView* first) {
  if (CDebSetting* s = DebSettings(); s && GetDebCore()) {
    const WndColor back = s->GetWndInfo(kRMemWndKind, 1);
    SetColor(0, s->GetWndInfo(kRMemWndKind, 0), back);
    SetColor(1, GetDebCore()->envSetting.GetRmemChangeColor(), back);
    SetColor(2, GetDebCore()->envSetting.GetRmemInvalidColor(), back);
  }
  if (!grid_.ReadAreas()) ErrorClear();
  if (doc_ && (doc_->openRequestPending || doc_->pendingPane)) {
    grid_.format = doc_->format;
    grid_.showAscii = doc_->showAscii;
    grid_.top = grid_.caretAddress = grid_.cacheStart = doc_->startAddress;
    grid_.caretKind = 1;
    doc_->openRequestPending = 0;
    doc_->pendingPane = 0;
  } else if (first && first != this) {
    grid_.format = first->grid_.format;
    grid_.showAscii = first->grid_.showAscii;
    int a = grid_.AreaOf(first->grid_.top);
    if (a < 0) a = grid_.areas[0] != kRMemNotSet ? 0 : 1;
    grid_.top = grid_.caretAddress = grid_.areas[size_t(a)];
    grid_.caretKind = first->grid_.caretKind;
  }
  initialised = 1;
}

void CRMemView::OnSize(int cx, int cy) {
  RecalcLayout(cx, cy);
  if (m_nBufCols < m_nVisCols + 1 || m_nBufRows < m_nVisRows + 1) {
    ResizeBuffer(std::max(m_nBufCols, m_nVisCols + 1), std::max(m_nBufRows, m_nVisRows + 1));
    SetLineCount(std::max(m_nBufRows, m_nVisRows + 1));
  }
  if (initialised) {
    grid_.Relayout(m_nVisCols, m_nVisRows);
    Fill();
  }
}

void CRMemView::OnUpdate() {
  SelectRange(0, nullptr, nullptr);
  grid_.DropCache();
  if (!grid_.ReadAreas()) {
    ErrorClear();
    return;
  }
  grid_.Relayout(m_nVisCols, m_nVisRows);
  Fill();
}

void CRMemView::Fill() {
  std::vector<RMemRow> rows;
  grid_.Relayout(m_nVisCols, m_nVisRows);
  grid_.Fill(&rows);
  pairs_.clear();
  for (int32_t r = 0; r < m_nBufRowsUsed; ++r) {
    BlankRow(r);
    if (size_t(r) >= rows.size()) continue;
    const RMemRow& row = rows[size_t(r)];
    pairs_.push_back(row.pairs);
    // Runs of one colour pair.
    for (size_t i = 0; i < row.text.size();) {
      size_t j = i;
      while (j < row.text.size() && row.pairs[j] == row.pairs[i]) ++j;
      PutTextAt(int32_t(i), r, row.text.substr(i, j - i), row.pairs[i] - '0');
      i = j;
    }
  }
  Host()->SetScrollBar(true, kRMemScrollRange, grid_.ScrollPos());
  syncCaret();
  Host()->Repaint(false);
  if (ErrorGetFirstCode() != 0) ErrorsShow();
}

void CRMemView::SetVScrollRange() { Host()->SetScrollBar(true, kRMemScrollRange, grid_.ScrollPos()); }

void CRMemView::DoVScroll(int code, int32_t pos) {
  if (grid_.VScroll(code, pos)) Fill();
}

bool CRMemView::ShowAddress(uint32_t address) {
  if (!grid_.Show(address)) return false;
  Fill();
  return true;
}

void CRMemView::OnRMemChar(char ch) {
  const bool was = grid_.editing != 0;
  if (!grid_.Char(ch)) return;
  Fill();
  if (was && !grid_.editing)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CRMemView::syncCaret() {
  int col = 0, row = 0;
  if (grid_.CaretToPoint(&col, &row)) m_ptCaret = {col, row};
  else m_ptCaret = {0, 0};
  m_ptSelEnd = m_ptCaret;
  UpdateCaret();
}

void CRMemView::EnsureVisible(int which) {
  if (which && grid_.PointToCaret(m_ptCaret.x + m_nLeftCol, m_ptCaret.y)) grid_.editing = 0;
  syncCaret();
}

void CRMemView::OnRMemMove(int move, bool shift) {
  if (!shift) {
    SelectRange(0, nullptr, nullptr);
    if (grid_.MoveCaret(move)) Fill();
    else syncCaret();
    return;
  }
  // The selection end moves by the caret's rules from where it stands;
  // the caret's unit stays the selection's other end.
  const uint32_t address = grid_.caretAddress;
  const int kind = grid_.caretKind, column = grid_.caretColumn;
  if (m_bSelecting) grid_.caretAddress = selAddress_, grid_.caretKind = selKind_, grid_.caretColumn = selColumn_;
  grid_.MoveCaret(move);
  selAddress_ = grid_.caretAddress, selKind_ = grid_.caretKind, selColumn_ = grid_.caretColumn;
  SelectRange(0, nullptr, nullptr);
  Fill();
  const CmnPoint end = m_ptCaret;
  grid_.caretAddress = address, grid_.caretKind = kind, grid_.caretColumn = column;
  int col = 0, row = 0;
  const CmnPoint anchor = grid_.CaretToPoint(&col, &row) ? CmnPoint{col, row} : end;
  m_ptCaret = anchor;
  m_ptSelEnd = end;
  SelectRange(1, &anchor, &end);
  UpdateCaret();
}

void CRMemView::OnRMemKey(int key) {
  if (key == kKeyEsc) {
    grid_.Escape();
    Fill();
    return;
  }
  if (grid_.editing) {
    if (grid_.ApplyTyped())
      if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
    Fill();
  }
}

int CRMemView::OnDrop(const std::string& dropped) {
  uint32_t address = 0;
  if (!DroppedTextAddress(dropped, &address)) return 0;
  SelectRange(0, nullptr, nullptr);
  return ShowAddress(address) ? 1 : 0;
}

std::vector<std::string> CRMemView::Rows() const {
  std::vector<std::string> out;
  for (int32_t r = 0; r <= m_nVisRows && r < m_nBufRowsUsed; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

bool CRMemView::OnViewCommand(uint32_t id) {
  if (id == kCmdRMemFormat) {
    CRMemFormatDlg d;
    d.DoModal();
    return true;
  }
  if (id != 34044 && id != 34045) return false;
  DebWndRequest r;
  r.nCode = 33;
  r.nValue = id == 34044 ? 1 : 2;
  if (doc_) doc_->Update(&r);
  return true;
}

// ---- CRMemFormatDlg

CRMemFormatDlg::CRMemFormatDlg() : CVarDialogBase(2155, 0, "表示設定") {
  auto* label = new QLabel(DebUiText("表示形式(&T):"), this);
  DebNameControl(label, 2820);
  combo_ = new QComboBox(this);
  DebNameControl(combo_, 2821);
  label->setBuddy(combo_);
  form_->addRow(label, combo_);
  ascii_ = new QCheckBox(DebUiText("ASCII表示(&A)"), this);
  DebNameControl(ascii_, 2822);
  form_->addRow(ascii_);
}

bool CRMemFormatDlg::OnInitDialog() {
  for (const char* unit : {"ﾋﾞｯﾄ", "ﾊﾞｲﾄ", "ﾊｰﾌﾜｰﾄﾞ", "ﾜｰﾄﾞ", "ﾀﾞﾌﾞﾙﾜｰﾄﾞ"}) combo_->addItem(DebUiText(unit));
  if (CRMemDoc* doc = OpenRMemDoc())
    if (CRMemView* v = doc->GetView(-1)) m_format = v->Grid().format, m_ascii = v->Grid().showAscii;
  combo_->setCurrentIndex(m_format >= 0 && m_format <= 4 ? m_format : 1);
  ascii_->setChecked(m_ascii != 0);
  return true;
}

void CRMemFormatDlg::OnOK() {
  m_format = combo_->currentIndex();
  if (m_format < 0 || m_format > 4) m_format = 1;
  m_ascii = ascii_->isChecked() ? 1 : 0;
  CRMemDoc* doc = OpenRMemDoc();
  if (!doc) {
    // The window opens in the format chosen.
    DebWndRequest open;
    open.nCode = 1;
    open.nValue = uint32_t(m_format);
    open.nValue2 = uint32_t(m_ascii);
    if (CDebWndTemplateQt* t = DebWndTemplateOf(kRMemWndKind)) t->Open(0, nullptr, &open);
    doc = OpenRMemDoc();
  }
  if (CRMemView* v = doc ? doc->GetView(-1) : nullptr) {
    RMemGrid& g = v->Grid();
    g.SetFormat(m_format, m_ascii);
    g.caretAddress = g.top;
    g.caretKind = 1;
    g.caretColumn = kRMemDataColumn;
  }
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kRMemWndKind, nullptr);
  EndDialog(1);
}

// ---- Registration

CRMemWndTemplate::CRMemWndTemplate() : CDebWndTemplateQt(kRMemWndKind, RMemWndClasses()) {}

int CRMemWndTemplate::Update(DebWndRequest* r) {
  if (CCmnDoc* doc = FindDocument(nullptr)) return doc->Update(r);
  const uint32_t code = r ? r->nCode : 0;
  if (code == 0) return Open(0, nullptr, nullptr);
  if (code == 3 && r) {
    DebWndRequest open;
    open.nCode = 4;
    open.addr = r->addr;
    if (!Open(0, nullptr, &open)) return 0;
    if (r->nValue == 2)
      if (CCmnDoc* d = FindDocument(nullptr)) return d->Update(r);
    return 1;
  }
  if (code == 4 && r) {
    uint32_t address = 0;
    if (!SourceLineAddress(r->nValue, &address)) return 0;
    DebWndRequest open;
    open.nCode = 4;
    open.addr = TargetAddress{address, 0, 0};
    return Open(0, nullptr, &open);
  }
  return 0;
}

// ---- Classes

namespace {

class CRMemWidget : public CCmnViewWidget, public DebViewCommandTarget {
 public:
  bool OnViewCommand(uint32_t id) override { return m_model->OnViewCommand(id); }
  int ViewCommandChecked(uint32_t) override { return -1; }
  CRMemWidget(CRMemView* view, CRMemDoc* doc) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    if (doc)
      if (QFont* f = doc->CreateViewFont()) ApplyFont(*f);
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    m_model->Create(size.width(), size.height());
    m_model->OnInitialUpdate(doc ? doc->GetView(0) : nullptr);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    CCmnViewWidget::resizeEvent(e);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    switch (e->key()) {
      case Qt::Key_Tab: return m_model->OnRMemKey(kKeyTab);
      case Qt::Key_Return: case Qt::Key_Enter: return m_model->OnRMemKey(kKeyEnter);
      case Qt::Key_Escape: return m_model->OnRMemKey(kKeyEsc);
      case Qt::Key_Left: return m_model->OnRMemMove(RMemGrid::kRMemLeft, shift);
      case Qt::Key_Right: return m_model->OnRMemMove(RMemGrid::kRMemRight, shift);
      case Qt::Key_Up: return m_model->OnRMemMove(RMemGrid::kRMemUp, shift);
      case Qt::Key_Down: return m_model->OnRMemMove(RMemGrid::kRMemDown, shift);
      case Qt::Key_Home: return m_model->OnRMemMove(RMemGrid::kRMemHome, shift);
      case Qt::Key_End: return m_model->OnRMemMove(RMemGrid::kRMemEnd, shift);
      default: break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].unicode() < 0x80 && std::isxdigit(t[0].unicode()) && m_model->Grid().caretKind == 0)
      return m_model->OnRMemChar(char(t[0].unicode()));
    CCmnViewWidget::keyPressEvent(e);
  }
  bool focusNextPrevChild(bool) override { return false; }
  void focusInEvent(QFocusEvent* e) override {
    CCmnViewWidget::focusInEvent(e);
    if (m_model->Doc()) m_model->Doc()->currentView = m_model;
  }
  void dragEnterEvent(QDragEnterEvent* e) override { AcceptTextDragEnter(this, e); }
  void dragMoveEvent(QDragMoveEvent* e) override { AcceptTextDragMove(e); }
  void dropEvent(QDropEvent* e) override {
    if (m_model->OnDrop(e->mimeData()->text().toStdString())) e->acceptProposedAction();
  }

 private:
  CRMemView* m_model;
};

}  // namespace

DebWndClasses RMemWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CRMemDoc; };
  c.frame = [] { return new CRMemFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CRMemDoc*>(d);
    return new CRMemWidget(new CRMemView(doc), doc);
  };
  return c;
}

CRMemDoc* OpenRMemDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kRMemWndKind);
  return t ? dynamic_cast<CRMemDoc*>(t->FindDocument(nullptr)) : nullptr;
}

// ---- CRMemFrm

bool CRMemFrm::OnCommand(uint32_t id) {
  if (id != 34000) return CSplitFrame::OnCommand(id);
  CDebCore* c = GetDebCore();
  if (c) c->envSetting.SetRealtimeMemoryWindow(c->envSetting.GetRealtimeMemoryWindow() ? 0 : 1);
  return c != nullptr;
}

int CRMemFrm::CommandChecked(uint32_t id) {
  if (id != 34000) return CSplitFrame::CommandChecked(id);
  const CDebCore* c = GetDebCore();
  return c && c->envSetting.GetRealtimeMemoryWindow() == 1 ? 1 : 0;
}

int CRMemFrm::CommandEnabled(uint32_t id) {
  if (id == 34000) return DlgEng().IsCommandEnabled(35719) ? 1 : 0;
  if (id == 34044 || id == 34045) return DlgEng().IsCommandEnabled(35492) ? 1 : 0;
  return CSplitFrame::CommandEnabled(id);
}

// The window's pop-up menu (2386); the frame adds its close item.
static const bool g_rmemPopup = (RegisterDebPopupMenu(kRMemWndMenu, {{0, "表示領域", {{34044, "領域1"}, {34045, "領域2"}}},
                                                                     {35422, "表示設定..."},
                                                                     {35743, "領域設定..."},
                                                                     {34000, "ﾓﾆﾀﾘﾝｸﾞ"}}),
                                 true);
