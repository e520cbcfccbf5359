// Branch and call shortening (-Bccopt): the compiler writes long branches
// and calls as macros with a work register; where the 2-byte PC-relative
// form reaches its target, counted in bytes over the blocks and functions
// between, the macro becomes that short form, and the rest are expanded
// into explicit LDI / JMP / CALL sequences. Measuring repeats (at most five
// passes) since every shortened macro brings others closer. The letter j4
// traces the stage on standard output.
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

// Both results are negative, so the d >= 0 test in relativize turns either of them into "keep the
// long form". They are told apart only in the trace.
constexpr long kTooLarge = -2;
constexpr long kNoOptimize = -1;

bool trace() { return g_q.opt.letter('j', 4); }
bool is_label_branch(const q_dag_node* n) { return q_all(n->kind, Q_KW_LABEL_BRANCH); }

// The function of a node (the branch optimisation's pre-analysis records
// every node's block and every block's function).
const q_function* function_of(const q_dag_node* n) { return n->block ? n->block->function : nullptr; }

// Bytes a node takes while distances are counted.
long node_bytes(const q_dag_node* n) {
  // An aligned loop label is charged with the most padding it can need. Code moves in 2-byte
  // steps, so an alignment of 16 costs at most 14 bytes. A label that carries both loop flags is
  // charged as the outer one, because that flag is tested first.
  if (q_label_of(n)) {
    if ((n->flags & Q_NF_LOOP_LABEL) && g_q.opt.loop_align_active && g_q.opt.loop_align) return g_q.opt.loop_align - 2;
    if ((n->flags & Q_NF_INNER_LOOP_LABEL) && g_q.opt.loop_align_active && g_q.opt.inner_loop_align)
      return g_q.opt.inner_loop_align - 2;
    return 0;
  }
  if (!live(n) || q_row(n->id).size == 0) return 0;
  // A macro that an earlier pass has marked still has its long table row, as expansion comes last.
  // Counting it as 2 bytes here is what lets the next pass see the shorter distances.
  if ((is_label_branch(n) || is_call(n)) && (n->flags & Q_NF_PCREL)) return 2;
  return q_counted_size(n);
}

// Correction for a forward distance. The count ends in front of the label, so the label's own
// padding is not in it and is added here along with the usual -2. With an alignment of 16 that is
// 14 - 2 = 12.
long target_adjust(const q_dag_node* label) {
  if (!g_q.opt.loop_align_active) return -2;
  if ((label->flags & Q_NF_LOOP_LABEL) && g_q.opt.loop_align) return static_cast<long>(g_q.opt.loop_align) - 4;
  if ((label->flags & Q_NF_INNER_LOOP_LABEL) && g_q.opt.inner_loop_align)
    return static_cast<long>(g_q.opt.inner_loop_align) - 4;
  return -2;
}

// Counts the nodes of one block from `from` (or its end) towards the label;
// true when the label was reached.
bool count_block(const q_block* b, const q_dag_node* from, bool forward, const q_dag_node* label, long& count,
                 long limit, bool test_each, bool& too_large) {
  // A null `from` means the whole block, starting at the edge nearer to the branch. A caller with
  // nothing left to count in its own block must therefore not call this with null.
  const q_dag_node* n = from ? from : (forward ? b->first_node : b->last_node);
  for (; n; n = forward ? n->next : n->prev) {
    // The label is tested before its bytes are added, so the padding of the target itself is never
    // part of the count.
    if (n == label) return true;
    count += node_bytes(n);
    // Testing after each node serves the branch's own block. For later blocks the callers pass
    // false and compare the total at the block's end.
    if (test_each && count >= limit) {
      too_large = true;
      return false;
    }
    if (n == (forward ? b->last_node : b->first_node)) break;
  }
  return false;
}

long distance_in_function(const q_dag_node* from, const q_block* fb, const q_dag_node* label, bool forward, long limit,
                          bool loop_adjust, const char* function, const char* text) {
  // Sums the bytes from the branch to its label, first in the branch's own block and then block by
  // block within the function. The result is the displacement as the range tests in relativize
  // expect it, or one of the two negative codes.
  long count = 0;
  bool too_large = false;
  // This option lifts only the early stop, so that the full distance is counted and traced. The
  // range test in relativize still decides.
  const bool no_limit = g_q.opt.letter('p', 4);
  if (fb->flags & Q_BF_NO_OPTIMIZE) return kNoOptimize;
  // A forward count includes the branch itself, which the -2 at the end and the size term in
  // relativize make up for. A backward count starts with the node before the branch. If there is
  // none, the own block adds nothing and the search goes on in the previous block.
  const q_dag_node* start = forward ? from : from->prev;
  bool found = start ? count_block(fb, start, forward, label, count, no_limit ? LONG_MAX : limit, true, too_large) : false;
  if (too_large) return kTooLarge;
  for (const q_block* b = forward ? fb->next : fb->prev; !found && b; b = forward ? b->next : b->prev) {
    // A distance across such a block is not counted at all, so a branch over it keeps its long
    // form.
    if (b->flags & Q_BF_NO_OPTIMIZE) return kNoOptimize;
    found = count_block(b, nullptr, forward, label, count, LONG_MAX, false, too_large);
    // A label found in this block returns its true distance even when that is above the limit;
    // relativize then rejects it.
    if (!found && !no_limit && count >= limit) return kTooLarge;
  }
  if (!found) internal_error("q_bccopt", function, __LINE__, text);
  // The displacement runs from the end of the 2-byte short form, so going back adds those 2 bytes
  // to what lies between label and branch.
  if (!forward) return count + 2;
  return loop_adjust ? count + target_adjust(label) : count - 2;
}

long branch_distance(const q_dag_node* n, const q_dag_node* label, bool forward) {
  // These limits only end hopeless searches early and must stay above what relativize accepts. A
  // 12-byte macro may have a forward count of up to 12 + 254 = 266, which is below 268. Backward
  // the largest useful count is 254, below 256.
  return distance_in_function(n, n->block, label, forward, forward ? 268 : 256, true, "q_bccopt_dist_calc_for_bcc",
                              " bra-label is not found ");
}

// Like distance_in_function, but the search goes on past the caller's function into its neighbours
// in the list. It needs the block, function and section records that q_bccopt fills before the
// first pass.
long call_distance(const q_dag_node* n, const q_dag_node* label, bool forward) {
  // Early-stop limits again. A 12-byte call macro can reach its target with a forward count of up
  // to 12 + 2046 = 2058, and backward with up to 2046.
  const long limit = forward ? 2060 : 2050;
  const bool no_limit = g_q.opt.letter('p', 4);
  const q_function* callee = function_of(label);
  long count = 0;
  bool too_large = false;
  const q_block* fb = n->block;
  if (fb->flags & Q_BF_NO_OPTIMIZE) return kNoOptimize;
  const q_dag_node* start = forward ? n : n->prev;
  bool found = start ? count_block(fb, start, forward, label, count, no_limit ? LONG_MAX : limit, true, too_large) : false;
  if (too_large) return kTooLarge;
  for (const q_block* b = forward ? fb->next : fb->prev; !found && b; b = forward ? b->next : b->prev) {
    if (b->flags & Q_BF_NO_OPTIMIZE) return kNoOptimize;
    found = count_block(b, nullptr, forward, label, count, LONG_MAX, false, too_large);
  }
  if (!found && !no_limit && count >= limit) return kTooLarge;
  // The most padding that function alignment can put between two functions, added once for each
  // function entered. An alignment of 4 gives 2 bytes per function.
  const long gap = g_q.opt.func_align ? static_cast<long>(g_q.opt.func_align) - 2 : 0;
  for (const q_function* f = forward ? function_of(n)->next : function_of(n)->prev; !found && f;
       f = forward ? f->next : f->prev) {
    // A function in another section does not lie between caller and callee in the output, so
    // neither its bytes nor its gap are counted.
    if (std::strcmp(f->section ? f->section : "", callee->section ? callee->section : "") != 0) continue;
    count += gap;
    for (const q_block* b = forward ? f->first : f->last; !found && b; b = forward ? b->next : b->prev) {
      if (b->flags & Q_BF_NO_OPTIMIZE) return kNoOptimize;
      found = count_block(b, nullptr, forward, label, count, LONG_MAX, false, too_large);
    }
    if (!found && !no_limit && count >= limit) return kTooLarge;
  }
  if (!found) internal_error("q_bccopt", "q_bccopt_dist_calc_for_call", __LINE__, " func-label doesn't found ");
  return forward ? count - 2 : count + 2;
}

// ---- Section analysis ----

std::string first_word(q_text line) {
  size_t i = 0;
  while (i < line.n && (line.p[i] == ' ' || line.p[i] == '\t')) ++i;
  size_t j = i;
  while (j < line.n && line.p[j] != ' ' && line.p[j] != '\t' && line.p[j] != '\n' && line.p[j] != '\r') ++j;
  return std::string(line.p + i, j - i);
}

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The section of a .SECTION line when its attribute is code; empty else.
std::string code_section(q_text line) {
  // Takes the name after the directive word and the attribute after the next comma. For " .SECTION
  // P1, CODE" the result is "P1"; with DATA as the attribute it is empty, and the caller keeps the
  // section it had.
  std::string s(line.p, line.n);
  size_t i = s.find_first_not_of(" \t");
  i = s.find_first_of(" \t\n", i);
  while (i < s.size() && !name_char(s[i]) && s[i] != '\n') ++i;
  if (i >= s.size() || s[i] == '\n')
    internal_error("q_bccopt", "q_bccopt_analysis_function", __LINE__, " not exist section name ");
  size_t j = i;
  while (j < s.size() && s[j] != ',' && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r') ++j;
  const std::string name = s.substr(i, j - i);
  size_t comma = s.find(',', j);
  if (comma == std::string::npos)
    internal_error("q_bccopt", "q_bccopt_analysis_function", __LINE__, " not exist section attribute ");
  size_t k = comma + 1;
  while (k < s.size() && !name_char(s[k]) && s[k] != '\n') ++k;
  if (k >= s.size() || !name_char(s[k]))
    internal_error("q_bccopt", "q_bccopt_analysis_function", __LINE__, " not exist section attribute name ");
  // Only the first four letters are compared, in either case, so whatever follows the attribute
  // does not matter.
  if (strncasecmp(s.c_str() + k, "code", 4) == 0) return name;
  return "";
}

// Each function's section: the last code section named before its first
// instruction (a .SECTION line may stand in the previous function's tail).
void analyse_sections() {
  if (trace()) std::printf("----- start section analysis -----\n");
  // Carried from function to function: one without a directive of its own inherits the last code
  // section seen before it.
  std::string last_code;
  for (q_function* f = g_q.first_function; f; f = f->next) {
    bool assigned = false;
    for (q_block* b = f->first; b; b = b->next)
      for (q_dag_node* n = b->first_node; n; n = n->next) {
        // Directives are still read after the function has its section. One that follows the first
        // instruction counts for the functions after this one.
        if (n->id == Q_PSEUDO && strncasecmp(first_word(n->line).c_str(), ".section", 8) == 0) {
          const std::string name = code_section(n->line);
          if (!name.empty()) last_code = name;
        } else if (!assigned && q_is_insn(n)) {
          f->section = n_strdup(last_code.data(), last_code.size());
          assigned = true;
        }
        if (n == b->last_node) break;
      }
    // A function without instructions gets the last section seen. After this loop every function
    // has its section set, which the string comparison in relativize relies on.
    if (!assigned) f->section = n_strdup(last_code.data(), last_code.size());
    if (trace()) std::printf("func %s  section name %s\n", function_name(f), f->section);
  }
  if (trace()) std::printf("----- end section analysis -----\n\n");
}

// ---- PC relativization ----

q_symbol* branch_symbol(const q_dag_node* n) {
  // Only a branch that q_split has resolved carries a label operand. For others the result is null
  // and relativize leaves them alone.
  return n->src1 && n->src1->kind == Q_OP_LABEL ? n->src1->v.symbol : nullptr;
}

std::string callee_name(const q_dag_node* n) {
  // The operand field of a call macro is the target, a comma and the work register, so "_f, R12"
  // yields "_f".
  std::string t(n->optext.p, n->optext.n);
  if (size_t c = t.find(','); c != std::string::npos) t.resize(c);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

void trace_distance(long d) {
  if (!trace()) return;
  if (d == kTooLarge) std::printf("distance is too large for pc rel\n");
  else if (d == kNoOptimize) std::printf("distance calculation is stopped for no_optimize_block appearing ");
  else std::printf("distance = %ld\n", d);
}

// Decides whether the short form reaches the target, and if so only sets Q_NF_PCREL. The node
// keeps its macro row until expand runs. The mark is not taken back in later passes: marking other
// macros only shortens distances, so a target in reach stays in reach.
bool relativize(q_dag_node* n) {
  const long size = q_row(n->id).size;
  bool flag = false;
  if (trace()) {
    std::printf("Inst string %.*s", static_cast<int>(n->line.n), n->line.p);
    if (!n->line.n || n->line.p[n->line.n - 1] != '\n') std::printf("\n");
  }
  if (is_label_branch(n)) {
    q_symbol* s = branch_symbol(n);
    if (!s || !s->node || !s->block) return false;
    // Block numbers rise in list order. A branch to the label of its own block compares equal and
    // counts as backward, which is right because block-starting labels stand before the block's
    // instructions.
    const bool forward = n->block->number < s->block->number;
    if (trace()) std::printf(forward ? "search mode NEXT\n" : "search mode PREV\n");
    const long d = branch_distance(n, s->node, forward);
    trace_distance(d);
    // The forward count holds the macro at its long size, so the bound grows with it. For a macro
    // counted as 8 bytes with 254 bytes up to the label, the distance is 8 + 254 - 2 = 260,
    // exactly 8 + 252, and passes. The short form then jumps over 254 bytes.
    flag = d >= 0 && (forward ? d <= size + 252 : d <= 256);
  } else {
    const std::string name = callee_name(n);
    q_symbol* s = q_lookup_symbol(name.c_str());
    const bool other_module = !s || !s->node || !function_of(s->node);
    const bool other_section =
        !other_module && std::strcmp(function_of(s->node)->section, function_of(n) ? function_of(n)->section : "") != 0;
    if (other_module || other_section) {
      if (trace()) std::printf(other_module ? "Another module function called\n" : "Another section function called\n");
      // The distance to a callee outside this section or input cannot be counted, so the option
      // alone decides about the short form.
      flag = g_q.opt.letter('p', 2);
    } else {
      if (trace()) std::printf("Same module and Same section function called\n");
      // Function numbers decide the direction first, and block numbers only when a function calls
      // itself. A call to the label of its own block is backward.
      const bool forward = function_of(n)->number < function_of(s->node)->number ||
                           (function_of(n) == function_of(s->node) && n->block->number < s->node->block->number);
      if (trace()) std::printf(forward ? "search mode NEXT\n" : "search mode PREV\n");
      const long d = call_distance(n, s->node, forward);
      trace_distance(d);
      // Same arithmetic as for branches with the wider range of a call: at most 2046 bytes between
      // the call and a later target, and a backward displacement of at most 2048.
      flag = d >= 0 && (forward ? d <= size + 2044 : d <= 2048);
    }
  }
  if (trace()) std::printf(flag ? "pc_relativization flag = ON\n\n" : "pc_relativization flag = OFF\n\n");
  if (flag) n->flags |= Q_NF_PCREL;
  return flag;
}

// ---- Macro expansion ----

uint16_t short_form(uint16_t id) {
  // Derives the short mnemonic from the macro's name. A leading P goes only before B or C, then
  // the two size digits go, and a delay suffix stays. A name such as "PBNE32:D" becomes "BNE32:D"
  // and then "BNE:D", which must have a row of its own.
  std::string name = q_row(id).name;
  if (name.size() > 1 && name[0] == 'P' && (name[1] == 'B' || name[1] == 'C')) name.erase(0, 1);
  size_t digits = name.find_first_of("0123456789");
  if (digits == std::string::npos)
    internal_error("q_bccopt", "q_bccopt_change_inst_id", __LINE__, "  error macro-instruction-id");
  name.erase(digits, 2);
  const q_insn_entry* row = q_lookup_instruction(name.c_str());
  if (!row) internal_error("q_bccopt", "q_bccopt_change_inst_id", __LINE__, "  error macro-instruction-id");
  return row->id;
}

q_text make_text(const std::string& s) { return q_text{n_strdup(s.data(), s.size()), static_cast<uint32_t>(s.size())}; }

// A statement node made here: its row, operand text and line.
q_dag_node* made_node(q_dag_node* like, uint16_t id, const std::string& operands, uint32_t kind = 0) {
  // The record starts zeroed, so a made node has text but no operand trees and no flags. A kind
  // passed by the caller replaces the one from the table row.
  q_dag_node* n = n_new<q_dag_node>();
  const q_insn_entry& row = q_row(id);
  n->id = id;
  n->kind = kind ? kind : row.kind;
  n->serial = ++g_q.serial;
  n->lineno = like->lineno;
  n->block = like->block;
    n->optext = make_text(operands);
  if (operands.size() > 127) internal_error("q_bccopt", "q_bccopt_make_dag_operand", __LINE__, "  oprand rewrite-error ");
  n->line = make_text("\t" + std::string(row.name) + "\t" + operands + "\n");
  return n;
}

// The short form needs no work register, so the first destination operand that was written out is
// unlinked. Left in place, it would show a register write that no longer happens. Implicit
// destinations stay.
void drop_work_register(q_dag_node* n) {
  for (q_operand** at = &n->dest; *at; at = &(*at)->next)
    if (!((*at)->flags & Q_OF_IMPLICIT)) {
      *at = (*at)->next;
      return;
    }
}

// Turns one macro into real instructions. A marked one is rewritten in place to its short form.
// Any other becomes a load of the address, an ADD for the P forms and a jump or call, with a skip
// branch in front if it is conditional.
void expand(q_dag_node* n) {
  const std::string name = q_row(n->id).name;
  const std::string text(n->optext.p, n->optext.n);
  const size_t comma = text.find(',');
  if (n->flags & Q_NF_PCREL) {
    if (comma == std::string::npos) internal_error("q_bccopt", "q_bccopt_pc_relative_expand", __LINE__, "  error oprand-string ");
    std::string t = text.substr(0, comma);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    const uint16_t id = short_form(n->id);
    n->id = id;
    // The table bit belongs to this node's use and not to the new row, so it is carried over.
    n->kind = (n->kind & Q_KF_TABLE) | q_row(id).kind;
    drop_work_register(n);
    n->optext = make_text(t);
    n->flags |= Q_NF_REWRITTEN;
    return;
  }
  // All of these are read from the macro's row and kind before n is rewritten as the LDI further
  // down; afterwards they would describe the load.
  const bool pform = name[0] == 'P';
  const bool wide = name.find("32") != std::string::npos;
  const bool delayed = n->kind & Q_KF_DELAYED;
  const bool call = is_call(n);
  const bool cond = q_all(n->kind, Q_KW_COND_BRANCH);
  std::string target = comma == std::string::npos ? text : text.substr(0, comma);
  while (!target.empty() && (target.back() == ' ' || target.back() == '\t')) target.pop_back();
  // The work register: what the compiler wrote after the target.
  std::string work = "R12";
  // P forms always work in R12, since their ADD and jump name it. Other macros use the register
  // written after the comma.
  if (!pform && comma != std::string::npos) {
    work = text.substr(comma + 1);
    work.erase(0, work.find_first_not_of(" \t"));
  }
  q_block* b = n->block;
  const uint16_t ldi = wide ? Q_LDI_32 : Q_LDI_20;
  // For the plain form the macro's operands already have the order of the load, so "L_5, R12" only
  // gains a "#". The P form loads an offset from __CODE_TOP, to which the ADD then adds R11.
  const std::string ldi_text = pform ? "#" + target + "-__CODE_TOP, R12" : "#" + text;
  if (ldi_text.size() > 127) internal_error("q_bccopt", "q_bccopt_make_dag_operand", __LINE__, "  oprand rewrite-error ");
  // The skip branch over the long sequence, with the opposite condition.
  if (cond) {
    // Counted from the skip branch itself: its own 2 bytes, the load, the ADD if there is one, and
    // the final jump. The plain 20-bit form gives 2 + 4 + 2 = 8, the 32-bit P form 2 + 6 + 2 + 2 =
    // 12.
    const long skip = 2 + (wide ? 6 : 4) + (pform ? 2 : 0) + 2;
    const uint16_t inverse = short_form(q_row(n->id).inverse);
    // The skip must not be delayed, or the load that follows it would sit in its slot and run on
    // both paths.
    uint16_t undelayed = inverse;
    if (q_row(inverse).kind & Q_KF_DELAYED) undelayed = q_row(inverse).counterpart;
    // A delayed macro: the skip lands on its slot instruction, which runs
    // on both paths (the final jump is delayed too).
    q_dag_node* s = made_node(n, undelayed, "$+" + std::to_string(skip), 0x94);
    q_link_before(b, s, n);
  }
  const std::string final_name = std::string(call ? "CALL" : "JMP") + (delayed ? ":D" : "");
  const q_insn_entry* final_row = q_lookup_instruction(final_name.c_str());
  if (!final_row) internal_error("q_bccopt", "q_bccopt_rename_instruction_to_ldi", __LINE__, " error macro-instruction ");
  q_dag_node* last = made_node(n, final_row->id, pform ? "@R12" : "@" + work);
  // The macro node itself becomes the load, and the rest is linked directly behind it. For a
  // delayed macro the slot instruction therefore ends up right after the final jump.
  if (pform) {
    q_dag_node* add = made_node(n, Q_ADD, "R11, R12");
    q_link_after(b, add, n);
    q_link_after(b, last, add);
  } else {
    q_link_after(b, last, n);
  }
  // The jump now ends the block in place of n, which is why the block-ending and delayed flags are
  // taken off the load below.
  if (b->terminator == n) b->terminator = last;
  n->id = ldi;
  n->kind = q_row(ldi).kind;
  n->optext = make_text(ldi_text);
  n->flags |= Q_NF_REWRITTEN;
  n->flags &= ~(Q_NF_ENDS_BLOCK | Q_NF_DELAYED);
}

}  // namespace

void q_bccopt() {
  if (trace()) std::printf("##########  START Bcc-Call Optimization ##########\n\n----- start bccopt pre-analyze -----\n");
  // Records each node's block and each block's function. Distances, directions and section
  // comparisons all read these, so this comes before everything else.
  for (q_function* f = g_q.first_function; f; f = f->next) {
    for (q_block* b = f->first; b; b = b->next)
      for (q_dag_node* n = (b->function = f, b->first_node); n; n = n->next) {
        n->block = b;
        if (n == b->last_node) break;
      }
    if (trace())
      std::printf("func %s   PREV func %s   NEXT func %s\n", function_name(f), f->prev ? function_name(f->prev) : "(null)",
                  f->next ? function_name(f->next) : "(null)");
  }
  if (trace()) std::printf("----- end bccopt pre-analyze -----\n\n");
  analyse_sections();
  if (trace()) std::printf("----- start pc relativization -----\n");
  // Each pass measures again with the macros marked so far at 2 bytes. A pass that marks nothing
  // ends the loop, since another would see the same distances. Stopping after five can only leave
  // a macro longer than necessary.
  for (int pass = 1; pass <= 5; ++pass) {
    if (trace()) std::printf("********** loop %d  START **********\n\n", pass);
    bool any = false;
    for (q_function* f = g_q.first_function; f; f = f->next)
      for (q_block* b = f->first; b; b = b->next)
        for (q_dag_node* n = b->first_node; n; n = n->next) {
          if (live(n) && (is_label_branch(n) || is_call(n)) && q_row(n->id).size != 2 && !(n->flags & Q_NF_PCREL) &&
              !(b->flags & Q_BF_NO_OPTIMIZE))
            any |= relativize(n);
          if (n == b->last_node) break;
        }
    if (trace()) std::printf("********** loop %d  END **********\n", pass);
    if (!any) break;
  }
  if (trace()) std::printf("----- end pc relativization -----\n\n----- start inst macro expand -----\n");
  // Expansion waits until all measuring is done, so that distances are counted on a node list that
  // does not change.
  for (q_function* f = g_q.first_function; f; f = f->next)
    for (q_block* b = f->first; b; b = b->next) {
      if (b->flags & Q_BF_NO_OPTIMIZE) continue;
      for (q_dag_node* n = b->first_node; n; n = n->next) {
        // Taken before expand, which links new nodes behind n and may move the block's last node.
        q_dag_node* next = n == b->last_node ? nullptr : n->next;
        if (live(n) && (is_label_branch(n) || is_call(n)) && q_row(n->id).size != 2) expand(n);
        // Steps to the node just before `next`, so that the loop's own advance lands on `next` and
        // passes over the instructions expand has added.
        n = next ? next->prev : nullptr;
        if (!next) break;
      }
    }
  if (trace()) std::printf("----- end inst macro expand -----\n\n##########  END Bcc-Call Optimization ##########\n");
}

}  // namespace kzasmopt
