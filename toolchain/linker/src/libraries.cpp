// Library extraction: wildcard library names, finding a library in the
// search directories, reading its header, symbol index and module
// directory, and taking out the members that define unresolved names, over
// the -el lists, the user list and the default list, until no pass adds
// anything more.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kzlink/options.h"
#include "kztool/tooluse.h"
#include "link_internal.h"
#include "paths.h"

namespace kzlink {

namespace {


uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

// One library while it is open.
struct Library {
  LinkInput* entry = nullptr;  // the -l list entry, if any
  LinkInput file{};            // the open file as an input (path, stream, failed)
  int generation = 2;
  uint32_t module_count = 0;
  uint32_t symbol_count = 0;
  uint32_t index_offset = 0;
  int64_t directory_offset = 0;
  struct IndexEntry {
    uint32_t module;
    std::string name;
  };
  std::vector<IndexEntry> index;  // sorted by name
  std::vector<uint32_t> member_offsets;
  bool directory_read = false;

  ~Library() {
    delete file.stream;
  }
};

bool is_native_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The tried paths of a name, each in double quotes, separated by ", ".
std::string tried_paths(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) {
    if (!out.empty()) out += ", ";
    out += '"' + p + '"';
  }
  return out;
}

// Finds a library by its name: as given when it has a directory part or
// there are no search directories, else in the first directory that has it.
bool locate_library(const char* name, std::string& path) {
  const std::vector<const char*>& dirs = g_link.opt.library_dirs;
  bool as_given = dirs.empty() || std::strpbrk(name, "\\:/") != nullptr;
  if (as_given) {
    path = name;
    if (is_native_file(path)) return true;
    link_report(212, name);
    return false;
  }
  std::vector<std::string> tried;
  for (const char* dir : dirs) {
    std::string p = join_path(dir, name);
    if (is_native_file(p)) {
      path = p;
      return true;
    }
    tried.push_back(p);
  }
  std::string text = tried_paths(tried);
  if (text.size() > 1023) text.resize(1023);
  link_report(212, text.c_str());
  return false;
}

// Header and symbol index. False after 138, 117 or 115.
bool read_library_header(Library& lib) {
  LinkInput& in = lib.file;
  omf_set_generation(0);
  RecordInHand rec;
  if (read_record(in, rec)) return false;
  const uint8_t* b = rec.body;
  if (rec.type != 0xE0 || rec.length < 1) {
    link_report(138, in.path);
    return false;
  }
  if (b[0] == 0xFF)
    lib.generation = 1;
  else if (b[0] == 0 || b[0] == 1)
    lib.generation = 2;
  else {
    link_report(138, in.path);
    return false;
  }
  uint32_t fixed = lib.generation == 1 ? 29 + 9 : 29 + 16;
  if (rec.length < fixed) {
    link_report(138, in.path);
    return false;
  }
  std::string tag;
  if (lib.generation == 1) {
    lib.module_count = be16(b + 29);
    lib.symbol_count = be16(b + 31);
    lib.index_offset = read_be32(b + 33);
    uint32_t n = b[37];
    if (rec.length < fixed + n) {
      link_report(138, in.path);
      return false;
    }
    tag.assign(reinterpret_cast<const char*>(b + 38), n);
  } else {
    lib.module_count = read_be32(b + 29);
    lib.symbol_count = read_be32(b + 33);
    lib.index_offset = read_be32(b + 37);
    uint32_t n = read_be32(b + 41);
    if (n > rec.length - fixed) {
      link_report(138, in.path);
      return false;
    }
    tag.assign(reinterpret_cast<const char*>(b + 45), n);
  }
  if (lib.generation == 1 && tag != "U_VA20") {
    link_report(117, in.path);
    return false;
  }
  omf_set_generation(lib.generation);
  // The module directory follows the header at the next multiple of 16: the
  // header's length grows with its CPU text.
  int64_t header_end = rec.offset + 1 + 2 + rec.length + 1;
  lib.directory_offset = (header_end + 15) / 16 * 16;

  if (lib.symbol_count == 0) return true;
  if (!in.stream->seek(lib.index_offset)) {
    link_report(115, in.path);
    return false;
  }
  int want = lib.generation == 1 ? 0x64 : 0xE4;
  while (lib.index.size() < lib.symbol_count) {
    if (read_record(in, rec)) return false;
    if (rec.type != want) {
      link_report(138, in.path);
      return false;
    }
    uint32_t at = 0;
    while (at < rec.length && lib.index.size() < lib.symbol_count) {
      const uint8_t* p = rec.body + at;
      uint32_t left = rec.length - at;
      uint32_t number, n, head;
      if (lib.generation == 1) {
        if (left < 3) break;
        number = be16(p);
        n = p[2];
        head = 3;
      } else {
        if (left < 8) break;
        number = read_be32(p);
        n = read_be32(p + 4);
        head = 8;
      }
      if (n > left - head) break;
      lib.index.push_back({number, std::string(reinterpret_cast<const char*>(p + head), n)});
      at += head + n;
    }
    if (at < rec.length && lib.index.size() < lib.symbol_count) {
      link_report(138, in.path);
      return false;
    }
    if (at == 0) {  // a record without a whole entry would never end the loop
      link_report(138, in.path);
      return false;
    }
  }
  std::stable_sort(lib.index.begin(), lib.index.end(), [](const Library::IndexEntry& a, const Library::IndexEntry& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  return true;
}

// Opens a library and reads its header and index. One that cannot be
// found or read is reported once and skipped from then on.
bool open_library(Library& lib, const char* name, LinkInput* entry) {
  std::vector<std::string>& bad = data().bad_libraries;
  if (std::find(bad.begin(), bad.end(), name) != bad.end()) return false;
  std::string path;
  bool ok = locate_library(name, path);
  if (ok) {
    lib.entry = entry;
    lib.file.path = pooled(path.c_str());
    lib.file.stream = g_link.images.open(lib.file.path);
    if (!lib.file.stream) link_report(212, name);
    ok = lib.file.stream && read_library_header(lib);
  }
  if (!ok) bad.push_back(name);
  return ok;
}

// The member that defines name, or -1.
int64_t index_lookup(const Library& lib, const char* name) {
  auto less = [](const std::string& a, const char* b) {
    return std::strcmp(a.c_str(), b) < 0;  // strcmp compares as unsigned bytes
  };
  auto it = std::lower_bound(lib.index.begin(), lib.index.end(), name,
                             [&](const Library::IndexEntry& e, const char* n) { return less(e.name, n); });
  if (it == lib.index.end() || it->name != name) return -1;
  return it->module;
}

// The file offsets of the members, from the module directory.
bool read_directory(Library& lib) {
  if (lib.directory_read) return true;
  LinkInput& in = lib.file;
  if (!in.stream->seek(lib.directory_offset)) {
    link_report(115, in.path);
    return false;
  }
  int want = lib.generation == 1 ? 0x62 : 0xE2;
  uint32_t fixed = lib.generation == 1 ? 22 : 23;
  uint32_t offset_at = lib.generation == 1 ? 14 : 15;
  RecordInHand rec;
  while (lib.member_offsets.size() < lib.module_count) {
    if (read_record(in, rec)) return false;
    if (rec.type != want || rec.length == 0) {
      link_report(138, in.path);
      return false;
    }
    uint32_t at = 0;
    while (at < rec.length) {
      const uint8_t* p = rec.body + at;
      uint32_t left = rec.length - at;
      uint32_t head = fixed + (lib.generation == 1 ? 3 : 8);
      if (left < head) break;
      uint32_t n = lib.generation == 1 ? p[fixed + 2] : read_be32(p + fixed + 4);
      if (n > left - head) break;
      lib.member_offsets.push_back(read_be32(p + offset_at));
      at += head + n;
    }
    if (at < rec.length) {
      link_report(138, in.path);
      return false;
    }
  }
  lib.directory_read = true;
  return true;
}

bool already_extracted(const char* path, uint32_t number) {
  for (const auto& [p, n] : data().extracted)
    if (n == number && std::strcmp(p, path) == 0) return true;
  return false;
}

// Takes member number out of the library: a new input at the end of the
// list, read in its library form. Returns the references it bound.
uint64_t extract_member(Library& lib, uint32_t number) {
  if (already_extracted(lib.file.path, number)) return 0;
  if (!read_directory(lib)) return 0;
  if (number >= lib.member_offsets.size()) {
    link_report(138, lib.file.path);
    return 0;
  }
  data().extracted.emplace_back(lib.file.path, number);
  if (!lib.file.stream->seek(lib.member_offsets[number])) {
    link_report(115, lib.file.path);
    return 0;
  }
  LinkInput* in = pool_take<LinkInput>(g_link.input_pool);
  if (!in) return 0;
  in->path = lib.file.path;
  in->origin = kOriginLibrary;
  g_link.inputs.append(in);
  if (lib.entry) lib.entry->used = 1;

  uint64_t before = read_tally().refs_bound;
  in->stream = lib.file.stream;
  int r = read_module(*in, true);
  in->stream = nullptr;
  if (r > 1) in->failed = 1;
  // The library's index and directory are read in their own generation.
  omf_set_generation(lib.generation);
  return read_tally().refs_bound - before;
}

// The unresolved references, in name order (a copy: extraction adds to
// the list).
std::vector<LinkSymbol*> pending_references() { return pending_in_name_order(); }

// Walks the unresolved names and takes out every member that defines one,
// again while a walk binds something.
void scan_library(const char* name, LinkInput* entry) {
  Library lib;
  if (!open_library(lib, name, entry)) return;
  for (;;) {
    link_check_interrupt();
    uint64_t bound = 0;
    for (LinkSymbol* ref : pending_references()) {
      if (!symbol_unresolved(ref)) continue;
      int64_t member = index_lookup(lib, ref->name);
      if (member >= 0) bound += extract_member(lib, static_cast<uint32_t>(member));
    }
    if (bound == 0) break;
  }
}

}  // namespace

void expand_library_wildcards() {
  LinkInputList& list = g_link.libraries;
  const std::vector<const char*>& dirs = g_link.opt.library_dirs;
  LinkInputList out;
  auto listed = [&](const std::string& name) {
    for (LinkInput* l = out.head; l; l = l->next)
      if (name == l->path) return true;
    for (LinkInput* l = list.head; l; l = l->next)
      if (!has_wildcard(l->path) && name == l->path) return true;
    return false;
  };
  auto add = [&](const std::string& name) {
    LinkInput* in = pool_take<LinkInput>(g_link.input_pool);
    if (!in || !(in->path = pooled(name.c_str()))) return;
    in->origin = kOriginLibrary;
    out.append(in);
  };
  for (LinkInput* l = list.head; l;) {
    LinkInput* next = l->next;
    if (!has_wildcard(l->path)) {
      out.append(l);
      l = next;
      continue;
    }
    std::vector<std::string> patterns;
    if (dirs.empty())
      patterns.push_back(l->path);
    else
      for (const char* d : dirs) patterns.push_back(join_path(d, l->path));
    bool any = false;
    for (const std::string& pattern : patterns) {
      std::vector<std::string> found;
      if (kztool::tool_expand_wildcards(g_link.msg, pattern, found)) continue;
      for (std::string& f : found) {
        any = true;
        std::string name = with_default_extension(f, ".lib");
        if (!listed(name)) add(name);
      }
    }
    if (!any) link_report(9047, dirs.empty() ? l->path : tried_paths(patterns).c_str());
    l = next;
  }
  list = out;
}

uint32_t scan_library_list(bool default_list) {
  uint64_t before = read_tally().refs_bound;
  if (default_list) {
    // The list may grow while members are read.
    for (size_t i = 0; i < g_link.default_libraries.size() && count_unresolved() != 0; ++i)
      scan_library(g_link.default_libraries[i], nullptr);
  } else {
    for (LinkInput* l = g_link.libraries.head; l && count_unresolved() != 0; l = l->next) scan_library(l->path, l);
  }
  count_unresolved();
  return static_cast<uint32_t>(read_tally().refs_bound - before);
}

void scan_extract_lists() {
  for (const ExtractListOption& el : g_link.opt.extract_lists) {
    if (count_unresolved() == 0) break;
    link_check_interrupt();
    Library lib;
    if (!open_library(lib, el.library, nullptr)) continue;
    LinkInput* last = nullptr;
    for (const char* sym : el.symbols) {
      LinkSymbol* ref = find_pending(sym);
      if (!ref || !symbol_unresolved(ref)) continue;
      int64_t member = index_lookup(lib, sym);
      if (member < 0) continue;
      LinkInput* tail = g_link.inputs.tail;
      extract_member(lib, static_cast<uint32_t>(member));
      if (g_link.inputs.tail != tail) last = g_link.inputs.tail;
    }
    // What the members taken out refer to comes from the same library.
    if (last && !last->failed) {
      for (LinkInput* in = last; in; in = in->next) {
        if (in->failed || !in->module || in->module->units.empty()) continue;
        std::vector<LinkSymbol*> refs = in->module->units.front().refs;
        for (LinkSymbol* ref : refs) {
          LinkSymbol* pending = find_pending(ref->name);
          if (!pending || !symbol_unresolved(pending)) continue;
          int64_t member = index_lookup(lib, ref->name);
          if (member >= 0) extract_member(lib, static_cast<uint32_t>(member));
        }
      }
    }
    count_unresolved();
  }
}

void library_phase() {
  bool lib_options = g_link.libraries.head || !g_link.opt.extract_lists.empty();
  if (g_link.relocatable()) {
    if (lib_options) link_report(220, g_link.mode_name());
    return;
  }
  if (count_unresolved() == 0 || (g_link.mode_setting & kModeNoLibrarySearch)) return;
  add_library_directories_from_environment();
  expand_library_wildcards();
  for (;;) {
    uint64_t names_before = read_tally().names_added;
    if (!g_link.opt.extract_lists.empty()) scan_extract_lists();
    while (count_unresolved() != 0 && scan_library_list(false) != 0) {
    }
    if (!(g_link.mode_setting & kModeNoDefaultLibraries))
      while (count_unresolved() != 0 && scan_library_list(true) != 0) {
      }
    if (read_tally().names_added == names_before) break;
  }
}

}  // namespace kzlink
