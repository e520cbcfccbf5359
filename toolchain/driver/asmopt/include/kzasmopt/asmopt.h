// asmopt, the assembly-level optimiser of the KZ tool chain: it reads one
// assembly source of the compiler proper, builds its node list, basic blocks
// and functions, runs the optimising passes and writes a source for objasm.
//
// The run state is one process-wide record (g_q), as the tool is one run per
// process; asmopt_run resets it, so tests may run the tool in-process. Every
// fatal report ends the run by throwing q_run_end, which asmopt_run turns
// into the exit status after closing the files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzasmopt/records.h"

namespace kzasmopt {

// ---- Option state ----

struct q_options {
  bool discard_comments = false;  // -C
  bool cycle = false;             // -cycle
  bool debug = false;             // -g
  bool asm_blocks = false;        // -A
  bool version = false;           // -V
  bool no_opt = false;            // -n
  bool rmw = false;               // -@rmw
  bool local_dunder = false;      // -llabel
  bool no_warnings = false;       // -w
  bool size_mode = false;
  bool speed_mode = true;
  bool reuse_memory = true;       // -F
  uint32_t comment_column = 48;   // -cc=
  uint32_t peephole_times = 2;    // -p=
  uint32_t split_threshold = 50;  // -S=
  bool blkinvol = true;
  bool del0cmp = true;
  bool rollup = false;
  bool bccopt = false;
  uint32_t label_align = 0;       // 0, 4 or 8
  uint32_t func_align = 0;
  uint32_t loop_align = 0;
  uint32_t inner_loop_align = 0;
  bool loop_align_active = false; // derived
  uint8_t letters[256] = {};      // SYSDEBUG letter table
  bool letter(char c, uint8_t bit) const { return letters[static_cast<uint8_t>(c)] & bit; }
};

// Thrown to end the run with a status (0 or 16).
struct q_run_end {
  int status;
};

// The run: options, files, the line reader and the program's lists.
struct q_state {
  q_options opt;
  std::string program = "asmopt";  // argv[0], for messages
  std::string input_name;          // empty: standard input
  std::string output_name;         // empty: standard output
  bool have_input = false;
  std::FILE* msg = stdout;         // message stream
  std::FILE* out = nullptr;        // output stream
  bool msg_to_stderr = false;      // -2

  // Whole input and the line cursor.
  std::vector<char> input;
  size_t pos = 0;
  q_text cur_line;                 // the line last read
  uint32_t lineno = 0;

  // Program.
  q_dag_node* first_node = nullptr;
  q_dag_node* last_node = nullptr;
  q_block* first_block = nullptr;
  q_block* last_block = nullptr;
  q_function* first_function = nullptr;
  uint32_t serial = 0;
  uint32_t block_count = 0;
  uint32_t function_count = 0;
};

extern q_state g_q;

// Resets the run state (options at their initial values, no program).
void q_reset();

// ---- Program entry (run.cpp) ----

// Runs asmopt over the arguments (argv[0] first); the exit status.
int asmopt_run(const std::vector<std::string>& args);
int asmopt_main(int argc, char** argv);

// ---- Options (options.cpp) ----

// Parses one argument list from index 1 (the command line) or 0 (option
// file words); derives the output name at its end.
void q_parse_args(const std::vector<std::string>& args, size_t first);
// The assign (-Wz) and combine (+) letter forms.
void q_letters_assign(const char* text);
void q_letters_combine(const char* text);
// The words of an option file's text.
std::vector<std::string> q_option_file_words(const std::string& text);
void q_short_usage();
void q_full_usage();
void q_sysdebug_usage();
void q_banner();
extern const char* const q_ident;

// ---- Memory and internal errors (memory.cpp) ----

void* n_alloc(size_t size);
void n_free(void* block, size_t size);
// Releases every block (the end of a run).
void n_release_all();
template <typename T>
T* n_new() {
  return static_cast<T*>(n_alloc(sizeof(T)));
}
// A NUL-terminated copy of n bytes.
char* n_strdup(const char* p, size_t n);

[[noreturn]] void internal_error(const char* module, const char* function, long line,
                                 const char* text);
[[noreturn]] void end_run();
// SIGINT or SIGTERM arrived: the run ends with status 16 (the output's
// temporary file is removed). Tested at every line read or written and
// between the passes.
void q_check_interrupt();
// Syntax error naming a line: "file", line N: syntax error: what: line.
[[noreturn]] void q_syntax_error(uint32_t lineno, q_text line, const char* what);
// Warning in the same form (unless -w); the text ends the message.
void q_warning(uint32_t lineno, const char* text);
// Writes to the message stream, a text as it is.
void q_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void q_msg_text(q_text t);

// ---- Lexer and operands (lexer.cpp) ----

enum : int {
  Q_TK_END = 0, Q_TK_AT = 1, Q_TK_CHAR = 2, Q_TK_COMMA = 3, Q_TK_COMMENT = 4, Q_TK_DEC = 5,
  Q_TK_DOLLAR = 6, Q_TK_EQUAL = 7, Q_TK_HASH = 8, Q_TK_HEX = 9, Q_TK_HI = 10, Q_TK_LABEL = 11,
  Q_TK_NEWLINE = 12, Q_TK_LO = 13, Q_TK_LPAREN = 14, Q_TK_LBRACKET = 15, Q_TK_MINUS = 16,
  Q_TK_OCT = 17, Q_TK_PLUS = 19, Q_TK_REGISTER = 20, Q_TK_RPAREN = 21, Q_TK_RBRACKET = 22,
  Q_TK_SIZEOF = 23, Q_TK_BLANKS = 24, Q_TK_STRING = 25, Q_TK_WORD = 26,
};

// A place in a line: the next character and the end.
struct q_cursor {
  const char* p;
  const char* end;
};

struct q_token {
  int type;
  const char* p;  // the token's text in the line
  uint32_t n;
};

// Reads the next line (with its newline); false at the end of the input.
bool q_read_line();
// Statement tokens: 0, 4, 11, 12, 24, 26 (words in upper case in word).
int q_next_statement_token(q_cursor& c, q_token& t, std::string& word);
int q_next_operand_token(q_cursor& c, q_token& t);
uint32_t q_number_value(const char* p, uint32_t n);
int q_get_register_no(const char* p, uint32_t n);
// Parses one operand at the cursor; null when the field has no further
// operand.
q_operand* q_make_operand_node(q_dag_node* insn, q_cursor& c, uint16_t flags);
q_operand* q_new_operand(uint8_t kind, uint16_t flags);
q_operand* q_copy_operand(const q_operand* op, uint16_t flags);
// Gives an operand list (each tree and the ones chained behind it) back to
// the allocator; the texts the trees name stay (copies share them).
void q_free_operands(q_operand* list);
const char* q_register_name(int number);

// The target registers: 0-15 general, 16-22 dedicated, 23 "no register".
enum : uint8_t { Q_RF_KEPT = 1, Q_RF_CHANGED = 2 };  // across a call
struct q_target_register {
  const char* name;
  uint8_t flags;
};
constexpr int Q_NO_REGISTER = 23;
extern const q_target_register q_register_table[24];

// ---- Instruction table and name hash (table.cpp) ----

struct q_insn_entry {
  const char* name;
  uint16_t id;
  uint16_t counterpart;
  uint16_t inverse;
  uint32_t kind;
  uint8_t pair;
  uint8_t attr1, attr2;
  uint8_t size;
  uint8_t width;
  uint8_t cycles;
  uint8_t penalty;
  uint8_t cls;
};

enum q_id : uint16_t {
  Q_NONE = 0,
#define Q_ROW(e, ...) e,
#include "kzasmopt/insn_table.def"
#undef Q_ROW
  Q_END
};

constexpr uint16_t Q_ROWS = Q_END - 1;  // 252

// Kind-and-flags word.
enum : uint32_t {
  Q_K_MASK = 0x1F,
  Q_K_PSEUDO = 3, Q_K_NOOP = 4, Q_K_OP = 8, Q_K_LOAD = 12, Q_K_STORE = 16, Q_K_TRANSFER = 20,
  Q_K_INSN = 0x1C,
  Q_KF_UNCOND = 0x20, Q_KF_COND = 0x40, Q_KF_JUMP = 0x80, Q_KF_CALL = 0x100,
  Q_KF_RETURN = 0x200, Q_KF_INDIRECT = 0x400, Q_KF_PCREL = 0x800, Q_KF_TABLE = 0x1000,
  Q_KF_DELAYED = 0x2000,
  Q_KW_CALL = 0x114, Q_KW_LABEL_BRANCH = 0x894, Q_KW_BRA = 0x8B4, Q_KW_COND_BRANCH = 0x8D4,
  Q_KW_LABEL_TRANSFER = 0x814, Q_KW_JMP = 0x4B4, Q_KW_TABLE_JUMP = 0x1014, Q_KW_RETURN = 0x214,
  Q_KW_DELAYED = 0x2014, Q_KW_UNCOND = 0x34,
};
inline bool q_all(uint32_t word, uint32_t mask) { return (word & mask) == mask; }

// Class bits.
enum : uint8_t { Q_C_W = 1, Q_C_R = 2, Q_C_T = 4, Q_C_D = 8, Q_C_S = 16, Q_C_B = 32 };

extern const q_insn_entry q_instruction_table[Q_END + 1];

struct q_hash_entry {
  q_hash_entry* next;
  void* record;
  int kind;  // 1 instruction row, 2 symbol
};
constexpr uint32_t Q_HASH_BUCKETS = 641;
uint32_t q_hash(const char* name);
void q_hash_instructions();
void q_enter_symbol(q_symbol* symbol);
// The entry of the name: an instruction row, else the newest symbol.
q_hash_entry* q_lookup(const char* name);
const q_insn_entry* q_lookup_instruction(const char* name);
q_symbol* q_lookup_symbol(const char* name);
void q_clear_hash();
void q_set_load_cycles(uint32_t n);
const q_insn_entry& q_row(uint16_t id);
uint32_t q_cycles(uint16_t id);
// Cycles of a node as the scheduler counts them.
uint32_t q_latency(const q_dag_node* node);

// ---- Statements and nodes (nodes.cpp) ----

void q_read_program();
q_dag_node* q_make_instruction_node(const q_insn_entry& row, q_cursor& c);
q_dag_node* q_make_label_node(const char* name, uint32_t n);
void q_make_no_optimize_dag_node();
q_symbol* q_find_symbol(const char* name);
// Which interface mark a comment carries (0 for an ordinary comment).
uint8_t q_interface_mark(const char* p, uint32_t n);
bool q_is_insn(const q_dag_node* node);
bool q_mentions_register(const q_operand* tree, int number);

// ---- Blocks and functions (blocks.cpp) ----

void q_split();
// Closes the block (if any) before the region that starts at node and makes
// the region one no-optimise block; the node after the region.
q_dag_node* q_make_no_optimize_block(q_block* block, q_dag_node* node);
void q_group_functions();
q_block* q_merge_block(q_block* block);
void q_link_blocks();
// The sinkable and hoistable lists of one block.
void q_movable_lists(q_block* block);
q_dag_node* q_next_instruction(q_dag_node* node);
q_dag_node* q_prev_instruction(q_dag_node* node);
// The block's first instruction, none when a statement the optimiser does
// not know stands before it.
q_dag_node* q_first_known_instruction(q_block* block);
// Links n into b directly before or after at; the block's first and last
// node and instruction follow.
void q_link_before(q_block* b, q_dag_node* n, q_dag_node* at);
void q_link_after(q_block* b, q_dag_node* n, q_dag_node* at);

// ---- Data flow and the dependence graph (dataflow.cpp) ----

void q_build_dag(q_block* block);
void q_build_all();
void q_clear_dag(q_block* block);
// Forgets the program-wide memory entries (the start of a run).
void q_dataflow_reset();
q_area* q_check_same_area(q_operand* op);
// mode 0: equal trees; mode 1: also the same value (the same definitions).
bool q_compare_operand(const q_operand* a, const q_operand* b, int mode);
void q_add_edge(q_dag_node* earlier, q_dag_node* later);
// Whether the writer's memory destination may touch the access operand.
bool q_may_alias(const q_dag_node* writer, const q_operand* access);
// The definition an operand sees (a use) or makes (a destination), or none.
q_def* q_def_of(const q_operand* op);
// Whether two operand lists share a register or may share memory.
bool q_trees_overlap(const q_operand* a, const q_operand* b);
// Whether any operand list of the node mentions the register.
bool q_node_mentions(const q_dag_node* n, int number);
bool q_writes_cc(const q_dag_node* n);
bool q_reads_cc(const q_dag_node* n);
bool q_is_call(const q_dag_node* n);
bool q_is_jmp(const q_dag_node* n);
bool q_is_barrier(const q_dag_node* n);  // class B instruction or a flagged statement
bool q_has_edge(const q_dag_node* from, const q_dag_node* to);
// Same row and equal operand lists.
bool q_same_instruction(const q_dag_node* a, const q_dag_node* b);
// The block's previous instruction of n, stopping at a flagged statement.
q_dag_node* q_prev_in_flow(q_dag_node* n);
q_dag_node* q_next_in_flow(q_dag_node* n);

// ---- Peephole (peephole.cpp) ----

void q_peephole();
// Releases the node's uses and edges and marks it deleted.
void q_delete_node(q_dag_node* node);
// Gives the node another row (its kind word follows) and marks it rewritten.
void q_rewrite_id(q_dag_node* node, uint16_t id);

// ---- Scheduling and code motion (schedule.cpp) ----

void q_schedule();
void q_global_moves();
void q_interlock_find(q_block* block);
void q_compute_priorities(q_block* block);
void q_list_schedule(q_block* block);
void q_fill_load_gaps(q_block* block);
q_dag_node* q_make_copy_dag_node(const q_dag_node* node);
// Dependence graph and priorities of the block again.
void q_rebuild_block(q_block* block);

// ---- Delay slots (delay.cpp) ----

void q_fill_delay_slots();
// Puts a copy of insn into the transfer's slot (in place of its NOP, or
// making the transfer delayed); the copy.
q_dag_node* q_place_in_slot(q_block* block, q_dag_node* transfer, q_dag_node* nop, q_dag_node* insn);
// Makes the transfer go to a new label "<target>_N" placed after insn.
void q_make_skip_label(q_dag_node* transfer, q_dag_node* insn);
bool q_move_to_front(q_block* block, q_dag_node* insn);

// ---- Loops (loops.cpp) ----

void q_analyse_loops();
void q_align_loop_labels();
// Bytes an instruction takes as the alignment and distances count them.
uint32_t q_counted_size(const q_dag_node* node);

// ---- Branch and call shortening (bccopt.cpp) ----

void q_bccopt();

// ---- Optimising passes ----

// The passes of the main sequence between building the blocks and writing
// the output, in the order they run. A pass that is not present is skipped;
// the optimising passes fill their entries.
struct q_pass_table {
  void (*build_all)();      // dependence graph of every block
  void (*peephole)();       // unless -n
  void (*schedule)();       // list scheduling, code motion, delay-slot filling; unless -n
  void (*loop_analysis)();  // control flow and loops, under loop alignment
  void (*bccopt)();         // branch and call shortening, with -Bccopt
  void (*loop_nops)();      // NOP counts of loop labels, under loop alignment
};
extern q_pass_table q_passes;

// ---- Output (writer.cpp, output.cpp) ----

// The output stream's buffer; a failed write is remembered, and
// q_out_finish reports whether everything reached the stream.
void q_out_begin(std::FILE* out);
void q_out_write(const char* p, size_t n);
bool q_out_finish();

void q_write_program();
void q_write_node(q_dag_node* node);
void q_make_operand_str(q_dag_node* node);
void q_make_ope_part_str(const q_operand* tree, std::string& text);

}  // namespace kzasmopt
