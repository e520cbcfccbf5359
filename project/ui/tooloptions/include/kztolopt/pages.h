// The General page (5283) and the MCU page (5286) of the tool option
// sheet over the dialog's GeneralData and McuData records, and the
// family's MCU page with its mode pin (6240/6241).
#pragma once
#include <QString>

#include <string>
#include <vector>

#include "kztolopt/sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kztolopt {

struct GeneralData;
struct McuData;

class CManGuiTolOptGeneral : public CManGuiTolOptPage {
 public:
  CManGuiTolOptGeneral();
  void ReloadFromData(int mode) override;
  QWidget* FindInvalidControl(bool all_categories) override;

 protected:
  void build() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Field {
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
    uint32_t bit = 0;
    const char* forbidden = "";
    uint32_t empty_id = 0;
    const char* empty_ja = "";
    const char* empty_en = "";
  };
  GeneralData* data() const { return static_cast<GeneralData*>(record_); }
  bool locked() const;
  void OnExcludeClicked();
  void OnProjectType(int index);
  void OnCallInterface(int index);
  void OnTextChanged(int field);
  QString CheckField(int field, const QString& text);
  void Browse(int field);
  QString TypeName(int index) const;

  int loading_ = 0;
  QCheckBox* exclude_ = nullptr;
  QLineEdit* project_ = nullptr;
  QComboBox* type_ = nullptr;
  QLabel* abi_label_ = nullptr;
  QComboBox* abi_ = nullptr;
  bool abi_shown_ = false;
  Field fields_[4];  // target name, target, object, list file directories
};

class CManGuiTolOptMcu : public CManGuiTolOptPage {
 public:
  CManGuiTolOptMcu();
  void ReloadFromData(int mode) override;

 protected:
  void build() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The family's part: the mode pin list, the CPU execution settings and
  // the mode pin choice (nothing here).
  virtual void FillModePinList() {}
  virtual void OnCpuExecSettings() {}
  virtual void OnModePin(int index) { (void)index; }
  McuData* data() const { return static_cast<McuData*>(record_); }
  bool locked() const;
  bool debugging() const;
  QComboBox* mode_pin_ = nullptr;
  QLabel* mode_pin_label_ = nullptr;
  int loading_ = 0;
  std::string current_mcu_;

 private:
  void OnChipKind(int index);
  void OnTargetMcu(int index);
  void OnBusMode(int index);
  void OnBusWidth(int index);
  void OnMcuChange();
  void OnCpuInfoSettings();
  void FillChipKinds();
  void FillMcus(const std::string& kind);
  void FillBusModes();
  void FillBusWidths();
  void SelectBus();
  void UpdateCpuButtons();
  void TargetReset(const std::string& mcu, bool commit);

  std::string current_kind_;
  QLabel* kind_label_ = nullptr;
  QComboBox* kind_ = nullptr;
  QPushButton* change_ = nullptr;
  QLabel* mcu_label_ = nullptr;
  QComboBox* mcu_ = nullptr;
  QPushButton* exec_ = nullptr;
  QPushButton* info_ = nullptr;
  QLabel* bus_label_ = nullptr;
  QComboBox* bus_ = nullptr;
  QLabel* width_label_ = nullptr;
  QComboBox* width_ = nullptr;
};

// The KZ family's MCU page: the mode pin from chip information items 48,
// 14/15 and 16.
class CKzManGuiTolOptMcu : public CManGuiTolOptMcu {
 public:
  void ReloadFromData(int mode) override;

 protected:
  void build() override;
  void FillModePinList() override;
  void OnModePin(int index) override;
};

}  // namespace kztolopt
