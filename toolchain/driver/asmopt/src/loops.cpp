// Loop analysis and loop-label alignment: dominators of every function's
// blocks, the labels where loops start (targets of backward branches that
// dominate them) and, for inner-loop alignment, those of loops that hold no
// other loop; then the NOPs that put each such label on a 4- or 8-byte
// boundary counted from the function's start. The traces of the letters
// j8 and j32 go to standard output.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "kzasmopt/asmopt.h"
#include "node_tests.h"

namespace kzasmopt {
namespace {

std::unordered_map<const q_block*, std::vector<uint32_t>> g_dominators;

bool dominated_by(const q_block* b, uint32_t number) {
  auto it = g_dominators.find(b);
  if (it == g_dominators.end()) return false;
  return std::find(it->second.begin(), it->second.end(), number) != it->second.end();
}

void dominators(const q_function* f) {
  std::vector<uint32_t> all;
  for (const q_block* b = f->first; b; b = b->next) all.push_back(b->number);
  for (const q_block* b = f->first; b; b = b->next)
    g_dominators[b] = b->preds ? all : std::vector<uint32_t>{b->number};
  for (bool changed = true; changed;) {
    changed = false;
    for (const q_block* b = f->first ? f->first->next : nullptr; b; b = b->next) {
      if (!b->preds) continue;
      std::vector<uint32_t> next = g_dominators[b->preds->block];
      for (const q_block_cell* p = b->preds->next; p; p = p->next) {
        const std::vector<uint32_t>& other = g_dominators[p->block];
        next.erase(std::remove_if(next.begin(), next.end(),
                                  [&](uint32_t n) { return std::find(other.begin(), other.end(), n) == other.end(); }),
                   next.end());
      }
      if (std::find(next.begin(), next.end(), b->number) == next.end()) next.push_back(b->number);
      if (next != g_dominators[b]) {
        g_dominators[b] = next;
        changed = true;
      }
    }
  }
}

template <typename F>
void each_label_branch(const q_function* f, F fn) {
  for (q_block* b = f->first; b; b = b->next)
    for (q_dag_node* n = b->first_node; n; n = n->next) {
      if (live(n) && q_all(n->kind, Q_KW_LABEL_BRANCH)) fn(b, n);
      if (n == b->last_node) break;
    }
}

bool is_loop_branch(const q_block* b, const q_dag_node* n) {
  const q_symbol* s = target_symbol(n);
  const q_block* t = s ? s->block : nullptr;
  return t && s->node && t->number <= b->number && dominated_by(b, t->number);
}

uint32_t byte_size(const q_dag_node* n) {
  if (n->id == Q_LDI) {
    const q_operand* s = n->src1;
    if (s && s->kind >= Q_OP_DEC && s->kind <= Q_OP_OCT) {
      const uint64_t v = static_cast<uint32_t>(s->v.num);
      if (v <= 255) return 2;
      if (v <= 1048575) return 4;
    }
    return 6;
  }
  if (n->id == Q_BAND || n->id == Q_BOR || n->id == Q_BEOR) {
    // objasm writes the low-half and the high-half instruction only where
    // the mask changes that half of the byte (BAND: not all ones; BOR,
    // BEOR: not all zeros); a mask it cannot evaluate takes both.
    const q_operand* m = n->src2;
    if (!m || m->kind < Q_OP_NEG || m->kind > Q_OP_OCT) return 4;
    const uint32_t v = static_cast<uint32_t>(m->v.num), unchanged = n->id == Q_BAND ? 0xFu : 0u;
    return ((v & 0xF) != unchanged ? 2u : 0u) + (((v >> 4) & 0xF) != unchanged ? 2u : 0u);
  }
  return q_row(n->id).size;
}

}  // namespace

uint32_t q_counted_size(const q_dag_node* n) { return live(n) ? byte_size(n) : 0; }

void q_analyse_loops() {
  const bool trace = g_q.opt.letter('j', 8);
  const bool inner = g_q.opt.inner_loop_align != 0;
  g_dominators.clear();
  if (trace) {
    std::printf("\n##########  START Control Flow Analysis Before Align-Adjustment ##########\n\n");
    std::printf("----- start dominate basic block analysis -----\n\n");
  }
  for (q_function* f = g_q.first_function; f; f = f->next) {
    dominators(f);
    if (!trace) continue;
    std::printf("***** Function %s  cflow analysis 2 result *****\n", function_name(f));
    for (q_block* b = f->first; b; b = b->next) {
      std::printf("Basic Block No. %" PRIu32 " dominates Basic Block No. List ==> ", b->number);
      for (uint32_t n : g_dominators[b]) std::printf("%" PRIu32 " ", n);
      std::printf("\n");
    }
    std::printf("\n");
  }
  if (trace) std::printf("----- end dominate basic block analysis -----\n\n----- start loop analysis -----\n\n");
  for (q_function* f = g_q.first_function; f; f = f->next) {
    each_label_branch(f, [](q_block* b, q_dag_node* n) {
      if (is_loop_branch(b, n)) target_symbol(n)->node->flags |= Q_NF_LOOP_LABEL;
    });
    if (inner) {
      each_label_branch(f, [&](q_block* b, q_dag_node* n) {
        if (!is_loop_branch(b, n)) return;
        q_symbol* l = target_symbol(n);
        bool holds_loop = false;
        each_label_branch(f, [&](q_block* b2, q_dag_node* n2) {
          q_symbol* l2 = target_symbol(n2);
          if (n2 == n || !l2 || l2 == l || !l2->node || !(l2->node->flags & Q_NF_LOOP_LABEL) || !l2->block) return;
          if (dominated_by(l2->block, l->block->number) && b2->number < b->number) holds_loop = true;
        });
        if (!holds_loop) l->node->flags |= Q_NF_INNER_LOOP_LABEL;
      });
    }
    if (!trace) continue;
    std::printf(inner ? "***** Function %s  inner-loop analysis result *****\n"
                      : "***** Function %s  loop analysis result *****\n",
                function_name(f));
    for (q_block* b = f->first; b; b = b->next)
      for (q_symbol_cell* c = b->labels; c; c = c->next) {
        const q_dag_node* ln = c->symbol->node;
        if (!ln) continue;
        if (inner && (ln->flags & Q_NF_INNER_LOOP_LABEL)) std::printf("label %s is inner-loop label\n", c->symbol->name);
        else if (!inner && (ln->flags & Q_NF_LOOP_LABEL)) std::printf("label %s is loop label\n", c->symbol->name);
      }
    std::printf("\n");
  }
  if (trace) {
    std::printf("----- end loop analysis -----\n\n");
    std::printf("##########  END  Control Flow Analysis Before Align-Adjustment ##########\n\n");
  }
}

void q_align_loop_labels() {
  const bool trace = g_q.opt.letter('j', 32);
  const bool inner = g_q.opt.inner_loop_align != 0;
  const uint32_t a = inner ? g_q.opt.inner_loop_align : g_q.opt.loop_align;
  if (!a) return;
  if (trace) std::printf("\n##########  START Looplabel-Align-Adjustment Optimization ##########\n\n");
  for (q_function* f = g_q.first_function; f; f = f->next) {
    if (trace) std::printf("======== Function %s  START align-adjustment ========\n\n", function_name(f));
    uint64_t count = 0;
    for (q_block* b = f->first; b; b = b->next)
      for (q_dag_node* n = b->first_node; n; n = n->next) {
        if (live(n)) {
          count += byte_size(n);
        } else if (q_label_of(n) && (n->kind == 1 || n->kind == 2) &&
                   (n->flags & (inner ? Q_NF_INNER_LOOP_LABEL : Q_NF_LOOP_LABEL))) {
          const uint64_t rest = count % a;
          if (trace) std::printf(inner ? "inner-loop label  %s\n" : "loop label  %s\n", q_label_of(n)->name);
          if (rest) {
            n->nops = static_cast<uint8_t>((a - rest) / 2);
            count = 0;
            if (trace)
              std::printf("distance %% %d = %" PRIu64 "\nNumber of %u NOP insertion is necessary for %dbyte align adjustment\n\n",
                          static_cast<int>(a), rest, static_cast<unsigned>(n->nops), static_cast<int>(a));
          } else if (trace) {
            std::printf("distance %% %d = 0\nNOP insertion is unnecessary because %dbyte align is already adjusted\n\n",
                        static_cast<int>(a), static_cast<int>(a));
          }
        }
        if (n == b->last_node) break;
      }
    if (trace) std::printf("======== Function %s  END align-adjustment ========\n\n", function_name(f));
  }
  if (trace) std::printf("##########  END Looplabel-Align-Adjustment Optimization ##########\n\n");
}

}  // namespace kzasmopt
