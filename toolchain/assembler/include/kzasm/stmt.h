// The assembler's statement list: the doubly linked nodes the front end
// builds (labels, instructions, directives, line items), their directive
// and instruction records, the insertions, swaps and deletions of the
// optimiser passes, and the walk every later phase makes, which moves the
// location counters and the line counters so that each phase meets every
// statement at the same address and line. Also the machine-code and
// debug-directive nodes and the configuration lists of ._CONFIG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kzasm/messages.h"
#include "kzasm/runtime.h"
#include "kzasm/sections.h"
#include "kzasm/symtab.h"
#include "kzasm/text.h"

namespace kzasm {

struct ExprRecord;

// Node kinds.
inline constexpr uint32_t kNodeEmpty = 0;
inline constexpr uint32_t kNodeLabel = 1;
inline constexpr uint32_t kNodeInstruction = 2;
inline constexpr uint32_t kNodeDirective = 3;
inline constexpr uint32_t kNodeFrontEnd = 4;
inline constexpr uint32_t kNodeDebug = 5;
inline constexpr uint32_t kNodeOther = 6;
inline constexpr uint32_t kNodeLine = 7;
inline constexpr uint32_t kNodeContinuation = 8;

// Item marks.
inline constexpr uint32_t kItemPlaceholder = 6;  // kind 6: a placeholder that was not made
inline constexpr uint32_t kItemFixed = 0x08;
inline constexpr uint32_t kItemInserted = 0x10;
inline constexpr uint32_t kItemSwapSecond = 0x20;
inline constexpr uint32_t kItemSwapFirst = 0x40;
inline constexpr uint32_t kItemPlain = 0x80;
inline constexpr uint32_t kItemDeleted = 0x100;

inline constexpr uint32_t kMaxOperands = 7;

// A relocatable operand field of an encoded instruction.
struct RelocField {
  RelocField* next = nullptr;
  uint8_t offset = 0;        // byte offset in the instruction
  uint8_t extra_fields = 0;  // number of further (position, width) pairs
  uint8_t position[4] = {};
  uint8_t width[4] = {};
  ExprRecord* expr = nullptr;
};

// What the slot of an instruction record holds: its relocatable fields
// (or nothing), the parsed node, or the node packed (mcstmt.cpp), with its
// bytes apart or in the slot and the code bytes, which are unused until the
// encoding. A node is kept until the encoding is final; the fields come
// with the final encoding.
inline constexpr uint8_t kHeldFields = 0;
inline constexpr uint8_t kHeldNode = 1;
inline constexpr uint8_t kHeldPackedApart = 2;
inline constexpr uint8_t kHeldPackedInPlace = 3;

// A record is made for every instruction statement of a source: 24 bytes.
struct InstrRecord {
  uint16_t id = 0;         // mnemonic row + 1 (1: NOP, the placeholder)
  uint8_t operand_bits = 0;  // bits 3-5: operand count; bits 6-7: delayed-form marks
  uint8_t size = 0;        // bytes
  uint8_t code_length = 0;
  uint8_t held = kHeldFields;
  void* slot = nullptr;
  // The encoded bytes (code_length of them): up to 8 in place, longer ones
  // in pool storage. INSTcode reads them.
  union {
    uint8_t* at;
    uint8_t bytes[8];
  } code{nullptr};
};
// The relocatable fields of a record, or null.
inline RelocField* INSTrelocs(const InstrRecord& r) {
  return r.held == kHeldFields ? static_cast<RelocField*>(r.slot) : nullptr;
}
inline constexpr uint32_t kInstrCodeInPlace = 8;
// n bytes; an instruction's few by two overlapping copies of a fixed size.
inline void copy_bytes(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n > 8) {
    std::memcpy(to, from, n);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n) {
    to[0] = from[0];
  }
}
// The encoded bytes of a record, or null when it has none.
inline const uint8_t* INSTcode(const InstrRecord& r) {
  if (r.code_length == 0) return nullptr;
  return r.code_length <= kInstrCodeInPlace ? r.code.bytes : r.code.at;
}
inline uint32_t INSToperand_count(const InstrRecord& r) { return (r.operand_bits >> 3) & 7u; }

struct DirectiveRecord {
  uint8_t code = 0;
  uint8_t data_flag = 0;  // 0 none, 1 data or code, 2 section switch
  uint32_t size_bits = 0;
  uint32_t size_bytes = 0;
  uintptr_t field[4] = {};  // first to fourth (values or pointers)
};
// The text of a heading record (codes 23 and 24) is its first field, a copy
// that lives with the list.
void STMset_directive_text(DirectiveRecord* record, const char* text);
const char* STMdirective_text(const DirectiveRecord* record);
// .ALIGN_WITH_NOP: its front-end directive code, and the mark in the fourth
// field of its alignment record (code 4) that the fill is NOP instructions.
inline constexpr uint8_t kDirAlignWithNop = 30;
inline constexpr uintptr_t kAlignNopFill = 1;

// Debug-directive node (statement kind 5).
struct ConfigList;
struct DebugNode {
  uint8_t code = 0;
  uint8_t b[3] = {};
  uint32_t v[4] = {};
  char* text[2] = {};
  void* pointer = nullptr;
  // Configuration nodes (code 40).
  uint8_t config_state = 0;  // 0 start, 1 item, 2 end
  ConfigList* config = nullptr;  // start nodes own the list header
};

struct ConfigLink {
  ConfigLink* next = nullptr;
  uint32_t* value = nullptr;
};
struct ConfigList {
  uint32_t value = 0;
  uint32_t* end_value = nullptr;
  ConfigLink* links = nullptr;
};

// A statement that waits for values is encoded again once they are known;
// one whose size the back end's encoding settled (no size asked of the
// branch optimiser, no expansion, an encoder of one size, operands of
// labels and constants) is passed by in the optimiser's resize walk, as
// encoding it there would give the same size.
inline constexpr uint8_t kDeferred = 1;
inline constexpr uint8_t kDeferredSized = 2;

// A node is made for every line of a source, so its members are packed
// (32 bytes): the nodes live in a store of their own and link by their
// 32-bit numbers in it (0: none), and their messages, which few nodes
// have, are kept beside the list (STMmessages).
struct StmtNode {
  uint8_t kind = kNodeEmpty;
  uint8_t include_level = 0;
  uint16_t item = 0;  // item marks
  uint32_t line_end = 0;
  union {
    void* any;
    AsmSymbol* symbol;
    InstrRecord* instr;
    DirectiveRecord* directive;
    DebugNode* debug;
    uintptr_t value;
  } payload{nullptr};
  uint32_t file = 0;  // index in the file table
  // [0] macro expansion, [1] structure expansion: the first two of the
  // source reader's state bytes.
  uint8_t reader_state[2] = {};
  uint8_t deferred = 0;  // waits for values (kDeferred, kDeferredSized)
  uint8_t operand_flags = 0;
  uint32_t next_index = 0;
  uint32_t prev_index = 0;
  inline StmtNode* next() const;
  inline StmtNode* prev() const;
};

namespace stmt_detail {
// The node store: chunks of 1 << kNodeChunkShift nodes; node i is entry
// i & kNodeChunkMask of chunk i >> kNodeChunkShift.
inline constexpr uint32_t kNodeChunkShift = 12;
inline constexpr uint32_t kNodeChunkMask = (1u << kNodeChunkShift) - 1;
extern StmtNode** g_node_chunks;
inline StmtNode* node_at(uint32_t i) {
  return i ? g_node_chunks[i >> kNodeChunkShift] + (i & kNodeChunkMask) : nullptr;
}
}  // namespace stmt_detail
inline StmtNode* StmtNode::next() const { return stmt_detail::node_at(next_index); }
inline StmtNode* StmtNode::prev() const { return stmt_detail::node_at(prev_index); }

// The three reader-state bytes of the source reader when a node is
// finished (the preprocessor's or front end's reader installs it).
void STMset_reader_state_source(void (*fn)(uint8_t state[3]));
// The front end's structure check for data directives in structures.
void STMset_struct_check(void (*fn)(DirectiveRecord* record));
// The source-controlled settings the walks of the later phases set again:
// reset to their start values at the start of a walk, and the .DEBUG,
// .FORM and .LIST records (codes 20, 21, 25) applied as they are passed.
void STMset_settings_hooks(void (*reset)(), void (*apply)(const DirectiveRecord* record));

// ---- List ----
// Initialises the symbol and section tables and appends the first node.
void STMinit();
StmtNode* STMcurrent();
StmtNode* STMhead();
uint32_t STMcount();
// Lines the reader has read for the node that ends the current line.
void STMadd_pending_lines(uint32_t n);

// ---- Building the current node ----
void STMlabel(AsmSymbol* sym);
void STMinstruction(const InstrRecord& record);
void STMplaceholder(bool make);
// A directive record of the current node; bytes larger than the record
// leave room behind it (zeroed).
DirectiveRecord* STMdirective(uint8_t code, uint8_t data_flag, size_t bytes = sizeof(DirectiveRecord));
void STMdirective_record(DirectiveRecord* record);
void STMempty_item();
void STMline_item(uint32_t value);
void STMmark_continuation();
// The current node becomes the section switch of the default section and
// is finished as an item.
void STMdefault_section_switch(AsmSection* section);

void STMappend();
StmtNode* STMinsert_after(StmtNode* node);
StmtNode* STMinsert_before(StmtNode* node);
void STMrecord_position();
void STMfinish_item();
void STMfinish_line();
void STMclose_line();
StmtNode* STMinsert_instruction_after(StmtNode* node, const InstrRecord* record);
// Alignment padding before the current node (or before its preceding
// label node): the location advances by the size at once.
StmtNode* STMalign_insert(uint32_t unit, uint32_t size);
void STMclear_head(StmtNode* node);
void STMswap_heads(StmtNode* a, StmtNode* b);
void STMswap_statements(StmtNode* a, StmtNode* b);
void STMdelete(StmtNode* node);
// Operand bookkeeping of an expression on the current node.
void STMnote_operand(const ExprRecord& e);
void STMnote_instruction_operand(const ExprRecord& e);
const InstrRecord& STMnop_record();

// The messages attached to a node (null when it has none).
const StmtMessage* STMmessages(const StmtNode* node);

// ---- Walks ----
StmtNode* STMfirst();
inline StmtNode* STMnext();
StmtNode* STMnext_simple();
// Whether a walk is going on (else positions are the front end's).
bool STMwalking();
// Values remembered from the last ._LINE node passed.
void STMline_values(uint32_t& third, uint32_t& fourth);

// ---- Current position ----
uint32_t STMline();   // line in the file
uint32_t STMlline();  // list (logical) line
const char* STMfile_name();
uint32_t STMinclude_level();
uint32_t STMline_count();
uint32_t STMfile_line_counter(uint32_t file);
inline uint32_t STMsline() { return STMline(); }
// "I", "S" or "R" by the current node's operand flags, else a blank.
char STMreloc_mark();
// The listing mark of an expression's flags: a blank for an absolute
// value, else 'I' (0x08), 'S' (0x10), 'R' (0x02) or 'F' (0x01).
char VALmark(uint8_t flags);

// ---- Machine-code and debug nodes ----
// Stores a copy of the encoded bytes in the current instruction node (fatal
// 902 when the current node is not one).
void MMset_mcode(const uint8_t* code, uint32_t length);
// The current node becomes a debug node of the code.
DebugNode* MMset_debug(uint8_t code);
// The node builders of the compiler debug directives (texts are copied).
DebugNode* MMdebug_language();                                   // 37 ._LANGUAGE
DebugNode* MMdebug_file();                                       // 38 ._FILE
DebugNode* MMdebug_line(uint32_t first, uint32_t second);        // 39 ._LINE
DebugNode* MMdebug_symbol(void* description);                    // 41 ._SYMBOL
DebugNode* MMdebug_btype(uint32_t value, uint8_t byte);          // 43 ._BTYPE
DebugNode* MMdebug_fparam(uint8_t b1, uint32_t value, uint8_t b2);  // 44 ._FPARAM
DebugNode* MMdebug_typed(uint8_t byte);                          // 45 ._TYPED
DebugNode* MMdebug_array(const uint32_t block[3]);               // 47 ._ARRAY
DebugNode* MMdebug_pointer(uint32_t value);                      // 48 ._POINTER
DebugNode* MMdebug_function(const char* t1, const char* t2, uint32_t value);  // 49 ._FUNCTION
DebugNode* MMdebug_member(uint8_t b1, uint32_t v1, uint32_t v2, uint8_t b2);  // 50 ._MEMBER
DebugNode* MMdebug_include(uint8_t byte, uint32_t v1, uint32_t v2);           // 52 ._INCLUDE
DebugNode* MMdebug_define(uint8_t byte, uint32_t value, const char* t1, const char* t2);  // 53
DebugNode* MMdebug_inherit(uint32_t v1, uint8_t b1, uint8_t b2, uint32_t v2);  // 54 ._INHERIT
DebugNode* MMdebug_access(uint8_t byte);                         // 55 ._ACCESS
DebugNode* MMdebug_mpointer(uint32_t value);                     // 56 ._MPOINTER
DebugNode* MMdebug_refer();                                      // 57 ._REFER
DebugNode* MMdebug_using(uint8_t byte, const char* text, uint32_t value);  // 58 ._USING
DebugNode* MMdebug_accessd(const char* text, uint32_t value);    // 59 ._ACCESSD
// 60 ._FRIEND: a text when byte is not 0, else the value.
DebugNode* MMdebug_friend(uint8_t byte, const char* text, uint32_t value);
// Configuration lists.
void MMconfig_start(uint8_t byte, uint32_t value);
void MMconfig_item();
void MMconfig_end();
int MMmk_conf_mmlist(DebugNode* node);
void MMconfig_location(DebugNode* node);
// Listing queries on the current node of a walk.
uint32_t MMlisting_line();
char MMoperand_mark();
char MMitem_mark();
const char* MMmnemonic();
void MMset_mnemonic_source(const char* (*fn)(uint16_t id));
void MMclear_list_flags();
char MMsymbol_mark(const AsmSymbol* sym);
// Frees every node and what it owns.
void MMrelease();

// The walk's state, for the inline step over plain statements.
namespace stmt_detail {
inline constexpr uint32_t kCancelStride = 64;
struct Walk {
  StmtNode* node = nullptr;
  uint32_t list_line = 1;
  // Statements of the walk until the stop flag is looked at again.
  uint32_t cancel_wait = 0;
  // The line counter of each file (line_files of them).
  uint32_t* lines = nullptr;
  uint32_t line_files = 0;
};
extern Walk g_walk;
// The step for every other case.
StmtNode* next_full();
}  // namespace stmt_detail

// Leaving an instruction moves the location by its size; from the
// optimiser's final walk on an advance only moves the location.
inline void STMadvance_instruction(const StmtNode* n) {
  if (const InstrRecord* r = n->payload.instr) {
    if (g_run.phase >= kPhaseOSY) {
      SECadvance_located(r->size);
    } else {
      SECadvance(r->size);
    }
  }
}

// Most statements are plain: not a directive, a line item or a node of an
// expansion, followed by one that is neither a directive nor a debug
// node. Their step moves the location and the line counters only.
[[gnu::always_inline]] inline StmtNode* STMnext() {
  stmt_detail::Walk& w = stmt_detail::g_walk;
  StmtNode* n = w.node;
  if (!n || w.cancel_wait <= 1) return stmt_detail::next_full();
  StmtNode* next = n->next();
  if (!next || n->kind == kNodeDirective || n->kind == kNodeLine || n->reader_state[0] || n->reader_state[1] ||
      next->kind == kNodeDirective || next->kind == kNodeDebug || n->file >= w.line_files)
    return stmt_detail::next_full();
  --w.cancel_wait;
  if (n->kind == kNodeInstruction) STMadvance_instruction(n);
  const uint32_t lines = n->line_end;
  w.lines[n->file] += lines;
  w.list_line += lines;
  w.node = next;
  return next;
}

}  // namespace kzasm
