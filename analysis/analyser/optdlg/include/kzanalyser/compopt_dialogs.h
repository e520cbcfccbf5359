// anaview's compiler option dialogs, views over the working option sets
// (kz_anaopt): the compiler option dialog (733) with the C language (732),
// optimisation detail (736 KZ and ANSI, 758 KZ-V) and output section (739,
// 759) dialogs, the function relation dialog of the call tree (721), and
// command 32787 with its steps before and after the dialog.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzanalyser/compopt.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QButtonGroup;
class QListWidget;
class QToolTip;

namespace kzanalyser {

struct AnaProjectApp;
struct AnaState;

// What the dialogs read and change outside the sets.
struct CompOptDialogContext {
  AnaProjectApp* app = nullptr;    // blocks, CPU name and macro, project file
  AnaOptionSets* sets = nullptr;
  const AnaState* state = nullptr;  // compiler folders (command texts)
  AnaPrompts* prompts = nullptr;    // warning 2557
  std::function<QString(int)> text;  // interface strings by id
  bool english_ui = true, japanese_system = false;
  // The settings' integer writes (section, key, value); none when unset.
  std::function<void(const char*, const char*, int)> write_profile_int;
};

class COptionOverviewDlg;

class CCompOptDlg : public kzui::Dialog {
 public:
  CCompOptDlg(QWidget* parent, CompOptDialogContext& ctx);
  ~CCompOptDlg() override;

  // Set by the caller before the run and read back after OK.
  int familyPos = -1, language = -1, memoryModelSel = -1, optimizeLevelSel = -1, execModeSel = -1,
      warningLevelSel = -1;
  int debugInfo = 0, stackInfo = 0, ramConst = 0, defaultOptionFile = 0;
  QString otherOptionsText;
  int chipIndex = -1, cpuIndex = -1;

  // Read by the detail dialogs.
  std::string chipName, cpuName;
  CCompOptSet* sets[5] = {};
  std::array<CompilerOptionSet, 5> blocks;
  int selectedFamily = 0, memoryModel = 0, optimizeLevel = 0;
  int shownFamily = 0;
  std::string titleSuffix;
  std::string commandText[5];
  QString preprocessorCaption;  // string 2530 and the title suffix, at button 988
  CompOptDialogContext& context() { return ctx_; }
  // Button 992: the overview made and shown (its caption then string
  // 2538), or shown again and refreshed; the overview's OK closes it and
  // gives the button its caption back.
  void ShowOverview();
  void CloseOverview();
  COptionOverviewDlg* overview() const { return overview_.get(); }

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  void do_data_exchange(kzui::DataExchange& dx) override;

 private:
  void FamilyChanged();
  void Button(int id);
  void FillLists(int family, int chip);
  void EnableFamilyControls(bool enable);
  void ShowHaldaControls(int family);
  void LoadFromSet(int family, bool with_language);
  void StoreIntoSet(CCompOptSet& set, bool with_language);
  bool ChipChecked();
  QString OtherOptionsOneLine() const;
  // The controls by id, looked up once (a family change touches them all).
  QWidget* Ctl(int id);
  template <class T>
  T* CtlAs(int id) {
    return dynamic_cast<T*>(Ctl(id));
  }
  std::map<int, QWidget*> controls_;
  CompOptDialogContext& ctx_;
  struct Target {
    int chip = 0, model = 0, ram = 0;
  };
  std::unique_ptr<Target> targets_[5];
  std::unique_ptr<COptionOverviewDlg> overview_;
  QString overview_caption_;
};

// 742: modeless beside 733, every option of the family in words by
// category (1098), the items (1100), the selected one's value (1101) and
// the command line (1099). It edits nothing.
class COptionOverviewDlg : public kzui::Dialog {
 public:
  explicit COptionOverviewDlg(CCompOptDlg& owner);
  // The title and command line again; the category listed again when the
  // owner's family changed (the category list is kept).
  void Refresh();
  int family = 0;
  QString savedTitle;
  // A text of the program's table, else the overview's own.
  QString T(int id) const;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  void on_cancel() override;

 private:
  struct Item {
    QString label;
    std::function<QString()> value;  // computed when shown
  };
  std::vector<Item> Items(int category) const;
  void ListCategory();
  void ShowValue();
  void SetCommandText();
  CCompOptDlg& owner_;
  std::vector<Item> items_;
};

class CCompOptLangDlg : public kzui::Dialog {
 public:
  explicit CCompOptLangDlg(CCompOptDlg& parent);
  int signChar = -1, signBit = -1, langLevel = -1, intLib = 0, volatileOpt = 0, itron = 0;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  void do_data_exchange(kzui::DataExchange& dx) override;

 private:
  CCompOptDlg& owner_;
};

// 736 (KZ and ANSI) and 758 (KZ-V): one class, the family decides the
// controls and rules.
class COptDetailDlg : public kzui::Dialog {
 public:
  COptDetailDlg(CCompOptDlg& owner, bool kzv);
  CCompOptLevel* level = nullptr;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Rules();
  void InlineRules();
  void RefillNe();
  int Checked(int id) const;
  void SetChecked(int id, int on);
  void Enable(int id, bool on);
  CCompOptDlg& owner_;
  bool kzv_;
  bool invert_ = false;
  int ne_ = 0;
};

// 739 (KZ and ANSI) and 759 (KZ-V).
class COutputSectionDlg : public kzui::Dialog {
 public:
  COutputSectionDlg(CCompOptDlg& owner, bool kzv);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Rules();
  CCompOptDlg& owner_;
  bool kzv_;
};

// 721: the callees (814) and callers (813) of a function; OK once a row is
// chosen.
class CFuncRelationDlg : public kzui::Dialog {
 public:
  CFuncRelationDlg(QWidget* parent = nullptr);
  AnaFunction* current = nullptr;
  AnaFunction* chosen = nullptr;
  bool show_bit4 = false;

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  void Selected(int list_id);
  std::vector<AnaFunction*> callees_, callers_;
};

// The preprocessor sheet (pages 740 and 741) over an opener's working
// block of one family: include folders, macros, and the comment switches.
struct PreproSheetContext {
  int callerId = 733;             // 733 the compiler option dialog, 705 the project's analysis options
  int family = 0;                 // stored family code
  CompilerOptionSet* block = nullptr;
  std::string standardFolder;     // the compiler's own include folder (refused, 2314)
  int langLevel = 0;              // for the predefined C++ macros
  int cpuIndex = 0;               // picks the refused CPU macro
  AnaPrompts* prompts = nullptr;  // boxes 2314, 2315, 2359, 2565
  std::function<QString(int)> text;
  std::function<void(const char*, const char*, int)> write_profile_int;
  QString Text(int id) const { return text ? text(id) : QString(); }
};

class CCompOptPreproSheet;

class CCompOptPreproPage1 : public kzui::PropertyPage {
 public:
  explicit CCompOptPreproPage1(CCompOptPreproSheet& sheet);
  bool on_init_dialog() override;
  bool on_apply() override;

 protected:
  void build() override;

 private:
  void UpdateButtons(bool starting = false);
  void OnAdd();
  void OnBrowse();
  std::vector<std::string> Entries() const;
  CCompOptPreproSheet& sheet_;
  QListWidget* list_ = nullptr;
  bool was_own_ = false, was_forbidden_ = false;
  int maxEntryLength = 0;
};

class CCompOptPreproPage2 : public kzui::PropertyPage {
 public:
  explicit CCompOptPreproPage2(CCompOptPreproSheet& sheet);
  bool on_init_dialog() override;
  bool on_apply() override;

 protected:
  void build() override;

 private:
  void UpdateButtons(bool starting = false);
  void OnAddReplace();
  void Split(int row);
  CCompOptPreproSheet& sheet_;
  QListWidget* list_ = nullptr;
  std::vector<std::string> refused_;
  bool was_predefined_ = false, guard_ = false;
  int replaceMode = 0, foundIndex = -1, maxEntryLength = 0;
};

class CCompOptPreproSheet : public kzui::PropertySheet {
 public:
  CCompOptPreproSheet(const QString& caption, QWidget* parent, int start_page, PreproSheetContext& ctx);
  ~CCompOptPreproSheet() override;
  int commentIn = 0, cppComment = 0;
  PreproSheetContext& context() { return ctx_; }

 private:
  PreproSheetContext& ctx_;
};

// The sheet for the compiler option dialog's button 988: its working block
// of the selected family; after OK the switches and lists into set and
// block. The sheet's result.
int RunPreproSheet(CCompOptDlg& owner);
// The sheet for the project's analysis options (command 919 of 705) over
// its working block: caption 2567 with the compiler's name, box 1232 only;
// after OK the block's CppComment. The sheet's result.
int RunProjectPreproSheet(QWidget* parent, PreproSheetContext& ctx);

// Command 32787: dialog 733 preset from the current family's block; after
// OK the family current, its data file written, chip and CPU indexes and
// the language level into the block, KVLANG in the tool environments of
// KZ, ANSI and KZ-V (the project marked changed when one changed); after
// Cancel the three data files read back. The dialog's result.
int RunCompilerOptionCommand(QWidget* parent, CompOptDialogContext& ctx, AnaState& state);

}  // namespace kzanalyser
