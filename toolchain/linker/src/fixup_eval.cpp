// The fixup evaluator: runs each fixup entry's postfix expression on a small
// stack of {value, bit number, signed} entries, with the section, symbol
// and group values that allocation and binding produced, and patches the
// result into the entry's bit field with the range check.
#include <string>
#include <string_view>

#include "kvomf/omf.h"
#include "kzlink/output.h"
#include "link_internal.h"
#include "placement.h"

namespace kzlink {

namespace {

// No member initialisers: the evaluator's stack is not cleared for every
// fixup (only entries below the depth are read); {} gives a zero entry.
struct StackEntry {
  uint32_t value;
  // Travels beside value: OMF_FX_BIT_ADDR sets it, OMF_FX_BIT_NUMBER turns it into a value, and
  // results pushed without it get bit 0.
  uint32_t bit;
  uint32_t is_signed;
};

// One evaluator serves one fixup: terms push entries, operators pop their operands and push a
// result, and run returns the top entry. It holds references to the context and the fixup, so both
// must outlive it.
class Evaluator {
 public:
  Evaluator(const FixupContext& ctx, const OmfFixup& fx) : ctx_(ctx), fx_(fx) {}

  // Walks the expression and pops its result (138 for bytes after the end
  // or an expression cut short; the result is what the stack holds).
  StackEntry run();

 private:
  void push(StackEntry e) {
    // An entry pushed onto a full stack is dropped, which keeps depth_ within kDepth.
    if (depth_ < kDepth) stack_[depth_++] = e;
  }
  void push(uint32_t v, uint32_t is_signed = 0, uint32_t bit = 0) { push(StackEntry{v, bit, is_signed}); }
  StackEntry pop() {
    // An operator without enough operands reports 138 and gets a zero entry, so the evaluation
    // carries on.
    if (depth_ == 0) {
      bad_format();
      return {};
    }
    return stack_[--depth_];
  }
  void bad_format() { link_report(138, ctx_.input ? ctx_.input->path : ""); }
  void bad_relocation() { link_report(214, ctx_.input ? ctx_.input->path : ""); }

  bool byte(uint8_t& b) {
    if (pos_ >= fx_.expr_length) return false;
    b = fx_.expr[pos_++];
    return true;
  }
  // Reads index_width bytes, most significant first: with width 2 the bytes 01 02 give 258. A
  // width of 0 reads nothing and gives 0.
  bool index(uint32_t& n) {
    n = 0;
    for (uint32_t i = 0; i < ctx_.index_width; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      n = n << 8 | b;
    }
    return true;
  }
  // A length byte and that many bytes, as a big-endian number.
  bool counted(uint8_t& n, const uint8_t*& bytes) {
    if (!byte(n)) return false;
    // pos_ does not pass expr_length, so this subtraction cannot wrap. The returned pointer refers
    // into the expression itself; nothing is copied.
    if (fx_.expr_length - pos_ < n) return false;
    bytes = fx_.expr + pos_;
    pos_ += n;
    return true;
  }

  bool term(uint8_t code);
  void op(uint8_t code);
  UnitSection* section_of(uint32_t n) {
    LinkUnit* u = ctx_.unit;
    if (!u || n >= u->sections.size()) return nullptr;
    return &u->sections[n];
  }
  StackEntry external(uint32_t n);
  StackEntry undefined(const char* name);

  static constexpr int kDepth = 100;
  const FixupContext& ctx_;
  const OmfFixup& fx_;
  StackEntry stack_[kDepth];
  int depth_ = 0;
  uint32_t pos_ = 0;
};

uint32_t const_value(uint8_t sign, uint8_t n, const uint8_t* bytes) {
  return static_cast<uint32_t>(omf_fixup_constant(sign, n, bytes));
}

StackEntry Evaluator::undefined(const char* name) {
  // Names with these prefixes need no definition: "_ROM_data" stands for the image address of
  // output section "data" and "_RAM_data" for its run address. Both prefixes have five characters,
  // which the substr(5) below relies on.
  static constexpr std::string_view kRom = "_ROM_", kRam = "_RAM_";
  std::string_view s = name ? name : "";
  bool rom = s.substr(0, kRom.size()) == kRom, ram = s.substr(0, kRam.size()) == kRam;
  if (!rom && !ram) {
    report_symbol(105, name ? name : "");
    return {};
  }
  std::string section(s.substr(5));
  OutputSection* os = find_output_section(section.c_str());
  if (!os) {
    link_report(132, section.c_str());
    return {};
  }
  if (!image_named(section.c_str())) {
    link_report(270, section.c_str());
    return {};
  }
  return {rom ? os->image.address : os->run.address, 0, 0};
}

StackEntry Evaluator::external(uint32_t n) {
  LinkUnit* u = ctx_.unit;
  if (!u || n >= u->refs.size() || !u->refs[n]) {
    bad_relocation();
    return {};
  }
  LinkSymbol* ref = u->refs[n];
  LinkSymbol* s = ref;
  // Follow the bindings (and -df aliases) to the final definition; a chain
  // longer than the symbol pool would be a cycle.
  for (uint32_t hops = 0; s->link && hops < 1u << 24; ++hops) s = s->link;
  // s == ref means that the reference was not bound to anything. The message and the prefix test
  // use the name of the reference, not the name at the end of the chain.
  if (s == ref || !(s->flags & kSymbolDefinition)) return undefined(ref->name);
  // An output section attached to the symbol comes first, then the section of its defining unit;
  // both add the symbol value to a run address. Without a module, or with an index out of range,
  // the value stands alone.
  auto defined_address = [&]() -> uint32_t {
    if (s->section) return s->section->run.address + s->value;
    if (!s->module) return s->value;
    if (s->unit_index >= s->module->units.size()) return s->value;
    LinkUnit& du = s->module->units[s->unit_index];
    if (s->section_index >= du.sections.size()) return s->value;
    return du.sections[s->section_index].run.address + s->value;
  };
  // The inline bytes hold the sign, the length and then the digits of a constant.
  const uint8_t* inl = s->inline_bytes;
  uint8_t sign = inl ? inl[0] : 0;
  uint32_t constant = inl ? const_value(inl[0], inl[1], inl + 2) : 0;
  // Kinds 0 to 2 are plain addresses and kind 3 is the constant alone. Kinds 4 and 5 put the
  // constant into the bit number, beside an address or the bare symbol value.
  switch (s->kind) {
    case 0: case 1: case 2: return {defined_address(), 0, 0};
    case 3: return {constant, 0, sign};
    case 4: return {defined_address(), constant, sign};
    case 5: return {s->value, constant, sign};
    default:
      report_symbol(210, ref->name);
      return {};
  }
}

// False means that the expression ended inside a term, which run reports as 138. A reference that
// cannot be resolved still pushes a zero entry and returns true, so that the operators after it
// find their operands.
bool Evaluator::term(uint8_t code) {
  uint32_t n = 0;
  UnitSection* cur = ctx_.section;
  OutputSection* cur_out = cur ? cur->output : nullptr;
  SectionGroup* group = cur_out ? cur_out->group : nullptr;
  switch (code) {
    case OMF_FX_SECTION_ADDR: {
      if (!index(n)) return false;
      UnitSection* s = section_of(n);
      if (!s) bad_relocation();
      push(s ? s->run.address : 0);
      return true;
    }
    case OMF_FX_FIELD_ADDR:
      push(fx_.address);
      return true;
    case OMF_FX_EXTREF:
      if (!index(n)) return false;
      push(external(n));
      return true;
    case OMF_FX_CONSTANT: {
      uint8_t sign, len;
      const uint8_t* bytes;
      if (!byte(sign) || !counted(len, bytes)) return false;
      push(const_value(sign, len, bytes), sign);
      return true;
    }
    case OMF_FX_OUT_SECTION_SIZE:
    case OMF_FX_OUT_SECTION_ADDR: {
      if (!index(n)) return false;
      UnitSection* s = section_of(n);
      OutputSection* os = s ? s->output : nullptr;
      if (!os) {
        bad_relocation();
        push(0);
      } else {
        push(code == OMF_FX_OUT_SECTION_SIZE ? os->size : os->run.address);
      }
      return true;
    }
    case OMF_FX_CUR_SECTION_SIZE:
      push(cur ? cur->size : 0);
      return true;
    case OMF_FX_CUR_SECTION_ADDR:
      push(cur ? cur->run.address : 0);
      return true;
    case OMF_FX_GROUP_SIZE:
      push(group ? group->size : 0);
      return true;
    case OMF_FX_GROUP_ADDR:
      if (!group || group->copies.empty()) {
        bad_relocation();
        push(0);
      } else {
        // A group can have several copies; its address is the run address of the first one.
        push(group->copies.front().run.address);
      }
      return true;
    case OMF_FX_BIT_ADDR: {
      uint8_t l1, l2;
      const uint8_t *b1, *b2;
      if (!counted(l1, b1) || !counted(l2, b2)) return false;
      uint32_t first = const_value(0, l1, b1), second = const_value(0, l2, b2);
      // The second number counts bits from the first: 0x100 and 19 give address 0x102 and bit 3.
      push(first + second / 8, 0, second % 8);
      return true;
    }
    default:
      bad_relocation();
      return true;
  }
}

void Evaluator::op(uint8_t code) {
  // Unary operators are sorted out first because they pop one entry, while the others pop two.
  bool unary = code == OMF_FX_NEG || code == OMF_FX_LNOT || code == OMF_FX_NOT ||
               (code >= OMF_FX_VALUE && code <= OMF_FX_BYTE0_ALT);
  if (unary) {
    StackEntry x = pop();
    switch (code) {
      case OMF_FX_NEG: push(0u - x.value, 1); break;
      case OMF_FX_LNOT: push(x.value == 0 ? 1 : 0); break;
      // The bit number is inverted within its three bits, so bit 2 becomes bit 5.
      case OMF_FX_NOT: push(~x.value, 0, ~x.bit & 7); break;
      case OMF_FX_VALUE: push(x.value); break;
      case OMF_FX_BIT_NUMBER: push(x.bit); break;
      case OMF_FX_BYTE1: push(x.value >> 8 & 0xFF); break;
      default: push(x.value & 0xFF); break;
    }
    return;
  }
  if (code < OMF_FX_ADD || code > OMF_FX_GE) {
    bad_relocation();
    return;
  }
  // The right operand was pushed last and is popped first, so the order of these two pops matters:
  // 5, 3 and OMF_FX_SUB give 2.
  StackEntry r = pop(), l = pop();
  uint32_t either = (l.is_signed || r.is_signed) ? 1 : 0;
  // The sign mark of the result matters beyond this function, because evaluate_fixups picks its
  // range check by it. A non-zero check_mode marks arithmetic results as signed even when both
  // operands are unsigned; for shifts the right operand does not count.
  uint32_t arith_signed = either ? 1 : (fx_.check_mode != 0 ? 1 : 0);
  uint32_t shift_signed = (l.is_signed || fx_.check_mode != 0) ? 1 : 0;
  auto shift = [&](bool left) {
    uint32_t count = r.value;
    // A negative signed count turns the direction round: OMF_FX_SHL by -4 shifts right by 4.
    if (r.is_signed && static_cast<int32_t>(count) < 0) {
      count = 0u - count;
      left = !left;
    }
    if (count == 0) return l.value;
    if (left) return l.value << (count & 31);
    if (shift_signed) return static_cast<uint32_t>(static_cast<int32_t>(l.value) >> (count & 31));
    return count >= 32 ? 0u : l.value >> count;
  };
  switch (code) {
    case OMF_FX_ADD: push(l.value + r.value, arith_signed); break;
    case OMF_FX_SUB: push(l.value - r.value, arith_signed); break;
    case OMF_FX_MUL: push(l.value * r.value, arith_signed); break;
    case OMF_FX_DIV:
    case OMF_FX_REM:
      // Division by zero reports 250 and pushes 0, as the machine division must not be reached
      // with that divisor.
      if (r.value == 0) {
        link_report(250);
        push(0, arith_signed);
      } else if (code == OMF_FX_REM) {
        push(l.value % r.value, arith_signed);
      } else if (either) {
        int32_t a = static_cast<int32_t>(l.value), b = static_cast<int32_t>(r.value);
        // INT32_MIN / -1 does not fit in 32 bits and is undefined in C++, so the dividend
        // 0x80000000 is returned as the wrapped quotient.
        push(a == INT32_MIN && b == -1 ? l.value : static_cast<uint32_t>(a / b), arith_signed);
      } else {
        push(l.value / r.value, arith_signed);
      }
      break;
    case OMF_FX_SHL: push(shift(true), shift_signed); break;
    case OMF_FX_SHR: push(shift(false), shift_signed); break;
    case OMF_FX_EQ: push(l.value == r.value); break;
    case OMF_FX_NE: push(l.value != r.value); break;
    case OMF_FX_AND: push(l.value & r.value, 0, (l.bit & r.bit) & 7); break;
    case OMF_FX_OR: push(l.value | r.value, 0, (l.bit | r.bit) & 7); break;
    case OMF_FX_XOR: push(l.value ^ r.value, 0, (l.bit ^ r.bit) & 7); break;
    case OMF_FX_LAND: push(l.value && r.value); break;
    case OMF_FX_LOR: push(l.value || r.value); break;
    case OMF_FX_LT: push(l.value < r.value); break;
    case OMF_FX_LE: push(l.value <= r.value); break;
    case OMF_FX_GT: push(l.value > r.value); break;
    default: push(l.value >= r.value); break;
  }
}

StackEntry Evaluator::run() {
  bool ended = false;
  uint8_t b;
  while (!ended && byte(b)) {
    // Codes up to 31 are terms. The two bit selections are handled here because a width byte
    // follows them, and the remaining codes other than the end mark go to op.
    if (b <= 31) {
      if (!term(b)) {
        bad_format();
        break;
      }
    } else if (b == OMF_FX_HIGH_BITS || b == OMF_FX_LOW_BITS) {
      uint8_t w;
      if (!byte(w)) {
        bad_format();
        break;
      }
      StackEntry x = pop();
      // The tests for 32 and 0 avoid shifts by 32, which are undefined. With w = 8 the value
      // 0x12345678 gives 0x12 for the high bits and 0x78 for the low ones.
      uint32_t mask = w >= 32 ? 0xFFFFFFFFu : (1u << w) - 1;
      if (b == OMF_FX_LOW_BITS)
        push(x.value & mask);
      else if (w == 0)
        push(0);
      else
        push((w >= 32 ? x.value : x.value >> (32 - w)) & mask);
    } else if (b == OMF_FX_END) {
      ended = true;
    } else {
      op(b);
    }
  }
  if (ended && pos_ < fx_.expr_length) bad_format();
  return pop();
}

}  // namespace

void evaluate_fixups(const FixupContext& ctx, uint32_t text_offset, uint8_t* text, uint32_t count,
                     const void* fixup_record) {
  const auto* rec = static_cast<const OmfFixupRecord*>(fixup_record);
  kzmsg::MsgContext& m = g_link.msg;
  uint32_t n = 0;
  // Both the list and the count limit the loop, so it stops at whichever ends first. A null record
  // does nothing.
  for (const OmfFixup* fx = rec ? rec->entries : nullptr; fx && n < rec->count; fx = fx->next, ++n) {
    m.msg_set_number(0, fx->line);
    // The field: its parts in order, most significant first.
    uint32_t width = 0;
    for (const OmfFixupTerm* t = fx->terms; t; t = t->next) width += t->width;
    // Bit offsets are 64 bits wide because the byte distance is multiplied by 8. For an address
    // below text_offset the result is meaningless, so the loop over the parts runs only while
    // inside holds.
    uint64_t field_bit0 = (static_cast<uint64_t>(fx->address) - text_offset) * 8;
    bool inside = fx->address >= text_offset;
    for (const OmfFixupTerm* t = fx->terms; t && inside; t = t->next)
      inside = field_bit0 + t->offset + t->width <= static_cast<uint64_t>(count) * 8;
    // A field that is empty or reaches outside the text is reported and skipped before anything is
    // read or written, and the next fixup goes on.
    if (!inside || width == 0) {
      link_report(138, ctx.input ? ctx.input->path : "");
      continue;
    }
    // Bit 0 is the most significant bit of a byte, so bit 0 is read with a shift by 7.
    auto bit_at = [&](uint64_t bit) { return (text[bit / 8] >> (7 - bit % 8)) & 1u; };
    // Bit by bit, or a whole byte where one starts.
    uint64_t addend = 0;
    // The old contents of the field are the addend. Parts of 4 and 8 bits that hold 0xA and 0xBC
    // are joined to 0xABC.
    for (const OmfFixupTerm* t = fx->terms; t; t = t->next) {
      uint64_t at = field_bit0 + t->offset;
      for (uint32_t left = t->width; left;) {
        if (at % 8 == 0 && left >= 8) {
          addend = addend << 8 | text[at / 8];
          at += 8;
          left -= 8;
        } else {
          addend = addend << 1 | bit_at(at);
          ++at;
          --left;
        }
      }
    }

    Evaluator ev(ctx, *fx);
    StackEntry r = ev.run();
    uint64_t sum = (addend + r.value) & (width >= 64 ? ~0ull : (1ull << width) - 1);
    uint32_t sum32 = static_cast<uint32_t>(addend + r.value);
    if (width < 32) {
      uint32_t limit = (1u << width) - 1;
      int32_t as_signed = static_cast<int32_t>(sum32);
      int32_t low = -(1 << (width - 1)), high = (1 << (width - 1)) - 1;
      // An unsigned result may use the full width or be a small negative number; a signed one has
      // to lie in the signed range. In 8 bits 200 fits only when unsigned, while 0xFFFFFFFF, read
      // as -1, fits either way and is stored as 0xFF.
      bool fits = (!r.is_signed && sum32 <= limit) || (as_signed >= low && as_signed <= high);
      if (!fits) link_report(122, nullptr, nullptr, as_signed);
      sum = sum32 & limit;
    } else {
      // From 32 bits on there is no range check: the sum is taken modulo 2^32 and the bits above
      // it are written as zero.
      sum = width >= 64 ? sum32 : static_cast<uint64_t>(sum32) & ((1ull << width) - 1);
    }
    // Write the low bits back, most significant part first; other bits of
    // the bytes stay.
    // Bits of sum from 64 on are 0.
    uint32_t remaining = width;
    // remaining counts the bits still to be written and doubles as the shift. For 0xABC in parts
    // of 4 and 8 bits, the first part takes 0xA while remaining falls from 12 to 8, and the second
    // takes 0xBC.
    for (const OmfFixupTerm* t = fx->terms; t; t = t->next) {
      uint64_t at = field_bit0 + t->offset;
      for (uint32_t left = t->width; left;) {
        if (at % 8 == 0 && left >= 8) {
          remaining -= 8;
          text[at / 8] = remaining < 64 ? static_cast<uint8_t>(sum >> remaining) : 0;
          at += 8;
          left -= 8;
        } else {
          --remaining;
          uint32_t bit = remaining < 64 ? static_cast<uint32_t>(sum >> remaining & 1) : 0;
          uint8_t mask = static_cast<uint8_t>(0x80u >> (at % 8));
          // Only the addressed bit is set or cleared, so neighbouring instruction bits in the same
          // byte survive.
          text[at / 8] = static_cast<uint8_t>(bit ? text[at / 8] | mask : text[at / 8] & ~mask);
          ++at;
          --left;
        }
      }
    }
  }
  // Clears the line number set for each entry, so that later messages do not carry the line of the
  // last fixup.
  m.msg_set_number(0, 0);
}

}  // namespace kzlink
