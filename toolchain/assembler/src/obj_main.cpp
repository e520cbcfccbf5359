// The object output phase: walks the statement list once more and writes
// the relocatable KvOMF object. The records after the name area go to the
// object work file first (their names are interned as they are written);
// then the object is made of the file header, the name area and the work
// file's records, written through the object slot's temporary file, which
// takes the object's name only when it is complete.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvomf/omf.h"
#include "kzasm/cpu_options.h"
#include "kzasm/dbginfo.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/objout.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/stmtpass.h"
#include "kzasm/symtab.h"
#include "kzasm/tables.h"
#include "obj_debug.h"
#include "asm_common.h"

namespace kzasm {

namespace {

struct TypeRow {
  uint8_t type, sharing, a, b, c, d;
};
TypeRow type_row(uint32_t type) {
  switch (type) {
    case 1: return {0, 0, 1, 0, 1, 1};
    case 2: return {1, 0, 1, 1, 0, 0};
    case 3: return {3, 0, 1, 0, 0, 1};
    case 4: return {2, 0, 1, 1, 0, 0};
    case 5: return {1, 1, 1, 1, 0, 0};
    case 6: return {4, 0, 1, 1, 0, 0};
    case 7: return {4, 1, 1, 1, 0, 0};
    case 8: return {5, 0, 1, 1, 0, 0};
    case 9: return {6, 0, 1, 0, 0, 1};
    case 10: return {5, 1, 1, 1, 0, 0};
    case 11: return {0, 2, 1, 0, 1, 1};
    case 12: return {1, 2, 1, 1, 0, 0};
    case 13: return {3, 2, 1, 0, 0, 1};
    case 14: return {4, 2, 1, 1, 0, 0};
    case 15: return {5, 2, 1, 1, 0, 0};
    case 16: return {6, 2, 1, 0, 0, 1};
    default: return {0, 0, 1, 0, 1, 1};
  }
}

// The creation stamp: 14 digits of the run's date.
void stamp(char out[15]) {
  const std::string& d = AMrun_date();  // "yyyy-mm-dd hh:mm:ss"
  size_t n = 0;
  for (char c : d)
    if (c >= '0' && c <= '9' && n < 14) out[n++] = c;
  while (n < 14) out[n++] = '0';
  out[14] = 0;
}

// The byte count of a 64-bit constant (upper and lower halves): 8 for an
// upper half that only a full value holds, 5 or 6 when a signed upper half
// fits in one or two bytes, else the size of the lower half.
uint32_t value_size64(uint32_t lo, uint32_t hi, bool is_signed) {
  if (!is_signed) return hi ? 8 : value_size(lo, false);
  if (hi == 0) return value_size(lo, false);
  if (hi == 0xFFFFFFFFu) return static_cast<int32_t>(lo) < 0 ? value_size(lo, true) : 8;
  return 4 + value_size(hi, true);
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Term 3: signedness, byte count and the value, most significant byte
// first; from 5 bytes on the upper half's low bytes precede the lower half.
void put_const64(std::vector<uint8_t>& b, uint32_t lo, uint32_t hi, bool is_signed) {
  b.push_back(3);
  b.push_back(is_signed ? 1 : 0);
  const uint32_t n = value_size64(lo, hi, is_signed);
  b.push_back(static_cast<uint8_t>(n));
  if (n > 4)
    for (int i = static_cast<int>(n) - 5; i >= 0; --i) b.push_back(static_cast<uint8_t>(hi >> (8 * i)));
  for (int i = static_cast<int>(n > 4 ? 4 : n) - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(lo >> (8 * i)));
}
void put_const(std::vector<uint8_t>& b, uint32_t v, bool is_signed) {
  b.push_back(3);
  b.push_back(is_signed ? 1 : 0);
  const uint32_t n = value_size(v, is_signed);
  b.push_back(static_cast<uint8_t>(n));
  for (int i = static_cast<int>(n) - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int op_code(uint32_t op) {
  switch (op) {
    case kOpAdd: return 32; case kOpSub: return 33; case kOpMul: return 34; case kOpDiv: return 35;
    case kOpMod: return 36; case kOpNeg: return 37; case kOpNot: return 38; case kOpCompl: return 39;
    case kOpShl: return 40; case kOpShr: return 41; case kOpEq: return 42; case kOpNe: return 43;
    case kOpAnd: return 44; case kOpOr: return 45; case kOpXor: return 46; case kOpLogAnd: return 47;
    case kOpLogOr: return 48; case kOpLt: return 49; case kOpLe: return 50; case kOpGt: return 51;
    case kOpGe: return 52; case kOpBitadr: return 80; case kOpBitpos: return 81; case kOpPage: return 82;
    case kOpBnksec: return 83; case kOpBnksym: return 84;
    default: return -1;
  }
}

// The bytes of the chunk being collected go into its text record in the
// work file; the section selector is written with the first byte. A short
// record is held until it ends and written whole; one that grows past
// kTextHold is streamed (its frame written first and again at its end), so
// that a large section is never held in memory and a small one costs no
// seeks in the work file.
// Buffers of the work file and the object (they are closed before the
// object output ends).
constexpr size_t kFileBuffer = size_t{64} << 10;
char g_work_buffer[kFileBuffer];
char g_object_buffer[kFileBuffer];

constexpr size_t kTextHold = size_t{64} << 10;
uint8_t g_text_held[kTextHold];

class TextChunk {
 public:
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool open() const { return holding_ || text_.head >= 0; }
  // Most bytes join a held record that has room for them.
  void insert(const uint8_t* p, uint32_t n);
  void push_back(uint8_t b) { insert(&b, 1); }
  // Ends the open record; the chunk is empty again.
  void finish();
  void clear();

 private:
  void insert_more(const uint8_t* p, uint32_t n);
  OmfTextStream text_;
  uint8_t* const held_ = g_text_held;
  uint32_t held_size_ = 0;
  uint32_t held_address_ = 0;
  bool holding_ = false;
  uint32_t size_ = 0;
};

struct Writer {
  std::FILE* work = nullptr;
  // Whether the text walk collects line information at this statement.
  bool lines = false;
  std::vector<AsmSymbol*> externals;
  // The chunk being collected.
  AsmSection* section = nullptr;
  uint32_t address = 0;
  uint32_t file = 0;
  TextChunk bytes;
  // The chunk's fixups; their expressions and terms one after the other,
  // each fixup's from its start on to the next one's.
  std::vector<OmfFixup> fixups;
  std::vector<uint8_t> exprs;
  std::vector<uint32_t> expr_starts;
  std::vector<OmfFixupTerm> terms;
  std::vector<uint32_t> term_starts;
  // Ends of the work file's parts 1 and 2; whether a debug part follows.
  long part1 = 0, part2 = 0;
  bool debug_part = false;
  std::vector<ObjIndexEntry> index;
};
Writer g_w;

// The encoding of NOP, the fill of .ALIGN_WITH_NOP.
constexpr uint16_t kNopCode = 0x9FA0;

// The debug start (6 bytes) and debug unit (14 bytes) records that open a
// debug part and stand before its debug-name area.
constexpr long kDebugHead = 20;

uint32_t external_number(const AsmSymbol* sym) {
  for (uint32_t i = 0; i < g_w.externals.size(); ++i)
    if (g_w.externals[i] == sym) return i;
  return 0;
}

// A section base plus an offset: term 0, the offset (with a constant that
// directly follows together with + or -, which is then skipped) and the
// addition.
void put_based(std::vector<uint8_t>& b, uint32_t section, uint32_t offset, const ExprItem* items, uint32_t& i) {
  const ExprItem& it = items[i];
  if (!it.last && items[i + 1].kind == kItemConst && !items[i + 1].last && items[i + 2].kind == kItemOperator &&
      (items[i + 2].w[0] == kOpAdd || items[i + 2].w[0] == kOpSub)) {
    offset = items[i + 2].w[0] == kOpAdd ? offset + items[i + 1].w[0] : offset - items[i + 1].w[0];
    i += 2;
  }
  b.push_back(0);
  put32(b, section);
  put_const(b, offset, false);
  b.push_back(32);
}

// The relocation expression of an evaluated expression record, appended
// to b.
void relocation(std::vector<uint8_t>& b, ExprRecord* e) {
  const size_t start = b.size();
  const ExprItem* items = e->work ? e->work : e->items;
  const AsmSection* here = SECcurrent();
  for (uint32_t i = 0; items && i < 255; ++i) {
    const ExprItem& it = items[i];
    const ExprItem* next = it.last ? nullptr : &items[i + 1];
    switch (it.kind) {
      case kItemConst: put_const(b, it.w[0], it.is_signed != 0); break;
      case kItemConst64: put_const64(b, it.w[1], it.w[2], it.is_signed != 0); break;
      case kItemLocation:
        put_based(b, here ? here->number : 0, here ? SECoffset() : 0, items, i);
        break;
      case kItemSymbol: {
        const AsmSymbol* sym = it.sym;
        if (!sym) break;
        if (sym->kind == kSymImport) {
          b.push_back(2);
          put32(b, external_number(sym));
        } else if (sym->kind == kSymSection) {
          // The size of a section is one term, written by its sizeof.
          if (next && next->kind == kItemOperator && next->w[0] == kOpSizeof) {
            b.push_back(4);
            put32(b, sym->section ? sym->section->number : 0);
            ++i;
          } else {
            b.push_back(5);
            put32(b, sym->section ? sym->section->number : 0);
          }
        } else if ((sym->kind == kSymLabel || sym->kind == kSymAbsLabel) && sym->section) {
          put_based(b, sym->section->number, SYMsection_offset(sym), items, i);
        } else {
          put_const(b, sym->value, false);
        }
        break;
      }
      case kItemOperator: {
        if (it.w[0] == kOpHi || it.w[0] == kOpLo) {
          b.push_back(it.w[0] == kOpHi ? 64 : 65);
          b.push_back(0);
        } else if (it.w[0] == kOpEor) {
          ERreport(1, 518, "XOR");
          b.resize(start);
          put_const(b, 0, false);
          b.push_back(0xFF);
          return;
        } else if (const int code = op_code(it.w[0]); code >= 0) {
          b.push_back(static_cast<uint8_t>(code));
        }
        break;
      }
      default: break;
    }
    if (items[i].last) break;
  }
  b.push_back(0xFF);
}

inline void TextChunk::insert(const uint8_t* p, uint32_t n) {
  if (holding_ && held_size_ + n <= kTextHold && g_w.section) {
    copy_bytes(held_ + held_size_, p, n);
    held_size_ += n;
    size_ += n;
    return;
  }
  insert_more(p, n);
}

void TextChunk::insert_more(const uint8_t* p, uint32_t n) {
  if (n == 0) return;
  size_ += n;
  // Bytes outside any section are not written.
  if (!g_w.section) return;
  if (!open()) {
    omf_check(omf_write_record_a0(g_w.work, 0, g_w.section->number, g_w.file));
    // Text addresses are offsets within the section, for absolute sections too.
    const uint32_t base = g_w.section->relocatable ? 0 : g_w.section->start;
    held_address_ = g_w.address - base;
    holding_ = true;
  }
  if (holding_) {
    if (held_size_ + n <= kTextHold) {
      std::memcpy(held_ + held_size_, p, n);
      held_size_ += n;
      return;
    }
    // Grown past what is held: the record is streamed from here on.
    omf_check(omf_text_begin(g_w.work, &text_, held_address_));
    omf_check(omf_text_put(g_w.work, &text_, held_, held_size_));
    omf_check(omf_text_put(g_w.work, &text_, p, n));
    held_size_ = 0;
    holding_ = false;
    return;
  }
  omf_check(omf_text_put(g_w.work, &text_, p, n));
}

void TextChunk::finish() {
  if (holding_) {
    omf_check(omf_write_text(g_w.work, held_address_, held_size_, held_));
  } else if (open()) {
    omf_check(omf_text_end(g_w.work, &text_));
  }
  held_size_ = 0;
  holding_ = false;
  size_ = 0;
}

void TextChunk::clear() {
  text_ = OmfTextStream{};
  held_size_ = 0;
  holding_ = false;
  size_ = 0;
}

void clear_fixups() {
  g_w.fixups.clear();
  g_w.exprs.clear();
  g_w.expr_starts.clear();
  g_w.terms.clear();
  g_w.term_starts.clear();
}

void flush() {
  if (!g_w.section || !g_w.bytes.open()) {
    g_w.bytes.clear();
    clear_fixups();
    return;
  }
  g_w.bytes.finish();
  if (!g_w.fixups.empty()) {
    const size_t count = g_w.fixups.size();
    g_w.expr_starts.push_back(static_cast<uint32_t>(g_w.exprs.size()));
    g_w.term_starts.push_back(static_cast<uint32_t>(g_w.terms.size()));
    for (size_t i = 0; i < count; ++i) {
      OmfFixup& f = g_w.fixups[i];
      OmfFixupTerm* t = g_w.terms.data() + g_w.term_starts[i];
      const size_t terms = g_w.term_starts[i + 1] - g_w.term_starts[i];
      for (size_t k = 0; k < terms; ++k) t[k].next = k + 1 < terms ? &t[k + 1] : nullptr;
      f.terms = terms ? t : nullptr;
      f.expr = g_w.exprs.data() + g_w.expr_starts[i];
      f.expr_length = g_w.expr_starts[i + 1] - g_w.expr_starts[i];
      f.next = i + 1 < count ? &g_w.fixups[i + 1] : nullptr;
    }
    omf_check(omf_write_fixups(g_w.work, g_w.fixups.data(), static_cast<uint32_t>(count)));
  }
  g_w.bytes.clear();
  clear_fixups();
}

// Bytes at the current location of the current section; a new chunk when
// they do not continue the one being collected.
void emit(const uint8_t* p, uint32_t n) {
  AsmSection* s = SECcurrent();
  if (!s || n == 0) return;
  const uint32_t at = s->location;
  if (g_w.section != s || g_w.address + g_w.bytes.size() != at) {
    flush();
    g_w.section = s;
    g_w.address = at;
    g_w.file = STMcurrent() ? STMcurrent()->file : 0;
  }
  g_w.bytes.insert(p, n);
}

void add_fixup(uint32_t offset, const uint8_t* position, const uint8_t* width, uint32_t fields,
               ExprRecord* e) {
  OmfFixup f{};
  f.terms_minus1 = static_cast<uint8_t>(fields - 1);
  f.flag2 = 1;
  f.check_mode = (e->flags & kExprSigned) ? 1 : 0;
  f.address = SECoffset() + offset;
  f.line = AMopt_given(kOptNoFileNames) ? 0 : STMline();
  g_w.term_starts.push_back(static_cast<uint32_t>(g_w.terms.size()));
  for (uint32_t i = 0; i < fields; ++i) g_w.terms.push_back({nullptr, position[i], width[i]});
  g_w.expr_starts.push_back(static_cast<uint32_t>(g_w.exprs.size()));
  relocation(g_w.exprs, e);
  g_w.fixups.push_back(f);
}

void put_value(std::vector<uint8_t>& out, uint32_t v, uint32_t unit) {
  for (int i = static_cast<int>(unit) - 1; i >= 0; --i) out.push_back(i < 4 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
}

// A data value: its bytes, or zeros and a fixup when it is not absolute.
void data_value(std::vector<uint8_t>& out, ExprRecord* e, uint32_t unit) {
  uint32_t v = 0;
  const uint32_t offset = static_cast<uint32_t>(out.size());
  if (e && AMexp_eval(e) == 0 && AMexp_kind(e) != kExpAbsolute) {
    put_value(out, 0, unit);
    const uint8_t pos[1] = {0};
    const uint8_t width[1] = {static_cast<uint8_t>(unit * 8)};
    add_fixup(offset, pos, width, 1, e);
    return;
  }
  if (e) AMexp_absval(e, &v);
  put_value(out, v, unit);
}

// Bit data collects in one pending byte, least significant bit first.
struct BitByte {
  uint8_t byte = 0;
  bool pending = false;
};
BitByte g_bits;

// A pending bit byte goes into the chunk before anything else does.
void flush_bits() {
  if (!g_bits.pending) return;
  g_w.bytes.push_back(g_bits.byte);
  g_bits = BitByte{};
}

// count bits, all set or all clear, from the section's bit position on;
// each byte that fills up joins the chunk.
void emit_bits(const AsmSection* s, uint32_t count, bool set) {
  uint32_t i = s->bit_position;
  for (uint32_t k = 0; k < count; ++k, ++i) {
    if (set) g_bits.byte = static_cast<uint8_t>(g_bits.byte | 1u << (i % 8));
    g_bits.pending = true;
    if ((i + 1) % 8 == 0) flush_bits();
  }
}

bool is_bit_data(const StmtNode* n) {
  return n->kind == kNodeDirective && n->payload.directive && n->payload.directive->code == 13 &&
         n->payload.directive->field[0] == 1;
}

void obj_directive(StmtNode* n);

[[gnu::always_inline]] inline void statement(StmtNode* n) {
  if (n->kind == kNodeInstruction) {
    flush_bits();
    AsmSection* s = SECcurrent();
    // A DUMMY section (a structure among them) lays out offsets only.
    if (s && s->type == kSecDummy) return;
    const InstrRecord* r = n->payload.instr;
    if (!r) return;
    const uint8_t* code = INSTcode(*r);
    if (!code) {
      std::vector<uint8_t> nop(r->size, 0);
      emit(nop.data(), static_cast<uint32_t>(nop.size()));
      return;
    }
    if (g_w.section != s || g_w.address + g_w.bytes.size() != s->location || g_w.file != n->file) {
      flush();
      g_w.section = s;
      g_w.address = s->location;
      g_w.file = n->file;
    }
    if (g_w.lines) OBJlines_add(n->file, STMline(), s->number, SECoffset());
    for (const RelocField* f = INSTrelocs(*r); f; f = f->next)
      if (f->expr) add_fixup(f->offset, f->position, f->width, f->extra_fields + 1u, f->expr);
    g_w.bytes.insert(code, r->code_length);
    return;
  }
  if (n->kind == kNodeDirective) obj_directive(n);
}

void obj_directive(StmtNode* n) {
  if (!is_bit_data(n)) flush_bits();
  if (SECcurrent() && SECcurrent()->type == kSecDummy) return;
  if (!n->payload.directive) return;
  DirectiveRecord* d = n->payload.directive;
  if (d->code == 20) {
    OBJlines_debug(d->field[0] == 1);  // .DEBUG ON / OFF
    g_w.lines = OBJlines_collecting();
  }
  AsmSection* s = SECcurrent();
  if (!s) return;
  std::vector<uint8_t> out;
  auto start_chunk = [&]() {
    // Data from another source file starts a chunk of its own.
    if (g_w.section != s || g_w.address + g_w.bytes.size() != s->location || g_w.file != n->file) {
      flush();
      g_w.section = s;
      g_w.address = s->location;
      g_w.file = n->file;
    }
  };
  switch (d->code) {
    case 3:
      // Entering the section of the chunk again continues it.
      if (g_w.section != s) flush();
      break;
    case 1:  // .END
    case 5:
    case 6:
    case 16:
    case 17:
      flush();
      break;
    case 4:
      if (d->field[3] == kAlignNopFill && d->size_bytes) {
        // The fill is code: NOP instructions, after a zero byte when the
        // gap is odd. The location has moved past the gap already.
        const uint32_t gap = d->size_bytes;
        if (g_w.section != s || g_w.address + g_w.bytes.size() != s->location - gap || g_w.file != n->file) {
          flush();
          g_w.section = s;
          g_w.address = s->location - gap;
          g_w.file = n->file;
        }
        if (gap & 1) g_w.bytes.push_back(0);
        for (uint32_t i = 0; i < gap / 2; ++i) {
          g_w.bytes.push_back(kNopCode >> 8);
          g_w.bytes.push_back(kNopCode & 0xFF);
        }
        break;
      }
      // Text is split at an alignment; the fill is left to the linker.
      flush();
      break;
    case 12: {
      start_chunk();
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      uint32_t count = 0;
      if (const uint32_t* p = FEpacked_values(d, count)) {
        for (uint32_t i = 0; i < count; ++i) put_value(out, p[i], unit);
      } else {
        for (auto* v = reinterpret_cast<FeValue*>(d->field[2]); v; v = v->next) data_value(out, v->expr, unit);
      }
      g_w.bytes.insert(out.data(), static_cast<uint32_t>(out.size()));
      break;
    }
    case 13: {
      start_chunk();
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      uint32_t v = 0;
      auto* e = reinterpret_cast<ExprRecord*>(d->field[3]);
      if (e) AMexp_absval(e, &v);
      if (d->field[0] == 1) {
        emit_bits(s, d->size_bits, v != 0);
        break;
      }
      std::vector<uint8_t> one;
      put_value(one, v, unit);
      for (uint32_t i = 0; unit && i < d->size_bytes / unit; ++i) out.insert(out.end(), one.begin(), one.end());
      g_w.bytes.insert(out.data(), static_cast<uint32_t>(out.size()));
      break;
    }
    case 14:
      start_chunk();
      for (auto* v = reinterpret_cast<FeValue*>(d->field[2]); v; v = v->next)
        g_w.bytes.insert(v->bytes, v->length);
      break;
    case 15: {
      start_chunk();
      const auto* v = reinterpret_cast<const FeValue*>(d->field[3]);
      for (uint32_t i = 0; v && v->length && i < d->size_bytes / v->length; ++i)
        g_w.bytes.insert(v->bytes, v->length);
      break;
    }
    case 18:
      start_chunk();
      for (auto* v = reinterpret_cast<FeValue*>(d->field[0]); v; v = v->next)
        g_w.bytes.insert(v->bytes, v->length);
      break;
    case 19: {
      start_chunk();
      const auto* v = reinterpret_cast<const FeValue*>(d->field[1]);
      for (uint32_t i = 0; v && v->length && i < d->size_bytes / v->length; ++i)
        g_w.bytes.insert(v->bytes, v->length);
      break;
    }
    default:
      break;
  }
}

void write_body() {
  char when[15];
  stamp(when);
  g_w.externals.clear();
  std::vector<AsmSymbol*> publics;
  for (AsmSymbol* s = SYMfirst(); s; s = SYMnext()) {
    // An import that nothing references lost its import flag: not listed.
    if (s->kind == kSymImport) {
      if (s->flags & kSymFlagImport) g_w.externals.push_back(s);
    }
    else if (s->flags & kSymFlagExport) publics.push_back(s);
  }
  for (AsmSymbol* s : publics)
    if (s->kind < kSymAbsolute || s->kind > kSymLabel) ERreport(2, 526, TXTstr(s->name));

  AsmSection* entry_section = nullptr;
  uint32_t entry_offset = 0;
  const bool entry = STMentry(entry_section, entry_offset);
  OmfModuleHeader m{};
  m.kind = 2;
  m.sub_kind = 0xFF;
  std::memcpy(m.stamp, when, 15);
  m.unit_count = 1;
  m.info_present = 0;
  const uint8_t params[9] = {0x08, 0x00, 0x04, 0x20, 0x00, 0x00, 0x01, 0x00, 0x01};
  m.param1 = params[0], m.bank_mode = params[1], m.address_width = params[2], m.address_bits = params[3];
  m.param5 = params[4], m.bank_shift = params[5], m.byte_order = params[6], m.param8 = params[7];
  m.param9 = params[8];
  m.entry_flag = entry ? 1 : 0;
  m.entry_section = entry && entry_section ? entry_section->number : 0;
  m.entry_offset = entry_offset;
  const std::string module = TXTstr(g_src[1].text);
  m.module_name = module.c_str();
  m.cpu_name = g_cpu.cpu_tag.c_str();
  omf_check(omf_write_module_header(g_w.work, &m));
  // The libraries that .LIBRARY named, in source order.
  if (const uint32_t n = AMopt_count(kSourceSettingTable, 13)) {
    std::vector<const char*> libraries;
    for (uint32_t i = 1; i <= n; ++i) libraries.push_back(AMopt_item(kSourceSettingTable, 13, i)->c_str());
    const OmfNameList list{n, libraries.data()};
    omf_check(omf_write_record_85(g_w.work, &list));
  }

  std::vector<std::string> files;
  for (uint32_t i = 0; i < AMfile_count(); ++i) {
    std::string name = AMfile_name(i) ? AMfile_name(i) : "";
    if (AMopt_given(kOptNoFileNames)) name.clear();
    else if (g_run.fixed_clock) {
      const size_t slash = name.find_last_of("/\\");
      name = "//TestMode//" + (slash == std::string::npos ? name : name.substr(slash + 1));
    }
    files.push_back(name);
  }
  std::vector<const char*> file_names;
  for (const std::string& f : files) file_names.push_back(f.c_str());
  uint32_t sections = 0;
  for (AsmSection* s = SEClist(); s; s = s->next)
    if (s->type != kSecDummy) ++sections;
  uint32_t warnings = 0, errors = 0;
  ERcounts(warnings, errors);
  OmfUnitHeader u{};
  u.kind = 1;
  u.section_count = sections;
  u.extref_count = static_cast<uint32_t>(g_w.externals.size());
  u.extdef_count = static_cast<uint32_t>(publics.size());
  u.unit_name = module.c_str();
  u.tool_tag = g_cpu.tool_tag.empty() ? "A_VA20" : g_cpu.tool_tag.c_str();
  std::memcpy(u.stamp, when, 15);
  u.byte35 = errors ? 2 : warnings ? 1 : 0;
  u.flag = 1;
  u.value7 = 0x7F;
  // A compiler unit description (._LANGUAGE) names the tool, raises the
  // result level to the compiler's, and gives the option byte.
  const DbgState& lang = DBGstate();
  if (lang.language_given) {
    u.tool_tag = lang.language.c_str();
    if (lang.attribute1 != 255 && lang.attribute1 > u.byte35) u.byte35 = lang.attribute1;
    u.flag = static_cast<uint8_t>(lang.attributes23 >> 7);
    u.value7 = static_cast<uint8_t>(lang.attributes23 & 0x7F);
  }
  const uint8_t tail[5] = {0xFF, 0, 0, 0, 0};
  std::memcpy(u.bytes5, tail, 5);
  u.name_count = static_cast<uint32_t>(file_names.size());
  u.names = file_names.data();
  omf_check(omf_write_unit_header(g_w.work, &u));

  for (AsmSection* s = SEClist(); s; s = s->next) {
    if (s->type == kSecDummy) continue;
    const TypeRow row = type_row(s->type);
    OmfSectionDef d{};
    d.kind = s->relocatable ? 1 : 0;
    d.address = s->relocatable ? 0 : s->start;
    d.full_address = d.address;
    d.open_size = s->limit_state == 2 ? 1 : 0;
    d.size = d.open_size ? 0 : s->size;
    d.alignment = s->relocatable ? s->start : 0;
    d.type = row.type;
    d.link = s->relocatable ? row.sharing : 0x0F;
    d.read = row.a, d.write = row.b, d.execute = row.c, d.init = row.d;
    d.name = TXTstr(s->symbol->name);
    omf_check(omf_write_section_def(g_w.work, &d));
  }
  if (!g_w.externals.empty()) {
    std::vector<OmfExtRef> refs;
    for (AsmSymbol* s : g_w.externals) refs.push_back({0xFF, TXTstr(s->name)});
    OmfExtRefList l{static_cast<uint32_t>(refs.size()), refs.data()};
    omf_check(omf_write_extref_list(g_w.work, &l));
  }
  if (!publics.empty()) {
    std::vector<OmfExtDef> defs;
    std::vector<std::vector<uint8_t>> values(publics.size());
    for (size_t i = 0; i < publics.size(); ++i) {
      AsmSymbol* s = publics[i];
      OmfExtDef d{};
      d.name = TXTstr(s->name);
      if (s->kind == kSymAbsolute) {
        d.kind = 3;
        d.byte = s->extra;
        const uint32_t n = value_size(s->value, s->extra != 0);
        for (int k = static_cast<int>(n) - 1; k >= 0; --k) values[i].push_back(static_cast<uint8_t>(s->value >> (8 * k)));
        d.length = static_cast<uint8_t>(n);
        d.bytes = values[i].data();
      } else if (s->kind == kSymAbsLabel || s->kind == kSymLabel) {
        d.kind = 2;
        d.section = s->section ? s->section->number : 0;
        d.value = SYMsection_offset(s);
      } else {
        continue;  // reported above
      }
      defs.push_back(d);
    }
    OmfExtDefList l{static_cast<uint32_t>(defs.size()), defs.data(), nullptr};
    omf_check(omf_write_extdef_list(g_w.work, &l));
  }
  g_w.part1 = std::ftell(g_w.work);

  // Line information: -g with debugging output on (.DEBUG), own debug only.
  const bool compiler_debug = DBGstate().language_given;
  OBJlines_start(AMopt_debug_wanted() && !compiler_debug);
  g_w.lines = OBJlines_collecting();
  for (StmtNode* n = STMfirst(); n; n = STMnext()) statement(n);
  flush_bits();
  flush();
  g_w.part2 = std::ftell(g_w.work);
  g_w.index.clear();
  if (AMopt_debug_wanted()) {
    if (compiler_debug) {
      DBGwrite_debug_records(g_w.work, 0);
      for (const DbgSymbolEntry& e : DBGsymbols()) {
        uint32_t offset = 0;
        omf_check(omf_intern_name(e.name.c_str(), &offset));
        g_w.index.push_back({e.name, e.scope, e.module_flag});
      }
    } else {
      OBJwrite_own_debug(g_w.work, g_w.index, omf_check);
    }
  }
  OBJlines_release();
  // The debug part is empty when a compiler source wrote no debug record.
  g_w.debug_part = std::ftell(g_w.work) != g_w.part2;
  omf_check(omf_write_end(g_w.work));
}

// Copies the bytes [from, to) of the work file to the object, a block at a
// time: a part can be as large as the sections' text.
void copy_part(std::FILE* out, long from, long to) {
  if (to <= from) return;
  if (std::fseek(g_w.work, from, SEEK_SET) != 0) ERfatal(904, "temp-file");
  static uint8_t buf[64 * 1024];
  for (long left = to - from; left > 0;) {
    const size_t n = left < static_cast<long>(sizeof buf) ? static_cast<size_t>(left) : sizeof buf;
    if (std::fread(buf, 1, n, g_w.work) != n) ERfatal(904, "temp-file");
    if (std::fwrite(buf, 1, n, out) != n) ERfatal(903, "obj-file");
    left -= static_cast<long>(n);
  }
}

// The symbol index 0x97 of the debug symbols gathered by the debug part.
void write_index(std::FILE* out) {
  std::vector<OmfGlobalSymbol> entries;
  for (const ObjIndexEntry& e : g_w.index) entries.push_back({e.name.c_str(), e.scope, e.language});
  const OmfGlobalSymbolList index{static_cast<uint32_t>(entries.size()), entries.empty() ? nullptr : entries.data()};
  omf_check(omf_write_record_97(out, &index));
  g_w.index.clear();
}

}  // namespace

void OBJwrite() {
  if (!AMopt_value(kOptObjectOutput) || !AMwork_name(kSlotObject)) return;
  // An object of an earlier run must not stand for this one.
  std::remove(AMwork_name(kSlotObject));
  // An assembly with errors gets no object, except in test mode.
  uint32_t warnings = 0, errors = 0;
  ERcounts(warnings, errors);
  if (errors && !g_run.test_mode) {
    g_opt[kOptObjectOutput].value = 0;  // the listing names no object
    return;
  }
  // A section that ends inside a partly filled byte of bit data holds it.
  for (AsmSection* s = SEClist(); s; s = s->next)
    if (s->bit_position) ++s->size;
  g_bits = BitByte{};
  omf_name_hash_size = 10007;
  omf_check(omf_init(4, 0, 1, 2));
  omf_check(omf_open_name_area());
  // The work file "otXXXXXX" in the work folder; the driver removes it at
  // the end of the run unless -@tmp keeps it.
  // The name is made with the file, empty: it is opened without being
  // cut to nothing, which the file system takes for a file replaced in
  // place and writes out to the disk when it is closed.
  const char* work_name = AMwork_ensure_name(kSlotObjectWork, ".otm");
  g_w.work = AMwork_open(kSlotObjectWork, FILsize(work_name) == 0 ? "r+b" : "w+b");
  // Records run from a few bytes to a few hundred: a larger buffer spares
  // system calls.
  std::setvbuf(g_w.work, g_work_buffer, _IOFBF, kFileBuffer);
  write_body();
  ERcounts(warnings, errors);
  if (errors && !g_run.test_mode) {
    g_opt[kOptObjectOutput].value = 0;
    AMwork_close(kSlotObjectWork);
    omf_close_name_area();
    omf_close_debug_name_area();
    omf_term();
    return;
  }
  std::FILE* out = AMwork_open(kSlotObject, "wb");
  std::setvbuf(out, g_object_buffer, _IOFBF, kFileBuffer);
  const OmfFileHeader h{3, 1, 5, {0x03, 0x02, 0x03, 0x07, 0x00, 0xFF}};
  omf_check(omf_write_file_header_v2(out, &h));
  omf_check(omf_write_name_area(out));
  // Part 1 (module header to the public list), the symbol index, part 2
  // (the text) with the debug start and unit records (20 bytes) of a debug
  // part, the debug-name area, then part 3 (debug records and the end).
  std::fflush(g_w.work);
  if (std::fseek(g_w.work, 0, SEEK_END) != 0) ERfatal(904, "temp-file");
  const long end = std::ftell(g_w.work);
  copy_part(out, 0, g_w.part1);
  write_index(out);  // its names are in the name area already
  omf_close_name_area();
  const long split = g_w.debug_part ? g_w.part2 + kDebugHead : g_w.part2;
  copy_part(out, g_w.part1, split);
  if (g_w.debug_part) omf_check(omf_write_debug_name_area(out));
  omf_close_debug_name_area();
  copy_part(out, split, end);
  AMwork_close(kSlotObjectWork);
  AMwork_close(kSlotObject);
  omf_term();
}

}  // namespace kzasm
