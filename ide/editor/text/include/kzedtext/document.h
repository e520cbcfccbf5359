// The editor control's document model: a code page 932 byte text (lines
// separated by CR LF; a position is a byte offset) with its line table (one
// row per logical line, with the comment state of every line), the
// selection, every edit through one replacement with undo and redo, the
// typing contract of the keyboard, tab-expanded columns, line marks, search
// in the text with the six find and replace methods, and the control's
// keyword switches. No window system: what the control would do to its
// window goes to an EditorHost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kzedtext/history.h"
#include "kzedtext/host.h"
#include "kzedtext/search.h"
#include "kzedtext/util.h"

namespace kzedtext {

struct RowInfo {
  bool valid = false;  // false: no such row (all fields 0)
  uint32_t start = 0, length = 0;
  bool continues = false;  // rows never continue: one row per logical line
};

struct LineRecordInfo {
  uint32_t number = 0, first_row = 0, continuation_rows = 0;
};

// Mark kinds of a line (a mask).
enum : uint8_t { kMarkTag = 1, kMarkReserved = 2, kMarkFind = 4, kMarkError = 8 };
struct Mark {
  uint8_t kinds = 0;
  uint32_t line = 0;    // 0-based logical line
  bool shown = false;   // error kind: the error background is painted
  bool operator==(const Mark&) const = default;
};

// The background of one marked line for the painter: the kind whose colour
// paints it, the pieces of the line outside the selection, and the text end
// from which the rest of the row up to the right edge is filled.
struct MarkBackground {
  uint32_t line = 0;
  uint8_t kind = 0;
  uint32_t colour = 0;
  std::vector<std::pair<uint32_t, uint32_t>> pieces;
  uint32_t text_end = 0;
};

// Standard edit commands of the context menu.
enum : uint32_t {
  kCmdDelete = 57632,
  kCmdCopy = 57634,
  kCmdCut = 57635,
  kCmdPaste = 57637,
  kCmdSelectAll = 57642,
  kCmdUndo = 57643,
  kCmdRedo = 57644,
};

// Last-action kinds that group typing into undo records.
enum : int { kActionNone = 0, kActionDelete = 1, kActionCaret = 2, kActionType = 3, kActionReplace = 4 };
// Modified states.
enum : int { kUnmodified = 0, kModified = 1, kModifiedBeyondReturn = 2 };

struct FindResult {
  bool found = false;
  uint32_t start = 0, end = 0;
  uint8_t empty_flags = 0;  // 1 empty at a line start, 2 empty at a line end
};

class EditDocument {
 public:
  explicit EditDocument(EditorHost* host = nullptr);
  ~EditDocument();
  EditDocument(const EditDocument&) = delete;
  EditDocument& operator=(const EditDocument&) = delete;

  // --- text -------------------------------------------------------------
  // Sets the text as a load does: every byte is kept (a NUL is a character
  // like any other), bare LF becomes CR LF,
  // the line table and the comment state of every line are rebuilt, the
  // history is emptied and the state is unmodified. False (message 1412,
  // the document unchanged) when the widened text cannot be allocated.
  bool SetText(std::string text);
  std::string Text() const;
  std::string TextRange(uint32_t start, uint32_t end) const;
  uint32_t Length() const;

  // --- lines (row = logical line) ----------------------------------------
  uint32_t LineCount() const;
  uint32_t LineStart(uint32_t line) const;   // 0 past the table
  uint32_t LineLength(uint32_t line) const;  // without the line break
  std::string LineText(uint32_t line) const;
  uint32_t LineOfPosition(uint32_t pos) const;  // the last line past the text
  RowInfo GetRowInfo(uint32_t row, std::string* text = nullptr) const;
  bool FindLineRecord(uint32_t value, bool by_number, LineRecordInfo* out) const;
  // Comment ranges of a line (none past the table).
  std::span<const CommentRange> CommentsOfLine(uint32_t line) const;
  // A character that also begins a comment up to the line end (";" in
  // assembler sources), 0 for none; the lines are scanned again.
  void SetLineCommentChar(char c);

  // --- selection and edits -----------------------------------------------
  // Sets the selection (clamped to the text, ordered); a caret move for the
  // grouping of typed keys.
  void SetSel(uint32_t start, uint32_t end);
  uint32_t SelStart() const { return sel_start_; }
  uint32_t SelEnd() const { return sel_end_; }
  // Replaces the selection by text (NUL bytes kept); every edit passes here.
  // With record_undo the edit is pushed on the undo stack.
  void ReplaceSelection(std::string_view text, bool record_undo);
  void DeleteSelection() { ReplaceSelection({}, true); }
  void ClearText();
  void MoveCaretToRow(uint32_t row);

  // --- typing --------------------------------------------------------------
  // Typed characters (CR or LF is Enter and inserts CR LF), Backspace and
  // Delete, merged into undo records as the keyboard does.
  void Type(std::string_view chars);
  void Backspace();
  void Delete();
  // The character a key acts on: mode 1 the last of the row (CR LF for an
  // empty row), 2 the one at pos (the line break at the row end), 3 the one
  // before pos (the previous line break at the row start). Empty: none.
  std::string CharacterAt(uint32_t row, uint32_t pos, int mode) const;
  // The blanks to type after Enter on the line of the selection start.
  std::string AutoIndentBlanks() const;

  // --- columns ---------------------------------------------------------------
  bool ColumnOfPosition(uint32_t pos, uint32_t* column, uint32_t* line);
  void SetTabWidth(int32_t n) { tab_width_ = n; }
  int32_t TabWidth() const { return tab_width_; }

  // --- long lines --------------------------------------------------------------
  // Longest line in bytes (0xFFFFFFFF: unlimited, the default); longer lines
  // are cut with message 1411 after an edit or by CheckLongLines.
  void SetMaxLineLength(uint32_t n) { max_line_ = n; }
  uint32_t MaxLineLength() const { return max_line_; }
  void CheckLongLines();

  // --- undo and redo -------------------------------------------------------------
  bool Undo();
  bool Redo();
  bool UndoSts() const { return !undo_.empty(); }
  bool RedoSts() const { return !redo_.empty(); }
  void SetUndoRedoStackSize(int32_t n);
  uint32_t GetUndoRedoStackSize() const { return stack_size_; }
  int ModifiedState() const { return modified_; }
  // A save wrote the text: it is as on disk again. Typing after it starts a
  // record of its own, so undo can come back to this text.
  void MarkSaved() {
    modified_ = kUnmodified;
    saved_depth_ = static_cast<int64_t>(undo_.records());
    last_kind_ = kActionNone;
  }
  // True while the text is the one loaded or last saved: no edit since, or
  // undo and redo have come back to it.
  bool TextAsSaved() const { return saved_depth_ >= 0 && static_cast<int64_t>(undo_.records()) == saved_depth_; }
  // Both stacks emptied by the keyboard's switch to overwrite mode.
  void DropHistory() {
    forget_history_keeping_save_point();
    modified_ = kModifiedBeyondReturn;
  }
  // Both stacks emptied on the host's request: the text can no longer
  // return to its saved state when the undo stack held records.
  void EmptyHistory() {
    if (undo_.records() != 0) modified_ = kModifiedBeyondReturn;
    forget_history_keeping_save_point();
  }
  int LastActionKind() const { return last_kind_; }
  const HistoryStack& UndoStack() const { return undo_; }
  const HistoryStack& RedoStack() const { return redo_; }
  bool CommandEnabled(uint32_t command) const;

  // --- marks (line numbers of the methods are 1-based) -------------------------------
  void SetTag(int32_t line);
  void DispErr(int32_t line);
  void SetErr(int32_t line);
  void ResetTag(int32_t line);
  void SetResetTag();
  void JumpTag(bool forward);
  std::string DispTagAll();
  void ResetErr();
  void ResetFind();
  void ResetTagAllLines();
  // kind 0 removes every mark; 1, 2, 4, 8 clear that kind.
  void ClearMarks(uint8_t kind);
  const std::vector<Mark>& Marks() const { return marks_; }
  // Colours of the tag, find and error kinds (red | green << 8 | blue << 16).
  bool SetMarkColour(uint8_t kind, int32_t r, int32_t g, int32_t b);
  uint32_t MarkColour(uint8_t kind) const;
  // Backgrounds of the marked lines in [first_line, last_line].
  std::vector<MarkBackground> MarkBackgrounds(uint32_t first_line, uint32_t last_line) const;

  // --- search -----------------------------------------------------------------
  // The next match of pattern from start; previous_empty (when a find state
  // exists) holds the empty-match flags of the previous match.
  FindResult FindInText(std::string_view pattern, unsigned flags, int direction, uint32_t start,
                        const uint8_t* previous_empty);
  int32_t StartFind(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps, bool pattern,
                    bool ambiguous);
  int32_t NextFind();
  int32_t FindAll(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps, bool pattern,
                  bool ambiguous);
  int32_t StartRep(std::string_view text, std::string_view replacement, int32_t direct, int32_t start_pos,
                   bool word, bool caps, bool pattern, bool ambiguous);
  int32_t NextRep();
  int32_t RepAll(std::string_view text, std::string_view replacement, int32_t direct, int32_t start_pos, bool word,
                 bool caps, bool pattern, bool ambiguous);
  void SetDispFindAllResult(bool on) { report_ = on; }
  bool GetDispFindAllResult() const { return report_; }
  bool HasFindState() const { return find_ != nullptr; }
  // The find dialog's hold on a running search. UpdateFind gives it the
  // dialog's current values (a fresh copy of the text) for the next
  // NextFind, which goes on from the last match; false without a state.
  bool UpdateFind(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps, bool pattern,
                  bool ambiguous);
  // A Replace pressed while a search runs: the state keeps copies of both
  // texts and is marked, so the next Find next starts a new search.
  void MarkFindReplacePending(std::string_view text, std::string_view replacement);
  bool FindReplacePending() const;
  // Frees the find state (a find dialog closed).
  void FreeFind();

  // --- keyword sets -----------------------------------------------------------------
  bool KWReset(std::string_view folder, uint32_t kind);
  bool KWResetEx(std::string_view folder, std::string_view file_name, uint32_t kind, bool match_case);
  void HlKeyword(uint32_t kind, int status);
  bool GetHlKeyword(uint32_t kind) const;
  uint8_t HighlightMask() const { return mask_; }
  void SetHlKeywordCol(uint32_t kind, int32_t r, int32_t g, int32_t b);
  uint32_t GetHlKeywordCol(uint32_t kind) const;
  bool SetWideUseKeywordKindName(uint32_t kind, std::string_view name);
  std::string GetWideUseKeywordKindName(uint32_t kind) const;
  // The control's properties changed (mask, colours).
  bool PropertiesModified() const { return props_modified_; }

 private:
  struct Impl;
  struct FindState;

  void replace_range(uint32_t s, uint32_t e, std::string_view t);
  void rebuild_lines(uint32_t r1, uint32_t r2, uint32_t region_end, bool whole_lines, uint32_t old_count);
  void cut_long_lines(const std::vector<uint32_t>& lines);
  bool apply(bool undo);
  void empty_history();
  // Empties both stacks; the text stays as saved only when it is so now.
  void forget_history_keeping_save_point() {
    saved_depth_ = TextAsSaved() ? 0 : -1;
    undo_.Clear();
    redo_.Clear();
    last_kind_ = kActionNone;
  }
  // A record of a new edit is about to go on the undo stack: the saved text
  // lay in the redo records, which the edit drops, it can't come back.
  void before_edit_push() {
    if (saved_depth_ > static_cast<int64_t>(undo_.records())) saved_depth_ = -1;
  }
  void type_bytes(std::string_view bytes);
  void typing_record_failed();
  void add_mark(uint32_t line, uint8_t kind, bool shown);
  void remove_mark_at(size_t index);
  void clear_kind(uint8_t kind);
  void select_match(uint32_t s, uint32_t e);
  void message(int id, const std::string& text, MessageIcon icon);

  EditorHost* host_;
  std::unique_ptr<Impl> impl_;
  uint32_t sel_start_ = 0, sel_end_ = 0;
  HistoryStack undo_, redo_;
  uint32_t stack_size_ = 10240;
  int last_kind_ = kActionNone;
  int modified_ = kUnmodified;
  int64_t saved_depth_ = 0;  // undo depth of the saved text, -1 when gone
  char line_comment_ = 0;
  int32_t tab_width_ = 4;
  uint32_t max_line_ = 0xFFFFFFFFu;
  bool cut_pending_ = false;
  uint32_t cuts_ = 0;  // long-line cuts so far (they empty the history)
  std::vector<Mark> marks_;
  uint32_t tag_colour_ = 0x80FF80, find_colour_ = 0xFFFF00, error_colour_ = 0xC080FF;
  std::unique_ptr<FindState> find_;
  bool report_ = true;
  uint8_t mask_ = 0;
  bool props_modified_ = false;
};

}  // namespace kzedtext
