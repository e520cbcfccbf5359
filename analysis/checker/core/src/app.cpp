// The checker's application state: the settings store, the start-up and
// exit, and the string table.
#include "kzchk/app.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kzchk/declarations.h"
#include "kzchk/optfiles.h"
#include "kzsettings/ide_root.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/string_table.h"

namespace kzchk {

namespace {

constexpr char kProfileKey[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Checker";

// Indexed by target number. The first three fields are settings sections, the last three file
// names that keep their leading backslash because SetOptionFilePaths appends them straight to a
// folder.
const TargetFamily kFamilies[3] = {
    {"Options\\ChkOptCcdrive", "Options\\CompOptCcdrive", "Options\\OptCommon604", "\\PCCDRIVECHK.opt",
     "\\PCCDRIVECMP.opt", "\\PCCDRIVECHGCMP.opt"},
    {"Options\\ChkOptQcc817", "Options\\CompOptQcc817", "Options\\OptCommon817", "\\PQCC817CHK.opt",
     "\\PQCC817CMP.opt", "\\PQCC817CHGCMP.opt"},
    {"Options\\ChkOptAnsi32", "Options\\CompOptAnsi32", "Options\\OptCommonA32", "\\PANSI32CHK.opt",
     "\\PANSI32CMP.opt", "\\PANSI32CHGCMP.opt"},
};

// The size test keeps a lone "/" from becoming empty: "/data//" gives "/data", "/" stays "/".
std::string without_trailing_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// A number outside 0..2, such as -1 or 3 from a stored setting, falls back to entry 0, so the
// table is never indexed out of range.
const TargetFamily& family(int target) { return kFamilies[target >= 0 && target < 3 ? target : 0]; }

std::string native(const std::string& windows_path) { return kzsys::to_native(windows_path); }

// Tests existence only, so a folder also gives true; an empty path gives false without asking the
// system.
bool file_exists(const std::string& windows_path) {
  std::string n = native(windows_path);
  return !n.empty() && ::access(n.c_str(), F_OK) == 0;
}

bool folder_exists(const std::string& windows_path) {
  struct stat sb;
  std::string n = native(windows_path);
  return !n.empty() && ::stat(n.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// Makes one level only: a missing parent fails, and so does a folder that already exists.
bool make_folder(const std::string& windows_path) {
  std::string n = native(windows_path);
  return !n.empty() && ::mkdir(n.c_str(), 0755) == 0;
}

// With no window to ask, every question is agreed to: yes for a yes/no box, OK for the others.
int UiHooks::MessageBox(int, const std::string&, BoxIcon, BoxButtons buttons) {
  return buttons == BoxButtons::yes_no ? kAnswerYes : kAnswerOk;
}

// An empty argv yields an empty program name here instead of reading argv[0] past the end.
void UiHooks::StartEditor(const std::vector<std::string>& argv, const std::string& dir) {
  RunExternalEditor(ExternalEditor{argv.empty() ? std::string() : argv[0], dir, ""}, argv);
}

CheckerApp::CheckerApp(kzsettings::Registry& registry, std::string root, std::string data)
    : tool_root(std::move(root)), data_folder(std::move(data)), registry_(registry),
      profile_(std::make_unique<kzsettings::Profile>(registry, kProfileKey)) {}

CheckerApp::~CheckerApp() = default;

// This and SetProfileName each place the profile at once, so changing both passes through a place
// made of the new key and the old name.
void CheckerApp::ChangeRegistryKey(const std::string& key) {
  registry_key_ = key;
  PlaceProfile();
}

void CheckerApp::SetProfileName(const std::string& name) {
  profile_name_ = name;
  PlaceProfile();
}

void CheckerApp::PlaceProfile() {
  // The application's own place keeps its one profile object, which the
  // windows hold on to.
  const std::string root = "Software\\" + registry_key_ + "\\" + profile_name_;
  // Returning to the own place destroys the switched profile, and a different root replaces it, so
  // pointers to it must not be kept across a change. An unchanged root keeps the object already
  // there.
  if (root == profile_->root_key()) switched_.reset();
  else if (!switched_ || switched_->root_key() != root) switched_ = std::make_unique<kzsettings::Profile>(registry_, root);
}

// --- strings -------------------------------------------------------------------

void CheckerApp::LoadStrings() {
  // Cleared before the read, so a file that can't be read leaves the table empty; InitInstance
  // takes that as the sign to stop. The language flag japanese_resources must be set before the
  // call.
  strings_.clear();
  std::string path = tool_root + "lib/strings/chkview." + (japanese_resources ? "ja" : "en") + ".txt";
  std::string data;
  if (!kzsys::read_file(path, data)) return;
  kzsys::parse_string_table(
      data, path,
      [&](uint32_t id, const std::string& text) {
        strings_.emplace_back(static_cast<int>(id), text);
        return true;
      },
      nullptr);
}

// A linear search: with a duplicate id the first entry loaded wins, and an unknown id gives an
// empty text, not an error.
std::string CheckerApp::String(int id) const {
  for (const auto& [i, t] : strings_)
    if (i == id) return t;
  return {};
}

// --- settings store ------------------------------------------------------------

std::string CheckerApp::profile_string(const std::string& section, const std::string& key, const std::string& def) {
  return profile_->get_string(section, key, def);
}

// From here until ClearOptionFileMode, the ReadSetting and WriteSetting calls go to this control
// file instead of the project store.
void CheckerApp::SetOptionFileMode(const std::string& control_file) {
  option_control_file = control_file;
  option_file_mode_[0] = option_file_mode_[1] = true;
}

// Only the flags drop; option_control_file keeps its last path.
void CheckerApp::ClearOptionFileMode() { option_file_mode_[0] = option_file_mode_[1] = false; }

// The ini object is built from the current path on each call, so a new option_control_file counts
// from the next read.
int CheckerApp::ReadSettingInt(const std::string& section, const std::string& key, int def) {
  if (option_file_mode()) return kzsettings::IniFile(native(option_control_file)).read_int(section, key, def);
  return project_store.GetInt(section, key, def);
}

// A value from the control file is cut to 4095 bytes: one of 5000 loses its last 905.
std::string CheckerApp::ReadSettingString(const std::string& section, const std::string& key, const std::string& def) {
  if (option_file_mode())
    return kzsettings::IniFile(native(option_control_file)).read_string(section, key, def).substr(0, 4095);
  return project_store.GetString(section, key, def, 4096);
}

// Goes through the string writer so that the choice between control file and project store is made
// in one place.
void CheckerApp::WriteSettingInt(const std::string& section, const std::string& key, int value) {
  WriteSettingString(section, key, std::to_string(value));
}

void CheckerApp::WriteSettingString(const std::string& section, const std::string& key, const std::string& value) {
  if (option_file_mode()) {
    kzsettings::IniFile(native(option_control_file)).write_string(section, key, value);
    return;
  }
  project_store.Write(section, key, value, true);
}

void CheckerApp::WriteIniInt(const std::string& file, const std::string& section, const std::string& key, int value) {
  kzsettings::IniFile(native(file)).write_string(section, key, std::to_string(value));
}

int CheckerApp::ReadIniInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  return kzsettings::IniFile(native(file)).read_int(section, key, def);
}

// With no import store the caller's default comes back, so callers need not test for one.
int CheckerApp::ReadIdeProjectInt(const std::string& section, const std::string& key, int def) {
  return import_store ? import_store->GetInt(section, key, def) : def;
}

std::string CheckerApp::ReadIdeProjectString(const std::string& section, const std::string& key,
                                             const std::string& def) {
  return import_store ? import_store->GetString(section, key, def, 4096) : def;
}

// An open project takes the whole setting path, control file included. With none open, the profile
// is read even while option file mode is on.
int CheckerApp::ReadIntProjectOrProfile(const std::string& section, const std::string& key, int def) {
  return prj_open ? ReadSettingInt(section, key, def) : profile_->get_int(section, key, def);
}

std::string CheckerApp::ReadStringProjectOrProfile(const std::string& section, const std::string& key,
                                                   const std::string& def) {
  return prj_open ? ReadSettingString(section, key, def) : profile_->get_string(section, key, def);
}

// Chooses by the same test as ReadIntProjectOrProfile, so a value is read back from where it was
// written as long as prj_open and the option file mode don't change between.
void CheckerApp::WriteIntProjectOrProfile(const std::string& section, const std::string& key, int value) {
  if (prj_open) WriteSettingInt(section, key, value);
  else profile_->write_int(section, key, value);
}

void CheckerApp::WriteStringProjectOrProfile(const std::string& section, const std::string& key,
                                             const std::string& value) {
  if (prj_open) WriteSettingString(section, key, value);
  else profile_->write_string(section, key.c_str(), value.c_str());
}

std::string CheckerApp::work_folder_text() const { return kzsys::from_native(temp_dir); }

// The trailing slash goes because the option file names bring their own separator.
std::string CheckerApp::default_option_folder() const {
  return kzsys::from_native(without_trailing_slash(data_folder));
}

std::string CheckerApp::IdeToolRoot() { return kzsettings::ide_tool_root(registry_); }

// --- start-up and exit ---------------------------------------------------------

void CheckerApp::SetOptionFilePaths(const std::string& folder) {
  // Only the paths are set, no file is touched. For folder F, target 1 gets F\PQCC817CHK.opt,
  // F\PQCC817CMP.opt and F\PQCC817CHGCMP.opt.
  for (int t = 0; t < 3; ++t) {
    chk_opt_file[t] = folder + family(t).chk_file;
    cmp_opt_file[t] = folder + family(t).cmp_file;
    chg_cmp_opt_file[t] = folder + family(t).chg_file;
  }
}

void CheckerApp::CreateMissingOptionFiles() {
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(*this, 0, t, chk_opt_file[t]);
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(*this, 1, t, cmp_opt_file[t]);
  // Must come after the compile files: each C form is made from the compile file of the same
  // target as its base.
  for (int t = 0; t < 3; ++t) CreateOptionFileIfMissing(*this, 2, t, chg_cmp_opt_file[t], cmp_opt_file[t]);
}

// Only targets 0 and 1 have a pair of their own here; 2 and any other value select pair 0.
void CheckerApp::SetActivePair(int target) {
  int t = target == 1 ? 1 : 0;
  active_chk_opt_file = chk_opt_file[t];
  active_cmp_opt_file = cmp_opt_file[t];
}

namespace {

// The file in a work folder that names the process owning it.
constexpr char kOwnerFile[] = "/pid";

// Work folders left by instances that died without their exit (a crash, a
// SIGKILL): this person's, named by a process that no longer runs.
void RemoveStaleTempFolders(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    struct stat sb;
    // 13 is the length of "chkview" (7) plus the six characters mkdtemp fills in. lstat doesn't
    // follow links, so a symbolic link with a fitting name is skipped, as is another user's
    // folder.
    if (name.size() != 13 || name.rfind("chkview", 0) != 0 || ::lstat(e.path().c_str(), &sb) != 0 ||
        !S_ISDIR(sb.st_mode) || sb.st_uid != ::getuid())
      continue;
    std::ifstream in(e.path().string() + kOwnerFile);
    long pid = 0;
    // A folder without a readable process number is left alone: a starting instance has one for a
    // moment, between mkdtemp and writing its pid file.
    if (!(in >> pid) || pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it gone;
    // EPERM means it runs under another user, so the folder stays. A number reused by a new
    // process also keeps it.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove_all(e.path(), ec);
  }
}

}  // namespace

// A private work folder of this instance; exit removes it and nothing else.
bool CheckerApp::MakeTempFolder() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  // TMPDIR is consulted only when the runtime folder is unset, empty or not writable, and "/tmp"
  // only when TMPDIR is unset or empty too.
  if (base == nullptr || *base == '\0' || ::access(base, W_OK) != 0) base = std::getenv("TMPDIR");
  std::string folder = without_trailing_slash(base != nullptr && *base != '\0' ? base : "/tmp");
  RemoveStaleTempFolders(folder);
  std::string templ = folder + "/chkviewXXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer, and
  // templ then holds the real path.
  if (::mkdtemp(templ.data()) == nullptr) return false;
  temp_dir = templ;
  // RemoveStaleTempFolders of a later start reads this number to tell whether the owner still
  // runs.
  std::ofstream(temp_dir + kOwnerFile) << ::getpid() << "\n";
  return true;
}

// Returns false when the string table is empty, the main frame isn't made or the work folder can't
// be created. The order matters: paths, then language and strings, then compiler folder, frame,
// option files, work folder, and last the documents named in args.
bool CheckerApp::InitInstance(const std::vector<std::string>& args, uint16_t user, uint16_t system) {
  project_store.Clear();
  // The installation is the tool root; it is named in the profile, and
  // nothing is ever written into it.
  install_dir = kzsys::from_native(without_trailing_slash(tool_root));
  profile_->write_string("StartUp", "InstallDir", install_dir.c_str());

  // The default option files live in the person's data folder.
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  SetOptionFilePaths(default_option_folder());
  ext_editors.Load(*profile_);

  // Language and resources first: the defaults written below depend on them.
  command_line = {};
  for (const std::string& a : args) {
    // A second "/" marks a rooted path: "/D" is a switch, "/home/a.cpj" a file. Unknown switches
    // are dropped silently.
    if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && a.find('/', 1) == std::string::npos) {
      std::string sw = a.substr(1);
      if (sw == "@E") command_line.english = true;
      else if (sw == "D") command_line.verbose = true;
      continue;
    }
    size_t dot = a.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : a.substr(dot + 1);
    // Only all-lower or all-upper extensions match, so "a.Cpj" joins the plain files. If several
    // projects are named, the last one wins.
    if (ext == "cpj" || ext == "CPJ") command_line.project = a;
    else if (ext == "cmg" || ext == "CMG") command_line.messages = a;
    else if (ext == "prj" || ext == "PRJ") command_line.ide_project = a;
    else command_line.files.push_back(a);
  }
  english_forced = command_line.english;
  user_lang = user;
  system_lang = system;
  // Japanese needs both languages to be 1041; user 1041 with system 1033 gives 1033. The english
  // switch changes the resources below but not ui_lang.
  ui_lang = user == 1041 && system == 1041 ? 1041 : 1033;
  japanese_resources = ui_lang == 1041 && !english_forced;
  LoadStrings();
  if (strings_.empty()) {
    // The box shows the file's path itself, since no string could be loaded to explain the
    // failure.
    ui().MessageBox(0, tool_root + "lib/strings/chkview." + (japanese_resources ? "ja" : "en") + ".txt",
                    BoxIcon::stop, BoxButtons::ok);
    return false;
  }
  help_file = install_dir + (japanese_resources ? "\\lib\\chkview.hlp" : "\\lib\\chkviewe.hlp");

  // The compiler folder and the IDE's tool root.
  comp_ins_dir = profile_->get_string("StartUp", "CompInsDir", "");
  std::string root = IdeToolRoot();
  // A native root is turned into Windows form so that it compares equal to the stored
  // comp_ins_dir, which is written in that form; otherwise each start would see a change.
  if (!root.empty() && root.find('\\') == std::string::npos && root[0] == '/')
    root = kzsys::from_native(without_trailing_slash(root));
  if (root.empty()) root = install_dir;
  regenerated = false;
  if (!comp_ins_dir.empty()) {
    // The stored folder differs from the one found now, so the compile options made for the old
    // one are regenerated for all three targets, if a callback is set.
    if (root != comp_ins_dir) {
      profile_->write_string("StartUp", "CompInsDir", root.c_str());
      comp_ins_dir = root;
      if (regenerate_compile_options) {
        for (int t = 0; t < 3; ++t) regenerate_compile_options(t);
        regenerated = true;
      }
    }
  } else {
    // Nothing was stored yet: the folder goes into StartUp and into the compile section of each
    // family.
    for (const char* s : {"StartUp", "Options\\CompOptCcdrive", "Options\\CompOptQcc817", "Options\\CompOptAnsi32"})
      profile_->write_string(s, "CompInsDir", root.c_str());
    comp_ins_dir = root;
  }

  if (!ui().CreateMainFrame()) return false;

  // Runs after the language choice and compiler folder, which the defaults may depend on, and
  // after the frame exists.
  CreateMissingOptionFiles();
  current_target = profile_->get_int("Options", "Target", 0);
  SetActivePair(current_target == 1 ? 1 : 0);

  if (!MakeTempFolder()) {
    ui().MessageBox(65285, String(65285), BoxIcon::stop, BoxButtons::ok);
    return false;
  }
  verbose = command_line.verbose;

  if (!command_line.project.empty()) {
    ui().OpenDocument("project", command_line.project);
    OpenProject(command_line.project);
  }
  if (!command_line.messages.empty()) ui().OpenDocument("messages", command_line.messages);
  if (!command_line.ide_project.empty()) ui().OpenDocument("import", command_line.ide_project);
  for (const std::string& f : command_line.files) ui().OpenDocument("file", f);
  return true;
}

void CheckerApp::ExitInstance() {
  // The test keeps remove_all from running when no folder was made, and clearing temp_dir makes a
  // second call skip the removal.
  if (!temp_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir, ec);
    temp_dir.clear();
  }
  project_store.Clear();
}

}  // namespace kzchk
