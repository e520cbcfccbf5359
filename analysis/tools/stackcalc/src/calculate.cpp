// The calculation of the totals and the maximum route.
//
// A total is the function's own frame plus the largest total among its
// callees. A function reached again while its callees are being calculated
// is recursive and counts its own frame only. A total whose calculation met
// no function under calculation is final and kept (settled), so shared
// callees are calculated once; a total that met one is calculated again at
// each visit, since the recursion marks it leaves change later results.
#include <climits>

#include "model.h"

namespace kzana::stk {
namespace {

struct Calculator {
  State& st;

  // Returns the total; clean is false when the calculation reached a
  // function that was being calculated.
  long calc(Func& f, bool& clean) {
    if (f.settled) {
      clean = true;
      return f.total;
    }
    if (f.pointer) st.warn(1007, f.name, f.file, f.line);
    if (f.visiting) {
      f.recursive = true;
      f.total = f.own;
      finish(f);
      clean = false;
      return f.total;
    }
    bool all_clean = true;
    f.total = 0;
    f.visiting = true;
    for (const Call& c : f.calls) {
      if (c.kind == '*') {
        st.warn(1007, f.name, c.file, c.line);
        f.pointer = true;
        continue;
      }
      Func* callee = st.find_call(c);
      if (callee == nullptr) {
        std::string arg = c.callee;
        if (c.kind == 'S' && !st.fileinf && c.module >= 0) arg += st.modules[c.module];
        st.warn(1008, arg, c.file, c.line);
        f.inexact = true;
        continue;
      }
      callee->referenced = true;
      if (callee->kind == 'L') {
        if (callee->own > f.total) {
          f.total = callee->own;
          if (callee->pointer) st.warn(1007, callee->name, callee->file, callee->line);
          if (callee->recursive) st.warn(1006, callee->name, callee->file, callee->line);
        }
      } else {
        bool sub_clean = true;
        long r = calc(*callee, sub_clean);
        if (!sub_clean) all_clean = false;
        if (r > f.total) f.total = r;
      }
      if (st.mli) {
        if (callee->recursive || callee->pointer) f.inexact = true;
        if (callee->recursive) f.recursive = true;
        if (callee->pointer) f.pointer = true;
      }
      if (callee->recursive || callee->pointer || callee->inexact) f.inexact = true;
    }
    f.visiting = false;
    // A sum past the largest figure stays at it, marked inexact ("+").
    if (f.own > LONG_MAX - f.total) {
      f.total = LONG_MAX;
      f.inexact = true;
    } else {
      f.total += f.own;
    }
    finish(f);
    clean = all_clean;
    f.settled = all_clean;
    return f.total;
  }

  void finish(Func& f) {
    if (f.recursive) {
      st.warn(1006, f.name, f.file, f.line);
      f.total = f.own;
    }
    if (st.va && (f.recursive || f.pointer)) f.inexact = true;
  }
};

}  // namespace

void calculate(State& st) {
  Calculator c{st};
  bool clean = true;
  if (st.start_set) {
    bool any = false;
    for (Func& f : st.funcs) {
      if (same_text(f.name, st.start)) {
        any = true;
        c.calc(f, clean);
      }
    }
    if (!any) {
      for (Func& f : st.libs) {
        if (same_text(f.name, st.start)) {
          any = true;
          c.calc(f, clean);
        }
      }
    }
    if (!any) st.fail('E', 4002, st.start);
    return;
  }
  for (Func& f : st.funcs) c.calc(f, clean);
}

void mark_route(State& st) {
  if (!st.va || (!st.maxroute && !st.maxfunc_given)) return;
  Func* cur = nullptr;
  if (st.maxfunc_given) {
    for (Func& f : st.funcs) {
      if (same_text(f.name, st.maxfunc_name) && f.module >= 0 &&
          same_module(st.modules[f.module], st.maxfunc_module)) {
        cur = &f;
        break;
      }
    }
    if (cur == nullptr) {
      std::fprintf(st.msg, "Cannot find function `%s'\n", st.maxfunc_name.c_str());
      throw RunEnd{kStatusStop};
    }
  } else {
    for (Func& f : st.funcs)
      if (cur == nullptr || f.total >= cur->total) cur = &f;
    if (cur == nullptr) return;
  }
  cur->on_route = true;
  // Each step marks one more function; a route can hold each at most once.
  size_t limit = st.funcs.size() + st.libs.size();
  while (cur != nullptr && !cur->calls.empty() && limit-- > 0) {
    const Call* best = nullptr;
    long best_total = 0;
    for (const Call& c : cur->calls) {
      Func* callee = c.kind == 'S' ? st.find_static(c.callee, c.module) : st.find_by_name(c.callee);
      if (callee == nullptr) continue;
      if (callee->recursive) break;
      if (best == nullptr || callee->total > best_total) {
        best = &c;
        best_total = callee->total;
      }
    }
    if (best == nullptr || best_total <= 0) break;
    Func* next = best->kind == 'S' ? st.find_static(best->callee, best->module) : st.find_by_name(best->callee);
    if (next == nullptr || next->on_route) break;
    next->on_route = true;
    cur = next;
  }
}

}  // namespace kzana::stk
