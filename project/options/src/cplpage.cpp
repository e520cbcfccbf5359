#include "kzopt/cplpage.h"

#include <algorithm>

#include "kzopt/host.h"
#include "kzopt/paths.h"

namespace kzopt {

// The page values of one object, in the record's forms.
struct CTolOptCplPageData::Values {
  uint8_t verbose, debug, stack, list, xdof;
  int32_t warning, level, code_long, data_long;
  uint8_t unroll, lib, eopt, sched_text, sched_index, gs, addsp, alias, xauto;
  std::string extra, xauto_size;
  int32_t align, arg, ne, j, t, model;
  uint8_t swpl, pred, fconst, nointlib, novolatile, schar, kerniva, sbit, varorder, b, no_auto, old_for_init,
      alt_tokens, ramconst;
  std::vector<DefineEntry> macros;
  std::vector<FunctionEntry> functions;
  std::vector<std::string> includes;
};

void CTolOptCplPageData::read(const CTolOptCpl& o, Values& v) const {
  const int* f = o.flag;
  v.verbose = on(f[2] && o.verbose);
  v.debug = on(f[1] && o.debug);
  const int w = o.GetWarningLevel();
  v.warning = f[11] ? (w < 0 ? 1 : w) : f[12] ? (w == 0 ? 0 : 1) : 0;
  v.stack = on(f[26] && EqualNoCase(o.stack_info, "STACK"));
  v.list = on(f[13] && EqualNoCase(o.source_list, "LIST"));
  v.xdof = on(f[15] && o.xdof);
  v.extra = o.extra;
  v.macros.clear();
  if (f[3])
    for (const auto& d : o.defines) {
      std::vector<std::string> parts;
      SplitTokens(d, "=", parts);
      DefineEntry e;
      e.name = parts.empty() ? "" : parts[0];
      if (parts.size() == 2) e.value = parts[1];
      e.state = 1;
      v.macros.push_back(e);
    }
  if (f[4])
    for (const auto& u : o.undefines) {
      bool hit = false;
      for (auto& e : v.macros)
        if (e.name == u) e.state = 0, hit = true;
      if (!hit) v.macros.push_back({u, "", 0});
    }
  v.includes = f[5] ? o.includes.items() : std::vector<std::string>();
  v.level = f[7] || f[6] ? o.GetOptLevel() : 0;
  if (f[6] && o.GetSpeedSize() == 1) v.level = 5;
  if (f[6] && o.GetSpeedSize() == 2) v.level = 6;
  const int code = o.GetAddressModeCode();
  v.code_long = f[8] ? on(code == 2 || code == 3 || code < 0) : 0;
  v.data_long = f[8] ? on(code == 1 || code == 3 || code < 0) : 0;
  v.unroll = on(f[21] && EqualNoCase(o.unrolling, "UNROLL"));
  v.lib = on(f[25] && EqualNoCase(o.lib, "LIB"));
  v.eopt = on(f[24] && EqualNoCase(o.eopt, "EOPT"));
  v.sched_text = on(f[23] && EqualNoCase(o.scheduling, "SCHEDULE"));
  v.sched_index = on(f[49] && o.sched_choice == 1);
  v.gs = on(f[45] && o.gs_choice == 1);
  v.addsp = on(f[18] && EqualNoCase(o.addsp, "ADDSP"));
  v.alias = on(f[22] && o.alias_choice == 1);
  v.xauto = on(f[19] && o.xauto_on);
  v.xauto_size = f[19] ? o.xauto_size : "";
  v.functions.clear();
  if (f[20])
    for (const auto& x : o.inline_functions) v.functions.push_back({x, 1});
  v.align = f[16] || f[50] ? o.align_choice : 0;
  v.arg = f[17] ? o.arg_choice : 0;
  v.swpl = on(f[48] && o.swpl_choice == 1);
  v.pred = on(f[47] && o.pred_choice == 1);
  v.ne = f[46] ? o.ne_choice : 0;
  v.fconst = on(f[30] && EqualNoCase(o.fconst, "FCONST"));
  v.nointlib = on(f[31] && EqualNoCase(o.nointlib, "NOINTLIB"));
  v.novolatile = on(f[32] && EqualNoCase(o.novolatile, "NOVOLATILE"));
  v.schar = on(f[34] && EqualNoCase(o.schar, "SCHAR"));
  v.kerniva = on(f[14] && EqualNoCase(o.kerniva, "KERNIVA"));
  v.sbit = on(f[33] && o.bit_choice == 1);
  v.varorder = on(f[28] && EqualNoCase(o.varorder, "normal"));
  v.b = on(f[27] && o.b);
  v.j = f[29] || f[39] ? o.j_choice : 0;
  v.no_auto = on(f[35] && o.no_auto_instantiation);
  v.t = f[36] ? o.t_choice : 0;
  v.old_for_init = on(f[37] && o.old_for_init);
  v.alt_tokens = on(f[38] && o.alternative_tokens);
  static const char* const models[] = {"SMALL", "MEDIUM", "COMPACT", "LARGE"};
  v.model = -1;
  for (int i = 0; i < 4; ++i)
    if (f[9] && o.model == models[i]) v.model = i;
  v.ramconst = on(f[10] && o.ramconst);
}

void CTolOptCplPageData::Reset() {
  ClearMarks();
  if (!loaded) return;
  cpu_name.clear(), cpu_file.clear(), extra.clear(), xauto_size.clear();
  page_value[0] = page_value[1] = 0;
  page_value[2] = -1;
  macros.clear(), define_changes.clear(), includes.clear(), functions.clear(), function_changes.clear();
  loaded = 0;
}

void CTolOptCplPageData::ClearChanges() {
  ClearMarks();
  define_changes.clear();
  function_changes.clear();
}

void CTolOptCplPageData::AddDefineChange(const DefineEntry& e, int32_t kind) {
  RecordDefineChange(e, kind, kGroupDefines, 0x1);
}

void CTolOptCplPageData::AddFunctionChange(const std::string& name, int32_t kind) {
  function_changes.emplace_back(name, kind);
  MarkChange(kGroupOpt, 0x400);
}

void CTolOptCplPageData::UndoFunctionChanges() {
  for (const auto& change : function_changes) {
    const std::string& name = change.first;
    const int32_t kind = change.second;
    auto it = std::find_if(functions.begin(), functions.end(), [&](const FunctionEntry& e) { return e.name == name; });
    if (it == functions.end()) continue;
    if (kind == 1) functions.erase(it);
    else if (kind == 3) it->flag = 0;
  }
  function_changes.clear();
}

void CTolOptCplPageData::Load(const CTolOptCpl& o) {
  Reset();
  loaded = 1;
  std::copy(std::begin(o.flag), std::end(o.flag), flag);
  Values v;
  read(o, v);
  verbose = v.verbose, debug = v.debug, warning = v.warning, stack = v.stack, list = v.list, xdof = v.xdof;
  extra = v.extra, macros = v.macros, includes = v.includes, level = v.level, code_long = v.code_long;
  data_long = v.data_long, unroll = v.unroll, lib = v.lib, eopt = v.eopt, sched_text = v.sched_text;
  sched_index = v.sched_index, gs = v.gs, addsp = v.addsp, alias = v.alias, xauto = v.xauto;
  xauto_size = v.xauto_size, functions = v.functions, align = v.align, arg = v.arg, swpl = v.swpl;
  pred = v.pred, ne = v.ne, fconst = v.fconst, nointlib = v.nointlib, novolatile = v.novolatile;
  schar = v.schar, kerniva = v.kerniva, sbit = v.sbit, varorder = v.varorder, b = v.b, j = v.j;
  no_auto = v.no_auto, t = v.t, old_for_init = v.old_for_init, alt_tokens = v.alt_tokens, model = v.model;
  ramconst = v.ramconst;
}

void CTolOptCplPageData::Merge(const CTolOptCpl& o) {
  if (!loaded) {
    Load(o);
    return;
  }
  Values v;
  read(o, v);
  auto tri = MergeSwitch;
  auto num = MergeNumber;
  tri(verbose, v.verbose), tri(debug, v.debug), num(warning, v.warning), tri(stack, v.stack);
  tri(list, v.list), tri(xdof, v.xdof);
  MergeText(extra, v.extra);
  MergeList(includes, v.includes, true);
  num(level, v.level), num(code_long, v.code_long), num(data_long, v.data_long);
  tri(unroll, v.unroll), tri(lib, v.lib), tri(eopt, v.eopt), tri(sched_text, v.sched_text);
  tri(sched_index, v.sched_index), tri(gs, v.gs), tri(addsp, v.addsp), tri(alias, v.alias), tri(xauto, v.xauto);
  MergeText(xauto_size, v.xauto_size);
  num(align, v.align), num(arg, v.arg), tri(swpl, v.swpl), tri(pred, v.pred), num(ne, v.ne);
  tri(fconst, v.fconst), tri(nointlib, v.nointlib), tri(novolatile, v.novolatile), tri(schar, v.schar);
  tri(kerniva, v.kerniva), tri(sbit, v.sbit), tri(varorder, v.varorder), tri(b, v.b), num(j, v.j);
  tri(no_auto, v.no_auto), num(t, v.t), tri(old_for_init, v.old_for_init), tri(alt_tokens, v.alt_tokens);
  num(model, v.model), tri(ramconst, v.ramconst);
  MergeDefines(macros, v.macros);
  std::vector<bool> fused(v.functions.size(), false);
  for (auto& fn : functions) {
    bool partner = false;
    for (size_t k = 0; k < v.functions.size(); ++k)
      if (!fused[k] && v.functions[k].name == fn.name) fused[k] = partner = true;
    if (!partner) fn.flag = 0;
  }
  for (size_t k = 0; k < v.functions.size(); ++k)
    if (!fused[k]) functions.push_back({v.functions[k].name, 0});
}

void ApplyPageData(CTolOptCpl& o, const CTolOptCplPageData* p) {
  if (!p || p->mask == 0) return;
  const int* f = o.flag;
  auto bit = [&](uint32_t group, uint32_t b) { return p->Changed(group, b); };
  using P = CTolOptCplPageData;
  auto word = [](std::string& target, uint8_t v, const char* on_word, const char* off_word) {
    if (v < 2) target = v ? on_word : off_word;
  };
  auto flagv = [](int& target, uint8_t v) {
    if (v < 2) target = v;
  };
  auto choice = [](int& target, int32_t v) {
    if (v >= 0) target = v;
  };
  if (bit(P::kGroupBasic, 0x1) && f[2]) flagv(o.verbose, p->verbose);
  if (bit(P::kGroupBasic, 0x2) && f[1]) flagv(o.debug, p->debug);
  if (bit(P::kGroupBasic, 0x4) && (f[11] || f[12]) && p->warning >= 0) o.SetWarningLevel(p->warning);
  if (bit(P::kGroupBasic, 0x8) && f[26]) word(o.stack_info, p->stack, "STACK", "");
  if (bit(P::kGroupBasic, 0x10) && f[13]) word(o.source_list, p->list, "LIST", "");
  if (bit(P::kGroupBasic, 0x20) && f[15]) flagv(o.xdof, p->xdof);
  if (bit(P::kGroupBasic, 0x40)) o.extra = p->extra;
  if (bit(P::kGroupDefines, 0x1) && (f[3] || f[4])) {
    for (const auto& c : p->define_changes) {
      if (c.kind < 1 || c.kind > 3) continue;
      const std::string entry = c.value.empty() ? c.name : c.name + "=" + c.value;
      bool found = false;
      for (size_t i = 0; i < o.defines.size(); ++i) {
        const std::string& d = o.defines[i];
        const std::string name = d.substr(0, d.find('='));
        if (name != c.name) continue;
        found = true;
        const size_t eq = d.find('=');
        const std::string value = eq == std::string::npos ? "" : d.substr(eq + 1);
        if (c.kind == 1) o.defines[i] = entry;
        else if (c.kind == 2 && value == c.value) o.defines.erase(o.defines.begin() + static_cast<long>(i));
        break;
      }
      if (!found && (c.kind == 1 || c.kind == 3)) o.defines.push_back(entry);
      if ((c.kind == 2 && (c.state & 1)) || c.kind == 3) {
        auto it = std::find(o.undefines.begin(), o.undefines.end(), c.name);
        if (it != o.undefines.end()) {
          if (c.kind == 2 || (c.state & 1)) o.undefines.erase(it);
        } else if (c.kind == 3 && !(c.state & 1)) {
          o.undefines.push_back(c.name);
        }
      }
    }
  }
  if (bit(P::kGroupIncludes, 0x1) && f[5]) o.includes.set_list(p->includes);
  if (bit(P::kGroupLevel, 0x1) && (f[7] || f[6]) && p->level >= 0) {
    const int v = p->level;
    if (v >= 0 && v <= 4) o.opt_level = std::to_string(v), o.speed_size.clear();
    else if (v == 5) o.opt_level = "4", o.speed_size = "SPEED";
    else if (v == 6) o.opt_level = "3", o.speed_size = "SIZE";
  }
  if (f[8] && (bit(P::kGroupLevel, 0x2) || bit(P::kGroupLevel, 0x4))) {
    int c = o.GetAddressModeCode();
    if (c < 0) c = 3;
    if (bit(P::kGroupLevel, 0x2) && p->code_long >= 0) {
      const int v = p->code_long;
      if (c == 0 && v == 1) c = 2;
      else if (c == 1 && v == 1) c = 3;
      else if (c == 2 && v == 0) c = 0;
      else if (c == 3 && v == 0) c = 1;
    }
    if (bit(P::kGroupLevel, 0x4) && p->data_long >= 0) {
      const int v = p->data_long;
      if (c == 0 && v == 1) c = 1;
      else if (c == 1 && v == 0) c = 0;
      else if (c == 2 && v == 1) c = 3;
      else if (c == 3 && v == 0) c = 2;
    }
    o.SetAddressModeCode(c);
  }
  const uint32_t G = P::kGroupOpt;
  if (bit(G, 0x1) && f[21]) word(o.unrolling, p->unroll, "UNROLL", "NOUNROLL");
  if (bit(G, 0x2) && f[25]) word(o.lib, p->lib, "LIB", "NOLIB");
  if (bit(G, 0x4) && f[24]) word(o.eopt, p->eopt, "EOPT", "NOEOPT");
  if (bit(G, 0x8) && f[23]) word(o.scheduling, p->sched_text, "SCHEDULE", "NOSCHEDULE");
  if (bit(G, 0x10) && f[49] && p->sched_index < 2) o.sched_choice = p->sched_index;
  if (bit(G, 0x20) && f[45] && p->gs < 2) o.gs_choice = p->gs;
  if (bit(G, 0x40) && f[18]) word(o.addsp, p->addsp, "ADDSP", "NOADDSP");
  if (bit(G, 0x80) && f[22] && p->alias < 2) o.alias_choice = p->alias;
  if (bit(G, 0x100) && f[19]) flagv(o.xauto_on, p->xauto);
  if (bit(G, 0x200) && f[19] && !p->xauto_size.empty()) o.SetXautoSize(p->xauto_size);
  if (bit(G, 0x400) && f[20]) {
    for (const auto& [name, kind] : p->function_changes) {
      auto it = std::find(o.inline_functions.begin(), o.inline_functions.end(), name);
      if (it != o.inline_functions.end()) {
        if (kind == 2) o.inline_functions.erase(it);
      } else if (kind == 1 || kind == 3) {
        o.inline_functions.push_back(name);
      }
    }
  }
  if (bit(G, 0x800) && (f[16] || f[50])) choice(o.align_choice, p->align);
  if (bit(G, 0x1000) && f[17]) choice(o.arg_choice, p->arg);
  if (bit(G, 0x2000) && f[48] && p->swpl < 2) o.swpl_choice = p->swpl;
  if (bit(G, 0x4000) && f[47] && p->pred < 2) o.pred_choice = p->pred;
  if (bit(G, 0x8000) && f[46]) choice(o.ne_choice, p->ne);
  const uint32_t C = P::kGroupCode;
  if (bit(C, 0x1) && f[30]) word(o.fconst, p->fconst, "FCONST", "");
  if (bit(C, 0x2) && f[31]) word(o.nointlib, p->nointlib, "NOINTLIB", "");
  if (bit(C, 0x4) && f[32]) word(o.novolatile, p->novolatile, "NOVOLATILE", "");
  if (bit(C, 0x8) && f[34]) word(o.schar, p->schar, "SCHAR", "");
  if (bit(C, 0x10) && f[14]) word(o.kerniva, p->kerniva, "KERNIVA", "");
  if (bit(C, 0x20) && f[33] && p->sbit < 2) o.bit_choice = p->sbit;
  if (bit(C, 0x40) && f[28]) word(o.varorder, p->varorder, "normal", "");
  if (bit(C, 0x80) && f[27]) flagv(o.b, p->b);
  if (bit(C, 0x100) && (f[29] || f[39])) choice(o.j_choice, p->j);
  const uint32_t X = P::kGroupCpp;
  if (bit(X, 0x1) && f[35]) flagv(o.no_auto_instantiation, p->no_auto);
  if (bit(X, 0x2) && f[36]) choice(o.t_choice, p->t);
  if (bit(X, 0x4) && f[37]) flagv(o.old_for_init, p->old_for_init);
  if (bit(X, 0x8) && f[38]) flagv(o.alternative_tokens, p->alt_tokens);
  static const char* const models[] = {"SMALL", "MEDIUM", "COMPACT", "LARGE"};
  if (bit(P::kGroupModel, 0x1) && f[9] && p->model >= 0 && p->model <= 3) o.model = models[p->model];
  if (bit(P::kGroupModel, 0x2) && f[10]) flagv(o.ramconst, p->ramconst);
}

std::string CTolOptCplPageData::GetPreviewText() const {
  if (!loaded) return {};
  // The page values written back into a scratch object give the lines.
  CTolOptCpl o;
  std::copy(std::begin(flag), std::end(flag), o.flag);
  CTolOptCplPageData all = *this;
  all.ClearMarks();
  all.mask = 0xFFFF0000u | 0xFFFF;
  all.define_changes.clear();
  for (const auto& e : macros) {
    if (e.state & 6) continue;
    if (e.state & 1) o.defines.push_back(e.value.empty() ? e.name : e.name + "=" + e.value);
    else o.undefines.push_back(e.name);
  }
  all.function_changes.clear();
  for (const auto& fn : functions)
    if (fn.flag == 1) o.inline_functions.push_back(fn.name);
  o.SetAddressModeCode(-1);
  ApplyPageData(o, &all);
  if (code_long < 0 || data_long < 0) o.address_modes.clear();
  if (level < 0) o.opt_level.clear(), o.speed_size.clear();
  if (warning < 0) o.warning.clear();
  const int32_t abi = page_value[2];
  o.SetAbiRef(&abi);
  std::string text = o.GetOptionText(0, 0, 0);
  // The option file form: replace its tail with the preview's.
  const size_t c = text.find("-c\r\n");
  std::string out = text.substr(0, c == std::string::npos ? text.size() : c);
  out += "-c\r\n";
  if (o.flag[44] && abi == 1) out += "-rp\r\n";
  out += "-cwno\r\n";
  out += "-cpu " + cpu_name + "\r\n";
  if (xdof == 1) out += "-Xdof\r\n";
  if (stack == 1) out += "-INF STACK\r\n";
  if (flag[43] && !cpu_file.empty() && optutil::cif_wanted(cpu_file)) out += "-cif \"" + cpu_file + "\"\r\n";
  if (!extra.empty()) out += extra + "\r\n";
  return out;
}

}  // namespace kzopt
