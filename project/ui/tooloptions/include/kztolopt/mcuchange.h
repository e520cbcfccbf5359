// The MCU change dialog 5308: a CPU information file among the built-in
// ones (the family's default file and the *.csv of the CPU information
// folder) and the user's list (the manager's csvfile list, changed only at
// OK), a chip kind of that file and one of its MCUs. The caller fills the
// three choices before do_modal and reads them, and the changed flag,
// after OK.
#pragma once
#include <string>

#include "kzui/dialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kztolopt {

class McuChangeDialog : public kzui::Dialog {
 public:
  explicit McuChangeDialog(QWidget* parent);
  // In: 1 asks before a changed chip kind, MCU or file is accepted.
  int confirm = 0;
  // Out: 1 when OK accepted a change that the user confirmed.
  int changed = 0;
  // In and out (the stored form: Windows paths, code page 932).
  std::string csvFile, chipKind, targetMcu;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddListed(const std::string& path, int user);
  int FindListed(const QString& text) const;
  void OnCurrentSetting();
  void OnChipKind();
  void CompleteMcu();
  void UpdateDelete();
  void OnAdd();
  void OnDelete();

  QListWidget* list_ = nullptr;
  QComboBox* current_ = nullptr;
  QComboBox* kind_ = nullptr;
  QComboBox* mcu_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
};

}  // namespace kztolopt
