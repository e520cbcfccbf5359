// The output window and its exports. The bytes are the model; the Qt view
// shows them decoded (CR LF as one line break) with the coloured runs.
#include "bars/output.h"
#include "bars/cmndlg.h"
#include "bars/dockprj.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cctype>
#include <cstring>

#include "cmnmod.h"
#include "editor/exports.h"
#include "editor/store.h"
#include "kzsettings/profile.h"
#include "kzsys/clock.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "manwrap.h"

// The editor windows' error marks (editor/exports.cpp).
CMN_API int32_t YciCmnDispErr(const char* path, int32_t line);
CMN_API int32_t YciCmnResetErr(const char* path);

namespace kzcmn {

namespace {

constexpr uint32_t kBarId = 59432;
constexpr uint32_t kStrTitle = 8019;
constexpr char kSection[] = "Common\\Output";
// Set by create_output_bar and set back to null by the dock's destroyed signal, so a null test
// tells whether the bar exists.
QDockWidget* g_dock = nullptr;

// Takes the lowest byte as red and the third as blue: 255 gives pure red, 0x00FF0000 pure blue.
QColor colour_of(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The widget's text of some bytes: CR LF is one line break, a lone CR is
// dropped.
QString widget_text(std::string_view bytes) {
  std::string b;
  b.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // The comma expression also steps over the LF, so the pair yields one '\n': "a\r\nb\rc"
      // becomes "a\nbc". Working on undecoded bytes is sound because neither CR nor LF can be the
      // second byte of a code page 932 character.
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') b += '\n', ++i;
      continue;
    }
    b += bytes[i];
  }
  return kzui::cp932_to_qstring(b);
}

}  // namespace

COutputView::COutputView(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("4997");
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  kzsettings::Profile& p = profile();
  const int32_t max = p.get_int(kSection, "MaxTextLength", 0xFFFFF);
  // Zero or a negative setting falls back to the default, so the cast cannot turn it into a huge
  // limit.
  maxTextLength_ = max > 0 ? static_cast<uint32_t>(max) : 0xFFFFF;
  keywordColor_ = static_cast<uint32_t>(p.get_int(kSection, "HelpKeywordColor", 255));
  QFont f(QString::fromStdString(p.get_string("Common\\Output\\LOGFONT", "lfFaceName", "System")));
  f.setStyleHint(QFont::TypeWriter);
  const int32_t h = p.get_int("Common\\Output\\LOGFONT", "lfHeight", 18);
  // The stored height follows LOGFONT, where a negative value gives the character height, so only
  // its size is used. Zero becomes 18, because setPixelSize needs a positive number.
  f.setPixelSize(h < 0 ? -h : (h == 0 ? 18 : h));
  setFont(f);
}

COutputView::~COutputView() {
  // The module's pointer is cleared only if it still names this view, so destroying another
  // instance leaves the current one registered.
  if (module().output == this) module().output = nullptr;
  if (log_) std::fclose(log_);
}

// Limits how often the widget is updated. Within 20 ms of the last paint the new bytes only wait
// in bytes_, and one zero-delay timer is queued to hand them over once the event loop runs.
// Otherwise they are flushed and painted at once, which keeps output visible even while the caller
// holds the event loop.
void COutputView::pump() {
  // Paint now and then while a tool writes, never taking input.
  const int64_t now = static_cast<int64_t>(kzsys::monotonic_ms());
  if (now - lastPaint_ < 20) {
    if (!flushQueued_ && shown_ < bytes_.size()) {
      flushQueued_ = true;
      // Naming this as the context drops the timer with the view, so the lambda cannot run on a
      // destroyed object. flushQueued_ keeps a burst of texts from queueing more than one.
      QTimer::singleShot(0, this, [this] { flush(); });
    }
    return;
  }
  lastPaint_ = now;
  flush();
  if (isVisible()) viewport()->repaint();
}

// Appends the bytes from shown_ on, alternating plain stretches and runs. It relies on runs_ being
// sorted by start. With shown_ at 10, 20 bytes in all and a run of 3 at 14, it inserts 10 to 14
// plain, 14 to 17 coloured and 17 to 20 plain.
void COutputView::flush() {
  flushQueued_ = false;
  if (shown_ >= bytes_.size()) return;
  size_t at = shown_;
  for (const Run& r : runs_) {
    if (r.start + r.length <= at) continue;
    // A run that began before shown_ is coloured from here on: with at = 10, a run of 10 bytes
    // from 5 gives s = 10 and colours 10 to 15.
    const size_t s = r.start > at ? r.start : at;
    append_widget(bytes_.substr(at, s - at), false, 0, 0);
    append_widget(bytes_.substr(s, r.start + r.length - s), true, r.colour, r.start + r.length - s);
    at = r.start + r.length;
  }
  append_widget(bytes_.substr(at), false, 0, 0);
  shown_ = bytes_.size();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Translates a byte position to a cursor position by decoding everything before it, since
// double-byte characters and CR LF each shrink to one unit. In "ab\r\ncd" byte 4 is position 3.
// The cost grows with the position.
int COutputView::char_pos(size_t byte) const {
  if (byte > bytes_.size()) byte = bytes_.size();
  return static_cast<int>(widget_text(std::string_view(bytes_).substr(0, byte)).size());
}

void COutputView::append_widget(const std::string& bytes, bool coloured, uint32_t colour, size_t coloured_len) {
  QTextCursor c(document());
  c.movePosition(QTextCursor::End);
  // The empty format is passed explicitly; otherwise text inserted after a coloured run would take
  // over its colour.
  QTextCharFormat plain;
  if (coloured) {
    QTextCharFormat fmt;
    fmt.setForeground(colour_of(colour));
    c.insertText(widget_text(std::string_view(bytes).substr(0, coloured_len)), fmt);
    c.insertText(widget_text(std::string_view(bytes).substr(coloured_len)), plain);
  } else {
    c.insertText(widget_text(bytes), plain);
  }
}

// Every text enters here. The order matters: trimming comes first because it moves all positions,
// then the bytes are appended, then their run is recorded, and only then does pump() hand them to
// the widget, so that flush() already knows the colours.
void COutputView::display(const char* text, bool clear_if_empty, bool coloured, uint32_t colour) {
  if (!text || !*text) {
    if (clear_if_empty) clear();
    return;
  }
  std::string t = text;
  // Lines are counted by CR LF, so a final bare LF is given its CR: "abc\n" is stored as
  // "abc\r\n". Only the last character is looked at; an LF inside the text stays as it came.
  if (t.back() == '\n' && (t.size() < 2 || t[t.size() - 2] != '\r')) t.insert(t.size() - 1, "\r");
  const size_t cur = bytes_.size();
  if (cur + t.size() >= maxTextLength_) {
    const int32_t line = line_of(cur / 3);
    // Cuts at the start of the line after the one holding the one-third point, so the kept text
    // begins on a whole line. With 900 bytes, where that line ends at 320, cut is 320. If no line
    // follows, the cut falls at cur / 3 itself.
    const size_t cut = line + 1 < line_count() ? line_start(line + 1) : cur / 3;
    bytes_.replace(0, cut, "\r\n");
    std::vector<Run> kept;
    for (Run r : runs_) {
      // A run that starts in the removed part is dropped even if it reaches past the cut. The
      // others move back by the cut and forward by the 2 bytes of the new leading CR LF: with cut
      // = 300, start 450 becomes 152.
      if (r.start < cut) continue;
      r.start = r.start - cut + 2;
      kept.push_back(r);
    }
    runs_.swap(kept);
    // Line numbers and positions from before the cut no longer fit the text, so they are reset.
    // Emptying the widget and zeroing shown_ makes the next flush rebuild it from the kept bytes.
    currentLine_ = 0;
    selStart_ = selEnd_ = bytes_.size();
    setPlainText(QString());
    shown_ = 0;
  }
  const size_t start = bytes_.size();
  // The start of the line the text begins on (looked for backwards: the
  // text before it can be long).
  const size_t nl = start >= 2 ? bytes_.rfind("\r\n", start - 2) : std::string::npos;
  // If the earlier text ends in CR LF, the search finds that pair and line_begin equals start;
  // after "ab\r\ncd" it is 4, the start of the unfinished line. The test for at least 2 bytes
  // keeps start - 2 from wrapping round.
  const size_t line_begin = nl == std::string::npos ? 0 : nl + 2;
  bytes_ += t;
  size_t n = 0;
  if (coloured) {
    // The run leaves out the final CR LF: "err\r\n" colours 3 bytes, and a text that is only a
    // line break gets no run.
    n = t.size() - (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0 ? 2 : 0);
    if (n > 0) runs_.push_back({start, n, colour});
  } else if (keyword_colouring()) {
    // Must follow the append, because the keyword is looked for in bytes_ and not in t alone. A
    // text with its own colour never gets here.
    colour_keyword(t, line_begin);
  }
  selStart_ = selEnd_ = bytes_.size();
  // The log receives the text with its added CR. Trimming and clear() do not touch what was
  // already written.
  if (log_ && recording_) std::fwrite(t.data(), 1, t.size(), log_);
  pump();
}

// Empties text, runs and widget together, since runs and shown_ are positions in bytes_. An open
// log stays open.
void COutputView::clear() {
  bytes_.clear();
  runs_.clear();
  currentLine_ = 0;
  selStart_ = selEnd_ = 0;
  shown_ = 0;
  setPlainText(QString());
  pump();
}

// Counts breaks plus one, so an empty text has one line and "a\r\n" has two, the last one empty.
int32_t COutputView::line_count() const {
  int32_t n = 1;
  for (size_t p = 0; (p = bytes_.find("\r\n", p)) != std::string::npos; p += 2) ++n;
  return n;
}

// Walks from the top past one CR LF per line. A line beyond the end gives the text's size, so
// callers get an empty line there and not an error.
size_t COutputView::line_start(int32_t line) const {
  size_t p = 0;
  for (int32_t i = 0; i < line; ++i) {
    const size_t q = bytes_.find("\r\n", p);
    if (q == std::string::npos) return bytes_.size();
    p = q + 2;
  }
  return p;
}

int32_t COutputView::line_of(size_t pos) const {
  int32_t line = 0;
  for (size_t p = 0; (p = bytes_.find("\r\n", p)) != std::string::npos && p + 2 <= pos; p += 2) ++line;
  return line;
}

std::string COutputView::line_text(int32_t line, size_t max) const {
  const size_t s = line_start(line);
  size_t e = bytes_.find("\r\n", s);
  if (e == std::string::npos) e = bytes_.size();
  std::string t = bytes_.substr(s, e - s);
  if (t.size() > max) t.resize(max);
  return t;
}

// Shows the byte selection in the widget. The flush has to come first, because a cursor cannot be
// set to a position whose text the widget does not have yet.
void COutputView::sync_selection() {
  flush();
  QTextCursor c(document());
  c.setPosition(char_pos(selStart_));
  c.setPosition(char_pos(selEnd_), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

// Both ends are clamped to the text and put in order. selection_text() depends on this, as its
// subtraction would wrap with the ends reversed.
void COutputView::select(size_t start, size_t end) {
  if (start > bytes_.size()) start = bytes_.size();
  if (end > bytes_.size()) end = bytes_.size();
  selStart_ = start < end ? start : end;
  selEnd_ = start < end ? end : start;
  sync_selection();
}

// The pointer leads into selectionText_ and holds until the next call here. The line and the whole
// text have buffers of their own, so fetching one leaves the others' pointers valid.
const char* COutputView::selection_text() {
  selectionText_ = bytes_.substr(selStart_, selEnd_ - selStart_);
  return selectionText_.c_str();
}

// Takes the line at the start of the selection, at most 1024 bytes of it. It also moves
// currentLine_, even without select_line, so the next error search starts from this line.
const char* COutputView::current_line_text(bool select_line) {
  const int32_t line = line_of(selStart_);
  lineText_ = line_text(line, 1024);
  if (select_line) select(line_start(line), line_start(line) + lineText_.size());
  currentLine_ = line;
  return lineText_.c_str();
}

const char* COutputView::all_text(bool select_all) {
  allText_ = bytes_;
  if (select_all) select(0, bytes_.size());
  return allText_.c_str();
}

namespace {

// Bytes from 0x80 up count as word characters, so a match directly beside Japanese text is not a
// whole word.
bool word_byte(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }

// The first match of text in bytes[from, to), or npos.
size_t find_in(const std::string& bytes, const std::string& text, size_t from, size_t to, bool match_case,
               bool whole_word) {
  // The refusal of an empty text also lets find_text's upward loop end, since that loop advances
  // by the text's length.
  if (text.empty() || to > bytes.size()) return std::string::npos;
  for (size_t i = from; i + text.size() <= to; ++i) {
    bool eq = true;
    for (size_t k = 0; k < text.size() && eq; ++k) {
      const unsigned char a = static_cast<unsigned char>(bytes[i + k]), b = static_cast<unsigned char>(text[k]);
      eq = match_case ? a == b : std::tolower(a) == std::tolower(b);
    }
    if (!eq) continue;
    // The neighbours are read from the whole buffer, not just from the searched range, so a match
    // ending exactly at to is still checked against the byte after it. "error" is not found in
    // "errors".
    if (whole_word && ((i > 0 && word_byte(static_cast<unsigned char>(bytes[i - 1]))) ||
                       (i + text.size() < bytes.size() && word_byte(static_cast<unsigned char>(bytes[i + text.size()])))))
      continue;
    return i;
  }
  return std::string::npos;
}

}  // namespace

// The help keyword of an arriving text's error line, found from the start
// of the line the text began on (whole word, case as it is), is shown in
// the keyword colour.
void COutputView::colour_keyword(const std::string& text, size_t from) {
  ErrorScanResult r{};
  // Bit 4 of the scan's answer goes with a help keyword; without it, or with an empty keyword,
  // nothing is coloured.
  if (!(man().YciManDLLErrScan(text.c_str(), &r) & 4) || !r.helpKeyword || !*r.helpKeyword) return;
  const std::string key = r.helpKeyword;
  const size_t hit = find_in(bytes_, key, from, bytes_.size(), true, true);
  if (hit == std::string::npos) return;
  // Inserted by position and not appended, because the hit can lie before runs already recorded
  // and flush() needs them in order of start.
  auto at = runs_.begin();
  while (at != runs_.end() && at->start <= hit) ++at;
  runs_.insert(at, Run{hit, key.size(), keywordColor_});
  if (hit < shown_) {
    // Already in the widget: coloured there (the rest comes with the flush).
    QTextCursor c(document());
    c.setPosition(char_pos(hit));
    // A keyword may straddle shown_. With shown_ = 12, a hit at 10 and 5 bytes, bytes 10 and 11
    // are recoloured here and 12 to 14 get their colour in flush() from the run just stored.
    c.setPosition(char_pos(std::min(hit + key.size(), shown_)), QTextCursor::KeepAnchor);
    QTextCharFormat fmt;
    fmt.setForeground(colour_of(keywordColor_));
    c.mergeCharFormat(fmt);
  }
}

int screen_dpi_y() {
  QScreen* s = QGuiApplication::primaryScreen();
  const int dpi = s ? static_cast<int>(s->logicalDotsPerInchY()) : 96;
  return dpi > 0 ? dpi : 96;
}

void COutputView::apply_font(const QString& face, int tenths) {
  QFont f(face);
  f.setStyleHint(QFont::TypeWriter);
  // A point is 1/72 inch and the size is in tenths, hence 720: 105 tenths at 96 dpi give 14
  // pixels. The product is taken in 64 bits against overflow, and at least 1 pixel is kept because
  // setPixelSize refuses 0.
  f.setPixelSize(std::max(1, static_cast<int>(static_cast<int64_t>(tenths) * screen_dpi_y() / 720)));
  setFont(f);
}

int32_t COutputView::point_tenths() const {
  const QFont& f = font();
  // pixelSize() is -1 for a font set in points, so the pixels are then worked out from the point
  // size. 14 pixels at 96 dpi give 105 tenths, the reverse of apply_font.
  const int px = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * screen_dpi_y() / 72);
  return static_cast<int32_t>(static_cast<int64_t>(px < 0 ? -px : px) * 720 / screen_dpi_y());
}

int64_t COutputView::find_text(const std::string& text, bool down, bool match_case, bool whole_word) {
  size_t hit = std::string::npos;
  if (down) {
    // Starting at the end of the selection lets a repeated search move on from the match it
    // selected last.
    hit = find_in(bytes_, text, selEnd_, bytes_.size(), match_case, whole_word);
  } else {
    // Upward search keeps the last of the hits found from the top that end by selStart_. For "ab"
    // in "ab ab ab" with the selection at 6, the hits are 0 and 3, and 3 is the result.
    for (size_t from = 0;;) {
      const size_t h = find_in(bytes_, text, from, selStart_, match_case, whole_word);
      if (h == std::string::npos) break;
      hit = h;
      from = h + text.size();
    }
  }
  if (hit == std::string::npos) return -1;
  select(hit, hit + text.size());
  return static_cast<int64_t>(hit);
}

// The jump to an error's file and line; in an editor window of ours the
// line is then marked as the (only) error line.
static void jump_to_error(const ErrorScanResult& r) {
  open_file_line(r.fileName, r.lineNumber);
  // An external editor has no window here to mark, so the work ends once the file is opened.
  if (man().YciManDLLIsExternalEditor()) return;
  // Old marks are cleared first; the new one is set only if that call answers non-zero.
  if (YciCmnResetErr(r.fileName)) YciCmnDispErr(r.fileName, r.lineNumber);
}

// One line's error scan and jump: 1 when the scan found anything.
int COutputView::error_jump(int32_t line) {
  const std::string t = line_text(line, 512);
  if (t.empty()) return 0;
  ErrorScanResult r{};
  const int32_t flags = man().YciManDLLErrScan(t.c_str(), &r);
  // Bits 1 and 2 lead to a jump. A line with only bit 4 opens no file but still returns 1, so a
  // search stops on it.
  if (flags & 3) {
    setFocus();
    jump_to_error(r);
  }
  // Moves for every non-empty line scanned, hit or not, so after a search without a hit the next
  // one continues from the last line looked at.
  currentLine_ = line;
  return flags != 0 ? 1 : 0;
}

// Runs after the jump and so brings the focus back to the output window. Selecting can flush,
// which scrolls to the bottom, hence the scroll to the line afterwards.
void COutputView::found(int32_t line) {
  setFocus();
  const size_t s = line_start(line);
  select(s, s + line_text(line, std::string::npos).size());
  ensureCursorVisible();
}

void COutputView::search_top() {
  const int32_t n = line_count();
  for (int32_t i = 0; i < n; ++i)
    if (error_jump(i)) return found(i);
}
// Starts one line below currentLine_, which the last search, a click or a fetch of the current
// line has set. It stops at the end without wrapping.
void COutputView::search_next() {
  const int32_t n = line_count();
  for (int32_t i = currentLine_ + 1; i < n; ++i)
    if (error_jump(i)) return found(i);
}
void COutputView::search_previous() {
  for (int32_t i = currentLine_ - 1; i >= 0; --i)
    if (error_jump(i)) return found(i);
}
void COutputView::search_bottom() {
  for (int32_t i = line_count() - 1; i >= 0; --i)
    if (error_jump(i)) return found(i);
}

void COutputView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The base class goes first because it selects the word under the mouse; the whole line then
  // replaces that selection.
  QPlainTextEdit::mouseDoubleClickEvent(e);
  const QTextCursor c = cursorForPosition(e->position().toPoint());
  selStart_ = line_start(c.blockNumber());
  selEnd_ = selStart_;
  const std::string line = current_line_text(true);
  ErrorScanResult r{};
  if (!(man().YciManDLLErrScan(line.c_str(), &r) & 3)) return;
  jump_to_error(r);
}

void COutputView::mouseReleaseEvent(QMouseEvent* e) {
  const QTextCursor c = cursorForPosition(e->position().toPoint());
  // A click puts the byte selection at the start of the clicked line, and the call below makes
  // that line the starting point for the next and previous error searches.
  selStart_ = selEnd_ = line_start(c.blockNumber());
  current_line_text(false);
  QPlainTextEdit::mouseReleaseEvent(e);
}

void COutputView::help_on_keyword() {
  const std::string line = current_line_text(false);
  ErrorScanResult r{};
  if (man().YciManDLLErrScan(line.c_str(), &r) & 4) kzui::show_help(0x105);  // partial-key search
  else kzui::show_help(0);
}

void COutputView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) return help_on_keyword();
  if (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier))
    return popup(mapToGlobal(QPoint(5, 5)));
  QPlainTextEdit::keyPressEvent(e);
}

void COutputView::contextMenuEvent(QContextMenuEvent* e) { popup(e->globalPos()); }

// Menu 4101: its commands return through the module's routing.
void COutputView::popup(const QPoint& global) {
  QMenu menu(this);
  menu.setObjectName("4101");
  auto item = [&](uint32_t id, uint32_t text, bool enabled = true, int checked = -1) {
    // The docking toggle is the docking manager's.
    QAction* a = menu.addAction(kzcmn::text(text), [id] {
      // The manager is looked up when the command is chosen, not when the menu is built.
      if (CDockPrj* d = dock_manager(); d && id == 36104) d->command(id);
      else output_command(id);
    });
    a->setEnabled(enabled);
    // The default of -1 makes a plain item; 0 and 1 make a checkable one.
    if (checked >= 0) {
      a->setCheckable(true);
      a->setChecked(checked != 0);
    }
  };
  item(57634, 9001, selEnd_ > selStart_);
  item(57633, 9002);
  menu.addSeparator();
  item(36104, 9003, true, dock_manager() && dock_manager()->outputDocked ? 1 : 0);
  item(36107, 9004);
  menu.addSeparator();
  item(36108, 9005);
  item(36159, 9006, true, keyword_colouring() ? 1 : 0);
  menu.addSeparator();
  QMenu* log = menu.addMenu(kzcmn::text(9007));
  // Starting is offered only while no log is open, pausing and ending only while one is.
  log->addAction(kzcmn::text(9008), [] { output_command(36149); })->setEnabled(!log_);
  QAction* rec = log->addAction(kzcmn::text(9009), [] { output_command(36150); });
  rec->setEnabled(log_ != nullptr);
  rec->setCheckable(true);
  rec->setChecked(recording_);
  log->addAction(kzcmn::text(9010), [] { output_command(36151); })->setEnabled(log_ != nullptr);
  menu.exec(global);
}

// The log: binary, so that the CR LF of every text is written as it is.
void COutputView::log_start(const std::string& path) {
  // An open log is kept and the new path ignored. Otherwise an existing file is emptied; the "e"
  // keeps the handle from being inherited by programs started later. Recording starts at once if
  // the file opened.
  if (log_) return;
  log_ = std::fopen(path.c_str(), "wbe");
  recording_ = log_ != nullptr;
}
void COutputView::log_toggle() {
  if (!log_) return;
  // Pausing flushes the buffer so that the file can be read meanwhile. It stays open, and resuming
  // continues in the same file.
  if (recording_) std::fflush(log_);
  recording_ = !recording_;
}
void COutputView::log_end() {
  if (log_) std::fclose(log_);
  log_ = nullptr;
  recording_ = false;
}

// A second call makes nothing and returns the module's view. The new view is only returned, not
// stored in module().output, which is what output() reads.
COutputView* create_output_bar(kzui::MainFrame* frame) {
  if (g_dock) return module().output;
  auto* holder = new QWidget;
  holder->setObjectName("4996");
  auto* lay = new QHBoxLayout(holder);
  lay->setContentsMargins(2, 2, 2, 2);
  auto* view = new COutputView(holder);
  lay->addWidget(view);
  g_dock = frame->add_dock(kBarId, text(kStrTitle), holder, Qt::BottomDockWidgetArea);
  if (!g_dock) {
    // Without a dock the holder has no owner; deleting it also deletes the view, its child.
    delete holder;
    return nullptr;
  }
  QObject::connect(g_dock, &QObject::destroyed, [] { g_dock = nullptr; });
  // The frame shows it at its next layout, with the other bars.
  // The saved rectangle replaces the default height of 200 when it is a
  // real one.
  kzsettings::Profile& p = profile();
  const int32_t l = p.get_int(kSection, "Left", 0), t = p.get_int(kSection, "Top", 0);
  const int32_t w = p.get_int(kSection, "Right", 0) - l, h = p.get_int(kSection, "Bottom", 0) - t;
  // Of the saved rectangle only the height is used: Top 500 and Bottom 650 give 150, provided the
  // width is positive too.
  frame->resizeDocks({g_dock}, {w > 0 && h > 0 ? h : 200}, Qt::Vertical);
  return view;
}

QDockWidget* output_dock() { return g_dock; }

// Saves the bar's place and font but destroys nothing. The zeros written for an empty rectangle
// make create_output_bar use its default height.
void close_output_bar() {
  COutputView* v = module().output;
  if (!v) return;
  kzsettings::Profile& p = profile();
  // The bar's rectangle, empty when the main window is minimised or
  // maximised.
  QRect r;
  if (g_dock && g_dock->window() && !g_dock->window()->isMinimized() && !g_dock->window()->isMaximized())
    r = QRect(g_dock->mapTo(g_dock->window(), QPoint(0, 0)), g_dock->size());
  p.write_int(kSection, "Left", r.isNull() ? 0 : r.left());
  p.write_int(kSection, "Top", r.isNull() ? 0 : r.top());
  // The edge is computed as left plus width because QRect::right() is one less, and the width read
  // back would shrink by one each time.
  p.write_int(kSection, "Right", r.isNull() ? 0 : r.left() + r.width());
  p.write_int(kSection, "Bottom", r.isNull() ? 0 : r.top() + r.height());
  p.write_int("Common\\Output\\LOGFONT", "lfHeight", v->font().pixelSize());
  p.write_string("Common\\Output\\LOGFONT", "lfFaceName", v->font().family().toStdString().c_str());
}

void show_output_bar() {
  // isHidden() asks about the dock itself, while isVisible() is also false when only the main
  // window is not showing.
  if (g_dock && g_dock->isHidden()) g_dock->show();
}

COutputView* output() { return module().output; }

bool keyword_colouring() {
  const CYiiEdDataBase* s = editor_store();
  return s && s->GetKwdColoring() != 0;
}

void display(const std::string& t, bool clear_if_empty) {
  if (COutputView* v = output()) v->display(t.c_str(), clear_if_empty, false, 0);
}

int32_t save_output_window() {
  COutputView* v = output();
  if (!v) return 0;
  // Copied before the dialog opens, so texts arriving while it is up do not change what is saved.
  const std::string all = v->all_text(false);
  if (all.empty()) return 0;
  CYciCmnFileDialog d(false, QStringLiteral("log"), QStringLiteral("output.log"), 0x0004 | 0x0002, text(8047), v);
  CDllManage* m = module().manage.get();
  if (m && !m->outputDir.empty()) d.initialDir = kzui::path_to_qstring(m->outputDir);
  if (d.DoModal() != kzui::kIdOk) return 0;
  size_t pos = d.GetStartPosition();
  const std::string path = pos ? d.GetNextPathName(pos) : std::string();
  if (path.empty()) return 0;
  // Written beside and renamed over, so a failed write leaves no half file.
  const std::string temp = path + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  const bool ok = std::fwrite(all.data(), 1, all.size(), f) == all.size();
  // fclose stands first so that the file is closed in every case and errors of delayed writes are
  // seen. The rename runs only after a complete write.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  if (m) {
    const size_t slash = path.rfind('/');
    m->outputDir = slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  return 1;
}

// True means the id was dealt with, even if nothing changed, as after a cancelled dialog. Without
// an output window every id gives false.
bool output_command(uint32_t id) {
  COutputView* v = output();
  if (!v) return false;
  switch (id) {
    case 57634: kzui::set_clipboard_cp932(v->selection_text()); return true;
    case 57637: return true;
    case 57633: v->clear(); return true;
    case 36136: v->search_top(); return true;
    case 36138: v->search_next(); return true;
    case 36139: v->search_previous(); return true;
    case 36137: v->search_bottom(); return true;
    case 36149: {
      if (v->log_open()) return true;
      // Hide read-only and overwrite prompt, as the framework's flags.
      CYciCmnFileDialog d(false, QStringLiteral("log"), QStringLiteral("output.log"), 0x0004 | 0x0002,
                          QStringLiteral("Logging Files (*.log)|*.log|All Files (*.*)|*.*||"), v);
      if (d.DoModal() != kzui::kIdOk) return true;
      size_t pos = d.GetStartPosition();
      if (pos) v->log_start(d.GetNextPathName(pos));
      return true;
    }
    case 36108: {
      // The font dialog on the window's font: screen fonts, effects, no
      // vertical fonts.
      CmnLogFont f{v->font().family(), v->point_tenths()};
      CYciCmnFontDialog d(f, 0x01000101, v);
      if (d.DoModal() == kzui::kIdOk) v->apply_font(f.face, f.tenths);
      return true;
    }
    case 36159:
      // Flips the editor's shared setting. Only texts that arrive later are affected; existing
      // runs keep their colour.
      if (CYiiEdDataBase* s = editor_store()) s->SetKwdColoring(s->GetKwdColoring() ? 0 : 1);
      return true;
    case 36150: v->log_toggle(); return true;
    case 36151: v->log_end(); return true;
    case 36107:
      if (g_dock) g_dock->setVisible(!g_dock->isVisible());
      return true;
    default: return false;
  }
}


}  // namespace kzcmn

using namespace kzcmn;

// Without an output window the text is dropped, and the answer is 0 either way.
CMN_API int32_t YciCmnDisplayString(const char* t, int32_t clear_if_empty) {
  if (COutputView* v = output()) v->display(t, clear_if_empty != 0, false, 0);
  return 0;
}
CMN_API int32_t YciCmnDisplayColorString(const char* t, uint32_t colour) {
  if (COutputView* v = output()) v->display(t, false, true, colour);
  return 0;
}
// Without a window the answer is an empty string, not null. The pointer belongs to the view, so a
// caller that keeps the text must copy it before asking again.
CMN_API const char* YciCmnGetSelectString() { return output() ? output()->selection_text() : ""; }
CMN_API const char* YciCmnGetSelectAllString(int32_t select_all) {
  return output() ? output()->all_text(select_all != 0) : "";
}
CMN_API const char* YciCmnGetCurrentLineString() { return output() ? output()->current_line_text(false) : ""; }
CMN_API void YciCmnOutputSearchTopErrorLine() { if (output()) output()->search_top(); }
CMN_API void YciCmnOutputSearchNextErrorLine() { if (output()) output()->search_next(); }
CMN_API void YciCmnOutputSearchPreviewErrorLine() { if (output()) output()->search_previous(); }
CMN_API void YciCmnOutputSearchBottomErrorLine() { if (output()) output()->search_bottom(); }
CMN_API int32_t YciCmnOutputIsFocus() { return output() && output()->hasFocus() ? 1 : 0; }
// The edit-command answer: the output window when it has the focus, else
// the active editor. An empty text is answered (1, nothing searched) only
// where a search could run, so that Find Next is enabled only there.
CMN_API int32_t EditFindText(const char* t, int32_t only_if_focused, int32_t down, int32_t match_case) {
  COutputView* v = output();
  // Without the focus here the search goes to the editor, with a null text passed as an empty one.
  if (!v || !v->hasFocus()) return editor_find_text(t ? t : "", only_if_focused, down, match_case);
  if (t && *t)
    show_search_status(v->find_text(t, down != 0, match_case != 0, module().manage && module().manage->findWord != 0) >=
                       0);
  return 1;
}
CMN_API void YciCmnOutputViewstate() { output_command(36107); }
CMN_API int32_t YciCmnCheckOutputViewstate() { return g_dock && g_dock->isVisible() ? 1 : 0; }
