// The chip setup sheet's frame shared by its pages: the sheet with its
// configuration list and family, the page base that loads from the first
// configuration and stores into all of them, and the page texts.
#pragma once
#include <QGroupBox>
#include <QString>

#include <cstdint>
#include <vector>

#include "kzprjmod/adapter.h"
#include "kzui/sheet.h"

namespace kzprj {
class CPrjConfig;
}

namespace kzprjmod {

bool chip_japanese();
QString chip_text(const char* ja, const char* en);
QString chip_string(uint32_t id, const char* ja);
// The module's family adapter (the product's family without a module).
const CFamilyAdapter& chip_family();
// The page's single group box above a stretch.
QGroupBox* chip_group(QWidget* page, const QString& title);

class CSetupChipSheet : public kzui::PropertySheet {
 public:
  CSetupChipSheet(uint32_t caption, std::vector<kzprj::CPrjConfig*> configs, QWidget* parent,
                  const CFamilyAdapter* family = nullptr);
  const std::vector<kzprj::CPrjConfig*>& configs() const { return configs_; }
  kzprj::CPrjConfig* first() const { return configs_.empty() ? nullptr : configs_.front(); }
  const CFamilyAdapter& family() const { return family_ ? *family_ : chip_family(); }

 private:
  std::vector<kzprj::CPrjConfig*> configs_;
  const CFamilyAdapter* family_;
};

class CSetupChipPage : public kzui::PropertyPage {
 public:
  using kzui::PropertyPage::PropertyPage;

 protected:
  CSetupChipSheet* chip_sheet() const { return static_cast<CSetupChipSheet*>(sheet()); }
  kzprj::CPrjConfig* first() const { return chip_sheet() ? chip_sheet()->first() : nullptr; }
  const CFamilyAdapter& family() const { return chip_sheet() ? chip_sheet()->family() : chip_family(); }
  template <class F>
  void store_all(F store) const {
    if (chip_sheet())
      for (kzprj::CPrjConfig* c : chip_sheet()->configs()) store(c);
  }
};

// The pages a family layer can add beside the DSU, IRQ and delay pages
// (null for another dialog id).
CSetupChipPage* CreateSetupChipAreaPage(int dialog);

}  // namespace kzprjmod
