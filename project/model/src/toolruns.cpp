// What a configuration prepares before the build runs a tool (the option
// data file, the command line and the output name, the dependency listing's
// option file) and the list and converter file names it offers; then the
// single option edits that the module's exports and its own set-up make.
#include <memory>

#include "kzopt/cnv.h"
#include "kzopt/cpl.h"
#include "kzopt/family.h"
#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"

namespace kzprj {
namespace {

using Obj = std::unique_ptr<kzopt::CTolOpt>;

// The expansion of text when 0 < n < size; else false.
bool expand_fits(const std::string& text, CPrjConfig* c, CPrjFileItem* m, int size, std::string& out) {
  // An empty expansion and one of size characters or more both fail, so a fitting result leaves
  // room for its closing NUL: with size 260 the longest accepted text has 259 characters. A zero
  // or negative size counts as 0 and refuses every text. Note that out holds the expansion even
  // when the answer is false.
  out = ExpandModelListMacros(text, c, m);
  return !out.empty() && out.size() < static_cast<size_t>(size > 0 ? size : 0);
}

// Writes the text with native paths, again while the file error box
// answers Retry; a file linked out of the project is refused (0).
int write_retrying(ProjectContext* project, kzopt::CTolOpt* o, const std::string& path, const std::string& text) {
  return WriteProjectOptionFile(project, o, path, kzopt::NativeOptionFileText(text), true);
}

// A line whose quoted path holds '"' itself (more than two quotes in one
// line of the librarian's or converter's option file): E4213W naming the
// path, and true (the run is refused rather than handing the tool other
// words).
bool refuse_quoted_path(const std::string& text) {
  // Walks the text line by line; a last line without a newline is checked too, because its end is
  // set to the text size.
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const size_t first = line.find('"'), last = line.rfind('"');
    // Compares the second quote of the line with its last one. In "a" they are the same and the
    // line passes; in "a"b" the second quote is not the last, so the line is refused and the
    // message names a"b, the part between the outer quotes. A line with a single quote passes,
    // since first and last are then the same position.
    if (first != std::string::npos && last > first && line.find('"', first + 1) != last) {
      ManMessageBox(8077, "", "\r\n" + line.substr(first + 1, last - first - 1), 0, kMbOk);
      return true;
    }
    from = end + 1;
  }
  return false;
}

// The pending register-bank object (one per module).
std::unique_ptr<kzopt::CTolOptLnk> g_pending_banks;

}  // namespace

// Returns 0 with command and output_name empty on every failure, so a caller may start the tool
// only on a nonzero result. On success both hold macro-expanded text, and the option data file
// named in the command has been written or was already there.
int CPrjConfigOptions::PrepareToolRun(CPrjFileItem* member, int tool, std::string& command, int size,
                                      std::string& output_name, int write_always) {
  command.clear();
  output_name.clear();
  auto* self = static_cast<CPrjConfig*>(this);
  // Tools 0 and 1 run on the given member and tools 2 to 4 on the configuration's target item. Any
  // other tool number, or a missing item, ends here before anything is prepared or written.
  CPrjFileItem* subject = tool == 0 || tool == 1 ? member : tool >= 2 && tool <= 4 ? targetItem.get() : nullptr;
  if (!subject) return 0;
  const std::string path = subject->GetItemFullPath();
  // Only the compiler and the assembler have member sets; the other tools
  // take their common set whatever member is given.
  if (tool >= 2) member = nullptr;
  Obj o = PrepareToolOption(tool, member, 1);
  if (!o) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  std::string data_file;
  GetToolFileName(o.get(), member, data_file, 4);
  // The librarian's and converter's option texts name the objects and the
  // load module: checked at each run.
  const bool quoted = tool == 3 || tool == 4;
  // An existing data file is left alone unless write_always is set, so the text is normally built
  // just when it will be written. Tools 3 and 4 build it on every run because the quote test needs
  // it, even if the file then stays as it is.
  if (quoted || write_always || !kzopt::CheckFileExists(data_file, 0)) {
    const std::string option_text = BuildOptionFileText(o.get(), member, 0, 0, 0);
    if (quoted && refuse_quoted_path(option_text)) return 0;
    if ((write_always || !kzopt::CheckFileExists(data_file, 0)) &&
        write_retrying(GetProject(), o.get(), data_file, option_text) != 1)
      return 0;
  }
  // With an empty source_list the files matching the list name are deleted before the compiler
  // runs, so a list from an earlier run cannot be taken for this run's. If no name can be formed
  // there is nothing to delete.
  if (tool == 0)
    if (auto* cpl = dynamic_cast<kzopt::CTolOptCpl*>(o.get()); cpl && cpl->source_list.empty()) {
      std::string list;
      if (GetToolListFileName(o.get(), member, list, 260, 1)) kzopt::DeleteFilesByPattern(list, 0);
    }
  const std::string cpu_file = GetCsvFile(1);
  std::string out_name, add_in;
  // Must come before GetCommandLine: it receives out_name and add_in, and add_in is then passed on
  // to build the final command.
  o->BuildCommandLine(path, data_file, cpu_file, out_name, add_in);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), '\0');
  int result = o->GetCommandLine(path, data_file, cpu_file, buffer.data(), add_in, size);
  std::string expanded;
  // The size limit applies twice, to the raw command in the buffer and to its expansion, because
  // macros can make the text longer. The output name is expanded without a limit, and only once
  // the command itself has been accepted.
  if (result && expand_fits(buffer.data(), self, member, size, expanded)) {
    command = expanded;
    output_name = ExpandModelListMacros(out_name, self, member);
  } else {
    result = 0;
  }
  return result;
}

// Works like PrepareToolRun but needs a member, and rewrites its option file on each call instead
// of reusing one found on disk. Selector 4 names that option file and selector 2 the file passed
// to the command as its output.
int CPrjConfigOptions::PrepareDependencyRun(CPrjFileItem* member, int tool, std::string& command, int size) {
  command.clear();
  if (!member) return 0;
  auto* self = static_cast<CPrjConfig*>(this);
  Obj o = PrepareToolOption(tool, member, 1);
  if (!o) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  // The analysis files are named under the stored option directory, which
  // is resolved against the project directory.
  const std::string base = GetProject() ? GetProject()->GetProjectDirText() : "";
  // Gives the full path, or the name as it stands when it cannot be resolved. An empty name is
  // returned empty, which both uses below take as a reason to stop.
  auto analysis_file = [&](int selector) {
    std::string name = member->GetMemberAnalysisFile(self, selector), full;
    if (!name.empty() && kzopt::ResolveFullPath(name, full, base)) name = full;
    return name;
  };
  const std::string dep_file = analysis_file(4);
  if (dep_file.empty()) return 0;
  const std::string text = ExpandModelListMacros(o->GetDependencyOptionText(), self, member);
  // The old option file is deleted before the new one is written, so if the write is refused no
  // earlier content stays behind under that name.
  kzopt::DeleteFileReported(dep_file, 0);
  if (write_retrying(GetProject(), o.get(), dep_file, text) != 1) return 0;
  const std::string out_file = analysis_file(2);
  if (out_file.empty()) return 0;
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), '\0');
  int result = o->GetDependencyCommandLine(member->GetItemFullPath(), dep_file, out_file, GetCsvFile(1),
                                           buffer.data(), size);
  std::string expanded;
  if (result && expand_fits(buffer.data(), self, member, size, expanded)) command = expanded;
  else result = 0;
  return result;
}

// Asks the option object for a name template of the given list kind and expands its macros for the
// member. Returns 0 with out empty when there is no object, no template, or the expansion is empty
// or does not fit size.
int CPrjConfigOptions::GetToolListFileName(kzopt::CTolOpt* o, CPrjFileItem* member, std::string& out, int size,
                                           int list_kind) {
  out.clear();
  if (!o || size <= 0) return 0;
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  if (!o->GetListFileTemplate(buffer.data(), size, list_kind)) return 0;
  std::string expanded;
  if (!expand_fits(buffer.data(), static_cast<CPrjConfig*>(this), member, size, expanded)) return 0;
  out = expanded;
  return 1;
}

int CPrjConfigOptions::GetMemberListFileName(CPrjFileItem* member, std::string& out, int size) {
  out.clear();
  // The object is used as created, without loading the configuration's option text, so the name
  // follows the template of a fresh assembler object and not the member's stored options.
  Obj o = kzopt::KzFamily::CreateToolOption(1);
  if (!o) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return 0;
  }
  return GetToolListFileName(o.get(), member, out, size, 0);
}

// The names depend on the item's kind. A C, C++ or assembler source gives up to two names, one
// from tool 1 and one from tool 2. A project file gives the librarian's list for project type 3,
// or linker list kinds 1 to 4 for types 1, 2 and 4. Anything else leaves out empty.
void CPrjConfigOptions::CollectListFileNames(CPrjFileItem* item, int kind, std::vector<std::string>& out) {
  out.clear();
  struct Use {
    int tool;
    std::vector<int> kinds;
    CPrjFileItem* member;
  };
  std::vector<Use> uses;
  const int type = GetProject() ? GetProject()->GetProjectType() : 0;
  if (kind == kKindC || kind == kKindAsm || kind == kKindCpp) {
    uses = {{1, {0}, item}, {2, {0}, item}};
  } else if (kind == kKindProjectFile) {
    if (type == 3) uses = {{3, {0}, nullptr}};
    else if (type == 1 || type == 2 || type == 4) uses = {{2, {1, 2, 3, 4}, nullptr}};
  }
  for (const auto& u : uses) {
    Obj o = kzopt::KzFamily::CreateToolOption(u.tool);
    if (!o) continue;
    for (int k : u.kinds) {
      std::string name;
      // A kind without a template or with too long a name is left out, so out can be shorter than
      // the number of kinds asked for and its indexes do not tell the kind.
      if (GetToolListFileName(o.get(), u.member, name, 260, k)) out.push_back(name);
    }
  }
}

// Applies to project types 1 and 4; for others out stays empty. One converter object serves all
// four kinds: setting its kind field changes the template that GetToolFileName reads, so the field
// must be set before each call.
void CPrjConfigOptions::CollectConverterFileNames(std::vector<std::string>& out) {
  out.clear();
  const int type = GetProject() ? GetProject()->GetProjectType() : 0;
  if (type != 1 && type != 4) return;
  Obj o = kzopt::KzFamily::CreateToolOption(4);
  auto* cnv = dynamic_cast<kzopt::CTolOptCnv*>(o.get());
  if (!cnv) return;
  for (int k = 0; k <= 3; ++k) {
    cnv->kind = k;
    std::string name;
    if (GetToolFileName(cnv, nullptr, name, 1)) out.push_back(name);
  }
}

// Edits.

namespace {

// A member may be edited for the tool only with its own record and the
// right kind; no member: the tool's common set.
bool member_editable(CPrjConfigOptions* c, CPrjFileItem* m, int tool) {
  // The tool's own record is required because an edit is applied back to the member's slot;
  // without this test, editing a member that uses the common set would create an own record for
  // it.
  if (!m) return true;
  const int k = m->GetFileKind();
  const bool kind_ok = (tool == 0 && IsCKind(k)) || (tool == 1 && k == kKindAsm);
  return kind_ok && m->GetMemberToolOption(c->GetConfigIndex());
}

}  // namespace

// The common pattern: prepare, change, apply, notify.
template <class T, class F>
static int edit(CPrjConfigOptions* c, int tool, CPrjFileItem* member, int notify, F&& change) {
  // Works on a temporary object loaded from the stored set. Until ApplyToolOption runs, nothing of
  // the change is kept, so a wrong object type or a change that returns false leaves the record
  // and its option file as they were and gives 0.
  Obj o = c->PrepareToolOption(tool, member, 1);
  if (!o) return 0;
  T* t = dynamic_cast<T*>(o.get());
  if (!t) return 0;
  if (!change(*t)) return 0;
  // Stores the record and writes the option file before the notification, so whoever is notified
  // reads the new options.
  c->ApplyToolOption(o.get(), member, tool);
  if (notify)
    if (ProjectContext* p = c->GetProject()) p->NotifyManagerInfo(3, static_cast<CPrjConfig*>(c));
  return 1;
}

int CPrjConfigOptions::SetItronOption(CPrjFileItem* member, int on, int notify) {
  if (!member_editable(this, member, 0)) return 0;
  return edit<kzopt::CTolOptCpl>(this, 0, member, notify, [&](kzopt::CTolOptCpl& o) {
    o.kerniva = on ? "KERNIVA" : "";
    return true;
  });
}

int CPrjConfigOptions::SetMemoryModelOption(CPrjFileItem* member, int model, int notify) {
  if (!member_editable(this, member, 0)) return 0;
  static const char* const kModels[] = {"SMALL", "MEDIUM", "COMPACT", "LARGE"};
  return edit<kzopt::CTolOptCpl>(this, 0, member, notify, [&](kzopt::CTolOptCpl& o) {
    // A model outside 0 to 3 leaves the current one in place, yet the set is still applied and
    // notified. Model 2, for example, stores "COMPACT".
    if (model >= 0 && model <= 3) o.model = kModels[model];
    return true;
  });
}

// The text holds directories separated by tabs. Mode 2 replaces the whole list with them; mode 1
// hands them one at a time to SetIncludeAt with index -1. Other modes, an empty text and tools
// other than 0 and 1 are refused before any object is prepared.
int CPrjConfigOptions::SetIncludeList(CPrjFileItem* member, int tool, const std::string& text, int notify,
                                      int mode) {
  if (text.empty() || (tool != 0 && tool != 1) || !member_editable(this, member, tool)) return 0;
  if (mode != 1 && mode != 2) return 0;
  std::vector<std::string> dirs;
  kzopt::SplitTokens(text, "\t", dirs);
  return edit<kzopt::CTolOpt>(this, tool, member, notify, [&](kzopt::CTolOpt& o) {
    if (mode == 2) o.SetIncludeList(dirs);
    else
      for (const auto& d : dirs) o.SetIncludeAt(-1, d);
    return true;
  });
}

// Rebuilds the list with directory placed before the first entry that matches one of the
// tab-separated references, ignoring case. With A, B, C, D, moving D before B finds d = 3 and ref
// = 1 and gives A, D, B, C. A directory not yet listed is inserted, and when no reference matches
// it goes to the end.
int CPrjConfigOptions::MoveIncludeEntryBefore(CPrjFileItem* member, int tool, const std::string& reference,
                                              const std::string& directory, int notify) {
  if (reference.empty() || directory.empty() || (tool != 0 && tool != 1) ||
      !member_editable(this, member, tool))
    return 0;
  std::vector<std::string> refs;
  kzopt::SplitTokens(reference, "\t", refs);
  bool unchanged = false;
  const int r = edit<kzopt::CTolOpt>(this, tool, member, notify, [&](kzopt::CTolOpt& o) {
    const int n = o.GetIncludeCount();
    int d = -1, ref = -1;
    for (int i = 0; i < n; ++i) {
      const std::string e = o.GetIncludeAt(i);
      if (d < 0 && kzopt::EqualNoCase(e, directory)) d = i;
      if (ref < 0)
        for (const auto& x : refs)
          if (kzopt::EqualNoCase(e, x)) {
            ref = i;
            break;
          }
    }
    // Equal indexes mean that directory is itself the reference entry, or that neither was found
    // (both -1). Returning false keeps edit from storing and notifying, and the flag turns the
    // resulting 0 into success, since edit gives the same 0 for real failures.
    if (d == ref) {
      unchanged = true;
      return false;
    }
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i) {
      if (i == d) continue;
      if (i == ref) list.push_back(directory);
      list.push_back(o.GetIncludeAt(i));
    }
    if (ref < 0) list.push_back(directory);
    o.SetIncludeList(list);
    return true;
  });
  return unchanged ? 1 : r;
}

// With an object from the caller, the entry is removed in that object and storing it is left to
// the caller. Without one, an object is prepared and applied here. A directory that is not in the
// list still counts as success.
int CPrjConfigOptions::RemoveIncludeEntry(const std::string& directory, int notify, kzopt::CTolOpt* object,
                                          CPrjFileItem* member, int tool) {
  Obj own;
  if (!object) {
    own = PrepareToolOption(tool, member, 1);
    if (!own) return 0;
    object = own.get();
  }
  for (int i = 0; i < object->GetIncludeCount(); ++i)
    if (kzopt::EqualNoCase(object->GetIncludeAt(i), directory)) {
      object->RemoveIncludeAt(i);
      // Stops after the first match; removing an entry shifts the ones behind it, so going on with
      // the same index would skip one.
      break;
    }
  if (own) ApplyToolOption(own.get(), nullptr, tool);
  if (notify)
    if (ProjectContext* p = GetProject()) p->NotifyManagerInfo(3, static_cast<CPrjConfig*>(this));
  return 1;
}

namespace {
// Falls back to the text as typed when it cannot be formatted as a value, so the caller's input is
// not lost.
std::string option_value(const std::string& text) {
  std::string out;
  return kzopt::FormatOptionValue(text, out, -1, 16) ? out : text;
}
}  // namespace

// Tabs separate the groups and slashes the names within a group: "P/C<tab>D" becomes {P, C} and
// {D}, both set at the one address.
int CPrjConfigOptions::SetSectionArea(const std::string& address, const std::string& sections, int notify) {
  std::vector<std::string> pieces;
  kzopt::SplitTokens(sections, "\t", pieces);
  std::vector<std::vector<std::string>> groups;
  for (const auto& p : pieces) {
    std::vector<std::string> names;
    kzopt::SplitTokens(p, "/", names);
    groups.push_back(names);
  }
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    o.SetSectionLine(-1, option_value(address), groups);
    return true;
  });
}

int CPrjConfigOptions::DeleteSectionArea(const std::string& sections, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    // An empty text removes nothing, but the linker set is still applied and the notification
    // still sent.
    if (!sections.empty()) o.RemoveSections(sections);
    return true;
  });
}

int CPrjConfigOptions::SetRomArea(const kzopt::LinkerArea& a, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    // The last field is set here, 1 for ROM and 0 in SetRamArea, whatever the caller's area holds
    // in it.
    o.SetRomArea({a.name, option_value(a.start), option_value(a.end), 1});
    return true;
  });
}

int CPrjConfigOptions::SetRamArea(const kzopt::LinkerArea& a, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    o.SetRamArea({a.name, option_value(a.start), option_value(a.end), 0});
    return true;
  });
}

int CPrjConfigOptions::SetMapList(int value, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    o.map_list = value;
    return true;
  });
}

int CPrjConfigOptions::SetEntryPoint(const std::string& text, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    o.entry = text;
    return true;
  });
}

int CPrjConfigOptions::SetAutoLocate(int value, int notify) {
  return edit<kzopt::CTolOptLnk>(this, 2, nullptr, notify, [&](kzopt::CTolOptLnk& o) {
    // A negative value is stored as an empty string, while 0 is stored as "0"; the two must stay
    // distinct.
    o.auto_locate = value >= 0 ? std::to_string(value) : std::string();
    return true;
  });
}

// Begins a bank edit that spans several calls: this one loads the linker set into the pending
// object, SetRegisterBank changes it, and FreeRegisterBank stores it. The whole linker set is
// written back at the end, so another linker edit made in between would be replaced by the state
// loaded here.
int CPrjConfigOptions::NewRegisterBank(int count) {
  // A second opening releases the object still pending.
  g_pending_banks.reset();
  Obj o = PrepareToolOption(2, nullptr, 1);
  auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(o.get());
  if (!lnk) return 0;
  // Ownership passes to the typed pointer only after the cast has succeeded; on failure the object
  // is still freed by o and nothing is pending.
  o.release();
  g_pending_banks.reset(lnk);
  g_pending_banks->BeginRegisterBanks(count);
  return 1;
}

int CPrjConfigOptions::SetRegisterBank(int index, int used) {
  if (!g_pending_banks) return 0;
  g_pending_banks->SetRegisterBank(index, used);
  return 1;
}

int CPrjConfigOptions::FreeRegisterBank(int count, int notify, std::string* banks) {
  if (!g_pending_banks) return 0;
  // Taking the object out of the global ends the edit, so a second call, or SetRegisterBank
  // without a new opening, returns 0.
  std::unique_ptr<kzopt::CTolOptLnk> o = std::move(g_pending_banks);
  o->EndRegisterBanks(count);
  // Read after EndRegisterBanks, so the caller gets the finished bank text, the same state that is
  // stored below.
  if (banks) *banks = o->GetRegisterBanks();
  ApplyToolOption(o.get(), nullptr, 2);
  if (notify)
    if (ProjectContext* p = GetProject()) p->NotifyManagerInfo(3, static_cast<CPrjConfig*>(this));
  return 1;
}

int CPrjConfigOptions::RemoveLinkerFileEntries(kzopt::CTolOptLnk* o, const std::string& name, int mode) {
  if (name.empty() || !o || mode != 1) return 0;
  // Repeats on each list until RemoveListFile finds no more, so duplicate entries of one file go
  // as well.
  for (auto* list : {&o->alsf, &o->alrf})
    while (kzopt::CTolOptLnk::RemoveListFile(*list, name)) {
    }
  // Stores the record but writes no option file, unlike the edits that go through ApplyToolOption.
  SetToolOptionData(nullptr, o->GetOptionText(1, 0, 0), 2, o->GetExtraOptions(), -1);
  return 1;
}

int CPrjConfigOptions::RenameLinkerFileEntries(kzopt::CTolOptLnk* o, const std::string& old_name,
                                               const std::string& new_name) {
  if (old_name.empty() || new_name.empty() || !o) return 0;
  bool changed = false;
  for (auto* list : {&o->alsf, &o->alrf})
    if (kzopt::CTolOptLnk::RenameListFile(*list, old_name, new_name)) changed = true;
  if (changed) SetToolOptionData(nullptr, o->GetOptionText(1, 0, 0), 2, o->GetExtraOptions(), -1);
  return 1;
}

}  // namespace kzprj
