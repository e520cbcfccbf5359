// The coverage window: registration, frame, document and panes over the
// coverage grid, with the engine's formatters as the line source.
#include "kzdbgui/covwnd.h"

#include "kzdbgui/analysis_views.h"

#include <QApplication>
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
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/wnd_layout.h"
#include "run/coverage.h"

namespace {

// This is the text length of one formatted line without its terminator. Buffers are allocated one
// byte larger, and the formatters are given 2048 as their limit.
constexpr uint32_t kCovLineBuffer = 2048;

// The function-local static is built on first use, so a factory can be installed from another
// file's static initialiser without depending on initialisation order.
std::function<std::unique_ptr<CovLineSource>()>& covSourceFactory() {
  static std::function<std::unique_ptr<CovLineSource>()> f;
  return f;
}

}  // namespace

// The factory is read in the CCovDoc constructor, so a change affects documents created later and
// not those already open. An empty function brings back the engine source.
void SetCovSourceFactory(std::function<std::unique_ptr<CovLineSource>()> factory) { covSourceFactory() = std::move(factory); }

// The reference points into the live settings, so writing through it changes what they hold.
// Without settings the callers share one static default state that lasts as long as the process.
CovWndState& CovSavedState() {
  if (CDebSetting* settings = DebSettings()) return settings->layout.covState;
  static CovWndState none;
  return none;
}

void CovStateToRequest(const CovWndState& s, DebWndRequest* r) { DebCovStateToRequest(s, r); }

// Unpacks a request by its flag bits: nCode holds the flags, nValue and addr the first pane, nArg
// and addr2 the split and the second pane. A field whose flag is clear keeps its default, and so
// does the whole state for a null request. A unit other than 1 reads as 0.
CovWndState CovStateFromRequest(const DebWndRequest* r) {
  CovWndState s;
  if (!r) return s;
  s.flags = r->nCode;
  if (s.flags & CovWndState::kUnit) s.unit = r->nValue == 1 ? 1 : 0;
  if (s.flags & CovWndState::kTop) s.top = r->addr.offset;
  if (s.flags & CovWndState::kTwoPanes) {
    s.splitRow = r->nArg[0];
    s.unit2 = r->nArg[1] == 1 ? 1 : 0;
    s.top2 = r->addr2.offset;
  }
  return s;
}

// ---- Engine line source

int CEngineCovSource::Summary(int unit, uint32_t lastColumn, std::string lines[3]) {
  // One zeroed block holds the three lines in slots of 2049 bytes, starting at 0, 2049 and 4098.
  // The spare byte ends each line even when the formatter fills all 2048 characters.
  std::vector<char> b(3 * (kCovLineBuffer + 1), 0);
  EngineLockGuard engine(EngineLock());
  // The 16-address layout has one heading column a cell.
  const int r = ucFormatSummary(unit == 0 ? 1 : 0, lastColumn, b.data(), b.data() + kCovLineBuffer + 1,
                                b.data() + 2 * (kCovLineBuffer + 1), kCovLineBuffer);
  // On failure the caller's lines stay untouched and the error state is cleared here. Line()
  // returns its failure code without clearing anything.
  if (r != 0) {
    ErrorClear();
    return r;
  }
  for (int i = 0; i < 3; ++i) lines[i] = std::string(b.data() + i * (kCovLineBuffer + 1));
  return 0;
}

// Formats one grid row for the addresses from start to last. In unit 0 a cell stands for 16
// addresses, so 4 cells ask ucFormatDetail() for 64, while unit 1 passes the cell count unchanged.
// The text is written only on success.
int CEngineCovSource::Line(int unit, uint32_t cells, uint32_t start, uint32_t last, std::string* text) {
  char b[kCovLineBuffer + 1] = {};
  const PqdiRange range{TargetAddress{start, 0, 0}, last};
  EngineLockGuard engine(EngineLock());
  const int r = unit == 0 ? ucFormatDetail(cells * 16, &range, b, kCovLineBuffer) : ucFormatDetail2(cells, &range, b, kCovLineBuffer);
  if (r != 0) return r;
  *text = b;
  return 0;
}

int CEngineCovSource::CellColumn() {
  EngineLockGuard engine(EngineLock());
  return ucGetAddressColumnWidth();
}

// ---- CCovDoc

CCovDoc::CCovDoc() {
  // A factory may be missing or may return null. Both cases end with the engine source, so source_
  // is set before any view asks for it.
  if (covSourceFactory()) source_ = covSourceFactory()();
  if (!source_) source_ = std::make_unique<CEngineCovSource>();
  SetKind(kCovWndKind);
}

CCovDoc::~CCovDoc() = default;

// Turns the template's open request into the state that the first pane will take. openPending
// stays 1 until the pane's widget has used it; a missing template or request gives the default
// state.
int CCovDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  openPending = 1;
  CDebWndTemplateQt* t = Template();
  open = CovStateFromRequest(t ? t->OpenParam() : nullptr);
  return 1;
}

// Loops over the panes count n up from 0 until this returns null, so a pane index must have no
// gaps. Query() passes -1 and works on the one view it gets back.
CCovView* CCovDoc::GetView(int n) { return PaneOf<CCovView>(*this, n, currentView); }

void CCovDoc::RefreshAll() {
  for (int i = 0;; ++i) {
    CCovView* v = GetView(i);
    if (!v) break;
    v->Fill();
  }
}

// The window refills on the updates of the coverage data (0 and 7); the
// other codes change nothing.
int CCovDoc::Update(DebWndRequest* r) {
  // A null request counts as code 0 and therefore refills the panes.
  const uint32_t code = r ? r->nCode : 0;
  if (code == 0 || code == 7) RefreshAll();
  return 1;
}

// Applies a font (6) or colours (7) to all panes and returns 1, or 0 for a null request or another
// code. Both codes end in a refill.
int CCovDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  switch (r->nCode) {
    case 6:
      // The font of the kind, kept in the settings and applied to both panes.
      if (CDebSetting* s = DebSettings()) s->SetWndFont(kCovWndKind, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
      // The document keeps its own copy of size and face, so this part works without settings too.
      // It is stored before CreateViewFont() is called for the panes below.
      m_nFontSize = int32_t(r->nValue2);
      m_szFontFace = r->pszText ? r->pszText : "";
      for (QWidget* w : Views())
        if (auto* cw = dynamic_cast<CCmnViewWidget*>(w))
          if (QFont* f = CreateViewFont()) cw->ApplyFont(*f);
      // The cells a line holds follow the new character width.
      for (int i = 0;; ++i) {
        // OnSize() is called with an unchanged client size on purpose: it recalculates columns and
        // rows from the character size and lays the grid out again.
        CCovView* v = GetView(i);
        if (!v) break;
        int cx = 0, cy = 0;
        v->Host()->ClientSize(&cx, &cy);
        v->OnSize(cx, cy);
      }
      [[fallthrough]];
    case 7:
      for (int i = 0;; ++i) {
        CCovView* v = GetView(i);
        if (!v) break;
        if (CDebSetting* s = DebSettings()) v->SetColor(0, s->GetWndInfo(kCovWndKind, 0), s->GetWndInfo(kCovWndKind, 1));
        v->Fill();
      }
      return 1;
    default:
      return 0;
  }
}

// Answers from the view that GetView(-1) returns. Without one the query fails, even for code 18,
// which goes on to visit the panes by index.
int CCovDoc::Query(DebWndRequest* r) {
  CCovView* view = GetView(-1);
  if (!r || !view) return 0;
  switch (r->nCode) {
    case 2: {
      if (!view->m_bSelecting || view->m_strSelection.empty() || !r->pszText) return 0;
      // The copy is cut at 2048 bytes and then terminated, so the caller's buffer must have room
      // for 2049 bytes.
      const size_t n = std::min<size_t>(view->m_strSelection.size(), 2048);
      std::memcpy(r->pszText, view->m_strSelection.data(), n);
      r->pszText[n] = 0;
      return 1;
    }
    case 3: {
      uint32_t line = 0;
      // An address without a source line makes the query fail and leaves nValue as it was.
      if (!AddressSourceLine(view->Grid().caret.address, &line)) return 0;
      r->nValue = line;
      return 1;
    }
    case 4:
      r->addr = TargetAddress{view->Grid().caret.address, 0, 0};
      return 1;
    case 18:
      for (int i = 0;; ++i) {
        CCovView* v = GetView(i);
        if (!v) break;
        v->DumpToCommandWindow();
      }
      return 1;
    default:
      return 0;
  }
}

// Stores the unit and top address of the first pane, plus the split and the second pane if there
// is one. With no pane nothing is saved, so the earlier saved state survives.
int CCovDoc::SaveState() {
  CCovView* one = GetView(0);
  if (!one) return 0;
  CovWndState s;
  s.flags = CovWndState::kUnit | CovWndState::kTop;
  s.unit = one->Grid().unit;
  s.top = one->Grid().topAddress;
  if (CCovView* two = GetView(1)) {
    s.flags |= CovWndState::kTwoPanes;
    // The split position is taken from the first pane's client height plus 2: a pane 200 high
    // saves 202. OpenCovWindow() hands this number back to SplitRow().
    int cx = 0, cy = 0;
    one->Host()->ClientSize(&cx, &cy);
    s.splitRow = cy + 2;
    s.unit2 = two->Grid().unit;
    s.top2 = two->Grid().topAddress;
  }
  if (CDebSetting* settings = DebSettings()) settings->SaveWndInfo(kCovWndKind, "", s);
  return 0;
}

// ---- CCovView

CCovView::CCovView(CCovDoc* doc) : CCmnView(0), doc_(doc), grid_(doc ? doc->Source() : nullptr) {}

// Clears the document's pointer to this view so that it does not dangle. The document is read
// here, so it must outlive its views.
CCovView::~CCovView() {
  if (doc_ && doc_->currentView == this) doc_->currentView = nullptr;
}

// Sizes the text buffer for the whole screen, which spares later resizes from growing it. The
// extra column and row cover a partly visible cell: 1920 by 1080 with 8 by 16 characters gives 241
// columns and 68 rows. max() prevents a division by zero.
int CCovView::Create(int screenWidth, int screenHeight) {
  const int cols = screenWidth / std::max(1, m_nCharWidth) + 1;
  const int rows = screenHeight / std::max(1, m_nCharHeight) + 1;
  if (ResizeBuffer(cols, rows) <= 0) return -1;
  SetLineCount(rows);
  return 0;
}

// Chooses the pane's starting position. The first pane takes the pending open request; a later
// pane copies the first one, or takes unit2 and top2 when it restores a saved split. In the
// remaining case the grid keeps its position. Nothing is drawn until OnSize() follows.
void CCovView::OnInitialUpdate(CCovView* first, bool second) {
  if (CDebSetting* s = DebSettings()) SetColor(0, s->GetWndInfo(kCovWndKind, 0), s->GetWndInfo(kCovWndKind, 1));
  grid_.editing = 0;
  if (doc_ && doc_->openPending && (!first || first == this)) {
    grid_.unit = doc_->open.unit == 1 ? 1 : 0;
    grid_.topAddress = grid_.caret.address = doc_->open.top;
    grid_.caret.kind = 1;
    grid_.caret.column = grid_.unit == 1 ? 1 : 0;
    grid_.selEnd = grid_.caret;
  } else if (first && first != this) {
    const CovGrid& f = first->grid_;
    grid_.unit = second ? doc_->open.unit2 : f.unit;
    grid_.topAddress = second ? doc_->open.top2 : f.topAddress;
    grid_.caret = f.caret;
    // The copied caret belongs to the first pane's position, so a restored second pane gets a
    // caret at its own top address instead.
    if (second) grid_.caret = {1, grid_.topAddress, grid_.unit == 1 ? 1 : 0};
    grid_.selEnd = grid_.caret;
  }
  // A cell takes three columns in the 1-address unit and one in the 16-address unit. The width
  // depends on the unit chosen above and must be known before the grid is laid out.
  grid_.cellWidth = grid_.unit == 1 ? 3 : 1;
  // Until this is set, OnSize() adjusts the buffer but does not lay out or fill the grid.
  initialised = 1;
}

void CCovView::OnSize(int cx, int cy) {
  RecalcLayout(cx, cy);
  // The buffer grows when the visible area plus one partial column and row no longer fits, and it
  // does not shrink. Taking the maximum per dimension keeps a wider window from cutting the row
  // count.
  if (m_nBufCols < m_nVisCols + 1 || m_nBufRows < m_nVisRows + 1) {
    ResizeBuffer(std::max(m_nBufCols, m_nVisCols + 1), std::max(m_nBufRows, m_nVisRows + 1));
    SetLineCount(std::max(m_nBufRows, m_nVisRows + 1));
  }
  if (initialised) Relayout();
}

// The grid must know the new columns and rows before Fill() formats text for them. The highlight
// is dropped because its screen points belong to the old layout.
void CCovView::Relayout() {
  grid_.Relayout(m_nVisCols, m_nVisRows);
  SelectRange(0, nullptr, nullptr);
  Fill();
}

void CCovView::putRows(const std::vector<std::string>& rows) {
  rows_ = rows;
  // Every used buffer row is blanked before text goes in, so shorter or missing rows leave no old
  // characters behind.
  for (int32_t r = 0; r < m_nBufRowsUsed; ++r) {
    BlankRow(r);
    if (size_t(r) < rows.size()) PutTextAt(0, r, rows[size_t(r)]);
  }
}

// Rebuilds the rows through the grid, then the caret, scroll bar and picture. Whatever rows the
// grid delivered are drawn even if it failed, and the errors are shown after the repaint has been
// requested.
void CCovView::Fill(const uint64_t* newTop) {
  std::vector<std::string> rows;
  const bool ok = grid_.Fill(&rows, newTop);
  putRows(rows);
  syncCaret();
  Host()->SetScrollBar(true, kCovScrollRange, grid_.ScrollPos());
  Host()->Repaint(false);
  if (!ok) ErrorsShow();
}

// Maps the grid's caret and selection end to screen points. A caret that has no place on screen
// gets y = -1, which UpdateCaret() takes as hidden. A selection end that cannot be mapped keeps
// its previous point.
void CCovView::syncCaret() {
  int col = 0, row = 0;
  if (grid_.CaretToPoint(grid_.caret, &col, &row)) m_ptCaret = {col, row};
  else m_ptCaret = {0, -1};
  if (!grid_.selecting) m_ptSelEnd = m_ptCaret;
  else if (grid_.CaretToPoint(grid_.selEnd, &col, &row)) m_ptSelEnd = {col, row};
  UpdateCaret();
}

void CCovView::UpdateCaret() {
  if (m_ptCaret.y < 0) {
    Host()->PlaceCaret(false, 0, 0);
    return;
  }
  CCmnView::UpdateCaret();
}

// The points are mapped for the picture only: the view keeps its own
// (the caret's hidden place included) until the next fill.
void CCovView::DumpToCommandWindow() {
  const CmnPoint caret = m_ptCaret, end = m_ptSelEnd;
  auto point = [this](const CovCaret& c) {
    int col = 0, row = 0;
    return grid_.CaretToPoint(c, &col, &row) ? CmnPoint{col, row} : CmnPoint{-1, -1};
  };
  // An unmapped point becomes {-1, -1} for the dump. The saved points go back afterwards, so the
  // dump does not disturb the caret or selection.
  m_ptCaret = point(grid_.caret);
  m_ptSelEnd = grid_.selecting ? point(grid_.selEnd) : m_ptCaret;
  CCmnView::DumpToCommandWindow();
  m_ptCaret = caret;
  m_ptSelEnd = end;
}

void CCovView::SetVScrollRange() { Host()->SetScrollBar(true, kCovScrollRange, grid_.ScrollPos()); }

// The grid decides whether a scroll changes anything; a refill follows only then.
void CCovView::DoVScroll(int code, int32_t pos) {
  if (grid_.VScroll(code, pos)) Fill();
}

// A click put the caret on a cell: it becomes the caret (or the selection
// end), then a typed address is committed.
void CCovView::EnsureVisible(int which) {
  CmnPoint& p = which ? m_ptCaret : m_ptSelEnd;
  CovCaret c;
  // The clicked column is shifted by the left scroll offset before the grid looks it up. If the
  // point is on no cell, syncCaret() puts the screen points back to what the grid holds.
  if (!grid_.PointToCaret(p.x + m_nLeftCol, p.y, !which, &c)) {
    syncCaret();
    return;
  }
  if (which) grid_.caret = c;
  else grid_.selEnd = c;
  // Selecting is derived by comparison, so a click that brings both ends together also ends the
  // selection.
  grid_.selecting = !(grid_.caret == grid_.selEnd);
  const bool moved = grid_.Commit();
  // A successful commit refills at once and skips MakeVisible(). Without a commit, the refill
  // depends on whether the view had to move.
  if (moved || grid_.MakeVisible(!which)) Fill();
  else syncCaret();
  if (moved)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CCovView::OnCovKey(int key, bool shift) {
  // Read before Key(), which may end the edit. Comparing before and after shows whether this key
  // finished a typed address; the other windows are then updated, except after Escape.
  const bool wasEditing = grid_.editing != 0;
  if (!grid_.Key(key, shift)) return;
  if (!shift) SelectRange(0, nullptr, nullptr);
  Fill();
  // The highlight is set after Fill(), because syncCaret() has by then mapped both ends to their
  // new screen points.
  if (grid_.selecting) {
    const CmnPoint a = m_ptCaret, b = m_ptSelEnd;
    SelectRange(1, &a, &b);
  }
  if (wasEditing && !grid_.editing && key != kCovEsc)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

// A typed digit can itself complete the address. The edit then ends inside Char(), and the other
// windows are updated just as after a finishing key.
void CCovView::OnCovChar(char ch) {
  const bool wasEditing = grid_.editing != 0;
  if (!grid_.Char(ch)) return;
  SelectRange(0, nullptr, nullptr);
  Fill();
  if (wasEditing && !grid_.editing)
    if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

// Moves the view to the address in the dropped text. A typed address in progress and the selection
// are discarded first, and the address is passed to Fill() as the new top. Text that gives no
// address changes nothing and returns 0.
int CCovView::OnDrop(const std::string& dropped) {
  uint32_t address = 0;
  if (!DroppedTextAddress(dropped, &address)) return 0;
  grid_.editing = 0;
  grid_.caret = grid_.selEnd = {0, address, 0};
  grid_.selecting = false;
  SelectRange(0, nullptr, nullptr);
  const uint64_t top = address;
  Fill(&top);
  return 1;
}

std::vector<std::string> CCovView::Rows() const {
  std::vector<std::string> out;
  // Includes row m_nVisRows, the partly visible one below the full rows, as far as the buffer has
  // it.
  for (int32_t r = 0; r <= m_nVisRows && r < m_nBufRowsUsed; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    // For a blank row find_last_not_of() returns npos, and npos + 1 wraps to 0, so the whole row
    // is erased and an empty string is stored.
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

// The unit, settings, total rate and clear items are the analysis
// commands' empty operations: nothing changes.
bool CCovView::OnViewCommand(uint32_t id) {
  switch (id) {
    case 35780:
      Fill();
      return true;
    case 35469: case 35468: case 35471: case 35470: case 35467:
      return true;
    default:
      return false;
  }
}

// Gives the check mark of the two unit items: 35469 is set in unit 0, 35468 in unit 1. For other
// items -1 means that they have no check state.
int CCovView::ViewCommandChecked(uint32_t id) {
  if (id == 35469) return grid_.unit == 0;
  if (id == 35468) return grid_.unit == 1;
  return -1;
}

// ---- Registration

CCovWndTemplate::CCovWndTemplate() : CDebWndTemplateQt(kCovWndKind, CovWndClasses()) {}

// An open document gets the request itself, and CCovDoc::Update() then ignores codes 3 and 4.
// Without a document, code 0 opens the window in its default state, 3 opens it at the given
// address and 4 at the address of a source line.
int CCovWndTemplate::Update(DebWndRequest* r) {
  if (CCmnDoc* doc = FindDocument(nullptr)) return doc->Update(r);
  const uint32_t code = r ? r->nCode : 0;
  if (code == 0) {
    Open(0, nullptr, nullptr);
  } else if (code == 3 && r) {
    DebWndRequest open;
    open.nCode = CovWndState::kTop;
    open.addr = r->addr;
    Open(0, nullptr, &open);
  } else if (code == 4 && r) {
    // A line of the current source file: its code address.
    uint32_t address = 0;
    if (!SourceLineAddress(r->nValue, &address)) return 0;
    // The resolved address is also written into the caller's request.
    r->addr = TargetAddress{address, 0, 0};
    DebWndRequest open;
    open.nCode = CovWndState::kTop;
    open.addr = r->addr;
    Open(0, nullptr, &open);
  }
  return 1;
}

// ---- Classes

namespace {

// The Qt side of one pane: it turns key, focus, drop and menu events into calls on its CCovView.
// Construction applies the font, creates the buffer, sets the starting position and finally lays
// out and fills the grid, and each step uses the one before.
class CCovWidget : public CCmnViewWidget, public DebViewCommandTarget {
 public:
  bool OnViewCommand(uint32_t id) override { return m_model->OnViewCommand(id); }
  int ViewCommandChecked(uint32_t id) override { return m_model->ViewCommandChecked(id); }
  CCovWidget(CCovView* view, CCovDoc* doc, bool second) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    if (doc)
      if (QFont* f = doc->CreateViewFont()) ApplyFont(*f);
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    m_model->Create(size.width(), size.height());
    // Pane 0 may be missing or may already be this view. Both mean that this is the first pane.
    CCovView* first = doc ? doc->GetView(0) : nullptr;
    m_model->OnInitialUpdate(first, second);
    // The restore of a saved split is used up here, so a pane split off later copies the first one
    // instead.
    if (doc && second) doc->open.flags &= ~uint32_t(CovWndState::kTwoPanes);
    if (doc && (!first || first == m_model)) doc->openPending = 0;
    m_model->OnSize(viewport()->width(), viewport()->height());
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    CCmnViewWidget::resizeEvent(e);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    int key = 0;
    switch (e->key()) {
      case Qt::Key_Tab: key = kCovTab; break;
      case Qt::Key_Backtab: key = kCovBackTab; break;
      case Qt::Key_Return: case Qt::Key_Enter: key = kCovReturn; break;
      case Qt::Key_Home: key = kCovHome; break;
      case Qt::Key_End: key = kCovEnd; break;
      case Qt::Key_Left: key = kCovLeft; break;
      case Qt::Key_Right: key = kCovRight; break;
      case Qt::Key_Up: key = kCovUp; break;
      case Qt::Key_Down: key = kCovDown; break;
      case Qt::Key_Escape: key = kCovEsc; break;
      default: break;
    }
    if (key == kCovTab && shift) key = kCovBackTab;
    // Shift is passed on for the arrow keys alone, which relies on their codes lying between
    // kCovLeft and kCovDown. Shift with Home or End acts like the plain key.
    if (key) return m_model->OnCovKey(key, shift && key >= kCovLeft && key <= kCovDown);
    const QString t = e->text();
    // The test against 0x80 comes first because isxdigit() is defined only for values that fit an
    // unsigned char.
    if (t.size() == 1 && t[0].unicode() < 0x80 && std::isxdigit(t[0].unicode())) return m_model->OnCovChar(char(t[0].unicode()));
    CCmnViewWidget::keyPressEvent(e);
  }
  // Qt would otherwise use Tab to move the focus, and keyPressEvent() would not see it.
  bool focusNextPrevChild(bool) override { return false; }
  // The pane that last got the focus becomes the document's current view.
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
  CCovView* m_model;
};

}  // namespace

DebWndClasses CovWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CCovDoc; };
  c.frame = [] { return new CCovFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CCovDoc*>(d);
    // Evaluated before the new view exists: pane 0 is there, pane 1 is not, and the request still
    // asks for two panes.
    const bool second = doc && doc->GetView(0) && (doc->open.flags & CovWndState::kTwoPanes) && !doc->GetView(1);
    return new CCovWidget(new CCovView(doc), doc, second);
  };
  return c;
}

CCovDoc* OpenCovDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kCovWndKind);
  return t ? dynamic_cast<CCovDoc*>(t->FindDocument(nullptr)) : nullptr;
}

// Opens the window and, if the state asks for it, splits it. It returns 0 when the template is
// missing or the open fails, and 1 even if the frame cannot be split.
int OpenCovWindow(const CovWndState& state) {
  CDebWndTemplateQt* t = DebWndTemplateOf(kCovWndKind);
  if (!t) return 0;
  DebWndRequest open;
  CovStateToRequest(state, &open);
  if (!t->Open(0, nullptr, &open)) return 0;
  CCovDoc* doc = OpenCovDoc();
  if (doc && (state.flags & CovWndState::kTwoPanes) && !doc->GetView(1))
    if (auto* f = dynamic_cast<CSplitFrame*>(doc->FirstFrame())) {
      // Set before the split, because creating the second pane reads its flag, unit and top
      // address from here. An already open document may have used up its earlier flag.
      doc->open = CovStateFromRequest(&open);
      f->SplitRow(std::max(10, state.splitRow));
      QApplication::sendPostedEvents();
    }
  return 1;
}

// The window's pop-up menu (2370).
static const bool g_covPopup = (RegisterDebPopupMenu(kCovWndMenu, {{35780, "更新"},
                                                                   {35318, "ｼﾞｬﾝﾌﾟ..."},
                                                                   {0, nullptr},
                                                                   {35469, "16ｱﾄﾞﾚｽ単位"},
                                                                   {35468, "1ｱﾄﾞﾚｽ単位"},
                                                                   {0, nullptr},
                                                                   {35471, "設定..."},
                                                                   {35708, "領域設定..."},
                                                                   {35470, "全ｶﾊﾞﾚｯｼﾞ率..."},
                                                                   {35467, "ｸﾘｱ"}}),
                               true);
