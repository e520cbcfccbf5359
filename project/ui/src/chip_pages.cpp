// The chip setup sheet's pages that a family layer can add: the internal
// I/O area (item 4), the internal RAM area and the instruction RAM area
// (item 5), the native check (26), the standby control register (24) and
// the intelligent I/O service (25).
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

#include "kzprjmod/chip_items.h"
#include "kzprjmod/chip_sheet.h"
#include "kzprjmod/values.h"
#include "kzui/dialog.h"
#include "chip_page.h"

namespace kzprjmod {

namespace {

QLineEdit* address_row(QGridLayout* grid, int row, QWidget* parent, const QString& label, int id, bool read_only,
                       int label_id = 0) {
  auto* l = new QLabel(label, parent);
  if (label_id) kzui::set_control_id(l, label_id);
  auto* e = new QLineEdit(parent);
  kzui::set_control_id(e, id);
  e->setReadOnly(read_only);
  l->setBuddy(e);
  grid->addWidget(l, row, 0);
  grid->addWidget(e, row, 1);
  return e;
}

QRadioButton* radio(QVBoxLayout* col, QWidget* parent, const QString& text, int id) {
  auto* r = new QRadioButton(text, parent);
  kzui::set_control_id(r, id);
  col->addWidget(r);
  return r;
}

class CSetupChipAddressPage : public CSetupChipPage {
 public:
  using CSetupChipPage::CSetupChipPage;

 protected:
  // The address with all the digits of the family's address width.
  QString address_text(uint32_t v) const {
    NumericValue n(v);
    n.SetAddress(ChipHighestAddress(family()), family().GetAddressBits());
    return QString::fromStdString(n.Format());
  }
  // The field's number in radix 16 (prefixes allowed). Not bounded by the
  // highest address here: the range check names it.
  static bool read_address(kzui::DataExchange& dx, int id, uint32_t& out) {
    auto* e = qobject_cast<QLineEdit*>(dx.prepare(id));
    if (!e) return false;
    NumericValue n;
    if (n.Parse(e->text().trimmed().toStdString())) {
      dx.fail();
      return false;
    }
    out = n.GetValue();
    return true;
  }
  // CheckAddressRange on the field: a nonzero result fails the exchange
  // there (after its message).
  static bool check_range(kzui::DataExchange& dx, int id, uint32_t start, uint32_t end, uint32_t highest) {
    dx.prepare(id);
    if (!CheckAddressRange(start, end, highest)) return true;
    dx.fail();
    return false;
  }
};

// Internal I/O area (dialog 5250, item 4): the end up to the I/O limit.
class CSetupChipIOPage : public CSetupChipAddressPage {
 public:
  CSetupChipIOPage() : CSetupChipAddressPage(chip_string(8621, "内部I/O領域")) { kzui::set_control_id(this, kChipPageIo); }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("内部I/O領域の設定", "Internal I/O area"));
    auto* grid = new QGridLayout(g);
    start_ = address_row(grid, 0, g, chip_text("開始ｱﾄﾞﾚｽ:", "Start address:"), kChipIoStart, true);
    end_ = address_row(grid, 1, g, chip_text("終了ｱﾄﾞﾚｽ(&E):", "&End address:"), kChipIoEnd, false);
  }
  bool on_init_dialog() override {
    if (first()) LoadChipIoArea(start_value_, end_value_, first());
    start_->setText(address_text(start_value_));
    end_->setText(address_text(end_value_));
    return true;
  }
  void do_data_exchange(kzui::DataExchange& dx) override {
    if (!dx.saving()) return;
    uint32_t end = 0;
    if (!read_address(dx, kChipIoEnd, end)) return;
    if (!check_range(dx, kChipIoEnd, start_value_, end, static_cast<uint32_t>(family().GetIoAreaLimit()))) return;
    end_value_ = end;
  }
  bool on_apply() override {
    store_all([this](kzprj::CPrjConfig* c) { StoreChipIoArea(start_value_, end_value_, family(), c); });
    return true;
  }

 private:
  uint32_t start_value_ = 0, end_value_ = 0;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
};

// Internal RAM area (dialog 5248, values 5 and 6 of item 5): the end up to
// the highest address; the instruction RAM's four values stored as loaded.
class CSetupChipInramPage : public CSetupChipAddressPage {
 public:
  CSetupChipInramPage() : CSetupChipAddressPage(chip_string(8624, "内部RAM領域")) {
    kzui::set_control_id(this, kChipPageInram);
  }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("内部RAM領域の設定", "Internal RAM area"));
    auto* grid = new QGridLayout(g);
    start_ = address_row(grid, 0, g, chip_text("開始ｱﾄﾞﾚｽ:", "Start address:"), kChipRamStart, true);
    end_ = address_row(grid, 1, g, chip_text("終了ｱﾄﾞﾚｽ(&E):", "&End address:"), kChipRamEnd, false);
  }
  bool on_init_dialog() override {
    if (first()) LoadChipRamAreas(values_, first());
    start_->setText(address_text(values_[4]));
    end_->setText(address_text(values_[5]));
    return true;
  }
  void do_data_exchange(kzui::DataExchange& dx) override {
    if (!dx.saving()) return;
    uint32_t end = 0;
    if (!read_address(dx, kChipRamEnd, end)) return;
    if (!check_range(dx, kChipRamEnd, values_[4], end, ChipHighestAddress(family()))) return;
    values_[5] = end;
  }
  bool on_apply() override {
    store_all([this](kzprj::CPrjConfig* c) { StoreChipRamAreas(values_, family(), c); });
    return true;
  }

 private:
  uint32_t values_[6] = {};
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
};

// Instruction RAM area (dialog 5244, values 1 to 4 of item 5): a size from
// the table and the read and write starts; the ends follow from the size.
class CSetupChipExeRamPage : public CSetupChipAddressPage {
 public:
  static constexpr uint32_t kSizes[7] = {0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};

  CSetupChipExeRamPage() : CSetupChipAddressPage(chip_string(8617, "内部命令RAM領域")) {
    kzui::set_control_id(this, kChipPageExeRam);
  }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("内部命令RAM領域の設定", "Internal instruction RAM area"));
    auto* grid = new QGridLayout(g);
    read_ = address_row(grid, 0, g, chip_text("ﾘｰﾄﾞ開始ｱﾄﾞﾚｽ(&R):", "&Read start address:"), kChipExeRead, false,
                        kChipExeReadLabel);
    write_ = address_row(grid, 1, g, chip_text("ﾗｲﾄ開始ｱﾄﾞﾚｽ(&W):", "&Write start address:"), kChipExeWrite, false,
                         kChipExeWriteLabel);
    auto* label = new QLabel(chip_text("ｻｲｽﾞ(&S):", "&Size:"), g);
    size_ = new QComboBox(g);
    kzui::set_control_id(size_, kChipExeSize);
    label->setBuddy(size_);
    grid->addWidget(label, 2, 0);
    grid->addWidget(size_, 2, 1);
  }
  bool on_init_dialog() override {
    if (first()) LoadChipRamAreas(values_, first());
    int index = 0;
    if (values_[0] < values_[1]) {
      const uint32_t size = values_[1] - values_[0] + 1;
      index = -1;
      for (int i = 0; i < 7; ++i)
        if (kSizes[i] == size) index = i + 1;
    } else {
      values_[0] = values_[2] = 0;
    }
    size_->addItem(chip_string(8370, "領域なし"));
    for (uint32_t s : kSizes) {
      char text[16];
      std::snprintf(text, sizeof text, "H'%X", s);
      size_->addItem(QString::fromLatin1(text));
    }
    // A loaded size that the table lacks selects nothing: the area stays as
    // it is unless a size is picked.
    size_->setCurrentIndex(index);
    read_->setText(address_text(values_[0]));
    write_->setText(address_text(values_[2]));
    enable(index > 0);
    connect(size_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (i <= 0) {
        read_->setText(address_text(values_[0]));
        write_->setText(address_text(values_[2]));
      }
      enable(i > 0);
    });
    return true;
  }
  void do_data_exchange(kzui::DataExchange& dx) override {
    if (!dx.saving() || size_->currentIndex() <= 0) return;
    uint32_t read = 0, write = 0;
    if (!read_address(dx, kChipExeRead, read) || !read_address(dx, kChipExeWrite, write)) return;
    read_start_ = read, write_start_ = write;
  }
  bool on_apply() override {
    uint32_t v[6];
    for (int i = 0; i < 6; ++i) v[i] = values_[i];
    const int index = size_->currentIndex();
    if (index == 0) {
      v[0] = 1, v[1] = 0, v[2] = 1, v[3] = 0;
    } else if (index > 0) {
      const uint32_t s = kSizes[index - 1], h = ChipHighestAddress(family());
      auto end_of = [s, h](uint32_t start) { return h >= s && h - s > start ? start + s - 1 : h; };
      v[0] = read_start_, v[1] = end_of(read_start_), v[2] = write_start_, v[3] = end_of(write_start_);
    }
    store_all([this, &v](kzprj::CPrjConfig* c) { StoreChipRamAreas(v, family(), c); });
    return true;
  }

 private:
  void enable(bool on) {
    for (int id : {kChipExeReadLabel, kChipExeRead, kChipExeWriteLabel, kChipExeWrite})
      if (QWidget* w = kzui::find_control(this, id)) w->setEnabled(on);
  }
  uint32_t values_[6] = {};
  uint32_t read_start_ = 0, write_start_ = 0;
  QLineEdit* read_ = nullptr;
  QLineEdit* write_ = nullptr;
  QComboBox* size_ = nullptr;
};

// Two radio buttons over a decimal switch item: the native check (5252,
// item 26: index 0 stores 1) and the intelligent I/O service (5247, item
// 25: index 1 stores 1).
class CSetupChipSwitchPage : public CSetupChipPage {
 public:
  struct Form {
    int dialog, item;
    uint32_t caption;
    const char *caption_ja, *group_ja, *group_en;
    int ids[2];
    const char *ja[2], *en[2];
    int on_index;  // the index that stores 1
  };
  explicit CSetupChipSwitchPage(const Form& f) : CSetupChipPage(chip_string(f.caption, f.caption_ja)), form_(f) {
    kzui::set_control_id(this, f.dialog);
  }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text(form_.group_ja, form_.group_en));
    auto* col = new QVBoxLayout(g);
    for (int i = 0; i < 2; ++i) buttons_[i] = radio(col, g, chip_text(form_.ja[i], form_.en[i]), form_.ids[i]);
  }
  bool on_init_dialog() override {
    const int v = first() ? LoadChipSwitch(form_.item, first()) : -1;
    // Any value but 0 (also none, -1) checks the button that stores 1.
    buttons_[v != 0 ? form_.on_index : 1 - form_.on_index]->setChecked(true);
    return true;
  }
  bool on_apply() override {
    const int value = buttons_[form_.on_index]->isChecked() ? 1 : 0;
    store_all([this, value](kzprj::CPrjConfig* c) { StoreChipSwitch(form_.item, value, c); });
    return true;
  }

 private:
  Form form_;
  QRadioButton* buttons_[2] = {};
};

const CSetupChipSwitchPage::Form kNativeForm = {kChipPageNative,
                                                26,
                                                8622,
                                                "ﾁｯﾌﾟ制限",
                                                "ﾈｲﾃｨﾌﾞﾁｪｯｸの設定",
                                                "Native check",
                                                {kChipNativeOn, kChipNativeOff},
                                                {"有効(&E)", "無効(&D)"},
                                                {"&Enabled", "&Disabled"},
                                                0};
const CSetupChipSwitchPage::Form kIiosForm = {kChipPageIios,
                                              25,
                                              8619,
                                              "ｲﾝﾃﾘｼﾞｪﾝﾄI/Oｻｰﾋﾞｽ",
                                              "ｲﾝﾃﾘｼﾞｪﾝﾄI/Oｻｰﾋﾞｽの設定",
                                              "Intelligent I/O service",
                                              {kChipIiosNormal, kChipIiosExtended},
                                              {"通常(&N)", "拡張(&E)"},
                                              {"&Normal", "&Extended"},
                                              1};

// Standby control register (dialog 5256, item 24): an address up to the
// highest.
class CSetupChipStbycPage : public CSetupChipAddressPage {
 public:
  CSetupChipStbycPage() : CSetupChipAddressPage(chip_string(8627, "ｽﾀﾝﾊﾞｲｺﾝﾄﾛｰﾙﾚｼﾞｽﾀ")) {
    kzui::set_control_id(this, kChipPageStbyc);
  }

 protected:
  void build() override {
    QGroupBox* g = chip_group(this, chip_text("STBYCのｱﾄﾞﾚｽを設定", "STBYC address"));
    auto* grid = new QGridLayout(g);
    edit_ = address_row(grid, 0, g, chip_text("ｱﾄﾞﾚｽ(&A):", "&Address:"), kChipStbycEdit, false);
  }
  bool on_init_dialog() override {
    if (first()) value_ = LoadChipStandbyAddress(first());
    edit_->setText(address_text(value_));
    return true;
  }
  void do_data_exchange(kzui::DataExchange& dx) override {
    if (!dx.saving()) return;
    uint32_t v = 0;
    if (!read_address(dx, kChipStbycEdit, v)) return;
    if (!check_range(dx, kChipStbycEdit, 0, v, ChipHighestAddress(family()))) return;
    value_ = v;
  }
  bool on_apply() override {
    store_all([this](kzprj::CPrjConfig* c) { StoreChipStandbyAddress(value_, family(), c); });
    return true;
  }

 private:
  uint32_t value_ = 0;
  QLineEdit* edit_ = nullptr;
};

}  // namespace

CSetupChipPage* CreateSetupChipAreaPage(int dialog) {
  switch (dialog) {
    case kChipPageIo:
      return new CSetupChipIOPage;
    case kChipPageInram:
      return new CSetupChipInramPage;
    case kChipPageExeRam:
      return new CSetupChipExeRamPage;
    case kChipPageNative:
      return new CSetupChipSwitchPage(kNativeForm);
    case kChipPageStbyc:
      return new CSetupChipStbycPage;
    case kChipPageIios:
      return new CSetupChipSwitchPage(kIiosForm);
    default:
      return nullptr;
  }
}

}  // namespace kzprjmod
