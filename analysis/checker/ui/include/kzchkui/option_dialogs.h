// chkview's option dialogs over the checker's option model: the checker
// option sheet (one page per target family), the compiler option dialog
// (807), the customise sheet (fonts and editor settings) and the include
// and environment dialog; and the commands that run them from the main
// frame and, for the marked member, from the project frame. Every control
// that edits a setting is named (object name) by its key.
#pragma once

#include <QEvent>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzchk/chkopt.h"
#include "kzui/commands.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QListWidget;
class QTabWidget;

namespace kzchk {
class CheckerApp;
}

namespace kzchkui {

class CMainFrame;
class CPrjFrame;
struct FrameSeams;

// Message 2037 (the font again from the settings) as an event sent to a
// window: the log list and the message list take it.
// The tab texts of the target families (KZ, KZ-V, ANSI).
inline constexpr int kFamilyNameIds[3] = {65319, 65354, 65322};

inline constexpr QEvent::Type kReloadFontEvent = static_cast<QEvent::Type>(QEvent::User + 2037);

// A list of texts under a count key and indexed item keys ("IPathCnt",
// "User_Inc0", ...): a list box with Add, Remove, Up and Down; folders are
// added through the folder dialog, other texts from the edit beside it.
class CKeyList : public QWidget {
 public:
  enum class Kind { folder, text, number };
  CKeyList(const char* item_key, Kind kind, QWidget* parent);
  std::vector<std::string> values() const;
  void set_values(const std::vector<std::string>& v);
  QListWidget* list() const { return list_; }
  // Adds the edit's text (or a chosen folder); false when refused.
  bool Add();

 private:
  void AddItem(const std::string& value);
  Kind kind_;
  QListWidget* list_;
  class QLineEdit* edit_ = nullptr;
};

// One family's page of the checker option sheet: the check settings of
// its section, its user include folders, user macros and the selected
// message numbers ("--Xmessage").
class CCheckOptionPage : public kzui::PropertyPage {
 public:
  CCheckOptionPage(kzchk::CheckerApp& app, int target);
  int target() const { return target_; }
  // The settings into the controls, and back into the settings.
  void Load();
  void Save();

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool on_apply() override;

 private:
  void FollowHowToCheck();
  kzchk::CheckerApp& app_;
  int target_;
  CKeyList* includes_ = nullptr;
  CKeyList* macros_ = nullptr;
  CKeyList* messages_ = nullptr;
};

// The checker option sheet (caption 65115): the KZ, KZ-V and ANSI pages,
// the current target's first. OK returns 1. In option-file mode its pages
// work on the marked member's option control file.
class COptionSheet : public kzui::PropertySheet {
 public:
  COptionSheet(kzchk::CheckerApp& app, QWidget* parent, int first_page);
  CCheckOptionPage* family_page(int target) const { return pages_[target]; }
  int DoModal();
  // After the sheet closed, whatever its result: the three checker option
  // files, then each family's compile options loaded and made (in
  // option-file mode the member's own files). The paths as written.
  std::vector<std::string> WriteOptionFiles();

 private:
  kzchk::CheckerApp& app_;
  CCheckOptionPage* pages_[3] = {nullptr, nullptr, nullptr};
};

// The compiler option dialog (807): a tab per family with the compile
// settings; OK saves the three sets and rewrites their compile option
// files. Without a window it serves as the holder of the sets.
class CCompilerOptionDlg : public kzui::Dialog {
 public:
  CCompilerOptionDlg(kzchk::CheckerApp& app, QWidget* parent);
  void LoadCompOptQcc604() { Load(0); }
  void LoadCompOptQcc817() { Load(1); }
  void LoadCompOptAnsi32() { Load(2); }
  void SaveCompOptQcc604() { options_.Save(0); }
  void SaveCompOptQcc817() { options_.Save(1); }
  void SaveCompOptAnsi32() { options_.Save(2); }
  void MakeCompileOptionsQcc604() { options_.Make(0); }
  void MakeCompileOptionsQcc817() { options_.Make(1); }
  void MakeCompileOptionsAnsi32() { options_.Make(2); }
  kzchk::CompilerOptions& options() { return options_; }
  QTabWidget* tabs() const { return tabs_; }
  // The files that OK rewrote.
  const std::vector<std::string>& wrote() const { return wrote_; }

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Load(int target);
  void ToControls(int target);
  void FromControls(int target);
  void LevelChanged(int target, int level);
  QWidget* Page(int target);
  kzchk::CheckerApp& app_;
  kzchk::CompilerOptions options_;
  QTabWidget* tabs_ = nullptr;
  QWidget* pages_[3] = {nullptr, nullptr, nullptr};
  CKeyList* lists_[3][3] = {};
  int shown_level_[3] = {2, 2, 2};
  // The level keys of levels shown before, by family and level.
  kzchk::CompileOptionSet aside_[3][7];
  bool edited_[3][7] = {};
  std::vector<std::string> wrote_;
};

// Where the customise sheet sends message 2037 after a font change; trace
// hears each send ("log", "msglist") and the log's extent ("recalc").
struct CustomTargets {
  QWidget* log_list = nullptr;
  QWidget* message_list = nullptr;
  std::function<void(const char* what)> trace;
};

// The customise sheet (caption 65134): the Edit, Log and Msg fonts of the
// interface's language and the "Editor" values, in the application
// profile. OK returns 1.
class CCustomSheet : public kzui::PropertySheet {
 public:
  CCustomSheet(kzchk::CheckerApp& app, QWidget* parent);
  int DoModal(const CustomTargets& targets);
  kzui::PropertyPage* font_page() const { return fonts_; }
  kzui::PropertyPage* editor_page() const { return editor_; }
  // True when the last OK changed a font.
  bool fonts_changed() const { return fonts_changed_; }

 private:
  friend class CFontPage;
  kzchk::CheckerApp& app_;
  kzui::PropertyPage* fonts_;
  kzui::PropertyPage* editor_;
  bool fonts_changed_ = false;
};

// The include and environment dialog: per family the compiler folder
// ("CompInsDir", whose "\lib\...\include" is the family's include folder),
// further include folders and environment variables (NAME=VALUE), in the
// application profile. OK returns 1.
class CIncludeEnvDlg : public kzui::Dialog {
 public:
  CIncludeEnvDlg(kzchk::CheckerApp& app, QWidget* parent, int first_family);
  QTabWidget* tabs() const { return tabs_; }
  // The include folders a family's page shows: the family's own first.
  std::vector<std::string> Includes(int target) const;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void FolderChanged(int target);
  // The compiler folder typed on a page in the stored form; false when it
  // has none.
  bool StoredFolder(int target, std::string& stored) const;
  kzchk::CheckerApp& app_;
  int first_;
  QTabWidget* tabs_ = nullptr;
  CKeyList* includes_[3] = {};
  CKeyList* env_[3] = {};
};

// The profile section of a family's environment ("Environment\KZ", ...).
std::string EnvironmentSection(int target);
// The family's own include folder under a compiler folder.
std::string FamilyIncludeFolder(int target, const std::string& compiler_folder);

// --- the commands ------------------------------------------------------------

// 32802 of the main frame: the sheet, then WriteOptionFiles. The result of
// the sheet; the files written go to wrote when given.
int RunCheckerOptions(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote = nullptr);
// 32808 of the main frame: the compiler option dialog (1 after OK).
int RunCompilerOptions(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote = nullptr);
// 32802 or 32808 of the project frame for the marked member: the file
// lists saved, the store in option-file mode on the member's control file,
// the dialog, on OK the member given individual options, the mode left
// and the file lists saved again. With no marked file, the dialog works on
// the project's settings as the main frame's command does.
int RunMemberOptions(kzchk::CheckerApp& app, uint32_t id, QWidget* parent, const std::function<void()>& save_file_lists,
                     std::vector<std::string>* wrote = nullptr);
// 32887: the customise sheet; after OK with a font change, 2037 to the
// targets and the log's extent again.
int RunCustomize(kzchk::CheckerApp& app, QWidget* parent, const CustomTargets& targets);
// 32909.
int RunIncludeEnv(kzchk::CheckerApp& app, QWidget* parent);

// Gives the main frame's option seams (those not set already) these
// dialogs; the customise command then applies the editor settings
// through apply_editor_settings when it is set.
void InstallOptionDialogs(FrameSeams& seams, kzchk::CheckerApp& app, CMainFrame& frame);
// The project frame's file menu: 32802 and 32808 for the marked member
// (enabled while no run is active).
void InstallMemberOptionCommands(kzui::CommandMap& map, kzchk::CheckerApp& app, CPrjFrame& frame);

}  // namespace kzchkui
