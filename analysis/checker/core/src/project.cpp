// The checker project: its folders, its project file (held in memory and
// written back whole), the option files inside it, and its close.
#include <cerrno>
#include <fstream>

#include "kzchk/app.h"
#include "kzchk/optfiles.h"
#include "kzsys/drives.h"

namespace kzchk {
namespace {

constexpr char kVersion[] = "CppV50L10";

bool truncate_file(const std::string& path) {
  std::ofstream f(native(path), std::ios::binary | std::ios::trunc);
  return static_cast<bool>(f);
}

}  // namespace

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

int CheckerApp::CreateProjectFolders(bool quiet) {
  multi_project = false;
  import_store = std::make_unique<CIniKey>();
  import_store->Load(native(import_file));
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
  current_target = profile().get_int("Options", "Target", 0);
  SetActivePair(current_target);
  std::string text = quiet ? String(65287) + "\n" + kzsys::shown_path(prj_file)
                           : String(65287) + prj_name + "\n" + String(65288) + "\n" + kzsys::shown_path(prj_file);
  if (!quiet && !importing && !converting) text += "\n\n" + String(65385);
  converting = false;
  ui().MessageBox(65287, text, BoxIcon::information, BoxButtons::ok);
  ui().InitPages(prj_name);
  return 1;
}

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
    sum_c_dir = prj_path + "\\Summary\\c";
    sum_h_dir = prj_path + "\\Summary\\h";
    opt_dir = prj_path + "\\Options";
    opt_c_dir = prj_path + "\\Options\\c";
    opt_h_dir = prj_path + "\\Options\\h";
    if (!ReadNameLists()) return;
    ui().InitPages(prj_name);
    members.LoadFileLists(*this);
    ui().LoadFileLists();
  }
  SetOptionFilePaths(prj_path);
  prj_open = 1;
  CreateMissingOptionFiles();
  for (int t = 0; t < 3; ++t) {
    const char* sec = family(t).cmp_section;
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

void CheckerApp::SaveProject() {
  members.SaveFileLists(*this);
  ui().SaveFileLists();
  project_store.Save();
  project_store.Load(project_store.file_name(), project_store.save_name());
}

void CheckerApp::CloseProject() {
  if (!prj_open) return;
  members.SaveFileLists(*this);
  ui().SaveFileLists();
  members.Clear();
  prj_open = 0;
  project_store.Write("Options", "Target", std::to_string(current_target), true);
  project_store.Save();
  // The default files are made again from the application's own settings,
  // never from the project just closed.
  SetOptionFilePaths(default_option_folder());
  if (regenerate_compile_options)
    for (int t = 0; t < 3; ++t) regenerate_compile_options(t);
  mem_l_file.clear();
  mem_s_file.clear();
  long_name_list.clear();
  short_name_list.clear();
  current_target = default_target;
  SetActivePair(current_target);
  chip_macro.clear();
  chip_core.clear();
}

}  // namespace kzchk
