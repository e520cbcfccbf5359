// The terminal window: the document turns each character or binary value
// into text; the view writes it at its write cursor and keeps the row
// being written in sight.
#include "kzdbgui/terminal.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "kzdbg/value_field.h"

// ---- CTermDoc ----

int CTermDoc::Update(DebWndRequest*) {
  // The view takes the pending text before the base class spreads the update, so Execute must have
  // filled m_strPending by now.
  if (m_pView) m_pView->OnUpdate();
  return CCmnDoc::Update(nullptr);
}

// Code 4 carries one character in the low byte: printable ASCII, tab, CR and LF pass, and others
// show as a dot, so 0x07 becomes ".". Other codes carry a binary value, where nValue2 of 0, 1 or
// anything else selects 1, 2 or 4 bytes.
int CTermDoc::Execute(DebWndRequest* r) {
  if (!r) return 1;
  if (r->nCode == 4) {
    const unsigned char c = static_cast<unsigned char>(r->nValue & 0xFF);
    const bool passes = c == '\n' || c == '\r' || c == '\t' || (c >= 32 && c <= 126);
    m_strPending = std::string(1, passes ? char(c) : '.');
  } else {
    CExprValueEx field(0, 1);
    field.ExprValueSetWord(r->nValue);
    field.ExprValueSetSize(r->nValue2 == 0 ? 1 : r->nValue2 == 1 ? 2 : 4);
    m_strPending = field.ExprValueGetText();
  }
  Update(nullptr);
  return 1;
}

int CTermDoc::Query(DebWndRequest* r) {
  if (!r || !m_pView) return 0;
  if (r->nCode == 2) {
    if (!m_pView->m_bSelecting || m_pView->m_strSelection.empty() || !r->pszText) return 0;
    // The caller's buffer must hold 2049 bytes: up to 2048 of selection and the terminator.
    const size_t n = std::min<size_t>(m_pView->m_strSelection.size(), 2048);
    std::memcpy(r->pszText, m_pView->m_strSelection.data(), n);
    r->pszText[n] = 0;
    return 1;
  }
  if (r->nCode == 18) m_pView->DumpToCommandWindow();
  return 0;
}

// ---- CTermView ----

CTermView::CTermView(CTermDoc* doc) : CCmnView(0), m_pDoc(doc) {
  if (m_pDoc) m_pDoc->m_pView = this;
}

CTermView::~CTermView() {
  // Another view may have attached itself since, so the link is cleared only while it still names
  // this one.
  if (m_pDoc && m_pDoc->m_pView == this) m_pDoc->m_pView = nullptr;
}

int CTermView::Create(int screenWidth, int screenHeight) {
  // The extra cell covers the remainder of the division: 1024 pixels at 10 per character give 103
  // columns. The max keeps a zero cell size from dividing by zero.
  const int cols = screenWidth / std::max(1, m_nCharWidth) + 1;
  const int rows = screenHeight / std::max(1, m_nCharHeight) + 1;
  return ResizeBuffer(cols, rows) > 0 ? 0 : -1;
}

void CTermView::OnUpdate() {
  if (!m_pDoc || m_pDoc->m_strPending.empty()) return;
  WriteText(m_pDoc->m_strPending.c_str());
  // Without the clear, the next update would write the same text again.
  m_pDoc->m_strPending.clear();
  ScrollToWriteRow();
  Host()->Repaint(false);
}

std::vector<std::string> CTermView::Rows() const {
  std::vector<std::string> rows;
  const int32_t last = std::min(m_nWriteRow, m_nBufRowsUsed - 1);
  for (int32_t r = 0; r <= last; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// ---- Classes ----

namespace {

// The widget owns its model.
class CTermWidget : public CCmnViewWidget {
 public:
  explicit CTermWidget(CTermView* view) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    m_model->Create(size.width(), size.height());
    m_model->RecalcLayout(viewport()->width(), viewport()->height());
  }
 private:
  CTermView* m_model;
};

}  // namespace

DebWndClasses TermWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CTermDoc; };
  c.frame = [] { return new CTermFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new CTermWidget(new CTermView(dynamic_cast<CTermDoc*>(d))); };
  return c;
}

CTermDoc* OpenTermDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kTermWndKind);
  return t ? dynamic_cast<CTermDoc*>(t->FindDocument(nullptr)) : nullptr;
}
