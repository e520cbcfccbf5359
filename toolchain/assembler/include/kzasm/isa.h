// The KZ instruction set as the assembler knows it: the register table, the
// mnemonic rows (one row per mnemonic in src/isa.def, with its encoder and
// opcode bytes), the suffixes, the addressing modes, the operand kinds and
// the memory-term lists; the parsed form of an instruction (node, operand
// descriptors and terms); and the operand parser that builds it from the
// token reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzasm {

struct ExprRecord;
struct Token;

// ---- Registers ----
inline constexpr uint8_t kRegGeneral = 1;
inline constexpr uint8_t kRegDedicated = 2;
inline constexpr uint8_t kRegCoprocessor = 3;
inline constexpr uint8_t kRegFpuControl = 4;
inline constexpr uint16_t kRegPS = 255;
inline constexpr uint32_t kAvailFpuRegister = 0x01000000;

struct RegisterRow {
  const char* name;
  uint32_t availability;
  uint8_t group;
  uint16_t number;
};
inline constexpr uint32_t kRegisterCount = 60;
extern const RegisterRow kRegisters[kRegisterCount];

// ---- Mnemonic rows ----
inline constexpr uint16_t kMnemonicCount = 286;

// Encoder routines of the encoding table.
enum class Enc : uint8_t {
#define KZ_ENCODER(name) name,
#include "kzasm/isa_encoders.def"
#undef KZ_ENCODER
};

struct MnemonicRow {
  const char* name;
  uint8_t suffix_class;   // 0 none, 1 size ("8" "20" "32"), 2 delay ("D")
  uint32_t availability;  // low byte 1 VA20 only, 0x10 KZ80 only; top byte 1 needs an FPU
  uint8_t long_class;     // 0 ordinary, 1 long call, 2 long branch, 3 long conditional
  uint8_t operand_count;
  uint8_t kinds[4];
  Enc encoder;
  uint8_t op[4];
};
// The rows in index order (src/isa.def).
extern const MnemonicRow kMnemonicRows[kMnemonicCount];
// Row of a 1-based mnemonic index; null outside 1 ... 286.
inline const MnemonicRow* ISArow(uint32_t index) {
  return index - 1u < kMnemonicCount ? &kMnemonicRows[index - 1u] : nullptr;
}
// The first row of that name (upper-cased compare), or 0.
uint16_t ISAfind(const char* name);

// Mnemonic indexes the other modules name.
inline constexpr uint16_t kMnNop = 1, kMnAdd = 2, kMnAnd = 12, kMnOr = 15, kMnEor = 18;
inline constexpr uint16_t kMnBand = 21, kMnBor = 24, kMnBeor = 27;
inline constexpr uint16_t kMnLdi = 50, kMnLdi32 = 51, kMnLdi20 = 52, kMnLdi8 = 53;
inline constexpr uint16_t kMnLd = 54, kMnMov = 60, kMnJmp = 63, kMnJmpD = 64;
inline constexpr uint16_t kMnDmov = 119, kMnDmovh = 120, kMnDmovb = 121;
inline constexpr uint16_t kMnAndReg = 187, kMnDmovR13 = 190, kMnMovPs = 193, kMnLdPs = 194;

// ---- Suffixes ----
struct SuffixRow {
  const char* text;
  uint8_t length;
  uint8_t value;
};
// The suffixes of a class (1 or 2); count receives their number.
const SuffixRow* ISAsuffixes(uint32_t suffix_class, uint32_t& count);

// ---- Addressing modes ----
inline constexpr uint8_t kCatRegister = 1, kCatRegList = 2, kCatTarget = 3, kCatImmediate = 4;
inline constexpr uint8_t kCatPostInc = 6, kCatPreDec = 7, kCatMemory = 8;
inline constexpr uint8_t kSignUnsigned = 0, kSignSigned = 1, kSignEither = 2;

struct AddressingMode {
  uint8_t id;
  uint8_t category;
  uint8_t sign;
  uint8_t width;  // bits; the register group for categories 1, 2, 6 and 7
  uint8_t expr_flag;
  uint8_t term_list;
};
inline constexpr uint32_t kModeCount = 32;
// Mode row of an id 1 ... 32, null otherwise.
const AddressingMode* ISAmode(uint32_t id);

// ---- Memory-term lists ----
inline constexpr uint8_t kTermRegister = 1, kTermExpression = 2, kTermNested = 4;
struct MemoryTermEntry {
  uint8_t optional;
  uint8_t kinds;  // bit mask of term kinds
  uint8_t group;  // 0 any
  uint8_t width;  // displacement width of an expression term
};
// Entries of list 1 ... 8, ended by an all-zero entry; null otherwise.
const MemoryTermEntry* ISAterm_list(uint32_t list);

// ---- Operand kinds ----
inline constexpr uint32_t kKindCount = 45;
struct KindDescriptor {
  const AddressingMode* modes[4];  // in trial order, null-terminated
  uint8_t accepts[9];              // per category
};
// Built by FOPsetup_operand; null before or for a kind outside 1 ... 45.
const KindDescriptor* ISAkind(uint32_t kind);

// ---- Parsed instructions ----
struct OperandTerm {
  OperandTerm* next = nullptr;
  uint8_t kind = 0;   // 1 register, 2 expression, 4 nested "@"
  uint8_t group = 0;
  uint8_t width = 0;  // displacement width from the term list
  uint8_t post_increment = 0;
  uint16_t reg = 0;
  ExprRecord* expr = nullptr;

  // Terms come from the assembler's small-record store.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
};

struct OperandDescriptor {
  uint8_t form = 0;   // category of the winning mode
  uint8_t count = 0;  // terms of a memory operand
  uint8_t depth = 0;  // "@" levels; 255 a ready displacement
  uint8_t mode = 0;
  uint8_t group = 0;
  uint16_t reg = 0;       // forms 1, 6, 7
  uint32_t mask = 0;      // form 2
  ExprRecord* expr = nullptr;     // forms 3, 4
  OperandTerm* terms = nullptr;   // form 8
};

inline constexpr uint8_t kNodeDelayed = 0x40;  // turned into its delayed row
inline constexpr uint8_t kNodeUndelayed = 0x80;

// A node is kept for every instruction until its encoding is final: 40 bytes.
struct InstructionNode {
  uint16_t mnemonic = 0;
  uint8_t flags = 0;  // bits 0-2 suffixes, 3-5 operands, 6 and 7 delay marks
  uint8_t suffixes[4] = {};  // suffix values (SuffixRow)
  OperandDescriptor* operands[4] = {};
};
inline uint32_t ISAsuffix_count(const InstructionNode& n) { return n.flags & 7u; }
inline uint32_t ISAoperand_count(const InstructionNode& n) { return (n.flags >> 3) & 7u; }
inline void ISAset_operand_count(InstructionNode& n, uint32_t c) {
  n.flags = static_cast<uint8_t>((n.flags & ~0x38u) | ((c & 7u) << 3));
}

// Allocation and release of nodes with what they own (expressions, terms).
InstructionNode* ISAnew_node(uint16_t mnemonic);
OperandDescriptor* ISAnew_operand();
void ISAfree_operand(OperandDescriptor* d);
void ISAfree_node(InstructionNode* node);
// A deep copy (expressions copied item by item).
InstructionNode* ISAcopy_node(const InstructionNode& node);
ExprRecord* ISAcopy_expr(const ExprRecord* e);

// ---- Operand parsing ----
// Keyword, registers and kind descriptors (fatal 902 for a corrupt table).
void FOPsetup_tables();
void FMAsetup_register();
void FOPsetup_operand();
// Parses the rest of an instruction statement; the token reader stands
// behind the mnemonic word. 0, or a negative value after a reported error.
// On success the node is handed to the installed consumer (else kept as
// the last node, FOPlast_node); on failure the statement is a NOP.
int FOPparse_instruction(uint16_t mnemonic);
// Consumer of parsed nodes; it takes ownership. Null: kept as last node.
void FOPset_node_consumer(void (*fn)(InstructionNode* node));
// Consumer of failed statements (the NOP placeholder), may be null.
void FOPset_failure_consumer(void (*fn)());
// The last node the parser produced when no consumer is installed (owned
// by the parser until the next statement).
InstructionNode* FOPlast_node();
// Reads a register list whose "(" is the current token. 0 with mask and
// group (0 for an empty list), or -1 after a reported error.
int FOPparse_register_list(uint32_t& mask, uint32_t& group);
void FOPreport(int level, uint32_t number, const Token* token);
void FOPreport_operand(int level, uint32_t number, const Token* token);

}  // namespace kzasm
