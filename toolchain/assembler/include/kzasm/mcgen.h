// Machine-code generation: BMGmain turns one parsed instruction node into
// code through the operand builders and the encoders, and offers the
// encoders their services: code bytes, field fixups, messages naming the
// operand, evaluation and class of operand expressions, range checks,
// displacement building, node copies and statement insertion for the
// pseudo-instruction expansions, and alignment. Where the code goes (the
// statement list, or a test's recorder) is the installed McHost.
#pragma once

#include <cstdint>

#include "kzasm/isa.h"

namespace kzasm {

struct ExprRecord;

// A field whose value was not absolute when it was encoded.
struct McFixup {
  McFixup* next = nullptr;
  ExprRecord* expr = nullptr;  // owned by the fixup
  uint8_t byte = 0;            // byte offset in the instruction
  uint8_t bit = 0;             // bit offset from the byte's most significant bit
  uint8_t width = 0;
  // One further field of the same value (LDI:20: bits 19-16 at (1, 0, 4),
  // bits 15-0 in extra = {8, 16}, the bit offset counted from the same byte).
  uint8_t extra_count = 0;
  uint8_t extra[2] = {};
  uint8_t flags = 0;
};
void BMGfree_fixups(McFixup* list);

// The statement side of code generation.
class McHost {
 public:
  virtual ~McHost() = default;
  // The current statement carries the re-evaluation mark.
  virtual bool reeval() { return false; }
  // A new statement holding the node after the current one (after the
  // previously inserted ones of the same expansion); takes the node.
  virtual void insert(InstructionNode* node) = 0;
  // The expanded statement produces no code.
  virtual void replaced() = 0;
  // Code of the current statement; takes the fixups.
  virtual void code(const uint8_t* bytes, uint32_t n, McFixup* fixups) = 0;
  // Code length without bytes (an undecided size).
  virtual void length(uint32_t n) { (void)n; }
  // The branch optimiser's size class for the statement, 0 for none, below
  // 0 when it has not decided yet.
  virtual int branch_size(uint32_t variant, uint32_t max_size, ExprRecord* e) {
    (void)variant, (void)max_size, (void)e;
    return 0;
  }
  // Padding of n bytes before the instruction.
  virtual void align(uint32_t n) { (void)n; }
};
void BMGset_host(McHost* host);
McHost* BMGhost();

inline constexpr uint32_t kMcMaxCode = 80;

int BMGmain(InstructionNode& node);
void BMGset_code(const uint8_t* bytes, uint32_t n);
// Appends a 16-bit word (most significant byte first) to the code.
void BMGput16(uint16_t w);
uint32_t BMGcode_length();
void BMGfixup(uint8_t byte, uint8_t bit, uint8_t width, ExprRecord* e);
void BMGfixup_ex(uint8_t byte, uint8_t bit, uint8_t width, ExprRecord* e, uint8_t flags,
                 uint8_t extra_bit, uint8_t extra_width);
void BMGmsg(int level, uint32_t number, const char* text);
void BMGmsg_operand(int level, uint32_t number, uint32_t operand);
// 0 absolute, 1 relocatable, 2 undefined or external, 3 forward reference.
int BMGeval(ExprRecord* e);
// BMGeval, and for class 0 the value BMGexp_value gives; fresh when the
// record was evaluated without an error, so that the value stands without
// evaluating it again.
int BMGeval_value(ExprRecord* e, uint32_t& value, bool& fresh);
int BMGexp_class(ExprRecord* e);
uint32_t BMGexp_value(ExprRecord* e);
int BMGtest_bits(ExprRecord* e, uint32_t mask);
void BMGexp_minus_pc(ExprRecord* e);
void BMGexp_add_const(ExprRecord* e, uint32_t op, uint32_t value);
int BMGexp_add_symbol(ExprRecord* e, uint32_t op, const char* name);
bool BMGin_range(uint32_t sign, uint32_t width, uint32_t value);
uint32_t BMGrange_limit(uint32_t sign, uint32_t width, int high);
// 0 in range, 1 warning given, 2 error given (or already marked).
int BMGchk_range(uint32_t operand, int sign, uint32_t width, ExprRecord* e);
// BMGchk_range with the value of the record already at hand.
int BMGchk_range_value(uint32_t operand, int sign, uint32_t width, ExprRecord* e, uint32_t value);
uint32_t BMGoperand_info(uint32_t operand);
// Copies only in the code-generation phases; null otherwise.
InstructionNode* BMGcopy_node(const InstructionNode& node);
ExprRecord* BMGcopy_exp(const ExprRecord* e);
void BMGexpand_begin(InstructionNode* node);
void BMGexpand_end();
void BMGalign(uint32_t n);
// The branch-size hook: the optimiser's class, or below 0 after the code
// length has been recorded as max_size.
int BMGbranch_size(uint32_t variant, uint32_t max_size, ExprRecord* e);
// The node being encoded and the current operand (255 outside the loop).
InstructionNode* BMGnode();
uint32_t BMGcurrent_operand();
bool BMGreeval();
// The last encoding gave its code from register and absolute operands
// alone, located only by the alignment of 2 at an even location, with no
// message, fixup, expansion or size decision: encoding the same packed node
// again in the same section gives the same code.
bool BMGplain();

}  // namespace kzasm

namespace kzasm {

struct StmtNode;
struct InstrRecord;

// ---- The statement list's side ----
// Parser consumer: the current statement becomes an instruction record
// that holds the node (record id = mnemonic index + 1, as id 1 is the NOP
// placeholder; 2 bytes until encoded). The node is kept packed
// (MCpack_record) until a phase asks for it.
void MCstore_instruction(InstructionNode* node);
// A statement not yet encoded packs the node a phase asked for again.
void MCpack_node_of(StmtNode* n);
// Keeps a node in a record (not yet encoded, holding no node) in packed
// form, with every field of the node and of what it owns; false when the
// node does not fit it. The node rebuilt from a packed record, or null.
bool MCpack_record(InstrRecord& r, const InstructionNode& node);
InstructionNode* MCunpack_record(const InstrRecord& r);
// Parser failure: the statement becomes the 2-byte NOP placeholder.
void MCstore_failure();
// The node an instruction record holds, or null (the NOP placeholder).
InstructionNode* MCnode_of(const StmtNode* n);
// Encodes the instruction at the current node of the statement walk:
// code, size and relocatable fields go into its record, expansions are
// inserted behind it. The result of BMGmain.
int MCencode_current();
// An encoded instruction that will not be encoded again gives its parsed
// node back: the record keeps its code, size, fields and id.
void MCdrop_node(StmtNode* n);
// After an encoding: a statement that waits for values keeps its node
// packed until it is encoded again, any other drops it.
void MCsettle_node(StmtNode* n);
// The mnemonic row of an instruction statement (from its node, else from
// the record of a dropped node); false for the NOP placeholder.
bool MCmnemonic_of(const StmtNode* n, uint16_t& mnemonic);
// The mnemonic of an instruction record id (for MMset_mnemonic_source).
const char* MCmnemonic_name(uint16_t id);
// Frees the nodes the instruction records of the list hold (before the
// list itself is released).
void MCrelease_nodes();
// The back end's encodings that MCencode_current repeats for a packed
// node seen before stand until a directive is walked (MCforget_encodings).
void MCforget_encodings();
// Directives (by their row's and record's code) after which the parses and
// encodings seen before stand: section switches, alignments and data change
// only where code goes, and declarations (.EXPORT, .GLOBAL, .IMPORT) only
// how a symbol is linked, while the texts kept name no symbol.
inline bool MCkeeps_seen(uint32_t directive_code) {
  return directive_code == 3 || directive_code == 4 || (directive_code >= 7 && directive_code <= 9) ||
         (directive_code >= 12 && directive_code <= 20);
}
// The front end's parses seen before: an instruction line whose operand
// text (from the current column to the line's end) was parsed before in
// the same section, since the last statement other than an instruction, a
// label or a directive of MCkeeps_seen, into a packed node of registers and
// constants (of up to 32 bytes) gets that record again without being parsed (MCstore_seen, true when it did,
// the line read to its end). Otherwise the parse is framed by
// MCbegin_parse and MCend_parse (clean: it succeeded without a message
// and without an optimiser mark), which keeps it.
bool MCstore_seen(uint16_t mnemonic);
void MCend_parse(bool clean);
void MCforget_parses();
// The host MCencode_current uses (installed while it runs).
McHost* MCstatement_host();

}  // namespace kzasm
