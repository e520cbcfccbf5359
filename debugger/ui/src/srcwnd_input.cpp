// The source view's text input: caret and selection by keys and mouse,
// word selection, dragging the selected text, the replace commands and the
// popup menu's own commands.
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cctype>

#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgui/srcwnd.h"
#include "kzui/frame.h"

namespace {

// Columns to the left of this take no caret. With no horizontal scroll, cell 12 is column 8, where
// the text begins.
constexpr int kSrcInputMargin = 4;
constexpr uint32_t kCmdSrcEdit = 34013, kCmdSrcFind = 35309;

// Falls back to 8 when there is no core or the setting is not positive. offsetAt divides by this
// value, so it must not be 0.
int srcTabSize() {
  CDebCore* core = GetDebCore();
  return core && core->debSetting.GetTabSize() > 0 ? core->debSetting.GetTabSize() : 8;
}

// Bytes from 0x80 up count as letters, so words in other scripts are not cut at them. The cast
// matters because isalnum is undefined for negative values.
bool srcWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

}  // namespace

// Turns a display column into an offset in the text. Columns start at 8 and a tab runs to the next
// multiple of the tab size: with size 8, in "a\tb" the a is at 8, the tab at 9 and the b at 16. A
// column inside the tab, such as 12, gives the tab itself; one before 8 gives the line's start and
// one past the text its end.
size_t CSrcView::offsetAt(uint32_t line, int column) const {
  if (!doc_) return 0;
  const std::string& text = doc_->Text();
  const size_t start = doc_->LineStart(line), end = std::min(doc_->LineStart(line + 1), text.size());
  const int tab = srcTabSize();
  int at = 8;
  size_t i = start;
  for (; i < end && at < column; ++i) {
    const int next = text[i] == '\t' ? at + (tab - at % tab) : at + 1;
    if (next > column) break;
    at = next;
  }
  return i;
}

// Maps a cell of the window to a line and a display column, adding the horizontal scroll. A row
// below the last one counts as the last, so dragging under the text still selects. On false the
// outputs are not set.
bool CSrcView::cellToText(int column, int row, uint32_t* line, int* textColumn) const {
  if (!doc_ || row < 0 || column < kSrcInputMargin) return false;
  if (size_t(row) >= rows_.size()) {
    if (rows_.empty()) return false;
    row = int(rows_.size()) - 1;
  }
  *line = rows_[size_t(row)].line;
  *textColumn = std::max(0, column - kSrcInputMargin + firstColumn_);
  return true;
}

void CSrcView::moveCaret(uint32_t line, int column, bool extend) {
  if (!doc_ || !doc_->LineCount()) return;
  line = std::min(line, doc_->LineCount() - 1);
  const size_t at = offsetAt(line, column);
  // A new selection starts at the old caret, so this must run before caretOffset_ is overwritten.
  // While a selection exists the anchor stays: from offset 5 to 9 selects 5 to 9, and going on to
  // 3 selects 3 to 5.
  if (!extend || !hasSel_) anchor_ = extend ? caretOffset_ : at;
  caret_ = line;
  // The column asked for is kept even past the end of the line, while the offset stops at the end.
  // Moving down over a short line therefore returns to the same column on the next long one.
  caretCol_ = std::max(0, column);
  caretOffset_ = at;
  if (extend && at != anchor_) {
    selStart_ = std::min(anchor_, at);
    selEnd_ = std::max(anchor_, at);
    hasSel_ = true;
  } else {
    // Also reached when an extended selection comes back to its anchor: an empty selection counts
    // as none.
    hasSel_ = false;
    anchor_ = at;
  }
  ShowRow(caret_, caretCol_);
}

// Selects the whole word around the position, within the line. Without a word character there, the
// caret and the selection stay as they are. The anchor goes to the start of the word and the caret
// to its end, so a later extension grows from the start.
void CSrcView::selectWord(uint32_t line, int column) {
  if (!doc_ || !doc_->TextLoaded()) return;
  const std::string& text = doc_->Text();
  const size_t start = doc_->LineStart(line), end = std::min(doc_->LineStart(line + 1), text.size());
  size_t at = offsetAt(line, column);
  if (at >= end || !srcWordChar(text[at])) return;
  size_t from = at, to = at;
  while (from > start && srcWordChar(text[from - 1])) --from;
  while (to < end && srcWordChar(text[to])) ++to;
  anchor_ = from;
  selStart_ = from;
  selEnd_ = to;
  hasSel_ = true;
  caret_ = line;
  caretOffset_ = to;
  caretCol_ = displayColumn(to);
  viewport()->update();
}

void CSrcView::ShowRow(uint32_t line, int column) {
  const uint32_t visible = uint32_t(VisibleRows());
  if (line < top_) top_ = line;
  else if (line >= top_ + visible) top_ = line - visible + 1;
  // In the mixed display the instruction rows take room of their own.
  Refill();
  while (line > top_ && !rows_.empty() && int(rows_.size()) > VisibleRows() &&
         std::none_of(rows_.begin(), rows_.begin() + std::min<size_t>(rows_.size(), visible),
                      [line](const Row& r) { return r.line == line && r.address < 0; })) {
    // Moves on one line at a time, because how many rows a line takes is known only after the
    // refill. It ends when the line's own source row, the one with a negative address, is in view,
    // or when the line is on top.
    ++top_;
    Refill();
  }
  const int columns = std::max(1, VisibleColumns());
  int first = firstColumn_;
  if (column < first) first = column;
  else if (column >= first + columns) first = column - columns + 1;
  if (first != firstColumn_ && doc_) {
    // The views of a document share their horizontal scroll, so the others are moved and refilled
    // as well.
    for (int i = 0; CSrcView* v = doc_->GetView(i); ++i) {
      v->firstColumn_ = first;
      v->Refill();
    }
  }
  Refill();
}

// Returns false for a key it does not handle, so that the caller can pass it on. With a selection
// and no shift, the move starts from an edge of the selection and the key's own step is then
// added: Left from a selection starting at column 12 ends at 11.
bool CSrcView::CaretKey(int key, bool shift) {
  if (!doc_ || !doc_->LineCount()) return false;
  const uint32_t count = doc_->LineCount();
  const int width = int(doc_->LineWidth());
  uint32_t line = caret_;
  int column = caretCol_;
  if (hasSel_ && !shift) {
    // The end of the selection in the direction of the move.
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_PageUp;
    const size_t at = back ? selStart_ : selEnd_;
    line = doc_->LineOfOffset(at);
    column = displayColumn(at);
  }
  const uint32_t page = uint32_t(std::max(1, VisibleRows()));
  switch (key) {
    case Qt::Key_Left:
      if (column > 0) --column;
      else if (line > 0) --line, column = std::max(0, width - 1);
      break;
    case Qt::Key_Right:
      if (column + 1 < width) ++column;
      else if (line + 1 < count) ++line, column = 0;
      break;
    case Qt::Key_Up:
      if (line > 0) --line;
      break;
    case Qt::Key_Down:
      if (line + 1 < count) ++line;
      break;
    case Qt::Key_PageUp:
      line = line > page ? line - page : 0;
      break;
    case Qt::Key_PageDown:
      line = std::min(count - 1, line + page);
      break;
    default:
      return false;
  }
  moveCaret(line, column, shift);
  viewport()->update();
  return true;
}

void CSrcView::keyPressEvent(QKeyEvent* event) {
  if (CaretKey(event->key(), (event->modifiers() & Qt::ShiftModifier) != 0)) return;
  QAbstractScrollArea::keyPressEvent(event);
}

// While a drag is pending, small movements do nothing, so the selection survives an unsteady
// click. Without one, moving with the left button held goes to CellMouse in cells, not pixels.
void CSrcView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  if (dragPending_) {
    if ((event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
      // Cleared first, because exec in startDrag handles events until the drop, and a further move
      // must not begin a second drag.
      dragPending_ = false;
      startDrag();
    }
    return;
  }
  const QSize c = CellSize();
  CellMouse(5, int(event->position().x()) / c.width(), int(event->position().y()) / c.height(), true);
}

void CSrcView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const QSize c = CellSize();
  CellMouse(3, int(event->position().x()) / c.width(), int(event->position().y()) / c.height(), false);
}

// Offers the selection as a copy, so dropping it does not take text out of the source. Qt deletes
// the drag object, which owns the mime data once it is set.
void CSrcView::startDrag() {
  const std::string text = SelectedText();
  if (text.empty()) return;
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(text));
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

bool CSrcView::ReplaceNext(const std::string& text, bool forward, bool matchCase, const std::string&) {
  // The selection equal to the text: the next match; else a first search.
  return Find(text, forward, matchCase);
}

int CSrcView::ReplaceAll(const std::string& text, const std::string&, bool matchCase) {
  // Forward until nothing more is found (each search moves past the last).
  int found = 0;
  while (Find(text, true, matchCase)) ++found;
  return found;
}

// Returns true only for the commands handled here, so others can be handled elsewhere. The editor
// is opened at the caret's line, counted from 1.
bool CSrcView::OnViewCommand(uint32_t id) {
  if (id == kCmdSrcEdit && doc_) {
    CmnWrap().YciCmnOpenFileLine(doc_->RequestedName().c_str(), int(caret_ + 1));
    return true;
  }
  if (id == kCmdSrcFind) {
    CmnWrap().YciFrmJumpFindFnc();
    return true;
  }
  return false;
}

// Tells the menu whether an item is ticked: 1 or 0 for the two switches, -1 for a command that is
// not a switch here.
int CSrcView::ViewCommandChecked(uint32_t id) {
  if (id == 35405) return mode_ == kSrcMixed ? 1 : 0;
  CDebCore* core = GetDebCore();
  if (id == 35409) return core && core->debSetting.srcActiveMode ? 1 : 0;
  return -1;
}

// The source window's pop-up menu (2374).
static const bool g_srcPopup = (RegisterDebPopupMenu(2374, {{34013, "ｴﾃﾞｨｯﾄ"},
                                                            {0, nullptr},
                                                            {35307, "ﾗｲﾝｱｾﾝﾌﾞﾙ..."},
                                                            {35309, "検索..."},
                                                            {35317, "ｼﾞｬﾝﾌﾟ..."},
                                                            {35403, "ｶﾚﾝﾄPC移動"},
                                                            {0, nullptr},
                                                            {35567, "ﾌﾞﾚｰｸ設定・解除"},
                                                            {35581, "ﾌﾞﾚｰｸ有効・無効"},
                                                            {35561, "ﾌﾞﾚｰｸ..."},
                                                            {0, nullptr},
                                                            {35437, "ｳｫｯﾁ..."},
                                                            {35610, "ｺｰﾙｽﾀｯｸ..."},
                                                            {34001, "ﾌﾟﾛﾊﾟﾃｨ..."},
                                                            {0, nullptr},
                                                            {35405, "混在表示"},
                                                            {35409, "停止時にｱｸﾃｨﾌﾞ"},
                                                            {0, nullptr}}),
                                       true);

// ---- Bookmarks -------------------------------------------------------------------------------

void CSrcView::ToggleMark() {
  CDebSetting* s = DebSettings();
  if (!s || !doc_) return;
  // Marks are stored by path and by a line counted from 1, the key GetRowFlags uses, so the refill
  // after it shows the change.
  s->ToggleSrcMark(doc_->RequestedName(), caret_ + 1, 0);
  Refill();
}

int CSrcView::MarkCount() const {
  const CDebSetting* s = DebSettings();
  return s && doc_ ? s->GetSrcMarkCount(doc_->RequestedName()) : 0;
}

static int srcGoToMark(CSrcDoc* doc, const SrcMark* mark) {
  // A mark can lie past the end if the file has become shorter; it is refused before the window is
  // brought to the front.
  if (!doc || !mark || mark->line > doc->LineCount()) return 0;
  // The frame to the front, then the view at the line.
  doc->ActivateFrames();
  doc->GoToLine(mark->line, 1);
  return 1;
}

int CSrcView::NextMark(int from) {
  const CDebSetting* s = DebSettings();
  if (!s || !doc_) return 0;
  const SrcMarkList* list = s->GetSrcMarkList(doc_->RequestedName());
  return srcGoToMark(doc_, CDebSetting::GetNextSrcMark(list, from == 1 ? 0 : caret_ + 1));
}

int CSrcView::PrevMark(int from) {
  const CDebSetting* s = DebSettings();
  if (!s || !doc_) return 0;
  const SrcMarkList* list = s->GetSrcMarkList(doc_->RequestedName());
  return srcGoToMark(doc_, CDebSetting::GetPrevSrcMark(list, from == 2 ? doc_->LineCount() + 1 : caret_ + 1));
}

// Ignores case but compares the separators as they are. The lengths are checked first because
// std::equal reads as many characters of b as a has.
static bool srcSamePath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns the view of the first marked file that can be shown, starting with the given one. If it
// cannot be opened, the following or preceding file in the settings is tried, until no name is
// left and the result is null.
CSrcView* CSrcWndTemplate::openMarked(std::string name, bool forward) {
  CDebSetting* s = DebSettings();
  // Each file is tried once.
  for (size_t guard = 0; s && !name.empty() && guard < 100000; ++guard) {
    auto* doc = dynamic_cast<CSrcDoc*>(FindDocument(name.c_str()));
    if (!doc) {
      // Makes room only when a new window is really needed; a file that is already open is used as
      // it is. The document is looked up again afterwards, because Open may have failed.
      CloseLastSrcWindowUnlessMulti();
      Open(0, name.c_str(), nullptr);
      doc = dynamic_cast<CSrcDoc*>(FindDocument(name.c_str()));
    }
    // A window that carries another path (the file was found elsewhere) is skipped.
    if (doc && srcSamePath(doc->RequestedName(), name)) return doc->GetView(-1);
    name = forward ? s->GetNextSrcMarkFileAfter(name) : s->GetPrevSrcMarkFileBefore(name);
  }
  return nullptr;
}

// The four entry points differ in the first name and the direction. The direction has to match the
// start, so that a skipped file leads further the same way.
CSrcView* CSrcWndTemplate::OpenFirstMarkedFile() {
  CDebSetting* s = DebSettings();
  return s ? openMarked(s->GetFirstSrcMarkFile(), true) : nullptr;
}
CSrcView* CSrcWndTemplate::OpenLastMarkedFile() {
  CDebSetting* s = DebSettings();
  return s ? openMarked(s->GetLastSrcMarkFile(), false) : nullptr;
}
// Starts after the given name, so the current file itself is not tried. An empty name from the
// settings ends the search at once.
CSrcView* CSrcWndTemplate::OpenNextMarkedFile(const std::string& name) {
  CDebSetting* s = DebSettings();
  return s ? openMarked(s->GetNextSrcMarkFileAfter(name), true) : nullptr;
}
CSrcView* CSrcWndTemplate::OpenPrevMarkedFile(const std::string& name) {
  CDebSetting* s = DebSettings();
  return s ? openMarked(s->GetPrevSrcMarkFileBefore(name), false) : nullptr;
}
