#include "kzopt/cpl.h"

#include <cstdlib>
#include <cstring>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::text_of;
using optutil::qline;

#define W(name, ...) const char* const name[] = {__VA_ARGS__, nullptr}
W(kLineno, "LINENO");
W(kList, "LIST");
W(kStack, "STACK");
W(kAddsp, "ADDSP", "NOADDSP");
W(kAlign, "A1", "A4", "A8");
W(kEopt, "EOPT", "NOEOPT");
W(kAlias, "ALIAS", "NOALIAS");
W(kSched, "NOSCHEDULE", "SCHEDULE");
W(kUnroll, "NOUNROLL", "UNROLL");
W(kNovol, "NOVOLATILE");
W(kSpeed, "SIZE", "SPEED");
W(kLib, "LIB", "NOLIB");
W(kNointlib, "NOINTLIB");
W(kKerniva, "KERNIVA");
W(kJ, "e", "a", "c");
W(kFconst, "FCONST", "DCONST");
W(kBit, "UBIT", "SBIT");
W(kChar, "SCHAR", "UCHAR");
W(kArg, "SARG", "DARG");
W(kAddr, "SHORTADDRESS", "LONGADDRESS");
W(kModel, "SMALL", "MEDIUM", "COMPACT", "LARGE");
W(kVarorder, "normal", "sort");
W(kT, "none", "used", "local", "all");
W(kAtInf, "asm");
W(kAtZ, "p", "c", "a", "o");
W(kGs, "NOGS", "GS");
W(kNe, "NE0", "NE1", "NE2");
W(kPred, "NOPREDICATE", "PREDICATE");
W(kSwpl, "SWPL", "NOSWPL");
W(kCross, "CROSSFILE");
// Word lists no row names: the two-word J and the index form of scheduling.
W(kJ2, "a", "c");
W(kSchedIndex, "SCHEDULE", "NOSCHEDULE");
#undef W

const char* word_at(const char* const* words, int index) {
  int i = 0;
  for (const char* const* w = words; *w; ++w, ++i)
    if (i == index) return *w;
  return "";
}

bool eq_nocase(const std::string& a, std::string_view b) { return EqualNoCase(a, b); }

// The number a w argument starts with (0 when no digit leads).
int leading_number(std::string_view s) {
  int v = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > 1000000) break;
  }
  return v;
}

const std::vector<std::string>* list_of(intptr_t value) {
  return reinterpret_cast<const std::vector<std::string>*>(value);
}

}  // namespace

const OptionSwitchEntry CTolOptCpl::kTable[kItemCount] = {
    {"E", 0x1, nullptr, -1},
    {"c", 0x1, nullptr, -1},
    {"f", 0x4, nullptr, -1},
    {"o", 0x8, nullptr, -1},
    {"P", 0x1, nullptr, -1},
    {"S", 0x1, nullptr, -1},
    {"T", 0x4020, nullptr, -1},
    {"Xdof", 0x1, nullptr, -1},
    {"Y", 0x20, nullptr, -1},
    {"cmsg", 0x1, nullptr, -1},
    {"cwno", 0x1, nullptr, -1},
    {"help", 0x1, nullptr, -1},
    {"INF", 0x40, kLineno, -1},
    {"INF", 0x40, kList, -1},
    {"INF", 0x2140, kStack, -1},
    {"V", 0x1, nullptr, -1},
    {"w", 0x2, nullptr, -1},
    {"C", 0x1, nullptr, -1},
    {"D", 0x6010, nullptr, -1},
    {"H", 0x1, nullptr, -1},
    {"I", 0x4008, nullptr, -1},
    {"U", 0x4010, nullptr, -1},
    {"e", 0x10, nullptr, -1},
    {"L", 0x8, nullptr, -1},
    {"l", 0x4, nullptr, -1},
    {"m", 0x1, nullptr, -1},
    {"ra", 0x10, nullptr, -1},
    {"ro", 0x10, nullptr, -1},
    {"sc", 0x10, nullptr, -1},
    {"startup", 0x4, nullptr, -1},
    {"K", 0x40, kAddsp, -1},
    {"K", 0x40, kAlign, -1},
    {"K", 0x40, kEopt, -1},
    {"K", 0x40, kAlias, -1},
    {"K", 0x40, kSched, -1},
    {"K", 0x40, kUnroll, -1},
    {"K", 0x40, kNovol, -1},
    {"K", 0x40, kSpeed, -1},
    {"O", 0x1002, nullptr, -1},
    {"x", 0x4010, nullptr, -1},
    {"xauto", 0x1002, nullptr, -1},
    {"K", 0x40, kLib, -1},
    {"K", 0x40, kNointlib, -1},
    {"K", 0x40, kKerniva, -1},
    {"J", 0x40, kJ, -1},
    {"K", 0x40, kFconst, -1},
    {"K", 0x40, kBit, -1},
    {"K", 0x40, kChar, -1},
    {"cpu", 0x10, nullptr, -1},
    {"except", 0x1, nullptr, -1},
    {"g", 0x1, nullptr, -1},
    {"ilim", 0x2, nullptr, -1},
    {"K", 0x40, kArg, -1},
    {"K", 0x4140, kAddr, -1},
    {"model", 0x40, kModel, -1},
    {"ramconst", 0x1, nullptr, -1},
    {"regbank", 0x2, nullptr, -1},
    {"s", 0x4010, nullptr, -1},
    {"ssb", 0x1, nullptr, -1},
    {"B", 0x1, nullptr, -1},
    {"varorder", 0x40, kVarorder, -1},
    {"-_auto_instantiation", 0x1, nullptr, -1},
    {"-no_auto_instantiation", 0x1, nullptr, -1},
    {"t", 0x40, kT, -1},
    {"-new_for_init", 0x1, nullptr, -1},
    {"-old_for_init", 0x1, nullptr, -1},
    {"-alternative_tokens", 0x1, nullptr, -1},
    {"-no_alternative_tokens", 0x1, nullptr, -1},
    {"@INF", 0x40, kAtInf, -1},
    {"@Z", 0x40, kAtZ, -1},
    {"@Hf", 0x4, nullptr, -1},
    {"K", 0x40, kGs, -1},
    {"K", 0x40, kNe, -1},
    {"K", 0x40, kPred, -1},
    {"K", 0x40, kSwpl, -1},
    {"cif", 0x1, nullptr, -1},
    {"K", 0x80, kCross, -1},
    {"rp", 0x1, nullptr, -1},
    {nullptr, 0x1, nullptr, -1},
};

CTolOptCpl::CTolOptCpl() : CTolOptSource(kTable, kItemCount, 0) {}

CTolOptCpl::CTolOptCpl(const CTolOptCpl* other) : CTolOptCpl() {
  if (other) *this = *other, abi_ = other->abi_;
}

CTolOptCpl::CTolOptCpl(const CTolOptCpl& other) : CTolOptCpl(&other) {}

CTolOptCpl& CTolOptCpl::operator=(const CTolOptCpl& o) {
  if (this == &o) return *this;
  const int32_t* keep = abi_;
  std::memcpy(flag, o.flag, sizeof flag);
  debug = o.debug, verbose = o.verbose, defines = o.defines, undefines = o.undefines, includes = o.includes;
  speed_size = o.speed_size, opt_level = o.opt_level, address_modes = o.address_modes, model = o.model;
  ramconst = o.ramconst, warning = o.warning, source_list = o.source_list, kerniva = o.kerniva;
  xdof = o.xdof, addsp = o.addsp, xauto_on = o.xauto_on, xauto_size = o.xauto_size;
  inline_functions = o.inline_functions, unrolling = o.unrolling, scheduling = o.scheduling, eopt = o.eopt;
  lib = o.lib, stack_info = o.stack_info, b = o.b, varorder = o.varorder, fconst = o.fconst;
  nointlib = o.nointlib, novolatile = o.novolatile, schar = o.schar;
  no_auto_instantiation = o.no_auto_instantiation, old_for_init = o.old_for_init;
  alternative_tokens = o.alternative_tokens, extra = o.extra, file_kind = o.file_kind;
  uses_common = o.uses_common;
  j_choice = o.j_choice, t_choice = o.t_choice, align_choice = o.align_choice, arg_choice = o.arg_choice;
  alias_choice = o.alias_choice, bit_choice = o.bit_choice, gs_choice = o.gs_choice, ne_choice = o.ne_choice;
  pred_choice = o.pred_choice, swpl_choice = o.swpl_choice, sched_choice = o.sched_choice;
  abi_ = keep;
  return *this;
}

CTolOptCpl::~CTolOptCpl() = default;

std::string CTolOptCpl::GetItemName(int id) const {
  return id >= 0 && id < kItemCount && kTable[id].name ? kTable[id].name : "";
}

void CTolOptCpl::SetWarningLevel(int level) { warning = level >= 0 && level <= 8 ? std::to_string(level) : ""; }

int CTolOptCpl::GetWarningLevel() const { return warning.empty() ? -1 : std::atoi(warning.c_str()); }

int CTolOptCpl::GetOptLevel() const {
  if (opt_level.empty()) return 0;
  const int v = std::atoi(opt_level.c_str());
  return v > 6 || v < 0 ? 0 : v;
}

int CTolOptCpl::GetSpeedSize() const { return speed_size == "SPEED" ? 1 : speed_size == "SIZE" ? 2 : 0; }

int CTolOptCpl::GetAddressModeCode() const {
  if (address_modes.empty()) return -1;
  static const char* const k[] = {"SHORTADDRESS", "SHORTADDRESS=CODE", "SHORTADDRESS=DATA", "LONGADDRESS"};
  for (int i = 0; i < 4; ++i)
    if (address_modes[0] == k[i]) return i;
  return -1;
}

void CTolOptCpl::SetAddressModeCode(int code) {
  switch (code) {
    case 0: address_modes = {"SHORTADDRESS"}; break;
    case 1: address_modes = {"SHORTADDRESS=CODE", "LONGADDRESS=DATA"}; break;
    case 2: address_modes = {"SHORTADDRESS=DATA", "LONGADDRESS=CODE"}; break;
    case 3: address_modes = {"LONGADDRESS"}; break;
    default: address_modes.clear(); break;
  }
}

void CTolOptCpl::SetXautoSize(const std::string& text) {
  uint32_t v = 0;
  xauto_size = TextToValue(v, text, 10) && v < 128 ? std::to_string(v) : "30";
}

std::string CTolOptCpl::GetInlineText() const {
  std::string s;
  for (size_t i = 0; i < inline_functions.size(); ++i) {
    if (i) s += ',';
    s += inline_functions[i];
  }
  return s;
}

// Number of words a choice item offers under the object's flags; 0 when
// the item is not available.
int CTolOptCpl::choice_range(int id) const {
  switch (id) {
    case 31: return flag[16] ? 2 : flag[50] ? 3 : 0;
    case 33: return flag[22] ? 2 : 0;
    case 34: return flag[49] ? 2 : 0;
    case 44: return flag[29] ? 2 : flag[39] ? 3 : 0;
    case 46: return flag[33] ? 2 : 0;
    case 52: return flag[17] ? 2 : 0;
    case 63: return flag[36] ? 4 : 0;
    case 71: return flag[45] ? 2 : 0;
    case 72: return flag[46] ? 3 : 0;
    case 73: return flag[47] ? 2 : 0;
    case 74: return flag[48] ? 2 : 0;
    default: return 0;
  }
}

int CTolOptCpl::choice_by_word(int id, const char* word) const {
  return word ? choice_by_word(id, std::string_view(word)) : 0;
}

int CTolOptCpl::choice_by_word(int id, std::string_view word) const {
  const int n = choice_range(id);
  const char* const* words = id == 34 ? kSchedIndex : (id == 44 && flag[29]) ? kJ2 : kTable[id].words;
  for (int i = 0; i < n; ++i)
    if (EqualNoCase(word_at(words, i), word)) return i;
  return 0;
}

void CTolOptCpl::SetAlignChoice(int index) {
  const int n = choice_range(31);
  align_choice = index >= 0 && index < n ? index : 0;
}

void CTolOptCpl::SetJChoice(int index) {
  const int n = choice_range(44);
  j_choice = index >= 0 && index < n ? index : 0;
}

int CTolOptCpl::SetItem(int id, intptr_t value, int index, int) {
  const int v = static_cast<int>(value);
  auto choice = [&](int& target, int item) {
    const int n = choice_range(item);
    if (index == 0)
      target = v >= 0 && v < n ? v : 0;
    else
      target = choice_by_word(item, reinterpret_cast<const char*>(value));
  };
  auto two = [&](std::string& target, const char* on, const char* off) { target = v ? on : off; };
  auto list_item = [&](std::vector<std::string>& list, bool pair) {
    if (index == -1) {
      list.resize(v > 0 ? static_cast<size_t>(v) : 0);
    } else if (index == -2) {
      list = list_of(value) ? *list_of(value) : std::vector<std::string>();
    } else if (index >= 0) {
      if (static_cast<size_t>(index) >= list.size()) list.resize(static_cast<size_t>(index) + 1);
      if (pair) {
        const auto* p = reinterpret_cast<const DefinePair*>(value);
        std::string e = p && p->name ? p->name : "";
        if (p && p->value && *p->value) e += std::string("=") + p->value;
        list[static_cast<size_t>(index)] = e;
      } else {
        list[static_cast<size_t>(index)] = text_of(value);
      }
    }
  };
  switch (id) {
    case -1: extra = text_of(value); return 1;
    case 7: if (!flag[15]) return 0; xdof = v; return 1;
    case 13: if (!flag[13]) return 0; source_list = v ? "LIST" : ""; return 1;
    case 14: if (!flag[26]) return 0; stack_info = v ? "STACK" : ""; return 1;
    case 15: if (!flag[2]) return 0; verbose = v; return 1;
    case 16: if (!flag[11] && !flag[12]) return 0; SetWarningLevel(v); return 1;
    case 18: if (!flag[3]) return 0; list_item(defines, true); return 1;
    case 20:
      if (!flag[5]) return 0;
      if (index == -1) includes.set_count(v);
      else if (index == -2) includes.set_list(list_of(value) ? *list_of(value) : std::vector<std::string>());
      else if (index >= 0) includes.set_at(index, text_of(value));
      return 1;
    case 21: if (!flag[4]) return 0; list_item(undefines, false); return 1;
    case 30: if (!flag[18]) return 0; two(addsp, "ADDSP", "NOADDSP"); return 1;
    case 31: if (!flag[16] && !flag[50]) return 0; choice(align_choice, 31); return 1;
    case 32: if (!flag[24]) return 0; two(eopt, "EOPT", "NOEOPT"); return 1;
    case 33: if (!flag[22]) return 0; choice(alias_choice, 33); return 1;
    case 34: if (!flag[23]) return 0; choice(sched_choice, 34); return 1;
    case 35: if (!flag[21]) return 0; two(unrolling, "UNROLL", "NOUNROLL"); return 1;
    case 36: if (!flag[32]) return 0; novolatile = v ? "NOVOLATILE" : ""; return 1;
    case 37: if (!flag[6]) return 0; speed_size = v == 1 ? "SPEED" : v == 2 ? "SIZE" : ""; return 1;
    case 38:
      if (!flag[7]) return 0;
      if (v >= 0 && v <= 4) {
        opt_level = std::to_string(v);
        speed_size.clear();
      } else if (v == 5) {
        opt_level = "4", speed_size = "SPEED";
      } else if (v == 6) {
        opt_level = "3", speed_size = "SIZE";
      } else {
        opt_level = "0";
      }
      return 1;
    case 39:
      if (!flag[20]) return 0;
      if (index == 0) {
        inline_functions.clear();
        SplitTokens(text_of(value), ",", inline_functions);
      } else {
        inline_functions = list_of(value) ? *list_of(value) : std::vector<std::string>();
      }
      return 1;
    case 40:
      if (!flag[19]) return 0;
      if (index == 0) SetXautoSize(text_of(value));
      else xauto_on = v;
      return 1;
    case 41: if (!flag[25]) return 0; two(lib, "LIB", "NOLIB"); return 1;
    case 42: if (!flag[31]) return 0; nointlib = v ? "NOINTLIB" : ""; return 1;
    case 43: if (!flag[14]) return 0; kerniva = v ? "KERNIVA" : ""; return 1;
    case 44: if (!flag[29] && !flag[39]) return 0; choice(j_choice, 44); return 1;
    case 45: if (!flag[30]) return 0; fconst = v ? "FCONST" : ""; return 1;
    case 46: if (!flag[33]) return 0; choice(bit_choice, 46); return 1;
    case 47: if (!flag[34]) return 0; schar = v ? "SCHAR" : ""; return 1;
    case 50: if (!flag[1]) return 0; debug = v; return 1;
    case 52: if (!flag[17]) return 0; choice(arg_choice, 52); return 1;
    case 53:
      if (!flag[8]) return 0;
      if (index == 0) SetAddressModeCode(v);
      else if (list_of(value)) address_modes = *list_of(value);
      return 1;
    case 54:
      if (!flag[9]) return 0;
      if (v >= 0 && v <= 3) model = word_at(kModel, v);
      return 1;
    case 55: if (!flag[10]) return 0; ramconst = v; return 1;
    case 59: if (!flag[27]) return 0; b = v; return 1;
    case 60: if (!flag[28]) return 0; varorder = v ? "normal" : ""; return 1;
    case 62: if (!flag[35]) return 0; no_auto_instantiation = v; return 1;
    case 63: if (!flag[36]) return 0; choice(t_choice, 63); return 1;
    case 64: if (!flag[37]) return 0; old_for_init = v == 0 ? 1 : 0; return 1;
    case 65: if (!flag[37]) return 0; old_for_init = v; return 1;
    case 66: if (!flag[38]) return 0; alternative_tokens = v; return 1;
    case 67: if (!flag[38]) return 0; alternative_tokens = v == 0 ? 1 : 0; return 1;
    case 71: if (!flag[45]) return 0; choice(gs_choice, 71); return 1;
    case 72: if (!flag[46]) return 0; choice(ne_choice, 72); return 1;
    case 73: if (!flag[47]) return 0; choice(pred_choice, 73); return 1;
    case 74: if (!flag[48]) return 0; choice(swpl_choice, 74); return 1;
    default: break;
  }
  if (id >= 0 && id < 75) return 1;  // the items without storage
  return 0;
}

void CTolOptCpl::derive_presets(bool explicit_level) {
  const int level = GetOptLevel();
  auto set4 = [&](bool e, bool u, bool l, bool s, bool touch_sched) {
    eopt = e ? "EOPT" : "NOEOPT";
    unrolling = u ? "UNROLL" : "NOUNROLL";
    lib = l ? "LIB" : "NOLIB";
    if (touch_sched) scheduling = s ? "SCHEDULE" : "NOSCHEDULE";
  };
  if (speed_size == "SPEED") {
    set4(true, true, true, true, level != 0);
    if (level != 4) {
      // An explicit -O level stays; without one the preset's applies.
      if (!explicit_level) opt_level = "4";
      eopt = "NOEOPT";
      lib = "NOLIB";
    }
  } else if (speed_size == "SIZE") {
    set4(true, false, false, true, level != 0);
    if (level != 3 && !explicit_level) opt_level = "3";
  } else {
    switch (level) {
      case 1: set4(false, false, false, true, true); break;
      case 2:
      case 3: set4(false, true, false, true, true); break;
      case 4: set4(true, true, true, true, true); break;
      default: set4(false, false, false, false, true); break;
    }
  }
}

void CTolOptCpl::TakeItems(OptionParser& p) {
  using optutil::take;
  std::string_view v;
  xdof = take(p, 7);
  optutil::take_list(p, 18, defines);
  optutil::take_list(p, 21, undefines);
  if (take(p, 20, v)) includes.set_tabbed(v);
  else includes.clear();
  const bool explicit_level = take(p, 38, &opt_level) && !opt_level.empty();
  take(p, 37, &speed_size);
  optutil::take_list(p, 53, address_modes);
  b = take(p, 59);
  varorder = take(p, 60) ? "normal" : "";
  take(p, 54, &model);
  ramconst = take(p, 55);
  if (take(p, 16, v)) SetWarningLevel(leading_number(v));
  else warning.clear();
  take(p, 13, &source_list);
  take(p, 43, &kerniva);
  debug = take(p, 50);
  verbose = take(p, 15);
  inline_functions.clear();
  // The values of every -x, each split at its commas.
  if (take(p, 39, v)) SplitTokens(v, "\t,", inline_functions);
  if (take(p, 40, v)) {
    xauto_on = 1;
    SetXautoSize(std::string(v));
  } else {
    xauto_on = 0;
    SetXautoSize("");
  }
  auto choice = [&](int& target, int id) {
    std::string_view w;
    target = take(p, id, w) ? choice_by_word(id, w) : 0;
  };
  choice(align_choice, 31);
  choice(arg_choice, 52);
  take(p, 30, &addsp);
  take(p, 35, &unrolling);
  choice(alias_choice, 33);
  {
    std::string_view w;
    const bool present = p.GetState(34, w) == 0;
    scheduling = present ? w : "";
    sched_choice = present ? choice_by_word(34, w) : 0;
    p.ClearEntry(34);
  }
  take(p, 32, &eopt);
  take(p, 41, &lib);
  choice(swpl_choice, 74);
  choice(gs_choice, 71);
  choice(ne_choice, 72);
  choice(pred_choice, 73);
  if (unrolling.empty()) derive_presets(explicit_level);
  stack_info = take(p, 14) ? "STACK" : "";
  choice(j_choice, 44);
  take(p, 45, &fconst);
  take(p, 42, &nointlib);
  take(p, 36, &novolatile);
  take(p, 47, &schar);
  choice(bit_choice, 46);
  no_auto_instantiation = take(p, 62);
  choice(t_choice, 63);
  old_for_init = take(p, 65) ? 1 : 0;
  if (take(p, 64)) old_for_init = 0;
  alternative_tokens = take(p, 66) ? 1 : 0;
  if (take(p, 67)) alternative_tokens = 0;
  take(p, 77);
}

int CTolOptCpl::LoadOptionText(std::string& text, std::string& extra_text, int common, int kind,
                               const int32_t* abi) {
  uses_common = common;
  file_kind = kind;
  abi_ = abi;
  return LoadTextOrDefault(text, extra_text, extra, 0, true);
}

void CTolOptCpl::write_opt_group(std::string& out, bool option_file) {
  if (flag[19] && xauto_on) line(out, "xauto", xauto_size);
  if (flag[20] && !inline_functions.empty()) line(out, "x", GetInlineText());
  if (flag[24] && !eopt.empty()) line(out, "K", eopt);
  if (flag[25] && !lib.empty()) line(out, "K", lib);
  if (flag[22] && alias_choice) line(out, "K", "NOALIAS");
  if (flag[21] && !unrolling.empty()) line(out, "K", unrolling);
  if (flag[49] && sched_choice) line(out, "K", "NOSCHEDULE");
  if (flag[45] && gs_choice && (!option_file || sched_choice == 0)) line(out, "K", "GS");
  if (flag[48] && swpl_choice && (!option_file || unrolling == "UNROLL")) line(out, "K", "NOSWPL");
  if (flag[46] && ne_choice) line(out, "K", word_at(kNe, ne_choice));
  if (flag[47] && pred_choice) line(out, "K", "PREDICATE");
}

std::string CTolOptCpl::GetOptionText(int stored, int, int full) {
  std::string out;
  out.reserve(512);  // one allocation for the usual text
  const bool no_cpp = host().manager_mode(kModeNoCppOption) != 0;
  // Group A.
  if (flag[1] && debug) line(out, "g");
  if (flag[2] && verbose) line(out, "V");
  if (flag[29] && j_choice) line(out, "J", word_at(kJ2, j_choice));
  if (flag[39] && j_choice) line(out, "J", word_at(kJ, j_choice));
  if (flag[30] && eq_nocase(fconst, "FCONST")) line(out, "K", "FCONST");
  if (flag[31] && eq_nocase(nointlib, "NOINTLIB")) line(out, "K", "NOINTLIB");
  if (flag[32] && eq_nocase(novolatile, "NOVOLATILE")) line(out, "K", "NOVOLATILE");
  if (flag[34] && eq_nocase(schar, "SCHAR")) line(out, "K", "SCHAR");
  if (flag[33] && bit_choice) line(out, "K", "SBIT");
  if ((flag[11] || flag[12]) && !warning.empty()) line(out, "w", warning);
  if (flag[13] && !source_list.empty()) line(out, "INF", source_list);
  AppendSymbolLines(out, flag);
  if (flag[7] && !opt_level.empty()) line(out, "O", opt_level);
  if (flag[6] && !speed_size.empty()) line(out, "K", speed_size);
  if (flag[8])
    for (const auto& m : address_modes) line(out, "K", m);
  if (flag[9] && !model.empty()) line(out, "model", model);
  if (flag[10] && ramconst) line(out, "ramconst");
  if (flag[14] && !kerniva.empty()) line(out, "K", kerniva);
  if (flag[27] && b) line(out, "B");
  if (flag[28] && eq_nocase(varorder, "normal")) line(out, "varorder", "normal");
  if (flag[18] && !addsp.empty()) line(out, "K", addsp);
  if (flag[23] && !scheduling.empty()) line(out, "K", scheduling);
  if (flag[16] || flag[50]) line(out, "K", word_at(kAlign, align_choice));
  if (flag[17]) line(out, "K", word_at(kArg, arg_choice));
  if (flag[36] && t_choice) line(out, "t", word_at(kT, t_choice));
  if (flag[35] && no_auto_instantiation && !no_cpp) line(out, "-no_auto_instantiation");
  if (flag[37] && old_for_init && !no_cpp) line(out, "-old_for_init");
  if (flag[38] && alternative_tokens && !no_cpp) line(out, "-alternative_tokens");
  // Group B: the stored form.
  if (stored) {
    if (flag[15] && xdof) line(out, "Xdof");
    if (flag[26] && eq_nocase(stack_info, "STACK")) line(out, "INF", "STACK");
    write_opt_group(out, false);
  }
  // Group C: the option file.
  if (!stored || full) {
    if (flag[7] && !opt_level.empty() && !eq_nocase(opt_level, "0")) write_opt_group(out, true);
    line(out, "c");
    if (flag[44] && abi_ && *abi_ == 1) line(out, "rp");
    line(out, "cwno");
    line(out, "cpu", "%(MCU)");
    if (full) {
      if (flag[15] && xdof) line(out, "Xdof");
      if (flag[26] && eq_nocase(stack_info, "STACK")) line(out, "INF", "STACK");
    }
    if (!extra.empty()) out += extra + "\r\n";
  }
  return out;
}

std::string CTolOptCpl::BuildDependencyOptionText() {
  std::string out;
  line(out, "H");
  AppendSymbolLines(out, flag);
  if (flag[27] && b) line(out, "B");
  line(out, "cwno");
  line(out, "cpu", "%(MCU)");
  if (!extra.empty()) out += extra + "\r\n";
  return out;
}

namespace {
// The source-kind prefix of item 69 (or the blank that stands for it).
const char* source_kind_text(const CTolOptCpl& o) {
  if (host().manager_mode(kModeNoCppOption) != 0 || !o.flag[41]) return " ";
  if (o.file_kind == 14) return " -@Zp,";
  if (o.file_kind == 1) return " -@Zc,";
  return " ";
}
}  // namespace

int CTolOptCpl::GetCommandLine(const std::string& source, const std::string& option_file,
                               const std::string& cpu_file, char* buffer, const std::string& add_in, int size) {
  using optutil::append_quoted;
  std::string cmd = optutil::command_start(0, -1, add_in.size() + option_file.size() + source.size() + cpu_file.size());
  optutil::append_option_file(cmd, add_in, option_file);
  if (flag[15] && xdof) cmd += " -Xdof";
  char t[260];
  if (GetOutputFileTemplate(t, sizeof t, 2, uses_common)) append_quoted(cmd, " -o ", t);
  if (host().manager_mode(kModeNoCppOption) == 0 && flag[40] && GetListFileTemplate(t, sizeof t, 2))
    append_quoted(cmd, " -@INFasm ", t);
  append_quoted(cmd, source_kind_text(*this), source);
  if (flag[26] && eq_nocase(stack_info, "STACK") && GetListFileTemplate(t, sizeof t, 1))
    append_quoted(cmd, " -INF STACK=", t);
  if (flag[42]) {
    GetTpiFileTemplate(t, sizeof t);
    append_quoted(cmd, " -@Hf ", t);
  }
  if (flag[43] && optutil::cif_wanted(cpu_file)) append_quoted(cmd, " -cif ", cpu_file);
  return optutil::put(cmd, buffer, size);
}

int CTolOptCpl::BuildCommandLine(const std::string& source, const std::string& option_file,
                                 const std::string& cpu_file, std::string& command, std::string& add_in) {
  using optutil::append_quoted;
  command = optutil::exe(0);
  add_in = host().update_build_info(0, source);
  optutil::append_option_file(command, add_in, option_file);
  if (flag[15] && xdof) command += " -Xdof";
  char t[260];
  if (GetOutputFileTemplate(t, sizeof t, 2, uses_common)) append_quoted(command, " -o ", t);
  append_quoted(command, " ", source);
  if (flag[26] && eq_nocase(stack_info, "STACK") && GetListFileTemplate(t, sizeof t, 1))
    append_quoted(command, " -INF STACK=", t);
  if (flag[43] && optutil::cif_wanted(cpu_file)) append_quoted(command, " -cif ", cpu_file);
  return 1;
}

int CTolOptCpl::GetDependencyCommandLine(const std::string& source, const std::string& dep_option_file,
                                         const std::string& output_file, const std::string& cpu_file,
                                         char* buffer, int size) {
  using optutil::append_quoted;
  if (!buffer) return 0;
  std::string cmd = optutil::exe(0);
  append_quoted(cmd, " -f ", dep_option_file);
  if (flag[15] && xdof) cmd += " -Xdof";
  append_quoted(cmd, source_kind_text(*this), source);
  if (flag[43] && optutil::cif_wanted(cpu_file)) append_quoted(cmd, " -cif ", cpu_file);
  if (!CanWriteFile(output_file)) {
    host().message_box(msg::kFileCannotCreate, "", output_file, false, kMbOk);
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return optutil::put(cmd, buffer, size);
}

int CTolOptCpl::GetOutputFileTemplate(char* buffer, int size, int kind, int common) {
  if (kind == 2) return optutil::put("%(OBJPATH)\\%(OUTNAME).obj", buffer, size);
  if (kind == 4)
    return optutil::put(common ? "%(OPTPATH)\\%(PRJFILE[NAME]).opc" : "%(OPTPATH)\\%(OUTNAME).opp", buffer, size);
  return optutil::put({}, buffer, size);
}

int CTolOptCpl::GetListFileTemplate(char* buffer, int size, int kind) {
  static const char* const k[] = {"%(LSTPATH)\\%(OUTNAME).lst", "%(OBJPATH)\\%(OUTNAME).stk",
                                  "%(LSTPATH)\\%(OUTNAME).asm"};
  return optutil::put(kind >= 0 && kind <= 2 ? k[kind] : "", buffer, size);
}

int CTolOptCpl::GetTpiFileTemplate(char* buffer, int size) {
  return optutil::put("%(OPTPATH)\\%(OUTNAME).tpi", buffer, size);
}

int CTolOptCpl::GetInfoFileTemplate(char* buffer, int size) {
  return optutil::put("%(OPTPATH)\\%(OUTNAME).oci", buffer, size);
}

KzCplOpt::KzCplOpt() {
  static const int on[] = {1,  2,  3,  4,  5,  6,  7,  8,  12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23,
                           24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
  for (int f : on) flag[f] = 1;
}

}  // namespace kzopt
