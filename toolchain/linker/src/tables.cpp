// Sorted name indexes, the absolute-list tables, the file-name list, the
// name comparisons and the opening of the list-phase files.
#include <algorithm>
#include <cstring>

#include "kzlink/state.h"
#include "kzlink/tables.h"
#include "kztool/tooluse.h"
#include "paths.h"

namespace kzlink {

namespace detail {
void report_no_memory() { link_report(936); }
void report_table_full(const char* table) { link_report(9076, table); }
}  // namespace detail

// ---- Sorted index -----------------------------------------------------------------

bool SortedIndex::find(const char* name, IndexPosition& pos) const {
  pos = {};
  if (blocks_.empty()) return false;
  // The last block whose first name is not above name.
  uint32_t lo = 0, hi = static_cast<uint32_t>(blocks_.size());
  while (hi - lo > 1) {
    uint32_t mid = (lo + hi) / 2;
    if (name_compare(name, blocks_[mid].front().name) < 0)
      hi = mid;
    else
      lo = mid;
  }
  // Equal names may end the block before; the first of them is wanted.
  while (lo > 0 && name_compare(name, blocks_[lo].front().name) == 0 &&
         name_compare(name, blocks_[lo - 1].back().name) == 0)
    --lo;
  const std::vector<Item>& b = blocks_[lo];
  auto it = std::lower_bound(b.begin(), b.end(), name,
                             [](const Item& e, const char* n) { return name_compare(e.name, n) < 0; });
  pos.block = lo;
  pos.slot = static_cast<uint32_t>(it - b.begin());
  if (it != b.end()) return name_compare(it->name, name) == 0;
  // The place is behind this block: the start of the next one.
  if (lo + 1 < blocks_.size()) {
    pos.block = lo + 1;
    pos.slot = 0;
    return name_compare(blocks_[lo + 1].front().name, name) == 0;
  }
  return false;
}

void SortedIndex::insert(const IndexPosition& pos, void* entry, const char* name) {
  if (blocks_.empty()) blocks_.emplace_back();
  IndexPosition at = pos;
  if (at.block >= blocks_.size()) at = {static_cast<uint32_t>(blocks_.size() - 1), 0};
  std::vector<Item>& b = blocks_[at.block];
  at.slot = std::min<uint32_t>(at.slot, static_cast<uint32_t>(b.size()));
  b.insert(b.begin() + at.slot, Item{entry, name});
  ++count_;
  if (b.size() > block_size_) {  // split a full block in two halves
    std::vector<Item> upper(b.begin() + static_cast<long>(b.size() / 2), b.end());
    b.resize(b.size() / 2);
    blocks_.insert(blocks_.begin() + at.block + 1, std::move(upper));
  }
}

void* SortedIndex::at(const IndexPosition& pos) const {
  if (pos.block >= blocks_.size() || pos.slot >= blocks_[pos.block].size()) return nullptr;
  return blocks_[pos.block][pos.slot].entry;
}

const char* SortedIndex::name_at(const IndexPosition& pos) const {
  if (pos.block >= blocks_.size() || pos.slot >= blocks_[pos.block].size()) return nullptr;
  return blocks_[pos.block][pos.slot].name;
}

bool SortedIndex::next(IndexPosition& pos) const {
  if (pos.block >= blocks_.size()) return false;
  if (++pos.slot < blocks_[pos.block].size()) return true;
  pos.slot = 0;
  return ++pos.block < blocks_.size();
}

void SortedIndex::clear() {
  blocks_.clear();
  count_ = 0;
}

std::vector<void*> SortedIndex::entries() const {
  std::vector<void*> out;
  out.reserve(count_);
  for (const std::vector<Item>& b : blocks_)
    for (const Item& e : b) out.push_back(e.entry);
  return out;
}

// ---- Absolute-list tables -----------------------------------------------------------

int abs_tables_create(AbsListTables& t) {
  if (t.modules.create("Module", 1024, 512) || t.units.create("Unit", 1024, 512) ||
      t.unit_sections.create("Section", 1024, 8192) || t.sections.create("Section", 1024, 8192) ||
      t.symbols.create("Symbol", 2048, 1024))
    return 3;
  t.section_index.clear();
  t.symbol_index.clear();
  return 0;
}

void abs_tables_release(AbsListTables& t) {
  t.modules.release();
  t.units.release();
  t.unit_sections.release();
  t.sections.release();
  t.symbols.release();
  t.section_index.clear();
  t.symbol_index.clear();
  t.symbol_indexing = t.allow_duplicates = false;
}

int section_index_find(const AbsListTables& t, const char* name, uint8_t type, uint32_t link_class,
                       IndexPosition& pos, bool relaxed) {
  if (!t.section_index.find(name, pos)) return -1;
  IndexPosition p = pos;
  do {
    if (name_compare(t.section_index.name_at(p), name) != 0) break;
    const SectionRow* row = static_cast<const SectionRow*>(t.section_index.at(p));
    if (section_row_type(row->attributes) == type && (relaxed || section_row_class(row->attributes) == link_class)) {
      pos = p;
      return 0;
    }
  } while (t.section_index.next(p));
  return 1;
}

int section_table_append(AbsListTables& t, const SectionRow& row, bool relaxed, uint32_t* number) {
  IndexPosition pos;
  if (t.section_index.find(row.name, pos)) {
    // A name that is there already is refused, whatever its type or class;
    // the absolute list matches sections by name.
    (void)relaxed;
    link_report(9054, row.name);
    link_report(999, "601");
    return 3;
  }
  uint32_t n;
  if (t.sections.append(row, &n)) return 3;
  t.section_index.insert(pos, t.sections.row(n), t.sections.row(n)->name);
  if (number) *number = n;
  return 0;
}

bool symbol_index_find(const AbsListTables& t, const char* name, IndexPosition& pos) {
  return t.symbol_index.find(name, pos);
}

int symbol_table_append(AbsListTables& t, const SymbolRow& row, uint32_t* number) {
  IndexPosition pos;
  bool present = false;
  if (t.symbol_indexing) {
    present = t.symbol_index.find(row.name, pos);
    if (present && !t.allow_duplicates) {
      link_report(999, "602", g_link.output_name.c_str());
      return 3;
    }
  }
  uint32_t n;
  if (t.symbols.append(row, &n)) return 3;
  if (t.symbol_indexing) t.symbol_index.insert(pos, t.symbols.row(n), t.symbols.row(n)->name);
  if (number) *number = n;
  return 0;
}

// ---- File-name list ------------------------------------------------------------------

int NameList::append_plain(std::string_view name) {
  const char* copy = g_link.strings.copy_string(name);
  if (!copy) return 1;
  try {
    names_.push_back(copy);
  } catch (...) {
    link_report(936);
    return 1;
  }
  return 0;
}

int NameList::add(const char* name) {
  if (!has_wildcard(name)) return append_plain(name);
  // The expansion comes back sorted by the case-insensitive name order.
  std::vector<std::string> found;
  if (kztool::tool_expand_wildcards(g_link.msg, name, found)) return 1;
  if (found.empty()) {
    link_report(9047, name);
    return 0;
  }
  for (const std::string& f : found)
    if (append_plain(f)) return 1;
  return 0;
}

const char* NameList::get(uint32_t n) const {
  if (n >= names_.size()) {
    link_report(999, "703");
    return nullptr;
  }
  return names_[n];
}

void NameList::sort(uint32_t first, uint32_t last) {
  if (first >= names_.size() || last < first) return;
  last = std::min<uint32_t>(last, size() - 1);
  std::sort(names_.begin() + first, names_.begin() + last + 1,
            [](const char* a, const char* b) { return name_compare_nocase(a, b) < 0; });
}

// ---- Comparisons ---------------------------------------------------------------------

namespace {

int fold(char c, bool nocase) {
  if (nocase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return static_cast<signed char>(c);
}

int compare(const char* a, const char* b, bool nocase) {
  size_t i = 0;
  for (; a[i]; ++i) {
    int x = fold(a[i], nocase), y = fold(b[i], nocase);
    if (x != y) return x - y;
  }
  return b[i] ? -1 : 0;
}

int compare_n(const char* a, const char* b, size_t n, bool nocase) {
  for (size_t i = 0; i < n; ++i) {
    if (!a[i] || !b[i]) return a[i] ? 1 : (b[i] ? -1 : 0);
    int x = fold(a[i], nocase), y = fold(b[i], nocase);
    if (x != y) return x - y;
  }
  return 0;
}

}  // namespace

int name_compare(const char* a, const char* b) { return compare(a, b, false); }
int name_compare_nocase(const char* a, const char* b) { return compare(a, b, true); }
int name_compare_n(const char* a, const char* b, size_t n) { return compare_n(a, b, n, false); }
int name_compare_n_nocase(const char* a, const char* b, size_t n) { return compare_n(a, b, n, true); }

// ---- List-phase files ----------------------------------------------------------------

int open_map_file(kzsys::OutputFile& out, std::string& name, const char* ext) {
  if (name.empty()) name = with_extension(g_link.output_name, ext);
  if (!out.open(name, false)) {
    link_report(9015, name.c_str());
    return 3;
  }
  g_link.open_outputs.push_back(&out);
  return 0;
}

void close_map_file(kzsys::OutputFile& out) {
  std::vector<kzsys::OutputFile*>& open = g_link.open_outputs;
  open.erase(std::remove(open.begin(), open.end(), &out), open.end());
  if (out.is_open() && !out.commit()) link_report(114, out.target().c_str());
}

int open_load_module_for_lists(std::FILE*& stream) {
  if (stream) {
    std::fclose(stream);
    stream = nullptr;
  }
  const kzsys::OutputFile* lm = g_link.load_module.get();
  if (lm && lm->fp()) std::fflush(lm->fp());
  if (lm && !lm->temp_path().empty()) stream = std::fopen(lm->temp_path().c_str(), "rb");
  if (!stream) {
    link_report(9015, g_link.output_name.c_str());
    return 3;
  }
  return 0;
}

}  // namespace kzlink
