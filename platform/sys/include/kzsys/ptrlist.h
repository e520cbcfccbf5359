// PtrList: a doubly linked list of pointers that does not own them, with
// stable node positions (null = none), so that an object can keep its own
// position and be removed without a search. StringHashTable: buckets of such
// lists indexed by a case-folded name hash (code page 932 aware: the second
// byte of a double-byte character is never folded).
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kzsys/text.h"

namespace kzsys {

template <class T>
class PtrList {
 public:
  struct Node {
    T* value;
    Node* prev;
    Node* next;
  };
  using Pos = Node*;

  PtrList() = default;
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;
  ~PtrList() { drop_blocks(); }

  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  Pos GetHeadPosition() const { return head_; }
  Pos GetTailPosition() const { return tail_; }
  T* GetHead() const { return head_ ? head_->value : nullptr; }
  T* GetTail() const { return tail_ ? tail_->value : nullptr; }
  static T* GetAt(Pos p) { return p ? p->value : nullptr; }
  static void SetAt(Pos p, T* v) {
    if (p) p->value = v;
  }
  // The value at p; p moves to the next node (null after the last).
  static T* GetNext(Pos& p) {
    if (!p) return nullptr;
    T* v = p->value;
    p = p->next;
    return v;
  }
  static T* GetPrev(Pos& p) {
    if (!p) return nullptr;
    T* v = p->value;
    p = p->prev;
    return v;
  }
  Pos AddTail(T* v) { return link(make(v, tail_, nullptr)); }
  Pos AddHead(T* v) { return link(make(v, nullptr, head_)); }
  // Null p appends at the tail (InsertAfter) or head (InsertBefore).
  Pos InsertAfter(Pos p, T* v) { return p ? link(make(v, p, p->next)) : AddTail(v); }
  Pos InsertBefore(Pos p, T* v) { return p ? link(make(v, p->prev, p)) : AddHead(v); }
  T* RemoveAt(Pos p) {
    if (!p) return nullptr;
    (p->prev ? p->prev->next : head_) = p->next;
    (p->next ? p->next->prev : tail_) = p->prev;
    T* v = p->value;
    p->next = free_;
    free_ = p;
    --count_;
    return v;
  }
  void RemoveAll() {
    drop_blocks();
    head_ = tail_ = nullptr;
    count_ = 0;
  }
  Pos Find(const T* v) const {
    for (Pos p = head_; p; p = p->next)
      if (p->value == v) return p;
    return nullptr;
  }
  Pos FindIndex(int i) const {
    Pos p = head_;
    while (p && i-- > 0) p = p->next;
    return i < 0 ? p : nullptr;
  }

 private:
  Pos link(Node* n) {
    (n->prev ? n->prev->next : head_) = n;
    (n->next ? n->next->prev : tail_) = n;
    ++count_;
    return n;
  }
  // Nodes come from blocks of the list's own (twice as many nodes as the
  // last, up to 256), so that a long list is not one allocation per
  // entry; a removed node waits for the next entry. The first node of a
  // block only links the blocks.
  Node* make(T* v, Node* prev, Node* next) {
    if (!free_) grow();
    Node* n = free_;
    free_ = n->next;
    *n = Node{v, prev, next};
    return n;
  }
  void grow() {
    block_ = block_ ? std::min(block_ * 2, 256) : 1;
    Node* b = new Node[static_cast<size_t>(block_) + 1];
    b[0].next = blocks_;
    blocks_ = b;
    for (int i = block_; i >= 1; --i) {
      b[i].next = free_;
      free_ = &b[i];
    }
  }
  void drop_blocks() {
    while (blocks_) {
      Node* next = blocks_[0].next;
      delete[] blocks_;
      blocks_ = next;
    }
    free_ = nullptr;
    block_ = 0;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  Node* free_ = nullptr;
  Node* blocks_ = nullptr;
  int block_ = 0;
};

// The hash of a name: h = h * 33 + c over the case-folded bytes, c taken as
// a signed byte, in unsigned 32-bit arithmetic.
inline uint32_t string_hash(std::string_view name) {
  uint32_t h = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (sjis_is_lead(c) && i + 1 < name.size()) {
      h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
      c = static_cast<unsigned char>(name[++i]);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<unsigned char>(c + ('a' - 'A'));
    }
    h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  }
  return h;
}

template <class T>
class StringHashTable {
 public:
  using Bucket = PtrList<T>;
  using Pos = typename Bucket::Pos;

  int GetBucketCount() const { return static_cast<int>(slots_.size()); }
  // Empties the table and sizes it to n empty slots.
  int SetBucketCount(int n) {
    slots_.clear();
    if (n > 0) slots_.resize(static_cast<size_t>(n));
    return 1;
  }
  int Hash(std::string_view name) const { return IndexOf(string_hash(name)); }
  // The bucket index of a hash that string_hash gave.
  int IndexOf(uint32_t hash) const {
    return slots_.empty() ? 0 : static_cast<int>(hash % static_cast<uint32_t>(slots_.size()));
  }
  // -1 outside the table; 1 with the slot's list; 0 for an empty slot.
  int GetBucket(int index, Bucket*& out) const {
    out = nullptr;
    if (index < 0 || index >= GetBucketCount()) return -1;
    out = slots_[static_cast<size_t>(index)].get();
    return out ? 1 : 0;
  }
  // Appends the entry to the slot's list (made on first use) and gives its
  // position; null outside the table. A null entry empties the slot.
  Pos Insert(int index, T* entry) {
    if (index < 0 || index >= GetBucketCount()) return nullptr;
    auto& slot = slots_[static_cast<size_t>(index)];
    if (!entry) {
      slot.reset();
      return nullptr;
    }
    if (!slot) slot = std::make_unique<Bucket>();
    return slot->AddTail(entry);
  }
  // Removes the entry at its position; an emptied slot loses its list.
  void Remove(int index, Pos p) {
    Bucket* b;
    if (GetBucket(index, b) != 1 || !p) return;
    b->RemoveAt(p);
    if (b->IsEmpty()) slots_[static_cast<size_t>(index)].reset();
  }

 private:
  std::vector<std::unique_ptr<Bucket>> slots_;
};

}  // namespace kzsys
