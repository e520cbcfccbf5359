// The linker page 5236 of the tool option sheet and its categories in the
// family's order: general 5239, placement 5235 (with the ROM/RAM area
// dialog 5296 and the section dialog 5238), symbols 5231, list output
// 5234, absolute assembly list 5230 and library control 5233, all over the
// dialog's LnkData record.
#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "kztolopt/categories.h"
#include "kztolopt/records.h"
#include "kzui/dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
namespace kzprj {
class CPrjConfig;
}

namespace kztolopt {

class CManGuiTolOptLnk : public CManGuiTolOptFrame {
 public:
  CManGuiTolOptLnk();
  LnkData* data() const { return static_cast<LnkData*>(record_); }
  // The configuration the record stands for (one target, one configuration
  // shown), else null.
  kzprj::CPrjConfig* config() const;
  // The page in front, the category of that title shown.
  void ShowCategoryByTitle(const QString& title);
  bool switching() const { return switching_; }

 protected:
  std::string BuildOptionText() const override;

 private:
  bool switching_ = false;
};

// The KZ family's linker page: the six categories in their order.
class CKzManGuiTolOptLnk : public CManGuiTolOptLnk {
 public:
  CKzManGuiTolOptLnk();
};

// What every linker category shares.
class LnkCategory : public ListCategory {
 public:
  explicit LnkCategory(int dialog_id) : ListCategory(dialog_id) {}

 protected:
  CManGuiTolOptLnk* page() const { return dynamic_cast<CManGuiTolOptLnk*>(frame()); }
  LnkData* record() const { return page() ? page()->data() : nullptr; }
  bool page_loading() const { return !page() || page()->loading(); }
  void PageModified();
  // The typed-text path: Apply enabled, page modified, option text anew.
  void Typed();
  // The linker page in front (a field check that failed on another page).
  void BringPageToFront();
};

class LnkGeneralCategory : public LnkCategory {
 public:
  LnkGeneralCategory();
  void LoadFromData() override;
  QWidget* GetInvalidControl() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCheck(int index);
  QString CheckEntry();
  QCheckBox* checks_[3] = {};  // start-up message, debug information, default option file
  QLineEdit* entry_ = nullptr;
  QLabel* entry_label_ = nullptr;
  QComboBox* level_ = nullptr;
  QLabel* level_label_ = nullptr;
  QPlainTextEdit* extra_ = nullptr;
  bool guarded_ = false;
};

class LnkPlacementCategory : public LnkCategory {
 public:
  LnkPlacementCategory();
  void LoadFromData() override;
  QWidget* GetInvalidControl() override;
  QTreeWidget* list() const { return list_; }
  // The first row that is both focused and selected (-1: none).
  int FocusedSelectedRow() const;

 private:
  void UpdateButtons();
  void FillRow(int row, const kzopt::LnkAreaRecord& area);
  void Reload();
  void OnAdd();
  void OnDelete();
  void OnMove(int step);
  void OnSections();
  void OnReset();
  void OnWarning(int index);
  QComboBox* auto_ = nullptr;
  QLabel* auto_label_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* del_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* sections_ = nullptr;
  QPushButton* reset_ = nullptr;
  QCheckBox* warn_rora_ = nullptr;    // 6236
  QCheckBox* warn_locate_ = nullptr;  // 6238
};

// Dialog 5296: one ROM/RAM area, its texts normalised on OK.
class LnkAreaDialog : public kzui::Dialog {
 public:
  // address_bits 0: the family's width.
  LnkAreaDialog(QWidget* parent, const kzopt::LnkAreaRecord* from, int address_bits = 0);
  // The range check against the chip's internal areas (6236 on).
  bool check_internal = false;
  kzprj::CPrjConfig* config = nullptr;
  std::string name, start, end, attribute;  // results (stored form)
  // The dialog ended because memory ran out (its caller reports it).
  bool out_of_memory = false;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void Accept();
  kzopt::LnkAreaRecord from_;
  bool has_from_ = false;
  int bits_;
  uint32_t highest_;
  QLineEdit* name_ = nullptr;
  QComboBox* attr_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
};

// Dialog 5238: the sections of every area and those placed by address, on
// copies that OK writes into the record.
class LnkSectionDialog : public kzui::Dialog {
 public:
  // selected: the area entry chosen first (-1: entry 0); address_bits 0:
  // the family's width.
  LnkSectionDialog(QWidget* parent, LnkData* record, int selected, int address_bits = 0);
  // The dialog ended because memory ran out (its caller reports it).
  bool out_of_memory = false;
  struct Entry {
    std::string name;  // area name (empty: by address)
    kzopt::LnkSectionList rows;
    std::vector<std::string> addresses;  // by-address rows only
    kzopt::LnkAreaRecord* area = nullptr;  // the record's area it copies
  };

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Accept();
  Entry& chosen();
  bool by_address() const;
  QString RowText(const Entry& e, size_t i) const;
  void FillList();
  void ShowRow();
  void UpdateButtons();
  void OnSet();
  void OnDelete();
  void OnMove(int step);
  LnkData* record_;
  int selected_;
  int bits_;
  uint32_t highest_;
  std::vector<Entry> entries_;  // the areas in order, then the by-address entry
  QComboBox* area_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLabel* address_label_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLabel* kind_label_ = nullptr;
  QComboBox* align_ = nullptr;
  QLabel* align_label_ = nullptr;
  QPushButton* set_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* del_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
};

class LnkSymbolCategory : public LnkCategory {
 public:
  LnkSymbolCategory();
  void LoadFromData() override;

 private:
  void Fill(const std::string& select);
  void ShowSelected();
  void UpdateButtons();
  void OnSet();
  void OnDelete();
  QLineEdit* name_ = nullptr;
  QLineEdit* value_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* del_ = nullptr;
  QListWidget* list_ = nullptr;
  std::vector<size_t> entries_;  // the record's index of each row
};

class LnkListCategory : public LnkCategory {
 public:
  LnkListCategory();
  void LoadFromData() override;
  QWidget* GetInvalidControl() override;

 private:
  void Enable();
  void OnCheck(int index);
  void OnNumber(int field);
  QString CheckNumber(int field);
  QCheckBox* checks_[7] = {};  // map, memory use, cross reference, local symbols, section map, full names, page breaks
  QLineEdit* numbers_[2] = {};  // lines, columns
  QLabel* number_labels_[2] = {};
  bool guarded_ = false;
  bool loading_ = false;
};

class LnkAbsListCategory : public LnkCategory {
 public:
  LnkAbsListCategory();
  void LoadFromData() override;

 private:
  void Enable();
  void OnMake();
  void OnOrder(int index);
  void OnOutputCheck(int row, bool on);
  void OnArrayCheck(int row, bool on);
  void OnAll(bool array, bool on);
  void SetState(const std::string& name, uint16_t state);
  void Done();
  QCheckBox* make_ = nullptr;
  QComboBox* order_ = nullptr;
  kzui::CheckList* output_ = nullptr;
  kzui::CheckList* array_ = nullptr;
  std::vector<QWidget*> group_;  // enabled with the modules
  QLabel* order_label_ = nullptr;
  int has_modules_ = 1;
};

// The library search paths (the path list family) with the two switches.
class LnkLibraryCategory : public PathCategory<LnkData> {
 public:
  LnkLibraryCategory();
  void LoadFromData() override;

 protected:
  void PathsChanged() override;

 private:
  void OnCheck(int index);
  QCheckBox* nd_ = nullptr;
  QCheckBox* nci_ = nullptr;
};

}  // namespace kztolopt
