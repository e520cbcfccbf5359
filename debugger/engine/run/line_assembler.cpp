// ua: the line assembler. A line is split into the mnemonic and its
// operands; each operand text is classified once (register, register list,
// immediate, value, the memory forms) and checked against the operand kinds
// of the mnemonic's row; the row's family then builds the code from the
// operand records and the row's opcode bytes. Every instruction produced is
// decoded with the opcode map of the chip's instruction set, so that a
// mnemonic the chip lacks (LDRES on the second set, SRCH0 on the base set)
// is refused. Fields are never cut: a value that does not fit is refused.
#include "run/line_assembler.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "kz_decode.h"
#include "kzdbg/engine.h"

namespace {

// ---- Operand kinds: the forms an operand of a row accepts ----------------------------
enum : uint32_t {
  // One bit per form, so that a row can accept several by combining them. formKind yields a single
  // bit and lineAssemble tests it against the row's mask.
  GR = 1,     // general register R0-R15 (AC, FP, SP)
  DR = 2,     // dedicated register TBR, RP, SSP, USP, MDH, MDL and PS
  IMM = 4,    // "#" and an expression
  VAL = 8,    // an expression (branch target, address)
  IND = 16,   // @Ri, @(Ri,x), @dir
  INC = 32,   // @Ri+
  DEC = 64,   // @-Ri
  LIST = 128  // (Ri, Rj-Rk, ...)
};

// The family selects the case in encode, and with it the meaning of the row's op bytes. A byte may
// be an opcode, a shift count or a flag depending on the family.
enum class Family {
  Fixed, Reg1, Reg2, RegImm5, Neg4, Logic, LogicMem, Bit, BitByte, Shift, Shift2, Ldi8, Ldi20,
  Ldi32, Ldi, Load, LoadHalf, Store, StoreHalf, Move, Imm8, Stack, RegList, Jump, Call, Branch,
  Exchange, Resource, DirectMove, Divide, LongBranch, LongCond
};

// Bytes a row leaves out of op are 0, and encode relies on that: a 0 flag is off, and for
// DirectMove a 0 opcode means the form does not exist. There is room for the kinds of two
// operands, so count must not exceed 2.
struct Row {
  const char* name;
  Family family;
  int count;
  uint32_t kinds[2];
  uint8_t op[7];
};

const Row kRows[] = {
#define UA_ROW(name, family, count, k0, k1, ...) {name, Family::family, count, {k0, k1}, {__VA_ARGS__}},
#include "run/line_assembler_mnemonics.def"
#undef UA_ROW
};

// ---- Registers ---------------------------------------------------------------------------
struct Register {
  const char* name;
  // The register's bit in a register list; 0 for dedicated registers, which parseList refuses by
  // class.
  uint16_t listBit;
  uint8_t cls;  // 1 general, 2 dedicated
  uint8_t number;
};

// AC, FP and SP carry the numbers and list bits of R13, R14 and R15. Later checks compare numbers,
// so either spelling gives the same code.
const Register kRegisters[] = {
    {"R0", 0x0001, 1, 0},   {"R1", 0x0002, 1, 1},   {"R2", 0x0004, 1, 2},   {"R3", 0x0008, 1, 3},
    {"R4", 0x0010, 1, 4},   {"R5", 0x0020, 1, 5},   {"R6", 0x0040, 1, 6},   {"R7", 0x0080, 1, 7},
    {"R8", 0x0100, 1, 8},   {"R9", 0x0200, 1, 9},   {"R10", 0x0400, 1, 10}, {"R11", 0x0800, 1, 11},
    {"R12", 0x1000, 1, 12}, {"R13", 0x2000, 1, 13}, {"R14", 0x4000, 1, 14}, {"R15", 0x8000, 1, 15},
    {"AC", 0x2000, 1, 13},  {"FP", 0x4000, 1, 14},  {"SP", 0x8000, 1, 15},  {"TBR", 0, 2, 0},
    {"RP", 0, 2, 1},        {"SSP", 0, 2, 2},       {"USP", 0, 2, 3},       {"MDH", 0, 2, 4},
    {"MDL", 0, 2, 5},       {"PS", 0, 2, 10},
};
// PS shares class 2 with the other dedicated registers but is transferred by codes of its own, so
// isDedicated excludes it and isPs picks it out.
constexpr uint8_t kPsNumber = 10;

bool equalNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

const Register* findRegister(const std::string& text) {
  for (const Register& r : kRegisters)
    if (equalNoCase(text, r.name)) return &r;
  return nullptr;
}

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Splits at commas outside parentheses.
std::vector<std::string> splitOperands(const std::string& text) {
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    // A stray closing parenthesis does not take the depth below 0; otherwise the commas after it
    // would no longer split.
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(trim(cur));
  return parts;
}

// An expression of the engine's evaluator; its errors are dropped.
bool evaluate(const std::string& text, uint32_t* out) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  // Only errors pushed by this evaluation are removed again. Those already on the stack stay, and
  // the refusal of the line adds its own single error.
  const int32_t before = dbgGetErrorCount();
  if (exprEvaluateU32(t.c_str(), out) == 0) return true;
  while (dbgGetErrorCount() > before) dbgRemoveError(dbgGetErrorCount() - 1);
  return false;
}

// ---- Operand records ------------------------------------------------------------------------
enum class OperandForm { Reg, Imm, Val, At, AtPair, Dir, Inc, Dec, List };

// The form decides which fields are valid. reg is null for Imm, Val, Dir and List, so the form has
// to be checked before num() or any other use of reg.
struct Operand {
  OperandForm form = OperandForm::Val;
  const Register* reg = nullptr;   // Reg, At, AtPair (base), Inc, Dec
  const Register* reg2 = nullptr;  // AtPair: a register second part
  uint32_t value = 0;              // Imm, Val, Dir, AtPair value part; List: the mask
};

uint32_t formKind(const Operand& o) {
  switch (o.form) {
    case OperandForm::Reg: return o.reg->cls == 1 ? GR : DR;
    case OperandForm::Imm: return IMM;
    case OperandForm::Val: return VAL;
    case OperandForm::At:
    case OperandForm::AtPair:
    case OperandForm::Dir: return IND;
    case OperandForm::Inc: return INC;
    case OperandForm::Dec: return DEC;
    case OperandForm::List: return LIST;
  }
  return 0;
}

// "R0,R2-R4" gives 0x01 | 0x04 | 0x08 | 0x10 = 0x1D. Order and repeats make no difference as the
// bits are merged. An empty body is refused because its one empty part names no register.
bool parseList(const std::string& body, uint32_t* mask) {
  *mask = 0;
  for (const std::string& part : splitOperands(body)) {
    const size_t dash = part.find('-');
    if (dash == std::string::npos) {
      const Register* r = findRegister(part);
      if (!r || r->cls != 1) return false;
      *mask |= r->listBit;
      continue;
    }
    const Register* a = findRegister(trim(part.substr(0, dash)));
    const Register* b = findRegister(trim(part.substr(dash + 1)));
    // A range must rise: R4-R2 is refused, while R3-R3 is accepted as R3 alone.
    if (!a || !b || a->cls != 1 || b->cls != 1 || a->number > b->number) return false;
    for (int n = a->number; n <= b->number; ++n) *mask |= 1u << n;
  }
  return *mask != 0;
}

// Register names are tried before expressions, so a program symbol called SP or R1 cannot be
// reached as a value. The form may be set even when false is returned; the operand must not be
// used then.
bool parseOperand(const std::string& text, Operand* o) {
  if (text.empty()) return false;
  if (text[0] == '#') {
    o->form = OperandForm::Imm;
    return evaluate(text.substr(1), &o->value);
  }
  // An opening parenthesis commits the text to a register list. A value such as (1+2) is therefore
  // refused and has to be written without a leading parenthesis.
  if (text[0] == '(') {
    if (text.back() != ')') return false;
    o->form = OperandForm::List;
    return parseList(text.substr(1, text.size() - 2), &o->value);
  }
  if (text[0] == '@') {
    const std::string rest = trim(text.substr(1));
    // If no register follows the minus sign, the text falls through to the direct address at the
    // end, so @-4 is still read as an expression.
    if (rest.size() > 1 && rest[0] == '-') {
      if (const Register* r = findRegister(trim(rest.substr(1)))) {
        o->form = OperandForm::Dec;
        o->reg = r;
        return true;
      }
    }
    if (!rest.empty() && rest[0] == '(') {
      if (rest.back() != ')') return false;
      const std::vector<std::string> parts = splitOperands(rest.substr(1, rest.size() - 2));
      if (parts.size() > 2) return false;
      // Inside parentheses the first part must be a register; a direct address cannot be written
      // this way.
      const Register* base = findRegister(parts[0]);
      if (!base) return false;
      o->reg = base;
      if (parts.size() == 1) {
        o->form = OperandForm::At;
        return true;
      }
      o->form = OperandForm::AtPair;
      // A register as the second part wins over an expression of the same name. @(R14,-8) leaves
      // reg2 null and stores 0xFFFFFFF8, and relForm uses this null to tell a displacement from an
      // index register.
      if ((o->reg2 = findRegister(parts[1])) != nullptr) return true;
      return evaluate(parts[1], &o->value);
    }
    if (!rest.empty() && rest.back() == '+') {
      if (const Register* r = findRegister(trim(rest.substr(0, rest.size() - 1)))) {
        o->form = OperandForm::Inc;
        o->reg = r;
        return true;
      }
    }
    if (const Register* r = findRegister(rest)) {
      o->form = OperandForm::At;
      o->reg = r;
      return true;
    }
    // What is left after @ is a direct address. Testing for a register comes first, or @R1 would
    // go to the evaluator.
    o->form = OperandForm::Dir;
    return evaluate(rest, &o->value);
  }
  if (const Register* r = findRegister(text)) {
    o->form = OperandForm::Reg;
    o->reg = r;
    return true;
  }
  o->form = OperandForm::Val;
  return evaluate(text, &o->value);
}

// ---- Code output ------------------------------------------------------------------------------
struct Code {
  uint32_t address;
  std::vector<uint8_t> bytes;
  std::vector<size_t> starts;  // offset of every instruction
  // The high byte goes first, whatever the byte order of the host. Called directly it adds an
  // extension word, which must not be recorded as the start of an instruction.
  void word(uint32_t w) {
    bytes.push_back(uint8_t(w >> 8));
    bytes.push_back(uint8_t(w));
  }
  void insn(uint32_t w) {
    starts.push_back(bytes.size());
    word(w);
  }
  // The address of the next instruction to be added; branches take it before they add their own
  // code.
  uint32_t here() const { return address + uint32_t(bytes.size()); }
};

// Reads the value as signed, so 0xFFFFFFF0 counts as -16. Values from 0x80000000 up are negative
// here; inRangeU is the test for unsigned fields.
bool inRange(uint32_t v, int64_t lo, int64_t hi) {
  const int64_t s = int32_t(v);
  return s >= lo && s <= hi;
}
bool inRangeU(uint32_t v, uint32_t hi) { return v <= hi; }
// n must be a power of two, as the test masks with n - 1.
bool aligned(uint32_t v, uint32_t n) { return (v & (n - 1)) == 0; }

bool isGeneral(const Operand& o) { return o.form == OperandForm::Reg && o.reg->cls == 1; }
bool isDedicated(const Operand& o) { return o.form == OperandForm::Reg && o.reg->cls == 2 && o.reg->number != kPsNumber; }
bool isPs(const Operand& o) { return o.form == OperandForm::Reg && o.reg->cls == 2 && o.reg->number == kPsNumber; }
bool isAtGeneral(const Operand& o) { return o.form == OperandForm::At && o.reg->cls == 1; }
bool isReg(const Operand& o, int n) { return isGeneral(o) && o.reg->number == n; }
uint32_t num(const Operand& o) { return o.reg->number; }

// A branch displacement from the instruction at `from` (relative to from + 2).
bool displacement(uint32_t target, uint32_t from, int32_t lo, int32_t hi, uint32_t* out) {
  // The subtraction wraps, which gives backward branches their sign: from 0x1000 to 0x0FF0 it
  // yields 0xFFFFFFEE, or -18. A forward target of 0x1010 yields 14, which Branch stores halved as
  // 7.
  const uint32_t disp = target - (from + 2);
  if (!inRange(disp, lo, hi) || !aligned(disp, 2)) return false;
  *out = disp;
  return true;
}

// LDI codes in three widths. 0x12 into R3 gives C123 in 8 bits; 0x12345 into R3 gives 9B13 2345 in
// 20 bits, with the top four bits inside the first word. Width 32 takes any value and uses two
// extension words.
bool loadImmediate(Code& c, int width, uint32_t v, uint32_t reg) {
  if (width == 8) {
    // Both signed and unsigned spellings of a byte are accepted, so -1 and 255 produce the same
    // code.
    if (!inRange(v, -128, 255)) return false;
    c.insn(0xC000 | (v & 0xFF) << 4 | reg);
  } else if (width == 20) {
    if (!inRangeU(v, 0xFFFFF)) return false;
    c.insn(0x9B00 | ((v >> 16) & 0xF) << 4 | reg);
    c.word(v & 0xFFFF);
  } else {
    c.insn(0x9F80 | reg);
    c.word(v >> 16);
    c.word(v & 0xFFFF);
  }
  return true;
}

// Bit 0 moves to bit 7 and so on: 0x01 becomes 0x80 and 0x06 becomes 0x60.
uint8_t reverse8(uint32_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (1u << i)) r |= uint8_t(0x80 >> i);
  return r;
}

// The memory operand's R13/R14/R15 forms for the loads and stores.
enum class Rel { None, R13Reg, R14Disp, R15Disp };
// Only three pairs have an encoding: R13 with a general register, and R14 or R15 with a
// displacement. Other pairs give None, which the transfers refuse.
Rel relForm(const Operand& m) {
  if (m.form != OperandForm::AtPair || m.reg->cls != 1) return Rel::None;
  if (m.reg->number == 13 && m.reg2 && m.reg2->cls == 1) return Rel::R13Reg;
  if (m.reg->number == 14 && !m.reg2) return Rel::R14Disp;
  if (m.reg->number == 15 && !m.reg2) return Rel::R15Disp;
  return Rel::None;
}

// The code of a load (mem -> reg) or store (reg -> mem) of a word.
bool wordTransfer(Code& c, const Operand& reg, const Operand& mem, bool store) {
  // A store code is its load code plus 0x1000. That holds for the R14 form too, which is written
  // out below because its load starts at 0x2000.
  const uint32_t base = store ? 0x1000 : 0;
  if (isGeneral(reg)) {
    const uint32_t i = num(reg);
    if (isAtGeneral(mem)) return c.insn(base | 0x0400 | num(mem) << 4 | i), true;
    switch (relForm(mem)) {
      case Rel::R13Reg: return c.insn(base | mem.reg2->number << 4 | i), true;
      case Rel::R14Disp:
        // The field holds a signed 8-bit count of words. @(R14,-8) into R2 stores -2 as 0xFE and
        // gives 2FE2.
        if (!inRange(mem.value, -512, 508) || !aligned(mem.value, 4)) return false;
        return c.insn((store ? 0x3000 : 0x2000) | ((mem.value >> 2) & 0xFF) << 4 | i), true;
      case Rel::R15Disp:
        // The R15 field has four bits and no sign, again counted in words, so the highest offset
        // is 15 * 4 = 60.
        if (!inRangeU(mem.value, 60) || !aligned(mem.value, 4)) return false;
        return c.insn(base | 0x0300 | ((mem.value >> 2) & 0xF) << 4 | i), true;
      case Rel::None: break;
    }
  }
  // Loads pop from @R15+ and stores push to @-R15; no other register works here. The form is
  // compared first because mem.reg is null for a direct address.
  const bool stack = mem.form == (store ? OperandForm::Dec : OperandForm::Inc) && mem.reg->cls == 1 && mem.reg->number == 15;
  if (!stack) return false;
  if (isGeneral(reg)) return c.insn(base | 0x0700 | num(reg)), true;
  if (isDedicated(reg)) return c.insn(base | 0x0780 | num(reg)), true;
  if (isPs(reg)) return c.insn(base | 0x0790), true;
  return false;
}

// The half-word and byte forms: @Rj, @(R13,Rj), @(R14,disp).
bool narrowTransfer(Code& c, const Row& row, const Operand& reg, const Operand& mem) {
  if (!isGeneral(reg)) return false;
  const uint32_t i = num(reg), shift = row.op[3];
  if (isAtGeneral(mem)) return c.insn(uint32_t(row.op[0]) << 8 | num(mem) << 4 | i), true;
  switch (relForm(mem)) {
    case Rel::R13Reg: return c.insn(uint32_t(row.op[1]) << 8 | mem.reg2->number << 4 | i), true;
    case Rel::R14Disp: {
      // The field counts elements: with a shift of 1 the offsets run from -256 to 254 and must be
      // even, with a shift of 0 from -128 to 127.
      const int32_t lo = -128 * (1 << shift), hi = 127 * (1 << shift);
      if (!inRange(mem.value, lo, hi) || !aligned(mem.value, 1u << shift)) return false;
      return c.insn(uint32_t(row.op[2]) << 8 | ((uint32_t(int32_t(mem.value) >> shift)) & 0xFF) << 4 | i), true;
    }
    default: return false;
  }
}

// lineAssemble has already matched the operands against the row's kinds, so a case checks just
// what the kinds leave open, such as which register is behind @ and whether a value fits. Without
// that match num() could meet a null reg.
bool encode(const Row& row, const Operand* o, Code& c) {
  const uint8_t* op = row.op;
  auto w8 = [&](uint32_t a, uint32_t rest) { c.insn(a << 8 | rest); return true; };
  switch (row.family) {
    case Family::Fixed: return w8(op[0], uint32_t(op[1]) << 4);
    case Family::Reg1: return w8(op[0], uint32_t(op[1]) << 4 | num(o[0]));
    case Family::Reg2: return w8(op[0], num(o[0]) << 4 | num(o[1]));
    case Family::RegImm5:
      if (isGeneral(o[0])) return w8(op[0], num(o[0]) << 4 | num(o[1]));
      if (!inRange(o[0].value, -16, 15)) return false;
      // The value takes five bits above the register field, so its top bit falls on the low bit of
      // the opcode byte. -3 is 0x1D and adds 0x1D0; op[1] must therefore be even.
      return c.insn(uint32_t(op[1]) << 8 | (o[0].value & 0x1F) << 4 | num(o[1])), true;
    case Family::Neg4:
      if (!inRange(o[0].value, -16, -1)) return false;
      // The sign is implied by the opcode, so four bits cover the range: -1 is stored as F and -16
      // as 0.
      return w8(op[0], (o[0].value & 0xF) << 4 | num(o[1]));
    case Family::Logic:
      if (isGeneral(o[1])) return w8(op[0], num(o[0]) << 4 | num(o[1]));
      if (!isAtGeneral(o[1])) return false;
      return w8(op[1], num(o[0]) << 4 | num(o[1]));
    case Family::LogicMem:
      if (!isAtGeneral(o[1])) return false;
      return w8(op[0], num(o[0]) << 4 | num(o[1]));
    case Family::Bit:
      if (!isAtGeneral(o[1]) || !inRangeU(o[0].value, 15)) return false;
      return w8(op[0], o[0].value << 4 | num(o[1]));
    case Family::BitByte: {
      if (!isAtGeneral(o[1]) || !inRangeU(o[0].value, 0xFF)) return false;
      // A nibble that would change nothing gets no instruction: F when op[2] is set, 0 otherwise.
      // With op[2] clear, 0x30 emits just the high half. If both nibbles are skipped the line is
      // accepted with a length of 0.
      const uint32_t skip = op[2] ? 0xF : 0;
      const uint32_t lo = o[0].value & 0xF, hi = o[0].value >> 4;
      if (lo != skip) c.insn(uint32_t(op[0]) << 8 | lo << 4 | num(o[1]));
      if (hi != skip) c.insn(uint32_t(op[1]) << 8 | hi << 4 | num(o[1]));
      return true;
    }
    case Family::Shift:
      if (isGeneral(o[0])) return w8(op[0], num(o[0]) << 4 | num(o[1]));
      if (!inRangeU(o[0].value, 31)) return false;
      // As with RegImm5, the fifth bit spills into the opcode byte: a count of 20 is 0x14 and adds
      // 0x140.
      return c.insn(uint32_t(op[1]) << 8 | (o[0].value & 0x1F) << 4 | num(o[1])), true;
    case Family::Shift2:
      if (!inRangeU(o[0].value, 31)) return false;
      return w8(op[0], (o[0].value & 0xF) << 4 | num(o[1]));
    case Family::Ldi8: return loadImmediate(c, 8, o[0].value, num(o[1]));
    case Family::Ldi20: return loadImmediate(c, 20, o[0].value, num(o[1]));
    case Family::Ldi32: return loadImmediate(c, 32, o[0].value, num(o[1]));
    case Family::Ldi: {
      const uint32_t v = o[0].value;
      // Takes the shortest width by unsigned size: 0xFF uses 8 bits, 0x100 uses 20 and 0x100000
      // uses 32. A negative value is a large unsigned one and so gets the 32-bit form.
      return loadImmediate(c, v < 0x100 ? 8 : v < 0x100000 ? 20 : 32, v, num(o[1]));
    }
    case Family::Load: return wordTransfer(c, o[1], o[0], false);
    // Loads are written memory first and stores register first, hence the exchanged arguments here
    // and in the half-word cases.
    case Family::Store: return wordTransfer(c, o[0], o[1], true);
    case Family::LoadHalf: return narrowTransfer(c, row, o[1], o[0]);
    case Family::StoreHalf: return narrowTransfer(c, row, o[0], o[1]);
    case Family::Move:
      // The opcodes come from this case and not from the row. The dedicated register sits in bits
      // 4 to 7 in both directions, so for a write to it the operands change places. A move between
      // two dedicated registers has no code and is refused.
      if (isGeneral(o[0]) && isGeneral(o[1])) return w8(0x8B, num(o[0]) << 4 | num(o[1]));
      if (isDedicated(o[0]) && isGeneral(o[1])) return w8(0xB7, num(o[0]) << 4 | num(o[1]));
      if (isPs(o[0]) && isGeneral(o[1])) return w8(0x17, 0x10 | num(o[1]));
      if (isGeneral(o[0]) && isDedicated(o[1])) return w8(0xB3, num(o[1]) << 4 | num(o[0]));
      if (isGeneral(o[0]) && isPs(o[1])) return w8(0x07, 0x10 | num(o[0]));
      return false;
    case Family::Imm8:
      // op[1] tells whether the row also accepts negative values; both kinds share the same eight
      // bits.
      if (!(op[1] ? inRange(o[0].value, -128, 255) : inRangeU(o[0].value, 255))) return false;
      return w8(op[0], o[0].value & 0xFF);
    case Family::Stack:
      if (!aligned(o[0].value, 4)) return false;
      // The byte count is stored in words, so 16 becomes 4. A row with op[1] set has a signed
      // field, from -512 to 508; the others reach 1020.
      if (!(op[1] ? inRange(o[0].value, -512, 508) : inRangeU(o[0].value, 1020))) return false;
      return w8(op[0], (o[0].value >> 2) & 0xFF);
    case Family::RegList: {
      const uint32_t mask = o[0].value;
      const uint32_t low = mask & 0xFF, high = mask >> 8;
      if (mask == 0 || mask > 0xFFFF) return false;
      // Bits 0 and 1 of op[2] say whether the row may name registers of R0-R7 and of R8-R15. A row
      // for one half refuses registers of the other instead of dropping them.
      if ((low && !(op[2] & 1)) || (high && !(op[2] & 2))) return false;
      if (op[3]) {  // stores: R8-R15 first, the bits reversed
        if (high) c.insn(uint32_t(op[1]) << 8 | reverse8(high));
        if (low) c.insn(uint32_t(op[0]) << 8 | reverse8(low));
      } else {
        // Loads run in the opposite order to the stores, so they undo them. For (R0,R1,R8) a load
        // emits lists 03 and then 01, a store 80 and then C0.
        if (low) c.insn(uint32_t(op[0]) << 8 | low);
        if (high) c.insn(uint32_t(op[1]) << 8 | high);
      }
      return true;
    }
    case Family::Jump:
      if (!isAtGeneral(o[0])) return false;
      return w8(op[0], uint32_t(op[1]) << 4 | num(o[0]));
    case Family::Call: {
      if (isAtGeneral(o[0])) return w8(op[1], uint32_t(op[2]) << 4 | num(o[0]));
      uint32_t d;
      // The displacement is measured from this instruction's own address, so it must be computed
      // before any code is added. Halved it fills 11 bits, which gives the range of -2048 to 2046.
      if (o[0].form != OperandForm::Val || !displacement(o[0].value, c.here(), -2048, 2046, &d)) return false;
      return w8(op[0], (d >> 1) & 0x7FF);
    }
    case Family::Branch: {
      uint32_t d;
      if (!displacement(o[0].value, c.here(), -256, 254, &d)) return false;
      return w8(op[0], (d >> 1) & 0xFF);
    }
    // The operands may come in either order and give the same code, with the memory register in
    // bits 4 to 7.
    case Family::Exchange:
      if (isAtGeneral(o[0]) && isGeneral(o[1])) return w8(op[0], num(o[0]) << 4 | num(o[1]));
      if (isGeneral(o[0]) && isAtGeneral(o[1])) return w8(op[0], num(o[1]) << 4 | num(o[0]));
      return false;
    case Family::Resource: {
      // Either operand may be the @Ri+ one. If the first is not, the second is taken to be, which
      // holds as long as the row's kinds require it.
      const Operand& inc = o[0].form == OperandForm::Inc ? o[0] : o[1];
      const Operand& imm = o[0].form == OperandForm::Inc ? o[1] : o[0];
      if (inc.reg->cls != 1 || !inRangeU(imm.value, 15)) return false;
      return w8(op[0], imm.value << 4 | num(inc));
    }
    case Family::DirectMove: {
      const uint32_t shift = op[6];
      auto incOf = [](const Operand& x, int n) { return x.form == OperandForm::Inc && x.reg->cls == 1 && x.reg->number == n; };
      // Index into op: an even number moves from the direct address, an odd one to it. 0 and 1 use
      // R13, 2 and 3 use @R13+, 4 is the push to @-R15 and 5 the pop from @R15+.
      int which = -1;
      uint32_t dir = 0;
      if (o[0].form == OperandForm::Dir) {
        dir = o[0].value;
        if (isReg(o[1], 13)) which = 0;
        else if (incOf(o[1], 13)) which = 2;
        else if (o[1].form == OperandForm::Dec && o[1].reg->cls == 1 && o[1].reg->number == 15) which = 4;
      } else if (o[1].form == OperandForm::Dir) {
        dir = o[1].value;
        if (isReg(o[0], 13)) which = 1;
        else if (incOf(o[0], 13)) which = 3;
        else if (incOf(o[0], 15)) which = 5;
      }
      if (which < 0 || op[which] == 0) return false;
      // The address is stored divided by the element size, so a shift of 2 reaches 0x3FC and a
      // shift of 0 just 0xFF.
      if (!aligned(dir, 1u << shift) || !inRangeU(dir >> shift, 0xFF)) return false;
      return w8(op[which], dir >> shift);
    }
    case Family::Divide: {
      const uint32_t i = num(o[0]);
      c.insn(op[0] ? 0x9740 | i : 0x9750 | i);
      // The division runs in single-bit steps, one for each bit of a word. The whole line gives 36
      // instructions (72 bytes) with op[0] set and 33 (66 bytes) without, so kUaMaxCode must leave
      // room for that.
      for (int k = 0; k < 32; ++k) c.insn(0x9760 | i);
      if (op[0]) {
        c.insn(0x9770 | i);
        c.insn(0x9F60);
        c.insn(0x9F70);
      }
      return true;
    }
    case Family::LongBranch: {
      const uint32_t i = num(o[1]);
      // The target goes through the named register, whose old content is lost. op[0] is the width
      // of the load, op[1] adds the bit that tells a call from a jump, and op[2] picks the delayed
      // form.
      if (!loadImmediate(c, op[0], o[0].value, i)) return false;
      const uint32_t high = op[2] ? 0x9F00 : 0x9700;
      c.insn(high | (op[1] ? 0x10 : 0) | i);
      return true;
    }
    case Family::LongCond: {
      const uint32_t i = num(o[1]);
      const bool delayed = op[2] != 0;
      // Bytes the branch passes over: the load of 4 or 6 bytes plus the 2-byte jump, and 2 more
      // for the word after a delayed branch. A taken branch skips the jump, so the row has to hold
      // the opposite of the condition in the mnemonic.
      const uint32_t skip = (op[0] == 20 ? 6u : 8u) + (delayed ? 2u : 0u);
      c.insn(uint32_t(delayed ? op[1] | 0x10 : op[1]) << 8 | skip >> 1);
      // Fills the delay slot of the skipping branch, so that the first word of the load is not
      // executed there when the branch is taken.
      if (delayed) c.insn(0x9FA0);
      if (!loadImmediate(c, op[0], o[0].value, i)) return false;
      c.insn((delayed ? 0x9F00 : 0x9700) | i);
      return true;
    }
  }
  return false;
}

// Every instruction of the code must exist in the chosen set's opcode map.
bool inInstructionSet(const Code& c, int set) {
  // Only instruction starts are decoded. Extension words hold immediate data and could look like
  // undefined codes.
  for (size_t start : c.starts) {
    kz::DecodedInstruction d{};
    d.words[0] = uint16_t(c.bytes[start] << 8 | c.bytes[start + 1]);
    kz::DecodeInstruction(set, d);
    if (d.cls == kz::kClassUndefined || d.row == 0xFFFF) return false;
  }
  return true;
}

int refuse() { return dbgSetError(3); }

int g_disasmRadix = 10;

}  // namespace

int uaInstructionSet() { return kz::DecodeSetForChipClass(uint32_t(PQ(PqdiEnvGetChip)())); }

// Returns the number of bytes, also stored in *length, or the result of refuse(). On a refusal
// *length is 0 and out is untouched. The buffer has to hold kUaMaxCode bytes, as one line can
// expand to many instructions.
int lineAssemble(const char* text, uint32_t address, uint8_t* out, uint32_t* length) {
  *length = 0;
  if (address & 1) return refuse();
  std::string line(text ? text : "");
  // Anything after the first line end is ignored.
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos) line.resize(end);
  size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  size_t q = p;
  while (q < line.size() && line[q] != ' ' && line[q] != '\t') ++q;
  const std::string mnemonic = line.substr(p, q - p);
  const Row* row = nullptr;
  // Rows are chosen by name alone and the scan runs to the end, so with two rows of one name the
  // later would be used. Variants of a mnemonic must therefore share one row and be told apart in
  // encode.
  for (const Row& r : kRows)
    if (equalNoCase(mnemonic, r.name)) row = &r;
  if (!row) return refuse();

  const std::string rest = trim(line.substr(q));
  std::vector<std::string> texts;
  if (!rest.empty()) texts = splitOperands(rest);
  if (texts.size() > 4 || int(texts.size()) != row->count) return refuse();
  Operand operands[2];
  for (int n = 0; n < row->count; ++n) {
    if (!parseOperand(texts[size_t(n)], &operands[n])) return refuse();
    if (!(formKind(operands[n]) & row->kinds[n])) return refuse();
  }

  Code code{address, {}, {}};
  // The set is checked after encoding because one mnemonic can produce codes of which the chip has
  // just some.
  if (!encode(*row, operands, code) || !inInstructionSet(code, uaInstructionSet())) return refuse();
  if (code.bytes.size() > kUaMaxCode) return refuse();
  if (!code.bytes.empty()) std::memcpy(out, code.bytes.data(), code.bytes.size());
  *length = uint32_t(code.bytes.size());
  return int(code.bytes.size());
}

int uaAssembleLine(const char* text, TargetAddress* address, uint32_t* length, uint8_t* out) {
  *length = 0;
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == 0 || *p == '\r' || *p == '\n') return refuse();
  // Reduces the byte count to 0 for success, so a line that yields no code still succeeds; the
  // count itself is in *length.
  return lineAssemble(p, address->offset, out, length) < 0 ? -1 : 0;
}

int uaDisassemble(const TargetAddress* address, uint16_t available, const uint8_t* code, char* text, uint32_t size,
                  uint32_t* length) {
  // The text is emptied up front, so a caller that prints it after a failed decode does not show
  // an older line.
  if (text && size) text[0] = 0;
  *length = 0;
  return PQ(PqdiDecodeDisasm)(address, available, code, length, size, text, uint32_t(g_disasmRadix));
}

uint32_t uaGetInstrLength(const uint8_t* code, uint32_t limit) {
  const int n = PQ(PqdiDecodeInsLen)(code);
  // The comparison is unsigned, so a negative length from the decoder counts as too long, just
  // like an instruction that runs past the limit.
  return uint32_t(n) > limit ? 0xFFFFFFFFu : uint32_t(n);
}

int uaSetDisasmRadix(int radix) {
  // Other radices are refused and the current one stays in force for later calls of uaDisassemble.
  if (radix != 2 && radix != 8 && radix != 10 && radix != 16) return -1;
  g_disasmRadix = radix;
  return 0;
}
int uaGetDisasmRadix() { return g_disasmRadix; }

int uaInit() { return 0; }
int uaExit() { return 0; }
int uaAdjustAddress(TargetAddress*) { return 0; }
// Each address is reported as a boundary without looking at it, so callers must not rely on this
// to find the middle of a multi-word instruction.
int uaFindInstrBoundary(const TargetAddress*) { return 1; }
int uaIsInstrBoundary(const TargetAddress*) { return 1; }
int uaHasVariableLength() { return 0; }
