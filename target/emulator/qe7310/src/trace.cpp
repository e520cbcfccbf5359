// QE7310 trace reads: the status ('s'), frames and summaries ('u') with the
// instruction fetches of one instruction merged into its first frame, and
// the search ('v') in windows of 33 frames.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "backend.h"
#include "pqdi_services.h"

namespace kzemu::qe7310 {

namespace {
constexpr int32_t kFrameBytes = 13, kSummaryBytes = 12;
constexpr uint32_t kWindow = 32;  // frames after the window's first

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A code frame: its first fetch gets seven code bytes and the instruction's
// length; the fetches that follow it (two bytes further each) lose bit 0 of
// their kind. A failed code read leaves the record's bytes and starts over.
void MergeFetch(uint32_t address, uint32_t* kind, uint32_t* code) {
  TraceState& t = T();
  if (t.fetchLeft <= 0) {
    uint8_t bytes[8] = {};
    const TargetAddress at{address, 0, 0};
    uint16_t n = 7;
    if (MemRead(&at, 0, &n, bytes) != 0) {
      kzframe::HostClearErrors();
      t.fetchLeft = 0;
    } else {
      std::memcpy(code, bytes, 7);
      t.fetchLeft = int32_t(kzframe::DecodeInsLenOfChip(bytes)) - 2;
    }
  } else if (address == t.lastFetch + 2) {
    t.fetchLeft -= 2;
    *kind &= ~1u;
  } else {
    t.fetchLeft = 0;
  }
  t.lastFetch = address;
}

// The merging goes in frame order; a read that does not continue the last
// one first sets the merging's state as a read of every frame from frame 0
// in order would have left it before its first frame, so that the fetches
// of one instruction merge whatever order the debugger reads the frames in
// (the trace window reads them newest first, one at a time).
//
// The state after a code frame depends on the frames before it only
// through the counter it met: at a frame that does not follow its code
// predecessor by 2 (a break) the counter becomes what a code read there
// gives (the counter met was 0 or less: "read") or 0 (it was not: "cut").
// So the frames before the first are fetched again, kLookBack at a time
// going back, and the last break's state is found by walking the breaks
// before it back, each one's two states carried to the next break, until
// both states of a break lead to the same state of the last one (frame 0
// has only "read": the merging starts there with the counter at 0), unless
// the two states of the last break already lead to the same counter before
// the first frame. Code is read at most once an address per walk (a
// counter of 0 or less acts as 0).
constexpr uint32_t kLookBack = 32;

class Reread {
 public:
  explicit Reread(bool summary) : summary_(summary) {}

  // Puts the code frames from..first-1 before those already held; false
  // when the 'u' fails.
  bool Prepend(uint32_t from, uint32_t first) {
    const uint16_t n = uint16_t(first - from);
    Request q('u');
    if (q.Word(from).Half(n).Send() != 0) return false;
    const int32_t size = summary_ ? kSummaryBytes : kFrameBytes, skip = summary_ ? 3 : 1;
    const uint32_t got = std::min<uint32_t>(n, uint32_t(std::max(0, q.ReplyLength() - skip)) / uint32_t(size));
    std::vector<uint32_t> more;
    for (uint32_t i = 0; i < got; ++i) {
      const uint8_t* f = q.Reply() + skip + i * uint32_t(size);
      if (summary_ ? (f[1] & 3) == 3 : f[1] != 0)
        more.push_back(Be32(summary_ ? f + 2 : f + 3) & kzframe::GetMaxAddress());
    }
    code_.insert(code_.begin(), more.begin(), more.end());
    return true;
  }

  // The counter before the first frame, when the frames held decide it
  // (fromZero: they begin at frame 0).
  bool Decide(bool fromZero, int32_t& counter) {
    std::vector<size_t> breaks;  // oldest first; frame 0 counts as one
    for (size_t k = 0; k < code_.size(); ++k)
      if (k == 0 ? fromZero : code_[k] != code_[k - 1] + 2) breaks.push_back(k);
    if (breaks.empty()) {
      if (!fromZero) return false;
      counter = 0;  // no code frame since frame 0
      return true;
    }
    const size_t last = breaks.back(), end = code_.size();
    if (fromZero && last == 0) return counter = Run(0, kRead, end), true;
    const int32_t afterRead = Run(last, kRead, end), afterCut = Run(last, kCut, end);
    if (std::max(afterRead, 0) == std::max(afterCut, 0)) return counter = afterRead, true;
    // to[s]: the last break's state that state s of the break reached leads to.
    int to[2] = {kRead, kCut};
    for (size_t b = breaks.size() - 1; b-- > 0;) {
      const size_t k = breaks[b], next = breaks[b + 1];
      const bool known = fromZero && k == 0;
      const int fromRead = to[Run(k, kRead, next) <= 0 ? kRead : kCut];
      const int fromCut = known ? fromRead : to[Run(k, kCut, next) <= 0 ? kRead : kCut];
      to[kRead] = fromRead, to[kCut] = fromCut;
      if (fromRead == fromCut) return counter = fromRead == kRead ? afterRead : afterCut, true;
    }
    return false;
  }

  uint32_t LastCode() const { return code_.back(); }
  bool HasCode() const { return !code_.empty(); }

 private:
  static constexpr int kRead = 0, kCut = 1;

  // The counter after code frame end-1 when break k took state s.
  int32_t Run(size_t k, int s, size_t end) {
    int32_t counter = s == kRead ? AfterRead(code_[k]) : 0;
    for (size_t i = k + 1; i < end; ++i)
      counter = counter <= 0 ? AfterRead(code_[i]) : code_[i] == code_[i - 1] + 2 ? counter - 2 : 0;
    return counter;
  }

  // As MergeFetch's read: the instruction's length less 2, 0 when the read
  // fails.
  int32_t AfterRead(uint32_t address) {
    const auto known = left_.find(address);
    if (known != left_.end()) return known->second;
    uint8_t bytes[8] = {};
    const TargetAddress at{address, 0, 0};
    uint16_t n = 7;
    int32_t left = 0;
    if (MemRead(&at, 0, &n, bytes) != 0)
      kzframe::HostClearErrors();
    else
      left = int32_t(kzframe::DecodeInsLenOfChip(bytes)) - 2;
    return left_[address] = left;
  }

  bool summary_;
  std::vector<uint32_t> code_;  // the code frames' addresses, oldest first
  std::map<uint32_t, int32_t> left_;
};

void FollowUpTo(uint32_t first, bool summary) {
  TraceState& t = T();
  if (t.nextFrame == int64_t(first)) return;
  t.fetchLeft = 0;
  t.nextFrame = first;
  Reread walk(summary);
  int32_t counter = 0;
  for (uint32_t from = first; from > 0;) {
    const uint32_t earlier = from > kLookBack ? from - kLookBack : 0;
    if (!walk.Prepend(earlier, from)) {
      kzframe::HostClearErrors();
      return;
    }
    from = earlier;
    if (walk.Decide(from == 0, counter)) {
      t.fetchLeft = counter;
      if (walk.HasCode()) t.lastFetch = walk.LastCode();
      return;
    }
  }
}

// The third byte of a record word.
void PutByte(uint32_t* word, int byte, uint8_t value) {
  *word = (*word & ~(0xFFu << (8 * byte))) | uint32_t(value) << (8 * byte);
}
void PutHalf(uint32_t* word, int byte, uint16_t value) {
  *word = (*word & ~(0xFFFFu << (8 * byte))) | uint32_t(value) << (8 * byte);
}
}  // namespace

int TraceReadStatus(uint32_t* record) {
  Request q('s');
  if (const int r = q.Send()) return r;
  const bool present = q.ReplyByte(1) != 0;
  record[1] = present ? 1 : 0;
  if (present) {
    record[7] = uint32_t(q.ReplyHalf(2)) + 1;
    record[8] = 0;
    // Chip 100 counts its newest frame from 0.
    if (Chip12() == 100) --record[7];
  } else {
    record[7] = 0;
    record[8] = 1;
  }
  return 0;
}

int TraceRead(uint16_t* index, uint16_t* count, uint32_t* records) {
  FollowUpTo(*index, false);
  Request q('u');
  if (const int r = q.Word(*index).Half(*count).Send()) {
    *count = 0;
    return r;
  }
  const uint32_t frames = std::min<uint32_t>(*count, uint32_t(std::max(0, q.ReplyLength() - 1)) / kFrameBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* f = q.Reply() + 1 + i * kFrameBytes;
    uint32_t* r = records + i * PQDI_TRACE_FRAME_WORDS;
    uint32_t kind = (f[1] ? 5 : 0) | (f[2] ? 2 : 0);
    r[PQDI_FRAME_ADDRESS] = Be32(f + 3) & kzframe::GetMaxAddress();
    r[PQDI_FRAME_VALID] = 1;
    r[PQDI_FRAME_DATA] = Be32(f + 7);
    r[PQDI_FRAME_LOST] = uint32_t(int32_t(int8_t(f[12])));
    r[9] = uint32_t(int32_t(int8_t(f[0])));
    PutByte(&r[10], 2, f[11]);
    if (kind & 1) {
      MergeFetch(r[PQDI_FRAME_ADDRESS], &kind, &r[PQDI_FRAME_CODE]);
      r[PQDI_FRAME_BRANCH_TO] = r[PQDI_FRAME_ADDRESS];
    }
    r[PQDI_FRAME_CONTENT] = kind;
  }
  *count = uint16_t(frames);
  T().nextFrame = int64_t(*index) + frames;
  return 0;
}

int TraceReadSummary(uint32_t start, uint16_t* count, uint32_t* records) {
  FollowUpTo(start & 0xFFFF, true);
  Request q('u');
  if (const int r = q.Word(start & 0xFFFF).Half(*count).Send()) {
    *count = 0;
    return r;
  }
  const uint32_t entries = std::min<uint32_t>(*count, uint32_t(std::max(0, q.ReplyLength() - 3)) / kSummaryBytes);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = q.Reply() + 3 + i * kSummaryBytes;
    uint32_t* r = records + i * PQDI_TRACE_SUMMARY_WORDS;
    const uint8_t b = e[1];
    uint32_t kind = (b & 3) == 3 ? 5 : 2;
    r[PQDI_SUMMARY_VALID] = 1;
    r[9] = uint32_t(int32_t(int8_t(e[0])));
    r[PQDI_SUMMARY_ADDRESS] = Be32(e + 2) & kzframe::GetMaxAddress();
    if (kind == 5) {
      const uint32_t blockStart = Be32(e + 6);
      r[PQDI_SUMMARY_BRANCH_TO] = blockStart;
      r[PQDI_SUMMARY_COUNT] = Be16(e + 10);
      PutHalf(&r[16], 2, Be16(e + 10));
      MergeFetch(r[PQDI_SUMMARY_ADDRESS], &kind, &r[PQDI_SUMMARY_CODE]);
      if (blockStart == 0xFFFFFFFFu) kind = 8;
    } else {
      r[PQDI_SUMMARY_DATA] = Be32(e + 6);
      r[PQDI_SUMMARY_ACCESS] = b & 0x10 ? 4 : 0;
      r[PQDI_SUMMARY_SIZE] = b & 3;
      PutHalf(&r[16], 0, Be16(e + 10));
    }
    r[PQDI_SUMMARY_CONTENT] = kind;
  }
  *count = uint16_t(entries);
  T().nextFrame = int64_t(start & 0xFFFF) + entries;
  return 0;
}

int TraceSearch(const uint32_t* c, uint32_t* result, uint32_t maximum) {
  const uint32_t last = c[2];
  const uint8_t condition = uint8_t(c[13]), second = uint8_t(c[13] >> 8), third = uint8_t(c[13] >> 16);
  result[0] = result[1] = 0;
  uint32_t start = c[0];
  bool beyond = start > last;  // the next start lies past the last frame
  uint8_t more = 0;
  while (!beyond) {
    const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(start) + kWindow, last));
    Request q('v');
    q.Word(start).Word(end).Byte(condition).Word(c[3]).Word(c[6]).Word(c[8]).Word(c[11]);
    q.Byte(Chip12() == 100 ? uint8_t(third >> 4) : second).Byte(third & 0x0F);
    if (const int r = q.Send()) return r;
    const uint32_t hits = q.ReplyByte(1);
    more = q.ReplyByte(2);
    if (hits > 0) {
      const uint32_t kept = std::min(hits, maximum);
      for (uint32_t i = 0; i < kept; ++i) result[2 + i] = q.ReplyWord(int32_t(3 + 4 * i));
      result[1] = kept;
      if (kept) beyond = result[1 + kept] >= last;
      break;
    }
    beyond = end >= last;
    if (beyond) break;
    start = end + 1;
    if (kzframe::HostProgressCheckAbort()) break;
  }
  result[0] = more == 0 && beyond ? 1 : 0;
  return 0;
}

}  // namespace kzemu::qe7310
