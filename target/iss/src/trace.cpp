// The execution trace ring of the simulator.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kz_trace.h"

namespace kz::iss {

// Records executed instructions or source lines in a ring of kRecords entries. SetControl drives
// the state, SwitchOn allocates the buffer on first use, and RecordSlow fills the entry at
// writePos. Read and Search number the entries from the oldest one kept, so index 0 moves on once
// the ring is full.
Trace::~Trace() { std::free(buffer_); }

void Trace::Init() {
  state = kInitial;
  count = writePos = oldest = 0;
  std::free(buffer_);
  buffer_ = nullptr;
}

// An existing buffer and its records are kept, so tracing resumes behind them.
bool Trace::SwitchOn(uint32_t pc) {
  if (!buffer_) {
    buffer_ = failAllocation ? nullptr
                             : static_cast<uint32_t*>(std::calloc(kRecords * kWords, sizeof(uint32_t)));
    if (!buffer_) {
      state = kStopped;
      return false;
    }
  }
  lastPc_ = pc;
  if (findLine) {
    uint32_t line = 0;
    std::string file;
    if (findLine(pc, &line, &file) == 1) lastFile_ = file;
  }
  // Makes the first line seen after switching on count as new, even if it equals the last one
  // recorded.
  haveLine_ = false;
  state = kTracing;
  return true;
}

int Trace::SetControl(uint32_t c, uint32_t pc) {
  switch (c) {
    case 0: return SwitchOn(pc) ? 0 : -1;
    case 1:
      if (state != kInitial) Init();
      return 0;
    case 2:
      if (state == kStopped) return SwitchOn(pc) ? 0 : -1;
      return 0;
    case 3:
      if (state == kTracing) state = kStopped;
      return 0;
    default: return 0;
  }
}

// Empties the ring but keeps the buffer and state, unlike Init, which frees the buffer.
void Trace::Clear() {
  if (state == kInitial) return;
  count = writePos = oldest = 0;
  if (buffer_) std::memset(buffer_, 0, kRecords * kWords * sizeof(uint32_t));
}

uint32_t Trace::RecordSlow(uint32_t pc, const uint16_t* words, uint32_t length) {
  if (!buffer_) return 0;
  uint32_t* rec = buffer_ + writePos * kWords;
  if (mode == 2) {
    lastPc_ = pc;
    uint32_t line = 0;
    std::string file;
    if (!findLine || findLine(pc, &line, &file) != 1) return 0;
    // In mode 2 an entry is made only when the line or file changes, so several instructions of
    // one line share one entry.
    if (haveLine_ && line == lastLine_ && file == lastFile_) return 0;
    haveLine_ = true;
    lastLine_ = line;
    lastFile_ = file;
    std::memset(rec, 0, kWords * sizeof(uint32_t));
    rec[0] = pc;
  } else {
    std::memset(rec, 0, kWords * sizeof(uint32_t));
    rec[0] = pc;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(rec + 5);
    for (uint32_t i = 0; i < length / 2 && i < 3; ++i) {
      // Stored high byte first: the word 0x1234 becomes 0x12, 0x34. At most three words are kept.
      bytes[2 * i] = uint8_t(words[i] >> 8);
      bytes[2 * i + 1] = uint8_t(words[i]);
    }
  }
  ++writePos;
  uint32_t result = 0;
  if ((writePos == 1000 || writePos == 1001) && bufferFullMode == 1) result = 912;
  if (writePos == kRecords) writePos = 0;
  if (count < kRecords) ++count;
  // In a full ring the next entry to be overwritten is also the oldest.
  oldest = count < kRecords ? 0 : writePos;
  return result;
}

// Copies at most *n entries and sets *n to the number delivered, which is 0 when index is not
// below count.
void Trace::Read(uint32_t index, uint32_t* n, uint32_t* out) const {
  uint32_t want = *n;
  uint32_t avail = index < count ? count - index : 0;
  uint32_t copy = std::min(want, avail);
  for (uint32_t i = 0; i < copy; ++i) {
    const uint32_t* rec = buffer_ + ((oldest + index + i) % kRecords) * kWords;
    uint32_t* o = out + i * kWords;
    o[0] = rec[0];
    o[1] = rec[1];
    o[2] = rec[2];
    o[7] = rec[7];
    o[11] = rec[11];
    o[12] = rec[12];
    std::memcpy(o + 5, rec + 5, 7);
    o[4] = 0;
    o[8] = o[9] = 0;
    reinterpret_cast<uint8_t*>(o + 10)[0] = 0;
    reinterpret_cast<uint8_t*>(o + 10)[1] = 1;
    o[14] = 1;
    o[15] = 0;
    o[16] = o[17] = 0;
    o[18] = 255;
    o[19] = 0;
    if (i == 0) o[3] = 0;
  }
  *n = copy;
}

// Result word 0 is 1 if the search was complete and 0 if more than maximum entries matched; word 1
// is the number of hits and their indexes follow, so result needs maximum + 2 words.
void Trace::Search(const uint32_t* criteria, uint32_t* result, uint32_t maximum) const {
  uint32_t from = criteria[0], to = criteria[2], match = criteria[3], mask = criteria[6];
  if (count == 0 || to > count - 1) to = count ? count - 1 : 0;
  uint32_t hits = 0;
  result[0] = 1;
  if (count) {
    for (uint32_t i = from; i <= to; ++i) {
      const uint32_t* rec = buffer_ + ((oldest + i) % kRecords) * kWords;
      // Only bits set in mask are compared, so a mask of 0 matches every entry.
      if ((rec[0] & mask) != (match & mask)) continue;
      if (hits == maximum) {
        result[0] = 0;
        break;
      }
      result[2 + hits++] = i;
    }
  }
  result[1] = hits;
}

}  // namespace kz::iss
