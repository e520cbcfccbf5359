// The external memory, real-time area and CPU clock pages of the
// environment sheet: emulation memory on a chip select, the real-time
// memory monitoring areas and the emulated CPU's frequency.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint32_t kUnsetArea = 0xFFFFFFFFu;

CEnvSetting* envSettings() {
  CDebCore* core = GetDebCore();
  return core ? &core->envSetting : nullptr;
}

}  // namespace

// ---- External memory ----

void CSetupEnvCsMemPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* on = new QHBoxLayout;
  on->addWidget(brkui::radio(this, 3861, "有効(&E)"));
  on->addWidget(brkui::radio(this, 3862, "無効(&D)"));
  on->addStretch(1);
  v->addLayout(on);
  auto* g = brkui::group(this, 3860, "外部ﾒﾓﾘｴﾐｭﾚｰｼｮﾝ");
  auto* grid = new QGridLayout(g);
  grid->addWidget(brkui::label(g, 3866, "ﾁｯﾌﾟｾﾚｸﾄ(&C):"), 0, 0);
  grid->addWidget(brkui::combo(g, 3867), 0, 1);
  v->addWidget(g);
  auto* kind = brkui::group(this, 3863, "ﾒﾓﾘ種別");
  auto* kv = new QHBoxLayout(kind);
  kv->addWidget(brkui::radio(kind, 3864, "ROM(&O)"));
  kv->addWidget(brkui::radio(kind, 3865, "RAM(&A)"));
  v->addWidget(kind);
  v->addStretch(1);
  for (int id : {3861, 3862})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { OnEnable(); });
}

bool CSetupEnvCsMemPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_combo_index(dx, 3867, m_chipSelect);
  kzui::ddx_radio(dx, 3864, m_kind);
  kzui::ddx_radio(dx, 3861, m_enable);
  return !dx.failed();
}

bool CSetupEnvCsMemPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  uint32_t w[4] = {0, 1, 0, 0};
  e.ueGetEmlMemorySetting(w);
  m_enable = w[3] == 1 ? 0 : 1;
  m_extended = e.PqdiKZEnvGetKZexInfoW() != 0;
  auto* c = kzui::find_control_as<QComboBox>(this, 3867);
  c->clear();
  // "CS0".."CS7" on the extended core, else "CS1".."CS5".
  for (uint32_t id = m_extended ? 8250 : 8251; id <= (m_extended ? 8257u : 8255u); ++id) c->addItem(brkui::str(id));
  const int chip = m_extended ? int(w[0]) : int(w[0]) - 1;
  m_chipSelect = m_enable == 1 || chip < 0 || chip >= c->count() ? 0 : chip;
  m_kind = w[2] == 1 ? 1 : 0;
  Exchange(false);
  OnEnable();
  return true;
}

void CSetupEnvCsMemPage::OnEnable() {
  set_modified();
  Exchange(true);
  for (int id : {3860, 3866, 3867, 3863, 3864, 3865}) brkui::enable(kzui::find_control(this, id), m_enable != 1);
  Exchange(false);
}

bool CSetupEnvCsMemPage::on_apply() {
  if (!Exchange(true)) return false;
  const uint32_t off[4] = {0, 1, uint32_t(m_kind), 0};
  const uint32_t on[4] = {uint32_t(m_extended ? m_chipSelect : m_chipSelect + 1), 0, uint32_t(m_kind), 1};
  DlgEngine& e = DlgEng();
  e.ueSetEmlMemorySetting(m_enable == 1 ? off : on);
  // A refused emulation memory is shown and keeps the sheet on the page.
  if (e.ueApplyEmlMemory() != 0) {
    if (ErrorGetFirstCode() == 0) ErrorPush(5);
    ErrorsShow();
    return false;
  }
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}

// ---- Real-time areas ----

CSetupEnvRMemPage::CSetupEnvRMemPage() : CSetupEnvPage(8258, 2284) { m_start.ExprValueReset(1); }

void CSetupEnvRMemPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(brkui::label(this, 3891, "領域番号(&N):"), 0, 0);
  grid->addWidget(brkui::combo(this, 3892), 0, 1);
  grid->addWidget(brkui::label(this, 3890, "先頭ｱﾄﾞﾚｽ(&A):"), 1, 0);
  grid->addWidget(brkui::edit(this, 3893), 1, 1);
  auto* set = brkui::button(this, 3894, "設定(&S)");
  set->setDefault(true);
  grid->addWidget(set, 1, 2);
  v->addLayout(grid);
  m_pList = brkui::list(this, 3896);
  m_pList->setColumnCount(1);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setFont(QFont("Monospace"));
  m_pList->header()->setSectionsClickable(false);
  v->addWidget(m_pList, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(brkui::label(this, 3897, "ｻｲｽﾞ(&I):"));
  row->addWidget(brkui::combo(this, 3898), 1);
  row->addWidget(brkui::check(this, 3895, "ﾒﾓﾘｺﾋﾟｰ(&C)"));
  v->addLayout(row);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(kzui::find_control_as<QComboBox>(this, 3892), qOverload<int>(&QComboBox::activated), this,
          [this] { OnAreaChange(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
  connect(kzui::find_control_as<QCheckBox>(this, 3895), &QCheckBox::clicked, this, [this] { set_modified(); });
  connect(kzui::find_control_as<QComboBox>(this, 3898), qOverload<int>(&QComboBox::activated), this,
          [this] { set_modified(); });
}

bool CSetupEnvRMemPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_combo_index(dx, 3892, m_area);
  kzui::ddx_combo_index(dx, 3898, m_size);
  kzui::ddx_check(dx, 3895, m_copy);
  if (dx.failed()) return false;
  CDataExchange cx{this, save};
  return DDX_ValueField(cx, 3893, m_start) && !cx.failed;
}

bool CSetupEnvRMemPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  m_count = e.ueGetRealtimeAreaCount();
  auto* areas = kzui::find_control_as<QComboBox>(this, 3892);
  areas->clear();
  for (int i = 1; i <= m_count; ++i) areas->addItem(QString::number(i));
  auto* sizes = kzui::find_control_as<QComboBox>(this, 3898);
  sizes->clear();
  for (uint32_t id : {9004u, 9006u, 9008u, 9009u}) sizes->addItem(brkui::str(id));
  if (CEnvSetting* s = envSettings()) {
    m_copy = s->GetRmemCopy() ? 1 : 0;
    m_size = s->GetRmemSize() < 4 ? int(s->GetRmemSize()) : 0;
  }
  // The engine's header, as its rows are the engine's, in either language
  // (an empty one when the engine fails).
  std::string header;
  if (e.ueFormatRealtimeHeader(&header) != 0) header.clear(), ErrorClear();
  m_pList->setHeaderLabels({QString::fromStdString(header)});
  m_records.clear();
  for (int i = 0; i < m_count; ++i) {
    TargetAddress start{};
    // An area that cannot be read (the RAM checker in use) stays empty.
    if (e.ueReadRealtimeMonMap(&start, uint32_t(i)) != 0) {
      ErrorClear();
      m_records.emplace_back();
      continue;
    }
    m_records.push_back(std::make_unique<RealtimeAreaRecord>(RealtimeAreaRecord{start}));
  }
  RefreshList(1);
  return true;
}

namespace {
// The start field's value for an area: an unset one shows 0, as an area
// without a record does, never its all-ones marker.
TargetAddress shownStart(const TargetAddress& start) { return start.offset == kUnsetArea ? TargetAddress{} : start; }
}  // namespace

void CSetupEnvRMemPage::RefreshList(int area) {
  DlgEngine& e = DlgEng();
  const QSignalBlocker quiet(m_pList);
  m_pList->clear();
  m_rowArea.clear();
  for (int i = 0; i < int(m_records.size()); ++i) {
    if (!m_records[size_t(i)]) continue;
    std::string text;
    if (e.ueFormatRealtimeArea(uint32_t(i), &m_records[size_t(i)]->start, &text) != 0) {
      ErrorClear();
      continue;
    }
    m_pList->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(text)}));
    m_rowArea.push_back(i);
  }
  m_start.ExprValueSetAddress(
      area >= 1 && area <= int(m_records.size()) && m_records[size_t(area - 1)] ? shownStart(m_records[size_t(area - 1)]->start)
                                                                               : TargetAddress{});
  m_area = area - 1;
  Exchange(false);
}

void CSetupEnvRMemPage::OnSet() {
  if (!Exchange(true)) return;
  const int area = m_area + 1;
  if (area >= 1 && area <= m_count && area <= int(m_records.size())) {
    auto& record = m_records[size_t(area - 1)];
    if (!record) record = std::make_unique<RealtimeAreaRecord>();
    record->start = brkui::FieldAddress(m_start);
    record->start.offset &= ~0xFFu;
  }
  set_modified();
  RefreshList(area);
}

void CSetupEnvRMemPage::OnAreaChange() {
  Exchange(true);
  RefreshList(m_area + 1);
}

void CSetupEnvRMemPage::OnListItemChanged() {
  const QList<QTreeWidgetItem*> picked = m_pList->selectedItems();
  if (picked.isEmpty()) return;
  const int row = m_pList->indexOfTopLevelItem(picked.front());
  if (row < 0 || row >= int(m_rowArea.size())) return;
  Exchange(true);
  const int area = m_rowArea[size_t(row)];
  m_start.ExprValueSetAddress(shownStart(m_records[size_t(area)]->start));
  m_area = area;
  Exchange(false);
}

bool CSetupEnvRMemPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  CEnvSetting* s = envSettings();
  if (s) s->SetRmemCopy(m_copy);
  e.PqdiKZMemSetKeepFlagW(uint32_t(m_copy));
  for (int i = 0; i < int(m_records.size()); ++i) {
    const auto& record = m_records[size_t(i)];
    if (!record) continue;
    if (e.ueSetRealtimeMonMap(&record->start, uint32_t(i)) != 0) return ErrorsShow(), false;
    if (m_copy && record->start.offset != kUnsetArea) {
      uint8_t scratch[256];
      e.umReadMemory(&record->start, 1, 256, scratch);
    }
  }
  if (s) s->SetRmemCopy(m_copy), s->SetRmemSize(uint32_t(m_size));
  e.PqdiKZMemSetKeepFlagW(uint32_t(m_copy));
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0x4000);
  return kzui::PropertyPage::on_apply();
}

// ---- CPU clock ----

CSetupEnvClockPage::CSetupEnvClockPage() : CSetupEnvPage(8259, 2286) {
  m_clock.ExprValueReset(0);
  m_clock.ExprValueSetPrefixFlag(1);
  m_clock.ExprValueSetRadix(10);
  m_clock.ExprValueSetRange(1, 200);
  m_clock.ExprValueSetWord(0);
}

uint32_t CSetupEnvClockPage::DefaultClock(uint32_t chip, uint32_t wait) {
  struct Row {
    uint32_t chip, clocks[4], other;
  };
  static constexpr Row kRows[] = {{100, {50, 100, 200, 50}, 50}, {354, {25, 50, 100, 200}, 25}, {356, {66, 132, 264, 66}, 66}};
  int column = wait == 1 ? 0 : wait == 3 ? 1 : wait == 7 ? 2 : wait == 15 ? 3 : -1;
  for (const Row& r : kRows)
    if (r.chip == chip) return column < 0 ? r.other : r.clocks[column];
  return 50;
}

void CSetupEnvClockPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = brkui::group(this, 3827, "CPU動作周波数");
  auto* row = new QHBoxLayout(g);
  row->addWidget(brkui::label(g, 3828, "周波数(&F):"));
  row->addWidget(brkui::edit(g, 3829), 1);
  row->addWidget(brkui::label(g, 3830, "MHz"));
  v->addWidget(g);
  v->addStretch(1);
}

bool CSetupEnvClockPage::Exchange(bool save) {
  CDataExchange cx{this, save};
  return DDX_ValueFieldEx(cx, 3829, m_clock) && !cx.failed;
}

bool CSetupEnvClockPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  if (e.PqdiGetDebugType() == 0) {
    const uint32_t chip = e.PqdiEnvGetChipW() & 0xFFF;
    if (chip == 356) m_clock.ExprValueSetRange(1, 528);
    uint32_t clock = 0, wait = 0;
    if (e.GetCpuClock(&clock) != 0 || clock == 0) {
      clock = e.GetStoredClock();
      if (clock == 0) {
        // No wait readable: the one the CPU information stores.
        if (e.ueReadAutoWait(&wait) != 0) ErrorClear(), wait = e.GetStoredAutoWait();
        clock = DefaultClock(chip, wait);
      }
    }
    m_clock.ExprValueSetWord(clock);
  }
  Exchange(false);
  return true;
}

bool CSetupEnvClockPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  const uint32_t clock = m_clock.ExprValueGetLowWord();
  // Stored once the emulator took the wait it gives: a refused one keeps the
  // frequency the emulator runs on.
  if (e.ueApplyAutoWait(clock) != 0) return ErrorsShow(), false;
  e.SetCpuClock(clock);
  brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}
