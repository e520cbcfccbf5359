// The editor's document model: text, line table, selection, the one
// replacement every edit goes through, undo and redo, typing, columns, long
// lines and the auto-indent blanks. Marks, search and keyword switches are in
// marks.cpp, find.cpp and keyword_switch.cpp.
#include "kzedtext/document.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document_impl.h"
#include "kzedtext/messages.h"

namespace kzedtext {

namespace {

// Keeps the text, the table of line starts with their comment ranges, the marks and the two
// history stacks in step. SetText builds the text and the table afresh; later edits go through
// replace_range, which swaps the bytes and lets rebuild_lines redo the touched lines.
// ReplaceSelection, type_bytes, Backspace and Delete write history records around that call, and
// apply replays them. A line that grows beyond max_line_ is cut from inside rebuild_lines, which
// re-enters ReplaceSelection and empties the history, so the typing methods compare cuts_ before
// and after. A document without a host reports to a stateless one that ignores everything.
class NullHost : public EditorHost {
 public:
  void ShowMessage(int, const std::string&, MessageIcon) override {}
  void SetWaitCursor(bool) override {}
  void Invalidate() override {}
  void Change() override {}
  void TagListNotice(int, uint32_t) override {}
  void CaretRequest(uint32_t, bool) override {}
};

NullHost g_null_host;

}  // namespace

// The host is only borrowed: it must outlive the document, whose methods call it without a null
// test.
EditDocument::EditDocument(EditorHost* host)
    : host_(host ? host : &g_null_host), impl_(std::make_unique<Impl>()), undo_(10240), redo_(10240) {
  // Even an empty text has one line, starting at 0; MoveCaretToRow relies on this when it takes
  // LineCount() - 1.
  impl_->lines.assign(1, 0);
}

EditDocument::~EditDocument() = default;

void EditDocument::message(int id, const std::string& text, MessageIcon icon) { host_->ShowMessage(id, text, icon); }

// --- text and lines -----------------------------------------------------

bool EditDocument::SetText(std::string text) {
  // Count the line feeds and the bare ones, then widen each bare LF into
  // CR LF in place, from the end backwards.
  size_t feeds = 0, bare = 0;
  {
    const char* p = text.data();
    const char* end = p + text.size();
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', end - q))); ++q) {
      ++feeds;
      // A line feed at offset 0 has no byte before it, so it is bare without looking back.
      if (q == p || q[-1] != '\r') ++bare;
    }
  }
  // Working from the end lets each tail move right without overwriting unread bytes. For "a\nb\n",
  // 4 bytes grow to 6: the last LF moves to 5 with a CR at 4, then "\nb" moves to 2 with a CR at
  // 1. At that point dst equals src, so the bytes in front are already in place and the loop can
  // stop.
  if (bare) {
    size_t src = text.size();
    try {
      // Nothing in the document has changed yet, so running out of memory here leaves the old
      // text, lines and history as they were.
      text.resize(text.size() + bare);
    } catch (const std::bad_alloc&) {
      message(kMsgNoMemory, MessageText(kMsgNoMemory), MessageIcon::kStop);
      return false;
    }
    char* d = text.data();
    size_t dst = text.size();
    while (bare) {
      const char* q = static_cast<const char*>(memrchr(d, '\n', src));
      const size_t lf = static_cast<size_t>(q - d);
      const size_t tail = src - lf;  // the LF and what follows it
      dst -= tail;
      std::memmove(d + dst, d + lf, tail);
      src = lf;
      if (lf == 0 || d[lf - 1] != '\r') {
        d[--dst] = '\r';
        --bare;
      }
    }
  }
  const uint32_t len = static_cast<uint32_t>(text.size());
  Impl& m = *impl_;
  // One record more than there are line feeds, since what follows the last one is a line too, even
  // when empty. Widening added only CRs, so the earlier count still holds.
  m.lines.assign(feeds + 1, len);
  std::vector<CommentRange>& ranges = m.ranges;
  bool inside = false;
  const char* p = text.data();
  uint32_t s = 0;
  for (size_t i = 0; i <= feeds; ++i) {
    m.lines.set_start(i, s);
    const char* q = i < feeds ? static_cast<const char*>(std::memchr(p + s, '\n', len - s)) : p + len;
    const uint32_t next = static_cast<uint32_t>(q - p) + 1;
    uint32_t e = static_cast<uint32_t>(q - p);
    // The line break is no part of the line that is scanned; the last line has no LF and runs to
    // the end of the text.
    if (i < feeds && e > s && p[e - 1] == '\r') --e;
    // The result goes into the next pass: a block comment left open here makes the next line begin
    // inside it, so lines must be scanned in order.
    inside = ScanComments(p + s, e - s, inside, ranges, line_comment_);
    m.lines.set_ranges(i, ranges);
    s = next;
  }
  m.text.assign(std::move(text));
  sel_start_ = sel_end_ = 0;
  empty_history();
  modified_ = kUnmodified;
  saved_depth_ = 0;
  find_.reset();
  // Marks stay on their line numbers across a new text, and only those past its last line go.
  // Testing just the back element relies on marks_ being sorted by line.
  const uint32_t last = static_cast<uint32_t>(feeds);
  while (!marks_.empty() && marks_.back().line > last) remove_mark_at(marks_.size() - 1);
  // This must come last: cutting edits through the finished line table and leaves the document
  // modified beyond return, which the assignments above would otherwise overwrite.
  if (max_line_ != 0xFFFFFFFFu) CheckLongLines();
  return true;
}

std::string EditDocument::Text() const { return impl_->text.substr(0, impl_->text.size()); }

std::string EditDocument::TextRange(uint32_t start, uint32_t end) const {
  const uint32_t n = Length();
  // Out-of-range ends are clamped to the text and reversed ones swapped, so any pair of numbers
  // gives a valid, perhaps empty, range.
  start = std::min(start, n), end = std::min(end, n);
  if (end < start) std::swap(start, end);
  return impl_->text.substr(start, end);
}

uint32_t EditDocument::Length() const { return impl_->text.size(); }
uint32_t EditDocument::LineCount() const { return static_cast<uint32_t>(impl_->lines.count()); }
uint32_t EditDocument::LineStart(uint32_t line) const {
  return line < LineCount() ? impl_->lines.start(line) : 0;
}
uint32_t EditDocument::LineLength(uint32_t line) const { return line < LineCount() ? impl_->line_length(line) : 0; }
std::string EditDocument::LineText(uint32_t line) const {
  if (line >= LineCount()) return {};
  const uint32_t s = impl_->lines.start(line);
  return impl_->text.substr(s, s + impl_->line_length(line));
}
uint32_t EditDocument::LineOfPosition(uint32_t pos) const {
  return static_cast<uint32_t>(impl_->lines.line_of(pos));
}

RowInfo EditDocument::GetRowInfo(uint32_t row, std::string* text) const {
  RowInfo r;
  if (row >= LineCount()) return r;
  r.valid = true;
  r.start = LineStart(row);
  r.length = LineLength(row);
  if (text) *text = LineText(row);
  return r;
}

bool EditDocument::FindLineRecord(uint32_t value, bool, LineRecordInfo* out) const {
  // A row and a logical line are the same number here.
  if (value >= LineCount()) return false;
  if (out) *out = LineRecordInfo{value, value, 0};
  return true;
}

std::span<const CommentRange> EditDocument::CommentsOfLine(uint32_t line) const {
  return line < LineCount() ? impl_->lines.ranges(line) : std::span<const CommentRange>();
}

// Rescans the whole text, because a changed comment on one line can alter whether the lines after
// it begin inside a block comment.
void EditDocument::SetLineCommentChar(char c) {
  if (c == line_comment_) return;
  line_comment_ = c;
  Impl& m = *impl_;
  std::string scratch;
  std::vector<CommentRange>& ranges = m.ranges;
  bool inside = false;
  for (uint32_t i = 0; i < LineCount(); ++i) {
    const uint32_t s = m.lines.start(i), e = s + m.line_length(i);
    inside = ScanComments(m.text.span(s, e, scratch), e - s, inside, ranges, line_comment_);
    m.lines.set_ranges(i, ranges);
  }
  host_->Invalidate();
}

// --- selection and the one replacement --------------------------------------

void EditDocument::SetSel(uint32_t start, uint32_t end) {
  const uint32_t n = Length();
  start = std::min(start, n), end = std::min(end, n);
  if (end < start) std::swap(start, end);
  // A real move ends the current typing or deleting run, so the next key opens a new undo record.
  // The comparison follows clamping and swapping, so setting the same selection again keeps the
  // run.
  if (start != sel_start_ || end != sel_end_) last_kind_ = kActionCaret;
  sel_start_ = start, sel_end_ = end;
}

// Replaces [s, e) by t without touching the history; callers record the edit themselves. The line
// numbers and the old region end are read before the bytes change, because the table describes the
// old text until rebuild_lines has run.
void EditDocument::replace_range(uint32_t s, uint32_t e, std::string_view t) {
  Impl& m = *impl_;
  detail::LineTable& lt = m.lines;
  const uint32_t old_len = m.text.size();
  const uint32_t old_count = static_cast<uint32_t>(lt.count());
  const uint32_t r1 = static_cast<uint32_t>(lt.line_of(s));
  // Most edits stay inside one line: no second look-up for its end.
  const uint32_t r2 = (r1 + 1 >= old_count || e < lt.start(r1 + 1)) ? r1 : static_cast<uint32_t>(lt.line_of(e));
  const bool last = r2 + 1 >= old_count;
  const uint32_t old_region_end = last ? old_len : lt.start(r2 + 1);
  // Whole lines replaced (from a line start to a line start, by text that
  // ends with a line break or by nothing): the line at the end keeps its
  // marks wherever it goes.
  const bool whole = s == lt.start(r1) && e == lt.start(r2) && (t.empty() || t.back() == '\n');
  // Handed to rebuild_lines through Impl: the edit neither removes nor adds a line break, so the
  // line count cannot change.
  m.one_line = r1 == r2 && t.find('\n') == std::string_view::npos;
  // Puts the table's gap right behind the last touched line, where replace_before_gap in
  // rebuild_lines expects it.
  lt.move_gap(r2 + 1);
  m.text.replace(s, e, t);
  const uint32_t new_len = m.text.size();
  lt.set_text_len(new_len);
  const uint32_t region_end = old_region_end + new_len - old_len;
  // The caret goes behind the new text first: cutting a long line in the
  // rebuild moves it again.
  sel_start_ = sel_end_ = s + static_cast<uint32_t>(t.size());
  rebuild_lines(r1, r2, region_end, whole, old_count);
}

// Replaces the records of lines r1 to r2 by those found between the start of r1 and region_end,
// then brings comments and marks into line. It expects the new text to be in place and the gap to
// stand at r2 + 1.
void EditDocument::rebuild_lines(uint32_t r1, uint32_t r2, uint32_t region_end, bool whole, uint32_t old_count) {
  Impl& m = *impl_;
  detail::LineTable& lt = m.lines;
  const bool last = r2 + 1 >= old_count;
  const uint32_t first_start = lt.start(r1);
  std::vector<uint32_t>& starts = m.starts;
  // The edit begins at or behind the start of r1, so that start is unchanged and heads the new
  // records.
  starts.assign(1, first_start);
  // The line break that ends the last replaced line stays the end of the
  // region; the breaks before it start the new records.
  const uint32_t scan_end = last ? region_end : region_end - 1;
  // An edit inside one line that adds no line break leaves one line: no
  // scan of the whole line for breaks on every typed key.
  if (!m.one_line) {
    m.text.for_each_span(first_start, scan_end, [&starts](const char* p, uint32_t off, uint32_t n) {
      for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', p + n - q)));) {
        ++q;
        starts.push_back(off + static_cast<uint32_t>(q - p));
      }
    });
  }
  lt.replace_before_gap(r1, starts);
  const uint32_t new_count = static_cast<uint32_t>(starts.size());
  // Long lines are only collected here and cut at the very end: a cut re-enters replace_range,
  // which rewrites the table, the marks and the shared starts and ranges buffers that are still in
  // use below.
  std::vector<uint32_t> too_long;
  if (max_line_ != 0xFFFFFFFFu)
    for (uint32_t k = 0; k < new_count; ++k)
      if (m.line_length(r1 + k) > max_line_) too_long.push_back(r1 + k);

  // Comment state: the new records and then the following ones as long as
  // a block comment opened or closed at a line end changes the next line.
  std::string scratch;
  std::vector<CommentRange>& ranges = m.ranges;
  for (size_t i = r1; i < lt.count(); ++i) {
    const bool opens = i > 0 && lt.ends_open(i - 1);
    const bool was_open = lt.ends_open(i);
    const bool was_scanned = lt.rec(i).scanned;
    const uint32_t s = lt.start(i), e = s + m.line_length(i);
    const bool now_open = ScanComments(m.text.span(s, e, scratch), e - s, opens, ranges, line_comment_);
    lt.set_ranges(i, ranges);
    if (was_scanned && now_open == was_open) break;
  }

  // Marks move with their lines; the lines of a deleted range lose theirs.
  // Replaced whole lines end before line r2, which moves as a whole;
  // otherwise line r1 stays and the lines after r2 move.
  const int64_t delta = int64_t(new_count) - (int64_t(r2) - r1 + 1);
  // With an unchanged line count every mark stays on its number, even if the text of its line was
  // replaced.
  if (delta != 0 && !marks_.empty()) {
    const uint32_t moved_from = whole ? r2 : r2 + 1;
    const int64_t gone_from = int64_t(r1) + new_count - (whole ? 1 : 0);
    std::vector<Mark> kept;
    kept.reserve(marks_.size());
    for (const Mark& mk : marks_) {
      if (mk.line >= gone_from && mk.line < moved_from) {
        host_->TagListNotice(kTagRemoved, mk.line);
        continue;
      }
      Mark n = mk;
      if (mk.line >= moved_from) {
        n.line = static_cast<uint32_t>(int64_t(mk.line) + delta);
        host_->TagListNotice(kTagRemoved, mk.line);
        host_->TagListNotice(kTagAdded, n.line);
      }
      kept.push_back(n);
    }
    marks_ = std::move(kept);
  }
  // Nothing below may rely on the values computed above, since this edits the text again through
  // ReplaceSelection.
  if (!too_long.empty()) cut_long_lines(too_long);
}

void EditDocument::ReplaceSelection(std::string_view text, bool record_undo) {
  const uint32_t s = sel_start_, e = sel_end_;
  bool lost = false;
  if (record_undo) {
    // Built before the edit, while TextRange can still read the old text. Replacing "cat" at 4 by
    // "horse" records 4 to 7 for the old text and 4 to 9 for the new.
    EditRecord r{s, e, s, s + static_cast<uint32_t>(text.size()), TextRange(s, e), std::string(text)};
    bool dropped = false;
    before_edit_push();
    // A record that cannot be stored does not stop the replacement; the history is emptied
    // afterwards and the user told, since older records would no longer fit the text.
    if (!undo_.Push(r, &dropped)) {
      lost = true;
      modified_ = kModifiedBeyondReturn;
    } else {
      if (dropped) saved_depth_ = -1;
      last_kind_ = kActionReplace;
      if (modified_ != kModifiedBeyondReturn) modified_ = dropped ? kModifiedBeyondReturn : kModified;
      // Redo records describe the text as it was before this edit, so they cannot be applied any
      // more.
      redo_.Clear();
    }
  }
  replace_range(s, e, text);
  host_->Change();
  host_->Invalidate();
  if (lost) {
    empty_history();
    saved_depth_ = -1;
    modified_ = kModifiedBeyondReturn;
    message(kMsgUndoLost, MessageText(kMsgUndoLost), MessageIcon::kInformation);
  }
}

void EditDocument::ClearText() {
  // Clearing empties the history as well: its records describe a text that
  // is gone.
  sel_start_ = 0, sel_end_ = Length();
  replace_range(0, Length(), {});
  empty_history();
  modified_ = kUnmodified;
  saved_depth_ = 0;
  host_->Change();
  host_->Invalidate();
}

void EditDocument::MoveCaretToRow(uint32_t row) {
  const uint32_t p = row < LineCount() ? LineStart(row) : LineStart(LineCount() - 1);
  sel_start_ = sel_end_ = p;
  host_->CaretRequest(p, false);
  host_->Invalidate();
}

// --- long lines --------------------------------------------------------------

void EditDocument::CheckLongLines() {
  if (max_line_ == 0xFFFFFFFFu) return;
  std::vector<uint32_t> too_long;
  // The wait cursor covers only the scan and is off again before cut_long_lines shows its
  // messages.
  host_->SetWaitCursor(true);
  for (uint32_t i = 0; i < LineCount(); ++i)
    if (impl_->line_length(i) > max_line_) too_long.push_back(i);
  host_->SetWaitCursor(false);
  if (!too_long.empty()) cut_long_lines(too_long);
}

void EditDocument::cut_long_lines(const std::vector<uint32_t>& lines) {
  cut_pending_ = true;
  // Tells the typing methods, which keep a copy of this counter, that the history vanished during
  // their edit.
  ++cuts_;
  // A cut removes no line break, so the remaining line numbers stay valid, while the positions are
  // worked out anew for each line. With a limit of 100, a line of 130 bytes starting at 500 loses
  // [600, 630). It is then exactly at the limit, which does not trigger another cut.
  for (uint32_t line : lines) {
    if (line >= LineCount()) break;
    const uint32_t p1 = LineStart(line) + max_line_;
    const uint32_t p2 = LineStart(line) + LineLength(line);
    if (p1 > p2) break;
    message(kMsgLineTooLong, FormatMessage(kMsgLineTooLong, {std::to_string(line + 1)}), MessageIcon::kExclamation);
    sel_start_ = p1, sel_end_ = p2;
    ReplaceSelection({}, false);
  }
  // The cuts were made without records, so offsets stored earlier may no longer match the text.
  empty_history();
  saved_depth_ = -1;
  modified_ = kModifiedBeyondReturn;
  cut_pending_ = false;
  host_->Invalidate();
}

// --- undo and redo ---------------------------------------------------------------

void EditDocument::empty_history() { forget_history_keeping_save_point(); }

// Moves the top record from one stack to the other with its two sides swapped, then replaces the
// text by it. For "cat" turned into "horse" at 4, undo puts "cat" in place of [4, 9) and selects
// [4, 7).
bool EditDocument::apply(bool is_undo) {
  HistoryStack& src = is_undo ? undo_ : redo_;
  HistoryStack& dst = is_undo ? redo_ : undo_;
  EditRecord r;
  if (!src.Top(&r)) return false;
  // One record that cannot be applied makes the whole history useless, since the records below it
  // assume it was undone first.
  auto fail = [&] {
    empty_history();
    if (is_undo) modified_ = kModifiedBeyondReturn;
    return false;
  };
  // Checked before anything is popped: the record and the 4-byte end word must fit on the other
  // stack.
  if (uint64_t(dst.capacity()) < uint64_t(r.length()) + 4) return fail();
  r.Swap();
  // The record must still describe the text: its range holds its old text.
  if (r.replace_start > r.replace_end || r.replace_end > Length() ||
      TextRange(r.replace_start, r.replace_end) != r.old_text)
    return fail();
  // Read before Pop: undoing the only record left, with none dropped since, brings back the
  // unmodified text.
  const bool only = src.records() == 1;
  bool dropped = false;
  src.Pop();
  dst.Push(r, &dropped);
  if (dropped) saved_depth_ = -1;
  if (!is_undo) {
    if (modified_ == kModifiedBeyondReturn || dropped)
      modified_ = kModifiedBeyondReturn;
    else if (modified_ == kUnmodified)
      modified_ = kModified;
  } else if (only && modified_ == kModified) {
    modified_ = kUnmodified;
  }
  last_kind_ = kActionReplace;
  // The text is replaced directly: one Change per undo or redo.
  replace_range(r.replace_start, r.replace_end, r.new_text);
  const uint32_t n = Length();
  // Clamped because replace_range may have cut a long line, leaving the text shorter than the
  // record assumes.
  sel_start_ = std::min(r.select_start, n), sel_end_ = std::min(r.select_end, n);
  host_->Change();
  host_->Invalidate();
  return true;
}

bool EditDocument::Undo() { return apply(true); }
bool EditDocument::Redo() { return apply(false); }

void EditDocument::SetUndoRedoStackSize(int32_t n) {
  // Four bytes is the least a stack can have: room for its end word alone.
  const uint32_t size = n < 4 ? 4u : static_cast<uint32_t>(n);
  for (int which = 0; which < 2; ++which) {
    HistoryStack& st = which == 0 ? undo_ : redo_;
    if (st.capacity() == size) continue;
    bool dropped = false;
    try {
      st.Resize(size, &dropped);
    } catch (const std::bad_alloc&) {
      message(kMsgStackAlloc,
              FormatMessage(kMsgStackAlloc, {MessageText(which == 0 ? kStrUndo : kStrRedo), std::to_string(size)}),
              MessageIcon::kExclamation);
      continue;
    }
    if (dropped) modified_ = kModifiedBeyondReturn;
  }
  stack_size_ = size;
}

bool EditDocument::CommandEnabled(uint32_t command) const {
  switch (command) {
    case kCmdUndo:
      return UndoSts();
    case kCmdRedo:
      return RedoSts();
    case kCmdCut:
    case kCmdCopy:
    case kCmdDelete:
      return sel_start_ != sel_end_;
    case kCmdPaste:
    case kCmdSelectAll:
      return true;
    default:
      return false;
  }
}

// --- typing ---------------------------------------------------------------------

void EditDocument::typing_record_failed() {
  empty_history();
  saved_depth_ = -1;
  modified_ = kModifiedBeyondReturn;
  message(kMsgUndoLost, MessageText(kMsgUndoLost), MessageIcon::kInformation);
}

// Opens an undo record only at the start of a run or over a selection, then merges the bytes into
// it after the edit. Typing "abc" therefore makes one record, and a single undo removes all three.
void EditDocument::type_bytes(std::string_view bytes) {
  const uint32_t s = sel_start_, e = sel_end_;
  bool ok = true, dropped = false;
  if (s != e || last_kind_ != kActionType) before_edit_push();
  if (s != e) {
    // Typing over a selection: a record that holds the selected text.
    ok = undo_.Push(EditRecord{s, e, s, s, TextRange(s, e), {}}, &dropped);
  } else if (last_kind_ != kActionType) {
    ok = undo_.Push(EditRecord{s, s, s, s, {}, {}}, &dropped);
  }
  last_kind_ = kActionType;
  // If the counter differs after the edit, a cut has emptied the history: there is no record left
  // to merge into, and the modified state is already set.
  const uint32_t cuts = cuts_;
  replace_range(s, e, bytes);
  bool merged_drop = false;
  if (cuts != cuts_) {
    // A long line was cut: the history is gone already.
    redo_.Clear();
    host_->Change();
    host_->Invalidate();
    return;
  }
  if (ok) ok = undo_.Merge(kMergeInserted, bytes, &merged_drop);
  redo_.Clear();
  host_->Change();
  host_->Invalidate();
  if (!ok) return typing_record_failed();
  if (dropped || merged_drop) saved_depth_ = -1;
  if (modified_ != kModifiedBeyondReturn) modified_ = (dropped || merged_drop) ? kModifiedBeyondReturn : kModified;
}

void EditDocument::Type(std::string_view chars) {
  for (size_t i = 0; i < chars.size();) {
    if (chars[i] == '\r' || chars[i] == '\n') {
      // A CR, an LF or a CR LF pair each become one CR LF, keeping bare line feeds out of the
      // text. "\r\r\n" is two breaks: the first CR alone, then the pair.
      type_bytes("\r\n");
      i += (chars[i] == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (chars[i] == '\0') break;
    // A double-byte character goes in as one piece, so no edit in between leaves half of it in the
    // text.
    const size_t n = CharLength(chars.data(), i, chars.size());
    type_bytes(chars.substr(i, n));
    i += n;
  }
}

void EditDocument::Backspace() {
  if (sel_start_ != sel_end_) return DeleteSelection();
  const uint32_t c = sel_start_;
  const uint32_t row = LineOfPosition(c);
  // At a line start this is the break of the line before, so the two lines join; at the start of
  // the text it is empty and nothing is recorded.
  const std::string bytes = CharacterAt(row, c, 3);
  if (bytes.empty()) return;
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  bool ok = true, dropped = false;
  // Backspace and Delete share this kind, so a mixed run of both stays in one undo record until
  // the caret is moved or something else is done.
  if (last_kind_ != kActionDelete) {
    before_edit_push();
    ok = undo_.Push(EditRecord{c, c, c, c, {}, {}}, &dropped);
  }
  last_kind_ = kActionDelete;
  const uint32_t cuts = cuts_;
  replace_range(c - n, c, {});
  bool merged_drop = false;
  if (cuts != cuts_) {
    // A long line was cut: the history is gone already.
    redo_.Clear();
    host_->Change();
    host_->Invalidate();
    return;
  }
  if (ok) ok = undo_.Merge(kMergeDeletedBackward, bytes, &merged_drop);
  redo_.Clear();
  host_->Change();
  host_->Invalidate();
  if (!ok) return typing_record_failed();
  if (dropped || merged_drop) saved_depth_ = -1;
  if (modified_ != kModifiedBeyondReturn) modified_ = (dropped || merged_drop) ? kModifiedBeyondReturn : kModified;
}

void EditDocument::Delete() {
  if (sel_start_ != sel_end_) return DeleteSelection();
  const uint32_t c = sel_start_;
  const std::string bytes = CharacterAt(LineOfPosition(c), c, 2);
  if (bytes.empty()) return;  // the end of the text: nothing to delete
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  bool ok = true, dropped = false;
  if (last_kind_ != kActionDelete) {
    before_edit_push();
    ok = undo_.Push(EditRecord{c, c, c, c, {}, {}}, &dropped);
  }
  last_kind_ = kActionDelete;
  const uint32_t cuts = cuts_;
  replace_range(c, c + n, {});
  // Joining two lines can cause a cut, which leaves the caret at the cut point; this returns it to
  // where the deletion happened.
  sel_start_ = sel_end_ = c;
  bool merged_drop = false;
  if (cuts != cuts_) {
    // A long line was cut: the history is gone already.
    redo_.Clear();
    host_->Change();
    host_->Invalidate();
    return;
  }
  if (ok) ok = undo_.Merge(kMergeDeletedForward, bytes, &merged_drop);
  redo_.Clear();
  host_->Change();
  host_->Invalidate();
  if (!ok) return typing_record_failed();
  if (dropped || merged_drop) saved_depth_ = -1;
  if (modified_ != kModifiedBeyondReturn) modified_ = (dropped || merged_drop) ? kModifiedBeyondReturn : kModified;
}

// Mode 1 gives the last character of the row, mode 2 the one at pos, mode 3 the one before pos.
// Line breaks count as one character, and an empty result means there is none. Characters are
// stepped from the line start because a trail byte can look like a lead byte, so reading backwards
// would be ambiguous.
std::string EditDocument::CharacterAt(uint32_t row, uint32_t pos, int mode) const {
  if (row >= LineCount()) return {};
  const Impl& m = *impl_;
  const uint32_t s = LineStart(row), len = LineLength(row);
  const std::string line = LineText(row);
  auto last_char = [&line]() -> std::string {
    if (line.empty()) return "\r\n";
    size_t i = 0, last = 0;
    while (i < line.size()) last = i, i += CharLength(line.data(), i, line.size());
    return line.substr(last);
  };
  auto line_break_after = [&](uint32_t r) {
    const uint32_t end = LineStart(r) + LineLength(r);
    return m.text.substr(end, LineStart(r + 1));
  };
  switch (mode) {
    case 1:
      return last_char();
    case 2: {
      if (pos < s || pos > s + len) return {};
      if (pos == s + len) return row + 1 < LineCount() ? line_break_after(row) : std::string();
      const size_t i = pos - s;
      return line.substr(i, CharLength(line.data(), i, line.size()));
    }
    case 3: {
      if (pos < s || pos > s + len) return {};
      if (pos == s) return row == 0 ? std::string() : line_break_after(row - 1);
      size_t i = 0, prev = 0;
      while (i < pos - s) prev = i, i += CharLength(line.data(), i, line.size());
      // A caret between a lead byte and its trail: the lead byte before it
      // stands alone, one character of one byte.
      if (i > pos - s) return line.substr(pos - s - 1, 1);
      return line.substr(prev, i - prev);
    }
    default:
      return {};
  }
}

std::string EditDocument::AutoIndentBlanks() const {
  const uint32_t line = LineOfPosition(sel_start_);
  const std::string text = LineText(line);
  size_t n = LeadingBlanks(text);
  const uint32_t caret = sel_start_ - LineStart(line);
  // Only blanks before the caret count: with eight leading blanks and the caret behind the third,
  // the result is three.
  if (caret < n) n = caret;
  // An indent of more than 1000 blanks is not carried over at all.
  return n < 1001 ? text.substr(0, n) : std::string();
}

// --- columns ----------------------------------------------------------------------

bool EditDocument::ColumnOfPosition(uint32_t pos, uint32_t* column, uint32_t* line) {
  const uint32_t t = Length();
  if (pos > t) return false;
  if (t == 0) {
    *column = *line = 0;
    return true;
  }
  // An unusable tab width would divide by zero below; it is set to 1 and this call fails, while
  // the next one works.
  if (tab_width_ <= 0) {
    tab_width_ = 1;
    return false;
  }
  const uint32_t l = LineOfPosition(pos);
  const uint32_t s = LineStart(l);
  // A position inside the line break counts as the end of the line.
  const uint32_t upto = std::min(pos, s + LineLength(l));
  const uint32_t tw = static_cast<uint32_t>(tab_width_);
  uint32_t c = 0;
  // Columns count from 0 in bytes, so a double-byte character takes two, and a tab advances to the
  // next multiple of the width. With width 8, "ab\tc" runs 1, 2, 8, 9. The column is captured by
  // reference so that it carries over from one span to the next.
  impl_->text.for_each_span(s, upto, [&c, tw](const char* p, uint32_t, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) c = p[i] == '\t' ? (c / tw + 1) * tw : c + 1;
  });
  *column = c;
  *line = l;
  return true;
}

}  // namespace kzedtext
