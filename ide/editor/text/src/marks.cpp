// Line marks of the editor: tags, find results and errors, one entry per
// line in line order, with the tag-list notices, the jump between tags, the
// listing of marked lines and the backgrounds the painter fills.
#include <algorithm>
#include <cstdio>

#include "document_impl.h"
#include "kzedtext/messages.h"

namespace kzedtext {

// Maintains marks_, a vector sorted by line in which each entry holds a bit mask of mark kinds.
// Public calls take lines counted from 1 and the entries count from 0, so the setters check the
// range and subtract one before calling add_mark. An entry lives as long as a kind bit is left;
// clear_kind and SetResetTag drop it through remove_mark_at when the mask reaches zero. The host
// gets each tag-list notice before the vector changes, and a repaint request after the change.
void EditDocument::add_mark(uint32_t line, uint8_t kind, bool shown) {
  auto it = std::lower_bound(marks_.begin(), marks_.end(), line,
                             [](const Mark& m, uint32_t l) { return m.line < l; });
  if (it != marks_.end() && it->line == line) {
    it->kinds |= kind;
    // Only an error mark may alter shown, so adding a tag or find mark leaves a displayed error as
    // it is.
    if (kind == kMarkError) it->shown = shown;
  } else {
    // Sent for a new entry only; a further kind on a line already marked gives no notice.
    host_->TagListNotice(kTagAdded, line);
    marks_.insert(it, Mark{kind, line, kind == kMarkError && shown});
  }
  host_->Invalidate();
}

// Needs i below the size. Later entries move down by one, so a caller that goes on looping must
// look at index i again.
void EditDocument::remove_mark_at(size_t i) {
  host_->TagListNotice(kTagRemoved, marks_[i].line);
  marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(i));
}

void EditDocument::clear_kind(uint8_t kind) {
  for (size_t i = 0; i < marks_.size();) {
    marks_[i].kinds &= static_cast<uint8_t>(~kind);
    if (kind == kMarkError) marks_[i].shown = false;
    if (marks_[i].kinds == 0)
      remove_mark_at(i);
    else
      ++i;
  }
  host_->Invalidate();
}

void EditDocument::SetTag(int32_t line) {
  if (line >= 1 && static_cast<uint32_t>(line) <= LineCount()) add_mark(static_cast<uint32_t>(line - 1), kMarkTag, false);
}

void EditDocument::DispErr(int32_t line) {
  if (line >= 1 && static_cast<uint32_t>(line) <= LineCount())
    add_mark(static_cast<uint32_t>(line - 1), kMarkError, true);
}

// Same mark as DispErr but not painted; on a line that already has an error the later of the two
// calls decides.
void EditDocument::SetErr(int32_t line) {
  if (line >= 1 && static_cast<uint32_t>(line) <= LineCount())
    add_mark(static_cast<uint32_t>(line - 1), kMarkError, false);
}

void EditDocument::ResetTag(int32_t line) {
  if (line >= 1) {
    for (size_t i = 0; i < marks_.size(); ++i)
      if (marks_[i].line == static_cast<uint32_t>(line - 1)) {
        // Removes the whole entry, including any find or error kind on that line, unlike
        // SetResetTag, which clears the tag bit alone.
        remove_mark_at(i);
        break;
      }
  }
  host_->Invalidate();
}

void EditDocument::SetResetTag() {
  const uint32_t line = LineOfPosition(sel_start_);
  for (size_t i = 0; i < marks_.size(); ++i) {
    if (marks_[i].line != line || !(marks_[i].kinds & kMarkTag)) continue;
    marks_[i].kinds &= static_cast<uint8_t>(~kMarkTag);
    if (marks_[i].kinds == 0) remove_mark_at(i);
    host_->Invalidate();
    return;
  }
  add_mark(line, kMarkTag, false);
}

// Searches strictly past the caret line and does not wrap: with tags on 3, 7 and 12 and the caret
// on 7, forward gives 12 and backward gives 3.
void EditDocument::JumpTag(bool forward) {
  const uint32_t caret_line = LineOfPosition(sel_end_);
  const Mark* target = nullptr;
  if (forward) {
    for (const Mark& m : marks_)
      if ((m.kinds & kMarkTag) && m.line > caret_line) {
        target = &m;
        break;
      }
  } else {
    for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
      if ((it->kinds & kMarkTag) && it->line < caret_line) {
        target = &*it;
        break;
      }
  }
  if (!target) {
    message(kMsgNoSuchLine, MessageText(kMsgNoSuchLine), MessageIcon::kInformation);
    return;
  }
  MoveCaretToRow(target->line);
}

std::string EditDocument::DispTagAll() {
  std::string out;
  char field[32];
  auto put = [&](unsigned long v) {
    std::snprintf(field, sizeof field, "%-10lu", v);
    out.append(field, 10);
  };
  put(marks_.size());
  for (const Mark& m : marks_) put(static_cast<unsigned long>(m.line) + 1);
  return out;
}

void EditDocument::ResetErr() { clear_kind(kMarkError); }
void EditDocument::ResetFind() { clear_kind(kMarkFind); }

void EditDocument::ResetTagAllLines() {
  host_->TagListNotice(kTagsCleared, 0);
  marks_.clear();
  host_->Invalidate();
}

// Zero clears everything with a single notice; a mask of several kinds equals none of the
// constants and is ignored.
void EditDocument::ClearMarks(uint8_t kind) {
  if (kind == 0)
    ResetTagAllLines();
  else if (kind == kMarkTag || kind == kMarkReserved || kind == kMarkFind || kind == kMarkError)
    clear_kind(kind);
}

bool EditDocument::SetMarkColour(uint8_t kind, int32_t r, int32_t g, int32_t b) {
  uint32_t* slot = kind == kMarkTag ? &tag_colour_ : kind == kMarkFind ? &find_colour_ : kind == kMarkError ? &error_colour_ : nullptr;
  if (!slot || r < 0 || g < 0 || b < 0) return false;
  // Packs red into the lowest byte, so (1, 2, 3) becomes 0x030201. Values above 255 keep their low
  // eight bits: 256 counts as 0.
  const uint32_t c = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
  if (c != *slot) {
    *slot = c;
    props_modified_ = true;
    host_->Invalidate();
  }
  return true;
}

uint32_t EditDocument::MarkColour(uint8_t kind) const {
  switch (kind) {
    case kMarkTag:
      return tag_colour_;
    case kMarkFind:
      return find_colour_;
    case kMarkError:
      return error_colour_;
    default:
      return 0;
  }
}

std::vector<MarkBackground> EditDocument::MarkBackgrounds(uint32_t first_line, uint32_t last_line) const {
  std::vector<MarkBackground> out;
  for (const Mark& m : marks_) {
    if (m.line < first_line) continue;
    // Stopping here relies on the line order; it also leaves out entries past the end of the text.
    if (m.line > last_line || m.line >= LineCount()) break;
    uint8_t kind;
    if (m.kinds & kMarkError) {
      // A hidden error skips the line altogether, so a find mark or tag on it is not painted
      // either.
      if (!m.shown) continue;
      kind = kMarkError;
    } else if (m.kinds & kMarkFind) {
      kind = kMarkFind;
    } else if (m.kinds & kMarkReserved) {
      kind = kMarkReserved;
    } else {
      kind = kMarkTag;
    }
    MarkBackground bg;
    bg.line = m.line;
    bg.kind = kind;
    bg.colour = MarkColour(kind);
    const uint32_t s = LineStart(m.line), e = s + LineLength(m.line);
    // Only the unselected parts become pieces, which keeps the mark colour out of the selection.
    // An empty or fully selected line has no pieces but is still returned.
    for (const SelectionSegment& seg : SplitSelection(s, e, sel_start_, sel_end_))
      if (!seg.selected && seg.end > seg.start)
        bg.pieces.emplace_back(static_cast<uint32_t>(seg.start), static_cast<uint32_t>(seg.end));
    bg.text_end = e;
    out.push_back(std::move(bg));
  }
  return out;
}

}  // namespace kzedtext
