// The list categories of the assembler and compiler pages: macro names
// (5215, 5223) and include paths (5217, 5224), one design each over the
// record of its page.
#pragma once
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kztolopt/records.h"
#include "kztolopt/sheet.h"

class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace kzui {
class CheckList;
}

namespace kztolopt {

// The character index of the first character a symbol name may not hold
// (-1: none).
int FindBadSymbolChar(const QString& name);

class ListCategory : public CManGuiTolOptCategory {
 public:
  explicit ListCategory(int dialog_id);

 protected:
  CManGuiTolOptFrame* frame() const;
  bool locked() const;
  void Commit();
  void DataChanged();
  // A handler run so that running out of memory in it puts the sheet in
  // its out-of-memory state.
  void Guard(const std::function<void()>& handler);
  // While the field has the focus the button is the default one; Enter in
  // the field, or on a watched button, runs the button.
  void DefaultWhileTyping(QLineEdit* field, QPushButton* button);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::map<QObject*, QPushButton*> typing_;
};

template <class R>
class MacroCategory : public ListCategory {
 public:
  struct Ids {
    int dialog, set, del, list, list_label, value, value_label, name, name_label;
  };
  explicit MacroCategory(const Ids& ids);
  void LoadFromData() override;

 private:
  R* record() const;
  void SortRows();
  void ShowSelected();
  void UpdateButtons();
  void OnSet();
  void OnDelete();
  void OnCheckChanged(int row, bool on);
  Ids ids_;
  QLineEdit* name_ = nullptr;
  QLineEdit* value_ = nullptr;
  QPushButton* set_ = nullptr;
  QPushButton* del_ = nullptr;
  kzui::CheckList* list_ = nullptr;
  std::vector<size_t> entries_;  // the record's index of each row
};

// What a path list category takes of its record: the include paths of the
// assembler and compiler (shown when flag 5 is set; never hidden).
template <class R>
struct PathRecord {
  static bool present(const R& r) { return r.flag[5] != 0; }
  static constexpr bool kHideAbsent = false;
  static std::vector<std::string>& paths(R& r) { return r.includes; }
  static void mark(R& r) { r.MarkChange(R::kGroupIncludes, 0x1); }
};
// The linker's library search paths (flags 21 and 22; hidden without them).
template <>
struct PathRecord<LnkData> {
  static bool present(const LnkData& r) { return r.flag[21] || r.flag[22]; }
  static constexpr bool kHideAbsent = true;
  static std::vector<std::string>& paths(LnkData& r) { return r.lib_paths; }
  static void mark(LnkData& r) { r.MarkChange(LnkData::kGroupLibrary, 0x2); }
};

template <class R>
class PathCategory : public ListCategory {
 public:
  struct Ids {
    int dialog, path, path_label, browse, add, del, up, down, list, list_label;
    // The message of an empty path and the labels.
    uint32_t empty_id = 8153;
    const char* empty_ja = "E4615W: ｲﾝｸﾙｰﾄﾞﾊﾟｽを指定してください。";
    const char* empty_en = "E4615W: Specify an include path.";
    const char* label_ja = "ｲﾝｸﾙｰﾄﾞﾊﾟｽ(&I):";
    const char* label_en = "&Include path:";
    const char* list_ja = "ｲﾝｸﾙｰﾄﾞﾊﾟｽﾘｽﾄ(&L):";
    const char* list_en = "Include path &list:";
  };
  explicit PathCategory(const Ids& ids);
  void LoadFromData() override;

 protected:
  R* record() const;
  // A change of the list: page modified (the linker page marks it).
  virtual void PathsChanged() {}
  QGridLayout* grid() const { return grid_; }

 private:
  void AddRow(const QString& text);
  void ShowSelected();
  void UpdateButtons();
  void Changed();
  void OnAdd();
  void OnDelete();
  void OnMove(int step);
  void OnBrowse();
  QLineEdit* path_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* del_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QListWidget* list_ = nullptr;
  QGridLayout* grid_ = nullptr;
  Ids ids_;
  std::vector<QWidget*> controls_;
};

}  // namespace kztolopt

class QCheckBox;
class QComboBox;
class QLabel;

namespace kztolopt {

// A page layout number of a list output category: its field and label,
// change bit, availability flag, range and the message of a number out of
// range.
struct ListNumberItem {
  int id, label;
  const char* ja;
  const char* en;
  uint32_t bit;
  int flag;
  uint32_t low, high, message;
  const char* message_ja;
  const char* message_en;
};
// Whether a typed text is a decimal number from low to high.
bool NumberInRange(const QString& text, uint32_t low, uint32_t high);

// The assembler's list output (5218): the create check over the contents,
// page breaks, macro expansion and the page layout fields, which cannot be
// left with a value out of range.
class AsmListCategory : public ListCategory {
 public:
  AsmListCategory();
  void LoadFromData() override;
  QWidget* GetInvalidControl() override;

 private:
  AsmData* record() const;
  void EnableListControls();
  void OnCheck(int index);
  void OnCombo(int index);
  void OnNumberChanged(int field);
  QString CheckNumber(int field);
  QCheckBox* checks_[7] = {};  // create, information, source, section, cross-reference, include, page break
  QComboBox* lexp_ = nullptr;
  QLabel* lexp_label_ = nullptr;
  QLineEdit* numbers_[3] = {};  // lines, columns, tab
  QLabel* number_labels_[3] = {};
  bool guarded_ = false;
  bool loading_ = false;
};

}  // namespace kztolopt
