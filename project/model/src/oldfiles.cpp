// The single-configuration member section and the readers and converters
// of the two older project file layouts.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kzopt/family.h"
#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprj/sections.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "model_util.h"

namespace kzprj {

namespace {


// The key of a member's dependency line: key2(3, 2) is F3-2, the second dependency of the member
// under F3.
std::string key2(int a, int b) { return "F" + num(a) + "-" + num(b); }

// A path text that contains a macro is not written as it stands; the item's relative path takes
// its place.
std::string member_path(CPrjFileItem* m) {
  const std::string t = m->GetItemPathText();
  return t.find("%(") == std::string::npos ? t : m->GetItemRelativePath(1);
}

// Copies a file over its target; 0 with message 8056 when it fails.
int copy_reported(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(kzsys::to_native(from), kzsys::to_native(to),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return 1;
  ManMessageBox(msg::kFileCannotCopy, "", "\r" + MessagePath(from) + "\r" + MessagePath(to), 0, 0);
  return 0;
}

// A folder of the project with its node (when there is a project window).
CPrjFolder* add_folder(CPrjProject* project, const std::string& name) {
  // The folder name is used as it is: no base directory and no macro expansion.
  CPrjFilePath p(name, "", 0, nullptr);
  ListPos lp = project->AddMember(p, kKindFolder, 1, 0, nullptr);
  if (!lp) return nullptr;
  CPrjFolder* f = project->FindFolder(name);
  if (f) project->ShowItemInWindow(f);
  return f;
}

// The target line F1 (three fields), its directory made relative.
int read_target_line(CPrjProject* project, const std::string& file, CPrjConfig* c, int& count) {
  // F0 is the number of the last F entry, with the target under F1 counted in. The callers
  // therefore loop from 2 up to and including count.
  count = static_cast<int>(pf().ProfileGetInt(kMember, "F0", 0));
  std::string line, path;
  int number, kind;
  if (!ReadRequiredEntry(kMember, "F1", line, file, 1) || !ParseMemberLine(line, number, kind, path)) return 0;
  c->SetTargetFileName(name_ext(path));
  CPrjPath dir(project->FolderTextAsRead(kzopt::SplitPathParts(path, kzopt::kPartDrive | kzopt::kPartDir)),
               project->GetProjectDirText(), 0, nullptr);
  const std::string full = dir.GetFullPath();
  if (kzopt::CheckDirectoryPath(full) == 0) {
    const int a = ManMessageBox(msg::kTargetDirMissing, "", MessagePathAfter(msg::kTargetDirMissing, full), 0, kMbYesNoCancel);
    // Cancel fails the whole read. Yes creates the directory and fails if that is impossible. No
    // goes on with the missing directory, which is still set as the target directory below.
    if (a == kIdCancel) return 0;
    if (a == kIdYes) {
      if (!kzopt::CreateDirectoryPath(full)) return 0;
    } else {
      ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
    }
  }
  c->SetTargetDir(dir.GetRelativePath(0));
  return 1;
}

// Every line from 1 to d must be readable, also those whose kind is not a dependency and which are
// then passed over. The names are collected first and handed over in one call, so a bad line
// leaves the member's dependencies untouched.
int read_dependencies(CPrjProject*, const std::string& file, CPrjConfig* c, CPrjMember* m, int n, int d) {
  std::vector<std::string> names;
  for (int k = 1; k <= d; ++k) {
    std::string line, path;
    int kind;
    if (!ReadRequiredEntry(kMember, key2(n, k), line, file, 1) || !ParseDependencyLine(line, kind, path)) return 0;
    if (kind == kKindDependency) names.push_back(path);
  }
  if (!names.empty() && m) c->UpdateMemberDependencies(m, names, 0);
  return 1;
}

CPrjFileItem* added_member(CPrjProject*, ListPos lp) {
  return lp ? CPrjMemberTable::List::GetAt(static_cast<CPrjMemberTable::Pos>(lp)) : nullptr;
}

// The linker's automatic ROM/RAM areas carried over to this version.
int convert_rom_ram(CPrjConfig* c) {
  std::unique_ptr<kzopt::CTolOpt> o = c->PrepareToolOption(2, nullptr, 1);
  auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(o.get());
  if (!lnk) return 0;
  if (lnk->GetAutoLocate() != 0) {
    c->ReloadWorkChipInfo(nullptr);
    c->UpdateCheckRora(0, lnk);
    c->SetCheckLocate(1, 0, lnk);
    c->ApplyToolOption(lnk, nullptr, 2);
  }
  return 1;
}

void finish_config(CPrjProject* project, CPrjConfig* c) {
  WriteConfigOptionFiles(project, c);
  if (CPrjConfig* a = project->GetActiveConfig()) a->ShowConfigInProjectWindow();
}

CPrjConfig* add_debug(CPrjProject* project) {
  if (!project->AddConfig("Debug", nullptr)) return nullptr;
  CPrjConfig* c = project->FindConfigByName("Debug");
  if (c) project->SetActiveConfig(c);
  return c;
}

// Reads from the profile that is still open, so it must run before ProfileClose. Without a
// workspace, or when the workspace does not ask for it, nothing is taken over.
void take_deb_state(CPrjProject* project) {
  auto* w = dynamic_cast<CPrjWorkspace*>(project->GetWorkspaceObject());
  if (!w || !w->takeDebStateFromProject) return;
  w->SetAutoSave(static_cast<int>(pf().ProfileGetInt("DebState", "AutoSave", 0)));
  w->SetExec(static_cast<int>(pf().ProfileGetInt("DebState", "Exec", 0)));
  w->SetAutoLoad(static_cast<int>(pf().ProfileGetInt("DebState", "AutoLoad", 0)));
}

// Steps 8 to 11 of the single-configuration reader.
int read_single_rest(CPrjProject* project, const std::string& file, CPrjConfig* c) {
  if (!ReadOptionFileSection(project, file, 0)) return 0;
  project->optionTimesStale = 0;
  if (!ReadCpuTypeSection(project, file, c, 0) || !ReadOptDirEntry(project, file, c, 0) ||
      !ReadObjDirEntry(project, file, c, 0) || !ReadLstDirEntry(project, file, c, 0))
    return 0;
  ReadBuildModeSection(project, file, c, 0);
  ReadRunSetSection(project, file, c, 0);
  ReadDebStateSection(project, file, c, 0);
  take_deb_state(project);
  return ReadCustomizeBuildSections(project, file);
}

int ConvertSingleConfigMemberSection(CPrjProject* project, const std::string& file, CPrjConfig* c);
int ConvertSingleConfigProjectFile(CPrjProject* project, const std::string& file);

}  // namespace

// The member section.

int WriteSingleConfigMemberSection(CPrjProject* project) {
  CPrjConfig* c = project ? project->GetActiveConfig() : nullptr;
  if (!c) return 0;
  // Outside mode 1 the table of names decides which members are written: one that
  // RegisterMemberName refuses is left out. In mode 1 all linked members are taken.
  const bool filter = project->GetConfigurationMode() != 1;
  if (filter && !project->MakeNameConflictTable()) return 0;
  auto accepted = [&](CPrjFileItem* m) { return !filter || project->RegisterMemberName(m); };
  // A count made in advance: the members and the target, less the folders. Members skipped below
  // make it too high, and F0 is then set again at the end. With 6 written here and one member
  // skipped, n ends at 5 and F0 becomes 5.
  const int first = project->GetMemberCount(13) + 1 - project->GetMemberCount(kKindFolder);
  int ok = add(kMember, "F0", num(first)) &&
           add(kMember, "F1", "0 m " + c->GetReferencedFileDir(0) + c->GetReferencedFileName());
  const int index = c->GetConfigIndex();
  int n = 1;
  for (ListPos p = c->GetFirstConfigMemberPosition(); ok && p;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(p);
    if (!m) break;
    if (!m->IsLinkedIn(index) || !accepted(m)) continue;
    // Counted up only once a member is accepted, so the F numbers have no gaps. The reader
    // requires an entry under each number up to F0.
    ++n;
    ok = add(kMember, "F" + num(n),
             num(m->GetDependencyCount(index)) + " " + GetMemberKindLetter(m->GetFileKind()) + " " + member_path(m));
    int k = 0;
    for (ListPos d = m->GetFirstDependencyPosition(index); ok && d;)
      if (CPrjConfigItem* dep = m->GetNextDependency(index, d))
        ok = add(kMember, key2(n, ++k), "- " + dep->GetItemRelativePath(0));
  }
  // Headers and other files are not in the configuration's member list, so they are taken from the
  // project by kind. They are written with a dependency count of 0.
  for (int kind : {kKindHeader, kKindOther}) {
    ListPos pos = project->GetMemberListOfKind(kind);
    while (ok)
      if (CPrjFileItem* m = project->GetNextMemberOfKind(pos, kind)) {
        if (!accepted(m)) continue;
        ++n;
        ok = add(kMember, "F" + num(n), "0 * " + member_path(m));
      } else {
        break;
      }
  }
  // The loops above leave by break or through ok rather than by return, so the table is dropped on
  // failure too.
  if (filter) project->DropNameConflictTable();
  if (ok && n != first) ok = pf().ProfileSetString(kMember, "F0", num(n));
  return ok ? 1 : 0;
}

// Needs an active configuration, which ReadSingleConfigProjectFile makes before it calls this.
// Failure part way leaves the members added so far in the project.
int ReadSingleConfigMemberSection(CPrjProject* project, const std::string& file) {
  CPrjConfig* c = project ? project->GetActiveConfig() : nullptr;
  int count;
  if (!c || !read_target_line(project, file, c, count)) return 0;
  CPrjFolder* sources = add_folder(project, "Source Files");
  CPrjFolder* objects = add_folder(project, "Object Files");
  if (!sources || !objects) return 0;
  for (int n = 2; n <= count; ++n) {
    std::string line, path;
    int d, kind;
    if (!ReadRequiredEntry(kMember, "F" + num(n), line, file, 1) || !ParseMemberLine(line, d, kind, path)) return 0;
    if (kind == kKindFolder) continue;
    CPrjFilePath fp(project->PathTextAsRead(path), project->GetProjectDirText(), 1, project);
    // Kinds 3, 4 and 5 go under Object Files and the others under Source Files, except kind 11,
    // which gets neither a folder nor a node in the window.
    const bool object = kind == 3 || kind == 4 || kind == 5;
    ListPos lp = project->AddMember(fp, kind, 1, 1, kind == 11 ? nullptr : object ? objects : sources);
    CPrjFileItem* m = added_member(project, lp);
    // A member that could not be added is passed over with its dependency lines unread. They have
    // keys of their own, so the next member is not affected.
    if (!m) continue;
    if (kind != 11) project->ShowItemInWindow(m);
    if ((kind == 1 || kind == 14 || kind == 2) &&
        !read_dependencies(project, file, c, dynamic_cast<CPrjMember*>(m), n, d))
      return 0;
  }
  return 1;
}

namespace {

// Differs from the plain reader in where things end up: there is one folder for all members that
// have a folder, and the paths of two kinds are rebuilt on macros.
int ConvertSingleConfigMemberSection(CPrjProject* project, const std::string& file, CPrjConfig* c) {
  int count;
  if (!read_target_line(project, file, c, count)) return 0;
  CPrjFolder* sources = add_folder(project, "Source Files");
  for (int n = 2; n <= count; ++n) {
    std::string line, path;
    int d, kind;
    if (!ReadRequiredEntry(kMember, "F" + num(n), line, file, 1) || !ParseMemberLine(line, d, kind, path)) return 0;
    if (kind == kKindFolder) continue;
    if (kind == 11) path = "%(OBJPATH)\\" + name_ext(path);
    // Only the file name survives: sub\k.c becomes %(CONFIGPATH)\k.c. The macro form lets the path
    // follow the configuration's directory, to which ConvertSingleConfigProjectFile moves the file
    // itself.
    if (kind == 8) path = "%(CONFIGPATH)\\" + name_ext(path);
    CPrjFilePath fp(project->PathTextAsRead(path), project->GetProjectDirText(), 1, project);
    CPrjFileItem* m = added_member(project, project->AddMember(fp, kind, 1, 1, kind == 11 ? nullptr : sources));
    if (!m) continue;
    if (kind != 11) project->ShowItemInWindow(m);
    if ((kind == 1 || kind == 14 || kind == 2) &&
        !read_dependencies(project, file, c, dynamic_cast<CPrjMember*>(m), n, d))
      return 0;
  }
  // Made after the members and left empty; no member is put into it here.
  add_folder(project, "Include Files");
  return 1;
}

// Builds a Debug configuration from the old file, keeps the old state in .p03 and .d03 files and
// then writes the new layout over the old names. A failed read or file move stops it with 0,
// whereas a backup or final write that fails is mostly just reported.
int ConvertSingleConfigProjectFile(CPrjProject* project, const std::string& file) {
  CPrjConfig* c = add_debug(project);
  if (!c) return 0;
  const std::string dir = project->GetProjectDirText();
  if (project->GetProjectType() == 4) {
    if (!kzopt::CreateDirectoryPath(dir + "Debug\\")) return 0;
    // Set before the members are read, because member paths built on %(CONFIGPATH) refer to it.
    c->SetConfigDirPath("Debug\\");
    // The kernel headers move into the configuration directory.
    const std::string name = kzopt::SplitPathParts(project->GetProjectFileName(), kzopt::kPartName);
    std::string header;
    for (int i = 0; GetKernivaConfigurator()->GetKernelHeaderFile(i, name, header); ++i) {
      const std::string from = dir + name_ext(header);
      // A header that was not generated yet is simply passed over. For the others the old file is
      // removed only after the copy has succeeded.
      if (!kzopt::CheckFileExists(from, 0)) continue;
      if (!copy_reported(from, dir + "Debug\\" + name_ext(header))) return 0;
      RemoveFileReported(from);
    }
  } else {
    c->SetConfigDirPath(".\\");
  }
  if (!ConvertSingleConfigMemberSection(project, file, c)) return 0;
  if (project->GetProjectType() == 4) {
    // The generated kernel source follows its member into the
    // configuration directory.
    ListPos pos = project->GetMemberListOfKind(kKindKernelSource);
    if (CPrjFileItem* k = project->GetNextMemberOfKind(pos, kKindKernelSource)) {
      const std::string from = dir + k->GetItemFileName();
      const std::string to = k->GetFullFilePath();
      // When both names mean the same file there is nothing to move, and removing from would
      // delete the only one.
      if (kzopt::CheckFileExists(from, 0) && !kzopt::EqualNoCase(from, to)) {
        if (!copy_reported(from, to)) return 0;
        RemoveFileReported(from);
      }
    }
  }
  if (!read_single_rest(project, file, c)) return 0;
  // Comes after read_single_rest, which reads the options that this changes for tools 0 and 1.
  if (project->GetProjectType() == 4)
    for (int tool : {0, 1}) c->MoveIncludeEntryBefore(nullptr, tool, "%(PRJPATH)", "%(CONFIGPATH)", 0);
  // The flag makes the conversion of the areas run once: it is set here and tested again before
  // any later conversion.
  if (!project->autoInRomRam) {
    convert_rom_ram(c);
    project->autoInRomRam = 1;
  }
  finish_config(project, c);
  const std::string dat = project->GetDataFileFullPath();
  const std::string p03 = kzopt::ChangeFileExtension(file, ".p03");
  const std::string d03 = kzopt::ChangeFileExtension(dat, ".d03");
  if (project->GetProjectType() != 4) {
    // Copied while the file still has its old content; WriteProjectFile below writes over it. For
    // app.prj the copy is app.p03.
    copy_reported(file, p03);
    // The data file's backup lies beside it only inside the project's folder.
    if (kzopt::CheckFileExists(dat, 0) && InsideProjectFolder(project, d03)) copy_reported(dat, d03);
  } else {
    std::string version;
    // For type 4 the files have already been moved, so the backup is written anew in the old
    // layout instead of copied. The version must be read before ProfileClose, as the writer needs
    // it afterwards.
    if (!ReadRequiredEntry("Version", "DLLVer", version, file, 0)) return 0;
    pf().ProfileClose();
    if (!WriteSingleConfigProjectFile(project, p03, version)) ManMessageBox(msg::kFileCannotCopy, "", MessagePathAfter(msg::kFileCannotCopy, p03), 0, 0);
    if (!WriteOptionDataFile(project, d03, 0)) ManMessageBox(msg::kFileCannotCopy, "", MessagePathAfter(msg::kFileCannotCopy, d03), 0, 0);
    ManMessageBox(msg::kConversionDone, "", "", 0, 0);
  }
  pf().ProfileClose();
  if (!WriteProjectFile(project, file)) ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, file), 0, 0);
  if (!WriteOptionDataFile(project, dat, 1)) ManMessageBox(msg::kDatCannotSave, "", MessagePathAfter(msg::kDatCannotSave, dat), 0, 0);
  return 1;
}

}  // namespace

int ReadSingleConfigProjectFile(CPrjProject* project, const std::string& file) {
  if (!ReadPrjKindSection(project, file)) return 0;
  std::string version;
  if (!ReadRequiredEntry("Version", "DLLVer", version, file, 0)) return 0;
  // Only the first two characters count, and atoi stops at the first one that is not a digit: 1.05
  // gives 1, and 02 gives 2.
  const int major = std::atoi(version.substr(0, 2).c_str());
  if (major < 2) {
    char text[2048];
    // The text is used as the format, so a replacement from a message source must also have
    // exactly two %s: first the file, then its backup. Longer results are cut to fit.
    std::snprintf(text, sizeof text, MessageText(msg::kOldProjectFile).c_str(), MessagePath(file).c_str(),
                  MessagePath(kzopt::ChangeFileExtension(file, ".p03")).c_str());
    switch (ManMessageBoxText(msg::kOldProjectFile, text, kMbYesNoCancel)) {
      case kIdYes: return ConvertSingleConfigProjectFile(project, file);
      // No reads the old layout without converting the file. Mode 1, set below, is also what makes
      // WriteSingleConfigMemberSection write all linked members without a name check.
      case kIdNo: break;
      default: return 0;
    }
  }
  project->SetConfigurationMode(1);
  CPrjConfig* c = add_debug(project);
  if (!c) return 0;
  c->SetConfigDirPath(".\\");
  if (!ReadSingleConfigMemberSection(project, file) || !read_single_rest(project, file, c)) return 0;
  // A file of version 2 or later keeps its areas even when the flag is not set.
  if (!project->autoInRomRam && major < 2) {
    convert_rom_ram(c);
    project->autoInRomRam = 1;
  }
  finish_config(project, c);
  FinishProjectRead(project);
  return 1;
}

// Rebuilds a project from the earliest layout: directories, options, members, chip, then the
// new-project sheet, and last the files. The project file itself is written only near the end, so
// a refusal before that leaves it as it was, though directories and the .v01 copy may already
// exist.
int ConvertEarliestProjectFile(CPrjProject* project, const std::string& file) {
  std::string cpu;
  if (!ReadRequiredEntry("CPUTYPE", "CpuName", cpu, file, 1)) return 0;
  // The family's part numbers carry "44" as the third and fourth characters.
  if (cpu.size() < 4 || cpu.substr(2, 2) != "44") {
    ManMessageBox(msg::kProjectOtherMcu, "", cpu, 0, 0);
    return 0;
  }
  char text[2048];
  std::snprintf(text, sizeof text, MessageText(msg::kOldProjectFile).c_str(), MessagePath(file).c_str(),
                MessagePath(kzopt::ChangeFileExtension(file, ".v01")).c_str());
  if (ManMessageBoxText(msg::kOldProjectFile, text, kMbOkCancel) != kIdOk) return 0;
  // The type the new-project sheet starts from: the file's own, else 1.
  const int type = static_cast<int>(pf().ProfileGetInt("PRJKIND", "mode", 1));
  project->SetProjectType(type >= 1 && type <= 4 ? type : 1);
  CPrjConfig* c = add_debug(project);
  if (!c) return 0;
  const std::string dir = project->GetProjectDirText();
  if (!kzopt::CreateDirectoryPath(dir + "Debug\\")) return 0;
  c->SetConfigDirPath("Debug\\");
  // The project cannot go on without Debug and OPT. The three directories below may be missing:
  // the user is told and the conversion continues.
  if (!kzopt::CreateDirectoryPath(dir + "Debug\\OPT\\") || !c->SetOptDirPath("Debug\\OPT\\")) return 0;
  c->SetTargetDir("Debug\\ABS\\");
  c->SetObjDirPath("Debug\\OBJ\\");
  c->SetLstDirPath("Debug\\LST\\");
  for (const char* sub : {"ABS\\", "OBJ\\", "LST\\"})
    if (!kzopt::CreateDirectoryPath(dir + "Debug\\" + sub)) ManMessageBox(msg::kSetDirectoriesAgain, "", "", 0, 0);
  std::vector<std::string> old;
  // Tools 0 to 4 index the list, so fewer than five texts count as having none, and the defaults
  // are used.
  const bool have_old = GetWorkspaceHost()->ReadOldToolOptions(file, old) && old.size() >= 5;
  if (have_old) {
    for (int tool : {0, 1, 2, 4, 3}) c->SetToolOptionData(nullptr, old[static_cast<size_t>(tool)], tool, "", -1);
  } else {
    c->SetDefaultToolOptions();
  }
  std::string line, path;
  int number, kind;
  if (!ReadRequiredEntry(kMember, "F1", line, file, 1) || !ParseMemberLine(line, number, kind, path)) return 0;
  const std::string target = name_ext(path);
  c->SetTargetFileName(target);
  CPrjFolder* sources = add_folder(project, "Source Files");
  const int count = static_cast<int>(pf().ProfileGetInt(kMember, "F0", 0));
  for (int i = 2; i <= count; ++i) {
    int d;
    if (!ReadRequiredEntry(kMember, "F" + num(i), line, file, 1) || !ParseMemberLine(line, d, kind, path)) return 0;
    if (kind < 0) continue;
    CPrjFilePath fp(path, dir, 1, project);
    CPrjFileItem* m = added_member(project, project->AddMember(fp, kind, 1, 0, kind == 11 ? nullptr : sources));
    if (!m) continue;
    if (kind != 11) project->ShowItemInWindow(m);
    // Options of single members build on the old tool options; without those, the members' extra
    // lines are not looked at.
    if (!have_old) continue;
    for (int j = 1; j <= d; ++j) {
      std::string dline, dpath;
      int dkind;
      if (!ReadRequiredEntry(kMember, key2(i, j), dline, file, 1)) return 0;
      // Only lines marked t lead to an option file; other dependency lines are not carried over
      // here.
      if (dline.empty() || dline[0] != 't') continue;
      if (!ParseDependencyLine(dline, dkind, dpath)) return 0;
      // The option file has the member's path with the extension taken from the line: src\main.c
      // and a line naming x.opt give src\main.opt.
      const std::string opt_name = kzopt::ChangeFileExtension(path, kzopt::SplitPathParts(dpath, kzopt::kPartExt));
      CPrjFilePath of(opt_name, dir, 0, nullptr);
      std::ifstream in(kzsys::to_native(of.GetFullFilePath()), std::ios::binary);
      if (!in) continue;
      std::string t, piece;
      while (std::getline(in, piece)) {
        t += piece;
        // Joins the lines with one space between them. The trimming works on the whole text, so
        // the space added before is taken off again at a blank line: -a, an empty line and -b give
        // -a -b with a space at the end.
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
          t.pop_back();
        t += ' ';
      }
      const int tool = m->GetFileKind() == kKindC ? 0 : m->GetFileKind() == kKindAsm ? 1 : -1;
      if (tool < 0) continue;
      std::string project_text, second;
      c->GetToolOptionTexts(nullptr, tool, project_text, second);
      // The member's text is the project's options followed by its own, so the member keeps what
      // the project sets.
      c->SetToolOptionData(m, project_text + " " + t, tool, "", -1);
    }
  }
  add_folder(project, "Include Files");
  // The chip of the file with the family's CPU information file, as the
  // new-project sheet starts from them.
  c->SetCsvFile(kzopt::KzFamily::DefaultCpuInfoFile());
  c->SetCpuName(cpu);
  // Takes the CPU information file and the name from the lines above, so those must be set first.
  CPrjConfig::LoadChipInfo(c->GetChipInfoList(), c->GetCsvFile(1), cpu);
  c->SetConvert(pf().ProfileGetInt("RUNSET", "CONVERT", 0) == 1 ? 1 : 0);
  c->SetConvertKind(ReadSettingInt("CNV", "Kind", "", 0) == 1 ? 2 : 0);
  project->SetDataFilePath(kzopt::ChangeFileExtension(project->GetProjectFileName(), ".dat"));
  const std::string sup = kzopt::ChangeFileExtension(project->GetProjectFileName(), ".sup");
  if (!c->FindSupFile(sup)) c->AddSupFile(sup);
  c->SetCurrentSupfile(c->FindSupFile(sup));
  c->SetCpuRunMode(DefaultCpuRunMode());
  copy_reported(file, kzopt::ChangeFileExtension(file, ".v01"));
  if (!GetWorkspaceHost()->ShowNewProjectSheetFor(project, kzopt::SplitPathParts(file, kzopt::kPartName), target, dir)) return 0;
  convert_rom_ram(c);
  if (project->GetProjectType() == 4) {
    auto* w = dynamic_cast<CPrjWorkspace*>(project->GetWorkspaceObject());
    if (w) w->PushConfig(c);
    std::string name;
    // Without a name from the configurator, the project file's own name with .kcf is used. Only
    // the file name part counts, as the directory is that of the configuration.
    if (!GetKernivaConfigurator()->GetConfigFile(name) || name.empty())
      name = kzopt::ChangeFileExtension(file, ".kcf");
    const int selected = GetKernivaConfigurator()->SetSelectConfigFile(c->GetConfigDirPath(1) + name_ext(name));
    // Undoes PushConfig before the result is tested, so that a failed selection does not leave the
    // configuration pushed.
    if (w) w->PopConfig();
    if (!selected) return 0;
  }
  if (!CopyCustomizeBuildFromSettings(project)) ManMessageBox(msg::kOutOfMemory, "", "", 0, 0);
  // Every option set is new: all are stamped, the debugger's too, so that
  // the data file written below is one the reader takes as it is.
  c->SetOptionUpdateTime(0, 6, nullptr);
  WriteConfigOptionFiles(project, c);
  c->ShowConfigInProjectWindow();
  // All reads from the old file are finished by now; the writer follows on the same path.
  pf().ProfileClose();
  if (!WriteProjectFile(project, file)) ManMessageBox(msg::kProjectCannotSave, "", MessagePathAfter(msg::kProjectCannotSave, file), 0, 0);
  // The options built here are written at once, so that the project is not
  // left clean with its option data unsaved.
  const std::string dat = project->GetDataFileFullPath();
  if (!WriteOptionDataFile(project, dat, 1)) {
    ManMessageBox(msg::kDatCannotSave, "", MessagePathAfter(msg::kDatCannotSave, dat), 0, 0);
    project->SetProjectModified();
  }
  ManMessageBox(msg::kConversionDone, "", "", 0, 0);
  // Reached even when a file could not be written: the user has been told, and the project stays
  // open with what was built.
  return 1;
}

}  // namespace kzprj
