// Decoders and freeing of the KvOMF debug and note records, and the two hooks
// through which the record dispatcher reaches them. Every body is read
// through BodyReader; counts are checked against the rest of the body before
// anything is allocated by them.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "omf_internal.h"

using omf_detail::alloc_array;
using omf_detail::alloc_zeroed;
using omf_detail::BodyReader;
using omf_detail::in;
using omf_detail::recent_layout;
using omf_detail::state;

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

bool is_format3() { return state().format_version == 3; }

// The generation-2 code of a debug or note type of either generation, or -1.
int debug_type_code(int type) {
  switch (type) {
    case 0x30: case 0x32: case 0x34: case 0x42: case 0x43: case 0x46: case 0x48:
    case 0x4A: case 0x50: case 0x52: case 0x54: case 0x58: case 0x70:
      return type + 0x80;
    case 0xB0: case 0xB1: case 0xB2: case 0xB4: case 0xC1: case 0xC2: case 0xC3:
    case 0xC4: case 0xC5: case 0xC6: case 0xC7: case 0xC8: case 0xC9: case 0xCA:
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xD0: case 0xD2: case 0xD4:
    case 0xD8: case 0xF0:
      return type;
    default:
      return -1;
  }
}

void free_symbol_part(OmfDebugSymbol* s) {
  if (!s->part) return;
  switch (s->kind) {
    case OMF_DSYM_KIND3: omf_detail::release(s->kind3->bytes); break;
    case OMF_DSYM_EXPRESSION: omf_detail::release(s->expression->bytes); break;
    default: break;
  }
  omf_detail::release(s->part);
  s->part = nullptr;
}

// Frees a decoded record by its generation-2 type code.
void free_by_code(void* rec, int code) {
  if (!rec) return;
  switch (code) {
    case 0xB1: omf_detail::release(static_cast<OmfDebugIndex*>(rec)->values); break;
    case 0xB4: free_symbol_part(static_cast<OmfDebugSymbol*>(rec)); break;
    case 0xC6: omf_detail::release(static_cast<OmfDebugArray*>(rec)->pairs); break;
    case 0xD2: omf_detail::release(static_cast<OmfDebugConfig*>(rec)->addresses); break;
    case 0xD8: {
      auto* t = static_cast<OmfLineTable*>(rec);
      omf_detail::release(t->entries);
      omf_detail::release(t->groups);
      break;
    }
    case 0xF0: omf_detail::release(static_cast<OmfNote*>(rec)->bytes); break;
    case 0xB0: case 0xC8: case 0xC9:
      return;  // empty types own nothing (and decode to no structure)
    default: break;
  }
  omf_detail::release(rec);
}

// Runs a body decoder: allocates the structure, lets fill read the fields
// (it returns a code of its own, e.g. 17 for a kind the layout does not
// allow), and keeps the result only when both it and the reader succeeded.
template <class T, class Fill>
int decode(int code, const uint8_t* body, uint32_t length, T** out, Fill fill) {
  *out = nullptr;
  T* rec = static_cast<T*>(alloc_zeroed(sizeof(T)));
  if (!rec) return OMF_ERR_MEMORY;
  BodyReader r(body, length);
  int rc = fill(r, rec);
  if (rc == 0) rc = r.status();
  if (rc != 0) {
    free_by_code(rec, code);
    return rc;
  }
  *out = rec;
  return OMF_OK;
}

// An owned copy of n bytes of the body; null for n == 0. Sets rc to 20 when
// memory runs out (the reader has already failed when the bytes are absent).
uint8_t* read_owned_bytes(BodyReader& r, uint32_t n, int& rc) {
  const uint8_t* p = r.bytes(n);
  if (!p || n == 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(omf_detail::alloc_bytes(n));
  if (!copy) {
    rc = OMF_ERR_MEMORY;
    return nullptr;
  }
  std::memcpy(copy, p, n);
  return copy;
}

// Reads count W-byte values into an owned array (null for count 0).
uint32_t* read_values(BodyReader& r, uint32_t count, int width, int& rc) {
  if (width < 1 || width > 4) {
    rc = OMF_ERR_MALFORMED;
    return nullptr;
  }
  if (count == 0 || !r.fits(count, static_cast<uint32_t>(width))) return nullptr;
  auto* v = static_cast<uint32_t*>(alloc_array(count, sizeof(uint32_t)));
  if (!v) {
    rc = OMF_ERR_MEMORY;
    return nullptr;
  }
  for (uint32_t i = 0; i < count; ++i) v[i] = r.be(width);
  return v;
}

// ---- Debug symbol ------------------------------------------------------------

// Field encodings of the two generations: numbers that are u32 in
// generation 2 are u16 in generation 1, debug names are inline names.
struct SymbolForm {
  bool gen1;
  uint32_t number(BodyReader& r) const { return gen1 ? r.be16() : r.be32(); }
  const char* name(BodyReader& r) const { return gen1 ? r.inline_name() : r.debug_name(); }
};

template <class T>
T* new_part(OmfDebugSymbol* s, int& rc) {
  T* p = static_cast<T*>(alloc_zeroed(sizeof(T)));
  if (!p) rc = OMF_ERR_MEMORY;
  s->part = p;
  return p;
}

int read_location(BodyReader& r, OmfDebugSymbol* s, const SymbolForm& f) {
  int rc = 0;
  auto* p = new_part<OmfDebugLocation>(s, rc);
  if (!p) return rc;
  uint8_t st = p->storage = r.u8();
  if (s->kind == OMF_DSYM_FUNCTION || s->kind == OMF_DSYM_LABEL) {
    if (in(st, {2, 4})) {
      p->section = f.number(r);
      p->value = r.wvalue();
    }
    if (in(st, {2, 3})) p->name2 = f.name(r);
    if (s->kind == OMF_DSYM_FUNCTION) p->function_flag = r.u8();
    return 0;
  }
  // Variables and parameters.
  if (in(st, {2, 4})) p->section = f.number(r);
  if (f.gen1 ? in(st, {2, 4, 6}) : in(st, {2, 4, 6, 7})) p->value = r.wvalue();
  if (f.gen1 ? st == 1 : in(st, {1, 8})) p->name = f.name(r);
  if (in(st, {2, 3})) p->name2 = f.name(r);
  return 0;
}

int read_kind3(BodyReader& r, OmfDebugSymbol* s, const SymbolForm& f) {
  int rc = 0;
  auto* p = new_part<OmfDebugKind3>(s, rc);
  if (!p) return rc;
  p->byte = r.u8();
  uint8_t d = p->sub_kind = r.u8();
  if (d == 1) {
    p->name = f.name(r);
  } else if (d >= 2 && d <= 7) {
    p->count = r.u8();
    p->bytes = read_owned_bytes(r, p->count, rc);
    if (d == 4) p->extra = r.u8();
  }
  return rc;
}

int read_member(BodyReader& r, OmfDebugSymbol* s, const SymbolForm& f) {
  int rc = 0;
  auto* p = new_part<OmfDebugMember>(s, rc);
  if (!p) return rc;
  uint8_t form = p->form = r.u8();
  if (f.gen1) {
    // Generation 1 carries both values for every form, and nothing else
    // but the extra byte of form 2.
    p->value1 = r.wvalue();
    p->value2 = r.wvalue();
    if (form == 2) p->extra = r.u8();
    return 0;
  }
  if (in(form, {0, 1, 2, 7})) p->value1 = r.wvalue();
  if (in(form, {0, 1, 2, 3, 7})) p->value2 = r.wvalue();
  if (form == 2) p->extra = r.u8();
  if (in(form, {3, 4, 5})) p->name = r.debug_name();
  if (in(form, {5, 6})) p->value4 = r.be32();
  return 0;
}

int read_symbol(BodyReader& r, OmfDebugSymbol* s, const SymbolForm& f) {
  s->kind = r.u8();
  s->type = f.number(r);
  s->name = f.name(r);
  if (!r.ok()) return 0;
  int rc = 0;
  switch (s->kind) {
    case OMF_DSYM_FUNCTION: case OMF_DSYM_VARIABLE: case OMF_DSYM_LABEL: case OMF_DSYM_PARAMETER:
      return read_location(r, s, f);
    case OMF_DSYM_KIND3:
      return read_kind3(r, s, f);
    case OMF_DSYM_GLOBAL: {
      auto* p = new_part<OmfDebugGlobal>(s, rc);
      if (p) p->global_class = r.u8();
      return rc;
    }
    case OMF_DSYM_MEMBER:
      return read_member(r, s, f);
    case OMF_DSYM_EXPRESSION: {
      auto* p = new_part<OmfDebugExpression>(s, rc);
      if (!p) return rc;
      p->count = r.u8();
      p->bytes = read_owned_bytes(r, p->count, rc);
      return rc;
    }
    case OMF_DSYM_TYPE:
      return 0;
    case OMF_DSYM_KIND9: {
      auto* p = new_part<OmfDebugKind9>(s, rc);
      if (!p) return rc;
      p->byte1 = r.u8();
      p->number = f.number(r);
      p->value = r.wvalue();
      p->byte2 = r.u8();
      return 0;
    }
    default:
      return OMF_ERR_MALFORMED;
  }
}

// ---- Configuration block -----------------------------------------------------

int read_config(BodyReader& r, OmfDebugConfig* c, bool gen1) {
  c->kind = r.u8();
  if (!r.ok()) return 0;
  if (c->kind > 1) return OMF_ERR_MALFORMED;
  if (c->kind == 1) return 0;
  c->form = r.u8();
  if (!r.ok()) return 0;
  if (c->form == 3 || c->form == 4) return OMF_ERR_GENERAL;
  if (c->form != 1 && c->form != 2) return OMF_ERR_MALFORMED;
  c->value = gen1 ? r.be16() : r.be32();
  c->address = r.wvalue();
  int rc = 0;
  if (c->form == 1) {
    c->count = recent_layout() ? r.be32() : r.u8();
    c->addresses = read_values(r, c->count, state().address_width, rc);
    if (rc) return rc;
  }
  c->byte = r.u8();
  if (!gen1 || c->byte == 0) c->last_address = r.wvalue();
  return 0;
}

// ---- Line table --------------------------------------------------------------

int read_lines(BodyReader& r, OmfLineTable* t, bool gen1) {
  const bool positions = !gen1 && is_format3();
  const uint32_t w = static_cast<uint32_t>(state().address_width);
  const uint32_t min_entry = gen1 ? 4 + w : 9 + w + (positions ? 4 : 0);
  t->count = gen1 ? r.be16() : r.be32();
  t->marker = (!gen1 && is_format3()) ? kAllOnes : 0;
  if (!r.fits(t->count, min_entry)) return 0;
  t->entries = static_cast<OmfLineEntry*>(alloc_array(t->count, sizeof(OmfLineEntry)));
  if (!t->entries) return OMF_ERR_MEMORY;
  std::vector<OmfLineGroup> groups;
  uint32_t covered = 0;
  while (covered < t->count && r.ok()) {
    OmfLineGroup g;
    g.file = gen1 ? r.be16() : r.be32();
    g.count = gen1 ? r.be16() : r.be32();
    if (!r.ok()) break;
    if (g.count > t->count - covered) return OMF_ERR_MALFORMED;
    try {
      groups.push_back(g);
    } catch (const std::bad_alloc&) {
      return OMF_ERR_MEMORY;
    }
    for (uint32_t i = 0; i < g.count && r.ok(); ++i) {
      OmfLineEntry& e = t->entries[covered + i];
      e.file = g.file;
      e.line = gen1 ? r.be16() : r.be32();
      e.section = gen1 ? r.be16() : r.be32();
      e.offset = r.wvalue();
      if (!gen1) {
        uint8_t fb = r.u8();
        e.flag = fb >> 7;
        e.kind = fb & 0x7F;
        if (e.flag) {
          uint8_t nib = r.u8();
          e.high = nib >> 4;
          e.low = nib & 0x0F;
        }
        if (positions) e.position = r.be32();
      }
    }
    covered += g.count;
  }
  if (!r.ok()) return 0;
  t->group_count = static_cast<uint32_t>(groups.size());
  t->groups = static_cast<OmfLineGroup*>(alloc_array(groups.size(), sizeof(OmfLineGroup)));
  if (!t->groups) return OMF_ERR_MEMORY;
  if (!groups.empty()) std::memcpy(t->groups, groups.data(), groups.size() * sizeof(OmfLineGroup));
  return 0;
}

int read_note(BodyReader& r, OmfNote* n, uint32_t length) {
  uint8_t b = r.u8();
  if (!r.ok()) return 0;
  n->high = b >> 4;
  n->low = b & 0x0F;
  n->count = length - 1;
  int rc = 0;
  n->bytes = read_owned_bytes(r, n->count, rc);
  return rc;
}

// Array bounds: count pairs of W-byte values.
int read_array(BodyReader& r, OmfDebugArray* a) {
  const int w = state().address_width;
  a->kind = r.u8();
  uint32_t v = r.wvalue();
  a->value = a->kind == 1 ? 0 : v;
  a->count = recent_layout() ? r.be32() : r.u8();
  if (a->count == 0 || !r.fits(a->count, 2u * static_cast<uint32_t>(w))) return 0;
  a->pairs = static_cast<OmfDebugArrayBound*>(alloc_array(a->count, sizeof(OmfDebugArrayBound)));
  if (!a->pairs) return OMF_ERR_MEMORY;
  for (uint32_t i = 0; i < a->count; ++i) {
    a->pairs[i].first = r.be(w);
    a->pairs[i].second = r.be(w);
  }
  return 0;
}

void mark_basic(uint32_t& type) {
  if (type < 16) type |= OMF_BASIC_TYPE_BIT;
}

}  // namespace

// ---- Decoders ------------------------------------------------------------------

int omf_parse_record_b1(const uint8_t* body, uint32_t length, OmfDebugIndex** out) {
  return decode(0xB1, body, length, out, [](BodyReader& r, OmfDebugIndex* x) {
    int rc = 0;
    x->count = r.be32();
    x->values = read_values(r, x->count, 4, rc);
    return rc;
  });
}

int omf_parse_record_b2(const uint8_t* body, uint32_t length, OmfDebugUnit** out) {
  return decode(0xB2, body, length, out, [](BodyReader& r, OmfDebugUnit* x) {
    x->unit = r.be32();
    if (is_format3()) {
      x->marker = kAllOnes;
      x->max_type = r.be32();
    }
    return 0;
  });
}

int omf_parse_record_32(const uint8_t* body, uint32_t length, OmfDebugUnit** out) {
  return decode(0xB2, body, length, out, [](BodyReader& r, OmfDebugUnit* x) {
    x->unit = r.be16();
    return 0;
  });
}

int omf_parse_debug_info(const uint8_t* body, uint32_t length, OmfDebugSymbol** out) {
  return decode(0xB4, body, length, out,
                [](BodyReader& r, OmfDebugSymbol* s) { return read_symbol(r, s, SymbolForm{false}); });
}

int omf_parse_debug_info_v1(const uint8_t* body, uint32_t length, OmfDebugSymbol** out) {
  return decode(0xB4, body, length, out,
                [](BodyReader& r, OmfDebugSymbol* s) { return read_symbol(r, s, SymbolForm{true}); });
}

int omf_parse_record_c1(const uint8_t* body, uint32_t length, OmfDebugAccess** out) {
  return decode(0xC1, body, length, out, [](BodyReader& r, OmfDebugAccess* x) {
    x->access = r.u8();
    return 0;
  });
}

int omf_parse_record_c2(const uint8_t* body, uint32_t length, OmfDebugBasicType** out) {
  return decode(0xC2, body, length, out, [](BodyReader& r, OmfDebugBasicType* x) {
    x->type = r.be32();
    x->size = r.u8();
    return 0;
  });
}

int omf_parse_record_42(const uint8_t* body, uint32_t length, OmfDebugBasicType** out) {
  return decode(0xC2, body, length, out, [](BodyReader& r, OmfDebugBasicType* x) {
    x->type = r.u8();
    x->size = r.u8();
    return 0;
  });
}

namespace {
int read_member_type(BodyReader& r, OmfDebugMemberType* x, bool gen1) {
  x->kind = r.u8();
  if (r.ok() && x->kind == 0) {
    x->type = gen1 ? r.be16() : r.be32();
    x->value = r.wvalue();
    x->member_class = r.u8();
  }
  return 0;
}

int read_debug_params(BodyReader& r, OmfDebugParams* x) {
  x->kind = r.u8();
  if (!r.ok()) return 0;
  if (x->kind > 1) return OMF_ERR_MALFORMED;
  if (x->kind == 0) {
    x->value = recent_layout() ? r.be32() : r.u8();
    x->form = r.u8();
  }
  return 0;
}
}  // namespace

int omf_parse_record_c3(const uint8_t* body, uint32_t length, OmfDebugMemberType** out) {
  return decode(0xC3, body, length, out,
                [](BodyReader& r, OmfDebugMemberType* x) { return read_member_type(r, x, false); });
}

int omf_parse_record_43(const uint8_t* body, uint32_t length, OmfDebugMemberType** out) {
  return decode(0xC3, body, length, out,
                [](BodyReader& r, OmfDebugMemberType* x) { return read_member_type(r, x, true); });
}

int omf_parse_record_c4(const uint8_t* body, uint32_t length, OmfDebugInherit** out) {
  return decode(0xC4, body, length, out, [](BodyReader& r, OmfDebugInherit* x) {
    x->base_type = r.be32();
    x->keyword1 = r.u8();
    x->keyword2 = r.u8();
    if (r.ok() && x->keyword2 == 1) x->value = r.wvalue();
    return 0;
  });
}

int omf_parse_record_c5(const uint8_t* body, uint32_t length, OmfDebugUsing** out) {
  return decode(0xC5, body, length, out, [](BodyReader& r, OmfDebugUsing* x) {
    x->keyword = r.u8();
    x->name = r.debug_name();
    x->value = r.be32();
    return 0;
  });
}

int omf_parse_record_c6(const uint8_t* body, uint32_t length, OmfDebugArray** out) {
  return decode(0xC6, body, length, out, read_array);
}

int omf_parse_record_46(const uint8_t* body, uint32_t length, OmfDebugArray** out) {
  return decode(0xC6, body, length, out, read_array);
}

int omf_parse_record_c7(const uint8_t* body, uint32_t length, OmfDebugMemberPointer** out) {
  return decode(0xC7, body, length, out, [](BodyReader& r, OmfDebugMemberPointer* x) {
    x->value = r.be32();
    return 0;
  });
}

int omf_parse_record_ca(const uint8_t* body, uint32_t length, OmfDebugQualifier** out) {
  return decode(0xCA, body, length, out, [](BodyReader& r, OmfDebugQualifier* x) {
    x->qualifier = r.u8();
    return 0;
  });
}

int omf_parse_record_4a(const uint8_t* body, uint32_t length, OmfDebugQualifier** out) {
  return omf_parse_record_ca(body, length, out);
}

int omf_parse_record_cc(const uint8_t* body, uint32_t length, OmfDebugInclude** out) {
  return decode(0xCC, body, length, out, [](BodyReader& r, OmfDebugInclude* x) {
    x->kind = r.u8();
    if (r.ok() && x->kind == 0) {
      x->value1 = r.be32();
      x->value2 = r.be32();
    }
    return 0;
  });
}

int omf_parse_record_cd(const uint8_t* body, uint32_t length, OmfDebugDefine** out) {
  return decode(0xCD, body, length, out, [](BodyReader& r, OmfDebugDefine* x) {
    x->kind = r.u8();
    x->value = r.be32();
    x->name = r.debug_name();
    if (r.ok() && x->kind == 0) x->name2 = r.debug_name();
    return 0;
  });
}

int omf_parse_record_ce(const uint8_t* body, uint32_t length, OmfDebugAccessDecl** out) {
  return decode(0xCE, body, length, out, [](BodyReader& r, OmfDebugAccessDecl* x) {
    x->name = r.debug_name();
    x->value = r.be32();
    return 0;
  });
}

int omf_parse_record_cf(const uint8_t* body, uint32_t length, OmfDebugFriend** out) {
  return decode(0xCF, body, length, out, [](BodyReader& r, OmfDebugFriend* x) {
    x->kind = r.u8();
    if (!r.ok()) return 0;
    if (x->kind == 0) x->value = r.be32();
    if (x->kind == 1) x->name = r.debug_name();
    return 0;
  });
}

int omf_parse_record_d0(const uint8_t* body, uint32_t length, OmfDebugParams** out) {
  return decode(0xD0, body, length, out, read_debug_params);
}

int omf_parse_record_50(const uint8_t* body, uint32_t length, OmfDebugParams** out) {
  return decode(0xD0, body, length, out, read_debug_params);
}

int omf_parse_record_d2(const uint8_t* body, uint32_t length, OmfDebugConfig** out) {
  return decode(0xD2, body, length, out,
                [](BodyReader& r, OmfDebugConfig* c) { return read_config(r, c, false); });
}

int omf_parse_record_52(const uint8_t* body, uint32_t length, OmfDebugConfig** out) {
  return decode(0xD2, body, length, out,
                [](BodyReader& r, OmfDebugConfig* c) { return read_config(r, c, true); });
}

int omf_parse_record_d4(const uint8_t* body, uint32_t length, OmfDebugFunction** out) {
  return decode(0xD4, body, length, out, [](BodyReader& r, OmfDebugFunction* x) {
    x->name1 = r.debug_name();
    x->name2 = r.debug_name();
    x->address = r.wvalue();
    return 0;
  });
}

int omf_parse_record_54(const uint8_t* body, uint32_t length, OmfDebugFunction** out) {
  return decode(0xD4, body, length, out, [](BodyReader& r, OmfDebugFunction* x) {
    x->name1 = r.inline_name();
    x->name2 = r.inline_name();
    x->address = r.wvalue();
    return 0;
  });
}

int omf_parse_record_d8(const uint8_t* body, uint32_t length, OmfLineTable** out) {
  return decode(0xD8, body, length, out,
                [](BodyReader& r, OmfLineTable* t) { return read_lines(r, t, false); });
}

int omf_parse_record_58(const uint8_t* body, uint32_t length, OmfLineTable** out) {
  return decode(0xD8, body, length, out,
                [](BodyReader& r, OmfLineTable* t) { return read_lines(r, t, true); });
}

int omf_parse_record_f0(const uint8_t* body, uint32_t length, OmfNote** out) {
  return decode(0xF0, body, length, out,
                [length](BodyReader& r, OmfNote* n) { return read_note(r, n, length); });
}

int omf_parse_record_70(const uint8_t* body, uint32_t length, OmfNote** out) {
  return omf_parse_record_f0(body, length, out);
}

// ---- Dispatch hooks ------------------------------------------------------------

namespace {

template <class T>
int as_void(int (*parse)(const uint8_t*, uint32_t, T**), const uint8_t* body, uint32_t length,
            void** out) {
  T* rec = nullptr;
  int rc = parse(body, length, &rec);
  *out = rec;
  return rc;
}

int parse_debug_gen2(int type, const uint8_t* b, uint32_t n, void** out) {
  switch (type) {
    case 0xB0: case 0xC8: case 0xC9: return OMF_OK;
    case 0xB1: return as_void(omf_parse_record_b1, b, n, out);
    case 0xB2: return as_void(omf_parse_record_b2, b, n, out);
    case 0xB4: return as_void(omf_parse_debug_info, b, n, out);
    case 0xC1: return as_void(omf_parse_record_c1, b, n, out);
    case 0xC2: return as_void(omf_parse_record_c2, b, n, out);
    case 0xC3: return as_void(omf_parse_record_c3, b, n, out);
    case 0xC4: return as_void(omf_parse_record_c4, b, n, out);
    case 0xC5: return as_void(omf_parse_record_c5, b, n, out);
    case 0xC6: return as_void(omf_parse_record_c6, b, n, out);
    case 0xC7: return as_void(omf_parse_record_c7, b, n, out);
    case 0xCA: return as_void(omf_parse_record_ca, b, n, out);
    case 0xCC: return as_void(omf_parse_record_cc, b, n, out);
    case 0xCD: return as_void(omf_parse_record_cd, b, n, out);
    case 0xCE: return as_void(omf_parse_record_ce, b, n, out);
    case 0xCF: return as_void(omf_parse_record_cf, b, n, out);
    case 0xD0: return as_void(omf_parse_record_d0, b, n, out);
    case 0xD2: return as_void(omf_parse_record_d2, b, n, out);
    case 0xD4: return as_void(omf_parse_record_d4, b, n, out);
    case 0xD8: return as_void(omf_parse_record_d8, b, n, out);
    case 0xF0: return as_void(omf_parse_record_f0, b, n, out);
    default: return -1;
  }
}

int parse_debug_gen1(int type, const uint8_t* b, uint32_t n, void** out) {
  int rc;
  switch (type) {
    case 0x30: case 0x48: return OMF_OK;
    case 0x32: return as_void(omf_parse_record_32, b, n, out);
    case 0x34:
      rc = as_void(omf_parse_debug_info_v1, b, n, out);
      if (rc == 0) mark_basic(static_cast<OmfDebugSymbol*>(*out)->type);
      return rc;
    case 0x42:
      rc = as_void(omf_parse_record_42, b, n, out);
      if (rc == 0) mark_basic(static_cast<OmfDebugBasicType*>(*out)->type);
      return rc;
    case 0x43:
      rc = as_void(omf_parse_record_43, b, n, out);
      if (rc == 0) {
        auto* m = static_cast<OmfDebugMemberType*>(*out);
        if (m->kind == 0) mark_basic(m->type);  // an end record has no type number
      }
      return rc;
    case 0x46: return as_void(omf_parse_record_46, b, n, out);
    case 0x4A: return as_void(omf_parse_record_4a, b, n, out);
    case 0x50: return as_void(omf_parse_record_50, b, n, out);
    case 0x52: return as_void(omf_parse_record_52, b, n, out);
    case 0x54: return as_void(omf_parse_record_54, b, n, out);
    case 0x58: return as_void(omf_parse_record_58, b, n, out);
    case 0x70: return as_void(omf_parse_record_70, b, n, out);
    default: return -1;
  }
}

}  // namespace

int omf_parse_debug_record(int type, const uint8_t* body, uint32_t length, void** out) {
  *out = nullptr;
  switch (state().generation) {
    case 1: return parse_debug_gen1(type, body, length, out);
    case 2: return parse_debug_gen2(type, body, length, out);
    default: return -1;
  }
}

int omf_free_debug_record(void* rec, int type) {
  int code = debug_type_code(type);
  if (code < 0) return -1;
  free_by_code(rec, code);
  return 0;
}
