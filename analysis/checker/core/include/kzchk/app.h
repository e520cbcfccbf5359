// The source checker's application state (CCHKVIEWApp without its
// windows): folders, language, the current target family, the option
// files, the open project, and the settings store that every option reader
// and writer goes through. The windows come in through UiHooks: message
// boxes, the main frame's creation, the project tree; unset hooks answer
// as a headless run does (the first button of a box).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzanaexted/ext_editor_list.h"
#include "kzchk/inikey.h"
#include "kzchk/members.h"
#include "kzchk/messages.h"

namespace kzsettings {
class Profile;
class Registry;
}  // namespace kzsettings

namespace kzchk {

enum class BoxIcon { none, information, exclamation, question, stop };
enum class BoxButtons { ok, yes_no, ok_cancel };
enum BoxAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// What the checker's core asks of its windows.
struct UiHooks {
  virtual ~UiHooks() = default;
  // A message box; id is the string it shows (0 for a text of its own).
  virtual int MessageBox(int id, const std::string& text, BoxIcon icon, BoxButtons buttons);
  // The start-up's main frame, splash and tips (steps 13 to 16); false
  // ends the start-up unsuccessfully.
  virtual bool CreateMainFrame() { return true; }
  // The project tree's part of a project's life: its root label and the
  // file lists it reads from and writes into the project image.
  virtual void InitPages(const std::string& /*project_name*/) {}
  virtual void LoadFileLists() {}
  virtual void SaveFileLists() {}
  virtual void BuildDeclarationTree() {}
  // A command-line document: "project", "messages", "import" or "file".
  virtual void OpenDocument(const std::string& /*kind*/, const std::string& /*path*/) {}
  // The windows inside the main frame's bars, found from any thread: the
  // project frame and its source, summary and declaration pages, the
  // message and log frames. None until the main frame exists.
  virtual void* GetProjectFrame() { return nullptr; }
  virtual void* GetSourcePage() { return nullptr; }
  virtual void* GetSummaryPage() { return nullptr; }
  virtual void* GetDeclarationPage() { return nullptr; }
  virtual void* GetMessageFrame() { return nullptr; }
  virtual void* GetLogFrame() { return nullptr; }

  // Dialogs answered through the windows; false is Cancel.
  // The add-files dialog (several existing files).
  virtual bool ChooseFiles(std::vector<std::string>& /*paths*/) { return false; }
  // An open dialog for one file with the filter string filter_id.
  virtual bool ChooseFile(int /*filter_id*/, std::string& /*path*/) { return false; }
  // A project dialog (its template id) with its folder and name preset.
  virtual bool ProjectDialog(int /*id*/, std::string& /*folder*/, std::string& /*name*/) { return false; }
  // The import notice dialog.
  virtual void ImportNotice() {}
  // The new-project command (an IDE project whose checker project could
  // not be made).
  virtual void RunNewProject() {}
  // A source document opened at line: set_error marks it as the error line
  // (SetErr), then the line is shown (DispErr).
  virtual void OpenSourceAt(const std::string& /*path*/, int /*line*/, bool /*set_error*/) {}
  // The external editor dialog on the list preset from it; true after OK
  // (the dialog stored and saved the list).
  virtual bool ExternalEditorDialog(kzexted::CExtEditorList& /*list*/) { return false; }
  // The external editor started with its command words in its folder.
  virtual void StartEditor(const std::vector<std::string>& argv, const std::string& dir);
};

// Target families and their option sections.
struct TargetFamily {
  const char* chk_section;     // "Options\ChkOptCcdrive"
  const char* cmp_section;     // "Options\CompOptCcdrive"
  const char* common_section;  // "Options\OptCommon604"
  const char* chk_file;        // "\PCCDRIVECHK.opt"
  const char* cmp_file;
  const char* chg_file;
};
const TargetFamily& family(int target);

class CheckerApp {
 public:
  // A checker over the registry store (its profile is the key
  // "Software\Korvane\Veltrix\50\C/C++ Checker"), the tool root (native)
  // and the person's data folder that holds the default option files.
  CheckerApp(kzsettings::Registry& registry, std::string tool_root, std::string data_folder);
  ~CheckerApp();

  void set_ui(UiHooks* ui) { ui_ = ui ? ui : &headless_; }
  UiHooks& ui() { return *ui_; }

  // --- start-up and exit -------------------------------------------------
  // Steps of the start-up; false when it ends unsuccessfully. user_lang and
  // system_lang are the default language ids (1041 Japanese).
  bool InitInstance(const std::vector<std::string>& args, uint16_t user_lang, uint16_t system_lang);
  void ExitInstance();

  // --- settings store ----------------------------------------------------
  int ReadSettingInt(const std::string& section, const std::string& key, int def);
  std::string ReadSettingString(const std::string& section, const std::string& key, const std::string& def);
  void WriteSettingInt(const std::string& section, const std::string& key, int value);
  void WriteSettingString(const std::string& section, const std::string& key, const std::string& value);
  static void WriteIniInt(const std::string& file, const std::string& section, const std::string& key, int value);
  static int ReadIniInt(const std::string& file, const std::string& section, const std::string& key, int def);
  int ReadIdeProjectInt(const std::string& section, const std::string& key, int def);
  std::string ReadIdeProjectString(const std::string& section, const std::string& key, const std::string& def);
  // The option-file mode: the store works on the option control file.
  void SetOptionFileMode(const std::string& control_file);
  void ClearOptionFileMode();
  bool option_file_mode() const { return option_file_mode_[0] || option_file_mode_[1]; }

  // The application's registry profile, and a string of it.
  kzsettings::Profile& profile() { return switched_ ? *switched_ : *profile_; }
  // The profile's place, "Software\<registry key>\<profile name>":
  // ChangeRegistryKey sets the key, SetProfileName the name (at first
  // "Korvane\Veltrix\50" and "C/C++ Checker"). Back at the first place
  // the profile is the same object as before.
  void ChangeRegistryKey(const std::string& key);
  void SetProfileName(const std::string& name);
  const std::string& registry_key() const { return registry_key_; }
  const std::string& profile_name() const { return profile_name_; }
  kzsettings::Registry& registry() { return registry_; }
  bool japanese_ui() const { return ui_lang == 1041; }
  std::string profile_string(const std::string& section, const std::string& key, const std::string& def = {});
  // A value read from the profile while no project is open, else through
  // the store; and the same for writes (the default settings writers).
  int ReadIntProjectOrProfile(const std::string& section, const std::string& key, int def);
  std::string ReadStringProjectOrProfile(const std::string& section, const std::string& key, const std::string& def);
  void WriteIntProjectOrProfile(const std::string& section, const std::string& key, int value);
  void WriteStringProjectOrProfile(const std::string& section, const std::string& key, const std::string& value);

  // --- the project --------------------------------------------------------
  // Folders and first content of the project whose names are set.
  int CreateProjectFolders(bool quiet);
  void OpenProject(const std::string& path);
  void SaveProject();
  // ProjectStore written to its file; false after a reported failure (the
  // file changed by another program since it was read, or a write that
  // failed: the old file kept).
  bool SaveProjectStore();
  // The message of a project file changed on the disk by another program.
  static constexpr int kChangedOnDisk = 65440;
  // The message of a project file naming a place outside its folder.
  static constexpr int kOutsideProject = 65441;
  // The paths of BaseSection taken only inside the folder of the project
  // file cpj: a value outside is replaced by the project's own place, said
  // once, and the project is read-only (never saved) until it is closed.
  void CheckProjectPaths(const std::string& cpj);
  // The project read-only, said once with the value it refused.
  void RefuseOutsidePlace(const std::string& cpj, const std::string& value);
  bool project_read_only = false;
  // LongNameList and ShortNameList from the two list files; false after a
  // reported file error.
  bool ReadNameLists();
  // The list files made to agree with the members the project file holds
  // (they are written first, so a save killed before the project file
  // leaves names there that it does not hold), rewritten only when they
  // differ.
  void ReconcileNameLists();
  void CloseProject();
  std::string DefaultChipForTarget(int target);
  // The nine option file paths under folder (a Windows text).
  void SetOptionFilePaths(const std::string& folder);
  // Creates and fills every missing one of the nine option files.
  void CreateMissingOptionFiles();
  void SetActivePair(int target);

  // Loads a family's compile option set from the settings and rewrites its
  // compile option files (the option model installs it).
  std::function<void(int target)> regenerate_compile_options;
  // Rewrites a family's checker option file from its check settings.
  std::function<void(int target)> regenerate_check_options;
  // Converts an older project file (answers false when cancelled); unset,
  // an older project does not open.
  std::function<bool()> convert_older_project;
  // The folder of the default option files, as a Windows text.
  std::string default_option_folder() const;

  // The IDE's tool root as a Windows text (empty when none is set).
  std::string IdeToolRoot();
  // The text of a string of the checker's table.
  std::string String(int id) const;

  // --- state (read by every part of the checker) ------------------------
  std::string tool_root;    // native, ending with '/'
  std::string data_folder;  // native, the default option files' folder
  std::string install_dir;  // Windows text of the tool root
  std::string temp_dir;     // native, private to this instance
  std::string comp_ins_dir;
  std::string help_file;
  uint16_t ui_lang = 0, user_lang = 0, system_lang = 0;
  bool japanese_resources = false, english_forced = false, verbose = false;
  bool regenerated = false;  // the start-up rewrote the compile options
  int current_target = 0;
  std::string chk_opt_file[3], cmp_opt_file[3], chg_cmp_opt_file[3];
  std::string active_chk_opt_file, active_cmp_opt_file;
  std::string option_control_file;
  // The member being run or edited: its per-file option files, its short
  // name and its language override.
  std::string file_chk_opt_file[3], file_cmp_opt_file[3], current_short_name, current_override;
  // The language override the next added source gets.
  std::string pending_override;
  std::string list_file, current_source, current_summary_file;
  // The work folder as a Windows text.
  std::string work_folder_text() const;
  MemberModel members;
  MessageList messages{*this};
  LogModel log{*this};
  // The external editor list (profile "ExtEditor").
  kzexted::CExtEditorList ext_editors{kzexted::ExtEditorPolicy::Checker()};

  int prj_open = 0;
  std::string prj_name, prj_path, prj_file, sum_dir, sum_file, sum_c_dir, sum_h_dir, opt_dir, opt_c_dir, opt_h_dir,
      out_dir, mem_l_file, mem_s_file, long_name_list, short_name_list, chip_core, chip_macro, import_file;
  int default_target = 0;
  bool importing = false, converting = false, multi_project = false;
  std::string import_prj_name;
  CIniKey project_store;
  std::unique_ptr<CIniKey> import_store;
  // Documents named on the command line, in the order they opened.
  struct CommandLine {
    bool english = false, verbose = false;
    std::string project, messages, ide_project;
    std::vector<std::string> files;
  } command_line;

 private:
  void LoadStrings();
  bool MakeTempFolder();
  UiHooks headless_;
  UiHooks* ui_ = &headless_;
  kzsettings::Registry& registry_;
  std::unique_ptr<kzsettings::Profile> profile_;
  std::unique_ptr<kzsettings::Profile> switched_;
  std::string registry_key_ = "Korvane\\Veltrix\\50";
  std::string profile_name_ = "C/C++ Checker";
  void PlaceProfile();
  bool option_file_mode_[2] = {false, false};
  std::vector<std::pair<int, std::string>> strings_;
};

// Paths of the checker's files are Windows texts; these reach the file
// system with them.
std::string native(const std::string& windows_path);
bool file_exists(const std::string& windows_path);
bool folder_exists(const std::string& windows_path);
bool make_folder(const std::string& windows_path);

}  // namespace kzchk
