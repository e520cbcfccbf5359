// The assembler's own debug information (-g on a plain source): a debug
// start and unit record, one debug symbol per symbol that was defined while
// debugging output was on, and the line table of the machine instructions
// that the object output's text walk collected. The public and local
// symbols written here are the entries of the module's symbol index.
#include "obj_debug.h"

#include "kvomf/omf.h"
#include "kzasm/cpu_options.h"
#include "kzasm/sections.h"
#include "kzasm/symtab.h"
#include "kzasm/text.h"

namespace kzasm {

namespace {

// Basic type 0 with the generation-2 mark: the assembler's symbols carry
// no type of their own.
constexpr uint32_t kNoType = 0x80000000u;

struct Lines {
  bool wanted = false;   // -g on a plain source
  bool debug_on = true;  // .DEBUG state at the statement being walked
  std::vector<OmfLineEntry> entries;
  std::vector<OmfLineGroup> groups;
};
Lines g_lines;

uint8_t unit_language() { return g_cpu.tool_tag.rfind("CP", 0) == 0 ? 1 : 0; }

}  // namespace

void OBJlines_start(bool wanted) {
  g_lines = Lines{};
  g_lines.wanted = wanted;
}

void OBJlines_debug(bool on) { g_lines.debug_on = on; }

bool OBJlines_collecting() { return g_lines.wanted && g_lines.debug_on; }

void OBJlines_add(uint32_t file, uint32_t line, uint32_t section, uint32_t address) {
  if (!g_lines.wanted || !g_lines.debug_on) return;
  // A new group whenever the file changes from one instruction to the next.
  if (g_lines.groups.empty() || g_lines.groups.back().file != file) g_lines.groups.push_back({file, 0});
  ++g_lines.groups.back().count;
  OmfLineEntry e{};
  e.file = file;
  e.line = line;
  e.section = section;
  e.offset = address;
  g_lines.entries.push_back(e);
}

void OBJlines_release() { g_lines = Lines{}; }

void OBJwrite_own_debug(std::FILE* f, std::vector<ObjIndexEntry>& index, void (*check)(int)) {
  check(omf_write_record_b0(f));
  check(omf_write_record_b2(f, 0, 0));
  for (AsmSymbol* s = SYMfirst(); s; s = SYMnext()) {
    if (!(s->flags & kSymFlagDebug)) continue;
    const std::string name = TXTstr(s->name);
    OmfDebugSymbol sym{};
    sym.type = kNoType;
    sym.name = name.c_str();
    OmfDebugLocation loc{};
    OmfDebugKind3 abs{};
    uint8_t bytes[4] = {};
    uint8_t sub_kind = 0;
    if (s->kind == kSymImport && (s->flags & kSymFlagImport)) {
      sym.kind = OMF_DSYM_LABEL;
      loc.storage = sub_kind = 3;
      loc.name2 = name.c_str();
      sym.location = &loc;
    } else if (s->kind == kSymAbsLabel || s->kind == kSymLabel) {
      sym.kind = OMF_DSYM_LABEL;
      loc.storage = sub_kind = (s->flags & kSymFlagExport) ? 2 : 4;
      loc.section = s->section ? s->section->number : 0;
      loc.value = SYMsection_offset(s);
      if (sub_kind == 2) loc.name2 = name.c_str();
      sym.location = &loc;
    } else if (s->kind == kSymAbsolute) {
      sym.kind = OMF_DSYM_KIND3;
      abs.byte = sub_kind = (s->flags & kSymFlagExport) ? 2 : 4;
      const bool is_signed = s->extra != 0;
      abs.sub_kind = is_signed ? 2 : 3;
      const uint32_t n = value_size(s->value, is_signed);
      for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(s->value >> (8 * (n - 1 - i)));
      abs.count = static_cast<uint8_t>(n);
      abs.bytes = bytes;
      sym.kind3 = &abs;
    } else {
      continue;
    }
    check(omf_write_debug_info(f, &sym));
    if ((sub_kind == 2 || sub_kind == 4) && !name.empty()) {
      uint32_t offset = 0;
      check(omf_intern_name(name.c_str(), &offset));
      index.push_back({name, static_cast<uint8_t>(sub_kind == 2 ? 1 : 2), unit_language()});
    }
  }
  if (!g_lines.entries.empty()) {
    OmfLineTable t{};
    t.count = static_cast<uint32_t>(g_lines.entries.size());
    t.group_count = static_cast<uint32_t>(g_lines.groups.size());
    t.entries = g_lines.entries.data();
    t.groups = g_lines.groups.data();
    check(omf_write_record_d8(f, &t));
  }
  OBJlines_release();
}

}  // namespace kzasm
