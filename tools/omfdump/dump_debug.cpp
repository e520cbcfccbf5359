// omfdump: printing of decoded debug and note records, in the same form as
// the other record printers (one indented line per structure or entry, names
// quoted, addresses and type numbers in hex). Fields a record's layout does
// not carry for its kind are not printed.
#include <cstdio>
#include <initializer_list>

#include "dump_util.h"
#include "kvomf/omf.h"

namespace {

// Directive letters of the symbol kinds, storages and member forms.
// A space marks a value without a letter.
const char kKindLetters[] = "FVL GMEPYB";
const char kStorageLetters[] = " REIS AVW";
const char kFormLetters[] = "SUBTNVPM";

void put_letter(std::FILE* out, const char* letters, uint32_t count, uint8_t v) {
  if (v < count && letters[v] != ' ') std::fprintf(out, " (%c)", letters[v]);
}

bool in(uint8_t v, std::initializer_list<uint8_t> set) {
  for (uint8_t s : set)
    if (v == s) return true;
  return false;
}

void put_name(std::FILE* out, const char* label, const char* s) {
  std::fprintf(out, " %s ", label);
  dump_quoted(out, s);
}

void put_bytes(std::FILE* out, uint32_t n, const uint8_t* p) {
  std::fprintf(out, " bytes %u", n);
  if (n && p) {
    std::fputs(" (", out);
    dump_hex_inline(out, p, n);
    std::fputc(')', out);
  }
}

void print_location(std::FILE* out, const OmfDebugSymbol* s) {
  const OmfDebugLocation* p = s->location;
  if (!p) return;
  uint8_t st = p->storage;
  std::fprintf(out, "  storage %u", st);
  put_letter(out, kStorageLetters, 9, st);
  bool code = s->kind == OMF_DSYM_FUNCTION || s->kind == OMF_DSYM_LABEL;
  if (in(st, {2, 4})) std::fprintf(out, " section %u", p->section);
  if (code ? in(st, {2, 4}) : in(st, {2, 4, 6, 7})) std::fprintf(out, " value 0x%08X", p->value);
  if (!code && in(st, {1, 8})) put_name(out, "text", p->name);
  if (in(st, {2, 3})) put_name(out, "name2", p->name2);
  if (s->kind == OMF_DSYM_FUNCTION) std::fprintf(out, " flag %u", p->function_flag);
  std::fputc('\n', out);
}

void print_symbol(std::FILE* out, const OmfDebugSymbol* s) {
  std::fprintf(out, "  kind %u", s->kind);
  put_letter(out, kKindLetters, 10, s->kind);
  std::fprintf(out, " type 0x%08X", s->type);
  put_name(out, "name", s->name);
  std::fputc('\n', out);
  switch (s->kind) {
    case OMF_DSYM_FUNCTION: case OMF_DSYM_VARIABLE: case OMF_DSYM_LABEL: case OMF_DSYM_PARAMETER:
      print_location(out, s);
      break;
    case OMF_DSYM_KIND3:
      if (const OmfDebugKind3* p = s->kind3) {
        std::fprintf(out, "  byte %u sub-kind %u", p->byte, p->sub_kind);
        if (p->sub_kind == 1) put_name(out, "name", p->name);
        if (p->sub_kind >= 2 && p->sub_kind <= 7) put_bytes(out, p->count, p->bytes);
        if (p->sub_kind == 4) std::fprintf(out, " extra %u", p->extra);
        std::fputc('\n', out);
      }
      break;
    case OMF_DSYM_GLOBAL:
      if (s->global) std::fprintf(out, "  class %u\n", s->global->global_class);
      break;
    case OMF_DSYM_MEMBER:
      if (const OmfDebugMember* p = s->member) {
        std::fprintf(out, "  form %u", p->form);
        put_letter(out, kFormLetters, 8, p->form);
        if (in(p->form, {0, 1, 2, 7})) std::fprintf(out, " value1 0x%08X", p->value1);
        if (in(p->form, {0, 1, 2, 3, 7})) std::fprintf(out, " value2 0x%08X", p->value2);
        if (p->form == 2) std::fprintf(out, " extra %u", p->extra);
        if (in(p->form, {3, 4, 5})) put_name(out, "name", p->name);
        if (in(p->form, {5, 6})) std::fprintf(out, " value4 0x%08X", p->value4);
        std::fputc('\n', out);
      }
      break;
    case OMF_DSYM_EXPRESSION:
      if (const OmfDebugExpression* p = s->expression) {
        std::fputs(" ", out);
        put_bytes(out, p->count, p->bytes);
        std::fputc('\n', out);
      }
      break;
    case OMF_DSYM_KIND9:
      if (const OmfDebugKind9* p = s->kind9)
        std::fprintf(out, "  byte %u number %u value 0x%08X byte %u\n", p->byte1, p->number, p->value, p->byte2);
      break;
    default:
      break;
  }
}

void print_config(std::FILE* out, const OmfDebugConfig* c) {
  if (c->kind != 0) {
    std::fprintf(out, "  end (kind %u)\n", c->kind);
    return;
  }
  std::fprintf(out, "  start form %u value %u address 0x%08X", c->form, c->value, c->address);
  if (c->form == 1) std::fprintf(out, " count %u", c->count);
  std::fprintf(out, " byte %u last 0x%08X\n", c->byte, c->last_address);
  if (c->form == 1 && c->addresses)
    for (uint32_t i = 0; i < c->count; ++i) std::fprintf(out, "  [%u] 0x%08X\n", i, c->addresses[i]);
}

void print_lines(std::FILE* out, const OmfLineTable* t) {
  std::fprintf(out, "  entries %u groups %u marker 0x%08X\n", t->count, t->group_count, t->marker);
  uint32_t next = 0;
  for (uint32_t g = 0; g < t->group_count; ++g) {
    std::fprintf(out, "  file %u count %u\n", t->groups[g].file, t->groups[g].count);
    for (uint32_t i = 0; i < t->groups[g].count && next < t->count; ++i, ++next) {
      const OmfLineEntry& e = t->entries[next];
      std::fprintf(out, "  [%u] line %u section %u offset 0x%08X kind %u", next, e.line, e.section, e.offset,
                   e.kind);
      if (e.flag) std::fprintf(out, " nibbles %u %u", e.high, e.low);
      std::fprintf(out, " position %u\n", e.position);
    }
  }
}

}  // namespace

// Prints a decoded debug/note record; false when the type is not one of them
// (the caller then prints nothing decoded for it).
bool dump_debug_record(std::FILE* out, int type, const void* decoded) {
  if (!decoded) return false;
  int code = (type >= 0x30 && type < 0x80) ? type + 0x80 : type;
  switch (code) {
    case 0xB1: {
      auto* x = static_cast<const OmfDebugIndex*>(decoded);
      std::fprintf(out, "  count %u\n", x->count);
      for (uint32_t i = 0; i < x->count; ++i) std::fprintf(out, "  [%u] 0x%08X\n", i, x->values[i]);
      return true;
    }
    case 0xB2: {
      auto* x = static_cast<const OmfDebugUnit*>(decoded);
      std::fprintf(out, "  unit %u marker 0x%08X max-type 0x%08X\n", x->unit, x->marker, x->max_type);
      return true;
    }
    case 0xB4: print_symbol(out, static_cast<const OmfDebugSymbol*>(decoded)); return true;
    case 0xC1:
      std::fprintf(out, "  access %u\n", static_cast<const OmfDebugAccess*>(decoded)->access);
      return true;
    case 0xC2: {
      auto* x = static_cast<const OmfDebugBasicType*>(decoded);
      std::fprintf(out, "  type 0x%08X size %u\n", x->type, x->size);
      return true;
    }
    case 0xC3: {
      auto* x = static_cast<const OmfDebugMemberType*>(decoded);
      if (x->kind == 0)
        std::fprintf(out, "  start type 0x%08X value 0x%08X class %u\n", x->type, x->value, x->member_class);
      else
        std::fprintf(out, "  end (kind %u)\n", x->kind);
      return true;
    }
    case 0xC4: {
      auto* x = static_cast<const OmfDebugInherit*>(decoded);
      std::fprintf(out, "  base 0x%08X keywords %u %u", x->base_type, x->keyword1, x->keyword2);
      if (x->keyword2 == 1) std::fprintf(out, " value 0x%08X", x->value);
      std::fputc('\n', out);
      return true;
    }
    case 0xC5: {
      auto* x = static_cast<const OmfDebugUsing*>(decoded);
      std::fprintf(out, "  keyword %u", x->keyword);
      put_name(out, "name", x->name);
      std::fprintf(out, " value %u\n", x->value);
      return true;
    }
    case 0xC6: {
      auto* x = static_cast<const OmfDebugArray*>(decoded);
      std::fprintf(out, "  kind %u value 0x%08X count %u\n", x->kind, x->value, x->count);
      for (uint32_t i = 0; i < x->count; ++i)
        std::fprintf(out, "  [%u] 0x%08X 0x%08X\n", i, x->pairs[i].first, x->pairs[i].second);
      return true;
    }
    case 0xC7:
      std::fprintf(out, "  value 0x%08X\n", static_cast<const OmfDebugMemberPointer*>(decoded)->value);
      return true;
    case 0xCA:
      std::fprintf(out, "  qualifier %u\n", static_cast<const OmfDebugQualifier*>(decoded)->qualifier);
      return true;
    case 0xCC: {
      auto* x = static_cast<const OmfDebugInclude*>(decoded);
      if (x->kind == 0) std::fprintf(out, "  start values %u %u\n", x->value1, x->value2);
      else std::fprintf(out, "  end (kind %u)\n", x->kind);
      return true;
    }
    case 0xCD: {
      auto* x = static_cast<const OmfDebugDefine*>(decoded);
      std::fprintf(out, "  kind %u value %u", x->kind, x->value);
      put_name(out, "name", x->name);
      if (x->kind == 0) put_name(out, "text", x->name2);
      std::fputc('\n', out);
      return true;
    }
    case 0xCE: {
      auto* x = static_cast<const OmfDebugAccessDecl*>(decoded);
      std::fputs(" ", out);
      put_name(out, "name", x->name);
      std::fprintf(out, " value %u\n", x->value);
      return true;
    }
    case 0xCF: {
      auto* x = static_cast<const OmfDebugFriend*>(decoded);
      std::fprintf(out, "  kind %u", x->kind);
      if (x->kind == 0) std::fprintf(out, " value 0x%08X", x->value);
      if (x->kind == 1) put_name(out, "name", x->name);
      std::fputc('\n', out);
      return true;
    }
    case 0xD0: {
      auto* x = static_cast<const OmfDebugParams*>(decoded);
      if (x->kind == 0) std::fprintf(out, "  start value %u form %u\n", x->value, x->form);
      else std::fprintf(out, "  end (kind %u)\n", x->kind);
      return true;
    }
    case 0xD2: print_config(out, static_cast<const OmfDebugConfig*>(decoded)); return true;
    case 0xD4: {
      auto* x = static_cast<const OmfDebugFunction*>(decoded);
      std::fputs(" ", out);
      put_name(out, "name", x->name1);
      put_name(out, "name2", x->name2);
      std::fprintf(out, " address 0x%08X\n", x->address);
      return true;
    }
    case 0xD8: print_lines(out, static_cast<const OmfLineTable*>(decoded)); return true;
    case 0xF0: {
      auto* x = static_cast<const OmfNote*>(decoded);
      std::fprintf(out, "  values %u %u count %u\n", x->high, x->low, x->count);
      dump_hex_lines(out, x->bytes, x->count, "    ");
      return true;
    }
    default:
      return false;
  }
}
