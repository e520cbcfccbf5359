// The disassembly window: its document with the code cache, the view with
// the remembered line addresses, and the kind's template.
#include "kzdbgui/asmwnd.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/memwnd.h"
#include "run/line_assembler.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/registers.h"
#include "symbols/declare.h"
#include "ui_errors.h"
#include "window_views.h"

// ---- CDAsmDoc ----------------------------------------------------------------------------------

int CDAsmDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  DebWndRequest* param = Template() ? Template()->OpenParam() : nullptr;
  if (param && (param->nCode & 4)) start_ = param->addr2;
  else if (!CodeReadPc(&start_)) start_ = TargetAddress{};
  ResetCodeCache();
  return 1;
}

CDAsmView* CDAsmDoc::GetView(int n) {
  return PickView(*this, n, active_, [](QWidget* w) { return dynamic_cast<CDAsmView*>(w); });
}

void CDAsmDoc::ResetCodeCache() { cache_.Reset(); }

uint32_t CDAsmDoc::ReadCode(uint8_t* out, const TargetAddress& address, uint32_t count) {
  return cache_.Read(out, address, count);
}

uint32_t CDAsmDoc::GetLineMarks(const TargetAddress& address) const {
  uint32_t flags = kSrcRowCode;
  TargetAddress pc{};
  if (CodeReadPc(&pc) && pc.offset == address.offset) flags |= kSrcRowPc;
  uint32_t hardware = 0;
  const int state = CodeTarget()->BreakState(address, &hardware);
  if (state == -1) flags |= kSrcRowBreakOff;
  else if (state == 1) flags |= hardware == 1 ? kSrcRowBreakHw : kSrcRowBreakSw;
  return flags;
}

void CDAsmDoc::SetAddress(const TargetAddress& address, int bringForward) {
  CDAsmView* v = GetView(-1);
  if (!v) return;
  if (!v->IsAddressVisible(address)) v->SetTopAddress(address);
  v->MoveToAddress(address);
  // A source window that shows the address keeps the front.
  if (bringForward && !ShowAddressInSource(address)) ActivateFrames();
}

int CDAsmDoc::ShowExecAddress(const TargetAddress& address) {
  CDAsmView* v = GetView(-1);
  if (!v) return 0;
  CDebSetting* s = DebSettings();
  const int active = s ? s->srcActiveMode : 0;
  if (v->IsAddressVisible(address)) {
    v->SetCaretAddress(address);
    v->Refill();
    if (active && !ShowAddressInSource(address)) ActivateFrames();
  } else {
    SetAddress(address, active);
  }
  return v->PcVisible();
}

int CDAsmDoc::Update(DebWndRequest* r) {
  if (!r) return 1;
  const auto redraw = [this] {
    for (int i = 0; CDAsmView* v = GetView(i); ++i) v->Refill();
  };
  switch (r->nCode) {
    case 0: case 10:
      redraw();
      return 1;
    case 2: {
      auto* param = static_cast<DebWndRequest*>(r->pExtra);
      if (!param || !(param->nCode & 4)) return 0;
      SetAddress(param->addr2, 1);
      return 1;
    }
    case 3: case 14:
      SetAddress(r->addr, 1);
      return 1;
    case 6: case 11: {
      // Re-read the code; the caret goes to the top line.
      ResetCodeCache();
      for (int i = 0; CDAsmView* v = GetView(i); ++i) {
        v->SetCaretAddress(v->TopAddress());
        v->Refill();
      }
      if (r->nCode == 6) {
        TargetAddress pc{};
        if (!CodeReadPc(&pc)) return 0;
        ShowExecAddress(pc);
      }
      return 1;
    }
    case 7: {
      TargetAddress pc{};
      if (!CodeReadPc(&pc)) {
        redraw();
        return 0;
      }
      ShowExecAddress(pc);
      redraw();
      return 1;
    }
    case 8:
      return 1;
    case 9: {
      TargetAddress frame{};
      int selected = 0;
      {
        EngineLockGuard engine(EngineLock());
        selected = stkGetCurrentFrame(&frame);
        dbgClearErrors();
      }
      if (selected != 1) return 0;
      SetAddress(frame, 1);
      redraw();
      return 1;
    }
    default:
      return 0;
  }
}

int CDAsmDoc::Execute(DebWndRequest* r) {
  if (!r || (r->nCode != 6 && r->nCode != 7)) return 0;
  if (r->nCode == 6) {
    if (CDebSetting* s = DebSettings()) s->SetWndFont(kWndDisasm, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
    m_nFontSize = int32_t(r->nValue2);
    m_szFontFace = r->pszText ? r->pszText : "";
  }
  for (int i = 0; CDAsmView* v = GetView(i); ++i) v->Refill();
  return 1;
}

int CDAsmDoc::Query(DebWndRequest* r) {
  CDAsmView* v = GetView(-1);
  if (!r || !v) return 0;
  switch (r->nCode) {
    case 3: {
      SourcePosition p{};
      EngineLockGuard engine(EngineLock());
      if (symFindLineOfAddress(&p, &v->CaretAddress(), 1) != 1 || !p.line) return 0;
      r->nValue = p.line;
      return 1;
    }
    case 4: case 33:
      r->addr = v->CaretAddress();
      return 1;
    case 18:
      // The window dump of each pane to the command window.
      for (int i = 0; CDAsmView* pane = GetView(i); ++i) OutputLinesToCmdWindow(pane->DumpText());
      return 1;
    default:
      return 0;
  }
}

int CDAsmDoc::SaveState() {
  CDAsmView* v = GetView(-1);
  CDebSetting* s = DebSettings();
  if (!v || !s) return 0;
  DebAsmWndState state;
  state.address = v->TopAddress();
  s->SaveWndInfo(kWndDisasm, nullptr, state);
  return 0;
}

// ---- CDAsmView ---------------------------------------------------------------------------------

CDAsmView::CDAsmView(CDAsmDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(10);
  if (QFont* own = doc ? doc->CreateViewFont() : nullptr) f = *own;
  setFont(f);
  viewport()->setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setRange(0, 16384);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  if (doc) {
    // A second pane starts where the first one is.
    CDAsmView* first = doc->GetView(0);
    top_ = first && first != this ? first->TopAddress() : doc->StartAddress();
    caret_ = top_;
    next_ = top_;
    doc->SetActiveView(this);
  }
  SetDisasmFocusFlag(1);
  // The bar moves by remembered lines, not by pixels.
  QScrollBar* bar = verticalScrollBar();
  QObject::connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
    static const int kCodes[] = {-1, 1, 0, 3, 2, -1, 6, 7};
    if (action > 0 && action < 8 && kCodes[action] >= 0) {
      DoVScroll(kCodes[action]);
      verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
    }
  });
  QObject::connect(bar, &QScrollBar::sliderReleased, this,
                   [this] { DoVScroll(4, verticalScrollBar()->sliderPosition()); });
  Refill();
}

CDAsmView::~CDAsmView() { SetDisasmFocusFlag(0); }

QSize CDAsmView::cellSize() const { return CodeGridCell(this); }

int CDAsmView::VisibleRows() const { return CodeGridRows(this); }

int CDAsmView::VisibleColumns() const { return CodeGridColumns(this); }

void CDAsmView::SetCells(int columns, int rows) {
  CodeGridResize(this, columns, rows);
  Refill();
}

int CDAsmView::findLine(uint32_t address) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i] == address && !(address == 0 && i > 0)) return int(i);
  return -1;
}

void CDAsmView::recordLine(size_t* position, uint32_t address) {
  if (*position >= lines_.size()) {
    if (lines_.size() >= kMaxLines) {
      lines_.pop_front();
      if (*position) --*position;
    }
    lines_.push_back(address);
  } else if (lines_[*position] != address) {
    lines_.erase(lines_.begin() + long(*position), lines_.end());
    lines_.push_back(address);
  }
}

int CDAsmView::Refill() {
  rows_.clear();
  pcVisible_ = 0;
  if (!doc_) return 0;
  uint64_t current = top_.offset;
  const int found = findLine(top_.offset);
  size_t position = found < 0 ? 0 : size_t(found);
  if (found < 0) lines_.clear();
  const int visible = VisibleRows();
  bool wrapped = false;
  for (int row = 0; row <= visible; ++row) {
    TargetAddress at = top_;
    at.offset = uint32_t(current);
    uint8_t bytes[6] = {};
    const uint32_t got = doc_->ReadCode(bytes, at, 6);
    std::string text;
    uint32_t length = 0;
    const bool decoded = got && CodeTarget()->Disassemble(at, bytes, got, &text, &length);
    if (!decoded) {
      text = "???";
      length = 0;
    }
    char field[17];
    for (int i = 0; i < 8; ++i) {
      if (uint32_t(i) < (decoded ? length : 0) && uint32_t(i) < got) std::snprintf(field + 2 * i, 3, "%02X", bytes[i]);
      else if (uint32_t(i) < (decoded ? length : 0)) std::snprintf(field + 2 * i, 3, "??");
      else std::snprintf(field + 2 * i, 3, "  ");
    }
    char line[2100];
    std::snprintf(line, sizeof line, "%08lX: %s %s", static_cast<unsigned long>(current), field, text.c_str());
    const uint32_t flags = doc_->GetLineMarks(at);
    if ((flags & kSrcRowPc) && row < visible) pcVisible_ = 1;
    rows_.push_back(Row{uint32_t(current), flags, line});
    recordLine(&position, uint32_t(current));
    ++position;
    current += decoded ? length : 2;
    if (current > 0xFFFFFFFFull) {
      wrapped = true;
      break;
    }
  }
  next_.offset = wrapped ? 0 : uint32_t(current);
  if (!wrapped) recordLine(&position, next_.offset);
  // The thumb: the top's place in the remembered list.
  const int at = findLine(top_.offset);
  QScrollBar* v = verticalScrollBar();
  v->blockSignals(true);
  v->setValue(lines_.size() < 2 || at <= 0 ? 0 : int(int64_t(at) * 16384 / int64_t(lines_.size() - 1)));
  v->blockSignals(false);
  viewport()->update();
  return pcVisible_;
}

bool CDAsmView::IsAddressVisible(const TargetAddress& address) const {
  const int visible = VisibleRows();
  for (size_t i = 0; i < rows_.size() && int(i) < visible; ++i)
    if (rows_[i].address == address.offset) return true;
  return false;
}

void CDAsmView::MoveToAddress(const TargetAddress& address) {
  if (findLine(address.offset) >= 0) {
    caret_ = address;
  } else {
    top_ = address;
    next_ = address;
    caret_ = address;
    lines_.clear();
  }
  Refill();
}

// The disassembly window's pop-up menu (2352).
static const bool g_asmPopup = (RegisterDebPopupMenu(2352, {{35307, "ﾗｲﾝｱｾﾝﾌﾞﾙ..."},
                                                            {35318, "ｼﾞｬﾝﾌﾟ..."},
                                                            {35402, "ｶﾚﾝﾄPC移動"},
                                                            {0, nullptr},
                                                            {35567, "ﾌﾞﾚｰｸ設定・解除"},
                                                            {35581, "ﾌﾞﾚｰｸ有効・無効"},
                                                            {0, nullptr},
                                                            {35561, "ﾌﾞﾚｰｸ..."},
                                                            {35437, "ｳｫｯﾁ..."},
                                                            {35610, "ｺｰﾙｽﾀｯｸ..."},
                                                            {0, nullptr},
                                                            {35409, "停止時にｱｸﾃｨﾌﾞ"},
                                                            {0, nullptr}}),
                                       true);

int CDAsmView::ViewCommandChecked(uint32_t id) {
  CDebCore* core = GetDebCore();
  if (id == 35409) return core && core->debSetting.srcActiveMode ? 1 : 0;
  return -1;
}

int CDAsmView::DropText(const std::string& dropped) {
  const size_t first = dropped.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return 0;
  const std::string text = dropped.substr(first, dropped.find_last_not_of(" \t\r\n") - first + 1);
  CDebCore* core = GetDebCore();
  if (!core) return -1;
  TargetAddress address{};
  bool known = false;
  // A memory object of the variable engine by its address; a scalar one
  // has no code to show.
  CVarEngine& engine = core->varEngine;
  uint32_t flags = kVarModeObject;
  std::string scope;
  EngineLockGuard lock(EngineLock());
  const int n = engine.VarEngineAddItem(text.c_str(), &flags, &scope);
  if (n >= 0) {
    const uint32_t kind = engine.VarEngineGetKind(n) & kVarKindMask;
    if (kind == kVarScalar) {
      engine.VarEngineFreeItem(n);
      ErrorPush(kErrNoSymbolAddress);
      ErrorsShow();
      return -1;
    }
    if (kind >= kVarArray && kind <= kVarEnum) known = engine.VarEngineGetAddress(n, flags, &address) >= 0;
    engine.VarEngineFreeItem(n);
  }
  dbgClearErrors();
  if (!known) {
    CExprValue field;
    field.ExprValueReset(1);
    if (field.ExprValueSetText(text.c_str()) != 0) {
      ErrorsShow();
      return -1;
    }
    address = field.ExprValueGetAddress();
  }
  MoveToAddress(address);
  return 1;
}

void CDAsmView::dragEnterEvent(QDragEnterEvent* e) {
  CDebCore* core = GetDebCore();
  if (!e->mimeData()->hasText() || !core || core->progressOpen) return e->ignore();
  if (doc_) doc_->ActivateFrames();
  e->acceptProposedAction();
}

void CDAsmView::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasText()) e->acceptProposedAction();
  else e->ignore();
}

void CDAsmView::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasText()) return e->ignore();
  e->acceptProposedAction();
  DropText(e->mimeData()->text().toStdString());
}

void CDAsmView::DoVScroll(int code, int position) {
  if (top_.offset == next_.offset && rows_.empty()) return;
  const int at = findLine(top_.offset);
  if (at < 0 || lines_.empty()) return;
  const int last = int(lines_.size()) - 1;
  int to = at;
  switch (code) {
    case 0: to = at - 1; break;
    case 1: to = at + 1; break;
    case 2: to = at - VisibleRows(); break;
    case 3: to = at + VisibleRows(); break;
    case 4:
      to = last > 0x40000 ? int((last / 16384) * int64_t(position)) : int(int64_t(last) * position / 16384);
      break;
    case 6: to = 0; break;
    case 7: to = last; break;
    default: return;
  }
  to = std::clamp(to, 0, last);
  // A wrap entry (0 after the first) is not a line of its own.
  if (to > 0 && lines_[size_t(to)] == 0) to = std::max(0, to - 1);
  if (lines_[size_t(to)] == top_.offset) return;
  top_.offset = lines_[size_t(to)];
  Refill();
}

void CDAsmView::scrollContentsBy(int, int) {}

void CDAsmView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Refill();
}

void CDAsmView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  SetDisasmFocusFlag(1);
  if (doc_) doc_->SetActiveView(this);
}

void CDAsmView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QSize c = cellSize();
  p.fillRect(viewport()->rect(), Qt::white);
  const int left = kMarkCells * c.width();
  const QFontMetrics m(font());
  PaintRowsBackgroundsFirst(int(rows_.size()), [&](int i, bool text) {
    const Row& r = rows_[size_t(i)];
    const int y = i * c.height();
    if (!text) {
      if (r.flags & kSrcRowPc) p.fillRect(QRect(left, y, viewport()->width() - left, c.height()), QColor(0, 0xFF, 0xFF));
      return true;
    }
    p.setPen(Qt::black);
    p.drawText(left, y + m.ascent(), QString::fromUtf8(r.text.c_str()));
    PaintDebMarks(p, y, c, r.flags);
    return true;
  });
}

void CDAsmView::press(int column, int row) {
  pressState_ = column < 2 ? 1 : column < kMarkCells ? 2 : 0;
  pressRow_ = row;
  if (!pressState_ && row >= 0 && size_t(row) < rows_.size()) caret_.offset = rows_[size_t(row)].address;
}

void CDAsmView::release(int column, int row) {
  const int slot = column < 2 ? 1 : column < kMarkCells ? 2 : 0;
  const int pressed = pressState_;
  pressState_ = 0;
  if (!pressed || slot != pressed || row != pressRow_ || row < 0 || size_t(row) >= rows_.size()) return;
  TargetAddress a = top_;
  a.offset = rows_[size_t(row)].address;
  if (pressed == 1) {
    DebMarginRun(a, (rows_[size_t(row)].flags & kSrcRowPc) != 0);
    return;
  }
  if (!CodeToggleBreak(a)) return;
  Refill();
}

void CDAsmView::CellMouse(int action, int column, int row, bool) {
  if (action == 0 || action == 2) press(column, row);
  if (action == 1 || action == 2) release(column, row);
  // A double click places the caret; in the margin as in the first text column.
  if (action == 3) {
    press(std::max(column, kMarkCells), row);
    release(std::max(column, kMarkCells), row);
  }
  viewport()->update();
}

void CDAsmView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const QSize c = cellSize();
  CellMouse(3, int(event->position().x()) / c.width(), int(event->position().y()) / c.height(), false);
}

void CDAsmView::CaretKey(int key) {
  const int visible = std::min(VisibleRows(), int(rows_.size()));
  if (visible <= 0) return;
  int row = 0;
  for (int i = 0; i < visible; ++i)
    if (rows_[size_t(i)].address == caret_.offset) row = i;
  switch (key) {
    case Qt::Key_Up:
      if (row == 0) DoVScroll(0);
      else --row;
      break;
    case Qt::Key_Down:
      if (row + 1 >= visible) DoVScroll(1);
      else ++row;
      break;
    case Qt::Key_PageUp: DoVScroll(2); break;
    case Qt::Key_PageDown: DoVScroll(3); break;
    default: return;
  }
  const int shown = std::min(VisibleRows(), int(rows_.size()));
  if (shown <= 0) return;
  caret_.offset = rows_[size_t(std::clamp(row, 0, shown - 1))].address;
  viewport()->update();
}

void CDAsmView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
      CaretKey(event->key());
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void CDAsmView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const QSize c = cellSize();
  press(int(event->position().x()) / c.width(), int(event->position().y()) / c.height());
}

void CDAsmView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  const QSize c = cellSize();
  release(int(event->position().x()) / c.width(), int(event->position().y()) / c.height());
}

std::string CDAsmView::DumpText() const {
  int caretRow = -1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].address == caret_.offset) caretRow = int(i);
  char head[96];
  std::snprintf(head, sizeof head, "Width:%d,Column:%d\nCaret(%d:%d)\n\n", VisibleColumns(), VisibleRows(), 0,
                caretRow);
  std::string out = head;
  for (size_t i = 0; i < rows_.size() && int(i) < VisibleRows(); ++i) {
    const Row& r = rows_[i];
    out += CodeDumpMarks(r.flags) + r.text.substr(0, size_t(VisibleColumns())) + "\n";
  }
  return out;
}

// ---- CDAsmWndTemplate --------------------------------------------------------------------------

DebWndClasses DAsmWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CDAsmDoc; };
  c.frame = [] { return new CDAsmFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CDAsmDoc*>(d);
    return doc ? new CDAsmView(doc) : nullptr;
  };
  return c;
}

CDAsmWndTemplate::CDAsmWndTemplate() : CDebWndTemplateQt(kWndDisasm, DAsmWndClasses()) {}

int CDAsmWndTemplate::Update(DebWndRequest* r) {
  CDebCore* core = GetDebCore();
  if (!core || !core->IsConnected()) return 1;
  DebWndRequest plain;
  if (!r) r = &plain;
  CCmnDoc* any = FindDocument(nullptr);
  auto* doc = dynamic_cast<CDAsmDoc*>(any);
  // Windows of other classes (a test probe) take the plain routing.
  if (any && !doc) return CDebWndTemplateQt::Update(r);
  if (!doc) {
    if (OpenClosedWindow(this, *r)) return 1;
    if (r->nCode == 4) {
      // The line is a full 32-bit number, of the named file when one is
      // given.
      SourcePosition p{r->pszText && r->pszLine ? r->pszLine : nullptr, r->nValue};
      TargetAddress at{};
      EngineLockGuard engine(EngineLock());
      if (symLineToAddress(&p, &at, 1) != 1) return 0;
      OpenWindowAt(this, at);
      return 1;
    }
    return r->nCode == 26 ? OpenWindowAt(this, r->addr) : 1;
  }
  if (r->nCode == 26) {
    doc->ShowExecAddress(r->addr);
    CDAsmView* v = doc->GetView(-1);
    return v ? v->PcVisible() : 0;
  }
  if (r->nCode == 4) {
    SourcePosition p{r->pszText && r->pszLine ? r->pszLine : nullptr, r->nValue};
    TargetAddress a{};
    {
      EngineLockGuard engine(EngineLock());
      if (symLineToAddress(&p, &a, 1) != 1) return 0;
    }
    doc->SetAddress(a, 1);
    return 1;
  }
  return doc->Update(r);
}
