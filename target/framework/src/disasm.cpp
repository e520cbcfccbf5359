// The KZ disassembler: a decoded instruction becomes the mnemonic (built from
// the class name tables and the entry's attributes) and the operand text
// (formatted by access mode), as the debugger's disassembly shows them.
#include "kz_disasm.h"

#include <cstdio>
#include <cstring>

namespace kz {
namespace {

const char* const kAluNames[] = {"ADD", "SUB", "CMP", "MUL", "DIV", "AND",
                                 "OR",  "EOR", "LSL", "LSR", "ASR"};
const char* const kMoveNames[] = {"MOV", "LD", "LDI", "ST", "EXT", "DMOV"};
const char* const kBranchNames[] = {"B", "JMP", "CALL", "RET", "RETI", "INT", "INTE"};
const char* const kMiscNames[] = {"BAND", "BOR",   "BEOR",  "BTST",  "NOP", "LDM", "STM",
                                  "ENTER", "LEAVE", "LDRES", "STRES", "XCH", "SRCH"};
const char* const kConditions[] = {"RA", "NO", "EQ", "NE", "C",  "NC", "N",  "P",
                                   "V",  "NV", "LT", "GE", "LE", "GT", "LS", "HI"};
const char* const kDedicated[] = {"TBR", "RP", "SSP", "USP", "MDH", "MDL"};
const char* const kSizeSuffix[] = {"B", "H", "", ""};

template <size_t N>
const char* NameAt(const char* const (&names)[N], unsigned i) {
  return i < N ? names[i] : "???";
}

struct Builder {
  char* mn;
  size_t mnRoom;
  char* ops;
  size_t opsRoom;
  void Mn(const char* s) { Append(mn, mnRoom, s); }
  void Op(const char* s) { Append(ops, opsRoom, s); }
  void OpF(const char* fmt, uint32_t v) {
    char b[32];
    std::snprintf(b, sizeof b, fmt, v);
    Op(b);
  }
  // Cuts text that does not fit and keeps the terminating zero; dst must already hold a terminated
  // string, and room includes the zero.
  static void Append(char* dst, size_t room, const char* s) {
    size_t n = std::strlen(dst);
    while (*s && n + 1 < room) dst[n++] = *s++;
    dst[n] = 0;
  }
};

// The high byte and bits 4 to 7 select the step: 0x9750 has 5 there and gives DIV0U. Outside 0x97
// with 4 to 7, a 6 gives DIV3 and anything else DIV4S.
const char* DivisionStep(uint16_t w) {
  unsigned sub = (w >> 4) & 0xF;
  if ((w >> 8) == 0x97 && sub >= 4 && sub <= 7) {
    static const char* const steps[] = {"DIV0S", "DIV0U", "DIV1", "DIV2"};
    return steps[sub - 4];
  }
  return sub == 6 ? "DIV3" : "DIV4S";
}

void BuildMnemonic(const DecodedInstruction& d, Builder& b) {
  uint16_t w = d.words[0];
  bool u = d.attr & 2;
  switch (d.cls) {
    case kClassAlu:
      b.Mn(d.op == 4 ? DivisionStep(w) : NameAt(kAluNames, d.op));
      if (d.attr & 4) b.Mn("C");
      // Attribute bit 0 suppresses the N of ADD and SUB, as does the high byte 0xA3; with neither,
      // ADD becomes ADDN.
      if ((d.op == 0 || d.op == 1) && !(d.attr & 1) && (w >> 8) != 0xA3) b.Mn("N");
      if (d.op != 4 && d.op != 8 && d.op != 9 && u) b.Mn("U");
      b.Mn(kSizeSuffix[d.size0]);
      break;
    case kClassMove:
      b.Mn(NameAt(kMoveNames, d.op));
      // LDI gets no size letter here; FormatOperand adds :8, :20 or :32 according to the
      // immediate's mode.
      if (d.op == 2) break;
      if (d.op != 5) {
        if (u) b.Mn("U");
        else if (d.op == 4) b.Mn("S");
      }
      b.Mn(kSizeSuffix[d.size0]);
      break;
    case kClassBranch:
      b.Mn(NameAt(kBranchNames, d.op));
      if (d.op == 0) b.Mn(kConditions[(w >> 8) & 0xF]);
      if (d.attr & 4) b.Mn(":D");
      break;
    case kClassMisc:
      b.Mn(NameAt(kMiscNames, d.op));
      if (d.op <= 3) {
        b.Mn(w & 0x100 ? "H" : "L");
        if (u) b.Mn("U");
      } else if (d.op == 12) {
        unsigned k = w >> 4;
        b.Mn(k == 0x97C ? "0" : k == 0x97D ? "1" : k == 0x97E ? "C" : "");
        if (u) b.Mn("U");
        b.Mn(kSizeSuffix[d.size0]);
      } else if (d.op == 9 || d.op == 10) {
        b.Mn(kSizeSuffix[d.size0]);
      } else {
        if (u && d.op != 11) b.Mn("U");
        b.Mn(kSizeSuffix[d.size0]);
      }
      break;
    default:
      b.Mn("???");
      break;
  }
}

int32_t SignExtend(uint32_t v, int bits) {
  uint32_t m = 1u << (bits - 1);
  // v must have no bits above the given width. For 0xFE and 8 bits, 0xFE ^ 0x80 is 0x7E, and
  // taking off 0x80 leaves -2.
  return int32_t((v ^ m) - m);
}

struct OperandContext {
  // Starts as the instruction's address; a branch operand replaces it with its target.
  uint32_t running;
  DisasmSymbolFn symbol;
};

// Formats operand `index` and returns the extension bytes it consumed.
int FormatOperand(const DecodedInstruction& d, int index, Builder& b, OperandContext& ctx) {
  uint16_t w = d.words[0];
  unsigned a = (w >> 4) & 0xF, rb = w & 0xF, u8 = w & 0xFF;
  int mode = index ? d.mode1 : d.mode0;
  unsigned size = index ? d.size1 : d.size0;
  char tmp[160];
  switch (mode) {
    case kModeRa: b.OpF("R%u", a); break;
    case kModeRb: b.OpF("R%u", rb); break;
    case kModePs: b.Op("PS"); break;
    case kModeDedA: b.Op(a < 6 ? kDedicated[a] : "???"); break;
    case kModeDedB: b.Op(rb < 6 ? kDedicated[rb] : "???"); break;
    case kModeR13: b.Op("R13"); break;
    // This operand adds no text of its own, so the comma DisasmBuild put before it is taken away
    // again.
    case kModeR15: {
      size_t n = std::strlen(b.ops);
      if (n && b.ops[n - 1] == ',') b.ops[n - 1] = 0;
      break;
    }
    case kModeCcr: b.Op("CCR"); break;
    case kModeIlm: b.Op("ILM"); break;
    case kModeAtRa: b.OpF("@R%u", a); break;
    case kModeAtRb: b.OpF("@R%u", rb); break;
    case kModeAtRbInc: b.OpF("@R%u+", rb); break;
    // The four bits are shown as a negative 32-bit number: 0xE prints #FFFFFFFE, and the mnemonic
    // gains a 2, as in ADDN2.
    case kModeNegImm4: b.OpF("#%X", a | 0xFFFFFFF0u); b.Mn("2"); break;
    case kModeImm4: b.OpF("#%X", a); break;
    case kModeImm5: {
      unsigned v = (w >> 4) & 0x1F;
      b.OpF("#%X", v);
      // Bit 4 of the amount shows in the mnemonic as well: 0x12 prints #12 and turns LSL into
      // LSL2.
      if (v > 15) b.Mn("2");
      break;
    }
    case kModeImm8:
    case kModeSoftInt: b.OpF("#%02X", u8); break;
    case kModeImm10: b.OpF("#%03X", u8 * 4); break;
    case kModeImm8High: b.OpF("#%02X", (w >> 4) & 0xFF); b.Mn(":8"); break;
    // Extension halfwords hold the rest of the value, and the bytes they take are returned so that
    // DisasmBuild can add them to the length. With a = 1 and words[1] = 0x2345 the text is #12345.
    case kModeImm20: b.OpF("#%05X", (a << 16) | d.words[1]); b.Mn(":20"); return 2;
    case kModeImm32: b.OpF("#%08X", (uint32_t(d.words[1]) << 16) | d.words[2]); b.Mn(":32"); return 4;
    case kModeStackAdjust:
      b.OpF("#%X", uint32_t(int32_t(int16_t(SignExtend(u8, 8) * 4))));
      b.Mn("SP");
      break;
    case kModeDirect: b.OpF("@%03X", (u8 << d.size1) & 0xFFFF); break;
    case kModeR13Ra: b.OpF("@(R13,R%u)", a); break;
    case kModeR14Disp:
      // Shifted as unsigned, so a negative displacement keeps its sign bits: 0xFE with size 2 is
      // -2 scaled by 4, or -8.
      std::snprintf(tmp, sizeof tmp, "@(R14,%d)", int(uint32_t(SignExtend((w >> 4) & 0xFF, 8)) << size));
      b.Op(tmp);
      break;
    case kModeR15Disp: b.OpF("@(R15,%X)", a * 4); break;
    case kModeBranch9:
    case kModeBranch12: {
      int32_t disp = mode == kModeBranch9 ? SignExtend(u8, 8) * 2 : SignExtend(w & 0x7FF, 11) * 2;
      // Displacements count halfwords from the address after the opcode halfword: at 0x1000 a byte
      // of 0xFE gives 0x1000 + 2 - 4 = 0xFFE.
      uint32_t target = ctx.running + 2 + uint32_t(disp);
      ctx.running = target;
      // The symbol callback is given no buffer size, so it must stay within these 2049 bytes.
      char sym[2049];
      sym[0] = 0;
      if (ctx.symbol && ctx.symbol(target, sym) == 1) {
        sym[sizeof sym - 1] = 0;
        b.Op(sym);
      } else {
        b.OpF("%08X", target);
      }
      break;
    }
    case kModeRegList: {
      unsigned base = (w & 0x100) ? 8 : 0;
      bool load = d.op == 5;
      b.Op("(");
      bool first = true;
      for (unsigned r = 0; r < 8; ++r) {
        // LDM and STM number the mask in opposite directions: bit 0 is R0 for the load, but R7 for
        // the store. Opcode bit 8 selects R8 to R15 instead, and with them the digit on the
        // mnemonic.
        unsigned bit = load ? r : 7 - r;
        if (!(u8 & (1u << bit))) continue;
        if (!first) b.Op(",");
        b.OpF("R%u", base + r);
        first = false;
      }
      b.Op(")");
      b.Mn(base ? "1" : "0");
      break;
    }
    case kModePush: b.Op("@-R15"); break;
    case kModePop: b.Op("@R15+"); break;
    case kModeAtR13Inc: b.Op("@R13+"); break;
    default: break;  // return pointer, return frame, emulator trap: nothing
  }
  (void)size;
  return 0;
}

}  // namespace

int DisasmBuild(int set, uint32_t address, const uint8_t code[6], DisasmSymbolFn symbol,
                DecodedInstruction& slot, DisasmText& text) {
  for (int i = 0; i < 3; ++i) slot.words[i] = uint16_t((code[2 * i] << 8) | code[2 * i + 1]);
  DecodeInstruction(set, slot);
  text.mnemonic[0] = text.operands[0] = 0;
  Builder b{text.mnemonic, sizeof text.mnemonic, text.operands, sizeof text.operands};
  // The base mnemonic has to be built first, because FormatOperand appends suffixes to it.
  BuildMnemonic(slot, b);
  if (slot.cls > kClassMisc) return 2;
  OperandContext ctx{address, symbol};
  int ext = 0;
  if (slot.mode0 != kModeNone) ext += FormatOperand(slot, 0, b, ctx);
  // EXT shows one operand, so its second one is left out.
  if (slot.mode1 != kModeNone && !(slot.cls == kClassMove && slot.op == 4)) {
    b.Op(",");
    ext += FormatOperand(slot, 1, b, ctx);
  }
  return 2 + ext;
}

int DisasmLine(int set, uint32_t address, uint32_t available, const uint8_t code[6],
               uint16_t* length, uint32_t textSize, char* text, DisasmSymbolFn symbol) {
  if (text && textSize) text[0] = 0;
  DecodedInstruction slot{};
  DisasmText t;
  // The decoder reads six bytes: fewer available ones are read from a
  // zero-padded copy, never past the caller's buffer.
  uint8_t padded[6] = {};
  if (available < sizeof padded) {
    if (code) std::memcpy(padded, code, available);
    code = padded;
  }
  int len = DisasmBuild(set, address, code, symbol, slot, t);
  if (length) *length = uint16_t(len);
  // The length is stored before this test, so on -1 the caller still learns how many bytes the
  // instruction needs, while the text stays empty.
  if (available < uint32_t(len)) return -1;
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %s", t.mnemonic, t.operands);
  if (text && textSize) {
    size_t n = std::strlen(line);
    if (n > textSize - 1) n = textSize - 1;
    std::memcpy(text, line, n);
    text[n] = 0;
  }
  return 0;
}

int DisasmInsLength(int set, const uint8_t code[6]) {
  // Runs the full build, since the length follows from the operand modes; code must hold six
  // readable bytes, even for a two-byte instruction.
  DecodedInstruction slot{};
  DisasmText t;
  return DisasmBuild(set, 0, code, nullptr, slot, t);
}

}  // namespace kz
