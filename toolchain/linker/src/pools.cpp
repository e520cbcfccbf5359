// Record pools, the string pool and the name tree of the linker.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kzlink/link.h"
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

char* StringPool::reserve_chunk(size_t need) {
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

// The first 8 bytes of a name as a big-endian number, zero after its end:
// two names' prefixes compare as the names do, unless they are equal.
uint64_t name_prefix(const char* name) {
  uint64_t v = 0;
  int i = 0;
  for (; i < 8 && name[i]; ++i) v = v << 8 | static_cast<uint8_t>(name[i]);
  return i == 0 ? 0 : v << (8 * (8 - i));
}

// compare_unsigned with the prefix of a, looking at the names only when the
// prefixes are equal: equal prefixes with an end in them are equal names.
int compare_node(const char* a, uint64_t a_prefix, const NameTreeNode* n) {
  if (a_prefix != n->prefix) return a_prefix < n->prefix ? -1 : 1;
  if ((a_prefix & 0xFF) == 0) return 0;
  return compare_unsigned(a + 8, n->name + 8);
}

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

uint32_t name_key(const char* name) { return name_tree_key_of(symbol_hash(name)); }

NameTreeNode* indexed(const NameTree& tree, const char* name, uint32_t hash) {
  if (tree.index.empty()) return nullptr;
  const size_t mask = tree.index.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const NameTree::Slot& s = tree.index[i];
    if (!s.node) return nullptr;
    if (s.hash == hash && std::strcmp(s.node->name, name) == 0) return s.node;
  }
}

void place(std::vector<NameTree::Slot>& index, NameTreeNode* node, uint32_t hash) {
  const size_t mask = index.size() - 1;
  size_t i = hash & mask;
  while (index[i].node) i = (i + 1) & mask;
  index[i] = {hash, node};
}

// Enters a node that is not in the index yet (tree.count does not count it
// yet), growing the index first when it would be more than half full.
void index_node(NameTree& tree, NameTreeNode* node, uint32_t hash) {
  if ((static_cast<size_t>(tree.count) + 1) * 2 > tree.index.size()) {
    std::vector<NameTree::Slot> grown(std::max<size_t>(64, tree.index.size() * 2), NameTree::Slot{0, nullptr});
    for (const NameTree::Slot& s : tree.index)
      if (s.node) place(grown, s.node, s.hash);
    tree.index.swap(grown);
  }
  place(tree.index, node, hash);
}

}  // namespace

int name_tree_insert(NameTree& tree, RecordPool& node_pool, void* record, const char* name, bool* added) {
  if (added) *added = false;
  const uint32_t hash = name_key(name);
  if (indexed(tree, name, hash)) return 0;
  // Walk down, remembering the path, then correct the balances upwards. The
  // height of a balanced tree stays below 1.45 log2(count + 2).
  NameTreeNode** path[96];
  size_t depth = 0;
  NameTreeNode** link = &tree.root;
  const uint64_t prefix = name_prefix(name);
  while (*link) {
    path[depth++] = link;
    link = compare_node(name, prefix, *link) < 0 ? &(*link)->lower : &(*link)->higher;
  }
  NameTreeNode* node = pool_take<NameTreeNode>(node_pool);
  if (!node) return 1;
  index_node(tree, node, hash);
  node->record = record;
  node->name = name;
  node->prefix = prefix;
  *link = node;
  ++tree.count;
  if (added) *added = true;

  NameTreeNode* child = node;
  while (depth) {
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

int name_tree_index(NameTree& tree, RecordPool& node_pool, void* record, const char* name, bool* added) {
  return name_tree_index(tree, node_pool, record, name, name_key(name), added);
}

int name_tree_index(NameTree& tree, RecordPool& node_pool, void* record, const char* name, uint32_t hash,
                    bool* added) {
  if (added) *added = false;
  if (indexed(tree, name, hash)) return 0;
  NameTreeNode* node = pool_take<NameTreeNode>(node_pool);
  if (!node) return 1;
  index_node(tree, node, hash);
  node->record = record;
  node->name = name;
  ++tree.count;
  if (added) *added = true;
  return 0;
}

NameTreeNode* name_tree_find(const NameTree& tree, const char* name) {
  return indexed(tree, name, name_key(name));
}

NameTreeNode* name_tree_find(const NameTree& tree, const char* name, uint32_t key) {
  return indexed(tree, name, key);
}

int name_tree_height(const NameTreeNode* node) {
  if (!node) return 0;
  return 1 + std::max(name_tree_height(node->lower), name_tree_height(node->higher));
}

}  // namespace kzlink
