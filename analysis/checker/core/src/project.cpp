// The checker project: its folders, its project file (held in memory and
// written back whole), the option files inside it, and its close.
#include <cerrno>
#include <fstream>
#include <unordered_set>

#include "kzchk/app.h"
#include "kzchk/optfiles.h"
#include "kzsys/drives.h"
#include "kzsys/save.h"

namespace kzchk {
namespace {

// OpenProject takes a version containing "Cpp" as the current layout and replaces a different one
// with this text. A new value must keep that part, or new projects would be sent to conversion.
constexpr char kVersion[] = "CppV50L10";

// Continues behind the inserted name, so a "%1" inside the name is not replaced again.
std::string format_file(std::string text, const std::string& file) {
  for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + file.size()))
    text.replace(at, 2, file);
  return text;
}

// Creates a missing file and empties an existing one; the result tells whether the open succeeded.
bool truncate_file(const std::string& path) {
  std::ofstream f(native(path), std::ios::binary | std::ios::trunc);
  return static_cast<bool>(f);
}

}  // namespace

// Besides returning the CPU type it sets chip_core. For targets other than 0 and 1 it returns an
// empty string and leaves chip_core as it was.
std::string CheckerApp::DefaultChipForTarget(int target) {
  if (target == 0) {
    chip_core = "KZ";
    return "QC44101";
  }
  if (target == 1) {
    chip_core = "KZ500";
    return "QC47501";
  }
  return {};
}

// Builds the folder tree, the list files and the base settings of a new project. The caller must
// have set prj_path, prj_name and prj_file and loaded project_store for that file. Returns 1, or 0
// with prj_open cleared. With quiet, a missing folder is made without asking, but errors and the
// final message still appear.
int CheckerApp::CreateProjectFolders(bool quiet) {
  multi_project = false;
  import_store = std::make_unique<CIniKey>();
  import_store->Load(native(import_file));
  // A non-zero PRJVer marks a file that lists several projects. With a count of 0 or 1 the first
  // entry is taken directly; from 2 up the dialog asks for the name.
  if (importing && ReadIdeProjectInt("Version", "PRJVer", 0) != 0) {
    multi_project = true;
    if (ReadIdeProjectInt("PrjInfo", "Count", 0) <= 1) {
      import_prj_name = ReadIdeProjectString("PrjInfo", "PrjInfo-0", "");
    } else {
      // The workspace dialog lists the projects and names the one to import.
      std::string folder = prj_path, name = ReadIdeProjectString("PrjInfo", "PrjInfo-0", "");
      if (!ui().ProjectDialog(839, folder, name)) {
        prj_open = 0;
        return 0;
      }
      import_prj_name = name;
    }
  }
  auto fail = [&]() {
    prj_open = 0;
    return 0;
  };
  if (!folder_exists(prj_path)) {
    if (!quiet && ui().MessageBox(65278, String(65278), BoxIcon::exclamation, BoxButtons::yes_no) != kAnswerYes)
      return fail();
    if (!make_folder(prj_path)) {
      ui().MessageBox(65285, String(65285), BoxIcon::none, BoxButtons::ok);
      return fail();
    }
  }
  sum_dir = prj_path + "\\Summary";
  sum_file = sum_dir + "\\" + prj_name + ".sum";
  sum_c_dir = prj_path + "\\Summary\\c";
  sum_h_dir = prj_path + "\\Summary\\h";
  opt_dir = prj_path + "\\Options";
  opt_c_dir = prj_path + "\\Options\\c";
  opt_h_dir = prj_path + "\\Options\\h";
  out_dir = prj_path + "\\Output";
  // Each parent stands before its subfolders, so "Summary" exists when "Summary\c" is made.
  for (const std::string* d : {&sum_dir, &sum_c_dir, &sum_h_dir, &opt_dir, &opt_c_dir, &opt_h_dir, &out_dir}) {
    if (folder_exists(*d)) continue;
    if (!make_folder(*d)) {
      ui().MessageBox(65285, String(65285), BoxIcon::none, BoxButtons::ok);
      return fail();
    }
  }
  mem_l_file = prj_path + "\\~PrjMemL.tmp";
  mem_s_file = prj_path + "\\~PrjMemS.tmp";
  for (const std::string* f : {&mem_l_file, &mem_s_file}) {
    // Old lists in an existing folder are emptied here, so the project starts without members.
    if (!truncate_file(*f)) {
      ReportFileException(*this, FileCauseOfErrno(errno), *f);
      return fail();
    }
  }
  const char* const base = "BaseSection";
  WriteSettingString(base, "Version", kVersion);
  WriteSettingString(base, "PrjName", prj_name);
  WriteSettingString(base, "PrjPath", prj_path);
  WriteSettingString(base, "SumDir", sum_dir);
  WriteSettingString(base, "OutDir", out_dir);
  WriteSettingString(base, "MemLFile", mem_l_file);
  WriteSettingString(base, "MemSFile", mem_s_file);
  WriteSettingString(base, "SumFile", sum_file);
  WriteSettingString(base, "CompInsDir", comp_ins_dir);
  SetOptionFilePaths(prj_path);
  CreateMissingOptionFiles();
  // The target comes from the profile, not from the project. ConvertOldProject stores its own
  // target after this call, and OpenProject reads that one back.
  current_target = profile().get_int("Options", "Target", 0);
  SetActivePair(current_target);
  std::string text = quiet ? String(65287) + "\n" + kzsys::shown_path(prj_file)
                           : String(65287) + prj_name + "\n" + String(65288) + "\n" + kzsys::shown_path(prj_file);
  if (!quiet && !importing && !converting) text += "\n\n" + String(65385);
  // Cleared once the text is built, so the flag affects one message and not the next new project.
  converting = false;
  ui().MessageBox(65287, text, BoxIcon::information, BoxButtons::ok);
  ui().InitPages(prj_name);
  return 1;
}

// Loads the project file, converts an older layout if needed, and brings up pages, members and
// option files. The early returns lie before prj_open is set to 1, so a failed open does not mark
// the project as open.
void CheckerApp::OpenProject(const std::string& path) {
  prj_file = path;
  project_store.Load(native(path));
  const char* const base = "BaseSection";
  std::string version = ReadSettingString(base, "Version", "");
  if (version.find("Cpp") == std::string::npos) {
    ui().MessageBox(65339, String(65339), BoxIcon::information, BoxButtons::ok);
    if (!convert_older_project || !convert_older_project()) return;
    // The converted members are in the model; the pages show them.
    ui().LoadFileLists();
  } else {
    if (version != kVersion) WriteSettingString(base, "Version", kVersion);
    struct Pair {
      int target;
      const char* chip;
      const char* core;
    } pairs[] = {{0, "QC44101", "KZ"}, {1, "QC47501", "KZ500"}, {2, "QC44101", "KZ"}};
    for (const Pair& p : pairs) {
      const TargetFamily& f = family(p.target);
      // A stored CpuType means the family is complete and is left alone. Otherwise the value from
      // the compile section is taken, or the listed chip if that is missing too, and Chip is
      // written with it.
      if (!ReadSettingString(f.common_section, "CpuType", "").empty()) continue;
      WriteSettingString(f.common_section, "CpuType", ReadSettingString(f.cmp_section, "CpuType", p.chip));
      WriteSettingString(f.common_section, "Chip", p.core);
    }
    prj_name = ReadSettingString(base, "PrjName", "");
    prj_path = ReadSettingString(base, "PrjPath", "");
    sum_file = ReadSettingString(base, "SumFile", "");
    sum_dir = ReadSettingString(base, "SumDir", "");
    out_dir = ReadSettingString(base, "OutDir", "");
    mem_l_file = ReadSettingString(base, "MemLFile", "");
    mem_s_file = ReadSettingString(base, "MemSFile", "");
    // Reset before CheckProjectPaths, which may set it for this project.
    project_read_only = false;
    CheckProjectPaths(path);
    sum_c_dir = prj_path + "\\Summary\\c";
    sum_h_dir = prj_path + "\\Summary\\h";
    opt_dir = prj_path + "\\Options";
    opt_c_dir = prj_path + "\\Options\\c";
    opt_h_dir = prj_path + "\\Options\\h";
    if (!ReadNameLists()) return;
    ui().InitPages(prj_name);
    members.LoadFileLists(*this);
    // Needs the members loaded just above, since it corrects the list files to match them.
    ReconcileNameLists();
    ui().LoadFileLists();
  }
  SetOptionFilePaths(prj_path);
  prj_open = 1;
  CreateMissingOptionFiles();
  for (int t = 0; t < 3; ++t) {
    const char* sec = family(t).cmp_section;
    // The profile wins over the project: where the two folders differ, the project takes the
    // profile's value and the compile options of that target are made again, because they contain
    // the include path.
    std::string in_registry = profile().get_string(sec, "CompInsDir", comp_ins_dir);
    if (in_registry == ReadSettingString(sec, "CompInsDir", "")) continue;
    WriteSettingString(sec, "CompInsDir", in_registry);
    if (regenerate_compile_options) regenerate_compile_options(t);
  }
  chip_core.clear();
  chip_macro.clear();
  current_target = ReadSettingInt("Options", "Target", 0);
  default_target = profile().get_int("Options", "Target", 0);
  SetActivePair(current_target);
  ui().BuildDeclarationTree();
}

// Lines "a.c" and "b.c" give the short list " a.c b.c", while each long name is followed by a
// comma. Both lists are cleared first, so a failure leaves no names of an earlier project.
bool CheckerApp::ReadNameLists() {
  long_name_list.clear();
  short_name_list.clear();
  for (int which = 0; which < 2; ++which) {
    const std::string& file = which == 0 ? mem_l_file : mem_s_file;
    // Created when missing, never truncated.
    std::fstream f(native(file), std::ios::in | std::ios::out | std::ios::app);
    if (!f) {
      ReportFileException(*this, FileCauseOfErrno(errno), file);
      return false;
    }
    // A stream opened for appending may start at the end, so reading needs an explicit seek.
    f.seekg(0);
    std::string line;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (which == 0) long_name_list += line + ",";
      else short_name_list += " " + line;
    }
  }
  return true;
}

// Keeps the places named in a project file inside the folder that file lies in. A value outside is
// replaced by the default place, and the first such value is handed to RefuseOutsidePlace. An
// empty value gets its default without a message.
void CheckerApp::CheckProjectPaths(const std::string& cpj) {
  const size_t bs = cpj.rfind('\\');
  const std::string folder = bs == std::string::npos ? std::string(".") : cpj.substr(0, bs);
  const std::string home = kzsys::to_native(folder);
  std::string refused;
  auto take = [&](std::string& value, const std::string& own) {
    if (!value.empty() && kzsys::inside_folder(home, native(value))) return;
    if (!value.empty() && refused.empty()) refused = value;
    value = own;
  };
  // The name is a plain name (the summary file's default is made from it).
  const std::string own_name = [&] {
    std::string n = bs == std::string::npos ? cpj : cpj.substr(bs + 1);
    const size_t dot = n.rfind('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
  }();
  if (prj_name.empty() || prj_name == "." || prj_name == ".." ||
      prj_name.find_first_of("\\/") != std::string::npos) {
    if (!prj_name.empty()) refused = prj_name;
    prj_name = own_name;
  }
  // The folder itself first: the other defaults are made from it.
  if (prj_path.empty() || !kzsys::inside_folder(home, native(prj_path)) ||
      !kzsys::inside_folder(native(prj_path), home)) {
    if (!prj_path.empty() && refused.empty()) refused = prj_path;
    prj_path = folder;
  }
  // The order matters, as the default of sum_file uses the sum_dir settled just before. For
  // "C:\p\demo.cpj" with both refused and the name "demo", the results are "C:\p\Summary" and
  // "C:\p\Summary\demo.sum".
  take(sum_dir, prj_path + "\\Summary");
  take(sum_file, sum_dir + "\\" + prj_name + ".sum");
  take(out_dir, prj_path + "\\Output");
  take(mem_l_file, prj_path + "\\~PrjMemL.tmp");
  take(mem_s_file, prj_path + "\\~PrjMemS.tmp");
  if (!refused.empty()) RefuseOutsidePlace(cpj, refused);
}

// The flag makes the message appear once per open project and makes SaveProjectStore refuse to
// write. OpenProject and CloseProject reset it.
void CheckerApp::RefuseOutsidePlace(const std::string& cpj, const std::string& value) {
  if (project_read_only) return;
  project_read_only = true;
  std::string text = String(kOutsideProject);
  const std::string shown_cpj = kzsys::shown_path(cpj), shown_value = kzsys::shown_path(value);
  for (auto [mark, v] : {std::pair<const char*, const std::string*>{"%1", &shown_cpj}, {"%2", &shown_value}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, *v);
  }
  ui().MessageBox(kOutsideProject, text, BoxIcon::exclamation, BoxButtons::ok);
}

bool CheckerApp::SaveProjectStore() {
  const std::string shown = prj_file.empty() ? project_store.save_name() : prj_file;
  if (project_read_only) {
    // Cause 5 is the one FileCauseOfErrno gives for EACCES and EROFS, so the user sees the usual
    // access message.
    ReportFileException(*this, 5, shown);
    return false;
  }
  switch (project_store.SaveChecked()) {
    case CIniKey::SaveResult::saved: return true;
    // An empty image gives false without a message, so callers treat it as not saved.
    case CIniKey::SaveResult::empty: return false;
    case CIniKey::SaveResult::changed:
      ui().MessageBox(kChangedOnDisk, format_file(String(kChangedOnDisk), kzsys::shown_path(shown)),
                      BoxIcon::exclamation, BoxButtons::ok);
      return false;
    // Leaves the switch, so the error kept by the store is reported below.
    case CIniKey::SaveResult::failed: break;
  }
  ReportFileException(*this, FileCauseOfErrno(project_store.save_errno()), shown);
  return false;
}

// Brings both list files in line with the loaded members. A read-only project is skipped, because
// its files are not to be written.
void CheckerApp::ReconcileNameLists() {
  if (project_read_only) return;
  std::vector<std::string> lines[2];
  for (int which = 0; which < 2; ++which) {
    std::string text;
    kzsys::read_file(native(which == 0 ? mem_l_file : mem_s_file), text);
    size_t at = 0;
    while (at < text.size()) {
      size_t nl = text.find('\n', at);
      // A last line without a line break still counts as a line.
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(at, nl - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines[which].push_back(line);
      at = nl + 1;
    }
  }
  const std::vector<ProjectFileEntry*> all = members.InPageOrder();
  std::unordered_set<std::string> own[2];
  for (const ProjectFileEntry* e : all) {
    own[0].insert(e->long_name);
    own[1].insert(e->short_name);
  }
  // Equal counts alone do not prove agreement, so the kept lines are compared with the file's
  // lines as well.
  bool agree = lines[0].size() == all.size() && lines[1].size() == all.size();
  std::vector<std::string> kept[2];
  for (int which = 0; which < 2; ++which) {
    std::unordered_set<std::string> seen;
    for (const std::string& l : lines[which])
      if (own[which].count(l) && seen.insert(l).second) kept[which].push_back(l);
    for (const ProjectFileEntry* e : all) {
      const std::string& name = which == 0 ? e->long_name : e->short_name;
      if (seen.insert(name).second) kept[which].push_back(name);
    }
    agree = agree && kept[which] == lines[which];
  }
  if (agree) return;
  long_name_list.clear();
  short_name_list.clear();
  for (int which = 0; which < 2; ++which) {
    std::string text;
    for (const std::string& l : kept[which]) {
      text += l + "\n";
      if (which == 0) long_name_list += l + ",";
      else short_name_list += " " + l;
    }
    const std::string& file = which == 0 ? mem_l_file : mem_s_file;
    // The lists in memory already hold the corrected names by now, even if this write fails.
    if (!kzsys::write_file_atomic(native(file), text)) ReportFileException(*this, FileCauseOfErrno(errno), file);
  }
}

// Members and pages put their state into the project first, so the save that follows includes it.
void CheckerApp::SaveProject() {
  members.SaveFileLists(*this);
  ui().SaveFileLists();
  // A file that could not be saved is not read back: the image keeps the
  // changes, and the file on the disk stays as it was.
  if (SaveProjectStore()) project_store.Load(project_store.file_name(), project_store.save_name());
}

void CheckerApp::CloseProject() {
  if (!prj_open) return;
  // Must come before Clear, which would leave no members to save.
  members.SaveFileLists(*this);
  ui().SaveFileLists();
  members.Clear();
  prj_open = 0;
  // The active target is put straight into the store so the next open starts with it, and it has
  // to precede the save.
  project_store.Write("Options", "Target", std::to_string(current_target), true);
  // A read-only project was said at its open; its file stays as it is.
  if (!project_read_only) SaveProjectStore();
  // The default files are made again from the application's own settings,
  // never from the project just closed.
  SetOptionFilePaths(default_option_folder());
  if (regenerate_compile_options)
    for (int t = 0; t < 3; ++t) regenerate_compile_options(t);
  mem_l_file.clear();
  mem_s_file.clear();
  long_name_list.clear();
  short_name_list.clear();
  // Returns to the target that OpenProject took from the profile, not the one chosen in the
  // project.
  current_target = default_target;
  SetActivePair(current_target);
  chip_macro.clear();
  chip_core.clear();
  // Cleared after the save decision above, which depends on it.
  project_read_only = false;
}

}  // namespace kzchk
