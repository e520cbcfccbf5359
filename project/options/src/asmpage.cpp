/*
 * Carries assembler options between CTolOptAsm objects and a page that may stand for several of
 * them at once. Load copies one object, Merge folds in further ones and marks what differs, and
 * ApplyPageData writes changed items back to an object. GetPreviewText shows the page as option
 * lines. A switch above 1 or a number of -2 means there is no single value, and both the
 * write-back and the preview pass over it. Change bits are grouped, and the bit tested in
 * ApplyPageData must be the one set when the page item was edited.
 */
#include "kzopt/asmpage.h"

#include <algorithm>

#include "kzopt/paths.h"

namespace kzopt {
namespace {

// Joins the define and undefine lists into one, with state 1 for defined and 0 for undefined.
// Defines A=1 with undefines A and B give A with value 1 and state 0, then B with no value and
// state 0.
std::vector<DefineEntry> macros_of(const CTolOptAsm& o) {
  std::vector<DefineEntry> out;
  if (o.flag[3])
    for (int i = 0; i < o.GetDefineCount(); ++i) {
      DefineEntry e;
      o.GetDefine(i, e.name, e.value);
      e.state = 1;
      out.push_back(e);
    }
  if (o.flag[4])
    for (int k = 0; k < o.GetUndefineCount(); ++k) {
      const std::string& u = o.GetUndefine(k);
      auto it = std::find_if(out.begin(), out.end(), [&](const DefineEntry& e) { return e.name == u; });
      if (it != out.end()) it->state = 0;
      else out.push_back({u, "", 0});
    }
  return out;
}

}  // namespace

void CTolOptAsmPageData::Reset() {
  // Marks are dropped even if nothing is loaded; the remaining fields are reset only after a load.
  // Switches and numbers are not touched, as Load overwrites those whose flag is on.
  ClearMarks();
  if (!loaded) return;
  cpu_name.clear(), cpu_file.clear(), extra.clear(), pl.clear(), pw.clear(), tab.clear();
  dialog1 = dialog2 = 0;
  abi = -1;
  loaded = 0;
  define_changes.clear(), macros.clear(), includes.clear();
}

// Forgets what was edited but keeps the values shown, unlike Reset.
void CTolOptAsmPageData::ClearChanges() {
  ClearMarks();
  define_changes.clear();
}

void CTolOptAsmPageData::AddDefineChange(const DefineEntry& e, int32_t kind) {
  // The group and bit are the pair that ApplyPageData tests before it replays define_changes.
  RecordDefineChange(e, kind, kGroupDefines, 0x1);
}

// Options without a text get the value the page shows by default, such as warning level 2, page
// length 60 or tab width 8. Items whose flag is off keep whatever the page held before.
void CTolOptAsmPageData::Load(const CTolOptAsm& o) {
  Reset();
  loaded = 1;
  std::copy(std::begin(o.flag), std::end(o.flag), flag);
  const int* f = o.flag;
  if (f[2]) V = on(o.GetSwitchV());
  if (f[1]) g = on(o.GetSwitchG());
  if (f[22]) xdof = on(o.GetSwitchXdof());
  if (f[8]) sa = on(o.GetSwitchSa());
  if (f[9]) lf = on(o.GetListFile());
  if (f[10]) lf2 = on(o.GetListFile2());
  if (f[17]) pl_zero = on(o.GetPageLengthZero());
  if (f[21]) w = o.GetWarnLevel() < 0 ? 2 : o.GetWarnLevel();
  const std::string* texts[] = {&o.GetLinf(), &o.GetLsrc(), &o.GetLsec(), &o.GetLcros(), &o.GetLinc()};
  // Both arrays must stay in the order of flags 11 to 15, because the loop pairs them by position.
  uint8_t* vals[] = {&linf, &lsrc, &lsec, &lcros, &linc};
  for (int i = 0; i < 5; ++i)
    if (f[11 + i]) *vals[i] = on(*texts[i] == "ON");
  // An unset lexp is shown as 2, the index of OBJ.
  if (f[16]) lexp = o.GetLexp() < 0 ? 2 : o.GetLexp();
  if (f[18]) pl = NormaliseNumber(o.GetPageLength(), "60", true);
  if (f[19]) pw = NormaliseNumber(o.GetPageWidth(), "100", false);
  if (f[20]) tab = NormaliseNumber(o.GetTabWidth(), "8", false);
  if (f[6]) O = std::max(0, o.GetOLevel());
  if (f[7]) fpu = std::max(0, o.GetFpuIndex());
  macros = macros_of(o);
  if (f[5]) includes = o.includes.items();
  extra = o.extra;
}

void CTolOptAsmPageData::Merge(const CTolOptAsm& o) {
  if (!loaded) {
    Load(o);
    return;
  }
  CTolOptAsmPageData other;
  // Passing the second object through Load gives it the same defaults, so an object without a
  // warning level and one with level 2 compare as equal.
  other.Load(o);
  const int* f = o.flag;
  if (f[2]) MergeSwitch(V, other.V);
  if (f[1]) MergeSwitch(g, other.g);
  if (f[22]) MergeSwitch(xdof, other.xdof);
  if (f[8] && sa != other.sa) sa = 2;
  if (f[9]) MergeSwitch(lf, other.lf);
  if (f[10]) MergeSwitch(lf2, other.lf2);
  if (f[17]) MergeSwitch(pl_zero, other.pl_zero);
  if (f[21]) MergeNumber(w, other.w);
  uint8_t* mine[] = {&linf, &lsrc, &lsec, &lcros, &linc};
  const uint8_t theirs[] = {other.linf, other.lsrc, other.lsec, other.lcros, other.linc};
  for (int i = 0; i < 5; ++i)
    if (f[11 + i]) MergeSwitch(*mine[i], theirs[i]);
  if (f[16]) MergeNumber(lexp, other.lexp);
  if (f[18]) MergeText(pl, other.pl);
  if (f[19]) MergeText(pw, other.pw);
  if (f[20]) MergeText(tab, other.tab);
  if (f[6]) MergeNumber(O, other.O);
  if (f[7]) MergeNumber(fpu, other.fpu);
  MergeText(extra, other.extra);
  if (f[5]) MergeList(includes, other.includes, true);
  if (f[3]) MergeDefines(macros, other.macros);
}

// An item is written only if its change bit is set and, except for the extra text, the object's
// flag allows it. One edited page can therefore be applied to several objects without flattening
// their other differences.
void ApplyPageData(CTolOptAsm& o, const CTolOptAsmPageData* p) {
  if (!p || p->mask == 0) return;
  const int* f = o.flag;
  using P = CTolOptAsmPageData;
  auto bit = [&](uint32_t group, uint32_t b) { return p->Changed(group, b); };
  auto sw = [&o](void (CTolOptAsm::*set)(int), int v) {
    // A mixed switch holds 2 and falls through here, which leaves the object's own setting in
    // place.
    if (v == 0 || v == 1) (o.*set)(v);
  };
  if (bit(P::kGroupBasic, 0x1) && f[2]) sw(&CTolOptAsm::SetSwitchV, p->V);
  if (bit(P::kGroupBasic, 0x2) && f[1]) sw(&CTolOptAsm::SetSwitchG, p->g);
  if (bit(P::kGroupBasic, 0x4) && f[21] && p->w != -2) o.SetWarnLevel(p->w);
  if (bit(P::kGroupBasic, 0x8) && f[22]) sw(&CTolOptAsm::SetSwitchXdof, p->xdof);
  if (bit(P::kGroupBasic, 0x10) && f[10]) sw(&CTolOptAsm::SetListFile2, p->lf2);
  if (bit(P::kGroupBasic, 0x20)) o.extra = p->extra;
  if (bit(P::kGroupDefines, 0x1) && (f[3] || f[4])) {
    // Changes are replayed in the order they were recorded, and each sees the result of those
    // before it. Kind 1 sets or replaces a define, kind 2 removes one, and kind 3 adds one only if
    // the name is missing; other kinds are skipped.
    for (const auto& c : p->define_changes) {
      if (c.kind < 1 || c.kind > 3) continue;
      const std::string entry = c.value.empty() ? c.name : c.name + "=" + c.value;
      // Compares only the part before '=', so FOO finds both "FOO" and "FOO=1" but not "FOOBAR=1".
      auto it = std::find_if(o.defines.begin(), o.defines.end(),
                             [&](const std::string& d) { return d.substr(0, d.find('=')) == c.name; });
      if (c.kind == 1) {
        if (it != o.defines.end()) *it = entry;
        else o.defines.push_back(entry);
      } else if (c.kind == 2) {
        if (it != o.defines.end()) {
          const size_t eq = it->find('=');
          // Removal needs the same value as well as the same name: dropping FOO with value 1
          // leaves "FOO=2" alone. An entry without '=' counts as having an empty value.
          if ((eq == std::string::npos ? std::string() : it->substr(eq + 1)) == c.value) o.defines.erase(it);
        }
      } else if (it == o.defines.end()) {
        o.defines.push_back(entry);
      }
      // Undefines follow for kinds 2 and 3 only. Kind 3 with state 1 takes the name out of the
      // list and with another state adds it once; kind 2 takes it out unless state is 1.
      if (c.kind == 3 || (c.kind == 2 && c.state != 1)) {
        auto u = std::find(o.undefines.begin(), o.undefines.end(), c.name);
        if (c.kind == 3 && c.state == 1) {
          if (u != o.undefines.end()) o.undefines.erase(u);
        } else if (c.kind == 3) {
          if (u == o.undefines.end()) o.undefines.push_back(c.name);
        } else if (u != o.undefines.end()) {
          o.undefines.erase(u);
        }
      }
    }
  }
  if (bit(P::kGroupIncludes, 0x1) && f[5]) o.includes.set_list(p->includes);
  if (bit(P::kGroupList, 0x1) && f[9]) sw(&CTolOptAsm::SetListFile, p->lf);
  const uint8_t vals[] = {p->linf, p->lsrc, p->lsec, p->lcros, p->linc};
  for (int i = 0; i < 5; ++i) {
    // Bits run 0x2, 0x4, 0x8, 0x10, 0x20 for linf to linc, next to flags 11 to 15. So i = 2 is
    // lsec, with bit 0x8 and flag 13.
    if (!bit(P::kGroupList, 0x2u << i) || !f[11 + i] || vals[i] >= 2) continue;
    const std::string v = vals[i] ? "ON" : "OFF";
    switch (i) {
      case 0: o.SetLinf(v); break;
      case 1: o.SetLsrc(v); break;
      case 2: o.SetLsec(v); break;
      case 3: o.SetLcros(v); break;
      default: o.SetLinc(v); break;
    }
  }
  if (bit(P::kGroupList, 0x40) && f[17] && p->pl_zero < 2) {
    o.SetPageLengthZero(p->pl_zero);
    // With the zero length switched off and no length on the page, the object's own text is passed
    // through NormaliseNumber with the same arguments Load uses.
    if (o.GetPageLengthZero() == 0 && p->pl.empty())
      o.SetPageLength(CTolOptPageData::NormaliseNumber(o.GetPageLength(), "60", true));
  }
  if (bit(P::kGroupList, 0x80) && f[16] && p->lexp != -2) o.SetLexp(p->lexp);
  // Has to come after the zero length step, so that a length edited on the page replaces the one
  // set there.
  if (bit(P::kGroupList, 0x100) && f[18]) o.SetPageLength(p->pl);
  if (bit(P::kGroupList, 0x200) && f[19]) o.SetPageWidth(p->pw);
  if (bit(P::kGroupList, 0x400) && f[20]) o.SetTabWidth(p->tab);
  if (bit(P::kGroupCode, 0x1) && f[8]) sw(&CTolOptAsm::SetSwitchSa, p->sa);
  if (bit(P::kGroupCode, 0x2) && f[6] && p->O != -2) o.SetOLevel(p->O);
  if (bit(P::kGroupCode, 0x4) && f[7] && p->fpu != -2) o.SetFpuIndex(p->fpu);
}

std::string CTolOptAsmPageData::GetPreviewText() const {
  if (!loaded) return {};
  std::string out;
  auto line = [&](const std::string& s) { out += s + "\r\n"; };
  if (flag[1] && g == 1) line("-g");
  if (flag[2] && V == 1) line("-V");
  // Level -1 is shown as 2, the same default Load uses.
  if (flag[21] && w != -2) line("-w " + std::to_string(w == -1 ? 2 : w));
  if (flag[3])
    for (const auto& e : macros) {
      if (e.state > 1) continue;
      line("-D " + (e.value.empty() ? e.name : e.name + "=" + e.value));
      if (e.state == 0 && flag[4]) line("-U " + e.name);
    }
  if (flag[5])
    for (const auto& i : includes) line("-I \"" + i + "\"");
  if (flag[6] && O != -2) line("-O " + std::to_string(O));
  // The page holds the index, one above the option's number: 2 prints "-FPU 1", and 0 prints
  // nothing.
  if (flag[7] && fpu != -2 && fpu != 0) line("-FPU " + std::to_string(fpu - 1));
  if (flag[8] && sa == 1) line("-sa");
  const char* names[] = {"linf", "lsrc", "lsec", "lcros", "linc"};
  const uint8_t vals[] = {linf, lsrc, lsec, lcros, linc};
  for (int i = 0; i < 5; ++i)
    if (flag[11 + i] && vals[i] < 2) line(std::string("-") + names[i] + (vals[i] ? " ON" : " OFF"));
  if (flag[16] && lexp != -2) line(lexp == 1 ? "-lexp ON" : lexp == 0 ? "-lexp OFF" : "-lexp OBJ");
  if (flag[17] || flag[18]) {
    if (pl_zero == 1) line("-pl 0");
    else if (pl_zero == 0 && !pl.empty()) line("-pl " + pl);
  }
  if (flag[19] && !pw.empty()) line("-pw " + pw);
  if (flag[20] && !tab.empty()) line("-tab " + tab);
  if (flag[25] && abi == 1) line("-rp");
  // lf2 counts only while flag[9] is off, the same precedence rule_list applies to the command.
  if ((flag[9] && lf == 1) || (!flag[9] && flag[10] && lf2 == 1)) line("-lf");
  if (xdof == 1) line("-Xdof");
  line("-cwno");
  if (!cpu_name.empty()) line("-cpu " + cpu_name);
  if (flag[24] == 1 && !cpu_file.empty() && optutil::cif_wanted(cpu_file)) line("-cif \"" + cpu_file + "\"");
  if (!extra.empty()) line(extra);
  return out;
}

}  // namespace kzopt
