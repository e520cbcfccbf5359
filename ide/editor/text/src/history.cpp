// Bounded byte stacks of replacement records for undo and redo.
#include "kzedtext/history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "bytes.h"
#include "kzedtext/util.h"

namespace kzedtext {

using detail::get32;
using detail::put32;

void EditRecord::Swap() {
  std::swap(replace_start, select_start);
  std::swap(replace_end, select_end);
  std::swap(old_text, new_text);
}

namespace {

// The buffer starts small and grows on use up to twice the capacity: a
// large limit is a limit, not an allocation.
constexpr size_t kInitialBuffer = 64 * 1024;
size_t initial_size(uint32_t capacity) { return std::min(2 * size_t(capacity) + 8, kInitialBuffer); }

}  // namespace

HistoryStack::HistoryStack(uint32_t capacity) : capacity_(capacity), buf_(initial_size(capacity)) {}

void HistoryStack::Clear() {
  head_ = tail_ = 0;
  offsets_.clear();
  old_sizes_.clear();
  put32(buf_.data(), 0);
}

bool HistoryStack::make_room(uint32_t length, bool* dropped, size_t keep) {
  bool drop = false;
  while (offsets_.size() > keep && uint64_t(used()) + length + 4 > capacity_) {
    offsets_.pop_front();
    old_sizes_.pop_front();
    head_ = offsets_.empty() ? tail_ : offsets_.front();
    drop = true;
  }
  if (dropped) *dropped = drop;
  if (offsets_.empty()) head_ = tail_ = 0;
  if (size_t(tail_) + length + 4 <= buf_.size()) return true;
  const size_t need = size_t(used()) + length + 4;
  const size_t most = 2 * size_t(capacity_) + 8;
  if (buf_.size() < most && 2 * need > buf_.size()) {
    // Grow (doubling, up to twice the capacity); the used bytes move to
    // the front of the new buffer.
    std::vector<uint8_t> n;
    try {
      n.resize(std::min(most, std::max(2 * need, 2 * buf_.size())));
    } catch (const std::bad_alloc&) {
      return false;
    }
    std::memcpy(n.data(), buf_.data() + head_, used() + 4);
    buf_ = std::move(n);
  } else {
    // Compact: the used bytes move to the front.
    std::memmove(buf_.data(), buf_.data() + head_, used());
  }
  for (uint32_t& o : offsets_) o -= head_;
  tail_ -= head_;
  head_ = 0;
  return true;
}

void HistoryStack::write(const EditRecord& r) {
  uint8_t* p = buf_.data() + tail_;
  put32(p, r.length());
  put32(p + 4, r.replace_start);
  put32(p + 8, r.replace_end);
  put32(p + 12, r.select_start);
  put32(p + 16, r.select_end);
  p += 20;
  if (!r.old_text.empty()) std::memcpy(p, r.old_text.data(), r.old_text.size());
  p += r.old_text.size();
  *p++ = 0;
  if (!r.new_text.empty()) std::memcpy(p, r.new_text.data(), r.new_text.size());
  p += r.new_text.size();
  *p++ = 0;
  offsets_.push_back(tail_);
  old_sizes_.push_back(static_cast<uint32_t>(r.old_text.size()));
  tail_ += r.length();
  put32(buf_.data() + tail_, 0);
}

bool HistoryStack::Push(const EditRecord& r, bool* dropped) {
  if (dropped) *dropped = false;
  const uint64_t len = 22 + uint64_t(r.old_text.size()) + r.new_text.size();
  if (len + 4 > capacity_) return false;
  if (!make_room(static_cast<uint32_t>(len), dropped, 0)) return false;
  write(r);
  return true;
}

bool HistoryStack::Top(EditRecord* r) const {
  if (offsets_.empty()) return false;
  const uint8_t* p = buf_.data() + offsets_.back();
  const uint32_t len = get32(p);
  r->replace_start = get32(p + 4);
  r->replace_end = get32(p + 8);
  r->select_start = get32(p + 12);
  r->select_end = get32(p + 16);
  const char* s = reinterpret_cast<const char*>(p + 20);
  const size_t texts = len - 20;
  // The texts may hold NUL bytes: their sizes come from the record's
  // length and the old text's size kept beside it.
  const size_t old_len = old_sizes_.back();
  r->old_text.assign(s, old_len);
  r->new_text.assign(s + old_len + 1, texts - old_len - 2);
  return true;
}

void HistoryStack::Pop() {
  if (offsets_.empty()) return;
  tail_ = offsets_.back();
  offsets_.pop_back();
  old_sizes_.pop_back();
  if (offsets_.empty()) head_ = tail_ = 0;
  put32(buf_.data() + tail_, 0);
}

bool HistoryStack::Merge(int mode, std::string_view bytes, bool* dropped) {
  if (dropped) *dropped = false;
  if (offsets_.empty() || mode < kMergeInserted || mode > kMergeDeletedBackward) return false;
  if (mode != kMergeDeletedBackward) return grow_top(mode, bytes, dropped);
  EditRecord r;
  if (!Top(&r) || mode < kMergeInserted || mode > kMergeDeletedBackward) return false;
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  switch (mode) {
    case kMergeInserted:
      r.new_text.append(bytes);
      r.select_end = r.select_start + static_cast<uint32_t>(r.new_text.size());
      break;
    case kMergeDeletedForward:
      if (!r.new_text.empty()) return false;
      r.old_text.append(bytes);
      r.replace_end += n;
      r.select_start = r.select_end = r.replace_start;
      break;
    case kMergeDeletedBackward:
      if (!r.new_text.empty() || r.replace_start < n) return false;
      r.old_text.insert(0, bytes);
      r.replace_start -= n;
      r.select_start = r.select_end = r.replace_start;
      break;
  }
  if (uint64_t(r.length()) + 4 > capacity_) return false;  // the record itself would go
  Pop();
  return Push(r, dropped);
}

// Typing and forward deletion grow the newest record where it lies: the
// bytes go at its end (inserted) or at the end of its old text (deleted,
// whose new text is empty), so a character costs the same at any length.
bool HistoryStack::grow_top(int mode, std::string_view bytes, bool* dropped) {
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  const uint32_t len = get32(buf_.data() + offsets_.back());
  if (uint64_t(len) + n + 4 > capacity_) return false;  // the record itself would go
  const uint32_t old_size = old_sizes_.back();
  if (mode == kMergeDeletedForward && len - 22 - old_size != 0) return false;  // a new text: no deletion record
  if (!make_room(n, dropped, 1)) return false;
  uint8_t* rec = buf_.data() + offsets_.back();
  uint8_t* at = buf_.data() + tail_ - (mode == kMergeInserted ? 1 : 2);
  if (n) std::memcpy(at, bytes.data(), n);
  at[n] = 0;
  if (mode == kMergeDeletedForward) {
    at[n + 1] = 0;
    old_sizes_.back() += n;
    put32(rec + 8, get32(rec + 8) + n);
    put32(rec + 12, get32(rec + 4));
    put32(rec + 16, get32(rec + 4));
  } else {
    const uint32_t new_size = len + n - 22 - old_size;
    put32(rec + 16, get32(rec + 12) + new_size);
  }
  put32(rec, len + n);
  tail_ += n;
  put32(buf_.data() + tail_, 0);
  return true;
}

void HistoryStack::Resize(uint32_t capacity, bool* dropped) {
  if (dropped) *dropped = false;
  if (capacity == capacity_) return;
  const std::string old = Bytes();
  const size_t most = 2 * size_t(capacity) + 8;
  std::vector<uint8_t> buf(std::max(initial_size(capacity), std::min(most, old.size())), 0);
  const uint32_t kept =
      HistoryCopy(reinterpret_cast<const uint8_t*>(old.data()), buf.data(), capacity, dropped);
  capacity_ = capacity;
  buf_ = std::move(buf);
  head_ = 0;
  tail_ = kept;
  offsets_.clear();
  for (uint32_t off = 0; off < kept; off += get32(buf_.data() + off)) offsets_.push_back(off);
  // The kept records are the newest ones.
  old_sizes_.erase(old_sizes_.begin(), old_sizes_.end() - static_cast<std::ptrdiff_t>(offsets_.size()));
}

std::string HistoryStack::Bytes() const {
  return std::string(reinterpret_cast<const char*>(buf_.data() + head_), used() + 4);
}

}  // namespace kzedtext
