// The trace window's listing: the frame cache, the positions, the block
// walk of the expanded listing, the fills, the moves and the scroll
// mapping.
#include "kzdbgui/trc_listing.h"

#include <algorithm>
#include <cstring>

#include "kzdbgui/cmnview.h"

// ---- Frame cache

int TrcFrameCache::Reload() {
  // Emptied before the range is read, so a failing source leaves a cache with the range 1 to 0,
  // which Get refuses.
  frames_.clear();
  first_ = 1;
  last_ = 0;
  int32_t first = 1, last = 0;
  const int r = source_ ? source_->Range(&first, &last) : 0;
  if (r != 0) return r;
  first_ = first;
  last_ = last;
  // One empty slot per frame, counted in 64 bits because first may be negative: -5 to 4 gives 10
  // slots. The frames themselves are read on demand by Get.
  if (first <= last) frames_.resize(size_t(int64_t(last) - first + 1));
  return 0;
}

bool TrcFrameCache::Cached(int32_t frame) const {
  if (frame < first_ || frame > last_) return false;
  return frames_[size_t(int64_t(frame) - first_)] != nullptr;
}

size_t TrcFrameCache::CachedBytes() const {
  size_t n = frames_.capacity() * sizeof(frames_[0]);
  for (const auto& f : frames_)
    if (f) n += sizeof(TrcFrame) + f->record.capacity() * sizeof(uint32_t) + (f->block ? f->block->capacity() : 0);
  return n;
}

bool TrcFrameCache::Get(int32_t frame, TrcFrame* out) {
  error_ = 0;
  if (frames_.empty() || frame < first_ || frame > last_) return false;
  const size_t index = size_t(int64_t(frame) - first_);
  if (!frames_[index]) {
    // The frame is built aside and stored only when its record and code are both complete, so a
    // failed read leaves the slot empty and the next Get tries again.
    auto f = std::make_unique<TrcFrame>();
    ++reads;
    error_ = source_->Read(frame, f.get());
    if (error_ != 0) return false;
    f->block.reset();
    if (f->flags == kTrcBlockFrame && f->halfwords != 0) {
      if (f->halfwords > kTrcMaxBlockHalfwords) {
        f->halfwords = 0;
      } else {
        // The zero bytes at the end let six bytes be taken at the last halfword: for 4 halfwords
        // the buffer has 15 bytes, and offset 6 plus 6 needs 12.
        auto code = std::make_shared<std::vector<uint8_t>>(size_t(f->halfwords) * 2 + 7, 0);
        uint32_t read = 0;
        error_ = source_->ReadCode(f->address, f->halfwords, code.get(), &read);
        if (error_ != 0 || read != f->halfwords) {
          if (error_ == 0) error_ = -1;
          return false;
        }
        f->block = std::move(code);
      }
    }
    frames_[index] = std::move(f);
    markContinuation(index);
  }
  *out = *frames_[index];
  return true;
}

// An instruction longer than one halfword: the following cached fetches
// of its next halfwords are continuations, not instruction starts. The
// walk stops at the first frame not read yet.
void TrcFrameCache::markContinuation(size_t index) {
  const TrcFrame& f = *frames_[index];
  if (f.kind != 1 || !(f.flags & kTrcInstrStart)) return;
  const uint32_t length = source_->InstrLength(f.code);
  if (length == 0 || length > 6) return;
  // For an instruction of 6 bytes at 0x1000, remaining is 4 and the loop looks for fetches at
  // 0x1002 and 0x1004. Frames with other addresses in between are passed over.
  int32_t remaining = int32_t(length) - 2;
  uint32_t next = f.address + 2;
  for (size_t i = index + 1; remaining > 0 && i < frames_.size() && frames_[i]; ++i) {
    if (frames_[i]->address != next) continue;
    frames_[i]->flags = uint8_t(frames_[i]->flags & ~kTrcInstrStart);
    remaining -= 2;
    next += 2;
  }
}

// ---- Positions

int TrcComparePos(const TrcLinePos& a, const TrcLinePos& b) {
  if (a.frame != b.frame) return a.frame < b.frame ? -1 : 1;
  if (a.line != b.line) return a.line < b.line ? -1 : 1;
  return 0;
}

bool TrcListing::Expanded() const { return cache_->Source() && mode != kTrcTask && cache_->Source()->Expanded(mode); }

bool TrcListing::frameLines(int32_t frame, bool allLines, std::vector<std::string>* out) {
  out->clear();
  TrcFrame f;
  if (!cache_->Get(frame, &f)) return false;
  if (cache_->Source()->Format(mode, frame, f, out) != 0) {
    out->clear();
    return false;
  }
  if (out->size() > 3) out->resize(3);
  if (!allLines && Expanded() && out->size() > 1) out->resize(1);
  return true;
}

int32_t TrcListing::blockOf(int32_t frame) {
  // The search stops at the nearest of three limits: the first frame, and kTrcLookLimit frames
  // before the top of the window and before the frame itself. The subtraction is done in 64 bits
  // so that it cannot wrap near INT32_MIN.
  const int32_t floor = std::max({First(), int32_t(std::max<int64_t>(int64_t(topPos.frame) - kTrcLookLimit, INT32_MIN)),
                                  int32_t(std::max<int64_t>(int64_t(frame) - kTrcLookLimit, INT32_MIN))});
  for (int32_t g = frame - 1; g >= floor; --g) {
    TrcFrame f;
    if (!cache_->Get(g, &f)) break;
    if (f.flags == kTrcBlockFrame) return g;
  }
  return First() - 1;
}

int32_t TrcListing::walkBlock(int32_t frame, bool allLines, const std::function<bool(const TrcLine&)>& sink,
                              bool* stopped) {
  // Walks one block frame: lists its first instruction, then steps through the block's code for
  // the implied ones, taking the data frames that follow as the accesses of each instruction.
  // Returns the last frame used, so the caller can go on after it.
  TrcFrameSource* src = cache_->Source();
  TrcFrame cursor;
  int32_t consumed = frame;
  if (!cache_->Get(frame, &cursor)) return consumed;
  int32_t current = frame, index = 0;
  const auto put = [&](int32_t owner, const std::string& text) {
    if (owner != current) current = owner, index = 0;
    if (!sink({{owner, index++}, text})) *stopped = true;
    return !*stopped;
  };
  const auto emitAll = [&](int32_t owner, const std::vector<std::string>& lines) {
    const size_t n = allLines ? lines.size() : std::min<size_t>(lines.size(), 1);
    for (size_t i = 0; i < n; ++i)
      if (!put(owner, lines[i])) return false;
    return true;
  };
  int64_t count = cursor.halfwords;
  size_t offset = 0;
  cursor.index = 0;
  std::vector<std::string> lines;
  for (;;) {
    std::string extra;
    if (mode == kTrcInstruction) {
      if (src->SymbolLine(frame, cursor, &extra) && !put(current, extra)) return consumed;
      if (src->SourceLine(frame, cursor, &extra) && !put(current, extra)) return consumed;
    }
    lines.clear();
    if (src->Format(mode, frame, cursor, &lines) != 0) break;
    // Lines go to the current owner, which is the last frame that printed. With block frame 10 and
    // data frame 11, instructions before the access are 10:0 and 10:1, the access is 11:0 and the
    // next instruction 11:1. Positions thus keep rising, which the filter in Generate and the
    // counts in LinesOfFrame depend on.
    if (!emitAll(current, lines)) return consumed;
    const uint32_t accesses = src->DataAccesses(cursor.code);
    for (uint32_t k = 0; k < accesses && consumed < Last(); ++k) {
      TrcFrame d;
      if (!cache_->Get(consumed + 1, &d) || d.flags != kTrcDataFrame) break;
      ++consumed;
      lines.clear();
      // The frame counts as used even when it has no text; otherwise the next instruction would
      // take it again.
      if (src->Format(mode, consumed, d, &lines) != 0) continue;
      if (!emitAll(consumed, lines)) return consumed;
    }
    if (count <= 0 || !cursor.block) break;
    const std::vector<uint8_t>& code = *cursor.block;
    if (offset + 6 > code.size()) break;
    const uint32_t length = src->InstrLength(code.data() + offset);
    // An instruction the decoder cannot measure ends the block's walk.
    if (length == 0 || length > 6) break;
    // count is in halfwords and length in bytes. A block of 4 halfwords with lengths 2, 4 and 2
    // goes 4, 3, 1, 0 and lists three instructions.
    count -= length / 2;
    if (count <= 0) break;
    offset += length;
    if (offset + 6 > code.size()) break;
    std::memcpy(cursor.code, code.data() + offset, 6);
    cursor.address += length;
    cursor.halfwords = uint32_t(count);
    ++cursor.index;
  }
  return consumed;
}

// Sends the lines from a position on to the sink and returns the frame it stopped in, or Last() +
// 1 when the listing ran to its end. Fill uses the result as the end position.
int32_t TrcListing::Generate(TrcLinePos from, bool allLines, const std::function<bool(const TrcLine&)>& sink,
                             const std::function<bool(int32_t)>* afterFrame) {
  if (cache_->Empty() || mode == kTrcNone) return First();
  int32_t f = std::max(from.frame, First());
  const bool expanded = Expanded();
  if (expanded) {
    TrcFrame first;
    if (cache_->Get(f, &first) && first.flags == kTrcDataFrame) {
      // A data frame's lines come out of its block's walk, so the walk starts at the block and the
      // filter drops what lies before from.
      const int32_t b = blockOf(f);
      if (b >= First()) f = b;
    }
  }
  bool stopped = false;
  const auto filter = [&](const TrcLine& l) {
    if (TrcComparePos(l.pos, from) < 0) return true;
    return sink(l);
  };
  int32_t gap = 0;
  std::vector<std::string> lines;
  for (; f <= Last(); ++f) {
    bool any = false;
    // A frame that cannot be read or formatted ends a fill; the save goes
    // on with the next frame.
    if (allLines && afterFrame && f > std::max(from.frame, First()) && (*afterFrame)(f - 1)) return f;
    TrcFrame fr;
    if (expanded && !cache_->Get(f, &fr)) {
      if (allLines) continue;
      return f;
    }
    if (expanded && fr.flags == kTrcBlockFrame) {
      const int32_t end = walkBlock(f, allLines, [&](const TrcLine& l) {
        any = true;
        return filter(l);
      }, &stopped);
      if (stopped) return f;
      f = end;
    } else {
      if (!frameLines(f, allLines, &lines)) {
        if (allLines) continue;
        return f;
      }
      for (size_t i = 0; i < lines.size(); ++i) {
        any = true;
        if (!filter({{f, int32_t(i)}, lines[i]})) return f;
      }
    }
    gap = any ? 0 : gap + 1;
    if (!allLines && gap >= kTrcLookLimit) return f + 1;
    if (f == Last()) break;
  }
  // The loop reports a frame when the next one begins, so the last one is reported here.
  if (allLines && afterFrame) (*afterFrame)(Last());
  return Last() + 1;
}

// Counts the lines Generate would give a frame, with the same ownership, since the moves and row
// counts are built on it. In the expanded listing the number includes implied instructions that
// follow the frame's data access.
int32_t TrcListing::LinesOfFrame(int32_t frame) {
  if (cache_->Empty() || frame < First() || frame > Last() || mode == kTrcNone) return 0;
  if (!Expanded()) {
    std::vector<std::string> lines;
    frameLines(frame, false, &lines);
    return int32_t(lines.size());
  }
  TrcFrame f;
  if (!cache_->Get(frame, &f)) return 0;
  int32_t start = frame;
  if (f.flags == kTrcDataFrame) {
    start = blockOf(frame);
    if (start < First()) start = frame;
  }
  if (start == frame && f.flags != kTrcBlockFrame) {
    std::vector<std::string> lines;
    frameLines(frame, false, &lines);
    return int32_t(lines.size());
  }
  int32_t n = 0;
  bool stopped = false;
  walkBlock(start, false, [&](const TrcLine& l) {
    if (l.pos.frame == frame) ++n;
    return l.pos.frame <= frame;
  }, &stopped);
  return n;
}

bool TrcListing::NextFrame(int32_t* frame) {
  // Task mode searches the whole trace, the others give up after kTrcLookLimit frames. On a
  // failure *frame is set to the last frame, so callers must test the result.
  const int64_t limit = mode == kTrcTask ? int64_t(Last()) : std::min<int64_t>(Last(), int64_t(*frame) + kTrcLookLimit);
  for (int64_t g = int64_t(*frame) + 1; g <= limit; ++g)
    if (LinesOfFrame(int32_t(g)) > 0) {
      *frame = int32_t(g);
      return true;
    }
  *frame = Last();
  return false;
}

bool TrcListing::PrevFrame(int32_t* frame) {
  const int64_t limit = mode == kTrcTask ? int64_t(First()) : std::max<int64_t>(First(), int64_t(*frame) - kTrcLookLimit);
  for (int64_t g = int64_t(*frame) - 1; g >= limit; --g)
    if (LinesOfFrame(int32_t(g)) > 0) {
      *frame = int32_t(g);
      return true;
    }
  *frame = First();
  return false;
}

int32_t TrcListing::FindEndFrame() {
  int32_t f = Last();
  if (LinesOfFrame(f) > 0) return f;
  return PrevFrame(&f) ? f : Last();
}

TrcLinePos TrcListing::MoveDown(TrcLinePos p, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (p.line + 1 >= LinesOfFrame(p.frame)) {
      int32_t f = p.frame;
      if (!NextFrame(&f)) return {Last() + 1, 0};
      p = {f, 0};
    } else {
      ++p.line;
    }
  }
  return p;
}

TrcLinePos TrcListing::MoveUp(TrcLinePos p, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (p.line <= 0) {
      int32_t f = p.frame;
      if (!PrevFrame(&f)) return {First(), 0};
      p = {f, std::max(0, LinesOfFrame(f) - 1)};
    } else {
      --p.line;
    }
  }
  return p;
}

int32_t TrcListing::LinesBetween(TrcLinePos a, TrcLinePos b) {
  if (TrcComparePos(a, b) > 0) std::swap(a, b);
  if (a.frame == b.frame) return b.line - a.line;
  // The rest of the first frame, all lines of the frames between and the lines before b: from
  // {5,1} to {7,1} with 3 lines in frame 5 and 2 in frame 6 this is 2 + 2 + 1 = 5.
  int32_t n = std::max(0, LinesOfFrame(a.frame) - a.line);
  for (int32_t f = a.frame + 1; f < b.frame; ++f) n += LinesOfFrame(f);
  return n + b.line;
}

int TrcListing::PosToRow(TrcLinePos p, int* row) {
  // Rows count from 1 because Fill puts the header in row 0. A position equal to endPos is
  // accepted although it lies just past the listed lines, so SelectFrame checks the row again.
  if (TrcComparePos(topPos, p) > 0 || TrcComparePos(p, endPos) > 0) return 0;
  *row = LinesBetween(topPos, p) + 1;
  return 1;
}

int TrcListing::RowToPos(int row, TrcLinePos* p) {
  if (row < 1 || row > visibleRows) return 0;
  *p = MoveDown(topPos, row - 1);
  return 1;
}

void TrcListing::Fill(std::vector<std::string>* rows) {
  rows->clear();
  filled = 0;
  if (mode == kTrcNone) {
    rows->assign(size_t(std::max(visibleRows, 0)) + 1, std::string());
    return;
  }
  if (reposition) {
    const int32_t end = FindEndFrame();
    // Places the end of the trace on the last row: of 20 visible rows one is the header, so the
    // top goes 18 lines up and 19 lines follow.
    topPos = MoveUp({end, std::max(0, LinesOfFrame(end) - 1)}, std::max(0, visibleRows - 2));
    caretPos = selEndPos = topPos;
    reposition = 0;
  }
  rows->push_back(cache_->Source() ? cache_->Source()->Header(mode, First(), Last()) : std::string());
  const size_t want = size_t(std::max(visibleRows - 1, 0));
  bool overflow = false;
  const int32_t stop = want == 0 ? topPos.frame : Generate(topPos, false, [&](const TrcLine& l) {
    // The line after the last one that fits is still requested: its position becomes endPos, the
    // exclusive end of the window, and refusing it stops Generate.
    if (rows->size() - 1 >= want) {
      endPos = l.pos;
      overflow = true;
      return false;
    }
    rows->push_back(l.text);
    return true;
  });
  if (!overflow) endPos = {stop, 0};
  filled = rows->size() > 1 ? 1 : 0;
}

int32_t TrcListing::ScrollPos() const {
  const int64_t n = cache_->Count();
  if (n == 0 || topPos.frame == First()) return 0;
  if (topPos.frame == Last()) return kTrcScrollRange;
  const uint64_t d = uint64_t(int64_t(topPos.frame) - First());
  const uint64_t q = d * kTrcScrollRange / uint64_t(n);
  return int32_t(std::clamp<uint64_t>(q, 1, kTrcScrollRange - 1));
}

bool TrcListing::VScroll(int code, int32_t thumb) {
  if (cache_->Empty()) return false;
  const int32_t page = std::max(1, visibleRows - 1);
  TrcLinePos top = topPos;
  switch (code) {
    case kSbLineUp: top = MoveUp(top, 1); break;
    case kSbLineDown: top = MoveDown(top, 1); break;
    case kSbPageUp: top = MoveUp(top, page); break;
    case kSbPageDown: top = MoveDown(top, page); break;
    case kSbThumbPosition: {
      const uint64_t r = uint64_t(int64_t(Last()) - First());
      const uint64_t p = uint64_t(std::clamp(thumb, 0, kTrcScrollRange));
      top = {int32_t(int64_t(First()) + int64_t(r * p / kTrcScrollRange)), 0};
      break;
    }
    case kSbTop: top = {First(), 0}; break;
    case kSbBottom: {
      const int32_t end = FindEndFrame();
      top = {end, std::max(0, LinesOfFrame(end) - 1)};
      break;
    }
    default: return false;
  }
  // Moving down past the end gives a frame beyond Last(); the window then stays where it is.
  if (top.frame > Last()) return false;
  topPos = top;
  return true;
}

bool TrcListing::EnsureVisibleLine(TrcLinePos p) {
  if (TrcComparePos(topPos, p) <= 0 && TrcComparePos(p, endPos) < 0) return false;
  if (TrcComparePos(p, topPos) < 0) {
    topPos = p;
    return true;
  }
  if (p.frame > Last()) return false;
  const TrcLinePos top = MoveUp(p, std::max(0, visibleRows - 2));
  if (top == topPos) return false;
  topPos = top;
  return true;
}

bool TrcListing::SelectFrame(int32_t frame, int* row) {
  std::vector<std::string> rows;
  const TrcLinePos p{frame, 0};
  // A default endPos means that no fill has set it yet, and PosToRow needs a valid one.
  if (EnsureVisibleLine(p) || endPos == TrcLinePos{}) Fill(&rows);
  int r = 0;
  if (!PosToRow(p, &r) || r >= visibleRows) return false;
  caretPos = p;
  selEndPos = MoveDown(p, 1);
  *row = r;
  return true;
}

void TrcListing::ShowAtTop(int32_t frame) {
  topPos.frame = frame;
  caretPos.frame = frame;
  selEndPos = caretPos;
}

void TrcListing::WalkAll(const std::function<bool(const std::string&)>& sink, const TrcProgress* progress) {
  if (cache_->Empty() || mode == kTrcNone) return;
  const int32_t steps = Last() - First();
  if (progress && steps > 0 && progress->total) progress->total(uint32_t(steps));
  bool header = false;
  std::function<bool(int32_t)> after = [&](int32_t) { return progress && progress->step && progress->step(); };
  Generate({First(), 0}, true, [&](const TrcLine& l) {
    // The header goes out with the first line, so a trace without lines writes nothing.
    if (!header) {
      header = true;
      if (!sink(cache_->Source()->Header(mode, First(), Last()))) return false;
    }
    return sink(l.text);
  }, &after);
  if (progress && progress->end) progress->end();
}
