// The project file's member, version, Customize Build and directory
// sections, and the two drivers that write and read them together.
#include "kzprj/sections.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzsys/drives.h"
#include "kzsys/version.h"
#include "model_util.h"

extern "C" __attribute__((weak)) const kzsys::VersionBlock kz_version_block;

namespace kzprj {
namespace {

const char kVersion[] = "Version";

std::string fmt(const char* f, int a) {
  // "F%d" and "F%d-" are read once per line of every member section: no
  // format parse.
  if (f[0] && f[1] == '%' && f[2] == 'd' && !std::strchr(f + 3, '%')) {
    char b[16];
    b[0] = f[0];
    const auto r = std::to_chars(b + 1, b + sizeof b, a);
    return std::string(b, r.ptr) + (f + 3);
  }
  char b[32];
  std::snprintf(b, sizeof b, f, a);
  return b;
}
std::string fmt(const char* f, int a, int b) {
  char buf[48];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// Splits the first field off rest at its first space; 0 (message 8064
// naming "MEMBER") when there is none.
int next_field(std::string_view& rest, std::string_view& field) {
  // The fields before the path are short: looked through in place.
  size_t sp = 0;
  while (sp < rest.size() && rest[sp] != ' ') ++sp;
  if (sp == rest.size()) {
    ManMessageBox(msg::kProjectFileFormat, "", kMember, 0, 0);
    return 0;
  }
  field = rest.substr(0, sp);
  rest.remove_prefix(sp + 1);
  return 1;
}

// atoi of a field, read in place: leading white space, a sign, the digits
// up to the first other byte (a value past a long's range taken as its
// limit, then cut to an int, as atoi does here).
int field_number(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || (f[i] >= '\t' && f[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  constexpr unsigned long kLimit = static_cast<unsigned long>(std::numeric_limits<long>::max());
  const unsigned long limit = negative ? kLimit + 1 : kLimit;
  unsigned long v = 0;
  bool over = false;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    const auto d = static_cast<unsigned long>(f[i] - '0');
    if (over || v > (limit - d) / 10) over = true;
    else v = v * 10 + d;
  }
  if (over) v = limit;
  const long n = negative ? static_cast<long>(0 - v) : static_cast<long>(v);
  return static_cast<int>(n);
}

// A member section's key, made in b: "F<n>", "F<n>-<k>" (k >= 0) or
// "F<n>-<tail>".
std::string_view line_key(char (&b)[48], int n, int k = -1, std::string_view tail = {}) {
  b[0] = 'F';
  char* p = std::to_chars(b + 1, b + 16, n).ptr;
  if (k >= 0 || !tail.empty()) *p++ = '-';
  if (k >= 0) p = std::to_chars(p, b + 32, k).ptr;
  const size_t t = std::min(tail.size(), static_cast<size_t>(b + sizeof b - p));
  if (t) std::memcpy(p, tail.data(), t);
  return {b, static_cast<size_t>(p - b) + t};
}

// One section of the current profile, found once for a run of keys: what
// ReadRequiredEntry answers for each key, without a search of the sections
// and a copy of the value each time.
class SectionEntries {
 public:
  SectionEntries(const std::string& section, const std::string& file)
      : section_(section), file_(file), s_(pf().current() ? pf().current()->FindSection(section) : nullptr) {}
  // The value (a view of the profile's text); false (message 8064 when
  // report is set) when absent or "NOSET".
  bool get(std::string_view key, int report, std::string_view& value) const {
    const CEntryKey* e = s_ ? s_->Find(key) : nullptr;
    if (e && !kzopt::EqualNoCase(e->GetValue(), "NOSET")) {
      value = e->GetValue();
      return true;
    }
    if (report)
      ManMessageBox(msg::kProjectFileFormat, "", MessagePathAfter(msg::kProjectFileFormat, file_) + " [" + section_ + "]-[" + std::string(key) + "]", 0, 0);
    return false;
  }
  // The number of entries in the section (0 without one).
  int size() const { return s_ ? s_->count() : 0; }

 private:
  const std::string& section_;
  const std::string& file_;
  const CSectionKey* s_;
};

bool outname_kind(int k) { return k == kKindC || k == kKindCpp || k == kKindAsm; }

bool buildable(int k) {
  switch (k) {
    case 1: case 14: case 2: case 3: case 11: case 5: case 4: case 8: return true;
    default: return false;
  }
}

const ToolStepList* const* g_manager_lists = nullptr;

}  // namespace

CProfileFunc& GetProfileFunc() {
  static CProfileFunc f;
  return f;
}

int ReadRequiredEntry(const std::string& section, const std::string& key, std::string& out, const std::string& file,
                      int report) {
  out = pf().ProfileGetString(section, key, "NOSET");
  if (!kzopt::EqualNoCase(out, "NOSET")) return 1;
  if (report) ManMessageBox(msg::kProjectFileFormat, "", MessagePathAfter(msg::kProjectFileFormat, file) + " [" + section + "]-[" + key + "]", 0, 0);
  out.clear();
  return 0;
}

std::string GetMemberKindLetter(int kind) {
  switch (kind) {
    case 1: return "c";
    case 2: return "a";
    case 3: return "o";
    case 4: return "e";
    case 5: return "l";
    case 6: return "*";
    case 8: return "r";
    case 9: return "-";
    case 10: return "m";
    case 11: return "k";
    case 14: return "cc";
    case 16: return "h";
    case 17: return "f";
    default: return " ";
  }
}

namespace {

int kind_of_letter(std::string_view l) {
  static const struct {
    const char* letter;
    int kind;
  } kTable[] = {{"c", 1}, {"a", 2},  {"o", 3},   {"e", 4},  {"l", 5},  {"*", 6}, {"r", 8},
                {"-", 9}, {"m", 10}, {"k", 11}, {"cc", 14}, {"h", 16}, {"f", 17}};
  for (const auto& e : kTable)
    if (l == e.letter) return e.kind;
  return 0;
}

// The lines' fields in place: path is a view of the line.
int parse_member_line(std::string_view rest, int& number, int& kind, std::string_view& path) {
  std::string_view f;
  if (!next_field(rest, f)) return 0;
  number = field_number(f);
  if (!next_field(rest, f)) return 0;
  kind = kind_of_letter(f);
  path = rest;
  return 1;
}

int parse_config_member_line(std::string_view rest, int& number, int& kind, int& second, std::string_view& path) {
  std::string_view f;
  if (!next_field(rest, f)) return 0;
  number = field_number(f);
  if (!next_field(rest, f)) return 0;
  kind = kind_of_letter(f);
  if (!next_field(rest, f)) return 0;
  second = field_number(f);
  path = rest;
  return 1;
}

int parse_dependency_line(std::string_view rest, int& kind, std::string_view& path) {
  std::string_view f;
  if (!next_field(rest, f)) return 0;
  kind = kind_of_letter(f);
  path = rest;
  return 1;
}

}  // namespace

int GetKindFromLetter(const std::string& l) { return kind_of_letter(l); }

int ParseMemberLine(const std::string& line, int& number, int& kind, std::string& path) {
  std::string_view p;
  if (!parse_member_line(line, number, kind, p)) return 0;
  path.assign(p);
  return 1;
}

int ParseConfigMemberLine(const std::string& line, int& number, int& kind, int& second, std::string& path) {
  std::string_view p;
  if (!parse_config_member_line(line, number, kind, second, p)) return 0;
  path.assign(p);
  return 1;
}

int ParseDependencyLine(const std::string& line, int& kind, std::string& path) {
  std::string_view p;
  if (!parse_dependency_line(line, kind, p)) return 0;
  path.assign(p);
  return 1;
}

// [MEMBER].

namespace {

struct MemberLines {
  std::vector<std::pair<std::string, std::string>> entries;  // key, value
  int count = 0;
  void line(const std::string& value) { entries.emplace_back(fmt("F%d", ++count), value); }
};

void member_tree(CPrjProject* project, CPrjFolder* folder, MemberLines& out) {
  const std::vector<CPrjFileItem*> children = project->GetFolderChildren(folder);
  for (CPrjFileItem* i : children) {
    const int k = i->GetFileKind();
    if (k == kKindFolder || k == kKindKernelConfig) continue;
    out.line("0 " + GetMemberKindLetter(k) + " " + i->GetItemPathText());
    if (outname_kind(k) &&
        !kzopt::EqualNoCase(i->GetOutputName(), kzopt::SplitPathParts(i->GetItemFileName(), kzopt::kPartName)))
      out.entries.emplace_back(fmt("F%d-", out.count) + "OutName", i->GetOutputName());
  }
  for (CPrjFileItem* i : children) {
    if (i->GetFileKind() != kKindFolder) continue;
    auto* f = static_cast<CPrjFolder*>(i);
    if (!f->IsUserFolder()) continue;
    out.line("0 f " + f->GetItemPathText());
    member_tree(project, f, out);
  }
}

}  // namespace

int WriteMemberSection(CPrjProject* project) {
  if (!project) return 0;
  MemberLines lines;
  member_tree(project, nullptr, lines);
  ListPos p = project->GetMemberListOfKind(kKindKernelConfig);
  while (CPrjFileItem* m = project->GetNextMemberOfKind(p, kKindKernelConfig))
    lines.line("0 k " + m->GetItemPathText());
  // F0 counts the lines written.
  if (!add(kMember, "F0", fmt("%d", lines.count))) return 0;
  for (const auto& [k, v] : lines.entries)
    if (!add(kMember, k, v)) return 0;
  return 1;
}

int ReadMemberSection(CPrjProject* project, const std::string& file, MemberTextIndex* index) {
  if (!project) return 0;
  const int count = static_cast<int>(pf().ProfileGetInt(kMember, "F0", 0));
  const std::string section = kMember;
  const SectionEntries entries(section, file);
  std::string current;
  CPrjFolder* parent = nullptr;
  const std::string dir_text = project->GetProjectDirText();
  // Each member is an entry of the section: a count beyond them reserves
  // nothing more (its first missing line ends the read).
  if (index) index->reserve(index->size() + static_cast<size_t>(std::clamp(count, 0, entries.size())));
  // The lines of a folder share its resolved path: one path for them, each
  // line's file name put in place.
  CPrjFilePath level;
  std::string level_dir;
  bool level_known = false;
  // F0 and the count's lines are all the section holds, unless some line
  // has an output name of its own: only then are they looked for.
  const bool out_names = int64_t{entries.size()} > int64_t{count} + 1;
  char key[48];
  for (int n = 1; n <= count; ++n) {
    int number, kind;
    std::string_view line, path;
    if (!entries.get(line_key(key, n), 1, line)) return 0;
    if (!parse_member_line(line, number, kind, path)) return 0;
    if (kind == kKindFolder) {
      const std::string text(path);
      const std::string name = name_ext(text);
      const std::string dir = kzopt::SplitPathParts(text, kzopt::kPartDir);
      if (!kzopt::EqualNoCase(dir, current)) {
        current = dir;
        parent = dir.empty() ? nullptr : project->FindFolder(dir);
        if (!dir.empty() && !parent) {
          current.clear();
          continue;
        }
      }
      CPrjFilePath fp(text, "", 0, nullptr);
      ListPos lp = project->AddMember(fp, kKindFolder, 1, 0, parent);
      if (!lp) continue;
      current += name + "\\";
      parent = static_cast<CPrjFolder*>(CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)));
      project->ShowItemInWindow(parent);
      continue;
    }
    // A copied or moved project's absolute paths below the folder it was
    // written in name its own files (the line's text still finds the
    // member for the configuration sections).
    const std::string as_read = project->PathTextAsRead(std::string(path));
    const auto [dir_part, file_part] = kzopt::DirAndFileParts(as_read);
    if (!level_known || dir_part != level_dir) {
      level = CPrjFilePath(as_read, dir_text, 1, project);
      level.GetFullPath();
      level_dir.assign(dir_part);
      level_known = true;
    }
    level.SetFileName(file_part);
    ListPos lp = project->AddMember(level, kind, 0, 0, parent);
    if (!lp) continue;
    CPrjFileItem* m = CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp));
    if (index) index->emplace(path, m);
    project->ShowItemInWindow(m);
    // Kinds with an output name are member kinds: m is a CPrjMember.
    std::string_view out_name;
    if (out_names && outname_kind(kind) && entries.get(line_key(key, n, -1, "OutName"), 0, out_name))
      static_cast<CPrjMember*>(m)->SetOutputName(std::string(out_name));
  }
  return 1;
}

int WriteConfigMemberSection(CPrjProject* project, CPrjConfig* c) {
  if (!project || !c) return 0;
  const std::string section = std::string(kMember) + "-" + c->GetConfigName(0);
  if (!add(section, "F0", fmt("%d", c->GetConfigMemberCount() + 1))) return 0;
  if (!add(section, "F1", "0 m 1 " + c->GetReferencedFileDir(0) + c->GetReferencedFileName())) return 0;
  const int index = c->GetConfigIndex();
  int n = 1;
  for (ListPos p = c->GetFirstConfigMemberPosition(); p;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
    if (!m) continue;
    ++n;
    char head[48];
    std::snprintf(head, sizeof head, "%d %s %d ", m->GetDependencyCount(index),
                  GetMemberKindLetter(m->GetFileKind()).c_str(), m->IsLinkedIn(index));
    if (!add(section, fmt("F%d", n), head + m->GetItemPathText())) return 0;
    int k = 0;
    for (ListPos d = m->GetFirstDependencyPosition(index); d;)
      if (CPrjConfigItem* dep = m->GetNextDependency(index, d))
        if (!add(section, fmt("F%d-%d", n, ++k), "- " + dep->GetItemRelativePath(0))) return 0;
  }
  return 1;
}

int ReadConfigMemberSection(CPrjProject* project, const std::string& file, CPrjConfig* c,
                            const MemberTextIndex* members) {
  if (!project || !c) return 0;
  const std::string section = std::string(kMember) + "-" + c->GetConfigName(1);
  const int count = static_cast<int>(pf().ProfileGetInt(section, "F0", 0));
  std::string line, target;
  int number, kind, linked;
  if (!ReadRequiredEntry(section, "F1", line, file, 1)) return 0;
  if (!ParseConfigMemberLine(line, number, kind, linked, target)) return 0;
  c->SetTargetFileName(name_ext(target));
  const std::string dir =
      project->FolderTextAsRead(kzopt::SplitPathParts(target, kzopt::kPartDrive | kzopt::kPartDir));
  const std::string dir_text = project->GetProjectDirText();
  CPrjPath resolved(dir, dir_text, 0, nullptr);
  const std::string full = resolved.GetFullPath();
  switch (kzopt::CheckDirectoryPath(full)) {
    case 0: {
      const int a = ManMessageBox(msg::kTargetDirMissing, "", MessagePathAfter(msg::kTargetDirMissing, full), 0, kMbYesNoCancel);
      if (a == kIdCancel) return 0;
      if (a == kIdYes) {
        if (!kzopt::CreateDirectoryPath(full)) return 0;
      } else {
        ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
      }
      break;
    }
    case -1:
      ManMessageBox(msg::kDirPathInvalid, "", MessagePathAfter(msg::kDirPathInvalid, full), 0, 0);
      ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
      break;
    default: break;
  }
  c->SetTargetDir(dir);
  const int index = c->GetConfigIndex();
  ListPos previous = nullptr;
  // A line's full path is its folder's, resolved once per folder text, and
  // its file name.
  std::unordered_map<std::string, std::string> full_dirs;
  const SectionEntries entries(section, file);
  char key[48];
  for (int n = 2; n <= count; ++n) {
    int deps;
    std::string_view text, path;
    if (!entries.get(line_key(key, n), 1, text)) return 0;
    if (!parse_config_member_line(text, deps, kind, linked, path)) return 0;
    // A line written as the member section wrote the member names it
    // (the same text resolves to the same full path); any other text is
    // resolved and searched for.
    CPrjFileItem* found = nullptr;
    const std::string line_text(path);
    if (members)
      if (auto known = members->find(line_text); known != members->end()) found = known->second;
    if (!found) {
      const std::string path_text = project->PathTextAsRead(line_text);
      const auto [dir_part, file_part] = kzopt::DirAndFileParts(path_text);
      auto at = full_dirs.find(std::string(dir_part));
      if (at == full_dirs.end()) {
        CPrjFilePath fp(path_text, dir_text, 1, project);
        at = full_dirs.emplace(std::string(dir_part), fp.GetFullPath()).first;
      }
      found = project->FindMember(at->second + std::string(file_part), nullptr, -1, 1, nullptr, GetFileKindByPath(path));
    }
    // Every buildable kind is a member kind (a CPrjMember).
    if (!found || !buildable(found->GetFileKind())) continue;
    auto* m = static_cast<CPrjMember*>(found);
    m->SetLinkedIn(index, linked);
    previous = previous ? c->InsertConfigMemberAfter(previous, m) : c->MoveConfigMemberToHead(m);
    if (!outname_kind(m->GetFileKind())) continue;
    std::vector<std::string> names;
    for (int k = 1; k <= deps; ++k) {
      std::string_view dline, dpath;
      int dkind;
      if (!entries.get(line_key(key, n, k), 1, dline) || !parse_dependency_line(dline, dkind, dpath)) return 0;
      if (dkind == kKindDependency) names.emplace_back(dpath);
    }
    if (!names.empty()) c->UpdateMemberDependencies(m, names, 0);
  }
  return 1;
}

// [Version].

void GetDLLVersion(int& a, int& b, int& c, int& d) {
  a = b = c = d = 0;
  if (&kz_version_block == nullptr) return;
  std::sscanf(kz_version_block.file_version_text, "%d, %d, %d, %d", &a, &b, &c, &d);
}

int ReadVersionSection(CPrjProject* project, const std::string& file) {
  std::string v;
  if (!ReadRequiredEntry(kVersion, "DLLVer", v, file, 0)) return -1;
  const int n = static_cast<int>(pf().ProfileGetInt(kVersion, "PRJVer", 0));
  if (n != 0) {
    project->customizeBuild = 1;
    project->autoInRomRam = 1;
    return n;
  }
  if (ReadRequiredEntry(kVersion, "CustomizeBuild", v, file, 0)) project->customizeBuild = 1;
  project->autoInRomRam = ReadRequiredEntry(kVersion, "AutoINROMRAM", v, file, 0) ? 1 : 0;
  return 0;
}

int WriteVersionSection(CPrjProject*, const std::string&, const std::string& version, int layout) {
  std::string text = version;
  if (text.empty()) {
    int a, b, c, d;
    GetDLLVersion(a, b, c, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d.%d", a, b, c, d);
    text = buf;
  }
  if (!add(kVersion, "DLLVer", text)) return 0;
  return layout ? add(kVersion, "PRJVer", "1") : add(kVersion, "CustomizeBuild", "1");
}

// Customize Build sections.

void SetManagerStepLists(const ToolStepList* const* lists) { g_manager_lists = lists; }
const ToolStepList* const* GetManagerStepLists() { return g_manager_lists; }

int CopyCustomizeBuildFromSettings(CPrjProject* project) {
  if (!project) return 0;
  // Without manager settings there is nothing to copy: the lists stay empty.
  if (!g_manager_lists) return 1;
  for (int i = 0; i < kStepListCount; ++i) {
    ToolStepList* l = project->GetToolStepList(i);
    if (!l) return 0;
    if (!g_manager_lists[i]) continue;
    for (const auto& s : *g_manager_lists[i]) {
      auto t = std::make_unique<CManTool>();
      t->CopyFrom(*s);
      l->push_back(std::move(t));
    }
  }
  return 1;
}

int ReadToolListSection(CPrjProject* project, const std::string& file, const std::string& section,
                        ToolStepList* list) {
  if (!list) return 0;
  // The layout holds every list with its Count: a file cut before it is
  // damaged (named; the caller keeps the project from being saved).
  std::string held;
  if (!ReadRequiredEntry(section, "Count", held, file, 1)) return -1;
  const int count = static_cast<int>(pf().ProfileGetInt(section, "Count", 0));
  // Every entry is written with all its keys: one that is missing is a cut
  // (the first named), the entries read so far are kept and the project is
  // damaged, so that a save never writes the list back shorter.
  bool cut = false;
  auto need = [&](int i, const std::string& key, std::string& v) {
    if (ReadRequiredEntry(section, fmt("T%d-", i) + key, v, file, cut ? 0 : 1)) return true;
    cut = true;
    return false;
  };
  auto text = [&](int i, const char* key) {
    std::string v;
    need(i, key, v);
    return v;
  };
  auto number = [&](int i, const char* key) {
    std::string v;
    if (!need(i, key, v)) return 0;
    return static_cast<int>(pf().ProfileGetInt(section, fmt("T%d-", i) + key, 0));
  };
  // The count is the file's word: the list ends at the first entry that is
  // missing (named once), never past what the file holds.
  for (int i = 0; i < count && !cut; ++i) {
    std::string probe;
    if (!need(i, "ExeName", probe)) break;
    auto s = std::make_unique<CPrjToolStep>(project);
    s->SetToolTitle(text(i, "Title"));
    s->SetToolExeName(text(i, "ExeName"));
    s->SetToolOption(text(i, "Option"));
    s->SetToolDirectory(text(i, "Directory"));
    s->SetToolDisable(number(i, "Disable"));
    s->SetToolAddOptDialog(number(i, "AddOptDialog"));
    s->SetToolAddOption(text(i, "AddOption"));
    s->SetToolUseOutput(number(i, "UseOutput"));
    const int lines = number(i, "FileDataCount");
    std::string data;
    for (int j = 0; j < lines; ++j) {
      std::string v;
      if (!need(i, fmt("FileData-%d", j), v)) break;
      data += v + "\r\n";
    }
    s->SetToolFileData(data);
    list->push_back(std::move(s));
  }
  return cut ? -1 : 1;
}

int WriteToolListSection(const std::string&, const std::string& section, const ToolStepList* list) {
  if (!list) return add(section, "Count", "");
  if (!add(section, "Count", fmt("%d", static_cast<int>(list->size())))) return 0;
  int i = 0;
  for (const auto& s : *list) {
    const std::string t = fmt("T%d-", i);
    if (!add(section, t + "Title", s->GetToolTitle()) || !add(section, t + "ExeName", s->GetToolExeName()) ||
        !add(section, t + "Option", s->GetToolOption()) || !add(section, t + "Directory", s->GetToolDirectory()) ||
        !add(section, t + "Disable", fmt("%d", s->GetToolDisable())) ||
        !add(section, t + "AddOptDialog", fmt("%d", s->GetToolAddOptDialog())) ||
        !add(section, t + "AddOption", s->GetToolAddOption()) ||
        !add(section, t + "UseOutput", fmt("%d", s->GetToolUseOutput())))
      return 0;
    std::string rest = s->GetToolFileData();
    int j = 0;
    for (size_t e; (e = rest.find("\r\n")) != std::string::npos; ++j) {
      if (!add(section, fmt("T%d-FileData-%d", i, j), rest.substr(0, e))) return 0;
      rest.erase(0, e + 2);
    }
    if (!rest.empty() && !add(section, fmt("T%d-FileData-%d", i, j++), rest)) return 0;
    if (!add(section, t + "FileDataCount", fmt("%d", j))) return 0;
    ++i;
  }
  return 1;
}

int ReadCustomizeBuildSections(CPrjProject* project, const std::string& file) {
  if (!project) return 0;
  if (!project->customizeBuild) {
    if (CopyCustomizeBuildFromSettings(project)) return 1;
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  for (int i = 0; i < kStepListCount; ++i) {
    const int r = ReadToolListSection(project, file, StepListName(i), project->GetToolStepList(i));
    if (r == 0) {
      ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
      return 0;
    }
    if (r < 0 && !project->damagedOnRead) {
      // A cut file: it opens read-only, so that a save never writes the
      // lost lists or entries back as empty or shorter ones.
      project->damagedOnRead = 1;
      ManMessageBox(msg::kProjectReadOnly, "", MessagePathAfter(msg::kProjectReadOnly, file), 0, 0);
    }
  }
  return 1;
}

int WriteCustomizeBuildSections(CPrjProject* project, const std::string& file) {
  if (!project) return 0;
  for (int i = 0; i < kStepListCount; ++i)
    if (!WriteToolListSection(file, StepListName(i), project->GetToolStepList(i))) return 0;
  return 1;
}

// Directory sections.

int WriteDirInfoSection(CPrjProject* project, CPrjConfig* c, int suffixed) {
  if (!project || !c) return 0;
  const std::string section = suffixed ? "DirInfo-" + c->GetConfigName(0) : std::string("DirInfo");
  if (!(suffixed ? add(section, "CONFIG", c->GetConfigDirPath(0)) : add(section, "PRJ", project->GetProjectDirText())))
    return 0;
  return add(section, "OBJ", c->GetObjDirPath(0)) && add(section, "LST", c->GetLstDirPath(0)) &&
                 add(section, "OPT", c->GetOptDirPath(0))
             ? 1
             : 0;
}

namespace {

enum DirKey { kConfigKey, kObjKey, kLstKey, kOptKey };

int read_dir(CPrjProject* project, const std::string& file, CPrjConfig* c, int suffixed, DirKey key) {
  if (!project || !c) return 0;
  static const char* const kKeys[] = {"CONFIG", "OBJ", "LST", "OPT"};
  static const char* const kSubs[] = {"", "OBJ\\", "LST\\", "OPT\\"};
  const std::string n = c->GetConfigName(1);
  const std::string section = suffixed ? "DirInfo-" + n : std::string("DirInfo");
  std::string value;
  if (!ReadRequiredEntry(section, kKeys[key], value, file, 0))
    value = (n.empty() ? std::string() : n + "\\") + kSubs[key];
  value = project->FolderTextAsRead(value);
  CPrjPath resolved(value, project->GetProjectDirText(), 0, nullptr);
  const std::string full = resolved.GetFullPath();
  const bool asks = key == kObjKey || key == kLstKey;
  // A missing folder outside the project's folder is not made by the open:
  // the build makes it once the person trusts it.
  const bool outside =
      !full.empty() && !InsideProjectFolder(project, full + (full.back() == '\\' ? "x" : "\\x"));
  const uint32_t missing = key == kObjKey ? msg::kObjDirMissing : msg::kLstDirMissing;
  switch (outside ? 1 : kzopt::CheckDirectoryPath(full)) {
    case 0:
      if (!asks) {
        if (!kzopt::CreateDirectoryPath(full)) return 0;
        break;
      }
      switch (ManMessageBox(missing, "", MessagePathAfter(missing, full), 0, kMbYesNoCancel)) {
        case kIdCancel: return 0;
        case kIdYes:
          if (!kzopt::CreateDirectoryPath(full)) return 0;
          break;
        default: ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0); break;
      }
      break;
    case -1:
      ManMessageBox(msg::kDirPathInvalid, "", MessagePathAfter(msg::kDirPathInvalid, full), 0, 0);
      if (!asks) return 0;
      ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
      break;
    default: break;
  }
  switch (key) {
    case kConfigKey: c->SetConfigDirPath(value); return 1;
    case kObjKey: c->SetObjDirPath(value); return 1;
    case kLstKey: c->SetLstDirPath(value); return 1;
    default: return c->SetOptDirPath(value);
  }
}

}  // namespace

int ReadConfigDirEntry(CPrjProject* p, const std::string& f, CPrjConfig* c) { return read_dir(p, f, c, 1, kConfigKey); }
int ReadOptDirEntry(CPrjProject* p, const std::string& f, CPrjConfig* c, int s) { return read_dir(p, f, c, s, kOptKey); }
int ReadObjDirEntry(CPrjProject* p, const std::string& f, CPrjConfig* c, int s) { return read_dir(p, f, c, s, kObjKey); }
int ReadLstDirEntry(CPrjProject* p, const std::string& f, CPrjConfig* c, int s) { return read_dir(p, f, c, s, kLstKey); }

// The sections together.

int WriteProjectSections(CPrjProject* project, const std::string& path) {
  if (!project) return 0;
  CProfileFunc& p = pf();
  p.ProfileOpen(path);
  p.ProfileDeleteSection(kVersion);
  p.ProfileDeleteSections("MEMBER");
  p.ProfileDeleteSections("DirInfo-");
  for (int i = 0; i < kStepListCount; ++i) p.ProfileDeleteSection(StepListName(i));
  int ok = WriteVersionSection(project, path, "", 1) && WriteMemberSection(project);
  for (ListPos c = project->GetFirstConfigPosition(); c && ok;)
    if (CPrjConfig* config = CPrjProject::GetNextConfig(c))
      ok = WriteDirInfoSection(project, config, 1) && WriteConfigMemberSection(project, config);
  ok = ok && WriteCustomizeBuildSections(project, path) && p.ProfileSave(path);
  p.ProfileClose();
  if (ok) project->ClearProjectModified();
  return ok ? 1 : 0;
}

int ReadProjectSections(CPrjProject& project, const std::string& path, int& version) {
  version = -1;
  CProfileFunc& p = pf();
  p.ProfileOpen(path);
  const std::string win = kzsys::from_native(path);
  project.InitProject(nullptr, win);
  project.SetProjectDirText(kzopt::SplitPathParts(win, kzopt::kPartDrive | kzopt::kPartDir));
  for (const char* name : {"Dependencies", "Debug"}) {
    CPrjFilePath fp(name, "", 0, nullptr);
    project.AddMember(fp, kKindFolder, 0, 0, nullptr);
  }
  auto done = [&](int r) {
    p.ProfileClose();
    project.ClearProjectModified();
    return r;
  };
  std::vector<std::string> names;
  if (CPrjFile* f = p.current())
    for (int i = 0; i < f->count(); ++i) {
      const std::string& s = f->at(i).GetName();
      if (s.size() > 8 && kzopt::EqualNoCase(s.substr(0, 8), "DirInfo-")) names.push_back(s.substr(8));
    }
  version = ReadVersionSection(&project, win);
  for (const auto& n : names) {
    if (!project.AddConfig(n, nullptr)) return done(0);
    CPrjConfig* c = project.FindConfigByName(n);
    if (!project.GetActiveConfig()) project.SetActiveConfig(c);
    if (!ReadConfigDirEntry(&project, win, c) || !ReadOptDirEntry(&project, win, c, 1) ||
        !ReadObjDirEntry(&project, win, c, 1) || !ReadLstDirEntry(&project, win, c, 1))
      return done(0);
  }
  MemberTextIndex members;
  if (!ReadMemberSection(&project, win, &members)) return done(0);
  for (ListPos c = project.GetFirstConfigPosition(); c;)
    if (CPrjConfig* config = CPrjProject::GetNextConfig(c))
      if (!ReadConfigMemberSection(&project, win, config, &members)) return done(0);
  return done(ReadCustomizeBuildSections(&project, win));
}

}  // namespace kzprj
