// The linker's containers: pools of fixed-size zeroed records that are never
// freed one by one, the string pool, the name tree (AVL), growable row
// tables with sorted name indexes, the file-name list, the name comparisons
// and the demangling buffer. Everything here lives until the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kzsys/files.h"

namespace kzlink {

namespace detail {
// Reports of the containers (936 out of memory, 9076 table full).
void report_no_memory();
void report_table_full(const char* table);
}  // namespace detail

// ---- Record pool ------------------------------------------------------------

// Hands out zeroed records of one size from large blocks; a record keeps its
// address for the whole run. Allocation failure reports 936.
class RecordPool {
 public:
  RecordPool(size_t record_size, uint32_t capacity = 512);
  ~RecordPool();
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // A zeroed record, or null after message 936.
  void* take();
  // Frees every block; the pool can be used again afterwards.
  void release();
  // Makes sure the first block exists (so a later take meets no empty pool).
  bool preallocate();

  size_t record_size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t block_count() const { return blocks_; }

 private:
  struct Block;
  size_t size_;
  uint32_t capacity_;
  uint32_t blocks_ = 0;
  Block* first_ = nullptr;
  Block* last_ = nullptr;
};

// Typed access: records must be plain data (they start as zero bytes).
template <class T>
T* pool_take(RecordPool& pool) {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "pool records are zero-filled plain data");
  return static_cast<T*>(pool.take());
}

// ---- String pool ------------------------------------------------------------

// Copies of name strings, packed into zeroed chunks of kChunkSize bytes. An
// item never spans two chunks; one that is larger than a chunk gets a chunk
// of its own size.
class StringPool {
 public:
  static constexpr size_t kChunkSize = 18432;

  StringPool() = default;
  ~StringPool();
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  // Allocates the first chunk; false after 936.
  bool create();
  // A NUL-terminated copy, or null after 936.
  char* copy_string(std::string_view text) {
    char* at = reserve(text.size() + 1);
    if (at) std::memcpy(at, text.data(), text.size());
    return at;
  }
  // n bytes followed by a 0 byte, or null after 936.
  char* copy_bytes(const void* bytes, size_t n);
  void release();

  size_t chunk_count() const { return chunks_.size(); }
  // Bytes still free in the chunk being filled.
  size_t room() const { return static_cast<size_t>(end_ - fill_); }

 private:
  // The item must leave at least one byte of its chunk free; the chunks are
  // zero-filled, so that a copy is terminated already.
  char* reserve(size_t need) {
    if (fill_ && need < static_cast<size_t>(end_ - fill_)) {
      char* at = fill_;
      fill_ += need;
      return at;
    }
    return reserve_chunk(need);
  }
  char* reserve_chunk(size_t need);
  std::vector<char*> chunks_;
  char* fill_ = nullptr;
  char* end_ = nullptr;
};

// ---- Name tree --------------------------------------------------------------

// A node of the height-balanced name tree: the record it stands for and the
// record's name, by which the tree is ordered (unsigned byte comparison).
struct NameTreeNode {
  void* record;
  const char* name;
  NameTreeNode* lower;
  NameTreeNode* higher;
  uint64_t prefix;  // the name's first 8 bytes, big-endian, zero after its end
  int8_t balance;   // height(higher) - height(lower): -1, 0 or +1
};

// The tree keeps the names in order for the walks; a hash index beside it
// answers the look-ups by name without comparing along a path. The index is
// open-addressed: a power of two of slots, at most half of them used.
struct NameTree {
  struct Slot {
    uint32_t hash;
    NameTreeNode* node;  // null: empty
  };
  NameTreeNode* root = nullptr;
  uint32_t count = 0;
  std::vector<Slot> index;
};

// The key of a name in the hash index: the linker's symbol hash of the name,
// mixed so that its low bits spread over the slots. A caller that has the
// symbol hash already passes name_tree_key_of(hash) to the keyed forms.
inline uint32_t name_tree_key_of(uint32_t symbol_hash) {
  uint32_t h = symbol_hash;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 16);
}

// Inserts record under name unless the name is present already (then the
// tree is unchanged). Nodes come from node_pool. Returns 1 when no node can
// be allocated, else 0; *added tells whether a node was added.
int name_tree_insert(NameTree& tree, RecordPool& node_pool, void* record, const char* name,
                     bool* added = nullptr);
// As name_tree_insert, but the node goes into the hash index only, not into
// the ordered tree: for names that are looked up and never walked.
int name_tree_index(NameTree& tree, RecordPool& node_pool, void* record, const char* name,
                    bool* added = nullptr);
int name_tree_index(NameTree& tree, RecordPool& node_pool, void* record, const char* name, uint32_t key,
                    bool* added);
// The node of name, or null.
NameTreeNode* name_tree_find(const NameTree& tree, const char* name);
NameTreeNode* name_tree_find(const NameTree& tree, const char* name, uint32_t key);
// Height of the tree (0 when empty); for checks of the balance.
int name_tree_height(const NameTreeNode* node);

// Visits the nodes in ascending order of name.
template <class F>
void name_tree_walk(NameTreeNode* node, F&& visit) {
  // Iterative in-order walk with an explicit stack: the depth of an AVL tree
  // is logarithmic, but a walk must not depend on the call stack anyway.
  std::vector<NameTreeNode*> stack;
  while (node || !stack.empty()) {
    while (node) {
      stack.push_back(node);
      node = node->lower;
    }
    node = stack.back();
    stack.pop_back();
    visit(node);
    node = node->higher;
  }
}

// ---- Row tables -------------------------------------------------------------

// A growable array of rows numbered from 0, kept in blocks of a fixed number
// of rows, so that a row never moves. The directory holds at most
// 1 + further_blocks blocks; a table that needs more reports 9076.
template <class Row>
class RowTable {
  static_assert(std::is_trivially_copyable_v<Row>);

 public:
  RowTable() = default;
  ~RowTable() { release(); }
  RowTable(const RowTable&) = delete;
  RowTable& operator=(const RowTable&) = delete;

  // Allocates the first block; 3 after 936.
  int create(const char* name, uint32_t rows_per_block, uint32_t further_blocks);
  // Appends a row; 0, or 3 after 9076 (directory full) or 936.
  int append(const Row& row, uint32_t* number = nullptr);
  // The row, or null beyond the last one.
  Row* row(uint32_t n) const {
    if (n >= count_) return nullptr;
    return &blocks_[n / per_block_][n % per_block_];
  }
  uint32_t size() const { return count_; }
  uint32_t block_count() const { return static_cast<uint32_t>(blocks_.size()); }
  const char* name() const { return name_; }
  void release();

 private:
  bool add_block();
  const char* name_ = "";
  uint32_t per_block_ = 1024;
  uint32_t max_blocks_ = 1;
  uint32_t count_ = 0;
  std::vector<Row*> blocks_;
};

template <class Row>
int RowTable<Row>::create(const char* name, uint32_t rows_per_block, uint32_t further_blocks) {
  release();
  name_ = name;
  per_block_ = rows_per_block;
  max_blocks_ = 1 + further_blocks;
  return add_block() ? 0 : 3;
}

template <class Row>
bool RowTable<Row>::add_block() {
  Row* block = static_cast<Row*>(std::calloc(per_block_, sizeof(Row)));
  if (!block) {
    detail::report_no_memory();
    return false;
  }
  blocks_.push_back(block);
  return true;
}

template <class Row>
int RowTable<Row>::append(const Row& row, uint32_t* number) {
  if (blocks_.empty() || count_ == block_count() * per_block_) {
    if (block_count() >= max_blocks_) {
      detail::report_table_full(name_);
      return 3;
    }
    if (!add_block()) return 3;
  }
  blocks_[count_ / per_block_][count_ % per_block_] = row;
  if (number) *number = count_;
  ++count_;
  return 0;
}

template <class Row>
void RowTable<Row>::release() {
  for (Row* b : blocks_) std::free(b);
  blocks_.clear();
  count_ = 0;
}

// Position in a sorted index: block and slot within it.
struct IndexPosition {
  uint32_t block = 0;
  uint32_t slot = 0;
};

// Row pointers kept in ascending name order (name_compare), in blocks that
// split when they fill, so that an insertion moves at most one block.
class SortedIndex {
 public:
  explicit SortedIndex(uint32_t block_size = 1024) : block_size_(block_size) {}

  // Binary search, first over the blocks by their first name, then inside
  // the block. True with the position of the first equal name, else false
  // with the insertion position.
  bool find(const char* name, IndexPosition& pos) const;
  // Inserts entry (whose name is name) at pos, as returned by find.
  void insert(const IndexPosition& pos, void* entry, const char* name);
  void* at(const IndexPosition& pos) const;
  const char* name_at(const IndexPosition& pos) const;
  // The next position in name order; false at the end.
  bool next(IndexPosition& pos) const;
  uint32_t size() const { return count_; }
  void clear();

  // The entries in name order.
  std::vector<void*> entries() const;

 private:
  struct Item {
    void* entry;
    const char* name;
  };
  uint32_t block_size_;
  uint32_t count_ = 0;
  std::vector<std::vector<Item>> blocks_;
};

// ---- Absolute-list tables ---------------------------------------------------

struct LinkUnit;

struct ModuleRow {
  const char* module_name;
  const char* list_stem;  // null: no list file (".REL" or ".LIB" input)
};

struct UnitRow {
  uint32_t section_count;  // own sections plus ROM-image sections
  uint32_t reserved1;
  const char* module_name;
  const char* list_stem;
  uint32_t reserved2;
  LinkUnit* unit;
};

struct SectionRow {
  uint32_t start;
  uint32_t end;
  uint32_t reserved1;
  uint32_t attributes;  // type in the low byte, 0x1000 relocatable, bits 14-15 link class, top byte W
  uint32_t reserved2;
  const char* name;
};

struct UnitSectionRow {
  int32_t link;         // -1, or the row of the section's ROM image
  uint32_t address;
  int32_t section_row;  // the section row of the same name, type and class
  uint32_t reserved;
};

struct SymbolRow {
  uint16_t kind;
  uint32_t type;
  int32_t unit_section_row;
  uint8_t section_attribute;
  uint8_t basic_size;
  uint32_t value;
  uint32_t initial_value;
  const char* name;
};

// The five tables of the absolute list and the sorted indexes of the section
// and symbol tables.
struct AbsListTables {
  RowTable<ModuleRow> modules;
  RowTable<UnitRow> units;
  RowTable<UnitSectionRow> unit_sections;
  RowTable<SectionRow> sections;
  RowTable<SymbolRow> symbols;
  SortedIndex section_index{1024};
  SortedIndex symbol_index{2048};
  bool symbol_indexing = false;    // turned on for symbols looked up by name
  bool allow_duplicates = false;   // the collector allows a repeated name
};

// Creates the five tables (3 after 936).
int abs_tables_create(AbsListTables& t);
void abs_tables_release(AbsListTables& t);

// Section type and link-attribute class of a section row or a lookup.
inline uint8_t section_row_type(uint32_t attributes) { return static_cast<uint8_t>(attributes & 0xFF); }
inline uint32_t section_row_class(uint32_t attributes) { return (attributes >> 14) & 3; }

// Looks a section up by name, type and link-attribute class (the class is
// not compared with -.sec). 0 with its position when found; 1 when the name
// is there with another type or class (position of that name); -1 when the
// name is absent (insertion position).
int section_index_find(const AbsListTables& t, const char* name, uint8_t type, uint32_t link_class,
                       IndexPosition& pos, bool relaxed);
// Appends a section row and enters it into the index. A name already there
// reports 9054 and then 999 (code 601); result 3.
int section_table_append(AbsListTables& t, const SectionRow& row, bool relaxed,
                         uint32_t* number = nullptr);
// The symbol index: true and the position of the first row of that name.
bool symbol_index_find(const AbsListTables& t, const char* name, IndexPosition& pos);
// Appends a symbol row; while indexing is on it enters the index, refusing a
// name already there (999, code 602, with the output name) unless
// duplicates are allowed. 0 or 3.
int symbol_table_append(AbsListTables& t, const SymbolRow& row, uint32_t* number = nullptr);

// ---- File-name list ---------------------------------------------------------

// Names given to -alsf and -alrf, copied into the string pool.
class NameList {
 public:
  // Adds a name; one with '*' or '?' is expanded (each match added, sorted
  // within this call). Returns 0, or 1 after 936. A pattern that matches no
  // file reports 9047.
  int add(const char* name);
  // The n-th name (from 0); null after 999 (code 703) beyond the end.
  const char* get(uint32_t n) const;
  // Sorts names first..last (inclusive) with name_compare_nocase.
  void sort(uint32_t first, uint32_t last);
  uint32_t size() const { return static_cast<uint32_t>(names_.size()); }
  void clear() { names_.clear(); }
  // Appends one name as it is (used by the wildcard expansion).
  int append_plain(std::string_view name);

 private:
  std::vector<const char*> names_;
};

// ---- Comparisons ------------------------------------------------------------

// Byte comparison over a's characters as signed bytes; when a ends first the
// result is -1 if b goes on, else 0. name_compare_nocase folds a-z to A-Z.
int name_compare(const char* a, const char* b);
int name_compare_nocase(const char* a, const char* b);
// At most n characters; a string that ends first is smaller.
int name_compare_n(const char* a, const char* b, size_t n);
int name_compare_n_nocase(const char* a, const char* b, size_t n);

// ---- Small helpers ----------------------------------------------------------

inline uint32_t read_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
// 0 when the low byte of n is 0, all ones at 32 and above, else the n
// lowest bits.
inline uint32_t low_bits_mask(uint32_t n) {
  n &= 0xFF;
  if (n == 0) return 0;
  if (n >= 32) return 0xFFFFFFFFu;
  return (uint32_t{1} << n) - 1;
}

// ---- Demangling -------------------------------------------------------------

// Turns a mangled C++ name into source form in one shared buffer (see
// demangled_text). Result 0 (text ready), 2 (not a mangled name; leading
// underscores are dropped one by one and tried again), 3 (after 936).
int demangle_name(const char* name);
// The text of the last successful demangle_name.
const char* demangled_text();
// Frees the shared buffer.
void demangle_release();
// The demangled form of a symbol name for messages (with one leading
// underscore removed), or null when demangling is off or that is not a
// mangled name (a plain name decodes to itself).
const char* demangled_form(const char* name);

// ---- Opening the list-phase files --------------------------------------------

// Opens a map file through a temporary file beside it: an empty name slot
// gets the output name with its extension replaced by ext. The file is
// discarded by the abort clean-up until close_map_file completes it. 0, or 3
// after 9015.
int open_map_file(kzsys::OutputFile& out, std::string& name, const char* ext);
// Completes a map file opened by open_map_file (114 when that fails).
void close_map_file(kzsys::OutputFile& out);
// Reopens the temporary load module for reading (closing a module stream
// that is open). 0, or 3 after 9015 with the output name.
int open_load_module_for_lists(std::FILE*& stream);

}  // namespace kzlink
