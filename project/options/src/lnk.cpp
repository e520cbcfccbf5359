/*
 * Holds the linker's switches, converts them from and to option text, and lets other code edit
 * them one setting at a time. Areas, section lines and defines are kept as text in option syntax
 * and taken apart on request, so the text is the single source of truth. TakeItems fills the
 * fields, GetOptionText writes those that the flag array permits, and the command line refers to
 * the resulting file with -f. LinkerExports wraps each edit in a fetch from the store and an apply
 * back to it; register banks alone span several calls.
 */
#include "kzopt/lnk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"

namespace kzopt {
namespace {

using optutil::line;
using optutil::qline;

// SectionKindIndex returns positions in this list and loops to a fixed 7, so a new kind needs that
// bound changed too.
const char* const kKinds[] = {"code", "data", "stack", "const", "dir", "dirconst", "IO"};
const char* const kAligns[] = {"BYTE", "WORD", "PAGE"};

bool is_align(const std::string& w) {
  for (const char* a : kAligns)
    if (EqualNoCase(w, a)) return true;
  return false;
}

std::vector<std::string> split(const std::string& s, const char* seps) {
  std::vector<std::string> out;
  SplitTokens(s, seps, out);
  return out;
}

std::string unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The kind of a group text: its first "/"-separated word that is a kind.
int group_text_kind(const std::string& text) {
  const auto words = split(text, "/");
  for (size_t i = 1; i < words.size(); ++i)
    if (SectionKindIndex(words[i]) >= 0) return SectionKindIndex(words[i]);
  return -1;
}

}  // namespace

bool SectionTextNames(const std::string& group_text, const SectionGroup& g) {
  const std::string name = group_text.substr(0, group_text.find('/'));
  if (name != g.name) return false;
  if (name.find('*') != std::string::npos) return group_text_kind(group_text) == SectionKindIndex(g.kind);
  return true;
}

// running counts the characters of the current output line, starting at 4 for "-sc ". With three
// groups of 500 characters it goes 504, then 1005, then 1506. That is over 1023, so the third
// group starts a new line after its "+" and the count restarts at 500. A group is never split.
void AppendSectionOption(std::string& out, const std::string& s) {
  out += "-sc ";
  size_t running = 4;
  const auto groups = split(s, "+");
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i) {
      out += '+';
      ++running;
    }
    running += groups[i].size();
    if (running > 1023) {
      out += "\r\n";
      running = groups[i].size();
    }
    out += groups[i];
  }
  out += "\r\n";
}

int SectionKindIndex(const std::string& kind) {
  for (int i = 0; i < 7; ++i)
    if (EqualNoCase(kind, kKinds[i])) return i;
  return -1;
}

// Reads "P/code/WORD+D/data=100" as address "100" with two groups: P of kind code aligned to WORD,
// and D of kind data without alignment. Kind and alignment are told apart by their words, not by
// position, and other words are ignored. The address stays empty unless there is exactly one part
// after the "=".
void ParseSectionLine(const std::string& text, std::string& address, std::vector<SectionGroup>& groups) {
  groups.clear();
  const auto parts = split(text, "=");
  address = parts.size() == 2 ? parts[1] : "";
  const std::string head = text.substr(0, text.find('='));
  for (const auto& gt : split(head, "+")) {
    SectionGroup g;
    const auto words = split(gt, "/");
    const size_t slash = gt.find('/');
    g.name = gt.substr(0, slash);
    for (size_t i = slash == std::string::npos ? words.size() : 1; i < words.size(); ++i) {
      if (SectionKindIndex(words[i]) >= 0) g.kind = words[i];
      else if (is_align(words[i])) g.align = words[i];
    }
    groups.push_back(g);
  }
}

// Row positions serve as the ids in TakeItems, so new rows must not shift existing ones. The -ro
// and -ra rows name row 59 in their last column, and TakeItems reads the areas of both from there.
const OptionSwitchEntry CTolOptLnk::kTable[kItemCount] = {
    {"o", 0x4, nullptr, -1},       {"g", 0x1, nullptr, -1},        {"Xg", 0x1, nullptr, -1},
    {"a", 0x1, nullptr, -1},       {"r", 0x1, nullptr, -1},        {"m", 0x4, nullptr, -1},
    {"Xm", 0x1, nullptr, -1},      {"dt", 0x1, nullptr, -1},       {"pw", 0x2, nullptr, -1},
    {"pl", 0x2, nullptr, -1},      {"w", 0x2, nullptr, -1},        {"ro", 0x4210, nullptr, 59},
    {"ra", 0x4210, nullptr, 59},   {"sc", 0x4010, nullptr, -1},    {"gr", 0x4010, nullptr, -1},
    {"pk", 0x10, nullptr, -1},     {"rg", 0x10, nullptr, -1},      {"AL", 0x2, nullptr, -1},
    {"l", 0x4004, nullptr, -1},    {"L", 0x4008, nullptr, -1},     {"el", 0x10, nullptr, -1},
    {"nl", 0x1, nullptr, -1},      {"nd", 0x1, nullptr, -1},       {"e", 0x10, nullptr, -1},
    {"df", 0x4010, nullptr, -1},   {"cpu", 0x10, nullptr, -1},     {"alin", 0x8, nullptr, -1},
    {"alout", 0x8, nullptr, -1},   {"als", 0x1, nullptr, -1},      {"alsf", 0x4004, nullptr, -1},
    {"Xals", 0x1, nullptr, -1},    {"alr", 0x1, nullptr, -1},      {"alrf", 0x4004, nullptr, -1},
    {"Xalr", 0x1, nullptr, -1},    {"na", 0x1, nullptr, -1},       {"an", 0x1, nullptr, -1},
    {"xl", 0x1, nullptr, -1},      {"xlf", 0x4, nullptr, -1},      {"Xxl", 0x1, nullptr, -1},
    {"sl", 0x1, nullptr, -1},      {"slf", 0x4, nullptr, -1},      {"Xsl", 0x1, nullptr, -1},
    {"ml", 0x1, nullptr, -1},      {"mlf", 0x4, nullptr, -1},      {"Xml", 0x1, nullptr, -1},
    {"Xdof", 0x1, nullptr, -1},    {"f", 0x4, nullptr, -1},        {"help", 0x1, nullptr, -1},
    {"V", 0x1, nullptr, -1},       {"XV", 0x1, nullptr, -1},       {"cmsg", 0x1, nullptr, -1},
    {"Xcmsg", 0x1, nullptr, -1},   {"cwno", 0x1, nullptr, -1},     {"Xcwno", 0x1, nullptr, -1},
    {"mmi", 0x1, nullptr, -1},     {"cif", 0x1, nullptr, -1},      {"check_locate", 0x1, nullptr, -1},
    {"check_rora", 0x1, nullptr, -1}, {"NCI0302LIB", 0x1, nullptr, -1}, {"", 0, nullptr, -1},
    {"rp", 0x1, nullptr, -1},      {"Xset_rora", 0x1, nullptr, -1}, {nullptr, 0x1, nullptr, -1},
};

CTolOptLnk::CTolOptLnk() : CTolOptStored(kTable, kItemCount, 1) {}

CTolOptLnk::~CTolOptLnk() = default;

// project_type and abi_ are not taken over, as they come from LoadOptionText. Half-finished
// register bank edits of this object are dropped.
void CTolOptLnk::Assign(const CTolOptLnk* o) {
  if (!o || o == this) return;
  std::memcpy(flag, o->flag, sizeof flag);
  section_kinds = o->section_kinds, g = o->g, V = o->V, auto_locate = o->auto_locate, areas = o->areas;
  sections = o->sections, register_banks = o->register_banks, defines = o->defines, map_list = o->map_list;
  mmi = o->mmi, xlf = o->xlf, slf = o->slf, mlf = o->mlf, dt = o->dt, pl_zero = o->pl_zero, pl = o->pl;
  pw = o->pw, list_output = o->list_output, alsf = o->alsf, alrf = o->alrf, na = o->na, nd = o->nd;
  lib_paths = o->lib_paths, entry = o->entry, w = o->w, xdof = o->xdof, check_locate = o->check_locate;
  check_rora = o->check_rora, nci = o->nci, extra = o->extra;
  bank_scratch_.clear();
}

std::string CTolOptLnk::GetItemName(int id) const {
  // The last row's null name must become empty text, because a std::string cannot be built from a
  // null pointer.
  return id >= 0 && id < kItemCount && kTable[id].name ? kTable[id].name : "";
}

// An unset switch is empty text in the field and -1 as a number; the setter turns any negative
// number back into empty text. GetWarnLevel and SetWarnLevel follow the same rule.
int CTolOptLnk::GetAutoLocate() const { return auto_locate.empty() ? -1 : std::atoi(auto_locate.c_str()); }
void CTolOptLnk::SetAutoLocate(int n) { auto_locate = n >= 0 ? std::to_string(n) : ""; }
int CTolOptLnk::GetWarnLevel() const { return w.empty() ? -1 : std::atoi(w.c_str()); }
void CTolOptLnk::SetWarnLevel(int n) { w = n >= 0 ? std::to_string(n) : ""; }

// An index out of range gives two empty texts. A value is returned only when the entry splits into
// exactly two parts at "=".
void CTolOptLnk::GetDefine(int i, std::string& name, std::string& value) const {
  name.clear();
  value.clear();
  if (i < 0 || i >= static_cast<int>(defines.size())) return;
  const auto parts = split(defines[static_cast<size_t>(i)], "=");
  if (!parts.empty()) name = parts[0];
  if (parts.size() == 2) value = parts[1];
}

// An index past the end grows the list, leaving empty entries in the gap.
void CTolOptLnk::SetDefine(int i, const std::string& name, const std::string& value) {
  if (i < 0) return;
  if (static_cast<size_t>(i) >= defines.size()) defines.resize(static_cast<size_t>(i) + 1);
  defines[static_cast<size_t>(i)] = name + "=" + value;
}

// The list is cleared before the input is read, so both arguments must not be the same vector.
void CTolOptLnk::SetQuotedList(std::vector<std::string>& list, const std::vector<std::string>& in) {
  list.clear();
  for (const auto& s : in) list.push_back(unquote(s));
}

// Compares just the name part of each path, ignoring case, and removes the first match only.
int CTolOptLnk::RemoveListFile(std::vector<std::string>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (EqualNoCase(SplitPathParts(list[i], kPartName), name)) {
      list.erase(list.begin() + static_cast<long>(i));
      return 1;
    }
  }
  return 0;
}

// The whole entry is replaced, folder included, so new_base has to carry any folder that should
// remain.
int CTolOptLnk::RenameListFile(std::vector<std::string>& list, const std::string& name,
                               const std::string& new_base) {
  for (auto& e : list) {
    if (EqualNoCase(SplitPathParts(e, kPartName), name)) {
      e = new_base + ".lst";
      return 1;
    }
  }
  return 0;
}

// Takes apart an entry such as "-ro ROM1=0/7FFF" into name ROM1, start 0, end 7FFF and is_rom
// true. An entry of another shape gives 0 and leaves area untouched, since the fields are assigned
// only after all the checks.
int CTolOptLnk::GetArea(int i, LinkerArea& area) const {
  if (i < 0 || i >= GetAreaCount()) return 0;
  const auto parts = split(areas[static_cast<size_t>(i)], "=");
  if (parts.size() != 2) return 0;
  const auto words = split(parts[0], " ");
  if (words.size() != 2 || (words[0] != "-ro" && words[0] != "-ra")) return 0;
  const auto range = split(parts[1], "/");
  if (range.size() != 2) return 0;
  area.name = words[1];
  area.start = range[0];
  area.end = range[1];
  area.is_rom = words[0] == "-ro";
  return 1;
}

// The head must end in a space, as in "-ro ", because the name follows it directly. An area is
// known by its name alone, so a RAM area replaces a ROM area of the same name in place.
void CTolOptLnk::set_area(const char* head, const LinkerArea& area) {
  const std::string text = head + area.name + "=" + area.start + "/" + area.end;
  for (auto& e : areas) {
    const auto words = split(e.substr(0, e.find('=')), " ");
    if (words.size() >= 2 && words[1] == area.name) {
      e = text;
      return;
    }
  }
  areas.push_back(text);
}

void CTolOptLnk::AddRomAreas(const std::vector<std::string>& list) {
  for (const auto& e : list) areas.push_back("-ro " + e);
}
void CTolOptLnk::AddRamAreas(const std::vector<std::string>& list) {
  for (const auto& e : list) areas.push_back("-ra " + e);
}

// Old lines are discarded even when n is not smaller than their number; the new ones start empty.
void CTolOptLnk::SetSectionCount(int n) {
  sections.clear();
  if (n > 0) sections.resize(static_cast<size_t>(n));
}

int CTolOptLnk::GetSection(int i, std::string& address, std::vector<SectionGroup>& groups) const {
  if (i < 0 || i >= GetSectionCount()) return 0;
  ParseSectionLine(sections[static_cast<size_t>(i)], address, groups);
  return 1;
}

// Returns the section lines with the named groups taken out and leaves the object itself
// unchanged. Removing D from "P/code+D/data=100" gives "P/code=100". A line that loses its last
// group disappears together with its address. Lines are rebuilt from parsed groups, so the kind
// comes before the alignment whatever the order was.
std::vector<std::string> CTolOptLnk::without(const std::vector<std::string>& named) const {
  std::vector<std::string> out;
  for (const auto& l : sections) {
    std::string address;
    std::vector<SectionGroup> groups;
    ParseSectionLine(l, address, groups);
    std::string kept;
    for (const auto& g : groups) {
      bool hit = false;
      for (const auto& n : named)
        if (SectionTextNames(n, g)) hit = true;
      if (hit) continue;
      if (!kept.empty()) kept += '+';
      kept += g.name;
      if (!g.kind.empty()) kept += "/" + g.kind;
      if (!g.align.empty()) kept += "/" + g.align;
    }
    if (kept.empty()) continue;
    if (!address.empty()) kept += "=" + address;
    out.push_back(kept);
  }
  return out;
}

// Takes the groups named in the new text out of the existing lines first, so a group moves to its
// new address and is not listed twice. The new line is appended after that step, or it would be
// stripped as well.
void CTolOptLnk::AddSectionText(const std::string& text) {
  if (text.empty()) return;
  std::vector<std::string> next = without(split(text.substr(0, text.find('=')), "+"));
  next.push_back(text);
  sections = next;
}

// Index -1 adds the line through AddSectionText, which also removes its groups from other lines. A
// valid index overwrites that line alone, and any other index is ignored.
void CTolOptLnk::SetSectionLine(int index, const std::string& address,
                                const std::vector<std::vector<std::string>>& groups) {
  std::string text;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i) text += '+';
    for (size_t k = 0; k < groups[i].size(); ++k) {
      if (k) text += '/';
      text += groups[i][k];
    }
  }
  text += "=" + address;
  if (index == -1)
    AddSectionText(text);
  else if (index >= 0 && index < GetSectionCount())
    sections[static_cast<size_t>(index)] = text;
}

// Group names are separated by tabs here, where AddSectionText expects "+". Anything from the
// first "=" on is ignored.
void CTolOptLnk::RemoveSections(const std::string& text) {
  if (text.empty()) return;
  sections = without(split(text.substr(0, text.find('=')), "\t"));
}

// Starts an edit that leaves register_banks as it was until EndRegisterBanks. Banks not set in
// between count as off.
void CTolOptLnk::BeginRegisterBanks(int n) { bank_scratch_.assign(n > 0 ? static_cast<size_t>(n) : 0, ""); }

void CTolOptLnk::SetRegisterBank(int i, int on) {
  if (i >= 0 && i < static_cast<int>(bank_scratch_.size())) bank_scratch_[static_cast<size_t>(i)].assign(1, on ? '1' : '0');
}

// Banks 0 and 2 switched on give "0,2," in the loop, and the last comma is then cut off. With no
// bank on, the text is empty and pop_back must not run.
void CTolOptLnk::EndRegisterBanks(int n) {
  std::string t;
  for (int i = 0; i < n && i < static_cast<int>(bank_scratch_.size()); ++i)
    if (bank_scratch_[static_cast<size_t>(i)] == "1") t += std::to_string(i) + ",";
  if (!t.empty()) t.pop_back();
  register_banks = t;
  bank_scratch_.clear();
}

// Accepts single numbers and ranges: in "0,2-4" bank 3 is used because it lies within 2 to 4, both
// ends included. Parts that are not plain decimal numbers are skipped.
int CTolOptLnk::IsRegisterBankUsed(int bank) const {
  if (register_banks.empty()) return 0;
  auto number = [](const std::string& s, int& v) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::atoi(s.c_str());
    return true;
  };
  for (const auto& part : split(register_banks, ",")) {
    const auto words = split(part, "-");
    int a, b;
    if (words.size() == 1 && number(words[0], a) && a == bank) return 1;
    if (words.size() == 2 && number(words[0], a) && number(words[1], b) && a <= bank && bank <= b) return 1;
  }
  return 0;
}

void CTolOptLnk::TakeItems(OptionParser& p) {
  using optutil::take;
  std::string v;
  xdof = take(p, 45);
  take(p, 17, &auto_locate);
  check_locate = take(p, 56);
  check_rora = take(p, 57);
  // Row 59 collects -ro and -ra together, so one list holds both kinds of area with their
  // switches.
  optutil::take_list(p, 59, areas);
  p.ClearEntry(11);
  p.ClearEntry(12);
  optutil::take_list(p, 13, sections);
  take(p, 16, &register_banks);
  optutil::take_list(p, 24, defines);
  map_list = take(p, 5);
  // Read after -m, so -Xm wins when the text has both.
  if (take(p, 6)) map_list = 0;
  mmi = take(p, 54);
  xlf = take(p, 37);
  slf = take(p, 40);
  mlf = take(p, 43);
  dt = take(p, 7);
  if (take(p, 9, &pl)) pl_zero = pl == "0";
  else pl_zero = 0;
  take(p, 8, &pw);
  // With both switches present -na wins, since it is tested last. With neither, na keeps its
  // earlier value.
  if (take(p, 35)) na = 0;
  if (take(p, 34)) na = 1;
  if (take(p, 29, &v)) SetQuotedList(alsf, optutil::split_tabs(v));
  else alsf.clear();
  if (take(p, 32, &v)) SetQuotedList(alrf, optutil::split_tabs(v));
  else alrf.clear();
  // Only -Xals decides this; -Xalr is taken on the next line and dropped, because GetOptionText
  // writes the two as a pair.
  list_output = take(p, 30) ? 0 : 1;
  take(p, 33);
  nd = take(p, 22);
  if (take(p, 19, &v)) SetQuotedList(lib_paths, optutil::split_tabs(v));
  else lib_paths.clear();
  nci = take(p, 58);
  take(p, 23, &entry);
  take(p, 10, &w);
  g = take(p, 1);
  V = take(p, 48);
  take(p, 60);
}

// Must run before GetOptionText for a tool run, which depends on both values kept here. The abi
// pointer is stored as it is, so its target must outlive that use.
int CTolOptLnk::LoadOptionText(std::string& text, std::string& extra_text, int, int type, const int32_t* abi) {
  project_type = type;
  abi_ = abi;
  return LoadTextOrDefault(text, extra_text, extra, 2, true);
}

// Each switch needs its flag entry as well as its own value, so a family can suppress switches its
// linker lacks without clearing the fields. Stored text names no list files and keeps each section
// line whole. Text for the tool adds file macros, the CPU and the extra options, while -Xdof is
// left to the command line unless full is set.
std::string CTolOptLnk::GetOptionText(int stored, int no_files, int full) {
  std::string out;
  const bool files = !stored || full;
  char t[260];
  auto file_switch = [&](const char* name, int kind) {
    out += "-";
    out += name;
    if (files && GetListFileTemplate(t, sizeof t, kind)) out += std::string(" \"") + t + "\"";
    out += "\r\n";
  };
  if (flag[1] && g) line(out, "g");
  if (flag[2] && V) line(out, "V");
  if (flag[3] && !auto_locate.empty()) line(out, "AL", auto_locate);
  if (flag[4] || flag[5])
    for (const auto& a : areas) out += a + "\r\n";
  if (flag[6]) {
    for (const auto& s : sections) {
      if (stored) {
        line(out, "sc", s);
        continue;
      }
      // Long lines go on after a "+", no line over 1023 characters.
      AppendSectionOption(out, s);
    }
  }
  if (flag[28] && check_rora) line(out, "check_rora");
  if (flag[27] && check_locate) line(out, "check_locate");
  if (flag[9] && !register_banks.empty()) line(out, "rg", register_banks);
  if (flag[10])
    for (const auto& d : defines) line(out, "df", d);
  if (flag[11]) {
    if (!map_list) line(out, "Xm");
    else file_switch("m", 1);
  }
  if (flag[12] && mmi) line(out, "mmi");
  if (flag[13] && xlf) file_switch("xlf", 2);
  if (flag[14] && slf) file_switch("slf", 3);
  if (flag[15] && mlf) file_switch("mlf", 4);
  if (flag[16] && dt) line(out, "dt");
  if (flag[17] || flag[18]) {
    if (pl_zero) line(out, "pl", "0");
    else if (!pl.empty()) line(out, "pl", pl);
  }
  if (flag[19] && !pw.empty()) line(out, "pw", pw);
  if (flag[20]) {
    if (files) {
      qline(out, "alin", "%(LSTPATH)");
      qline(out, "alout", "%(LSTPATH)");
    }
    for (const auto& f : alsf) qline(out, "alsf", f);
    for (const auto& f : alrf) qline(out, "alrf", f);
    if (list_output == 0) {
      line(out, "Xals");
      line(out, "Xalr");
    }
    if (na == 0) line(out, "an");
    else if (na == 1) line(out, "na");
  }
  if (flag[21] && nd) line(out, "nd");
  if (flag[22])
    for (const auto& l : lib_paths) qline(out, "L", l);
  if (flag[29] && nci) line(out, "NCI0302LIB");
  if (flag[23] && !entry.empty()) line(out, "e", entry);
  if (flag[24] && !w.empty()) line(out, "w", w);
  if ((stored || full) && flag[25] && xdof) line(out, "Xdof");
  if (files) {
    if (flag[31] && host().xset_rora()) line(out, "Xset_rora");
    if (flag[30] && abi_ && *abi_ == 1) line(out, "rp");
    line(out, "cwno");
    // Types 1 and 4 get -a and type 2 gets -r; for any other type neither is written.
    if (project_type == 1 || project_type == 4) line(out, "a");
    else if (project_type == 2) line(out, "r");
    line(out, "cpu", "%(MCU)");
    if (!extra.empty()) out += extra + "\r\n";
    qline(out, "o", "%(LOADMODULEFILE)");
    if (!no_files) out += "%(LIBDATA)\r\n%(OBJFILES)\r\n";
  }
  return out;
}

std::string CTolOptLnk::command(const std::string& option_file, const std::string& add_in,
                                const std::string& cpu_file) const {
  std::string cmd = optutil::exe(2) + " " + add_in + " -f \"" + option_file + "\"";
  if (flag[25] && xdof) cmd += " -Xdof";
  if (flag[26] && optutil::cif_wanted(cpu_file)) cmd += " -cif \"" + cpu_file + "\"";
  return cmd;
}

int CTolOptLnk::GetCommandLine(const std::string&, const std::string& option_file, const std::string& cpu_file,
                               char* buffer, const std::string& add_in, int size) {
  return optutil::put(command(option_file, add_in, cpu_file), buffer, size);
}

int CTolOptLnk::BuildCommandLine(const std::string&, const std::string& option_file, const std::string& cpu_file,
                                 std::string& out, std::string& add_in) {
  add_in = host().update_build_info(2, "");
  out = command(option_file, add_in, cpu_file);
  return 1;
}

int CTolOptLnk::GetOutputFileTemplate(char* buffer, int size, int kind, int) {
  if (kind == 4) return optutil::put("%(OPTPATH)\\%(PRJFILE[NAME]).opl", buffer, size);
  return optutil::put({}, buffer, size);
}

int CTolOptLnk::GetListFileTemplate(char* buffer, int size, int kind) {
  static const char* const k[] = {"%(LSTPATH)\\%(OUTNAME).als", "%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mp1",
                                  "%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mpx",
                                  "%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mps",
                                  "%(LSTPATH)\\%(LOADMODULEFILE[NAME]).mpm"};
  if (kind < 0 || kind > 4) return optutil::put({}, buffer, size);
  return optutil::put(k[kind], buffer, size);
}

// Switches everything on from 1 to 31 and then takes back three entries. With 9 and 30 off,
// GetOptionText never writes -rg or -rp here, even when register_banks has a value.
KzLnkOpt::KzLnkOpt() {
  for (int f = 1; f <= 31; ++f) flag[f] = 1;
  flag[8] = flag[9] = flag[30] = 0;
  for (int id : {msg::kKindCode, msg::kKindData, msg::kKindStack, msg::kKindConst, msg::kKindIo})
    section_kinds.push_back(message_text(id));
}

}  // namespace kzopt

namespace kzopt {

ChipInfo::~ChipInfo() = default;
LinkerOptionStore::~LinkerOptionStore() = default;

std::string ChipInfo::address_text(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  return buf;
}

// Replaces areas and sections by what the chip reports. The old areas must be cleared first,
// because AddRamAreas and AddRomAreas only append. The first RAM range, say F000 to F7FF, becomes
// "-ra _INRAM01=F000/F7FF", and the numbering starts again at 01 for ROM.
void ResetLinkerToChipDefaults(CTolOptLnk& o, ChipInfo& chip) {
  o.SetAutoLocate(2);
  o.ClearAreas();
  auto names = [&chip](const char* head, const std::vector<ChipInfo::Range>& ranges) {
    std::vector<std::string> out;
    char buf[16];
    int n = 1;
    for (const auto& r : ranges) {
      std::snprintf(buf, sizeof buf, "%s%02d=", head, n++);
      out.push_back(buf + chip.address_text(r.start) + "/" + chip.address_text(r.end));
    }
    return out;
  };
  o.AddRamAreas(names("_INRAM", chip.internal_ram()));
  o.AddRomAreas(names("_INROM", chip.internal_rom()));
  o.SetSectionCount(0);
  o.check_locate = 1;
  uint32_t v;
  // The conversion comes first in the condition, so v is read only after it has been set. Text
  // that is not a hexadecimal number turns the check off, as does FF.
  o.check_rora = TextToValue(v, chip.item(14), 16) && v != 0xFF ? 1 : 0;
}

namespace {
// Text that cannot be formatted is kept as the caller gave it.
std::string address_text(const std::string& a) {
  std::string out;
  return FormatOptionValue(a, out, -1, 16) ? out : a;
}
}  // namespace

// Runs one edit as a complete cycle: fetch the options, let f change them, apply them. When the
// store has nothing to give, f is not called and nothing is written.
template <class F>
void LinkerExports::change(int notify, F&& f) {
  std::unique_ptr<CTolOptLnk> o = store_.Fetch();
  if (!o) return;
  f(*o);
  store_.Apply(*o, notify);
}

// Takes groups separated by tabs, each with its words separated by "/". "P/code", a tab and
// "D/data" with address 100 become the line "P/code+D/data=100", and index -1 removes those groups
// from older lines.
void LinkerExports::SetSectionAreaOption(const std::string& address, const std::string& text, int notify) {
  if (text.empty()) return;
  change(notify, [&](CTolOptLnk& o) {
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> pieces;
    SplitTokens(text, "\t", pieces);
    for (const auto& p : pieces) {
      std::vector<std::string> g;
      SplitTokens(p, "/", g);
      groups.push_back(g);
    }
    o.SetSectionLine(-1, address_text(address), groups);
  });
}

void LinkerExports::DelSectionAreaOption(const std::string& text, int notify) {
  if (text.empty()) return;
  change(notify, [&](CTolOptLnk& o) { o.RemoveSections(text); });
}

void LinkerExports::SetRomAreaOption(const LinkerArea& a, int notify) {
  change(notify, [&](CTolOptLnk& o) { o.SetRomArea({a.name, address_text(a.start), address_text(a.end), 1}); });
}

void LinkerExports::SetRamAreaOption(const LinkerArea& a, int notify) {
  change(notify, [&](CTolOptLnk& o) { o.SetRamArea({a.name, address_text(a.start), address_text(a.end), 0}); });
}

void LinkerExports::SetMaplistOption(int on, int notify) {
  change(notify, [&](CTolOptLnk& o) { o.SetMapList(on); });
}

void LinkerExports::SetEntryPointOption(const std::string& text, int notify) {
  change(notify, [&](CTolOptLnk& o) { o.SetEntry(text); });
}

void LinkerExports::SetAutoLocate(int n, int notify) {
  change(notify, [&](CTolOptLnk& o) { o.SetAutoLocate(n); });
}

// Opens an edit that lasts over several calls, with the fetched options held in banks_.
// SetRegisterBank marks banks in them, and nothing reaches the store until FreeRegisterBank. If
// the fetch gives nothing, the later calls do nothing.
void LinkerExports::NewRegisterBank(int n) {
  banks_ = store_.Fetch();
  if (banks_) banks_->BeginRegisterBanks(n);
}

void LinkerExports::SetRegisterBank(int i, int on) {
  if (banks_) banks_->SetRegisterBank(i, on);
}

// Banks numbered n or higher are not written, even if they were marked. Releasing banks_ at the
// end makes a second call harmless until NewRegisterBank starts another edit.
void LinkerExports::FreeRegisterBank(int n, int notify) {
  if (!banks_) return;
  banks_->EndRegisterBanks(n);
  store_.Apply(*banks_, notify);
  banks_.reset();
}

}  // namespace kzopt
