// The editor control's keyboard and mouse: the read-only filter, the Ctrl
// table, overwrite mode, auto-indent, line-wise delete, word selection, the
// wheel and the focus, over the text core's typing contract. A key press is
// a key-down followed by the character it makes; the stock events fire
// where the key or button is handed on to the edit window's own handling.
#include "control.h"
#include "kzedtext/wide.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

#include "kzsys/text.h"
#include "kzui/services.h"

namespace kzedctl {

using kzui::Variant;

namespace {

// Turns Qt key, mouse, wheel and focus events into edits of doc_, moves of the caret and events
// sent with Fire(). keyPressEvent() first runs key_down() for the key and then character() for
// what it types; key_down() leaves its orders in swallow_, auto_indent_pending_ and
// pending_indent_, so this order must hold. sync_caret() takes over a selection changed in the
// document, and set_caret() writes the control's own back. Positions are byte offsets into
// Shift-JIS text in which a line break takes two bytes.
enum : int {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
  kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
  kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
  kVkF1 = 0x70,
};

// The virtual key of a Qt key (0: none).
int vk_of(int key) {
  // Letters, digits and function keys are contiguous in both numberings, so an offset is enough:
  // F5 becomes 0x70 + 4 = 0x74.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kVkF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return kVkBack;
    // Qt reports Shift+Tab as a key of its own, Backtab; both count as Tab here.
    case Qt::Key_Tab: case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return: case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt: return kVkMenu;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    default: return 0;
  }
}

// Word delimiters of the double click: space, the ASCII punctuation but
// "#", "@" and "_", and the control characters.
bool delimiter(uint8_t b) {
  if (b == 0 || b == ' ' || b < 0x20) return true;
  if (b == '#' || b == '@' || b == '_') return false;
  // Bytes from 0x80 up match no range, so half-width kana and the lead bytes of double-byte
  // characters belong to words.
  return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

uint32_t char_len(const std::string& t, uint32_t i) {
  // A lead byte that ends the text counts as one byte, so a walk in these steps never passes the
  // end.
  return (i + 1 < t.size() && kzsys::sjis_is_lead(static_cast<uint8_t>(t[i]))) ? 2 : 1;
}

}  // namespace

// Shift is 1, Ctrl 2 and Alt 4, added together: Ctrl+Shift gives 3.
int16_t EditorControl::shift_state(Qt::KeyboardModifiers m) const {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

// The document knows a start and an end but not which of them the caret is on. Anchor 10 and caret
// 4 match a selection 4 to 10 and keep their direction; once the document reports something else,
// the anchor goes to its start and the caret to its end.
void EditorControl::sync_caret() {
  const uint32_t s = doc_.SelStart(), e = doc_.SelEnd();
  if (std::min(anchor_, caret_) != s || std::max(anchor_, caret_) != e) anchor_ = s, caret_ = e;
}

// Every move of the caret through here forgets the goal column, so a caller that wants to keep it
// must set goal_valid_ again afterwards. Both ends are limited to the text length after the
// document has its selection.
void EditorControl::set_caret(uint32_t anchor, uint32_t caret) {
  anchor_ = anchor, caret_ = caret;
  goal_valid_ = false;
  doc_.SetSel(std::min(anchor, caret), std::max(anchor, caret));
  anchor_ = std::min(anchor_, doc_.Length()), caret_ = std::min(caret_, doc_.Length());
  scroll_into_view();
}

void EditorControl::own_repaint() {
  if (doc_.SelStart() != last_sel_s_ || doc_.SelEnd() != last_sel_e_)
    last_sel_s_ = doc_.SelStart(), last_sel_e_ = doc_.SelEnd();
  update(text_area());
}

void EditorControl::keyPressEvent(QKeyEvent* e) {
  const int vk = vk_of(e->key());
  const Qt::KeyboardModifiers m = e->modifiers();
  const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier, alt = m & Qt::AltModifier;
  // Remembered until the key is released, because InsKeyGen() puts off its toggle while Ctrl is
  // down.
  if (vk == kVkControl) ctrl_held_ = true;
  sync_caret();
  if (vk) key_down(vk, ctrl, shift, alt);
  // The character the key makes, as the keyboard's translation gives it.
  uint32_t ch = 0;
  if (vk == kVkReturn) ch = '\r';
  else if (vk == kVkBack) ch = 8;
  else if (vk == kVkTab && !ctrl) ch = '\t';
  else if (vk == kVkEscape) ch = 0x1B;
  else if (ctrl && vk >= 'A' && vk <= 'Z') ch = static_cast<uint32_t>(vk - 0x40);
  else if (vk == kVkDelete || (vk >= kVkPrior && vk <= kVkDown) || vk == kVkInsert || vk == kVkShift ||
           vk == kVkControl || vk == kVkMenu || (vk >= kVkF1 && vk < kVkF1 + 12))
    ch = 0;
  else if (!e->text().isEmpty()) {
    // A character without a code page 932 form takes a user-defined code,
    // shown and saved as itself.
    const QList<uint> ucs = e->text().toUcs4();
    // Only the first code point of the key's text is used.
    const std::string b = ucs.isEmpty() ? std::string() : kzedtext::EditorBytesOf(static_cast<char32_t>(ucs.front()));
    if (!b.empty())
      ch = b.size() == 2 ? (static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1])) : static_cast<uint8_t>(b[0]);
  }
  // A character posted alone (no key) carries the flags 0.
  if (ch) character(ch, vk == 0 && e->nativeScanCode() == 0);
  e->accept();
}

void EditorControl::keyReleaseEvent(QKeyEvent* e) {
  const int vk = vk_of(e->key());
  // Keys that vk_of() doesn't know raise no KeyUp event.
  if (!vk) return;
  if (vk == kVkControl) ctrl_held_ = false;
  const Qt::KeyboardModifiers m = e->modifiers();
  key_up(vk, m & Qt::ControlModifier, m & Qt::ShiftModifier, m & Qt::AltModifier);
}

void EditorControl::key_up(int vk, bool ctrl, bool shift, bool alt) {
  // Carries out the toggle that InsKeyGen() put off. It is passed on without modifiers, since
  // key_down() toggles for a plain Insert alone.
  if (vk == kVkControl && toggle_on_ctrl_) {
    toggle_on_ctrl_ = false;
    key_down(kVkInsert, false, false, false);
  }
  cursor_report();
  Fire(kEventKeyUp, {Variant::I2(static_cast<int16_t>(vk)), Variant::I2(static_cast<int16_t>((shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0)))});
}

// Key down: true when the key went on to the edit window.
bool EditorControl::key_down(int vk, bool ctrl, bool shift, bool alt) {
  // Cleared for each key, so that an order to swallow left by an earlier key does not eat this
  // one's character.
  swallow_ = false;
  if (busy_) return false;
  cursor_report();
  if (vk == kVkF1 && help_on_f1_) kzui::show_help(1453);
  if (rd_only_) {
    // In read-only mode the caret keys, Escape, Insert, Ctrl+A and Ctrl+C go on; other keys end
    // here without a KeyDown event. Typed characters are refused separately in character().
    const bool nav = vk == 0x04 || vk == kVkEscape || (vk >= kVkPrior && vk <= kVkDown) || vk == kVkInsert;
    const bool ctrl_ac = (vk == 'A' || vk == 'C') && ctrl && !shift && !alt;
    if (!nav && !ctrl_ac) return false;
  }
  in_key_ = true;
  // The destructor runs on each of the many returns below, so in_key_ is cleared and the text
  // repainted whichever way the key ends.
  struct Done {
    EditorControl* c;
    ~Done() {
      c->in_key_ = false;
      c->own_repaint();
    }
  } done{this};
  const uint32_t line = doc_.LineOfPosition(caret_);
  const uint32_t ls = doc_.LineStart(line), le = ls + doc_.LineLength(line);
  // Plain Home and End are finished here and raise no KeyDown event; with Shift or Ctrl they go on
  // to the branches below.
  if ((vk == kVkHome || vk == kVkEnd) && !ctrl && !alt && !shift) {
    set_caret(vk == kVkHome ? ls : le, vk == kVkHome ? ls : le);
    return false;
  }
  if (vk == kVkInsert && !ctrl && !alt && !shift) {
    // insert_ still holds the old mode, so the history is dropped when going from insert to
    // overwrite and not on the way back.
    if (insert_) doc_.DropHistory();
    insert_ = !insert_;
    Fire(kEventInsChange, {Variant::Bool(insert_)});
    // hand_on_key() has no case for Insert, so this raises the KeyDown event and moves nothing.
    hand_on_key(vk, ctrl, shift);
    return true;
  }
  if (ctrl && !shift && !alt) {
    switch (vk) {
      case kVkBack:
        // Selects from the line's start up to the start of the selection and deletes that; the
        // formerly selected text itself stays.
        doc_.SetSel(doc_.LineStart(doc_.LineOfPosition(doc_.SelStart())), doc_.SelStart());
        if (editable()) doc_.DeleteSelection();
        sync_caret();
        // Without this the backspace character of the same key press would delete one more
        // character.
        swallow_ = true;
        return false;
      case kVkDelete: {
        const uint32_t l = doc_.LineOfPosition(doc_.SelStart());
        // Reaches up to the end of the line but not over its break, so the next line is not
        // joined.
        doc_.SetSel(doc_.SelStart(), doc_.LineStart(l) + doc_.LineLength(l));
        if (editable()) doc_.DeleteSelection();
        sync_caret();
        swallow_ = true;
        return false;
      }
      // All three keys produce a line break character, so all three take the automatic indent.
      case kVkReturn: case 'J': case 'M':
        auto_indent_pending_ = true;
        break;
      // These keys go on to hand_on_key(), where the caret keys have their Ctrl forms; 'I' goes on
      // to type a tab.
      case kVkPrior: case kVkNext: case kVkEnd: case kVkHome: case 'I': case kVkLeft: case kVkRight:
        break;
      case 'A':
        swallow_ = true;
        SelectAll();
        sync_caret();
        return false;
      case 'C': swallow_ = true; Copy(); return false;
      case 'V': swallow_ = true; Paste(); sync_caret(); return false;
      case 'X': swallow_ = true; Cut(); sync_caret(); return false;
      case 'Z': swallow_ = true; Undo(); sync_caret(); return false;
      case kVkControl: break;
      // A Ctrl combination not listed above is dropped: no KeyDown event, and its control
      // character is swallowed.
      default:
        swallow_ = true;
        return false;
    }
  } else if (ctrl && shift && !alt) {
    if (vk == 'J' || vk == 'M') auto_indent_pending_ = true;
    else if (vk != 'I' && vk != kVkControl && vk != kVkShift) {
      swallow_ = true;
      return false;
    }
  }
  if (vk == kVkDelete && !ctrl) {
    // Leaves before hand_on_key(), because delete_key() raises the KeyDown event itself and a
    // second one would follow.
    delete_key();
    return true;
  }
  if ((vk == kVkReturn || auto_indent_pending_) && auto_indent_) {
    // The indent of the caret's line (cut at the caret), typed after the break.
    pending_indent_ = doc_.AutoIndentBlanks();
    auto_indent_pending_ = true;
  }
  hand_on_key(vk, ctrl, shift);
  return true;
}

// The edit window's own handling of a key: the stock KeyDown event, then
// the caret keys.
void EditorControl::hand_on_key(int vk, bool ctrl, bool shift) {
  Fire(kEventKeyDown, {Variant::I2(static_cast<int16_t>(vk)), Variant::I2(static_cast<int16_t>((shift ? 1 : 0) | (ctrl ? 2 : 0)))});
  uint32_t c = caret_;
  // At least 1, so that count - 1 below does not wrap round.
  const uint32_t count = std::max<uint32_t>(1, doc_.LineCount());
  uint32_t line = doc_.LineOfPosition(c);
  const uint32_t ls = doc_.LineStart(line), le = ls + doc_.LineLength(line);
  auto to_line = [&](int64_t l) {
    l = std::clamp<int64_t>(l, 0, count - 1);
    const uint32_t nl = static_cast<uint32_t>(l);
    return doc_.LineStart(nl) + byte_at_column(nl, goal_column_);
  };
  const bool vertical = vk == kVkUp || vk == kVkDown || vk == kVkPrior || vk == kVkNext;
  // The column is measured anew unless the previous move was vertical. Going down from column 20
  // through a short line therefore returns to column 20 on the next long one.
  if (!vertical || !goal_valid_) goal_column_ = column_of(line, c - ls);
  const std::string t = doc_.LineText(line);
  switch (vk) {
    case kVkLeft:
      if (ctrl) {
        // Skips delimiters to the left, then the word before them. In "foo bar" the caret goes
        // from 7 to 4 and from there to 0.
        uint32_t o = c - ls;
        while (o > 0 && delimiter(static_cast<uint8_t>(t[o - 1]))) --o;
        while (o > 0 && !delimiter(static_cast<uint8_t>(t[o - 1]))) --o;
        // At a line's start the step leads to the end of the line above, two bytes back over the
        // break. On the first line it stays.
        c = (c == ls && line > 0) ? ls - 2 : ls + o;
      } else if (c == ls) {
        if (line > 0) c = ls - 2;
      } else {
        // Walking backwards can't tell a second byte from a single one, so the line is walked from
        // its start. For a single-byte character followed by a double-byte one, with the caret at
        // 3, i goes 0, 1, 3 and prev ends at 1.
        uint32_t i = 0, prev = 0;
        while (i < c - ls) prev = i, i += char_len(t, i);
        c = ls + prev;
      }
      break;
    case kVkRight:
      if (ctrl) {
        // Skips the rest of the word and then the delimiters, landing on the next word: in "foo
        // bar" from 0 over 3 to 4.
        uint32_t o = c - ls;
        while (o < t.size() && !delimiter(static_cast<uint8_t>(t[o]))) ++o;
        while (o < t.size() && delimiter(static_cast<uint8_t>(t[o]))) ++o;
        c = (c == le && line + 1 < count) ? le + 2 : ls + o;
      } else if (c == le) {
        if (line + 1 < count) c = le + 2;
      } else {
        c += char_len(t, c - ls);
      }
      break;
    case kVkUp: c = to_line(static_cast<int64_t>(line) - 1); break;
    case kVkDown: c = to_line(static_cast<int64_t>(line) + 1); break;
    case kVkPrior:
      if (ctrl) c = 0;
      else {
        const uint32_t rows = static_cast<uint32_t>(visible_rows());
        // The view and the caret move by the same number of rows, so the caret keeps its place in
        // the window unless an end of the text stops one of them.
        top_ = top_ > rows ? top_ - rows : 0;
        c = to_line(static_cast<int64_t>(line) - rows);
      }
      break;
    case kVkNext:
      if (ctrl) c = doc_.Length();
      else {
        const uint32_t rows = static_cast<uint32_t>(visible_rows());
        top_ = std::min<uint32_t>(count - 1, top_ + rows);
        c = to_line(static_cast<int64_t>(line) + rows);
      }
      break;
    case kVkHome: c = ctrl ? 0 : ls; break;
    case kVkEnd: c = ctrl ? doc_.Length() : le; break;
    default: return;
  }
  // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends go to the
  // new position.
  set_caret(shift ? anchor_ : c, c);
  // Must follow set_caret(), which clears the flag.
  goal_valid_ = vertical;  // Up and Down keep their column
}

// Deletes the selection if there is one, otherwise what stands at the caret, unless that is the
// end of the text.
void EditorControl::delete_key() {
  if (doc_.SelStart() != doc_.SelEnd()) {
    if (editable()) doc_.DeleteSelection();
  } else if (doc_.SelStart() < doc_.Length() && editable()) {
    doc_.Delete();
  }
  sync_caret();
  // Raised after the deletion, unlike in hand_on_key(), and with a shift state of 0.
  Fire(kEventKeyDown, {Variant::I2(kVkDelete), Variant::I2(0)});
}

void EditorControl::character(uint32_t ch, bool flags0) {
  // While the left button is held, typed characters are dropped, so a drag is not disturbed by an
  // edit.
  if (left_down_) return;
  if (rd_only_ || busy_) return;
  if (swallow_) {
    swallow_ = false;
    return;
  }
  // A CR and a LF posted as two characters make one line break.
  if (ch == '\n' && cr_pending_) {
    cr_pending_ = false;
    return;
  }
  // Set by a posted CR alone and cleared by the next character that gets here, so Enter followed
  // by Ctrl+J still makes two breaks.
  cr_pending_ = ch == '\r' && flags0;
  if (ch == 0x1B) return;
  in_key_ = true;
  sync_caret();
  const bool brk = ch == '\r' || ch == '\n';
  // Breaks, backspace, a pending indent and an existing selection are exempt from overwriting; a
  // selection is already what the character will replace.
  if (!insert_ && !brk && ch != 8 && !auto_indent_pending_ && doc_.SelStart() == doc_.SelEnd()) {
    // Overwrite: the character under the caret is replaced (both bytes of
    // a double-byte one); at a row end the character is inserted.
    const uint32_t c = doc_.SelStart(), line = doc_.LineOfPosition(c);
    const uint32_t le = doc_.LineStart(line) + doc_.LineLength(line);
    if (c < le) {
      const std::string t = doc_.LineText(line);
      doc_.SetSel(c, c + char_len(t, c - doc_.LineStart(line)));
    }
  }
  // Raised before the edit. A double-byte code turns negative in the 16-bit argument: 0x82A0
  // arrives as -32096.
  Fire(kEventKeyPress, {Variant::I2(static_cast<int16_t>(ch))});
  if (ch == 8) {
    doc_.Backspace();
  } else if (brk) {
    doc_.Type("\r");
    // The indent may be empty here even when it is pending, for instance with automatic indent
    // off. Both are reset below so that the next break does not repeat them.
    if (auto_indent_pending_ && !pending_indent_.empty()) doc_.Type(pending_indent_);
    auto_indent_pending_ = false;
    pending_indent_.clear();
  } else if (ch >= 0x20 || ch == '\t') {
    std::string bytes;
    // Undoes the packing of keyPressEvent(), high byte first: 0x82A0 becomes the bytes 0x82 and
    // 0xA0.
    if (ch > 0xFF) bytes += static_cast<char>(ch >> 8);
    bytes += static_cast<char>(ch & 0xFF);
    doc_.Type(bytes);
  }
  in_key_ = false;
  caret_ = anchor_ = doc_.SelEnd();
  scroll_into_view();
  own_repaint();
}

void EditorControl::mousePressEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  const int16_t shift = shift_state(e->modifiers());
  setFocus(Qt::MouseFocusReason);
  sync_caret();
  if (e->button() == Qt::LeftButton) {
    // Raised before the caret moves, so a handler still finds the old selection.
    Fire(kEventMouseDown, {Variant::I2(1), Variant::I2(shift), Variant::I4(x), Variant::I4(y)});
    const uint32_t pos = position_at(x, y);
    set_caret((e->modifiers() & Qt::ShiftModifier) ? anchor_ : pos, pos);
    // Makes mouseMoveEvent() extend the selection and keeps character() from typing until the
    // button is released.
    left_down_ = true;
    own_repaint();
    cursor_report();
  } else if (e->button() == Qt::RightButton) {
    Fire(kEventMouseDown, {Variant::I2(2), Variant::I2(shift), Variant::I4(x), Variant::I4(y)});
    cursor_report();
  }
}

void EditorControl::mouseMoveEvent(QMouseEvent* e) {
  // Without the left button a move neither selects nor raises an event, which is why the button
  // argument below is fixed at 1.
  if (!left_down_) return;
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  set_caret(anchor_, position_at(x, y));
  own_repaint();
  Fire(kEventMouseMove, {Variant::I2(1), Variant::I2(shift_state(e->modifiers())), Variant::I4(x), Variant::I4(y)});
}

void EditorControl::mouseReleaseEvent(QMouseEvent* e) {
  const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
  const int16_t button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
  Fire(kEventMouseUp, {Variant::I2(button), Variant::I2(shift_state(e->modifiers())), Variant::I4(x), Variant::I4(y)});
  // Follows MouseUp for every button, not just the left one.
  Fire(kEventClick);
  if (e->button() == Qt::LeftButton) {
    left_down_ = false;
    own_repaint();
  }
}

void EditorControl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The second press of a double click comes here instead of mousePressEvent(), so the flag is set
  // again; dragging on extends the selection from the word's start.
  left_down_ = true;
  const uint32_t pos = position_at(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
  set_caret(pos, pos);
  word_selection();
}

// Double click: the word at the caret with the control's delimiters; a
// delimiter alone selects itself, a space nothing.
void EditorControl::word_selection() {
  const uint32_t c = caret_, line = doc_.LineOfPosition(c), ls = doc_.LineStart(line);
  const std::string t = doc_.LineText(line);
  const uint32_t o = c - ls;
  if (o >= t.size()) return own_repaint();
  const auto b = static_cast<uint8_t>(t[o]);
  if (delimiter(b)) {
    if (b != ' ') set_caret(c, c + 1);
    return own_repaint();
  }
  uint32_t start = 0, end = static_cast<uint32_t>(t.size());
  for (uint32_t i = 0; i < t.size();) {
    const uint32_t n = char_len(t, i);
    // The second byte of a double-byte character can equal ASCII punctuation, such as 0x5C, so
    // just single-byte characters are tested.
    const bool d = n == 1 && delimiter(static_cast<uint8_t>(t[i]));
    // start ends up behind the last delimiter before the click, end on the first one after it. In
    // "int a=b1;" a click at offset 6 gives 6 and 8, which selects "b1".
    if (d && i < o) start = i + 1;
    if (d && i > o) {
      end = i;
      break;
    }
    i += n;
  }
  set_caret(ls + start, ls + end);
  own_repaint();
}

void EditorControl::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  const uint32_t count = doc_.LineCount(), rows = static_cast<uint32_t>(visible_rows());
  // The highest top line that still fills the window: 100 lines in 30 rows give 70. Text that fits
  // entirely gives 0 and does not scroll.
  const uint32_t max_top = count > rows ? count - rows : 0;
  if (max_top == 0) return;
  if (delta > 0) top_ = top_ > 3 ? top_ - 3 : 0;
  else top_ = std::min(max_top, top_ + 3);
  sync_caret();
  update();
  e->accept();
}

void EditorControl::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // Repeats the current mode at each focus gain, so that a container showing it can switch to this
  // control's.
  Fire(kEventInsChange, {Variant::Bool(insert_)});
  cursor_report();
  update();
}

void EditorControl::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  last_sel_s_ = doc_.SelStart(), last_sel_e_ = doc_.SelEnd();
  update();
}

// Menu 211 when DefPopMenu is on.
void EditorControl::contextMenuEvent(QContextMenuEvent* e) {
  if (!def_popmenu_) return;
  QMenu menu(this);
  // The states are taken once, when the menu opens; an action without anything to work on is
  // greyed.
  const bool sel = doc_.SelStart() != doc_.SelEnd();
  auto item = [&](const char* utf8, bool on, auto fn) {
    QAction* a = menu.addAction(QString::fromUtf8(utf8));
    a->setEnabled(on);
    QObject::connect(a, &QAction::triggered, this, fn);
  };
  item("元に戻す(&U)\tCtrl+Z", doc_.UndoSts(), [this] { Undo(); });
  item("元に戻すのを取り消す(&R)", doc_.RedoSts(), [this] { Redo(); });
  menu.addSeparator();
  item("切り取り(&T)\tCtrl+X", sel, [this] { Cut(); });
  item("ｺﾋﾟｰ(&C)\tCtrl+C", sel, [this] { Copy(); });
  item("貼り付け(&P)\tCtrl+V", true, [this] { Paste(); });
  item("削除(&D)\tDel", sel, [this] { Clear(); });
  menu.addSeparator();
  item("すべて選択(&A)\tCtrl+A", true, [this] { SelectAll(); });
  // Blocks until the menu closes, so the menu can live on the stack.
  menu.exec(e->globalPos());
}

void EditorControl::resizeEvent(QResizeEvent* e) {
  // The caret's line stays in view when the window shrinks.
  const bool caret_shown = caret_row_shown();
  QWidget::resizeEvent(e);
  place_bars();
  compute_layout();
  if (caret_shown && !caret_row_shown()) scroll_into_view();
  update();
}

void EditorControl::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The system colours changed: the paint reads the window colour again.
  if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange) update();
}

void EditorControl::InsKeyGen() {
  // While Ctrl is down the toggle waits for key_up(). It is a flag and not a count, so several
  // calls during one hold toggle once.
  if (ctrl_held_) toggle_on_ctrl_ = true;
  else key_down(kVkInsert, false, false, false);
}

}  // namespace kzedctl
