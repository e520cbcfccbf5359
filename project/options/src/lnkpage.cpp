#include "kzopt/lnkpage.h"

#include <algorithm>
#include <functional>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::qline;

LnkSectionList list_of(const std::vector<SectionGroup>& groups) {
  LnkSectionList l;
  for (const auto& g : groups) {
    l.names.push_back(g.name);
    l.kinds.push_back(g.kind);
    l.aligns.push_back(g.align);
  }
  return l;
}

// The groups of a list as a section line's head: name[/kind][/alignment]
// joined with "+".
std::string groups_text(const LnkSectionList& l) {
  std::string t;
  for (size_t i = 0; i < l.names.size(); ++i) {
    if (i) t += '+';
    t += l.names[i];
    if (i < l.kinds.size() && !l.kinds[i].empty()) t += "/" + l.kinds[i];
    if (i < l.aligns.size() && !l.aligns[i].empty()) t += "/" + l.aligns[i];
  }
  return t;
}

bool area_of(const CTolOptLnk& o, int i, LnkAreaRecord& r) {
  LinkerArea a;
  if (!o.GetArea(i, a)) return false;
  // A name or address that cannot be read stays in the list marked, so that
  // the page asks for it to be mended instead of losing the area.
  using D = CTolOptLnkPageData;
  if (!D::NormaliseAddress(a.start, r.start)) r.start = D::kNoAddress;
  if (!D::NormaliseAddress(a.end, r.end)) r.end = D::kNoAddress;
  r.name = a.name.empty() ? D::kNoAddress : a.name;
  r.is_rom = static_cast<uint8_t>(a.is_rom);
  r.sections = {};
  return true;
}

std::string area_text(const LnkAreaRecord& a, bool& ok) {
  std::string s, e;
  ok = FormatOptionValue(a.start, s, -1, 16) && FormatOptionValue(a.end, e, -1, 16);
  if (!ok) s = e = CTolOptLnkPageData::kNoAddress;
  return a.name + "=" + s + "/" + e;
}

// A list of the options through its accessors.
std::vector<std::string> entries_of(int count, const std::function<int(int, std::string*)>& get) {
  std::vector<std::string> l(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) get(i, &l[static_cast<size_t>(i)]);
  return l;
}
std::vector<std::string> alsf_of(const CTolOptLnk& o) {
  return entries_of(o.GetAlsfCount(), [&](int i, std::string* p) { return o.GetAlsf(i, p); });
}
std::vector<std::string> alrf_of(const CTolOptLnk& o) {
  return entries_of(o.GetAlrfCount(), [&](int i, std::string* p) { return o.GetAlrf(i, p); });
}
std::vector<std::string> lib_paths_of(const CTolOptLnk& o) {
  return entries_of(o.GetLibPathCount(), [&](int i, std::string* p) { return o.GetLibPath(i, p); });
}

bool has_list_file(const std::vector<std::string>& list, const std::string& member) {
  for (const auto& f : list)
    if (EqualNoCase(SplitPathParts(f, kPartName), member)) return true;
  return false;
}

}  // namespace

bool CTolOptLnkPageData::NormaliseAddress(const std::string& text, std::string& out) {
  std::string t;
  if (!RadixConvertText(text, t, 4096, 16, 16)) return false;
  const size_t digits = (KzFamily::kAddressBits + 3) / 4;
  out = t.size() > digits ? t.substr(t.size() - digits) : t;
  return true;
}

bool CTolOptLnkPageData::IsSameSection(const std::string& group_text, const SectionGroup& group) {
  return SectionTextNames(group_text, group);
}

void CTolOptLnkPageData::Reset(int reset_members) {
  ClearMarks();
  if (!loaded) return;
  cpu_name.clear(), cpu_file.clear(), load_module.clear(), list_dir.clear();
  project_type = abi = -1;
  list_files.clear(), library_files.clear(), object_files.clear();
  dialog = 0;
  if (reset_members) members_.clear();
  loaded = 0;
  entry.clear(), extra.clear(), pl.clear(), pw.clear();
  areas.clear(), sections.clear(), symbols.clear(), define_changes.clear(), list_file_changes.clear();
  banks.clear(), lib_paths.clear();
}

void CTolOptLnkPageData::ClearChanges() {
  ClearMarks();
  define_changes.clear();
  list_file_changes.clear();
}

void CTolOptLnkPageData::AddDefineChange(const DefineEntry& e, int32_t kind) {
  RecordDefineChange(e, kind, kGroupDefines, 0x1);
}

void CTolOptLnkPageData::AddListFileChange(const std::string& file, uint32_t flags) {
  list_file_changes.push_back({file, flags});
  MarkChange(kGroupListFiles, 0xC);
}

void CTolOptLnkPageData::SetMemberFlags(const std::string& member, uint16_t flags) {
  for (auto& [name, f] : members_)
    if (name == member) {
      f = flags;
      return;
    }
  members_.emplace_back(member, flags);
}

uint16_t CTolOptLnkPageData::GetMemberFlags(const std::string& member) const {
  for (const auto& [name, f] : members_)
    if (name == member) return f;
  return 0;
}

template <class F>
void CTolOptLnkPageData::list_switches(const CTolOptLnk& o, F f) {
  uint8_t* mine[] = {&mmi, &xlf, &slf, &mlf, &dt, &pl_zero};
  const int theirs[] = {o.GetSwitchMmi(), o.GetSwitchXlf(), o.GetSwitchSlf(),
                        o.GetSwitchMlf(), o.GetSwitchDt(),  o.GetPageLengthZero()};
  for (int i = 0; i < 6; ++i)
    if (flag[12 + i]) f(*mine[i], theirs[i]);
}

void CTolOptLnkPageData::Load(const CTolOptLnk& o) {
  Reset(0);
  loaded = 1;
  std::copy(std::begin(o.flag), std::end(o.flag), flag);
  const int* f = o.flag;
  if (f[2]) V = on(o.GetSwitchV());
  if (f[1]) g = on(o.GetSwitchG());
  if (f[23]) entry = o.GetEntry();
  if (f[24]) w = o.GetWarnLevel() < 0 ? 1 : o.GetWarnLevel();
  if (f[25]) xdof = on(o.GetSwitchXdof());
  if (f[27]) check_locate = on(o.GetCheckLocate());
  if (f[28]) check_rora = on(o.GetCheckRora());
  if (f[3]) auto_locate = std::max(0, o.GetAutoLocate());
  if (f[4] || f[5])
    for (int i = 0; i < o.GetAreaCount(); ++i) {
      LnkAreaRecord r;
      if (area_of(o, i, r)) areas.push_back(r);
    }
  if (f[6])
    for (int i = 0; i < o.GetSectionCount(); ++i) {
      std::string address;
      std::vector<SectionGroup> groups;
      o.GetSection(i, address, groups);
      if (address.empty()) address = kNoAddress;
      auto a = std::find_if(areas.begin(), areas.end(), [&](const LnkAreaRecord& r) { return r.name == address; });
      if (a != areas.end()) a->sections = list_of(groups);
      else sections.push_back({address, list_of(groups)});
    }
  if (f[7]) section_kinds = o.section_kinds;
  if (f[9]) {
    banks.assign(32, 0);
    for (int b = 0; b < 32; ++b) banks[static_cast<size_t>(b)] = on(o.IsRegisterBankUsed(b));
  }
  if (f[10])
    for (int i = 0; i < o.GetDefineCount(); ++i) {
      DefineEntry e;
      o.GetDefine(i, e.name, e.value);
      symbols.push_back(e);
    }
  if (f[11]) map_list = on(o.GetMapList());
  list_switches(o, [](uint8_t& mine, int theirs) { mine = on(theirs); });
  if (f[18]) pl = NormaliseNumber(o.GetPageLength(), "60", true);
  if (f[19]) pw = NormaliseNumber(o.GetPageWidth(), "132", false);
  if (f[20]) {
    list_output = on(o.GetListOutputSwitch());
    na = o.GetNaSelector();
    // Member names match list files ignoring case, as in Merge.
    const std::vector<std::string> alsf = alsf_of(o), alrf = alrf_of(o);
    for (auto& [name, mf] : members_) {
      if (has_list_file(alsf, name)) mf |= kHasAlsf;
      if (has_list_file(alrf, name)) mf |= kHasAlrf;
    }
  }
  if (f[21]) nd = on(o.GetSwitchNd());
  if (f[22]) lib_paths = lib_paths_of(o);
  if (f[29]) nci = on(o.GetSwitchNci());
  extra = o.extra;
}

void CTolOptLnkPageData::Merge(const CTolOptLnk& o) {
  if (!loaded) {
    Load(o);
    return;
  }
  const int* f = flag;
  if (f[2]) MergeSwitch(V, on(o.GetSwitchV()));
  if (f[1]) MergeSwitch(g, on(o.GetSwitchG()));
  if (f[23]) MergeText(entry, o.GetEntry());
  if (f[24]) MergeNumber(w, o.GetWarnLevel() < 0 ? 1 : o.GetWarnLevel());
  if (f[25]) MergeSwitch(xdof, on(o.GetSwitchXdof()));
  if (f[27]) MergeSwitch(check_locate, on(o.GetCheckLocate()));
  if (f[28]) MergeSwitch(check_rora, on(o.GetCheckRora()));
  if (f[3]) MergeNumber(auto_locate, std::max(0, o.GetAutoLocate()));
  MergeText(extra, o.extra);
  if (f[4] || f[5]) {
    bool same = o.GetAreaCount() == static_cast<int>(areas.size());
    for (int i = 0; same && i < o.GetAreaCount(); ++i) {
      LnkAreaRecord r;
      const LnkAreaRecord& mine = areas[static_cast<size_t>(i)];
      same = area_of(o, i, r) && r.name == mine.name && r.start == mine.start && r.end == mine.end &&
             r.is_rom == mine.is_rom;
    }
    if (!same) areas.clear();
  }
  if (f[6]) {
    // The object's lines at an area: the last one counts, as in Load.
    std::vector<int> seen(areas.size(), 0);
    std::vector<LnkSectionList> at_area(areas.size());
    size_t next = 0;
    bool compare = true;
    for (int i = 0; i < o.GetSectionCount(); ++i) {
      std::string address;
      std::vector<SectionGroup> groups;
      o.GetSection(i, address, groups);
      if (address.empty()) address = kNoAddress;
      auto a = std::find_if(areas.begin(), areas.end(), [&](const LnkAreaRecord& r) { return r.name == address; });
      if (a != areas.end()) {
        const size_t k = static_cast<size_t>(a - areas.begin());
        seen[k] = 1;
        at_area[k] = list_of(groups);
        continue;
      }
      if (!compare) continue;
      if (next < sections.size() && sections[next].address == address && sections[next].sections == list_of(groups)) {
        ++next;
      } else {
        sections.clear();
        compare = false;
      }
    }
    for (size_t k = 0; k < areas.size(); ++k)
      if (!seen[k] || !(areas[k].sections == at_area[k])) areas[k].sections = {};
    if (compare && next != sections.size()) sections.clear();
  }
  if (f[7]) MergeList(section_kinds, o.section_kinds, false);
  if (f[9]) {
    banks.resize(32, 0);
    for (int b = 0; b < 32; ++b) {
      uint8_t& e = banks[static_cast<size_t>(b)];
      if (e != 2 && e != on(o.IsRegisterBankUsed(b))) e = 2;
    }
  }
  if (f[10] && !(symbols.empty() && o.GetDefineCount() == 0)) {
    std::vector<DefineEntry> theirs;
    for (int i = 0; i < o.GetDefineCount(); ++i) {
      DefineEntry e;
      o.GetDefine(i, e.name, e.value);
      theirs.push_back(e);
    }
    MergeDefines(symbols, theirs);
  }
  if (f[11]) MergeSwitch(map_list, on(o.GetMapList()));
  list_switches(o, [](uint8_t& mine, int theirs) { MergeSwitch(mine, on(theirs)); });
  if (f[18]) MergeText(pl, NormaliseNumber(o.GetPageLength(), "60", true));
  if (f[19]) MergeText(pw, NormaliseNumber(o.GetPageWidth(), "132", false));
  if (f[20]) {
    MergeSwitch(list_output, on(o.GetListOutputSwitch()));
    MergeNumber(na, o.GetNaSelector());
    const std::vector<std::string> alsf = alsf_of(o), alrf = alrf_of(o);
    for (auto& member : members_) {
      const std::string& name = member.first;
      uint16_t& mf = member.second;
      if (name.empty()) continue;
      auto merge = [&mf](bool has, uint16_t set, uint16_t mixed) {
        if (has != ((mf & set) != 0)) mf = static_cast<uint16_t>((mf & ~set) | mixed);
      };
      merge(has_list_file(alsf, name), kHasAlsf, kMixedAlsf);
      merge(has_list_file(alrf, name), kHasAlrf, kMixedAlrf);
    }
  }
  if (f[21]) MergeSwitch(nd, on(o.GetSwitchNd()));
  if (f[22]) MergeList(lib_paths, lib_paths_of(o), false);
  if (f[29]) MergeSwitch(nci, on(o.GetSwitchNci()));
}

std::vector<std::string> CTolOptLnkPageData::section_lines() const {
  std::vector<std::string> out;
  for (const auto& a : areas)
    if (!a.sections.empty()) out.push_back(groups_text(a.sections) + "=" + a.name);
  for (const auto& s : sections) {
    if (s.sections.empty()) continue;
    // A line that had no address gets none back.
    if (s.address == kNoAddress) out.push_back(groups_text(s.sections));
    else out.push_back(groups_text(s.sections) + "=" + s.address);
  }
  return out;
}

int CTolOptLnk::ApplyPageData(const CTolOptLnkPageData* p) {
  if (!p || p->mask == 0) return 1;
  using P = CTolOptLnkPageData;
  auto bit = [&](uint32_t group, uint32_t b) { return p->Changed(group, b); };
  auto sw = [](int& target, int v) {
    if (v == 0 || v == 1) target = v;
  };
  int result = 1;
  if (bit(P::kGroupBasic, 0x1) && flag[2]) sw(V, p->V);
  if (bit(P::kGroupBasic, 0x2) && flag[1]) sw(g, p->g);
  if (bit(P::kGroupBasic, 0x4) && flag[23]) entry = p->entry;
  if (bit(P::kGroupBasic, 0x8) && flag[24] && p->w != -2) SetWarnLevel(p->w);
  if (bit(P::kGroupBasic, 0x10) && flag[25]) sw(xdof, p->xdof);
  if (bit(P::kGroupBasic, 0x20)) extra = p->extra;
  if (bit(P::kGroupLayout, 0x1) && flag[3] && p->auto_locate != -2) SetAutoLocate(p->auto_locate);
  if (bit(P::kGroupLayout, 0x2)) {
    // An address that does not format keeps the whole list as it was.
    std::vector<std::string> next;
    for (const auto& a : p->areas) {
      if (a.is_rom > 1) continue;
      bool ok;
      const std::string text = area_text(a, ok);
      if (!ok) {
        result = 0;
        break;
      }
      next.push_back((a.is_rom ? "-ro " : "-ra ") + text);
    }
    if (result) areas = next;
  }
  if (bit(P::kGroupLayout, 0x4)) sections = p->section_lines();
  if (bit(P::kGroupLayout, 0x8) && flag[27]) sw(check_locate, p->check_locate);
  if (bit(P::kGroupLayout, 0x10) && flag[28]) sw(check_rora, p->check_rora);
  if (bit(P::kGroupBanks, 0x1)) {
    std::string t;
    for (size_t b = 0; b < p->banks.size(); ++b)
      if (p->banks[b] == 1) t += (t.empty() ? "" : ",") + std::to_string(b);
    register_banks = t;
  }
  if (bit(P::kGroupDefines, 0x1))
    for (const auto& c : p->define_changes) {
      if (c.kind < 1 || c.kind > 3) continue;
      auto it = std::find_if(defines.begin(), defines.end(),
                             [&](const std::string& d) { return d.substr(0, d.find('=')) == c.name; });
      if (c.kind == 1) {
        if (it != defines.end()) *it = c.name + "=" + c.value;
        else defines.push_back(c.name + "=" + c.value);
      } else if (c.kind == 2 && it != defines.end()) {
        const size_t eq = it->find('=');
        if ((eq == std::string::npos ? std::string() : it->substr(eq + 1)) == c.value) defines.erase(it);
      }
    }
  int* lists[] = {&map_list, &mmi, &xlf, &slf, &mlf, &dt, &pl_zero};
  const uint8_t vals[] = {p->map_list, p->mmi, p->xlf, p->slf, p->mlf, p->dt, p->pl_zero};
  for (int i = 0; i < 7; ++i)
    if (bit(P::kGroupList, 1u << i) && flag[11 + i]) sw(*lists[i], vals[i]);
  if (bit(P::kGroupList, 0x40) && flag[17] && pl_zero == 0 && p->pl.empty()) {
    std::string t;
    if (!RadixConvertText(pl, t, 4096, 10, 10) || t == "0") pl = "60";
  }
  if (bit(P::kGroupList, 0x80) && flag[18]) pl = p->pl;
  if (bit(P::kGroupList, 0x100) && flag[19]) pw = p->pw;
  if (flag[20]) {
    if (bit(P::kGroupListFiles, 0x1)) sw(list_output, p->list_output);
    if (bit(P::kGroupListFiles, 0x2) && p->na != -2) na = p->na;
    if (bit(P::kGroupListFiles, 0x4) || bit(P::kGroupListFiles, 0x8))
      for (const auto& c : p->list_file_changes) {
        struct Side {
          std::vector<std::string>& list;
          uint32_t add, remove;
        } sides[] = {{alsf, 1, 2}, {alrf, 4, 8}};
        for (auto& s : sides) {
          if (!(c.flags & (s.add | s.remove))) continue;
          if (c.file.empty()) {
            s.list.clear();
            if (c.flags & s.add)
              for (const auto& [name, mf] : p->members_)
                if (!name.empty() && !(mf & P::kNoListFile)) s.list.push_back(name + ".lst");
            continue;
          }
          auto it = std::find_if(s.list.begin(), s.list.end(), [&](const std::string& f) {
            return EqualNoCase(SplitPathParts(f, kPartName), c.file);
          });
          if (it != s.list.end() && (c.flags & s.remove)) s.list.erase(it);
          else if (it == s.list.end() && (c.flags & s.add)) s.list.push_back(c.file + ".lst");
        }
      }
  }
  if (bit(P::kGroupLibrary, 0x4) && flag[29]) sw(nci, p->nci);
  if (bit(P::kGroupLibrary, 0x1) && flag[21]) sw(nd, p->nd);
  if (bit(P::kGroupLibrary, 0x2) && flag[22]) lib_paths = p->lib_paths;
  return result;
}

std::string CTolOptLnkPageData::GetPreviewText(int with_files) const {
  if (!loaded) return {};
  std::string out;
  const int* f = flag;
  auto file_line = [&](const char* name, size_t i) {
    out += std::string("-") + name;
    if (i < list_files.size() && !list_files[i].empty()) out += " \"" + list_files[i] + "\"";
    out += "\r\n";
  };
  if (f[1] && g == 1) line(out, "g");
  if (f[2] && V == 1) line(out, "V");
  if (f[3] && auto_locate >= 0) line(out, "AL", std::to_string(auto_locate));
  if (f[4] || f[5])
    for (const auto& a : areas) {
      bool ok;
      if (a.is_rom == 1 && f[4]) out += "-ro " + area_text(a, ok) + "\r\n";
      else if (a.is_rom != 1 && f[5]) out += "-ra " + area_text(a, ok) + "\r\n";
    }
  if (f[6])
    for (const auto& s : section_lines()) AppendSectionOption(out, s);
  if (f[28] && check_rora == 1) line(out, "check_rora");
  if (f[27] && check_locate == 1) line(out, "check_locate");
  if (f[9]) {
    std::string t;
    for (size_t b = 0; b < banks.size(); ++b)
      if (banks[b] == 1) t += (t.empty() ? "" : ",") + std::to_string(b);
    if (!t.empty()) line(out, "rg", t);
  }
  if (f[10])
    for (const auto& e : symbols)
      if (e.state == 1) line(out, "df", e.name + "=" + e.value);
  if (f[11]) {
    if (map_list == 1) file_line("m", 1);
    else if (map_list == 0) line(out, "Xm");
  }
  if (f[12] && mmi == 1) line(out, "mmi");
  if (f[13] && xlf == 1) file_line("xlf", 2);
  if (f[14] && slf == 1) file_line("slf", 3);
  if (f[15] && mlf == 1) file_line("mlf", 4);
  if (f[16] && dt == 1) line(out, "dt");
  if (f[17] || f[18]) {
    if (pl_zero == 1) line(out, "pl", "0");
    else if (pl_zero == 0 && !pl.empty()) line(out, "pl", pl);
  }
  if (f[19] && !pw.empty()) line(out, "pw", pw);
  if (f[20]) {
    if (!list_dir.empty()) {
      qline(out, "alin", list_dir);
      qline(out, "alout", list_dir);
    }
    for (const auto& [name, mf] : members_) {
      if (name.empty() || (mf & kNoListFile)) continue;
      if (mf & kHasAlsf) qline(out, "alsf", name + ".lst");
      if (mf & kHasAlrf) qline(out, "alrf", name + ".lst");
    }
    if (list_output == 0) {
      line(out, "Xals");
      line(out, "Xalr");
    }
    if (na == 0) line(out, "an");
    else if (na == 1) line(out, "na");
  }
  if (f[29] && nci == 1) line(out, "NCI0302LIB");
  if (f[21] && nd == 1) line(out, "nd");
  if (f[22])
    for (const auto& l : lib_paths) qline(out, "L", l);
  if (f[23] && !entry.empty()) line(out, "e", entry);
  if (f[24] && w != -2) line(out, "w", std::to_string(w == -1 ? 1 : w));
  if (f[25] && xdof == 1) line(out, "Xdof");
  if (f[31] && host().xset_rora()) line(out, "Xset_rora");
  if (f[30] && abi == 1) line(out, "rp");
  line(out, "cwno");
  if (project_type == 1 || project_type == 4) line(out, "a");
  else if (project_type == 2) line(out, "r");
  if (!cpu_name.empty()) line(out, "cpu", cpu_name);
  if (f[26] == 1 && !cpu_file.empty() && optutil::cif_wanted(cpu_file)) qline(out, "cif", cpu_file);
  if (!extra.empty()) out += extra + "\r\n";
  if (!load_module.empty()) qline(out, "o", load_module);
  if (with_files) out += GetLinkFilesText();
  return out;
}

std::string CTolOptLnkPageData::GetLinkFilesText() const {
  std::string out;
  for (const auto& l : library_files)
    if (!l.empty()) qline(out, "l", l);
  for (const auto& o : object_files)
    if (!o.empty()) out += "\"" + o + "\"\r\n";
  return out;
}

}  // namespace kzopt
