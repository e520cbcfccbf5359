// Writers of the KvOMF debug and note records. They write the generation-2
// form of format version 3 (4-byte counts, line positions, the type number
// of the debug unit), since the linker turns older debug parts into that
// form, and intern every debug name in the debug-name area as they go.
#include <algorithm>
#include <vector>

#include "omf_internal.h"

using omf_detail::BodyBuilder;
using omf_detail::in;

namespace {

// Writes a record whose body is just the fields the callback appends.
template <class Fill>
int write_body(std::FILE* f, int type, Fill fill) {
  BodyBuilder b;
  fill(b);
  return b.write(f, type);
}

// A byte count and its bytes; a missing buffer with a nonzero count is a
// caller error.
void counted_bytes(BodyBuilder& b, uint8_t count, const uint8_t* bytes) {
  if (count && !bytes) {
    b.fail(OMF_ERR_GENERAL);
    return;
  }
  b.u8(count);
  b.bytes(bytes, count);
}

// The kind-specific part; a null part is written as all fields 0.
template <class T>
const T& part_or_zero(const T* p) {
  static const T zero{};
  return p ? *p : zero;
}

void write_location(BodyBuilder& b, const OmfDebugSymbol& s) {
  const OmfDebugLocation& p = part_or_zero(s.location);
  uint8_t st = p.storage;
  b.u8(st);
  if (s.kind == OMF_DSYM_FUNCTION || s.kind == OMF_DSYM_LABEL) {
    if (in(st, {2, 4})) {
      b.be32(p.section);
      b.wvalue(p.value);
    }
    if (in(st, {2, 3})) b.debug_name(p.name2);
    if (s.kind == OMF_DSYM_FUNCTION) b.u8(p.function_flag);
    return;
  }
  if (in(st, {2, 4})) b.be32(p.section);
  if (in(st, {2, 4, 6, 7})) b.wvalue(p.value);
  if (in(st, {1, 8})) b.debug_name(p.name);
  if (in(st, {2, 3})) b.debug_name(p.name2);
}

void write_kind3(BodyBuilder& b, const OmfDebugSymbol& s) {
  const OmfDebugKind3& p = part_or_zero(s.kind3);
  b.u8(p.byte);
  b.u8(p.sub_kind);
  if (p.sub_kind == 1) {
    b.debug_name(p.name);
  } else if (p.sub_kind >= 2 && p.sub_kind <= 7) {
    counted_bytes(b, p.count, p.bytes);
    if (p.sub_kind == 4) b.u8(p.extra);
  }
}

void write_member(BodyBuilder& b, const OmfDebugSymbol& s) {
  const OmfDebugMember& p = part_or_zero(s.member);
  uint8_t form = p.form;
  b.u8(form);
  if (in(form, {0, 1, 2, 7})) b.wvalue(p.value1);
  if (in(form, {0, 1, 2, 3, 7})) b.wvalue(p.value2);
  if (form == 2) b.u8(p.extra);
  if (in(form, {3, 4, 5})) b.debug_name(p.name);
  if (in(form, {5, 6})) b.be32(p.value4);
}

struct LineOrderByOffset {
  bool operator()(const OmfLineEntry& a, const OmfLineEntry& b) const {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  }
};

struct LineOrderByFile {
  bool operator()(const OmfLineEntry& a, const OmfLineEntry& b) const {
    if (a.file != b.file) return a.file < b.file;
    if (a.line != b.line) return a.line < b.line;
    return a.offset < b.offset;
  }
};

}  // namespace

int omf_write_record_b0(std::FILE* f) { return omf_write_record(f, nullptr, 0, 0xB0, 2); }

int omf_write_record_b1(std::FILE* f, uint32_t count, const uint32_t* values) {
  if (count && !values) return OMF_ERR_GENERAL;
  return write_body(f, 0xB1, [&](BodyBuilder& b) {
    b.be32(count);
    for (uint32_t i = 0; i < count; ++i) b.be32(values[i]);
  });
}

int omf_write_record_b2(std::FILE* f, uint32_t unit, uint32_t max_type) {
  return write_body(f, 0xB2, [&](BodyBuilder& b) {
    b.be32(unit);
    b.be32(max_type);
  });
}

int omf_write_debug_info(std::FILE* f, const OmfDebugSymbol* s) {
  if (!s || s->kind > OMF_DSYM_KIND9) return OMF_ERR_GENERAL;
  return write_body(f, 0xB4, [&](BodyBuilder& b) {
    b.u8(s->kind);
    b.be32(s->type);
    b.debug_name(s->name);
    switch (s->kind) {
      case OMF_DSYM_FUNCTION: case OMF_DSYM_VARIABLE: case OMF_DSYM_LABEL: case OMF_DSYM_PARAMETER:
        write_location(b, *s);
        break;
      case OMF_DSYM_KIND3:
        write_kind3(b, *s);
        break;
      case OMF_DSYM_GLOBAL:
        b.u8(part_or_zero(s->global).global_class);
        break;
      case OMF_DSYM_MEMBER:
        write_member(b, *s);
        break;
      case OMF_DSYM_EXPRESSION: {
        const OmfDebugExpression& p = part_or_zero(s->expression);
        counted_bytes(b, p.count, p.bytes);
        break;
      }
      case OMF_DSYM_TYPE:
        break;
      case OMF_DSYM_KIND9: {
        const OmfDebugKind9& p = part_or_zero(s->kind9);
        b.u8(p.byte1);
        b.be32(p.number);
        b.wvalue(p.value);
        b.u8(p.byte2);
        break;
      }
    }
  });
}

int omf_write_record_c1(std::FILE* f, const OmfDebugAccess* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC1, [&](BodyBuilder& b) { b.u8(x->access); });
}

int omf_write_record_c2(std::FILE* f, const OmfDebugBasicType* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC2, [&](BodyBuilder& b) {
    b.be32(x->type);
    b.u8(x->size);
  });
}

int omf_write_record_c3(std::FILE* f, const OmfDebugMemberType* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC3, [&](BodyBuilder& b) {
    b.u8(x->kind);
    if (x->kind == 0) {
      b.be32(x->type);
      b.wvalue(x->value);
      b.u8(x->member_class);
    }
  });
}

int omf_write_record_c4(std::FILE* f, const OmfDebugInherit* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC4, [&](BodyBuilder& b) {
    b.be32(x->base_type);
    b.u8(x->keyword1);
    b.u8(x->keyword2);
    if (x->keyword2 == 1) b.wvalue(x->value);
  });
}

int omf_write_record_c5(std::FILE* f, const OmfDebugUsing* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC5, [&](BodyBuilder& b) {
    b.u8(x->keyword);
    b.debug_name(x->name);
    b.be32(x->value);
  });
}

int omf_write_record_c6(std::FILE* f, const OmfDebugArray* x) {
  if (!x || (x->count && !x->pairs)) return OMF_ERR_GENERAL;
  return write_body(f, 0xC6, [&](BodyBuilder& b) {
    b.u8(x->kind);
    b.wvalue(x->kind == 1 ? 0 : x->value);
    b.be32(x->count);
    for (uint32_t i = 0; i < x->count; ++i) {
      b.wvalue(x->pairs[i].first);
      b.wvalue(x->pairs[i].second);
    }
  });
}

int omf_write_record_c7(std::FILE* f, const OmfDebugMemberPointer* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xC7, [&](BodyBuilder& b) { b.be32(x->value); });
}

int omf_write_record_c8(std::FILE* f) { return omf_write_record(f, nullptr, 0, 0xC8, 2); }

int omf_write_record_c9(std::FILE* f) { return omf_write_record(f, nullptr, 0, 0xC9, 2); }

int omf_write_record_ca(std::FILE* f, const OmfDebugQualifier* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xCA, [&](BodyBuilder& b) { b.u8(x->qualifier); });
}

int omf_write_record_cc(std::FILE* f, const OmfDebugInclude* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xCC, [&](BodyBuilder& b) {
    b.u8(x->kind);
    if (x->kind == 0) {
      b.be32(x->value1);
      b.be32(x->value2);
    }
  });
}

int omf_write_record_cd(std::FILE* f, const OmfDebugDefine* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xCD, [&](BodyBuilder& b) {
    b.u8(x->kind);
    b.be32(x->value);
    b.debug_name(x->name);
    if (x->kind == 0) b.debug_name(x->name2);
  });
}

int omf_write_record_ce(std::FILE* f, const OmfDebugAccessDecl* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xCE, [&](BodyBuilder& b) {
    b.debug_name(x->name);
    b.be32(x->value);
  });
}

int omf_write_record_cf(std::FILE* f, const OmfDebugFriend* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xCF, [&](BodyBuilder& b) {
    b.u8(x->kind);
    if (x->kind == 0) b.be32(x->value);
    if (x->kind == 1) b.debug_name(x->name);
  });
}

int omf_write_record_d0(std::FILE* f, const OmfDebugParams* x) {
  if (!x || x->kind > 1) return OMF_ERR_GENERAL;
  return write_body(f, 0xD0, [&](BodyBuilder& b) {
    b.u8(x->kind);
    if (x->kind == 0) {
      b.be32(x->value);
      b.u8(x->form);
    }
  });
}

int omf_write_record_d2(std::FILE* f, const OmfDebugConfig* x) {
  if (!x || x->kind > 1) return OMF_ERR_GENERAL;
  if (x->kind == 0 && x->form != 1 && x->form != 2) return OMF_ERR_GENERAL;
  if (x->kind == 0 && x->form == 1 && x->count && !x->addresses) return OMF_ERR_GENERAL;
  return write_body(f, 0xD2, [&](BodyBuilder& b) {
    b.u8(x->kind);
    if (x->kind != 0) return;
    b.u8(x->form);
    b.be32(x->value);
    b.wvalue(x->address);
    if (x->form == 1) {
      b.be32(x->count);
      for (uint32_t i = 0; i < x->count; ++i) b.wvalue(x->addresses[i]);
    }
    b.u8(x->byte);
    b.wvalue(x->last_address);
  });
}

int omf_write_record_d4(std::FILE* f, const OmfDebugFunction* x) {
  if (!x) return OMF_ERR_GENERAL;
  return write_body(f, 0xD4, [&](BodyBuilder& b) {
    b.debug_name(x->name1);
    b.debug_name(x->name2);
    b.wvalue(x->address);
  });
}

int omf_write_record_d8(std::FILE* f, const OmfLineTable* t) {
  if (!t || (t->count && !t->entries) || (t->group_count && !t->groups)) return OMF_ERR_GENERAL;
  uint64_t total = 0;
  for (uint32_t i = 0; i < t->group_count; ++i) total += t->groups[i].count;
  if (total != t->count) return OMF_ERR_GENERAL;

  std::vector<OmfLineGroup> groups;
  std::vector<OmfLineEntry> entries;
  try {
    groups.assign(t->groups, t->groups + t->group_count);
    entries.assign(t->entries, t->entries + t->count);
  } catch (const std::bad_alloc&) {
    return OMF_ERR_MEMORY;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const OmfLineGroup& a, const OmfLineGroup& b) { return a.file < b.file; });
  // Each entry's position is its rank in offset order.
  std::stable_sort(entries.begin(), entries.end(), LineOrderByOffset());
  for (uint32_t i = 0; i < t->count; ++i) entries[i].position = i;
  std::stable_sort(entries.begin(), entries.end(), LineOrderByFile());

  return write_body(f, 0xD8, [&](BodyBuilder& b) {
    b.be32(t->count);
    uint32_t next = 0;
    for (const OmfLineGroup& g : groups) {
      b.be32(g.file);
      b.be32(g.count);
      for (uint32_t i = 0; i < g.count; ++i, ++next) {
        const OmfLineEntry& e = entries[next];
        b.be32(e.line);
        b.be32(e.section);
        b.wvalue(e.offset);
        b.u8(static_cast<uint8_t>((e.flag ? 0x80 : 0) | (e.kind & 0x7F)));
        if (e.flag) b.u8(static_cast<uint8_t>((e.high & 0x0F) << 4 | (e.low & 0x0F)));
        b.be32(e.position);
      }
    }
  });
}

int omf_write_record_f0(std::FILE* f, const OmfNote* x) {
  if (!x || (x->count && !x->bytes)) return OMF_ERR_GENERAL;
  return write_body(f, 0xF0, [&](BodyBuilder& b) {
    b.u8(static_cast<uint8_t>((x->high & 0x0F) << 4 | (x->low & 0x0F)));
    b.bytes(x->bytes, x->count);
  });
}
