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

#include "kzanalyser/compopt.h"
#include "kzui/dialog.h"

class QButtonGroup;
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
  // The sheet and window behind buttons 988 and 992 (null until they
  // exist): called after the button's checks and take-over.
  std::function<int(class CCompOptDlg&)> preprocessor_sheet, overview_window;
};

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

// Command 32787: dialog 733 preset from the current family's block; after
// OK the family current, its data file written, chip and CPU indexes and
// the language level into the block, KVLANG in the tool environments of
// KZ, ANSI and KZ-V (the project marked changed when one changed); after
// Cancel the three data files read back. The dialog's result.
int RunCompilerOptionCommand(QWidget* parent, CompOptDialogContext& ctx, AnaState& state);

}  // namespace kzanalyser
