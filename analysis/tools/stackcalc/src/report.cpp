// The output of a run: which functions are printed, in the short,
// information, list, library (-mli) and the two tree formats.
#include <string>

#include "model.h"

namespace kzana::stk {
namespace {

// Prints the calculated functions: write_output picks them by the start name or by the selection
// options and hands each to Writer::print, which branches on the output format. Sizes and marks
// are taken from the Func fields as they stand, so the calculation must have run before. The tree
// formats resolve calls through State::find_call and therefore need the name index. One Writer
// serves the whole output because the information lines depend on the module printed last.
struct Writer {
  State& st;
  std::FILE* out;
  int last_module = -2;  // the module of the previous information line

  const std::string& module_of(const Func& f) {
    static const std::string none;
    return f.module >= 0 ? st.modules[f.module] : none;
  }

  // In "-va" mode with a start function the own size stands for the total.
  long shown_size(const Func& f) const { return st.va && st.start_set ? f.own : f.total; }

  void short_line(const Func& f) {
    bool plus = f.inexact && !st.va;
    const char* tail = plus ? "+ bytes stack.\n" : " bytes stack.\n";
    if (f.kind == 'S')
      std::fprintf(out, "%s%s used %ld%s", f.name.c_str(), module_of(f).c_str(), shown_size(f), tail);
    else
      std::fprintf(out, "%s used %ld%s", f.name.c_str(), shown_size(f), tail);
  }

  void module_line(const Func& f) {
    // The initial -2 equals no module index, so the first function gets its header line; later
    // ones get one only where the module changes.
    if (f.module != last_module) {
      std::fprintf(out, "%s\n", module_of(f).c_str());
      last_module = f.module;
    }
  }

  // "R", "*" and, with full, "?" and "M".
  static std::string letters(const Func& f, bool full) {
    std::string s;
    if (f.recursive) s += 'R';
    if (f.pointer) s += '*';
    if (full) {
      if (f.inexact) s += '?';
      if (f.on_route) s += 'M';
    }
    return s;
  }

  void info_line(const Func& f, bool list) {
    if (st.format != Format::Mli) module_line(f);
    long size = list ? f.own : shown_size(f);
    bool plus = !list && f.inexact && !st.va;
    // The columns stand in the order read_stack_text expects: size, kind word, name. Kind 'L'
    // sends the entry to the library list when the written file is read in.
    char kind = st.format == Format::Mli ? 'L' : f.kind;
    std::string marks = letters(f, list || st.va);
    std::fprintf(out, "%ld%s\t%c%s\t%s\n", size, plus ? "+" : "", kind, marks.c_str(), f.name.c_str());
  }

  void head(const Func& f) {
    std::string size = std::to_string(f.total) + (f.inexact ? "+" : "");
    if (f.kind == 'S')
      std::fprintf(out, "%s(%s)%s", f.name.c_str(), size.c_str(), module_of(f).c_str());
    else
      std::fprintf(out, "%s(%s)", f.name.c_str(), size.c_str());
  }

  // The tree below f; open holds the functions on the current path and
  // bars[k] whether the ancestor at level k has further calls to print.
  void tree(Func& f, int level, std::vector<Func*>& open, std::vector<bool>& bars, bool line_tree) {
    indent(level, bars, line_tree);
    head(f);
    if (f.recursive) std::fputs("\tRecursive", out);
    if (f.pointer) std::fputs("\tPointer", out);
    std::fputc('\n', out);
    open.push_back(&f);
    std::vector<const Call*> calls;
    // Entries of kind '*' are dropped before the loop so that the bar flag counts printed calls
    // only.
    for (const Call& c : f.calls)
      if (c.kind != '*') calls.push_back(&c);
    for (size_t i = 0; i < calls.size(); ++i) {
      const Call& c = *calls[i];
      // Deeper levels leave bars longer, so it is cut back before this level's flag is set. If
      // _main calls a and b, and a calls c, then c is printed with bars {true, false} and b with
      // {false}.
      bars.resize(level + 1);
      bars[level] = i + 1 < calls.size();
      Func* callee = st.find_call(c);
      if (callee == nullptr) {
        indent(level + 1, bars, line_tree);
        if (c.kind == 'S' && c.module >= 0)
          std::fprintf(out, "%s%s\n", c.callee.c_str(), st.modules[c.module].c_str());
        else
          std::fprintf(out, "%s\n", c.callee.c_str());
        continue;
      }
      bool on_path = false;
      for (Func* o : open) on_path = on_path || o == callee;
      // A function already on the path gets its line but is not entered again, which ends the
      // recursion. One reached by two separate routes is printed with its subtree both times.
      if (on_path || callee->kind == 'L') {
        indent(level + 1, bars, line_tree);
        head(*callee);
        std::fputc('\n', out);
        continue;
      }
      tree(*callee, level + 1, open, bars, line_tree);
    }
    open.pop_back();
  }

  void indent(int level, const std::vector<bool>& bars, bool line_tree) {
    for (int k = 0; k < level; ++k)
      std::fputs(line_tree && k < static_cast<int>(bars.size()) && bars[k] ? "|   " : "    ", out);
    if (line_tree) std::fputs("+ ", out);
  }

  void print(Func& f) {
    switch (st.format) {
      case Format::Short: short_line(f); break;
      case Format::Info:
      case Format::Mli: info_line(f, false); break;
      case Format::List: info_line(f, true); break;
      case Format::Tree:
      case Format::LineTree: {
        if (st.va) break;
        std::vector<Func*> open;
        std::vector<bool> bars;
        tree(f, 0, open, bars, st.format == Format::LineTree);
        break;
      }
    }
  }
};

std::string library_name(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".lib";
}

}  // namespace

void write_output(State& st, std::FILE* out) {
  Writer w{st, out};
  if (st.format == Format::Mli) std::fprintf(out, "@%s\n", library_name(st.out_path).c_str());
  if (st.start_set) {
    bool any = false;
    for (Func& f : st.funcs) {
      if (same_text(f.name, st.start)) {
        any = true;
        w.print(f);
      }
    }
    if (!any)
      for (Func& f : st.libs)
        if (same_text(f.name, st.start)) w.print(f);
    return;
  }
  if (st.sel_all || st.sel_list) {
    for (Func& f : st.funcs) w.print(f);
    if (st.va || st.sel_list) {
      for (Func& f : st.libs) {
        if (!f.referenced) continue;
        f.referenced = false;
        w.print(f);
      }
    }
    return;
  }
  struct Kind {
    bool State::*on;
    char kind;
    int warning;
  };
  // Groups come out in this table's order, not that of the options. A kind without functions adds
  // a warning, which still appears because run prints the warnings after the output.
  const Kind kinds[] = {{&State::sel_stc, 'S', 1009}, {&State::sel_ext, 'E', 1010}, {&State::sel_int, 'I', 1011}};
  for (const Kind& k : kinds) {
    if (!(st.*k.on)) continue;
    bool any = false;
    for (Func& f : st.funcs) {
      if (f.kind != k.kind) continue;
      any = true;
      w.print(f);
    }
    if (!any) st.warn(k.warning, {});
  }
}

}  // namespace kzana::stk
