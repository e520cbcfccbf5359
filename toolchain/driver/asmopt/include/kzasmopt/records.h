// The optimiser's records: operand trees, instruction nodes, symbols, basic
// blocks and functions, the list cells that link them, and the node and
// block flag bits that every stage tests.
//
// All records come from n_alloc (memory.h) and are zero when made. Texts
// read from the input (line texts, pending comment text, operand texts) are
// views into the whole-input buffer and are never copied; texts that a pass
// makes are allocated and viewed the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzasmopt {

struct q_dag_node;
struct q_block;
struct q_function;
struct q_symbol;

// A text that is not necessarily NUL-terminated. Packed to 12 bytes: a node
// holds three of them and a large source has a node per line.
#pragma pack(push, 4)
struct q_text {
  const char* p = nullptr;
  uint32_t n = 0;
  bool empty() const { return n == 0; }
};
#pragma pack(pop)

// ---- Operands ----

enum : uint8_t {
  Q_OP_GREG = 1,      // general register R0-R15
  Q_OP_DREG = 2,      // dedicated register PS..TBR
  Q_OP_REGLIST = 3,   // registers chained as left children
  Q_OP_NEG = 4,       // negated number
  Q_OP_DEC = 5,
  Q_OP_HEX = 6,
  Q_OP_OCT = 7,
  Q_OP_LABEL = 8,     // resolved branch target: value is the q_symbol
  Q_OP_SYMBOL = 9,
  Q_OP_LITERAL = 10,  // character or string literal, quotes included
  Q_OP_MEMORY = 11,   // value is the addressing mode
  Q_OP_LOC = 12,      // $
  Q_OP_TABLE = 13,    // branch-table targets: dflow is a q_symbol_cell list
  Q_OP_SUM = 15,
  Q_OP_DIFF = 16,
  Q_OP_PLUS = 17,
  Q_OP_NEGATE = 18,
  Q_OP_SIZEOF = 20,
  Q_OP_HI = 21,
  Q_OP_LO = 22,
};

// Operand flags.
enum : uint16_t {
  Q_OF_SRC1 = 0x1,
  Q_OF_SRC2 = 0x2,
  Q_OF_DEST = 0x4,
  Q_OF_PAIR = 0x8,        // register pair: the left child is the next register
  Q_OF_SUB16 = 0x10,
  Q_OF_INNER = 0x40,      // below the top of an operand
  Q_OF_IMPLICIT = 0x80,   // added by the instruction's rules
  Q_OF_NOALIAS = 0x100,   // memory reference that counts as non-aliasing
  Q_OF_TOP = 0x200,       // the top of an operand: it has an owner, no parent
};

// Addressing modes of a memory reference.
enum : uint8_t {
  Q_AM_REG = 1,        // @Ri
  Q_AM_REG_REG = 2,    // @(Ri, Rj)
  Q_AM_ABS = 4,        // @n
  Q_AM_REG_DISP = 5,   // @(Ri, n)
  Q_AM_SYM = 8,        // @sym
  Q_AM_REG_SYM = 9,    // @(Ri, sym)
  Q_AM_PREDEC = 17,    // @-Ri
  Q_AM_POSTINC = 33,   // @Ri+
};

// An operand node. The top of an operand has an owner (its instruction)
// and no parent; a node below it has a parent and no owner, so the two
// share their place (q_parent, q_owner, q_set_parent, q_set_owner).
struct q_operand {
  q_operand* left;
  q_operand* right;
  union {
    q_operand* parent;
    q_dag_node* owner;
  } up;
  void* dflow;        // data-flow record (dependence graph), or the target list of kind 13
  q_operand* next;    // next operand of the same source-1, source-2 or destination list
  uint8_t kind;
  uint16_t flags;
  union {
    int64_t num;        // register number, constant, addressing mode
    const char* text;   // symbol, literal (NUL-terminated)
    q_symbol* symbol;   // kind 8
  } v;
};

inline q_operand* q_parent(const q_operand* op) { return (op->flags & Q_OF_TOP) ? nullptr : op->up.parent; }
inline q_dag_node* q_owner(const q_operand* op) { return (op->flags & Q_OF_TOP) ? op->up.owner : nullptr; }
inline void q_set_parent(q_operand* op, q_operand* parent) {
  op->flags = static_cast<uint16_t>(op->flags & ~Q_OF_TOP);
  op->up.parent = parent;
}
inline void q_set_owner(q_operand* op, q_dag_node* owner) {
  op->flags = static_cast<uint16_t>(op->flags | Q_OF_TOP);
  op->up.owner = owner;
}

// ---- Nodes ----

// Node flags.
enum : uint32_t {
  Q_NF_LOOP_LABEL = 0x1,
  Q_NF_INNER_LOOP_LABEL = 0x2,
  Q_NF_INTERLOCK = 0x4,
  Q_NF_ENDS_BLOCK = 0x8,
  Q_NF_DELAYED = 0x10,       // has a delay slot
  Q_NF_SLOTTABLE = 0x20,     // may stand in a delay slot
  Q_NF_IN_SLOT = 0x40,
  Q_NF_VOLATILE = 0x80,
  Q_NF_CALL_SAFE = 0x100,    // may move across a call
  Q_NF_REWRITTEN = 0x200,
  Q_NF_DELETED = 0x400,
  Q_NF_SIDE_EFFECTS = 0x800, // has implicit operands
  Q_NF_NOALIAS = 0x1000,
  Q_NF_PCREL = 0x2000,
  // A statement the optimiser does not look into (text after a label on the
  // same line, a mnemonic the table lacks): nothing may be moved across it
  // and no data flow is followed through it.
  Q_NF_BARRIER = 0x4000,
};

// Interface marks.
enum : uint8_t {
  Q_MK_FUNCTION = 1,
  Q_MK_TABLE_JUMP = 2,
  Q_MK_TABLE_START = 4,
  Q_MK_TABLE_END = 8,
  Q_MK_VOLATILE = 16,
  Q_MK_REGION_START = 32,
  Q_MK_REGION_END = 64,
  Q_MK_NOALIAS = 128,
};

// Node kinds of labels (the kind word of a node with id 0).
enum : uint32_t { Q_LABEL_STARTS_BLOCK = 1, Q_LABEL_PLAIN = 2 };

struct q_node_cell {
  q_node_cell* next;
  q_dag_node* node;
};

struct q_dag_node {
  q_dag_node* next;
  q_dag_node* prev;
  q_node_cell* preds;  // dependence graph
  q_node_cell* succs;
  q_operand* src1;
  q_operand* src2;
  q_operand* dest;
  q_text pending;      // comment and blank lines before the statement
  q_text line;         // the whole input line, newline included
  q_text optext;       // operand field, trailing blanks removed
  uint16_t id;         // instruction-table row, 0 for labels
  uint8_t marks;
  uint8_t nops;        // NOP count for loop alignment
  uint32_t kind;       // kind-and-flags word of the row (labels: 1 or 2)
  uint32_t flags;
  uint32_t priority;
  uint32_t serial;
  uint32_t lineno;
  uint32_t regs_written;  // registers the instruction writes, one bit each (data flow)
  q_block* block;      // filled by the branch optimisation
};

// The symbol of a label node (its destination operand names it), or none.
inline q_symbol* q_label_of(const q_dag_node* n) {
  return n->id == 0 && n->dest && n->dest->kind == Q_OP_LABEL ? n->dest->v.symbol : nullptr;
}

// ---- Symbols ----

enum : uint8_t {
  Q_SK_FUNCTION = 9,
  Q_SK_FUNCTION_ENTRY = 10,
  Q_SK_LOCAL = 12,
  Q_SK_GLOBAL = 17,
  Q_SK_PLAIN = 20,       // label that does not start a block
  Q_SK_MADE = 0x20,      // bit of labels the optimiser creates
};
enum : uint8_t { Q_SF_DEFINED = 1, Q_SF_BRANCH_TARGET = 2 };

struct q_symbol {
  const char* name;
  q_dag_node* node;
  q_block* block;
  uint8_t kind;
  uint8_t flags;
  uint32_t refs;
};

struct q_symbol_cell {
  q_symbol_cell* next;
  q_symbol* symbol;
};

// ---- Blocks and functions ----

enum : uint32_t {
  Q_BF_DELAYABLE = 0x1,
  Q_BF_CALLS = 0x2,
  Q_BF_INTERLOCK = 0x4,
  Q_BF_VOLATILE = 0x8,
  Q_BF_NO_OPTIMIZE = 0x10,
  Q_BF_SPLIT = 0x20,
  Q_BF_BARRIER = 0x40,  // holds a node flagged Q_NF_BARRIER
  Q_BF_UNRESOLVED = 0x80,  // a branch names a label that is not local
};

struct q_block_cell {
  q_block_cell* next;
  q_block* block;
};

struct q_block {
  q_block* next;
  q_block* prev;
  q_function* function;     // filled by the branch optimisation
  q_block_cell* succs;
  q_block_cell* preds;
  q_dag_node* first_node;
  q_dag_node* label_node;
  q_dag_node* first_insn;
  q_dag_node* last_insn;
  q_dag_node* last_node;
  q_dag_node* terminator;
  q_symbol_cell* labels;
  q_dag_node* delayable;
  q_dag_node* slot;
  q_node_cell* calls;       // calls with a fillable slot
  q_node_cell* call_slots;  // the NOP in each one's slot, or a cell with none
  q_node_cell* interlocks;
  q_node_cell* sinkable;
  q_node_cell* hoistable;
  void* areas;              // data-flow areas
  uint32_t number;
  uint32_t refs;
  uint32_t flags;
};

struct q_function {
  q_function* next;
  q_function* prev;
  q_block* first;
  q_block* last;
  uint32_t number;
  const char* section;
};

// ---- Data flow ----

struct q_area;

// A distinct memory operand of the program and its parts.
struct q_memory_entry {
  q_memory_entry* next;
  q_operand* copy;
  int base;            // register, or -1
  int index;           // index register of @(Ri, Rj), or -1
  int mode;
  int64_t disp;        // constant of modes 4 and 5
  const char* symbol;  // symbol of modes 8 and 9
  bool negated;        // @(Ri, -sym)
  uint8_t width;       // access width of the instruction that first named it
  q_area* area;        // its area in the block being built
  uint32_t stamp;      // the build (and flow stretch) that area belongs to
};

struct q_def;
struct q_use;

// A register or memory location within a block, and its definitions.
struct q_area {
  q_area* next;
  int reg;                // register number, or -1 for memory
  q_memory_entry* mem;
  q_def* first;
  q_def* last;
};

enum : uint8_t { Q_DF_DEF = 1, Q_DF_USE = 2 };

// A definition: the instruction (none for the value a block starts with)
// and the uses that see it.
struct q_def {
  uint8_t tag;  // Q_DF_DEF
  q_def* next;
  q_def* prev;
  q_dag_node* insn;
  q_use* uses;
  q_area* area;
  q_operand* op;
};

struct q_use {
  uint8_t tag;  // Q_DF_USE
  q_use* next;
  q_use* prev;
  q_dag_node* insn;
  q_def* def;
  q_operand* op;
};

}  // namespace kzasmopt
