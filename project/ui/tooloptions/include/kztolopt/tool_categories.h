// The categories of the assembler page (General 5220, target 5216), of the
// compiler page (General 5228, optimisation 5227 with its detail dialog
// 5274, C++ 5275, language 5276) and of the librarian page (General 5297,
// list output 5298); the converter page 5226 with its formatting dialog
// 5310.
#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "kztolopt/categories.h"
#include "kztolopt/records.h"
#include "kztolopt/sheet.h"
#include "kzui/dialog.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kzui {
class CheckList;
}

namespace kztolopt {

// The function list of dialog 5274: texts only, greyed rows selectable.
class CManGuiTextListBox;

// What the tool categories share: the record of their page, a change step
// that marks the members' own settings and commits, the option string that
// commits only when left.
template <class R>
class ToolCategory : public ListCategory {
 public:
  explicit ToolCategory(int dialog_id) : ListCategory(dialog_id) {}

 protected:
  R* record() const;
  // The members' own settings (member targets), the commit, the refresh.
  void ChangeStep(bool commit = true);
  // A free option text: stored at each change (Apply enabled), committed
  // when left but not towards Cancel; Escape closes the settings dialog.
  void WatchOptionString(QPlainTextEdit* edit, std::string R::* value, uint32_t group, uint32_t bit);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // While the controls are set from the record: their signals store nothing.
  bool loading_ = false;

 private:
  QPlainTextEdit* option_string_ = nullptr;
  bool guarded_ = false;
  std::string R::* value_ = nullptr;
  uint32_t group_ = 0, bit_ = 0;
};

// The General category of the assembler (5220) and of the compiler
// (5228): the switches, the warning (a level combo, or an on/off box when
// the family offers that instead) and the option string.
template <class R>
class GeneralCategory : public ToolCategory<R> {
 public:
  GeneralCategory();
  void LoadFromData() override;

 private:
  void OnCheck(size_t i);
  void OnWarning(int index);
  std::vector<QCheckBox*> checks_;
  QComboBox* warning_ = nullptr;
  QLabel* warning_label_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};
using AsmGeneralCategory = GeneralCategory<AsmData>;
using CplGeneralCategory = GeneralCategory<CplData>;

class AsmTargetCategory : public ToolCategory<AsmData> {
 public:
  AsmTargetCategory();
  void LoadFromData() override;

 private:
  void Fill();
  void OnCombo(int which, int index);
  QComboBox* combos_[2] = {};  // optimisation level, FPU channel
  QLabel* labels_[2] = {};
  bool filled_ = false;
};

class CplOptimizeCategory : public ToolCategory<CplData> {
 public:
  CplOptimizeCategory();
  void LoadFromData() override;

 private:
  void Fill();
  void OnLevel(int index);
  void OnSize(int which, int index);
  void OnDetail();
  bool eventFilter(QObject* watched, QEvent* event) override;
  QComboBox* level_ = nullptr;
  QLabel* level_label_ = nullptr;
  QComboBox* sizes_[2] = {};  // code, data
  QLabel* size_labels_[2] = {};
  QPushButton* detail_ = nullptr;
  bool filled_ = false;
};

class CplTemplateCategory : public ToolCategory<CplData> {
 public:
  CplTemplateCategory();
  void LoadFromData() override;

 private:
  void OnAuto();
  void OnControl(int index);
  void OnCheck(int i);
  QCheckBox* auto_ = nullptr;
  QComboBox* control_ = nullptr;
  QLabel* control_label_ = nullptr;
  QCheckBox* checks_[2] = {};  // old for-init scoping, alternative keywords
};

class CplLanguageCategory : public ToolCategory<CplData> {
 public:
  CplLanguageCategory();
  void LoadFromData() override;

 private:
  void Fill();
  void OnCheck(int row, bool checked);
  void OnLevel(int index);
  int rows_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  kzui::CheckList* list_ = nullptr;
  QComboBox* level_ = nullptr;
  QLabel* level_label_ = nullptr;
  int variant_ = 0;  // 2 or 3 entries, 0 hidden
  bool filled_ = false;
};

// The optimisation detail dialog 5274: the check boxes, combos and line
// count are stored on OK; the inline function list is edited in the record
// and put back on Cancel.
class CManGuiCplOptDetail : public kzui::Dialog {
 public:
  CManGuiCplOptDetail(CplData* record, int level, QWidget* parent = nullptr);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  void on_cancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnableByLevel();
  void OnUnroll();
  void OnScheduling();
  void OnForced(int i);
  void OnSelect();
  void UpdateButtons();
  void OnSet();
  void OnDelete();
  QCheckBox* box(int i) const { return boxes_[i]; }
  CplData* record_;
  int level_;
  bool initialising_ = false;
  bool count_edited_ = false;
  std::vector<kzopt::FunctionEntry> saved_;
  QCheckBox* boxes_[11] = {};
  QLineEdit* count_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLabel* list_label_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* del_ = nullptr;
  CManGuiTextListBox* list_ = nullptr;
  QComboBox* combos_[3] = {};  // alignment, argument area, non-excepting instructions
  QLabel* combo_labels_[3] = {};
  QWidget* group_ = nullptr;
};

class LibGeneralCategory : public ToolCategory<LibData> {
 public:
  LibGeneralCategory();
  void LoadFromData() override;

 private:
  void OnCheck(int i);
  QCheckBox* checks_[3] = {};
};

class LibListCategory : public ToolCategory<LibData> {
 public:
  LibListCategory();
  void LoadFromData() override;
  QWidget* GetInvalidControl() override;

 private:
  void EnableListControls();
  void OnCheck(int i);
  void OnNumberChanged(int i);
  QString CheckNumber(int i);
  QCheckBox* checks_[6] = {};  // list, s, d, r, a, page break
  QLineEdit* numbers_[2] = {};
  QLabel* labels_[2] = {};
  bool guarded_ = false;
};

// The converter page 5226: no categories, its own option text field.
class CManGuiTolOptCnv : public CManGuiTolOptPage {
 public:
  CManGuiTolOptCnv();
  void ReloadFromData(int mode) override;
  void RefreshOptionText() override;

 protected:
  void build() override;
  bool on_set_active() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CnvData* data() const { return static_cast<CnvData*>(record_); }
  bool locked() const;
  void Commit();
  void FillVariants();
  void Enable();
  void OnFormat(int index);
  void OnVariant(int index);
  void OnCheck(int i);
  void OnChange();
  int loading_ = 0;
  QCheckBox* checks_[5] = {};  // run, start-up message, default option file, formatting, start address
  QComboBox* format_ = nullptr;
  QLabel* format_label_ = nullptr;
  QComboBox* variant_ = nullptr;
  QLabel* variant_label_ = nullptr;
  QWidget* group_ = nullptr;
  QLineEdit* range_ = nullptr;
  QLineEdit* padding_ = nullptr;
  QLabel* range_label_ = nullptr;
  QLabel* padding_label_ = nullptr;
  QPushButton* change_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLabel* text_label_ = nullptr;
  QPlainTextEdit* result_ = nullptr;
};

// The output formatting dialog 5310: start, end and padding texts in, the
// normalised texts out after OK.
class CManGuiCnvAdjust : public kzui::Dialog {
 public:
  // address_bits 0: the family's width.
  explicit CManGuiCnvAdjust(QWidget* parent = nullptr, int address_bits = 0);
  std::string start, end, padding;  // stored (SJIS) texts

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Refuse(QLineEdit* edit, uint32_t id, const char* ja, const char* en, int from = 0, int length = -1);
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QLineEdit* padding_ = nullptr;
  uint32_t mask_;  // the highest address
};

// The address mask of the family (all ones below its address width).
uint32_t FamilyAddressMask();

}  // namespace kztolopt
