// omfdump: prints a KV-OMF file record by record as stable text (offset,
// type, size on file, decoded fields with names resolved, or the body in
// hex for types without a decoder). A test aid for the object-format tools.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dump_util.h"
#include "kvomf/omf.h"

bool dump_debug_record(std::FILE* out, int type, const void* decoded);

namespace {

struct TypeName {
  int code;
  const char* name;
};

// Every code of the format; generation-1 codes are below 0x80.
constexpr TypeName kTypes[] = {
    {0x80, "file header (generation 1)"}, {0x81, "file header"}, {0x82, "name area"},
    {0x84, "module header"}, {0x04, "module header"}, {0x85, "name list"}, {0x05, "name list"},
    {0x86, "named value list"}, {0x06, "named value list"}, {0x87, "named value data"},
    {0x07, "named value data"}, {0x90, "unit header"}, {0x10, "unit header"},
    {0x92, "section definition"}, {0x12, "section definition"}, {0x94, "external references"},
    {0x14, "external references"}, {0x96, "external definitions"}, {0x16, "external definitions"},
    {0x97, "global symbols"}, {0xA0, "section selector"}, {0x20, "section selector"},
    {0xA2, "text"}, {0x22, "text"}, {0xA4, "fixups"}, {0x24, "fixups"},
    {0xB0, "debug start"}, {0x30, "debug start"}, {0xB1, "debug index"}, {0xB2, "debug unit"},
    {0x32, "debug unit"}, {0xB3, "debug-name area"}, {0xB4, "debug symbol"}, {0x34, "debug symbol"},
    {0xC1, "debug access"}, {0xC2, "debug basic type"}, {0x42, "debug basic type"},
    {0xC3, "debug member type"}, {0x43, "debug member type"}, {0xC4, "debug inheritance"},
    {0xC5, "debug using"}, {0xC6, "debug array"}, {0x46, "debug array"},
    {0xC7, "debug member pointer"}, {0xC8, "debug pointer"}, {0x48, "debug pointer"},
    {0xC9, "debug reference"}, {0xCA, "debug type qualifier"}, {0x4A, "debug type qualifier"},
    {0xCC, "debug include"}, {0xCD, "debug define"}, {0xCE, "debug access declaration"},
    {0xCF, "debug friend"}, {0xD0, "debug function parameters"}, {0x50, "debug function parameters"},
    {0xD2, "debug configuration"}, {0x52, "debug configuration"}, {0xD4, "debug function"},
    {0x54, "debug function"}, {0xD8, "debug line table"}, {0x58, "debug line table"},
    {0xE0, "library header"}, {0x60, "library header"}, {0xE2, "library directory"},
    {0x62, "library directory"}, {0xE4, "library symbol index"}, {0x64, "library symbol index"},
    {0xF0, "note"}, {0x70, "note"}, {0xFF, "end of module"}, {0x7F, "end of module"},
};

const char* type_name(int code) {
  for (const TypeName& t : kTypes)
    if (t.code == code) return t.name;
  return nullptr;
}

// Types this library reads no further than their frame.
bool raw_type(int code) {
  switch (code) {
    case 0x87: case 0x07: case 0xE0: case 0x60: case 0xE2: case 0x62: case 0xE4: case 0x64:
      return true;
    default:
      return false;
  }
}

const char* const kSectionTypes[] = {"CODE", "DATA", "STACK", "CONST", "IO", "DIR", "DIRC"};
const char* const kLinks[] = {"public", "common", "no-link"};

void print_area(std::FILE* out, const uint8_t* bytes, uint32_t size) {
  std::fprintf(out, "  size %u\n", size);
  uint32_t start = 0;
  for (uint32_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) continue;
    std::fprintf(out, "  @%u ", start);
    dump_quoted(out, reinterpret_cast<const char*>(bytes + start));
    std::fputc('\n', out);
    start = i + 1;
  }
  if (start < size) {
    std::fprintf(out, "  @%u unterminated:", start);
    dump_hex_inline(out, bytes + start, size - start);
    std::fputc('\n', out);
  }
}

void print_module(std::FILE* out, const OmfModuleHeader* h) {
  std::fprintf(out, "  kind %u sub-kind %u stamp ", h->kind, h->sub_kind);
  dump_quoted(out, h->stamp);
  std::fprintf(out, " units %u\n", h->unit_count);
  std::fprintf(out, "  version bytes ");
  dump_hex_inline(out, h->version_bytes, 4);
  std::fputc('\n', out);
  if (h->info_present) {
    if (h->info_name) {
      std::fputs("  info name ", out);
      dump_quoted(out, h->info_name);
      std::fprintf(out, " byte %u\n", h->info_byte);
    } else {
      std::fputs("  info ", out);
      dump_hex_inline(out, h->info, 5);
      std::fputc('\n', out);
    }
  }
  std::fprintf(out, "  parameters %u bank-mode %u width %u bits %u %u bank-shift %u byte-order %u %u %u\n",
               h->param1, h->bank_mode, h->address_width, h->address_bits, h->param5, h->bank_shift,
               h->byte_order, h->param8, h->param9);
  if (h->entry_flag == 1) {
    std::fprintf(out, "  entry unit %u section %u offset 0x%08X\n", h->entry_unit, h->entry_section,
                 h->entry_offset);
  } else {
    std::fprintf(out, "  entry none (flag %u)\n", h->entry_flag);
  }
  std::fprintf(out, "  further %u module ", h->further);
  dump_quoted(out, h->module_name);
  std::fputs(" cpu ", out);
  dump_quoted(out, h->cpu_name);
  std::fprintf(out, "\n  format %u level %u revision %u\n", h->format_version, h->level, h->revision);
}

void print_unit(std::FILE* out, const OmfUnitHeader* u) {
  std::fprintf(out, "  kind %u sections %u external-refs %u external-defs %u\n", u->kind, u->section_count,
               u->extref_count, u->extdef_count);
  std::fputs("  unit ", out);
  dump_quoted(out, u->unit_name);
  std::fputs(" tool ", out);
  dump_quoted(out, u->tool_tag);
  std::fputs(" stamp ", out);
  dump_quoted(out, u->stamp);
  std::fprintf(out, "\n  byte %u flag %u value %u bytes ", u->byte35, u->flag, u->value7);
  dump_hex_inline(out, u->bytes5, 5);
  std::fprintf(out, "\n  files %u\n", u->name_count);
  for (uint32_t i = 0; i < u->name_count; ++i) {
    std::fprintf(out, "  [%u] ", i);
    dump_quoted(out, u->names[i]);
    std::fputc('\n', out);
  }
}

void print_section(std::FILE* out, const OmfSectionDef* s, bool bank_mode) {
  std::fprintf(out, "  kind %u", s->kind);
  if (bank_mode) std::fprintf(out, " bank 0x%08X", s->bank);
  std::fprintf(out, " address 0x%08X", s->address);
  if (bank_mode) std::fprintf(out, " full 0x%08X", s->full_address);
  std::fprintf(out, " open-size %u size 0x%08X align %u\n", s->open_size, s->size, s->alignment);
  if (s->type < 7) std::fprintf(out, "  type %s", kSectionTypes[s->type]);
  else std::fprintf(out, "  type %u", s->type);
  if (s->link < 3) std::fprintf(out, " link %s", kLinks[s->link]);
  else std::fprintf(out, " link %u", s->link);
  std::fprintf(out, " read %u write %u execute %u init %u name ", s->read, s->write, s->execute, s->init);
  dump_quoted(out, s->name);
  std::fputc('\n', out);
}

void print_extdefs(std::FILE* out, const OmfExtDefList* l) {
  std::fprintf(out, "  count %u\n", l->count);
  for (uint32_t i = 0; i < l->count; ++i) {
    const OmfExtDef& e = l->entries[i];
    std::fprintf(out, "  [%u] kind %u", i, e.kind);
    if (e.kind <= 2 || e.kind == 4) std::fprintf(out, " section %u", e.section);
    if (e.kind <= 2 || e.kind == 4 || e.kind == 5) std::fprintf(out, " value 0x%08X", e.value);
    if (e.kind >= 3 && e.kind <= 5) {
      std::fprintf(out, " byte %u bytes %u", e.byte, e.length);
      if (e.length) {
        std::fputs(" (", out);
        dump_hex_inline(out, e.bytes, e.length);
        std::fputc(')', out);
      }
    }
    std::fputs(" name ", out);
    dump_quoted(out, e.name);
    std::fputc('\n', out);
  }
}

// Postfix fixup expression as tokens; index operands are idx bytes wide.
void print_expression(std::FILE* out, const uint8_t* x, uint32_t n, int idx) {
  static const char* const ops[] = {"add", "sub", "mul", "div", "rem", "neg", "lnot", "not", "shl", "shr", "eq",
                                    "ne",  "and", "or",  "xor", "land", "lor", "lt",  "le",  "gt",  "ge"};
  uint32_t i = 0;
  auto need = [&](uint32_t k) { return n - i >= k; };
  auto index = [&]() {
    uint32_t v = 0;
    for (int k = 0; k < idx; ++k) v = (v << 8) | x[i++];
    return v;
  };
  std::fputs("    expr", out);
  while (i < n) {
    uint8_t c = x[i++];
    if (c == 0x00 || c == 0x02 || c == 0x04 || c == 0x05) {
      if (!need(static_cast<uint32_t>(idx))) break;
      const char* what = c == 0x00 ? "section" : c == 0x02 ? "extref" : c == 0x04 ? "out-size" : "out-addr";
      std::fprintf(out, " %s(%u)", what, index());
    } else if (c == 0x01) {
      std::fputs(" field-addr", out);
    } else if (c == 0x03) {
      if (!need(2)) break;
      uint8_t sign = x[i], len = x[i + 1];
      i += 2;
      if (!need(len)) break;
      std::fprintf(out, " const(%d)", omf_fixup_constant(sign, len, x + i));
      i += len;
    } else if (c >= 0x06 && c <= 0x09) {
      static const char* const cur[] = {"cur-size", "cur-addr", "group-size", "group-addr"};
      std::fprintf(out, " %s", cur[c - 0x06]);
    } else if (c == 0x0A) {
      if (!need(1)) break;
      uint8_t a = x[i++];
      if (!need(a)) break;
      std::fputs(" bit-addr(", out);
      dump_hex_inline(out, x + i, a);
      i += a;
      if (!need(1)) break;
      uint8_t b = x[i++];
      if (!need(b)) break;
      std::fputs("; ", out);
      dump_hex_inline(out, x + i, b);
      std::fputc(')', out);
      i += b;
    } else if (c >= 0x20 && c <= 0x34) {
      std::fprintf(out, " %s", ops[c - 0x20]);
    } else if (c == 0x40 || c == 0x41) {
      if (!need(1)) break;
      std::fprintf(out, " %s(%u)", c == 0x40 ? "high" : "low", x[i++]);
    } else if (c >= 0x50 && c <= 0x54) {
      static const char* const sel[] = {"value", "bit-number", "byte1", "byte0", "byte0"};
      std::fprintf(out, " %s", sel[c - 0x50]);
    } else if (c == 0xFF) {
      std::fputs(" end", out);
    } else {
      std::fprintf(out, " undefined(0x%02X)", c);
    }
  }
  if (i < n || (i > n)) std::fputs(" <cut>", out);
  std::fputc('\n', out);
}

void print_fixups(std::FILE* out, const OmfFixupRecord* r, int idx) {
  std::fprintf(out, "  count %u\n", r->count);
  uint32_t i = 0;
  for (const OmfFixup* e = r->entries; e; e = e->next, ++i) {
    std::fprintf(out, "  [%u] address 0x%08X flags %u %u check %u line %u terms", i, e->address, e->flag3, e->flag2,
                 e->check_mode, e->line);
    for (const OmfFixupTerm* t = e->terms; t; t = t->next) std::fprintf(out, " (%u,%u)", t->offset, t->width);
    std::fputc('\n', out);
    std::fprintf(out, "    bytes %u:", e->expr_length);
    if (e->expr_length) std::fputc(' ', out);
    dump_hex_inline(out, e->expr, e->expr_length);
    std::fputc('\n', out);
    print_expression(out, e->expr, e->expr_length, idx);
  }
}

// Prints a decoded record of the core types; false for any other type.
bool print_core(std::FILE* out, int type, const void* rec, int idx) {
  switch (type) {
    case 0x80: case 0x81: {
      auto* h = static_cast<const OmfFileHeader*>(rec);
      std::fprintf(out, "  version %u level %u revision %u producer ", h->version, h->level, h->revision);
      dump_hex_inline(out, h->producer, 6);
      std::fputc('\n', out);
      return true;
    }
    case 0x82: {
      auto* a = static_cast<const OmfNameArea*>(rec);
      print_area(out, a->bytes, a->size);
      return true;
    }
    case 0xB3: {
      auto* a = static_cast<const OmfDebugNameArea*>(rec);
      print_area(out, a->bytes, a->size);
      return true;
    }
    case 0x84: case 0x04: print_module(out, static_cast<const OmfModuleHeader*>(rec)); return true;
    case 0x85: case 0x05: {
      auto* l = static_cast<const OmfNameList*>(rec);
      std::fprintf(out, "  count %u\n", l->count);
      for (uint32_t i = 0; i < l->count; ++i) {
        std::fprintf(out, "  [%u] ", i);
        dump_quoted(out, l->names[i]);
        std::fputc('\n', out);
      }
      return true;
    }
    case 0x86: case 0x06: {
      auto* l = static_cast<const OmfNamedValueList*>(rec);
      std::fputs("  name ", out);
      dump_quoted(out, l->name);
      std::fprintf(out, " flag %u value 0x%08X count %u\n", l->flag, l->value, l->count);
      for (uint32_t i = 0; i < l->count; ++i)
        std::fprintf(out, "  [%u] 0x%08X 0x%08X\n", i, l->pairs[i].first, l->pairs[i].second);
      return true;
    }
    case 0x90: case 0x10: print_unit(out, static_cast<const OmfUnitHeader*>(rec)); return true;
    case 0x92: case 0x12:
      print_section(out, static_cast<const OmfSectionDef*>(rec), omf_get_bank_mode() == 1);
      return true;
    case 0x94: case 0x14: {
      auto* l = static_cast<const OmfExtRefList*>(rec);
      std::fprintf(out, "  count %u\n", l->count);
      for (uint32_t i = 0; i < l->count; ++i) {
        std::fprintf(out, "  [%u] kind 0x%02X name ", i, l->entries[i].kind);
        dump_quoted(out, l->entries[i].name);
        std::fputc('\n', out);
      }
      return true;
    }
    case 0x96: case 0x16: print_extdefs(out, static_cast<const OmfExtDefList*>(rec)); return true;
    case 0x97: {
      auto* l = static_cast<const OmfGlobalSymbolList*>(rec);
      std::fprintf(out, "  count %u\n", l->count);
      for (uint32_t i = 0; i < l->count; ++i) {
        std::fprintf(out, "  [%u] scope %u language %u name ", i, l->entries[i].scope, l->entries[i].language);
        dump_quoted(out, l->entries[i].name);
        std::fputc('\n', out);
      }
      return true;
    }
    case 0xA0: case 0x20: {
      auto* s = static_cast<const OmfSectionSelector*>(rec);
      std::fprintf(out, "  unit %u section %u source %u\n", s->unit, s->section, s->source);
      return true;
    }
    case 0xA2: case 0x22: {
      auto* t = static_cast<const OmfTextRecord*>(rec);
      std::fprintf(out, "  address 0x%08X count %u\n", t->address, t->count);
      dump_hex_lines(out, t->bytes, t->count, "    ");
      return true;
    }
    case 0xA4: case 0x24: print_fixups(out, static_cast<const OmfFixupRecord*>(rec), idx); return true;
    default:
      return false;
  }
}

const char* read_reason(int rc, std::FILE* f) {
  switch (rc) {
    case OMF_ERR_CHECKSUM: return "checksum mismatch";
    case OMF_ERR_READ: return "read error";
    case OMF_ERR_MALFORMED:
      return std::feof(f) ? "end of file inside a record" : "malformed record frame";
    case OMF_ERR_MEMORY: return "out of memory";
    default: return "cannot read record";
  }
}

const char* decode_reason(int rc) {
  switch (rc) {
    case OMF_ERR_GENERAL: return "name offset does not resolve";
    case OMF_ERR_DEBUG_NAME: return "debug-name offset outside its area";
    case OMF_ERR_MALFORMED: return "malformed record body";
    case OMF_ERR_MEMORY: return "out of memory";
    default: return "cannot decode record";
  }
}

int fail(const char* path, const char* reason, int type, long long offset) {
  std::fflush(stdout);
  if (type >= 0) std::fprintf(stderr, "omfdump: %s: %s (type 0x%02X) at offset %lld\n", path, reason, type, offset);
  else std::fprintf(stderr, "omfdump: %s: %s at offset %lld\n", path, reason, offset);
  return 1;
}

// An object carries its debug-name area after the debug records that use it.
// At a module header, look ahead to the module's end for that area and make
// it current, so the debug records print with their names; the file is then
// positioned where it was. Returns the decoded area or null.
void* preload_debug_names(std::FILE* f) {
  long long start = static_cast<long long>(ftello(f));
  void* area = nullptr;
  for (;;) {
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    if (omf_read_record(f, &body, &type, &length) != OMF_OK) break;
    if (type == 0xFF || type == 0x7F || type == 0x84 || type == 0x04) break;
    if (type == 0xB3) {
      if (omf_parse_record(type, body, length, &area) != OMF_OK) area = nullptr;
      break;
    }
  }
  std::clearerr(f);
  fseeko(f, static_cast<off_t>(start), SEEK_SET);
  return area;
}

// Dumps the whole file; returns the exit status.
int dump_file(const char* path, std::FILE* f, std::FILE* out) {
  omf_init(4, 0, 0, 0);
  void* name_area = nullptr;  // kept so that later names resolve
  void* debug_area = nullptr;
  int status = 0;
  int records = 0;
  int index_width = 2;
  for (;;) {
    long long at = static_cast<long long>(ftello(f));
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    int rc = omf_read_record(f, &body, &type, &length);
    if (rc == OMF_ERR_EOF) {
      if (records == 0) status = fail(path, "no records", -1, at);
      break;
    }
    if (rc) {
      status = fail(path, read_reason(rc, f), -1, at);
      break;
    }
    ++records;
    long long size = static_cast<long long>(ftello(f)) - at;
    const char* name = type_name(type);
    std::fprintf(out, "%08llX %02X %s, %lld bytes\n", at, type, name ? name : "unknown type", size);
    if (!name || raw_type(type)) {
      dump_hex_lines(out, body, length, "  ");
      continue;
    }
    if (omf_get_generation() == 0 && type != 0x80 && type != 0x81) {
      status = fail(path, "record before the file header", type, at);
      break;
    }
    void* rec = nullptr;
    rc = omf_parse_record(type, body, length, &rec);
    if (rc) {
      status = fail(path, decode_reason(rc), type, at);
      break;
    }
    if (type == 0x81) {
      uint32_t v = static_cast<const OmfFileHeader*>(rec)->version;
      index_width = (v == 2 || v == 3) ? 4 : 2;
    }
    if (rec && !dump_debug_record(out, type, rec) && !print_core(out, type, rec, index_width)) {
      dump_hex_lines(out, body, length, "  ");
    }
    if (type == 0x84 || type == 0x04) {
      if (void* area = preload_debug_names(f)) {
        omf_free_record(debug_area, 0xB3);
        debug_area = area;
      }
    }
    if (type == 0x82) {
      omf_free_record(name_area, 0x82);
      name_area = rec;
    } else if (type == 0xB3) {
      omf_free_record(debug_area, 0xB3);
      debug_area = rec;
    } else {
      omf_free_record(rec, type);
    }
  }
  omf_free_record(name_area, 0x82);
  omf_free_record(debug_area, 0xB3);
  omf_free_read_buffer();
  omf_term();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: omfdump FILE\n");
    return 2;
  }
  const char* path = argv[1];
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "omfdump: %s: cannot open: %s\n", path, std::strerror(errno));
    return 1;
  }
  int status = dump_file(path, f, stdout);
  std::fclose(f);
  if (std::fflush(stdout) != 0 && status == 0) {
    std::fprintf(stderr, "omfdump: cannot write the output\n");
    status = 1;
  }
  return status;
}
