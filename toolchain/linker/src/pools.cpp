// Record pools, the string pool and the name tree of the linker.
#include <algorithm>
#include <new>
#include <cstdlib>
#include <cstring>

#include "kzlink/tables.h"

namespace kzlink {

// ---- Record pool ------------------------------------------------------------------

struct RecordPool::Block {
  Block* next;
  uint32_t count;  // records handed out from this block
};

namespace {
// Records start after the block header, aligned for any type.
constexpr size_t kHeader = (sizeof(void*) + sizeof(uint32_t) + alignof(std::max_align_t) - 1) /
                           alignof(std::max_align_t) * alignof(std::max_align_t);
}  // namespace

RecordPool::RecordPool(size_t record_size, uint32_t capacity)
    : size_((std::max<size_t>(record_size, 1) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
            alignof(std::max_align_t)),
      capacity_(std::max<uint32_t>(capacity, 1)) {}

RecordPool::~RecordPool() { release(); }

bool RecordPool::preallocate() {
  if (last_) return true;
  Block* b = static_cast<Block*>(std::calloc(1, kHeader + size_ * capacity_));
  if (!b) {
    detail::report_no_memory();
    return false;
  }
  first_ = last_ = b;
  blocks_ = 1;
  return true;
}

void* RecordPool::take() {
  if (!last_ || last_->count == capacity_) {
    Block* b = static_cast<Block*>(std::calloc(1, kHeader + size_ * capacity_));
    if (!b) {
      detail::report_no_memory();
      return nullptr;
    }
    if (last_)
      last_->next = b;
    else
      first_ = b;
    last_ = b;
    ++blocks_;
  }
  unsigned char* records = reinterpret_cast<unsigned char*>(last_) + kHeader;
  return records + size_ * last_->count++;
}

void RecordPool::release() {
  for (Block* b = first_; b;) {
    Block* next = b->next;
    std::free(b);
    b = next;
  }
  first_ = last_ = nullptr;
  blocks_ = 0;
}

// ---- String pool ------------------------------------------------------------------

StringPool::~StringPool() { release(); }

bool StringPool::create() {
  if (!chunks_.empty()) return true;
  return reserve(0) != nullptr;
}

char* StringPool::reserve(size_t need) {
  // The item must leave at least one byte of its chunk free.
  if (fill_ && fill_ + need < end_) {
    char* at = fill_;
    fill_ += need;
    return at;
  }
  bool own_chunk = need >= kChunkSize;
  size_t size = own_chunk ? need : kChunkSize;
  char* chunk = static_cast<char*>(std::calloc(1, size));
  if (!chunk) {
    detail::report_no_memory();
    return nullptr;
  }
  try {
    chunks_.push_back(chunk);
  } catch (...) {
    std::free(chunk);
    detail::report_no_memory();
    return nullptr;
  }
  // An oversized item keeps a chunk to itself; filling goes on where it was.
  if (own_chunk) return chunk;
  fill_ = chunk + need;
  end_ = chunk + size;
  return chunk;
}

char* StringPool::copy_string(std::string_view text) {
  char* at = reserve(text.size() + 1);
  if (at) std::memcpy(at, text.data(), text.size());
  return at;
}

char* StringPool::copy_bytes(const void* bytes, size_t n) {
  char* at = reserve(n + 1);
  if (at && n) std::memcpy(at, bytes, n);
  return at;
}

void StringPool::release() {
  for (char* c : chunks_) std::free(c);
  chunks_.clear();
  fill_ = end_ = nullptr;
}

// ---- Name tree --------------------------------------------------------------------

namespace {

int compare_unsigned(const char* a, const char* b) { return std::strcmp(a, b); }

NameTreeNode* rotate_lower(NameTreeNode* n) {  // n's higher child rises
  NameTreeNode* h = n->higher;
  n->higher = h->lower;
  h->lower = n;
  return h;
}

NameTreeNode* rotate_higher(NameTreeNode* n) {  // n's lower child rises
  NameTreeNode* l = n->lower;
  n->lower = l->higher;
  l->higher = n;
  return l;
}

// Rebalances a node whose balance reached -2 or +2 and returns the subtree's
// new root.
NameTreeNode* rebalance(NameTreeNode* n) {
  if (n->balance == 2) {
    NameTreeNode* h = n->higher;
    if (h->balance >= 0) {  // single rotation
      NameTreeNode* r = rotate_lower(n);
      n->balance = 0;
      r->balance = 0;
      return r;
    }
    NameTreeNode* hl = h->lower;  // double rotation
    n->higher = rotate_higher(h);
    NameTreeNode* r = rotate_lower(n);
    n->balance = hl->balance == 1 ? -1 : 0;
    h->balance = hl->balance == -1 ? 1 : 0;
    r->balance = 0;
    return r;
  }
  NameTreeNode* l = n->lower;
  if (l->balance <= 0) {
    NameTreeNode* r = rotate_higher(n);
    n->balance = 0;
    r->balance = 0;
    return r;
  }
  NameTreeNode* lh = l->higher;
  n->lower = rotate_lower(l);
  NameTreeNode* r = rotate_higher(n);
  n->balance = lh->balance == -1 ? 1 : 0;
  l->balance = lh->balance == 1 ? -1 : 0;
  r->balance = 0;
  return r;
}

}  // namespace

uint32_t NameIndex::hash_of(const char* name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
  return h;
}

void* NameIndex::find(const char* name) const {
  if (slots_.empty()) return nullptr;
  const uint32_t h = hash_of(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].name; i = (i + 1) & mask)
    if (slots_[i].hash == h && std::strcmp(slots_[i].name, name) == 0) return slots_[i].record;
  return nullptr;
}

bool NameIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  try {
    slots_.resize(old.empty() ? 1024 : old.size() * 2);
  } catch (const std::bad_alloc&) {
    slots_.swap(old);
    return false;
  }
  const size_t mask = slots_.size() - 1;
  for (const Slot& o : old) {
    if (!o.name) continue;
    size_t i = o.hash & mask;
    while (slots_[i].name) i = (i + 1) & mask;
    slots_[i] = o;
  }
  return true;
}

bool NameIndex::put(const char* name, void* record) {
  if ((used_ + 1) * 2 > slots_.size() && !grow()) return false;
  const uint32_t h = hash_of(name);
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (; slots_[i].name; i = (i + 1) & mask)
    if (slots_[i].hash == h && std::strcmp(slots_[i].name, name) == 0) return true;
  slots_[i] = Slot{name, record, h};
  ++used_;
  return true;
}

void NameIndex::clear() {
  std::vector<Slot>().swap(slots_);
  used_ = 0;
}

int name_tree_insert(NameTree& tree, RecordPool& node_pool, void* record, const char* name, bool* added) {
  if (added) *added = false;
  if (tree.index.find(name)) return 0;
  // Walk down, remembering the path (an AVL tree of 2^32 nodes is less than
  // 48 deep), then correct the balances upwards.
  NameTreeNode** path[64];
  size_t depth = 0;
  NameTreeNode** link = &tree.root;
  while (*link) {
    int c = compare_unsigned(name, (*link)->name);
    if (c == 0) return 0;
    path[depth++] = link;
    link = c < 0 ? &(*link)->lower : &(*link)->higher;
  }
  NameTreeNode* node = pool_take<NameTreeNode>(node_pool);
  if (!node) return 1;
  if (!tree.index.put(name, node)) return 1;
  node->record = record;
  node->name = name;
  *link = node;
  ++tree.count;
  if (added) *added = true;

  NameTreeNode* child = node;
  while (depth > 0) {
    NameTreeNode** at = path[--depth];
    NameTreeNode* n = *at;
    n->balance = static_cast<int8_t>(n->balance + (n->lower == child ? -1 : 1));
    if (n->balance == 0) break;  // height unchanged
    if (n->balance == 2 || n->balance == -2) {
      *at = rebalance(n);
      break;  // an insertion needs at most one rebalancing
    }
    child = n;
  }
  return 0;
}

NameTreeNode* name_tree_find(const NameTree& tree, const char* name) {
  return static_cast<NameTreeNode*>(tree.index.find(name));
}

int name_tree_height(const NameTreeNode* node) {
  if (!node) return 0;
  return 1 + std::max(name_tree_height(node->lower), name_tree_height(node->higher));
}

}  // namespace kzlink
