// The MCU page 5286: chip kind (6101, sorted) and target MCU (6103, file
// order) from the record's CPU information file, the MCU change button
// (6256), the chip setup button (6106), bus mode (6105) and bus width
// (6243) as the chip information of the first target configuration
// allows; the family's page adds the mode pin (6240/6241). A new chip kind
// or MCU, once confirmed, reloads every target configuration's chip
// information and resets its CPU run information, bus and mode pin before
// the commit (which offers the placement and memory map reset).
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "kzbld/cpuinfo.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chip_items.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kztolopt/mcuchange.h"
#include "kztolopt/pages.h"
#include "kztolopt/settings.h"
#include "kzui/helpers.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace mcu_ids {

constexpr int kKindLabel = 6100, kKind = 6101, kMcuLabel = 6102, kMcu = 6103, kBusLabel = 6104, kBus = 6105,
              kInfo = 6106, kExec = 6107, kModePinLabel = 6240, kModePin = 6241, kWidthLabel = 6242, kWidth = 6243,
              kChange = 6256;

// The chip kinds and MCUs of a CPU information file (stored texts).
std::vector<std::string> chip_kinds(const std::string& csv) {
  std::vector<std::string> out;
  // An empty path gives an empty list, so a record without a CPU information file leaves the kind
  // combo empty and disabled instead of attempting to read a file.
  if (!csv.empty()) kzprjmod::ListCsvFamilies(native_of(csv), kzprjmod::CManagerModule::instance().families(), out);
  return out;
}
std::vector<std::string> chip_mcus(const std::string& csv, const std::string& kind) {
  std::vector<std::string> out;
  // Both the file and the kind are needed. FillMcus relies on this: called with an empty kind, it
  // ends with an empty, disabled list.
  if (!csv.empty() && !kind.empty())
    kzprjmod::ListCsvChips(native_of(csv), kind, kzprjmod::CManagerModule::instance().families(), out);
  return out;
}

// MatchFixedString alone ignores case, so the case flag is what makes this exact. The result is -1
// when the text is absent, which setCurrentIndex takes as "nothing selected". OnMcuChange
// deliberately searches without the case flag instead.
int find_exact(QComboBox* box, const QString& text) { return box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive); }

void add_entry(QComboBox* box, uint32_t id, const char* ja, const char* en, int value) {
  box->addItem(page_text(id, ja, en), value);
}

// The bus and mode pin choices are judged by this one configuration, although TargetReset writes
// to all of them. Null stands for both a missing record and an empty target list, so callers need
// only one test.
kzprj::CPrjConfig* first_config(const McuData* d) {
  return d && !d->targetConfigs.empty() ? d->targetConfigs.front() : nullptr;
}

}  // namespace mcu_ids
using namespace mcu_ids;

CManGuiTolOptMcu::CManGuiTolOptMcu() : CManGuiTolOptPage(kPageMcu, 5286, tr2("MCU設定", "MCU")) {}

// True only when the owning sheet is a CManGuiTolOpt that has run out of memory; any other sheet,
// or none, counts as not locked. Reloading, button updates and the Enter handling all stop while
// it holds.
bool CManGuiTolOptMcu::locked() const {
  auto* s = dynamic_cast<CManGuiTolOpt*>(sheet());
  return s && s->out_of_memory;
}

// Asked afresh on every call, so each fill or reload sees the debugger's present state. While it
// is true the page can be read but its controls are disabled.
bool CManGuiTolOptMcu::debugging() const { return kzprjmod::CallYiDebCheckDebug() != 0; }

void CManGuiTolOptMcu::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  auto label = [this](const QString& text, int id) {
    auto* l = new QLabel(text, this);
    kzui::set_control_id(l, id);
    return l;
  };
  auto combo = [this](int id) {
    auto* c = new QComboBox(this);
    kzui::set_control_id(c, id);
    return c;
  };
  auto button = [this](const QString& text, int id) {
    auto* b = new QPushButton(text, this);
    kzui::set_control_id(b, id);
    // In a dialog an auto-default button would take the Enter key when focused. That is turned off
    // here, and the event filter installed next handles Enter through click_on_enter.
    b->setAutoDefault(false);
    b->installEventFilter(this);
    return b;
  };
  kind_label_ = label(tr2("ﾁｯﾌﾟ種別(&K):", "Chip &kind:"), kKindLabel);
  kind_ = combo(kKind);
  change_ = button(tr2("MCU変更(&G)...", "Chan&ge MCU..."), kChange);
  grid->addWidget(kind_label_, 0, 0);
  grid->addWidget(kind_, 0, 1);
  grid->addWidget(change_, 0, 2);
  mcu_label_ = label(tr2("ﾀｰｹﾞｯﾄMCU(&M):", "Target &MCU:"), kMcuLabel);
  mcu_ = combo(kMcu);
  info_ = button(tr2("CPU情報(&I)...", "CPU &Information..."), kInfo);
  exec_ = button(tr2("CPU実行設定(&E)...", "CPU &Execution..."), kExec);
  // The execution button is created and kept up to date with the others but stays hidden here.
  exec_->hide();
  grid->addWidget(mcu_label_, 1, 0);
  grid->addWidget(mcu_, 1, 1);
  grid->addWidget(info_, 1, 2);
  grid->addWidget(exec_, 2, 2);
  mode_pin_label_ = label(tr2("ﾓｰﾄﾞ端子(&P):", "Mode &pin:"), kModePinLabel);
  mode_pin_ = combo(kModePin);
  // The mode pin row is built hidden because only the derived page uses it;
  // CKzManGuiTolOptMcu::build shows both widgets after this method has created them.
  mode_pin_label_->hide();
  mode_pin_->hide();
  grid->addWidget(mode_pin_label_, 3, 0);
  grid->addWidget(mode_pin_, 3, 1);
  bus_label_ = label(tr2("ﾊﾞｽﾓｰﾄﾞ(&B):", "&Bus mode:"), kBusLabel);
  bus_ = combo(kBus);
  grid->addWidget(bus_label_, 4, 0);
  grid->addWidget(bus_, 4, 1);
  width_label_ = label(tr2("ﾊﾞｽ幅(&W):", "Bus &width:"), kWidthLabel);
  width_ = combo(kWidth);
  grid->addWidget(width_label_, 5, 0);
  grid->addWidget(width_, 5, 1);
  grid->setColumnStretch(1, 1);
  layout->addStretch(1);
  // Qt emits activated only for a choice by the user, not for setCurrentIndex. The handlers can
  // therefore put a selection back, and the fill methods can select entries, without calling
  // themselves again.
  connect(kind_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnChipKind(i); });
  connect(mcu_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnTargetMcu(i); });
  connect(bus_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnBusMode(i); });
  connect(width_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnBusWidth(i); });
  // The loading_ test sits here because OnModePin does not make it itself, unlike the handlers for
  // kind, MCU, bus mode and width.
  connect(mode_pin_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!loading_) OnModePin(i);
  });
  connect(change_, &QPushButton::clicked, this, [this] { OnMcuChange(); });
  connect(info_, &QPushButton::clicked, this, [this] { OnCpuInfoSettings(); });
  connect(exec_, &QPushButton::clicked, this, [this] { OnCpuExecSettings(); });
  ReloadFromData(0);
}

bool CManGuiTolOptMcu::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a button of the page runs it (when enabled).
  if (!locked() && click_on_enter(watched, event, true)) return true;
  return CManGuiTolOptPage::eventFilter(watched, event);
}

// Shows the record in the controls from the top down: the kind decides the MCU list, the MCU
// decides the bus modes, and the mode decides the widths. Each step reads what the one before it
// set, so the order must stay. The mode argument is stored even when the page is not yet created,
// is locked or has no record.
void CManGuiTolOptMcu::ReloadFromData(int mode) {
  mode_ = mode;
  if (!created() || locked() || !data()) return;
  McuData& d = *data();
  // Keeps the change handlers from treating the refill as input and writing half-loaded values
  // back to the record.
  loading_ = 1;
  const bool busy = debugging();
  // FillChipKinds, FillMcus and UpdateCpuButtons decide again below for the two combos and the CPU
  // buttons, which is why they test debugging() too. For the labels this pass is the last word.
  for (QWidget* w : std::initializer_list<QWidget*>{change_, info_, exec_, kind_label_, kind_, mcu_label_, mcu_})
    w->setEnabled(!busy);
  // Several CPU information files only in that manager mode.
  auto* profile = kzprjmod::CManagerModule::instance().profile();
  const bool multi = profile && kzbld::GetManagerMode(*profile, 14, 0) != 0;
  change_->setVisible(multi);
  if (!multi) change_->setEnabled(false);
  FillChipKinds();
  // A recorded kind that the file does not list leaves the combo unselected and current_kind_
  // empty. The MCU list is then empty as well, current_mcu_ becomes empty, and the CPU buttons and
  // bus rows go off. The record itself keeps its value.
  const int k = find_exact(kind_, shown(d.chipKind));
  kind_->setCurrentIndex(k);
  current_kind_ = k >= 0 ? d.chipKind : std::string();
  FillMcus(current_kind_);
  const int m = d.targetMcu.empty() ? -1 : find_exact(mcu_, shown(d.targetMcu));
  mcu_->setCurrentIndex(m);
  current_mcu_ = m >= 0 ? d.targetMcu : std::string();
  SelectBus();
  UpdateCpuButtons();
  if (busy) {
    bus_label_->setEnabled(false), bus_->setEnabled(false);
    width_label_->setEnabled(false), width_->setEnabled(false);
  }
  loading_ = 0;
}

// Also forgets current_kind_, so a caller must select a kind and set the member again afterwards.
void CManGuiTolOptMcu::FillChipKinds() {
  kind_->clear();
  current_kind_.clear();
  const McuData* d = data();
  for (const std::string& k : chip_kinds(d ? d->cpuInfoFile : std::string()))
    kzui::insert_sorted(kind_, shown(k));
  kind_->setEnabled(kind_->count() > 0 && !debugging());
  // Qt selects the first item inserted into an empty combo by itself. Clearing that selection
  // keeps an entry nobody chose from looking like the recorded kind.
  kind_->setCurrentIndex(-1);
}

// Leaves current_mcu_ alone: callers choose an entry and update the member themselves, and until
// then it still names the previous MCU.
void CManGuiTolOptMcu::FillMcus(const std::string& kind) {
  mcu_->clear();
  const McuData* d = data();
  for (const std::string& m : chip_mcus(d ? d->cpuInfoFile : std::string(), kind)) mcu_->addItem(shown(m));
  mcu_->setEnabled(mcu_->count() > 0 && !debugging());
  mcu_->setCurrentIndex(-1);
}

// Needs current_mcu_ to be up to date. Modes are offered only when the chip information has a text
// for item 37 and an MCU is selected. The item data, not the index, is the mode: with run modes 1
// and 3 set the entries hold 0, 1 and 3, so index 2 means mode 3.
void CManGuiTolOptMcu::FillBusModes() {
  kzprj::CPrjConfig* c = first_config(data());
  std::string item37;
  const bool offered = c && kzprjmod::GetChipInfoText(37, item37, c) && !item37.empty() && !current_mcu_.empty();
  bus_->clear();
  // Added even when the row is hidden, so the combo has a current entry with value 0 for
  // FillBusWidths to read.
  add_entry(bus_, 8605, "無効", "None", 0);
  if (offered) {
    if (kzprjmod::IsChipRunModeSet(1, c)) add_entry(bus_, 8602, "ｼﾝｸﾞﾙﾁｯﾌﾟﾓｰﾄﾞ", "Single chip mode", 1);
    if (kzprjmod::IsChipRunModeSet(2, c)) add_entry(bus_, 8603, "内ROM外BUSﾓｰﾄﾞ", "Internal ROM external bus mode", 2);
    if (kzprjmod::IsChipRunModeSet(3, c))
      add_entry(bus_, 8604, "外ROM外BUSﾓｰﾄﾞ", "External ROM external bus mode", 3);
  }
  bus_label_->setVisible(offered);
  bus_->setVisible(offered);
  bus_->setCurrentIndex(0);
}

// Takes the mode from the bus combo, so it must run after that combo is filled and its entry
// selected. Only modes 2 and 3, on a chip that passes IsChipModePinChip, offer widths.
void CManGuiTolOptMcu::FillBusWidths() {
  kzprj::CPrjConfig* c = first_config(data());
  const int mode = bus_->currentIndex() >= 0 ? bus_->currentData().toInt() : -1;
  width_->clear();
  if (c && kzprjmod::IsChipModePinChip(c) && !current_mcu_.empty() && (mode == 2 || mode == 3)) {
    const uint32_t ids[3] = {8675, 8676, 8677};
    const char* names[3] = {"8ﾋﾞｯﾄ", "16ﾋﾞｯﾄ", "32ﾋﾞｯﾄ"};
    const char* names_en[3] = {"8 bits", "16 bits", "32 bits"};
    // Each width the chip information has a field for becomes an entry whose data is the field's
    // value, so the stored width is v and not the number of bits shown.
    for (int k = 0; k < 3; ++k)
      if (uint32_t v = 0; kzprjmod::GetChipBusWidthField(k, v, c)) add_entry(width_, ids[k], names[k], names_en[k], int(v));
  }
  const bool offered = width_->count() > 0;
  if (!offered) add_entry(width_, 8675, "8ﾋﾞｯﾄ", "8 bits", 0);
  width_label_->setVisible(offered);
  width_->setVisible(offered);
  width_->setCurrentIndex(0);
}

// The bus lists filled and the record's values selected (mixed: none).
void CManGuiTolOptMcu::SelectBus() {
  const McuData* d = data();
  FillBusModes();
  // The targets disagree on the mode. The widths are filled while "None" is still selected, which
  // hides the width row; only then are both selections cleared.
  if (d && d->busMode == -2) {
    FillBusWidths();
    bus_->setCurrentIndex(-1);
    width_->setCurrentIndex(-1);
    return;
  }
  if (d) {
    // A recorded mode this chip does not offer leaves "None" selected on the page, while the
    // record keeps its number.
    const int at = bus_->findData(d->busMode);
    if (at >= 0) bus_->setCurrentIndex(at);
  }
  // Must follow the mode selection, since the widths depend on it. A recorded width that is not in
  // the list ends as no selection.
  FillBusWidths();
  if (d && d->busWidth == -2) width_->setCurrentIndex(-1);
  else if (d) width_->setCurrentIndex(width_->findData(d->busWidth));
}

void CManGuiTolOptMcu::UpdateCpuButtons() {
  if (locked()) return;
  const bool on = !current_mcu_.empty() && !debugging();
  info_->setEnabled(on);
  exec_->setEnabled(on);
}

// The old width may not exist in the new mode, so the list is rebuilt and its first entry is
// recorded with the mode. Going from mode 2 to mode 1, for example, leaves only the hidden entry
// and stores width 0. The record must be complete before the commit.
void CManGuiTolOptMcu::OnBusMode(int index) {
  McuData* d = data();
  if (!d || loading_ || index < 0) return;
  d->busMode = bus_->itemData(index).toInt();
  FillBusWidths();
  d->busWidth = width_->currentIndex() >= 0 ? width_->currentData().toInt() : 0;
  d->changeMask |= McuData::kGroup | McuData::kBus;
  if (owner_) owner_->CommitPageData(kPageMcu);
}

void CManGuiTolOptMcu::OnBusWidth(int index) {
  McuData* d = data();
  if (!d || loading_ || index < 0) return;
  d->busWidth = width_->itemData(index).toInt();
  d->changeMask |= McuData::kGroup | McuData::kBus;
  if (owner_) owner_->CommitPageData(kPageMcu);
}

// Every target configuration's chip information reloaded for the MCU,
// its CPU run information the family's default (an empty text), bus and
// mode pin reset.
void CManGuiTolOptMcu::TargetReset(const std::string& mcu, bool commit) {
  McuData* d = data();
  if (!d) return;
  // These writes go straight into each configuration and come before any commit, so callers ask
  // the user first.
  for (kzprj::CPrjConfig* c : d->targetConfigs) {
    kzprjmod::LoadConfigChipInfo(d->cpuInfoFile, mcu, c);
    kzbld::SetCpuRunInfoText(c, "");
  }
  d->changeMask |= McuData::kGroup | McuData::kCpu | McuData::kBus | McuData::kModePin | McuData::kChipReloaded |
                   McuData::kCpuInfoChanged;
  d->targetMcu = mcu;
  // Zero is the value of the "None" and "Auto" entries, so after a reset the refilled lists, which
  // start at their first entry, agree with the record.
  d->busMode = d->busWidth = d->modePin = 0;
  // OnMcuChange passes false because it commits once itself, after the file change and the reset
  // are both in the record.
  if (commit && owner_) owner_->CommitPageData(kPageMcu);
}

namespace {
int ask_mcu_changed() {
  return page_message(8329, "I0220W: ﾀｰｹﾞｯﾄMCUが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。",
                      "I0220W: The target MCU was changed. The CPU information is set back to its defaults.", "",
                      kzprj::kMbOkCancel);
}
}  // namespace

void CManGuiTolOptMcu::OnChipKind(int index) {
  if (loading_ || index < 0) return;
  const std::string kind = stored(kind_->itemText(index));
  // activated also fires when the user picks the entry already selected; without this test that
  // would ask the question and reset the chip information for nothing.
  if (kind == current_kind_) return;
  if (ask_mcu_changed() != kzprj::kIdOk) {
    // On cancel only the combo has moved so far, so selecting the old kind undoes everything.
    kind_->setCurrentIndex(find_exact(kind_, shown(current_kind_)));
    return;
  }
  FillMcus(data() ? kind : std::string());
  std::string mcu;
  if (mcu_->count() > 0) {
    // A new kind takes its first MCU in file order, and the reset and commit are made for that
    // one.
    mcu_->setCurrentIndex(0);
    mcu = stored(mcu_->itemText(0));
    // A kind without MCUs resets nothing and commits nothing.
    if (data()) TargetReset(mcu, true);
  }
  // Both members are set before the calls below, which read current_mcu_ to decide what to enable
  // and offer. With an empty MCU the CPU buttons are disabled and the bus rows hidden.
  current_kind_ = kind;
  current_mcu_ = mcu;
  UpdateCpuButtons();
  FillBusModes();
  FillBusWidths();
  FillModePinList();
}

void CManGuiTolOptMcu::OnTargetMcu(int index) {
  if (loading_ || index < 0) return;
  const std::string mcu = stored(mcu_->itemText(index));
  if (mcu == current_mcu_) return;
  if (ask_mcu_changed() != kzprj::kIdOk) {
    // Without a previous MCU there is no text to look for, so the combo goes back to no selection.
    mcu_->setCurrentIndex(current_mcu_.empty() ? -1 : find_exact(mcu_, shown(current_mcu_)));
    return;
  }
  current_mcu_ = mcu;
  if (data()) TargetReset(mcu, true);
  UpdateCpuButtons();
  FillBusModes();
  FillBusWidths();
  FillModePinList();
}

void CManGuiTolOptMcu::OnCpuInfoSettings() {
  McuData* d = data();
  kzprjmod::CFamilyAdapter* a = kzprjmod::CManagerModule::instance().adapter();
  if (!d || !a) return;
  // The sheet gets the target configurations themselves. Only a result of 1 marks the CPU
  // information as changed and commits; with any other result the record stays as it was.
  if (a->RunChipSetupSheet(window(), d->targetConfigs) == 1) {
    d->changeMask |= McuData::kGroup | McuData::kCpuInfoChanged;
    if (owner_) owner_->CommitPageData(kPageMcu);
  }
}

void CManGuiTolOptMcu::OnMcuChange() {
  McuData* d = data();
  if (!d) return;
  McuChangeDialog dlg(window());
  dlg.confirm = 1;
  dlg.csvFile = d->cpuInfoFile;
  // The dialog starts from what the combos show, not from the record, so an unselected combo gives
  // an empty text.
  dlg.chipKind = kind_->currentIndex() >= 0 ? stored(kind_->currentText()) : std::string();
  dlg.targetMcu = mcu_->currentIndex() >= 0 ? stored(mcu_->currentText()) : std::string();
  if (dlg.do_modal() != kzui::kIdOk) return;
  const std::string page_kind = kind_->currentIndex() >= 0 ? stored(kind_->currentText()) : std::string();
  const std::string page_mcu = mcu_->currentIndex() >= 0 ? stored(mcu_->currentText()) : std::string();
  // Paths are compared without case, so a different spelling of the same file does not count as
  // another file.
  const bool file_changed = !kzopt::EqualNoCase(dlg.csvFile, d->cpuInfoFile);
  if (file_changed) {
    d->cpuInfoFile = dlg.csvFile;
    d->changeMask |= McuData::kGroup | McuData::kCsvFile;
    // Empties the selection and current_kind_, which is why a changed file always goes through the
    // kind block below, even if the kind has the same name.
    FillChipKinds();
  } else if (kzopt::EqualNoCase(dlg.chipKind, page_kind) && kzopt::EqualNoCase(dlg.targetMcu, page_mcu)) {
    return;
  }
  std::string kind = current_kind_;
  if (file_changed || !kzopt::EqualNoCase(dlg.chipKind, page_kind)) {
    FillMcus(dlg.chipKind);
    const int at = kind_->findText(shown(dlg.chipKind), Qt::MatchFixedString);
    kind_->setCurrentIndex(at >= 0 ? at : (kind_->count() ? 0 : -1));
    kind = kind_->currentIndex() >= 0 ? stored(kind_->currentText()) : std::string();
  }
  // The MCU is looked up without case, and the first in the list is used if it is absent. When
  // neither file nor kind changed, the list from the last fill is still the right one.
  const int m = mcu_->findText(shown(dlg.targetMcu), Qt::MatchFixedString);
  mcu_->setCurrentIndex(m >= 0 ? m : (mcu_->count() ? 0 : -1));
  const std::string mcu = mcu_->currentIndex() >= 0 ? stored(mcu_->currentText()) : std::string();
  if (dlg.changed) TargetReset(mcu, false);
  if (owner_) owner_->CommitPageData(kPageMcu);
  current_kind_ = kind;
  current_mcu_ = mcu;
  UpdateCpuButtons();
  // SelectBus is used instead of the plain fills because the reset may have been skipped; the
  // record can then still hold a bus mode and width that must be shown.
  SelectBus();
  FillModePinList();
}

// The KZ family's page.

void CKzManGuiTolOptMcu::build() {
  // The base method creates the widgets shown next, so it has to run first. The reload afterwards
  // fills the mode pin list.
  CManGuiTolOptMcu::build();
  mode_pin_label_->show();
  mode_pin_->show();
  ReloadFromData(0);
}

void CKzManGuiTolOptMcu::ReloadFromData(int mode) {
  if (!created() || locked()) return;
  CManGuiTolOptMcu::ReloadFromData(mode);
  // The base reload has already set loading_ back to 0, so it is raised again around the mode pin
  // fill.
  loading_ = 1;
  FillModePinList();
  loading_ = 0;
}

void CKzManGuiTolOptMcu::FillModePinList() {
  // The combo does not exist until build has run.
  if (!mode_pin_) return;
  const McuData* d = data();
  kzprj::CPrjConfig* c = first_config(d);
  const bool applies = c && kzprjmod::IsChipModePinChip(c) && !current_mcu_.empty();
  mode_pin_->clear();
  if (applies) {
    add_entry(mode_pin_, 8664, "自動", "Auto", 0);
    // Bit 2 of item 48 allows only the automatic pin; the vector entries
    // need a single-chip or internal-ROM mode and the external-ROM mode.
    const bool vector = !(kzprjmod::GetChipModePinFlags(c) & 2) &&
                        (kzprjmod::IsChipRunModeSet(1, c) || kzprjmod::IsChipRunModeSet(2, c)) &&
                        kzprjmod::IsChipRunModeSet(3, c);
    if (vector) {
      add_entry(mode_pin_, 8665, "内部ﾍﾞｸﾀ", "Internal vector", 1);
      add_entry(mode_pin_, 8666, "外部ﾍﾞｸﾀ", "External vector", 2);
    }
    // A recorded pin that is not offered, such as 2 when only "Auto" is listed, shows as no
    // selection and stays in the record.
    mode_pin_->setCurrentIndex(d ? mode_pin_->findData(d->modePin) : -1);
  }
  const bool on = applies && !debugging();
  mode_pin_label_->setEnabled(on);
  mode_pin_->setEnabled(on);
  if (!applies) mode_pin_->setCurrentIndex(-1);
}

void CKzManGuiTolOptMcu::OnModePin(int index) {
  McuData* d = data();
  if (!d || index < 0) return;
  d->modePin = mode_pin_->itemData(index).toInt();
  d->changeMask |= McuData::kGroup | McuData::kModePin;
  if (owner_) owner_->CommitPageData(kPageMcu);
}

}  // namespace kztolopt
