// Tool option sets of a configuration: one common record per tool and the
// own records of C, C++ and assembler members, their update times, the
// option objects made from them and applied back, and the option data
// files written from them.
#include <ctime>

#include "kzopt/cnv.h"
#include "kzopt/family.h"
#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/config.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"

namespace kzprj {
namespace {

using OptList = CPrjToolOptionList::List;
using Pos = CPrjToolOptionList::Pos;

int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

// Member kind and tool go together: C and C++ with the compiler, assembler
// sources with the assembler.
bool pairs(const CPrjFileItem* member, int tool) {
  // No member stands for a tool's common set, which goes with any tool.
  if (!member) return true;
  const int k = member->GetFileKind();
  return (tool == 0 && IsCKind(k)) || (tool == 1 && k == kKindAsm);
}

const char* common_ext(int tool) {
  static const char* const k[] = {".opc", ".opa", ".opl", ".opb", ".opv"};
  // Tool 5 has no extension here, so null tells callers that there is no option file to handle.
  return tool >= 0 && tool <= 4 ? k[tool] : nullptr;
}

// The lists of the outermost open batch.
kzopt::NativeOptionLists* g_batch_lists = nullptr;

}  // namespace

// Batches nest: the first one open creates the lists, and those opened while it lives borrow them.
// The outermost must therefore outlive the inner ones, which holds as long as batches are local
// variables.
OptionFileBatch::OptionFileBatch() : lists_(g_batch_lists) {
  if (lists_) return;
  own_ = std::make_unique<kzopt::NativeOptionLists>();
  lists_ = g_batch_lists = own_.get();
}

OptionFileBatch::~OptionFileBatch() {
  // Only the owner resets the global. This runs before own_ is destroyed, so the global is not
  // left pointing at freed lists.
  if (own_) g_batch_lists = nullptr;
}

CPrjToolOptionData::CPrjToolOptionData(CPrjConfig* owner, CPrjFileItem* m, int t, std::string option,
                                       std::string extra)
    : ownerConfig(owner), member(m), tool(t), optionText(std::move(option)), extraText(std::move(extra)) {
  parent_ = owner;
}

// Copies the texts but not the time: the copy counts as updated now. The member pointer is shared
// with the source record, not duplicated.
CPrjToolOptionData::CPrjToolOptionData(const CPrjToolOptionData& s, CPrjConfig* owner)
    : ownerConfig(owner), member(s.member), tool(s.tool), optionText(s.optionText), extraText(s.extraText),
      updateTime(now()) {
  parent_ = owner;
}

CPrjToolOptionList::~CPrjToolOptionList() { Clear(); }

void CPrjToolOptionList::Clear() {
  // The list owns its records. GetNext moves p on before the record is deleted, and the nodes
  // themselves go with RemoveAll.
  for (auto p = list_.GetHeadPosition(); p;) delete OptList::GetNext(p);
  list_.RemoveAll();
  // The run starts point at list nodes, so they must be cleared along with them.
  for (auto& r : run_start_) r = nullptr;
}

Pos CPrjToolOptionList::GetToolRunStart(int tool) const {
  // Holds the first position of each tool's run for tools 0 to 5. Any other number gives the head
  // of the list.
  return tool >= 0 && tool <= 5 ? run_start_[tool] : list_.GetHeadPosition();
}

void CPrjToolOptionList::SetToolRunStart(Pos p, int tool) {
  if (tool >= 0 && tool <= 5) run_start_[tool] = p;
}

Pos CPrjToolOptionList::InsertToolOptionData(CPrjToolOptionData* r) {
  if (!r) return nullptr;
  // Keeps the records of one tool next to each other, since searches stop at the first record of
  // another tool. A new record goes right behind the run's first one, which stays the start:
  // common, A becomes common, B, A. A tool without a run starts one at the tail.
  if (Pos start = GetToolRunStart(r->tool)) return list_.InsertAfter(start, r);
  Pos p = list_.AddTail(r);
  SetToolRunStart(p, r->tool);
  return p;
}

// Replaces the contents with copies of the source's records; a null source changes nothing and
// still gives 1. The source must be a different list, because this one is cleared first, and the
// owner's configuration index must already be set.
int CPrjToolOptionList::CopyToolOptionSets(const CPrjToolOptionList* source, CPrjConfig* owner) {
  if (!source) return 1;
  Clear();
  for (auto p = source->list_.GetHeadPosition(); p;) {
    const CPrjToolOptionData* s = OptList::GetNext(p);
    if (!s) continue;
    auto* copy = new CPrjToolOptionData(*s, owner);
    Pos q = list_.AddTail(copy);
    // A member's record is reached through the member's slot for the owner's configuration, a
    // common one through the run start, so each copy has to be registered in one of the two
    // places.
    if (copy->member) copy->member->SetMemberToolOption(owner->GetConfigIndex(), q);
    else SetToolRunStart(q, copy->tool);
  }
  return 1;
}

CPrjConfigOptions::~CPrjConfigOptions() = default;

int CPrjConfigOptions::AddDefaultToolOptionData(int tool) {
  if (!toolOptionSets) return 0;
  auto* r = new CPrjToolOptionData(static_cast<CPrjConfig*>(this), nullptr, tool, "", "");
  // The new record goes to the tail and becomes the run start, so this is for a tool that has no
  // records yet.
  toolOptionSets->SetToolRunStart(toolOptionSets->AddTail(r), tool);
  return 1;
}

// Creates the list and the record when needed, otherwise replaces both texts in place, so existing
// positions and record pointers stay valid. A time of -1 stamps the record with the current time
// and reports changed option data; any other time is stored as given without that report. It
// writes no option file.
Pos CPrjConfigOptions::SetToolOptionData(CPrjFileItem* member, const std::string& option, int tool,
                                         const std::string& extra, int64_t time) {
  if (!toolOptionSets) toolOptionSets = std::make_unique<CPrjToolOptionList>();
  Pos pos = nullptr;
  CPrjToolOptionData* r;
  if (!member) {
    r = FindToolOptionDataPosition(nullptr, tool, pos);
  } else {
    pos = static_cast<Pos>(member->GetMemberToolOption(configIndex));
    r = OptList::GetAt(pos);
  }
  if (r) {
    r->optionText = option;
    r->extraText = extra;
  } else {
    r = new CPrjToolOptionData(static_cast<CPrjConfig*>(this), member, tool, option, extra);
    pos = toolOptionSets->InsertToolOptionData(r);
    // Without this the member's new record could not be found again, as lookups for a member go
    // through its slot.
    if (member) member->SetMemberToolOption(configIndex, pos);
  }
  if (time == -1) {
    r->updateTime = now();
    if (ProjectContext* p = GetProject()) p->SetOptionDataChanged();
  } else {
    r->updateTime = time;
  }
  MarkProjectModified();
  return pos;
}

int CPrjConfigOptions::GetToolOptionTexts(CPrjFileItem* member, int tool, std::string& option,
                                          std::string& extra) const {
  option.clear();
  extra.clear();
  const CPrjToolOptionData* r = FindToolOptionData(member, tool);
  if (!r) return 0;
  option = r->optionText;
  extra = r->extraText;
  return 1;
}

CPrjToolOptionData* CPrjConfigOptions::FindToolOptionData(CPrjFileItem* member, int tool) const {
  if (!toolOptionSets) return nullptr;
  // The slot holds one record per configuration, whichever tool it belongs to; tool is not
  // compared here, so callers must pair member and tool themselves.
  if (member) return OptList::GetAt(static_cast<Pos>(member->GetMemberToolOption(configIndex)));
  for (Pos p = toolOptionSets->GetToolRunStart(tool); p;) {
    CPrjToolOptionData* r = OptList::GetNext(p);
    if (!r) continue;
    // The run has ended, so the tool has no common record further on. Members' own records inside
    // the run are passed over.
    if (r->tool != tool) return nullptr;
    if (!r->member) return r;
  }
  return nullptr;
}

CPrjToolOptionData* CPrjConfigOptions::FindToolOptionDataPosition(CPrjFileItem* member, int tool, Pos& out) const {
  out = nullptr;
  if (!toolOptionSets) return nullptr;
  for (Pos p = toolOptionSets->GetToolRunStart(tool); p; p = p->next) {
    out = p;
    CPrjToolOptionData* r = p->value;
    if (!r) continue;
    // Leaves through the code below the loop, which clears out again; a position is handed back
    // only together with a matching record.
    if (r->tool != tool) break;
    if (r->member == member) return r;
  }
  out = nullptr;
  return nullptr;
}

// Removes a member's own record; common records are refused.
int CPrjConfigOptions::RemoveMemberToolOptionData(Pos p) {
  if (!p || !toolOptionSets) return 0;
  CPrjToolOptionData* r = p->value;
  if (!r || !r->member) return 0;
  // If the record starts its tool's run, the start moves to the next node when that belongs to the
  // same tool, else it becomes null. This must happen before RemoveAt, while p->next can still be
  // read and the start does not yet point at a removed node.
  if (toolOptionSets->GetToolRunStart(r->tool) == p)
    toolOptionSets->SetToolRunStart(p->next && p->next->value && p->next->value->tool == r->tool ? p->next : nullptr,
                                    r->tool);
  toolOptionSets->RemoveAt(p);
  // Cleared before the record is deleted, because the member is reached through it and its slot
  // must not keep a removed position.
  r->member->SetMemberToolOption(configIndex, nullptr);
  delete r;
  MarkProjectModified();
  return 1;
}

Pos CPrjConfigOptions::GetFirstToolOptionPosition(int tool) const {
  return toolOptionSets ? toolOptionSets->GetToolRunStart(tool) : nullptr;
}

CPrjToolOptionData* CPrjConfigOptions::GetNextToolOptionData(Pos& p) { return OptList::GetNext(p); }

int64_t CPrjConfigOptions::GetToolOptionTime(CPrjFileItem* member, int tool) const {
  if (const CPrjToolOptionData* r = FindToolOptionData(member, tool)) return r->updateTime;
  // A member without its own record takes the time of the common set it uses; -1 means that
  // neither exists.
  if (const CPrjToolOptionData* r = FindToolOptionData(nullptr, tool)) return r->updateTime;
  return -1;
}

void CPrjConfigOptions::SetOptionUpdateTime(int scope, int tool, CPrjFileItem* member) {
  if (!toolOptionSets) return;
  // Read once, so records stamped in one call get the same time. Scope 0 covers every record, 1
  // the tool's common one, 2 the given member's and 3 those of members.
  const int64_t t = now();
  bool stamped = false;
  auto each = [&](bool members_only) {
    for (auto p = toolOptionSets->list().GetHeadPosition(); p;) {
      CPrjToolOptionData* r = OptList::GetNext(p);
      if (r && (!members_only || r->member)) {
        r->updateTime = t;
        stamped = true;
      }
    }
  };
  switch (scope) {
    case 0: each(false); break;
    case 1:
      if (CPrjToolOptionData* r = FindToolOptionData(nullptr, tool)) {
        r->updateTime = t;
        stamped = true;
      }
      break;
    case 2:
      if (member)
        if (CPrjToolOptionData* r = OptList::GetAt(static_cast<Pos>(member->GetMemberToolOption(configIndex))))
          r->updateTime = t;
      break;
    case 3: each(true); break;
    default: break;
  }
  if (stamped) MarkProjectModified();
}

// Makes the object that nearly every edit, write and run here starts from. With load 0 it comes
// back as created; otherwise it is filled from the member's own record or, lacking one, the tool's
// common record. Null means that it could not be created, that member and tool do not go together,
// or that no record exists.
std::unique_ptr<kzopt::CTolOpt> CPrjConfigOptions::PrepareToolOption(int tool, CPrjFileItem* member, int load) {
  std::unique_ptr<kzopt::CTolOpt> obj = kzopt::KzFamily::CreateToolOption(tool);
  if (!obj) {
    ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
    return nullptr;
  }
  if (!load) return obj;
  if (!pairs(member, tool)) return nullptr;
  std::string option, extra;
  bool own = member && GetToolOptionTexts(member, tool, option, extra);
  if (!own && !GetToolOptionTexts(nullptr, tool, option, extra)) return nullptr;
  // The kind passed to the loader is the member's file kind, the stored convert kind for the
  // converter, or the project type for the linker; it stays 0 for the other common sets.
  int kind = 0;
  if (member) kind = member->GetFileKind();
  else if (tool == 4) kind = convertKind;
  else if (tool == 2) kind = GetProject() ? GetProject()->GetProjectType() : 0;
  // From here on the stored text was not accepted. The set is stored again, its file rewritten and
  // the user told, and the caller still gets an object to work with.
  if (obj->LoadOptionText(option, extra, own ? 0 : 1, kind, &abi)) return obj;
  if (auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(obj.get()); lnk && lnk->flag[27] && lnk->flag[28]) {
    ReloadWorkChipInfo(nullptr);
    static_cast<CPrjConfig*>(this)->ApplyAutoRomRamAreas(0, lnk);
    // Read after ApplyAutoRomRamAreas so that the stored text includes what that call changed in
    // the object.
    option = lnk->GetOptionText(1, 0, 0);
  }
  // The repair goes to the record the text came from: the member's own, or the common one when the
  // member merely falls back on it.
  CPrjFileItem* holder = own ? member : nullptr;
  SetToolOptionData(holder, option, tool, extra, -1);
  // Has to follow SetToolOptionData, since it prepares a new object from the stored record and
  // would otherwise load the rejected text again.
  WriteToolOptionFiles(own ? 2 : 1, tool, holder);
  std::string title;
  FormatToolOptionTitle(title, tool);
  ManMessageBox(msg::kOptionDataInvalid, "", title, 0, 0);
  return obj;
}

// An option file planted as a symbolic link out of the project's folder is
// refused (said once for each write), never followed.
bool RefuseOptionFileLink(ProjectContext* project, const std::string& name) {
  if (!project) return false;
  if (LinkLeadsOutOf(project->GetProjectDirText(), name)) {
    kzopt::ShowFileError(5, "", name, false, kMbOk);
    return true;
  }
  // A name outside the project's folder is refused without a message, unless outside folders are
  // trusted for the project. An empty name is not refused here.
  return !project->outsideFoldersTrusted && !name.empty() && !InsideFolder(project->GetProjectDirText(), name);
}

// An option file of the project written once (retry false: the answer of
// the report is the result) or until it is not answered Retry. Below the
// project's folder by plain names (the usual case) its folder is held, no
// link followed, so no link test by path is needed; otherwise the link
// tests by path decide first. 0 refused, else WriteOptionFile's result.
int WriteProjectOptionFile(ProjectContext* project, kzopt::CTolOpt* obj, const std::string& name,
                           const std::string& text, bool retry) {
  // Nothing is written while a project that may not write them is read.
  if (project && project->OptionFilesBlocked()) return 0;
  // The starting value means "write by path", so without a project the folder attempt is skipped
  // and the code below does the writing.
  int r = kzopt::CTolOpt::kWriteByPath;
  if (project) {
    const std::string folder = project->GetProjectDirText();
    do r = obj->WriteOptionFileBelow(folder, name, text);
    while (retry && r == kzopt::kIdRetry);
  }
  // Any other answer is final, including a failure that the user did not retry; only kWriteByPath
  // goes on to the link tests.
  if (r != kzopt::CTolOpt::kWriteByPath) return r;
  if (RefuseOptionFileLink(project, name)) return 0;
  do r = obj->WriteOptionFile(name, text);
  while (retry && r == kzopt::kIdRetry);
  return r;
}

void CPrjConfigOptions::ApplyToolOption(kzopt::CTolOpt* obj, CPrjFileItem* member, int tool) {
  if (!obj || !pairs(member, tool)) return;
  // The converter's kind is kept in the configuration and PrepareToolOption reads it from there,
  // so it has to be stored along with the option text.
  if (!member && tool == 4)
    if (auto* cnv = dynamic_cast<kzopt::CTolOptCnv*>(obj)) SetConvertKind(cnv->kind);
  SetToolOptionData(member, obj->GetOptionText(1, 0, 0), tool, obj->GetExtraOptions(), -1);
  std::string name;
  // Asked after the record is stored: the name depends on whether the member has its own record,
  // which SetToolOptionData may just have created. If no name can be formed, the record is still
  // kept and only the file is left out.
  if (GetToolFileName(obj, member, name, 4)) {
    OptionFileBatch batch;
    WriteProjectOptionFile(GetProject(), obj, name, NativeOptionFile(obj, member, batch), false);
  }
  MarkProjectModified();
}

void CPrjConfigOptions::RefreshToolOptionData(int scope, int stamp_now, int tool) {
  if (!toolOptionSets) return;
  // The records are gathered before any is processed, because preparing and storing work on the
  // same list that is being walked.
  std::vector<CPrjToolOptionData*> chosen;
  if (scope == 1) {
    if (CPrjToolOptionData* r = FindToolOptionData(nullptr, tool)) chosen.push_back(r);
  } else if (scope == 0 || scope == 3) {
    for (auto p = toolOptionSets->list().GetHeadPosition(); p;)
      if (CPrjToolOptionData* r = OptList::GetNext(p); r && (scope == 0 || r->member)) chosen.push_back(r);
  }
  for (CPrjToolOptionData* r : chosen) {
    std::unique_ptr<kzopt::CTolOpt> obj = PrepareToolOption(r->tool, r->member, 1);
    if (!obj) continue;
    // Loads each text and stores it back as the object writes it. Without stamp_now the record's
    // own time is passed, so the rewrite alone does not make the set look newer.
    SetToolOptionData(r->member, obj->GetOptionText(1, 0, 0), r->tool, obj->GetExtraOptions(),
                      stamp_now ? -1 : r->updateTime);
  }
}

int CPrjConfigOptions::GetToolOptionItemText(kzopt::CTolOpt* obj, CPrjFileItem* member, int tool, int item,
                                             std::string& out) {
  out.clear();
  // A mismatch with the member is refused for tools 0 and 1; for the others the member just serves
  // the macro expansion.
  if (!obj || (member && (tool == 0 || tool == 1) && !pairs(member, tool))) return 0;
  std::string text;
  const int r = obj->GetOptionValue(item, text);
  out = ExpandModelListMacros(text, static_cast<CPrjConfig*>(this), member);
  return r;
}

int CPrjConfigOptions::GetToolFileName(kzopt::CTolOpt* obj, CPrjFileItem* member, std::string& out, int kind) {
  out.clear();
  if (!obj) return 0;
  // A member without its own record gets the common file's name, so members sharing the common set
  // also share its option file.
  const int common = member && member->GetMemberToolOption(configIndex) ? 0 : 1;
  char buffer[260];
  if (!obj->GetOutputFileTemplate(buffer, sizeof buffer, kind, common)) return 0;
  const std::string name = ExpandModelListMacros(buffer, static_cast<CPrjConfig*>(this), member);
  // The expanded name must fit the same 260 characters with its NUL, so 259 is the longest
  // accepted.
  if (name.empty() || name.size() >= sizeof buffer) return 0;
  out = name;
  return 1;
}

std::string CPrjConfigOptions::BuildOptionFileText(kzopt::CTolOpt* obj, CPrjFileItem* member, int a, int b, int c) {
  if (!obj) return "";
  return ExpandModelListMacros(obj->GetOptionText(a, b, c), static_cast<CPrjConfig*>(this), member);
}

std::string CPrjConfigOptions::NativeOptionFile(kzopt::CTolOpt* obj, CPrjFileItem* member,
                                                const OptionFileBatch& batch) {
  if (!obj) return "";
  // Differs from BuildOptionFileText in using the lists of the open batch, so files written in one
  // batch share them.
  return ExpandModelOptionFile(obj->GetOptionText(0, 0, 0), static_cast<CPrjConfig*>(this), member, batch.lists());
}

// Scope 0 writes every set, 3 those of members, 1 the tool's common one and 2 the given member's.
// Tool 5 has no option file and is left out or refused. The result is -1 when a file name cannot
// be formed, else 0, even if a set was skipped or a write refused.
int CPrjConfigOptions::WriteToolOptionFiles(int scope, int tool, CPrjFileItem* member) {
  if (!toolOptionSets) return 0;
  // Collected first, as PrepareToolOption may itself store records and write files when a text
  // does not load.
  std::vector<std::pair<int, CPrjFileItem*>> sets;
  switch (scope) {
    case 0:
    case 3:
      for (auto p = toolOptionSets->list().GetHeadPosition(); p;) {
        const CPrjToolOptionData* r = OptList::GetNext(p);
        if (r && r->tool != 5 && (scope == 0 || r->member)) sets.emplace_back(r->tool, r->member);
      }
      break;
    case 1:
      if (tool == 5) return 0;
      if (FindToolOptionData(nullptr, tool)) sets.emplace_back(tool, nullptr);
      break;
    case 2:
      if (!member || (tool != 0 && tool != 1)) return 0;
      sets.emplace_back(tool, member);
      break;
    default: return 0;
  }
  // One batch spans the whole loop, so its lists are shared by all files written here.
  OptionFileBatch batch;
  for (const auto& [t, m] : sets) {
    std::unique_ptr<kzopt::CTolOpt> obj = PrepareToolOption(t, m, 1);
    if (!obj) continue;
    std::string name;
    if (!GetToolFileName(obj.get(), m, name, 4)) return -1;
    WriteProjectOptionFile(GetProject(), obj.get(), name, NativeOptionFile(obj.get(), m, batch), true);
  }
  return 0;
}

void CPrjConfigOptions::DeleteToolOptionFiles(int tool) {
  const char* ext = common_ext(tool);
  ProjectContext* project = GetProject();
  const std::string dir = GetOptDirPath(1);
  if (!ext || !project || optDir.GetPathText().empty() || dir.empty()) return;
  // Only files named for this project and its members, and never outside
  // the project's folder.
  std::string project_dir;
  // Resolved to a full path so that it can be compared with the start of dir.
  kzopt::ResolveFullPath(project->GetProjectDirText(), project_dir, project->GetProjectDirText());
  if (project_dir.empty() || dir.compare(0, project_dir.size(), project_dir) != 0) {
    ManMessageBox(msg::kSetDirectoriesAgain, "", "\r" + MessagePath(dir), 1, 0);
    return;
  }
  const std::string base = kzopt::SplitPathParts(project->GetProjectFileName(), kzopt::kPartName);
  // An empty base is skipped, as the name would then be just the extension; the same goes for
  // members without an output name below.
  if (!base.empty()) RemoveFileReported(dir + base + ext);
  // Only the compiler and the assembler have members with option files of their own, so other
  // tools are done after the common file.
  if (tool != 0 && tool != 1) return;
  const char* own_ext = tool == 0 ? ".opp" : ".ops";
  auto* config = static_cast<CPrjConfig*>(this);
  for (ListPos p = config->GetFirstConfigMemberPosition(); p;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
    if (m && pairs(m, tool) && !m->GetOutputName().empty()) RemoveFileReported(dir + m->GetOutputName() + own_ext);
  }
}

void CPrjConfigOptions::FormatToolOptionTitle(std::string& out, int tool) const {
  ProjectContext* p = GetProject();
  // Gives, for project app.prj and configuration Debug, a line break, the tool title and then -
  // "app.prj"[Debug]. Without a project the quotes stay empty, and without a configuration name
  // the brackets are dropped.
  out = std::string("\r") + ToolTitle(tool) + " - \"" + (p ? p->GetProjectFileName() : "") + "\"";
  const std::string n = GetConfigName(1);
  if (!n.empty()) out += "[" + n + "]";
}

// Stores the default text in the tool's common record, which for most tools is the whole job; no
// file is written for them here.
int CPrjConfigOptions::SetDefaultToolOption(int tool) {
  if (!SetToolOptionData(nullptr, kzopt::KzFamily::GetDefaultOptionText(tool), tool, "", -1)) return 0;
  if (tool != 2) return 1;
  // The linker goes on: its defaults are loaded back from the record just stored, so that both
  // flags can be tested on a real object. If they are set, the areas are filled in and the result
  // applied, which also writes the option file.
  std::unique_ptr<kzopt::CTolOpt> obj = PrepareToolOption(2, nullptr, 1);
  if (!obj) return 0;
  auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(obj.get());
  if (lnk && lnk->flag[27] && lnk->flag[28]) {
    ReloadWorkChipInfo(nullptr);
    static_cast<CPrjConfig*>(this)->ApplyAutoRomRamAreas(0, lnk);
    ApplyToolOption(lnk, nullptr, 2);
  }
  return 1;
}

int CPrjConfigOptions::SetDefaultToolOptions() {
  // Covers tool 5 as well and stops at the first failure, leaving the tools before it already
  // reset.
  for (int t = 0; t <= 5; ++t)
    if (!SetDefaultToolOption(t)) return 0;
  return 1;
}

}  // namespace kzprj
