// The register window: the document's update codes, the view's entries,
// layout, caret and digit edit, and the widget that feeds it keys, clicks
// and its size.
#include "kzdbgui/regwnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgmod/dialogs.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/cmdsend.h"
#include "run/registers.h"

namespace {

// The engine's read of a register: 0, else the error is left pending.
int regReadValue(uint16_t id, uint32_t* value) {
  EngineLockGuard engine(EngineLock());
  return urGetRegisterValue(id, value);
}

}  // namespace

// ---- CRegDoc -----------------------------------------------------------------------------------

int CRegDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  DebWndRequest* param = Template() ? Template()->OpenParam() : nullptr;
  const auto* state = param && (param->nCode & 16) ? static_cast<const DebRegWndState*>(param->pExtra) : nullptr;
  if (state && !state->select.empty()) {
    EngineLockGuard engine(EngineLock());
    const int count = urGetRegisterCount();
    for (int i = 0; i < count; ++i) urSetRegisterShown(i, 0);
    for (uint16_t j : state->select)
      if (int(j) < count) urSetRegisterShown(j, 1);
  }
  return 1;
}

void CRegDoc::UpdateAllViews(int hint) {
  if (m_pView) m_pView->OnUpdate(hint);
}

int CRegDoc::Update(DebWndRequest* r) {
  const uint32_t code = r ? r->nCode : 0;
  switch (code) {
    case 0: case 6: case 7: case 8: case 9: case 11: {
      {
        EngineLockGuard engine(EngineLock());
        urRefreshRegisters();
      }
      UpdateAllViews(0);
      return 1;
    }
    case 32:
      // The shown registers changed: the flags are taken again, then the
      // layout follows them.
      UpdateAllViews(0);
      return 1;
    default:
      return 0;
  }
}

int CRegDoc::Execute(DebWndRequest* r) {
  if (!r || (r->nCode != 6 && r->nCode != 7)) return 0;
  if (r->nCode == 6) {
    if (CDebSetting* s = DebSettings()) s->SetWndFont(kRegWndKind, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
    m_nFontSize = int32_t(r->nValue2);
    m_szFontFace = r->pszText ? r->pszText : "";
    m_font.reset();
    if (m_pView)
      if (auto* w = dynamic_cast<CCmnViewWidget*>(m_pView->Host()))
        if (QFont* f = CreateViewFont()) w->ApplyFont(*f);
  } else if (m_pView) {
    m_pView->SetColours();
  }
  UpdateAllViews(-1);
  return 1;
}

int CRegDoc::Query(DebWndRequest* r) {
  if (!r) return 0;
  if (r->nCode == 2) {
    if (!m_pView || !m_pView->m_bSelecting || m_pView->m_strSelection.empty() || !r->pszText) return 0;
    const size_t n = std::min<size_t>(m_pView->m_strSelection.size(), 2048);
    std::memcpy(r->pszText, m_pView->m_strSelection.data(), n);
    r->pszText[n] = 0;
    return 1;
  }
  if (r->nCode == 18 && m_pView) {
    DumpView();
    return 1;
  }
  return 0;
}

int CRegDoc::SaveState() {
  CDebSetting* s = DebSettings();
  if (!s || !m_pView) return 0;
  DebRegWndState state;
  const std::vector<RegEntry>& entries = m_pView->Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].shown) state.select.push_back(uint16_t(i));
  s->SaveWndInfo(kRegWndKind, "", state);
  return 0;
}

void CRegDoc::DumpView() {
  if (m_pView) m_pView->DumpToCommandWindow();
}

// ---- CRegView ----------------------------------------------------------------------------------

CRegView::CRegView(CRegDoc* doc) : CCmnView(0), m_pDoc(doc) {
  m_strDelims += "[](){}<>+-*=/:;!\"#$%&'\\~|,.?^@ \t\n";
  if (m_pDoc) m_pDoc->SetView(this);
}

CRegView::~CRegView() {
  if (m_pDoc && m_pDoc->GetView() == this) m_pDoc->SetView(nullptr);
}

void CRegView::format(RegEntry& e, int index) {
  char text[64] = "";
  uint32_t nameLength = 0;
  EngineLockGuard engine(EngineLock());
  e.width = urFormatRegister(index, e.editing ? e.editValue : e.value, text, &nameLength);
  e.text = text;
  e.valueOffset = int(nameLength);
}

int CRegView::OnCreate() {
  m_entries.clear();
  bool errorShown = false;
  int count = 0;
  {
    EngineLockGuard engine(EngineLock());
    count = urGetRegisterCount();
  }
  for (int i = 0; i < count; ++i) {
    const UrRegDesc* d = nullptr;
    {
      EngineLockGuard engine(EngineLock());
      d = urGetRegDesc(i);
    }
    if (!d || !d->name) break;
    RegEntry e;
    e.id = d->id;
    e.name = d->name;
    e.editKind = int(d->width);
    if (regReadValue(e.id, &e.value) != 0) {
      e.value = 0;
      if (!errorShown) ErrorsShow();
      else ErrorClear();
      errorShown = true;
    }
    m_entries.push_back(e);
  }
  // The selection saved with the layout.
  const CDebSetting* s = DebSettings();
  const std::vector<uint16_t> saved = s ? s->layout.regSelect : std::vector<uint16_t>{};
  if (!saved.empty()) {
    std::vector<uint16_t> sorted = saved;
    std::sort(sorted.begin(), sorted.end());
    size_t next = 0;
    EngineLockGuard engine(EngineLock());
    for (size_t i = 0; i < m_entries.size(); ++i) {
      urSetRegisterShown(int(i), 0);
      while (next < sorted.size() && sorted[next] < i) ++next;
      if (next < sorted.size() && sorted[next] == i) {
        urSetRegisterShown(int(i), 1);
        ++next;
      }
    }
  }
  return 0;
}

void CRegView::SetColours() {
  const CDebSetting* s = DebSettings();
  uint32_t fore = 0x000000, back = 0xFFFFFF, change = 0x0000FF;
  if (s) {
    fore = s->GetWndInfo(kRegWndKind, 0);
    back = s->GetWndInfo(kRegWndKind, 1);
    change = s->regChangeColor;
  }
  m_crText = fore;
  m_crWindow = back;
  SetColor(0, fore, back);
  SetColor(4, change, back);
}

void CRegView::OnInitialUpdate() {
  SetColours();
  m_bInitialised = 1;
  OnUpdate(0);
  m_nVMax = 0;
  Host()->SetScrollBar(true, 0, 0);
}

void CRegView::readEntry(int i, bool* errorShown) {
  RegEntry& e = m_entries[size_t(i)];
  uint32_t v = 0;
  if (regReadValue(e.id, &v) != 0) {
    if (!*errorShown) ErrorsShow();
    else ErrorClear();
    *errorShown = true;
    v = 0;
  }
  e.changed = e.shown && v != e.value;
  e.value = v;
}

void CRegView::OnUpdate(int hint) {
  if (m_entries.empty()) return;
  bool selectionChanged = false;
  if (hint != -1) {
    int firstShown = -1;
    bool errorShown = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
      RegEntry& e = m_entries[i];
      int now = 0;
      {
        EngineLockGuard engine(EngineLock());
        now = urIsRegisterShown(int(i)) ? 1 : 0;
      }
      if (now && firstShown < 0) firstShown = int(i);
      if (now != e.shown) selectionChanged = true;
      if (hint != 0 && uint32_t(hint) != e.id) continue;
      if (!now) {
        e.shown = 0;
        e.changed = 0;
        continue;
      }
      readEntry(int(i), &errorShown);
      format(e, int(i));
      e.shown = 1;
    }
    if (selectionChanged) {
      m_nCurEntry = std::max(0, firstShown);
      m_ptCaret = {0, 0};
    }
  }
  if (Layout(m_visCols, m_visRows)) {
    SelectRange(0, nullptr, nullptr);
    DropEdit();
    DrawRegisters();
  }
}

void CRegView::ensureBuffer(int columns, int rows) {
  if (columns <= m_nBufCols && rows <= m_nBufRows) return;
  ResizeBuffer(std::max(columns, m_nBufCols), std::max(rows, m_nBufRows));
}

int CRegView::Layout(int visibleColumns, int visibleRows) {
  if (!m_bInitialised || m_entries.empty() || visibleColumns <= 0 || visibleRows <= 0) return 0;
  int row = 0, column = 0, widest = 0;
  bool first = true;
  for (RegEntry& e : m_entries) {
    if (!e.shown) continue;
    if (first) {
      e.row = 0;
      e.column = 0;
      first = false;
    } else {
      int c = column + 1;
      if (c + e.width > visibleColumns) {
        ++row;
        c = 0;
      }
      e.row = row;
      e.column = c;
    }
    column = e.column + e.width;
    widest = std::max(widest, column + 1);
  }
  const int rows = first ? 0 : row + 1;
  ensureBuffer(widest, rows);
  SetLineCount(rows);
  SnapCaret();
  return 1;
}

void CRegView::DrawRegisters() {
  if (!m_bInitialised) return;
  ClearBuffer();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    RegEntry& e = m_entries[i];
    if (!e.shown) continue;
    format(e, int(i));
    PutTextAt(e.column, e.row, e.text, e.changed ? 4 : 0);
  }
  Host()->Repaint(false);
}

void CRegView::SetCells(int columns, int rows) {
  const bool grew = columns > m_visCols || rows > m_visRows;
  m_visCols = std::max(0, columns);
  m_visRows = std::max(0, rows);
  if (grew) ensureBuffer(m_visCols + 1, m_visRows + 1);
  m_nVisCols = std::min(m_visCols, m_nBufCols);
  m_nVisRows = std::min(m_visRows, m_nBufRows);
  if (Layout(m_visCols, m_visRows)) {
    SelectRange(0, nullptr, nullptr);
    m_nRowOffset = 0;
    m_nLeftCol = 0;
    DrawRegisters();
  }
}

void CRegView::OnSize(int cx, int cy) {
  SetCells(std::max(0, cx / std::max(1, m_nCharWidth) - m_nMargin), cy / std::max(1, m_nCharHeight));
}

int CRegView::EntryAtCaret() const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const RegEntry& e = m_entries[i];
    if (!e.shown || e.row != m_ptCaret.y) continue;
    if (m_ptCaret.x >= e.column + e.valueOffset && m_ptCaret.x < e.column + e.width) return int(i);
  }
  return -1;
}

void CRegView::caretToFirstDigit(int i) {
  const RegEntry& e = m_entries[size_t(i)];
  m_ptCaret = {e.column + e.valueOffset, e.row};
}

void CRegView::caretToLastDigit(int i) {
  const RegEntry& e = m_entries[size_t(i)];
  m_ptCaret = {e.column + e.width - 1, e.row};
}

int CRegView::nextShown(int i, int step) const {
  for (int j = i + step; j >= 0 && j < int(m_entries.size()); j += step)
    if (m_entries[size_t(j)].shown) return j;
  return -1;
}

void CRegView::SnapCaret() {
  if (m_nLines > 0) {
    m_ptCaret.y = std::clamp(m_ptCaret.y, 0, m_nLines - 1);
    if (EntryAtCaret() < 0) {
      int last = -1, right = -1;
      for (size_t i = 0; i < m_entries.size(); ++i) {
        const RegEntry& e = m_entries[i];
        if (!e.shown || e.row != m_ptCaret.y) continue;
        last = int(i);
        if (right < 0 && e.column + e.valueOffset > m_ptCaret.x) right = int(i);
      }
      if (right >= 0) caretToFirstDigit(right);
      else if (last >= 0) caretToLastDigit(last);
    }
  }
  UpdateCaret();
}

void CRegView::EnsureVisible(int which) {
  CCmnView::EnsureVisible(which);
  Host()->Repaint(false);
}

void CRegView::DropEdit() {
  if (m_nEditEntry >= 0 && m_nEditEntry < int(m_entries.size())) {
    RegEntry& e = m_entries[size_t(m_nEditEntry)];
    e.editValue = e.value;
    e.editing = 0;
  }
  m_nEditEntry = -1;
}

bool CRegView::OnChar(int ch) {
  if (m_entries.empty() || !(std::isxdigit(ch) || ch == ' ')) return false;
  const int i = EntryAtCaret();
  if (i < 0) return false;
  m_nCurEntry = i;
  RegEntry& e = m_entries[size_t(i)];
  if (!e.editing) {
    if (m_nEditEntry >= 0 && m_nEditEntry != i) CommitEdit();
    m_nEditEntry = i;
    e.editing = 1;
    e.editValue = e.value;
  }
  const int p = e.column + e.width - m_ptCaret.x - 1;
  const uint32_t digit = ch == ' ' ? 0 : uint32_t(std::isdigit(ch) ? ch - '0' : std::tolower(ch) - 'a' + 10);
  if (e.editKind == 1 && p < 32) {
    const uint32_t bit = 1u << p;
    if (ch == ' ') e.editValue ^= bit;
    else e.editValue = (e.editValue & ~bit) | ((digit & 1) ? bit : 0);
  } else if (e.editKind == 2 && p < 8) {
    const uint32_t mask = 0xFu << (4 * p);
    if (ch == ' ') e.editValue ^= mask;
    else e.editValue = (e.editValue & ~mask) | (digit << (4 * p));
  }
  DrawRegisters();
  if (p == 0) {
    CommitEdit();
    const int next = nextShown(i, 1);
    if (next >= 0) caretToFirstDigit(next);
  } else {
    ++m_ptCaret.x;
  }
  SelectRange(0, nullptr, nullptr);
  SnapCaret();
  if (m_bInitialised) EnsureVisible(1);
  return true;
}

void CRegView::CommitEdit() {
  if (m_nEditEntry < 0 || m_nEditEntry >= int(m_entries.size())) {
    m_nEditEntry = -1;
    return;
  }
  RegEntry& e = m_entries[size_t(m_nEditEntry)];
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = urSetRegisterValue(e.id, e.editValue);
  }
  e.editing = 0;
  m_nEditEntry = -1;
  if (r != 0) {
    ErrorsShow();
    e.editValue = e.value;
    DrawRegisters();
    return;
  }
  uint32_t v = 0;
  if (regReadValue(e.id, &v) != 0) ErrorClear();
  else e.editValue = v;
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CRegView::OnRegKeyDown(int key, bool shift) {
  if (m_entries.empty()) return;
  if (shift && (key == kCmnKeyLeft || key == kCmnKeyRight || key == kCmnKeyUp || key == kCmnKeyDown)) {
    OnKeyDown(key, kCmnShift);
    return;
  }
  const int at = EntryAtCaret();
  const int here = at >= 0 ? at : m_nCurEntry;
  auto firstShown = [&] { return nextShown(-1, 1); };
  auto lastShown = [&] { return nextShown(int(m_entries.size()), -1); };
  switch (key) {
    case kRegKeyTab: {
      const int n = shift ? nextShown(here, -1) : nextShown(here, 1);
      if (n >= 0) caretToFirstDigit(m_nCurEntry = n);
      break;
    }
    case kRegKeyReturn: {
      CommitEdit();
      int n = nextShown(here, 1);
      if (n < 0) n = firstShown();
      if (n >= 0) caretToFirstDigit(m_nCurEntry = n);
      break;
    }
    case kRegKeyEscape:
      DropEdit();
      DrawRegisters();
      break;
    case kRegKeyEnd:
    case kRegKeyHome: {
      const int n = key == kRegKeyEnd ? lastShown() : firstShown();
      if (n >= 0) caretToFirstDigit(m_nCurEntry = n);
      break;
    }
    case kCmnKeyLeft:
      if (at >= 0 && m_ptCaret.x > m_entries[size_t(at)].column + m_entries[size_t(at)].valueOffset) {
        --m_ptCaret.x;
      } else {
        const int n = nextShown(here, -1);
        if (n >= 0) caretToLastDigit(m_nCurEntry = n);
      }
      break;
    case kCmnKeyRight:
      if (at >= 0 && m_ptCaret.x < m_entries[size_t(at)].column + m_entries[size_t(at)].width - 1) {
        ++m_ptCaret.x;
      } else {
        const int n = nextShown(here, 1);
        if (n >= 0) caretToFirstDigit(m_nCurEntry = n);
      }
      break;
    case kCmnKeyUp:
    case kCmnKeyDown: {
      const int row = m_ptCaret.y + (key == kCmnKeyUp ? -1 : 1);
      const int p = at >= 0 ? m_entries[size_t(at)].column + m_entries[size_t(at)].width - 1 - m_ptCaret.x : 0;
      int target = -1, last = -1;
      for (size_t i = 0; i < m_entries.size(); ++i) {
        const RegEntry& e = m_entries[i];
        if (!e.shown || e.row != row) continue;
        last = int(i);
        if (target < 0 && e.column + e.width - 1 >= m_ptCaret.x) target = int(i);
      }
      if (target < 0) target = last;
      if (target < 0) return;
      const RegEntry& t = m_entries[size_t(target)];
      const int digits = t.width - t.valueOffset;
      m_ptCaret = {t.column + t.width - 1 - std::min(p, std::max(0, digits - 1)), row};
      m_nCurEntry = target;
      break;
    }
    default:
      OnKeyDown(kCmnKeyOther, shift ? kCmnShift : 0);
      return;
  }
  SelectRange(0, nullptr, nullptr);
  if (m_nCurEntry != m_nEditEntry) CommitEdit();
  SnapCaret();
  EnsureVisible(1);
}

void CRegView::OnRegButtonDown(uint32_t flags, int px, int py) {
  OnLButtonDown(flags, px, py);
  SnapCaret();
  const int i = EntryAtCaret();
  if (i >= 0) m_nCurEntry = i;
  if (i != m_nEditEntry) CommitEdit();
}

void CRegView::ClickCell(int column, int row) {
  OnRegButtonDown(0, (column - m_nLeftCol + m_nMargin) * m_nCharWidth, (row - m_nTopLine - m_nRowOffset) * m_nCharHeight);
  OnLButtonUp();
}

void CRegView::DumpToCommandWindow() {
  if (!m_bInitialised) return;
  CCmnView::DumpToCommandWindow();
  for (const RegEntry& e : m_entries)
    if (e.shown && e.changed) OutputToCmdWindow(e.name);
}

std::vector<std::string> CRegView::Rows() const {
  std::vector<std::string> rows;
  for (int32_t r = 0; r < m_nBufRowsUsed; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// ---- Widget and classes ------------------------------------------------------------------------

namespace {

class CRegWidget : public CCmnViewWidget {
 public:
  CRegWidget(CRegView* view, CRegDoc* doc) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (doc)
      if (QFont* f = doc->CreateViewFont()) ApplyFont(*f);
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    m_model->ResizeBuffer(size.width() / std::max(1, m_model->m_nCharWidth) + 1,
                          size.height() / std::max(1, m_model->m_nCharHeight) + 1);
    m_model->OnCreate();
    m_model->OnInitialUpdate();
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
      case Qt::Key_Tab: return m_model->OnRegKeyDown(kRegKeyTab, false);
      case Qt::Key_Backtab: return m_model->OnRegKeyDown(kRegKeyTab, true);
      case Qt::Key_Return: case Qt::Key_Enter: return m_model->OnRegKeyDown(kRegKeyReturn, shift);
      case Qt::Key_Escape: return m_model->OnRegKeyDown(kRegKeyEscape, shift);
      case Qt::Key_End: return m_model->OnRegKeyDown(kRegKeyEnd, shift);
      case Qt::Key_Home: return m_model->OnRegKeyDown(kRegKeyHome, shift);
      case Qt::Key_Left: return m_model->OnRegKeyDown(kCmnKeyLeft, shift);
      case Qt::Key_Right: return m_model->OnRegKeyDown(kCmnKeyRight, shift);
      case Qt::Key_Up: return m_model->OnRegKeyDown(kCmnKeyUp, shift);
      case Qt::Key_Down: return m_model->OnRegKeyDown(kCmnKeyDown, shift);
      default: break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].unicode() < 128 && m_model->OnChar(t[0].toLatin1())) return;
    CCmnViewWidget::keyPressEvent(e);
  }
  bool focusNextPrevChild(bool) override { return false; }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return CCmnViewWidget::mousePressEvent(e);
    m_model->OnRegButtonDown((e->modifiers() & Qt::ShiftModifier) ? kCmnShift : 0, int(e->position().x()),
                             int(e->position().y()));
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    // The register value dialog, as command 35412.
    DebDialogData d;
    d.id = kCmdRegEdit;
    int shown = 0;
    ShowMemRegDialog(DebDialog::RegisterEdit, d, &shown);
  }

 private:
  CRegView* m_model;
};

}  // namespace

DebWndClasses RegWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CRegDoc; };
  c.frame = [] { return new CRegFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CRegDoc*>(d);
    return new CRegWidget(new CRegView(doc), doc);
  };
  return c;
}

CRegDoc* OpenRegDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kRegWndKind);
  return t ? dynamic_cast<CRegDoc*>(t->FindDocument(nullptr)) : nullptr;
}
