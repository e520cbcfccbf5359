// The statement list: node building and insertion, the walk with its
// location and line counting, the current position for messages and
// symbols, and the machine-code and debug-directive nodes with the
// configuration lists.
#include "kzasm/stmt.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzasm/cpu_options.h"
#include "kzasm/expr.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"
#include "asm_common.h"

namespace kzasm {

namespace {

struct ConfigOpen {
  DebugNode* start;
  StmtNode* statement;
};

struct StmtList {
  StmtNode* head = nullptr;
  uint32_t head_index = 0;
  StmtNode* current = nullptr;
  uint32_t count = 0;
  uint32_t highest_file = 0;
  uint32_t pending = 0;
  std::vector<uint32_t> file_lines;
  bool walking = false;
  uint32_t line_third = 0;
  uint32_t line_fourth = 0;
  std::vector<ConfigOpen> configs;
  void (*reader_state)(uint8_t[3]) = nullptr;
  void (*struct_check)(DirectiveRecord*) = nullptr;
  const char* (*mnemonic)(uint16_t) = nullptr;
  void (*reset_settings)() = nullptr;
  void (*apply_settings)(const DirectiveRecord*) = nullptr;
  std::string mnemonic_text;
  // The message lists of the nodes that have any.
  std::unordered_map<const StmtNode*, StmtMessage*> messages;
};

StmtList g_stmt;
using stmt_detail::g_walk;

// The walk's view of the line counters follows the vector.
void sync_lines() {
  g_walk.lines = g_stmt.file_lines.data();
  g_walk.line_files = static_cast<uint32_t>(g_stmt.file_lines.size());
}
const InstrRecord kNopRecord{1, 0, 0, 0, kHeldFields, nullptr, {nullptr}};
InstrRecord g_nop = kNopRecord;

// The node store: its chunks stay for the next source of the process
// (bulk storage is never given back); numbering starts again at 1 with
// each list.
struct NodeStore {
  std::vector<StmtNode*> chunks;
  uint32_t used = 1;  // node 0 is the null link
};
NodeStore g_nodes;

void reset_nodes() {
  g_nodes.used = 1;
  stmt_detail::g_node_chunks = g_nodes.chunks.data();
}

// A fresh node and its number.
StmtNode* new_node(uint32_t& index) {
  static_assert(sizeof(StmtNode) == 32, "a node is made for every line");
  const uint32_t i = g_nodes.used;
  if (i == 0) ERfatal(901);  // numbers exhausted
  const uint32_t chunk = i >> stmt_detail::kNodeChunkShift;
  if (chunk >= g_nodes.chunks.size()) {
    // Bulk storage: no heap header rounds a chunk up to a further page.
    void* at = MEMbulk_alloc(sizeof(StmtNode) << stmt_detail::kNodeChunkShift);
    g_nodes.chunks.push_back(static_cast<StmtNode*>(at));
    stmt_detail::g_node_chunks = g_nodes.chunks.data();
  }
  ++g_nodes.used;
  ++g_stmt.count;
  index = i;
  return new (g_nodes.chunks[chunk] + (i & stmt_detail::kNodeChunkMask)) StmtNode{};
}

// The number of a node of the list (its neighbours name it).
uint32_t index_of(const StmtNode* n) {
  if (n->next_index) return n->next()->prev_index;
  if (n->prev_index) return n->prev()->next_index;
  return g_stmt.head_index;
}

// Links the fresh node n (number i) after at, or at the head when at is null.
void link_after(StmtNode* at, StmtNode* n, uint32_t i) {
  if (at) {
    const uint32_t a = index_of(at);
    n->prev_index = a;
    n->next_index = at->next_index;
    if (StmtNode* after = at->next()) after->prev_index = i;
    at->next_index = i;
  } else {
    n->prev_index = 0;
    n->next_index = g_stmt.head ? g_stmt.head_index : 0;
    if (g_stmt.head) g_stmt.head->prev_index = i;
    g_stmt.head = n;
    g_stmt.head_index = i;
  }
}

// The node the operations act on: the walk's node during a walk.
StmtNode* cur() { return g_stmt.walking && g_walk.node ? g_walk.node : g_stmt.current; }

bool marked(const StmtNode* n) { return n->reader_state[0] || n->reader_state[1]; }

uint32_t& file_counter(uint32_t file) {
  if (file >= g_stmt.file_lines.size()) {
    g_stmt.file_lines.resize(file + 1, 1);
    sync_lines();
  }
  return g_stmt.file_lines[file];
}

bool statement_position(StatementPosition& out) {
  StmtNode* n = cur();
  if (!n) return false;
  out.line = STMline();
  out.file = STMfile_name();
  StmtNode* target = n;
  if (target->kind == kNodeContinuation && target->prev()) target = target->prev();
  out.messages = &g_stmt.messages[target];
  return true;
}

char* copy_text(const char* t) {
  if (!t) return nullptr;
  const size_t n = std::strlen(t) + 1;
  char* c = static_cast<char*>(MEMalloc(n));
  std::memcpy(c, t, n);
  return c;
}

void apply_directive(StmtNode* n) {
  DirectiveRecord* d = n->payload.directive;
  if (!d) return;
  switch (d->code) {
    case 3: {
      auto* s = reinterpret_cast<AsmSection*>(d->field[0]);
      if (!s) break;
      SECset_current(s);
      if (!s->entered && !s->relocatable) s->location = s->start;
      s->entered = 1;
      break;
    }
    case 4:
    case 6:
      SECadvance(static_cast<uint32_t>(d->field[1]));
      break;
    case 5:
      SECset_pc(static_cast<uint32_t>(d->field[1]));
      break;
    case 20:
    case 21:
    case 25:
      if (g_stmt.apply_settings) g_stmt.apply_settings(d);
      break;
    default:
      break;
  }
}

// Whether leaving the node moves the location: applied directives of codes
// 4 to 6 have moved it already.
void advance_past(const StmtNode* n) {
  if (n->kind == kNodeInstruction) {
    STMadvance_instruction(n);
  } else if (n->kind == kNodeDirective && n->payload.directive) {
    const DirectiveRecord* d = n->payload.directive;
    if (g_run.phase > kPhaseOSY && d->code >= 4 && d->code <= 6) return;
    if (d->size_bits) {
      SECadvance_bits(d->size_bits);
    } else {
      SECadvance(d->size_bytes);
    }
  }
}

// Leaves the walk's node: the line counters move past its lines.
inline StmtNode* step(StmtNode* n) {
  const uint32_t lines = n->line_end;
  if (!marked(n)) {
    if (n->kind == kNodeLine && n->next()) file_counter(n->next()->file) = static_cast<uint32_t>(n->payload.value);
    if (lines) {
      // Every node's file is counted from the walk's start on.
      if (n->file < g_walk.line_files) {
        g_walk.lines[n->file] += lines;
      } else {
        file_counter(n->file) += lines;
      }
    }
  }
  g_walk.list_line += lines;
  StmtNode* next = n->next();
  g_walk.node = next;
  if (!next) g_stmt.walking = false;
  return next;
}

// A walk looks at the stop flag every so many statements.
constexpr uint32_t kCancelStride = stmt_detail::kCancelStride;

}  // namespace

namespace stmt_detail {
Walk g_walk;
StmtNode** g_node_chunks = nullptr;
}

void STMset_reader_state_source(void (*fn)(uint8_t state[3])) { g_stmt.reader_state = fn; }
void STMset_struct_check(void (*fn)(DirectiveRecord* record)) { g_stmt.struct_check = fn; }
void MMset_mnemonic_source(const char* (*fn)(uint16_t id)) { g_stmt.mnemonic = fn; }
void STMset_settings_hooks(void (*reset)(), void (*apply)(const DirectiveRecord* record)) {
  g_stmt.reset_settings = reset;
  g_stmt.apply_settings = apply;
}

void STMinit() {
  auto reader_state = g_stmt.reader_state;
  auto struct_check = g_stmt.struct_check;
  auto mnemonic = g_stmt.mnemonic;
  auto reset_settings = g_stmt.reset_settings;
  auto apply_settings = g_stmt.apply_settings;
  g_stmt = StmtList{};
  g_walk = stmt_detail::Walk{};
  g_stmt.reader_state = reader_state;
  g_stmt.struct_check = struct_check;
  g_stmt.mnemonic = mnemonic;
  g_stmt.reset_settings = reset_settings;
  g_stmt.apply_settings = apply_settings;
  g_nop = kNopRecord;
  SYMinit();
  SECinit();
  reset_nodes();
  g_stmt.head = g_stmt.current = new_node(g_stmt.head_index);
  ERset_statement_source(statement_position);
  ERset_line_source(STMlline);
  EXPRset_reeval_source([] {
    const StmtNode* n = cur();
    return n && n->deferred != 0;
  });
}

StmtNode* STMcurrent() { return cur(); }

const StmtMessage* STMmessages(const StmtNode* node) {
  if (g_stmt.messages.empty()) return nullptr;
  const auto it = g_stmt.messages.find(node);
  return it == g_stmt.messages.end() ? nullptr : it->second;
}
StmtNode* STMhead() { return g_stmt.head; }
uint32_t STMcount() { return g_stmt.count; }
void STMadd_pending_lines(uint32_t n) { g_stmt.pending += n; }
const InstrRecord& STMnop_record() { return g_nop; }

void STMlabel(AsmSymbol* sym) {
  StmtNode* n = cur();
  n->kind = kNodeLabel;
  n->payload.symbol = sym;
}

void STMinstruction(const InstrRecord& record) {
  StmtNode* n = cur();
  n->kind = kNodeInstruction;
  if (record.id == 1) {
    n->payload.instr = &g_nop;
  } else {
    n->payload.instr = new (MEMpool_alloc(sizeof(InstrRecord))) InstrRecord(record);
  }
  if (AsmSection* s = SECcurrent()) ++s->instruction_count;
}

void STMplaceholder(bool make) {
  StmtNode* n = cur();
  if (n->deferred) return;
  if (make) {
    n->kind = kNodeInstruction;
    n->payload.instr = &g_nop;
    if (AsmSection* s = SECcurrent()) ++s->instruction_count;
  } else {
    n->kind = kNodeOther;
    n->item = kItemPlaceholder;
  }
}

DirectiveRecord* STMdirective(uint8_t code, uint8_t data_flag, size_t bytes) {
  void* at = MEMpool_alloc(bytes < sizeof(DirectiveRecord) ? sizeof(DirectiveRecord) : bytes);
  auto* d = new (at) DirectiveRecord{};
  d->code = code;
  d->data_flag = data_flag;
  STMdirective_record(d);
  const AsmSection* s = SECcurrent();
  if (data_flag == 1 && code != 12 && code != 16 && code != 30 && s && s->structure &&
      g_stmt.struct_check)
    g_stmt.struct_check(d);
  return d;
}

void STMset_directive_text(DirectiveRecord* record, const char* text) {
  MEMfree(reinterpret_cast<char*>(record->field[0]));
  record->field[0] = reinterpret_cast<uintptr_t>(copy_text(text));
}

const char* STMdirective_text(const DirectiveRecord* record) {
  const auto* t = reinterpret_cast<const char*>(record->field[0]);
  return t ? t : "";
}

void STMdirective_record(DirectiveRecord* record) {
  StmtNode* n = cur();
  n->kind = kNodeDirective;
  n->payload.directive = record;
}

void STMempty_item() {
  StmtNode* n = cur();
  n->kind = kNodeOther;
  n->item = 0;
}

void STMline_item(uint32_t value) {
  StmtNode* n = cur();
  n->kind = kNodeLine;
  n->payload.value = value;
}

void STMmark_continuation() { cur()->kind = kNodeContinuation; }

void STMdefault_section_switch(AsmSection* section) {
  DirectiveRecord* d = STMdirective(3, 2);
  d->field[0] = reinterpret_cast<uintptr_t>(section);
  STMfinish_item();
}

void STMappend() {
  StmtNode* c = g_stmt.current;
  // A node that produced nothing is reused, unless it ends a line.
  if (c && (c->kind == kNodeEmpty || c->kind == kNodeContinuation) && c->line_end == 0) {
    c->kind = kNodeEmpty;
    return;
  }
  uint32_t i = 0;
  StmtNode* n = new_node(i);
  link_after(c, n, i);
  g_stmt.current = n;
}

StmtNode* STMinsert_after(StmtNode* node) {
  uint32_t i = 0;
  StmtNode* n = new_node(i);
  link_after(node, n, i);
  n->line_end = node->line_end;
  n->file = node->file;
  n->include_level = node->include_level;
  node->line_end = 0;
  if (g_stmt.current == node) g_stmt.current = n;
  return n;
}

StmtNode* STMinsert_before(StmtNode* node) {
  uint32_t i = 0;
  StmtNode* n = new_node(i);
  link_after(node->prev(), n, i);
  n->file = node->file;
  n->include_level = node->include_level;
  std::memcpy(n->reader_state, node->reader_state, sizeof n->reader_state);
  n->line_end = 0;
  return n;
}

void STMrecord_position() {
  StmtNode* n = g_stmt.current;
  const int32_t f = AMfile_current();
  n->file = f >= 0 ? static_cast<uint32_t>(f) : 0;
  n->include_level = static_cast<uint8_t>(AMinclude_level());
  if (g_stmt.reader_state) {
    uint8_t state[3] = {};
    g_stmt.reader_state(state);
    std::memcpy(n->reader_state, state, sizeof n->reader_state);
  }
  n->line_end = 0;
  if (n->file > g_stmt.highest_file) g_stmt.highest_file = n->file;
}

void STMfinish_item() {
  STMrecord_position();
  STMappend();
}

void STMfinish_line() {
  STMrecord_position();
  StmtNode* n = g_stmt.current;
  n->line_end = g_stmt.pending;
  g_stmt.pending = 0;
  g_walk.list_line += n->line_end;
  STMappend();
}

void STMclose_line() {
  STMrecord_position();
  StmtNode* n = g_stmt.current;
  if (n->kind == kNodeEmpty || n->kind == kNodeContinuation) {
    n->kind = kNodeEmpty;
    n->line_end = 1;
  } else {
    n->line_end = g_stmt.pending;
  }
  g_stmt.pending = 0;
  g_walk.list_line += n->line_end;
}

StmtNode* STMinsert_instruction_after(StmtNode* node, const InstrRecord* record) {
  StmtNode* n = STMinsert_after(node);
  n->kind = kNodeInstruction;
  n->item = kItemInserted;
  if (record && record->id != 1) {
    n->payload.instr = new (MEMpool_alloc(sizeof(InstrRecord))) InstrRecord(*record);
  } else {
    n->payload.instr = &g_nop;
  }
  return n;
}

StmtNode* STMalign_insert(uint32_t unit, uint32_t size) {
  StmtNode* at = cur();
  AsmSymbol* label = nullptr;
  if (at->prev() && at->prev()->kind == kNodeLabel) {
    at = at->prev();
    label = at->payload.symbol;
  }
  StmtNode* n = STMinsert_before(at);
  auto* d = new (MEMpool_alloc(sizeof(DirectiveRecord))) DirectiveRecord{};
  d->code = 4;
  d->data_flag = 1;
  d->field[0] = unit;
  d->field[1] = size;
  d->size_bytes = size;
  n->kind = kNodeDirective;
  // Marked as inserted: its first field is the unit, not an expression.
  n->item = kItemInserted;
  n->payload.directive = d;
  n->deferred = 1;
  SECadvance(size);
  if (label) label->value += size;
  return n;
}

void STMclear_head(StmtNode* node) {
  node->kind = 0;
  node->item = 0;
  node->deferred = 0;
  node->operand_flags = 0;
}

void STMswap_heads(StmtNode* a, StmtNode* b) {
  std::swap(a->kind, b->kind);
  std::swap(a->item, b->item);
  std::swap(a->deferred, b->deferred);
  std::swap(a->operand_flags, b->operand_flags);
}

void STMswap_statements(StmtNode* a, StmtNode* b) {
  std::swap(a->kind, b->kind);
  std::swap(a->deferred, b->deferred);
  std::swap(a->operand_flags, b->operand_flags);
  std::swap(a->payload, b->payload);
  a->item |= kItemSwapFirst;
  b->item |= kItemSwapSecond;
}

void STMdelete(StmtNode* node) {
  node->kind = kNodeOther;
  node->item = (node->item & 0xF8u) | kItemDeleted;
  node->deferred = 0;
  node->operand_flags = 0;
}

void STMnote_operand(const ExprRecord& e) {
  StmtNode* n = cur();
  if (g_run.phase < kPhaseOSY) {
    const bool open = g_cpu.branch_opt ? e.symbolic_count != 0 : (e.flags & kExprForward) != 0;
    if (open) n->deferred = 1;
  }
  if (e.state && !(e.flags & kExprError)) {
    if (e.flags & kExprUndefined) n->operand_flags |= 0x08;
    if (e.flags & kExprNotAbsolute) n->operand_flags |= 0x02;
    if (e.flags & kExprSection) n->operand_flags |= 0x04;
    if (e.flags & kExprForward) n->operand_flags |= 0x01;
  }
}

void STMnote_instruction_operand(const ExprRecord& e) {
  StmtNode* n = cur();
  if (g_run.phase >= kPhaseOSY) return;
  if (g_cpu.branch_opt) {
    if (e.symbolic_count != 0) n->deferred = 1;
  } else if (e.flags & kExprForward) {
    n->deferred = 1;
    n->operand_flags |= 0x01;
  }
}

// ---- Walks ----

StmtNode* STMfirst() {
  check_cancel();
  // Up to the back end the phases settle the sizes themselves; later walks
  // start each section afresh.
  if (g_run.phase > kPhaseBE) SECreset_pass();
  SECfirst();
  if (g_run.phase > kPhaseOSY && g_stmt.reset_settings) g_stmt.reset_settings();
  g_walk.list_line = 1;
  g_stmt.line_third = 0;
  g_stmt.line_fourth = 0;
  g_stmt.file_lines.assign(g_stmt.highest_file + 1, 1);
  sync_lines();
  g_stmt.walking = true;
  g_walk.node = g_stmt.head;
  g_walk.cancel_wait = kCancelStride;
  StmtNode* n = g_walk.node;
  if (n && n->kind == kNodeDirective && g_run.phase > kPhaseOSY) apply_directive(n);
  return n;
}

StmtNode* stmt_detail::next_full() {
  if (--g_walk.cancel_wait == 0) {
    g_walk.cancel_wait = kCancelStride;
    check_cancel();
  }
  StmtNode* n = g_walk.node;
  if (!n) return nullptr;
  advance_past(n);
  StmtNode* next = step(n);
  if (!next) return nullptr;
  if (next->kind == kNodeDirective) {
    if (g_run.phase > kPhaseOSY) apply_directive(next);
  } else if (next->kind == kNodeDebug && next->payload.debug && next->payload.debug->code == 39) {
    g_stmt.line_third = next->payload.debug->v[0];
    g_stmt.line_fourth = next->payload.debug->v[1];
  }
  return next;
}

StmtNode* STMnext_simple() {
  StmtNode* n = g_walk.node;
  if (!n) return nullptr;
  return step(n);
}

bool STMwalking() { return g_stmt.walking; }

void STMline_values(uint32_t& third, uint32_t& fourth) {
  third = g_stmt.line_third;
  fourth = g_stmt.line_fourth;
}

// ---- Current position ----

uint32_t STMline() {
  if (!g_stmt.walking || !g_walk.node) {
    // While the reader is inside an expansion the file's counter stands past
    // the lines of the call (or block) that the expansion came from; its
    // statements report at the last of those lines, as in the walks below.
    const int32_t f = AMfile_current();
    if (f < 0) return 0;
    const FileEntry& e = AMsch_filetbl(static_cast<uint32_t>(f));
    return (e.flag2 || e.flag3) && e.line > 0 ? e.line - 1 : e.line;
  }
  const StmtNode* n = g_walk.node;
  const uint32_t line = file_counter(n->file);
  return marked(n) && line > 0 ? line - 1 : line;
}

uint32_t STMlline() { return g_walk.list_line; }

const char* STMfile_name() {
  uint32_t file = 0;
  if (g_stmt.walking && g_walk.node) {
    file = g_walk.node->file;
  } else {
    const int32_t f = AMfile_current();
    if (f < 0) return "";
    file = static_cast<uint32_t>(f);
  }
  return file < AMfile_count() ? AMfile_name2(file) : "";
}

uint32_t STMinclude_level() {
  const StmtNode* n = cur();
  return n ? n->include_level : 0;
}

uint32_t STMline_count() {
  const StmtNode* n = cur();
  return n ? n->line_end : 0;
}

uint32_t STMfile_line_counter(uint32_t file) { return file_counter(file); }

// ---- Machine-code and debug nodes ----

void MMset_mcode(const uint8_t* code, uint32_t length) {
  StmtNode* n = cur();
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || n->payload.instr == &g_nop)
    ERfatal(902, "MMset_mcode");
  InstrRecord* r = n->payload.instr;
  if (length <= kInstrCodeInPlace) {
    r->code.at = nullptr;
    copy_bytes(r->code.bytes, code, length);
  } else {
    // Whole 8-byte units keep the pool aligned for the records after it.
    r->code.at = static_cast<uint8_t*>(MEMpool_alloc((length + 7u) & ~7u));
    std::memcpy(r->code.at, code, length);
  }
  r->code_length = static_cast<uint8_t>(length);
}

DebugNode* MMset_debug(uint8_t code) {
  StmtNode* n = cur();
  auto* d = new (MEMpool_alloc(sizeof(DebugNode))) DebugNode{};
  d->code = code;
  n->kind = kNodeDebug;
  n->payload.debug = d;
  return d;
}

namespace {
DebugNode* debug_node(uint8_t code, std::initializer_list<uint8_t> bytes,
                      std::initializer_list<uint32_t> values, const char* t1 = nullptr,
                      const char* t2 = nullptr) {
  DebugNode* d = MMset_debug(code);
  size_t i = 0;
  for (uint8_t b : bytes) d->b[i++] = b;
  i = 0;
  for (uint32_t v : values) d->v[i++] = v;
  d->text[0] = copy_text(t1);
  d->text[1] = copy_text(t2);
  return d;
}
}  // namespace

DebugNode* MMdebug_language() { return debug_node(37, {}, {}); }
DebugNode* MMdebug_file() { return debug_node(38, {}, {}); }
DebugNode* MMdebug_line(uint32_t first, uint32_t second) { return debug_node(39, {}, {first, second}); }
DebugNode* MMdebug_symbol(void* description) {
  DebugNode* d = debug_node(41, {}, {});
  d->pointer = description;
  return d;
}
DebugNode* MMdebug_btype(uint32_t value, uint8_t byte) { return debug_node(43, {byte}, {value}); }
DebugNode* MMdebug_fparam(uint8_t b1, uint32_t value, uint8_t b2) { return debug_node(44, {b1, b2}, {value}); }
DebugNode* MMdebug_typed(uint8_t byte) { return debug_node(45, {byte}, {}); }
DebugNode* MMdebug_array(const uint32_t block[3]) { return debug_node(47, {}, {block[0], block[1], block[2]}); }
DebugNode* MMdebug_pointer(uint32_t value) { return debug_node(48, {}, {value}); }
DebugNode* MMdebug_function(const char* t1, const char* t2, uint32_t value) {
  return debug_node(49, {}, {value}, t1, t2);
}
DebugNode* MMdebug_member(uint8_t b1, uint32_t v1, uint32_t v2, uint8_t b2) {
  return debug_node(50, {b1, b2}, {v1, v2});
}
DebugNode* MMdebug_include(uint8_t byte, uint32_t v1, uint32_t v2) { return debug_node(52, {byte}, {v1, v2}); }
DebugNode* MMdebug_define(uint8_t byte, uint32_t value, const char* t1, const char* t2) {
  return debug_node(53, {byte}, {value}, t1, t2);
}
DebugNode* MMdebug_inherit(uint32_t v1, uint8_t b1, uint8_t b2, uint32_t v2) {
  return debug_node(54, {b1, b2}, {v1, v2});
}
DebugNode* MMdebug_access(uint8_t byte) { return debug_node(55, {byte}, {}); }
DebugNode* MMdebug_mpointer(uint32_t value) { return debug_node(56, {}, {value}); }
DebugNode* MMdebug_refer() { return debug_node(57, {}, {}); }
DebugNode* MMdebug_using(uint8_t byte, const char* text, uint32_t value) {
  return debug_node(58, {byte}, {value}, text);
}
DebugNode* MMdebug_accessd(const char* text, uint32_t value) { return debug_node(59, {}, {value}, text); }
DebugNode* MMdebug_friend(uint8_t byte, const char* text, uint32_t value) {
  return byte ? debug_node(60, {byte}, {}, text) : debug_node(60, {byte}, {value});
}

void MMconfig_start(uint8_t byte, uint32_t value) {
  DebugNode* d = MMset_debug(40);
  d->config_state = 0;
  d->b[0] = byte;
  d->config = new (MEMpool_alloc(sizeof(ConfigList))) ConfigList{};
  d->config->value = value;
  g_stmt.configs.push_back({d, cur()});
}

int MMmk_conf_mmlist(DebugNode* node) {
  if (g_stmt.configs.empty()) {
    ERreport(2, 573, "._CONFIG S");
    return -1;
  }
  DebugNode* start = g_stmt.configs.back().start;
  if (!start || start->code != 40 || start->config_state != 0 || !start->config)
    ERfatal(902, "MMmk_conf_mmlist");
  auto* link = new (MEMpool_alloc(sizeof(ConfigLink))) ConfigLink{};
  link->value = &node->v[0];
  ConfigLink** tail = &start->config->links;
  while (*tail) tail = &(*tail)->next;
  *tail = link;
  if (node->config_state == 2) start->config->end_value = &node->v[0];
  return 0;
}

void MMconfig_item() {
  if (g_stmt.configs.empty()) {
    ERreport(2, 573, "._CONFIG S");
    STMempty_item();
    return;
  }
  DebugNode* d = MMset_debug(40);
  d->config_state = 1;
  if (MMmk_conf_mmlist(d) != 0) STMempty_item();
}

void MMconfig_end() {
  if (g_stmt.configs.empty()) {
    ERreport(2, 573, "._CONFIG S");
    STMempty_item();
    return;
  }
  DebugNode* d = MMset_debug(40);
  d->config_state = 2;
  d->b[0] = g_stmt.configs.back().start->b[0];
  MMmk_conf_mmlist(d);
  g_stmt.configs.pop_back();
}

void MMconfig_location(DebugNode* node) {
  if (!node || node->code != 40 || node->config_state == 0) return;
  const AsmSection* s = SECcurrent();
  node->v[0] = s ? s->location : 0;
}

uint32_t MMlisting_line() { return STMline(); }

char STMreloc_mark() { return MMoperand_mark(); }

char VALmark(uint8_t flags) {
  if (flags & 0x08) return 'I';
  if (flags & 0x10) return 'S';
  if (flags & 0x02) return 'R';
  if (flags & 0x01) return 'F';
  return ' ';
}

char MMoperand_mark() {
  const StmtNode* n = cur();
  if (!n) return ' ';
  if (n->operand_flags & 0x08) return 'I';
  if (n->operand_flags & 0x04) return 'S';
  if (n->operand_flags & 0x02) return 'R';
  return ' ';
}

char MMitem_mark() {
  const StmtNode* n = cur();
  if (!n) return ' ';
  if (n->item & kItemSwapSecond) return 'V';
  if (n->item & kItemSwapFirst) return 'A';
  if (n->item & kItemDeleted) return 'x';
  if (n->item & kItemPlain) return 'C';
  if (n->item & kItemInserted) return 'O';
  if (n->kind == kNodeOther && n->item == 4) return 'X';
  if (n->reader_state[1]) return '>';
  if (n->reader_state[0]) return '&';
  return ' ';
}

const char* MMmnemonic() {
  const StmtNode* n = cur();
  if (!n || n->kind != kNodeInstruction || !n->payload.instr || !g_stmt.mnemonic) return nullptr;
  const char* t = g_stmt.mnemonic(n->payload.instr->id);
  if (!t) return nullptr;
  g_stmt.mnemonic_text = t;
  return g_stmt.mnemonic_text.c_str();
}

void MMclear_list_flags() {
  if (StmtNode* n = cur()) n->operand_flags &= 0xF0u;
}

char MMsymbol_mark(const AsmSymbol* sym) {
  if (!sym || sym->kind == kSymUndefined) return ' ';
  if (sym->kind == kSymImport) return 'I';
  if (sym->kind == kSymSection || sym->kind == kSymGroup) return 'S';
  if (sym->kind == kSymLabel) return 'R';
  if (SYMnot_yet_defined(sym)) return 'F';
  return ' ';
}

void MMrelease() {
  for (StmtNode* n = g_stmt.head; n; n = n->next()) {
    if (n->kind == kNodeDirective && n->payload.directive) {
      DirectiveRecord* d = n->payload.directive;
      if (d->code == 23 || d->code == 24) {
        MEMfree(reinterpret_cast<char*>(d->field[0]));
        d->field[0] = 0;
      }
    } else if (n->kind == kNodeDebug && n->payload.debug) {
      for (char*& t : n->payload.debug->text) {
        MEMfree(t);
        t = nullptr;
      }
    }
  }
  for (auto& [node, list] : g_stmt.messages) MSGfree_records(list);
  g_stmt.messages.clear();
  g_stmt.head = g_stmt.current = g_walk.node = nullptr;
  g_stmt.head_index = 0;
  g_stmt.walking = false;
  g_stmt.configs.clear();
}

}  // namespace kzasm
