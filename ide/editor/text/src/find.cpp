// Search in the editor text: FindInText walks the line table and hands each
// logical line, framed by 0x01 and 0x02, to the matchers; the find and
// replace methods run sequences of searches on it.
#include <algorithm>

#include "document_impl.h"
#include "kzedtext/messages.h"

namespace kzedtext {

namespace {

// A pattern cut at its anchors: what stands before "^" and after "$" goes.
std::string cut_at_anchors(std::string_view p) {
  std::string_view s = p;
  int which = -1;
  if (const char* c = FindFirstToken(s.data(), s.size(), &which, true, {"^"})) s.remove_prefix(c - s.data());
  if (const char* d = FindFirstToken(s.data(), s.size(), &which, true, {"$"})) s = s.substr(0, d - s.data() + 1);
  return std::string(s);
}

// A plain search whose bytes compare as they are and hold no line break or
// frame byte: its matches in whole lines can be found in the text itself,
// without framing each line.
bool plain_bytes(std::string_view p, unsigned flags, int direction) {
  if (direction != 1 || p.empty() || (flags & (kFindPattern | kFindAmbiguous)) || !(flags & kFindMatchCase))
    return false;
  return p.find_first_of(std::string_view("\r\n\x01\x02\0", 5)) == std::string_view::npos;
}

bool lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool trail_byte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// True when text position p is the second byte of a double-byte character
// counted from from (the lead-byte run before it, back to from, has odd
// length; a line break is no lead byte, so the run also ends at its line's
// start).
bool second_byte_at(const detail::GapText& t, uint32_t p, uint32_t from) {
  if (p <= from || !trail_byte(static_cast<uint8_t>(t.at(p)))) return false;
  uint32_t k = 0;
  while (k < p - from && lead_byte(static_cast<uint8_t>(t.at(p - 1 - k)))) ++k;
  return (k & 1) != 0;
}

unsigned flags_of(bool word, bool caps, bool pattern, bool ambiguous) {
  unsigned f = 0;
  if (word) f |= kFindWholeWord;
  if (caps) f |= kFindMatchCase;
  if (pattern) f |= kFindPattern;
  if (ambiguous) f |= kFindAmbiguous;
  return f;
}

}  // namespace

FindResult EditDocument::FindInText(std::string_view pattern_in, unsigned flags, int direction, uint32_t start,
                                    const uint8_t* previous_empty) {
  FindResult none;
  const uint32_t total = Length();
  if (start > total) return none;
  std::string cut;
  if (flags & kFindPattern) cut = cut_at_anchors(pattern_in);
  const std::string_view pattern = (flags & kFindPattern) ? std::string_view(cut) : pattern_in;
  Impl& m = *impl_;
  if (plain_bytes(pattern, flags, direction) && !(previous_empty && (*previous_empty & 3))) {
    // The text itself from the start on: the same matches as line by line,
    // since a match stays inside its line, and the frame bytes and line
    // breaks are neither lead nor word bytes. On the first line the search
    // starts at the start, as its part of the frame does. Without an empty
    // previous match the start stays, and a start inside a line break
    // finds what a start on its CR finds.
    const uint32_t m_len = static_cast<uint32_t>(pattern.size());
    for (uint32_t pos = start;;) {
      const size_t h = m.text.find(pos, pattern);
      if (h == std::string_view::npos) return none;
      const uint32_t at = static_cast<uint32_t>(h);
      bool ok = !second_byte_at(m.text, at, start);
      if (ok && (flags & kFindWholeWord)) {
        const uint32_t after = at + m_len;
        if (at > start && IsWordByte(static_cast<uint8_t>(m.text.at(at - 1))) &&
            !second_byte_at(m.text, at - 1, start))
          ok = false;
        if (after < total && IsWordByte(static_cast<uint8_t>(m.text.at(after)))) ok = false;
      }
      if (ok) return FindResult{true, at, at + m_len, 0};
      pos = at + 1;
    }
  }
  if (previous_empty) {
    const uint32_t r = LineOfPosition(start);
    const uint32_t ls = LineStart(r), le = ls + LineLength(r);
    if ((*previous_empty & 2) && start == le) {
      if (direction == 1) {
        if (r + 1 >= LineCount()) return none;
        start = LineStart(r + 1);  // past the line break
      } else if (direction == 0) {
        if (start == 0) return none;
        --start;
      } else {
        return none;
      }
    } else if ((*previous_empty & 1) && start == ls) {
      if (direction == 0) {
        if (start == 0) return none;
        --start;
      } else if (direction == 1) {
        if (start + 1 > total) return none;
        ++start;
      } else {
        return none;
      }
    }
  }
  uint32_t line = LineOfPosition(start);
  {
    const uint32_t le = LineStart(line) + LineLength(line);
    if (start > le) start = le;  // inside a line break: onto its CR
  }
  const bool prev_empty = previous_empty && (*previous_empty & 3);
  auto matcher = (flags & kFindPattern) ? FindPattern : FindText;
  for (bool first = true;; first = false) {
    const uint32_t ls = LineStart(line), len = LineLength(line);
    std::string& f = m.frame;
    f.assign(1, '\x01');
    m.text.copy_to(ls, ls + len, f);
    f += '\x02';
    size_t off = 0, n = f.size();
    if (first) {
      const uint32_t col = start - ls;
      if (direction == 1) {
        if (col != 0) off = col + 1, n = f.size() - off;
      } else {
        n = (start == total || prev_empty) ? col + 2 : col + 1;
        n = std::min(n, f.size());
      }
    }
    const char *ms, *me;
    if (matcher(f.data() + off, n, pattern.data(), pattern.size(), flags, direction, &ms, &me, &m.search)) {
      const int64_t so = ms - f.data(), eo = me - f.data();
      int64_t rs = so == 0 ? ls : int64_t(ls) + so - 1;
      int64_t re = int64_t(ls) + eo - 1;
      rs = std::clamp<int64_t>(rs, 0, int64_t(ls) + len);
      re = std::clamp<int64_t>(re, rs, int64_t(ls) + len);
      FindResult r{true, static_cast<uint32_t>(rs), static_cast<uint32_t>(re), 0};
      if (r.start == r.end) {
        if (r.start == ls) r.empty_flags |= 1;
        if (r.end == ls + len) r.empty_flags |= 2;
      }
      return r;
    }
    if (direction == 1) {
      if (++line >= LineCount()) return none;
    } else {
      if (line == 0) return none;
      --line;
    }
  }
}

void EditDocument::select_match(uint32_t s, uint32_t e) {
  sel_start_ = s, sel_end_ = e;
  host_->CaretRequest(e, true);
  host_->Invalidate();
}

int32_t EditDocument::StartFind(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps,
                                bool pattern, bool ambiguous) {
  find_.reset();
  if (start_pos < 0 || start_pos > 2 || text.empty()) return -1;
  const uint32_t start = start_pos == 0 ? (direct == 1 ? sel_start_ : sel_end_) : start_pos == 1 ? 0 : Length();
  const unsigned flags = flags_of(word, caps, pattern, ambiguous);
  const FindResult r = FindInText(text, flags, direct, start, nullptr);
  if (!r.found) return -1;
  find_ = std::make_unique<FindState>();
  find_->flags = flags;
  find_->direction = direct;
  find_->start_pos = start_pos;
  find_->match_start = r.start;
  find_->match_end = r.end;
  find_->pattern = std::string(text);
  find_->empty_flags = r.empty_flags;
  select_match(r.start, r.end);
  return static_cast<int32_t>(r.start);
}

bool EditDocument::UpdateFind(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps,
                              bool pattern, bool ambiguous) {
  if (!find_) return false;
  find_->pattern = std::string(text);
  find_->flags = flags_of(word, caps, pattern, ambiguous);
  find_->direction = direct;
  find_->start_pos = start_pos;
  return true;
}

void EditDocument::MarkFindReplacePending(std::string_view text, std::string_view replacement) {
  if (!find_) return;
  find_->replace_pending = true;
  find_->pattern = std::string(text);
  find_->replacement = std::string(replacement);
}

bool EditDocument::FindReplacePending() const { return find_ && find_->replace_pending; }

void EditDocument::FreeFind() { find_.reset(); }

int32_t EditDocument::NextFind() {
  if (!find_) return -1;
  if (find_->replacing || find_->pattern.empty()) {
    host_->Invalidate();
    find_.reset();
    return -1;
  }
  const uint32_t start = find_->direction == 1 ? find_->match_end : find_->match_start;
  const FindResult r = FindInText(find_->pattern, find_->flags, find_->direction, start, &find_->empty_flags);
  // An empty match found again in its place would repeat for ever.
  if (!r.found || (r.start == r.end && r.start == find_->match_start && r.end == find_->match_end)) {
    host_->Invalidate();
    find_.reset();
    return -1;
  }
  find_->match_start = r.start;
  find_->match_end = r.end;
  find_->empty_flags = r.empty_flags;
  select_match(r.start, r.end);
  return static_cast<int32_t>(r.start);
}

int32_t EditDocument::FindAll(std::string_view text, int32_t direct, int32_t start_pos, bool word, bool caps,
                              bool pattern, bool ambiguous) {
  host_->SetWaitCursor(true);
  uint32_t count = 0;
  for (int32_t r = StartFind(text, direct, start_pos, word, caps, pattern, ambiguous); r != -1; r = NextFind()) {
    add_mark(LineOfPosition(static_cast<uint32_t>(r)), kMarkFind, false);
    ++count;
  }
  host_->SetWaitCursor(false);
  if (report_)
    message(kMsgFoundCount, FormatMessage(kMsgFoundCount, {std::to_string(count)}), MessageIcon::kInformation);
  return static_cast<int32_t>(count);
}

int32_t EditDocument::StartRep(std::string_view text, std::string_view replacement, int32_t direct, int32_t start_pos,
                               bool word, bool caps, bool pattern, bool ambiguous) {
  const int32_t r = StartFind(text, direct, start_pos, word, caps, pattern, ambiguous);
  if (!find_) return -1;
  find_->replacing = true;
  find_->replacement = std::string(replacement);
  return r;
}

int32_t EditDocument::NextRep() {
  if (!find_) return -1;
  if (!find_->replacing) {
    find_.reset();
    return -1;
  }
  const uint32_t s = sel_start_;
  const uint32_t next = find_->direction == 1 ? s + static_cast<uint32_t>(find_->replacement.size()) : s;
  ReplaceSelection(find_->replacement, true);
  const FindResult r = FindInText(find_->pattern, find_->flags, find_->direction, next, &find_->empty_flags);
  if (!r.found) {
    sel_start_ = sel_end_ = std::min(next, Length());
    host_->CaretRequest(sel_end_, true);
    host_->Invalidate();
    find_.reset();
    return -1;
  }
  find_->match_start = r.start;
  find_->match_end = r.end;
  find_->empty_flags = r.empty_flags;
  select_match(r.start, r.end);
  return static_cast<int32_t>(r.start);
}

int32_t EditDocument::RepAll(std::string_view text, std::string_view replacement, int32_t direct, int32_t start_pos,
                             bool word, bool caps, bool pattern, bool ambiguous) {
  uint32_t count = 0;
  if (StartRep(text, replacement, direct, start_pos, word, caps, pattern, ambiguous) != -1) {
    host_->SetWaitCursor(true);
    do ++count;
    while (NextRep() != -1);
    host_->SetWaitCursor(false);
  }
  if (report_)
    message(kMsgReplacedCount, FormatMessage(kMsgReplacedCount, {std::to_string(count)}), MessageIcon::kInformation);
  return static_cast<int32_t>(count);
}

}  // namespace kzedtext
