// The editor's edit history: bounded byte stacks of replacement records
// (undo and redo). A record is packed as u32 length, replace start, replace
// end, select start, select end, old text + NUL, new text + NUL (the texts
// may hold NUL bytes themselves: the stack keeps each old text's size); the stack's
// capacity counts the records and the zero end word. The records sit in a
// buffer that grows on use up to twice the capacity, so that dropping the
// oldest is a move of the start, compacted now and then.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kzedtext {

struct EditRecord {
  uint32_t replace_start = 0, replace_end = 0;
  uint32_t select_start = 0, select_end = 0;
  std::string old_text, new_text;

  uint32_t length() const { return 22 + static_cast<uint32_t>(old_text.size() + new_text.size()); }
  // The record of the opposite edit.
  void Swap();
  bool operator==(const EditRecord&) const = default;
};

// Merge modes of the newest record.
enum : int { kMergeInserted = 1, kMergeDeletedForward = 2, kMergeDeletedBackward = 3 };

class HistoryStack {
 public:
  explicit HistoryStack(uint32_t capacity = 10240);

  uint32_t capacity() const { return capacity_; }
  bool empty() const { return offsets_.empty(); }
  size_t records() const { return offsets_.size(); }
  // Bytes used by the records (without the end word).
  uint32_t used() const { return tail_ - head_; }

  // Pushes a record, dropping the oldest ones as needed; false when it can
  // never fit (length + 4 above the capacity). *dropped tells whether any
  // record was dropped.
  bool Push(const EditRecord& r, bool* dropped);
  bool Top(EditRecord* r) const;
  void Pop();
  void Clear();

  // Grows the newest record by n bytes (modes above); false when the mode
  // does not apply or the record itself would have to be dropped.
  bool Merge(int mode, std::string_view bytes, bool* dropped);

  // New capacity (the caller keeps it at 4 or more): keeps the newest
  // records that fit; *dropped tells whether any was lost.
  void Resize(uint32_t capacity, bool* dropped);

  // The stack as bytes: the records oldest first and the zero end word.
  std::string Bytes() const;

 private:
  // Drops the oldest records (keeping the newest keep) until length more
  // bytes fit; false when the buffer cannot grow.
  bool make_room(uint32_t length, bool* dropped, size_t keep);
  void write(const EditRecord& r);
  bool grow_top(int mode, std::string_view bytes, bool* dropped);

  uint32_t capacity_;
  std::vector<uint8_t> buf_;
  uint32_t head_ = 0, tail_ = 0;  // used bytes [head_, tail_)
  std::deque<uint32_t> offsets_;  // record starts, oldest first
  std::deque<uint32_t> old_sizes_;  // old text size of each record (texts may hold NUL)
};

}  // namespace kzedtext
