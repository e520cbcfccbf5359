// The debug page 5229 of the tool option sheet: its general category 5299
// (alias file and further start parameters) and its setup category 5300
// (the debug setup files of the one selected configuration and the one
// that is current), over the dialog's DbgData record.
#pragma once
#include <QString>

#include <string>
#include <vector>

#include "kztolopt/categories.h"
#include "kztolopt/records.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kztolopt {

class CManGuiTolOptDbg : public CManGuiTolOptFrame {
 public:
  CManGuiTolOptDbg();
  DbgData* data() const { return static_cast<DbgData*>(record_); }

 protected:
  void build() override;
};

class DbgCategory : public ListCategory {
 public:
  explicit DbgCategory(int dialog_id) : ListCategory(dialog_id) {}

 protected:
  DbgData* record() const { return frame() ? static_cast<DbgData*>(frame()->record()) : nullptr; }
};

class DbgGeneralCategory : public DbgCategory {
 public:
  DbgGeneralCategory();
  void LoadFromData() override;

 private:
  void OnBrowse();
  QLineEdit* alias_ = nullptr;
  QLineEdit* params_ = nullptr;
  QPushButton* browse_ = nullptr;
  bool guarded_ = false;
};

class DbgSetupCategory : public DbgCategory {
 public:
  DbgSetupCategory();
  void LoadFromData() override;

 private:
  // The typed name checked (new-name mode: the selected row left out);
  // false after its message.
  bool CheckName(bool rename);
  // The configuration folder's drive and directory, the name as typed and
  // ".sup" (stored form).
  std::string TargetPath() const;
  void Register(const std::string& path);
  // Selected name into the field, focus there, the buttons.
  void Ending();
  void UpdateButtons();
  void SetCurrent(const std::string& path);
  void Commit();
  // A file at path that is not the entry itself is replaced only after
  // I0224W; false when the user said No.
  bool MayReplace(const std::string& path, const std::string& entry);
  void OnAddSetting();
  void OnBrowse();
  void OnRename();
  void OnChange();
  void OnRemove();
  void OnCurrentChosen(int index);
  void Enable(bool on);
  int Selected() const;

  std::string current_;
  std::vector<std::string> paths_;  // parallel to the list's rows
  std::string config_dir_;
  QComboBox* current_box_ = nullptr;
  QLineEdit* name_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* remove_ = nullptr;
  std::vector<QWidget*> controls_;
};

}  // namespace kztolopt
