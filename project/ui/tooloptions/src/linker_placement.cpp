// The linker's placement category 5235 (automatic placement, the ROM/RAM
// area list, the two placement warnings, the reset to the chip's internal
// areas), the ROM/RAM area dialog 5296 and the section dialog 5238, which
// edits copies of the areas' sections and of the sections placed by
// address and writes them into the record only at OK.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <new>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/module.h"
#include "kzui/helpers.h"
#include "kztolopt/linker.h"
#include "kztolopt/settings.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace placement {

// Stands for an address that cannot be read. It is shown in place of the address, and bad_area
// looks for it in the record.
constexpr const char* kBad = "*****";

// Without an adapter the widest case, 32 bits, applies.
int family_bits() {
  kzprjmod::CFamilyAdapter* a = kzprjmod::CManagerModule::instance().adapter();
  return a ? a->GetAddressBits() : 32;
}
// 24 bits give 0xFFFFFF. The case of 32 is handled apart because shifting a 32-bit value by its
// full width is undefined.
uint32_t highest_of(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
// Rounds up to whole hexadecimal digits: 20 bits need 5, 22 and 24 need 6, 32 need 8.
int digits_of(int bits) { return (bits + 3) / 4; }

// The value in upper-case hexadecimal with the digits of the width.
std::string hex_digits(uint32_t v, int bits) {
  // Sixteen bytes hold the eight digits of a 32-bit value and the terminator. The width only pads
  // and never cuts: 0x1F at 24 bits becomes 00001F.
  char t[16];
  std::snprintf(t, sizeof t, "%0*X", digits_of(bits), v);
  return t;
}

// "H'" and the digits of a stored address text; "*****" when it does not
// read.
QString shown_address(const std::string& text, int bits) {
  // The text is read as a value and written anew, so 0x1000 appears as H'001000 at 24 bits however
  // it was stored.
  uint32_t v = 0;
  if (!kzopt::TextToValue(v, text, 16)) return QString::fromLatin1(kBad);
  return QStringLiteral("H'") + QString::fromStdString(hex_digits(v, bits));
}

QString highest_message(uint32_t highest) {
  // The tail keeps its %X as plain text, and the number is put in by replacement. For 0xFFFFFF the
  // English message ends in "0xFFFFFF.".
  QString tail = page_text(8433, "0x%Xです。", "0x%X.");
  tail.replace(QStringLiteral("%X"), QString::number(highest, 16).toUpper());
  return page_text(8132, "E4420W: ｱﾄﾞﾚｽの最大値は", "E4420W: The highest address is ") + tail;
}

// A numbered message whose text is built here.
int show_text(uint32_t id, const QString& text, int style) {
  std::string t;
  // If the conversion to Shift-JIS fails, the UTF-8 text is used, so that a message still appears.
  if (!kzsys::utf8_to_sjis(text.toStdString(), t)) t = text.toStdString();
  return kzprj::ManMessageBoxText(id, t, style);
}

void select_all(QLineEdit* e) {
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
}

// This text is also compared, not just shown: OnAdd recognises RAM by it in the attribute the area
// dialog returns.
QString ram_text() { return page_text(8407, "RAM", "RAM"); }
QString rom_text() { return page_text(8409, "ROM", "ROM"); }

// Whether [start, end] lies in one internal area of the chip: the first
// area holding start must hold end; a chip without such areas, or no
// configuration, passes.
bool in_internal(int (*next)(int&, uint32_t&, uint32_t&, kzprj::CPrjConfig*), uint32_t start, uint32_t end,
                 kzprj::CPrjConfig* c) {
  if (!c) return true;
  int counter = 0;
  uint32_t s = 0, e = 0;
  bool any = false;
  while (next(counter, s, e, c)) {
    any = true;
    // The first area that holds start decides. With areas 0x000-0x0FF and 0x100-0x1FF, a range
    // from 0x080 to 0x180 fails although both its ends are internal.
    if (start >= s && start <= e) return end >= s && end <= e;
  }
  return !any;
}

// A handler of the area or section dialog: running out of memory ends the
// dialog (nothing it copied goes into the record), and its caller reports.
template <class F>
void dialog_guard(kzui::Dialog* d, bool& failed, F handler) {
  // Only std::bad_alloc is caught. The flag tells the caller why the modal loop ended with Cancel,
  // since the result alone looks like an ordinary cancel.
  try {
    handler();
  } catch (const std::bad_alloc&) {
    failed = true;
    d->done(kzui::kIdCancel);
  }
}

bool bad_area(const kzopt::LnkAreaRecord& a) { return a.name == kBad || a.start == kBad || a.end == kBad; }

}  // namespace placement
using namespace placement;

LnkPlacementCategory::LnkPlacementCategory() : LnkCategory(5235) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto_label_ = list_ids::make_label(this, tr2("自動配置(&A):", "&Automatic placement:"), 5733);
  auto_ = new QComboBox(this);
  kzui::set_control_id(auto_, 5723);
  auto_->addItem(page_text(8404, "なし", "None"));
  auto_->addItem(page_text(8405, "ﾓｰﾄﾞ1", "Mode 1"));
  auto_->addItem(page_text(8406, "ﾓｰﾄﾞ2", "Mode 2"));
  auto_label_->setBuddy(auto_);
  grid->addWidget(auto_label_, 0, 0);
  grid->addWidget(auto_, 0, 1);
  auto* list_label = list_ids::make_label(this, tr2("ROM/RAM領域ﾘｽﾄ(&L):", "ROM/RAM area &list:"), 5730);
  grid->addWidget(list_label, 1, 0, 1, 2);
  list_ = new QTreeWidget(this);
  kzui::set_control_id(list_, 5728);
  list_->setRootIsDecorated(false);
  // Several rows can be selected at once, so Delete, Up and Down work on a set of rows, while Add
  // and Sections start from the one focused row.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setColumnCount(4);
  list_->setHeaderLabels({page_text(8411, "ROM/RAM領域名", "ROM/RAM area"), page_text(8412, "ｽﾀｰﾄｱﾄﾞﾚｽ", "Start address"),
                          page_text(8410, "ｴﾝﾄﾞｱﾄﾞﾚｽ", "End address"), page_text(8408, "領域属性", "Attribute")});
  list_->header()->setSectionsClickable(false);
  list_label->setBuddy(list_);
  grid->addWidget(list_, 2, 0, 5, 2);
  add_ = list_ids::make_button(this, tr2("追加(&D)...", "A&dd..."), 5721);
  del_ = list_ids::make_button(this, tr2("削除(&E)", "D&elete"), 5719);
  up_ = list_ids::make_button(this, tr2("上へ(&U)", "&Up"), 6272);
  down_ = list_ids::make_button(this, tr2("下へ(&W)", "Do&wn"), 6273);
  sections_ = list_ids::make_button(this, tr2("ｾｸｼｮﾝの設定(&S)...", "&Sections..."), 5720);
  grid->addWidget(add_, 2, 2);
  grid->addWidget(del_, 3, 2);
  grid->addWidget(up_, 4, 2);
  grid->addWidget(down_, 5, 2);
  grid->addWidget(sections_, 7, 0, 1, 2, Qt::AlignLeft);
  reset_ = list_ids::make_button(this, tr2("配置/結合ｵﾌﾟｼｮﾝの初期化(&I)", "&Initialise placement/linkage"), 6239);
  grid->addWidget(reset_, 7, 1, 1, 2, Qt::AlignRight);
  warn_rora_ = new kzui::TriStateCheckBox(
      tr2("内蔵ROM/RAM領域外のROM/RAM領域指定時に警告を出力(&R)", "Warn of ROM/RAM areas outside the internal &ROM/RAM"), this);
  kzui::set_control_id(warn_rora_, 6236);
  warn_locate_ = new kzui::TriStateCheckBox(
      tr2("ROM/RAM領域外へのｾｸｼｮﾝ配置時に警告を出力(&T)", "Warn of sections placed ou&tside the ROM/RAM areas"), this);
  kzui::set_control_id(warn_locate_, 6238);
  grid->addWidget(warn_rora_, 8, 0, 1, 3);
  grid->addWidget(warn_locate_, 9, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  for (QPushButton* b : {add_, del_, up_, down_, sections_, reset_}) b->installEventFilter(this);
  connect(add_, &QPushButton::clicked, this, [this] { Guard([this] { OnAdd(); }); });
  connect(del_, &QPushButton::clicked, this, [this] { Guard([this] { OnDelete(); }); });
  connect(up_, &QPushButton::clicked, this, [this] { Guard([this] { OnMove(-1); }); });
  connect(down_, &QPushButton::clicked, this, [this] { Guard([this] { OnMove(1); }); });
  connect(sections_, &QPushButton::clicked, this, [this] { Guard([this] { OnSections(); }); });
  connect(reset_, &QPushButton::clicked, this, [this] { Guard([this] { OnReset(); }); });
  connect(warn_rora_, &QCheckBox::clicked, this, [this] { Guard([this] { OnWarning(0); }); });
  connect(warn_locate_, &QCheckBox::clicked, this, [this] { Guard([this] { OnWarning(1); }); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // The combo index is the stored mode, 0 to 2. activated does not fire when LoadFromData sets the
  // index, so loading does not count as an edit.
  connect(auto_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (locked()) return;
    PageModified();
    if (LnkData* r = record(); r && i >= 0) {
      r->auto_locate = i;
      r->MarkChange(LnkData::kGroupLayout, 0x1);
    }
    Guard([this] {
      Commit();
      DataChanged();
    });
  });
  UpdateButtons();
}

// The row must already exist in the tree, as topLevelItem gives null for any other.
void LnkPlacementCategory::FillRow(int row, const kzopt::LnkAreaRecord& a) {
  QTreeWidgetItem* it = list_->topLevelItem(row);
  it->setText(0, shown(a.name));
  it->setText(1, shown(a.start));
  it->setText(2, shown(a.end));
  it->setText(3, a.is_rom ? rom_text() : ram_text());
}

// The list anew from the record, the rows of the given indices selected.
void LnkPlacementCategory::Reload() {
  // Clearing the tree drops the selection with it. OnAdd and OnMove select their rows again
  // afterwards; LoadFromData leaves none selected.
  list_->clear();
  if (LnkData* r = record())
    for (size_t i = 0; i < r->areas.size(); ++i) {
      auto* item = new QTreeWidgetItem(list_);
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      // Row i always shows r->areas[i]. The handlers depend on this when they use row numbers as
      // indices into the areas.
      FillRow(static_cast<int>(i), r->areas[i]);
    }
}

void LnkPlacementCategory::LoadFromData() {
  LnkData* r = record();
  if (locked() || !r) return;
  const bool automatic = r->flag[3] != 0;
  auto_->setVisible(automatic), auto_label_->setVisible(automatic);
  // A stored mode outside 0 to 2 leaves the combo empty instead of showing a wrong mode.
  if (automatic) auto_->setCurrentIndex(r->auto_locate >= 0 && r->auto_locate < 3 ? r->auto_locate : -1);
  // 1 is checked, 0 unchecked and anything else the middle state. A warning that is not present is
  // hidden and its box left untouched.
  auto tri = [](QCheckBox* b, bool present, uint8_t v) {
    b->setVisible(present);
    if (present) b->setCheckState(v == 1 ? Qt::Checked : v == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
  };
  tri(warn_rora_, r->flag[28] != 0, r->check_rora);
  tri(warn_locate_, r->flag[27] != 0, r->check_locate);
  const bool both = r->flag[27] && r->flag[28];
  reset_->setVisible(both);
  kzprj::CPrjConfig* c = page() ? page()->config() : nullptr;
  bool areas = false;
  if (c) {
    // One successful call from counter 0 is enough to know that the chip has such an area. The
    // counter goes back to 0 before the ROM query, since the RAM query may have moved it.
    int n = 0;
    uint32_t s, e;
    areas = kzprj::GetInternalRamArea(n, s, e, c) != 0;
    n = 0;
    areas = areas || kzprj::GetInternalRomArea(n, s, e, c) != 0;
  }
  // The reset needs both warnings and at least one internal RAM or ROM area, because it rebuilds
  // the list from those areas.
  reset_->setEnabled(both && areas);
  Reload();
  UpdateButtons();
}

// The current item keeps the focus even after it has been deselected, so both conditions are
// tested. The row doubles as the index into the record's areas, and -1 means none.
int LnkPlacementCategory::FocusedSelectedRow() const {
  QTreeWidgetItem* it = list_->currentItem();
  return it && it->isSelected() ? list_->indexOfTopLevelItem(it) : -1;
}

void LnkPlacementCategory::UpdateButtons() {
  std::vector<int> rows;
  // The rows are collected from the top, so front() is the uppermost selected row and back() the
  // lowest. With rows 0 and 2 of four selected, Up is greyed and Down is available.
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  const int n = list_->topLevelItemCount();
  del_->setEnabled(!rows.empty());
  up_->setEnabled(!rows.empty() && rows.front() != 0);
  down_->setEnabled(!rows.empty() && rows.back() != n - 1);
}

// Unlike the checks of the typed fields, this one shows its message itself and opens the placement
// category before it returns the list. It stops at the first bad area.
QWidget* LnkPlacementCategory::GetInvalidControl() {
  LnkData* r = record();
  if (locked() || page_loading() || !r) return nullptr;
  for (const auto& a : r->areas)
    if (bad_area(a)) {
      page_message(8171, "E4633W: ROM/RAM領域ﾘｽﾄに不正な設定があります。正しい設定に変更してください。",
                   "E4633W: The ROM/RAM area list holds an invalid setting. Change it to a correct one.", "",
                   kzprj::kMbOk);
      if (CManGuiTolOptLnk* p = page()) p->ShowCategoryByTitle(page_text(8430, "配置/結合", "Placement/Linkage"));
      return list_;
    }
  return nullptr;
}

// i is 0 for the area warning (bit 0x10) and 1 for the section warning (bit 0x8). A click stores 1
// or 0 only, so the middle state does not survive it.
void LnkPlacementCategory::OnWarning(int i) {
  QCheckBox* b = i == 0 ? warn_rora_ : warn_locate_;
  if (locked()) return;
  PageModified();
  if (LnkData* r = record()) {
    (i == 0 ? r->check_rora : r->check_locate) = b->checkState() == Qt::Checked ? 1 : 0;
    r->MarkChange(LnkData::kGroupLayout, i == 0 ? 0x10 : 0x8);
  }
  Commit();
  DataChanged();
}

// Adds an area or, if the user agrees, changes the listed one of the same name. The focused row
// serves only as a template for the dialog's fields; which area gets changed depends on the name
// entered.
void LnkPlacementCategory::OnAdd() {
  if (locked()) return;
  LnkData* r = record();
  const int from = FocusedSelectedRow();
  const kzopt::LnkAreaRecord* template_area =
      r && from >= 0 && from < static_cast<int>(r->areas.size()) ? &r->areas[static_cast<size_t>(from)] : nullptr;
  // The constructor copies the template, so the dialog keeps no pointer into the areas.
  LnkAreaDialog d(this, template_area);
  d.check_internal = r && r->check_rora != 0;
  d.config = page() ? page()->config() : nullptr;
  const int result = d.do_modal();
  // Thrown again here so that it reaches the Guard around this handler, as running out of memory
  // in the handler itself would.
  if (d.out_of_memory) throw std::bad_alloc();
  if (result != kzui::kIdOk) return;
  // Compared by exact name. If several areas share the name, the last one is taken.
  int at = -1;
  if (r)
    for (size_t i = 0; i < r->areas.size(); ++i)
      if (r->areas[i].name == d.name) at = static_cast<int>(i);
  if (at >= 0 && page_message(8174, "E4636W: 同名の領域名がすでに登録されています。内容を変更しますか？",
                              "E4636W: An area of that name is listed already. Change its contents?", "",
                              kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  if (r) {
    if (at < 0) {
      // A new area starts without addresses and sections, and the lines below fill in the
      // addresses. A listed area keeps the sections it already has.
      r->areas.push_back({d.name, {}, {}, 0, {}});
      at = static_cast<int>(r->areas.size()) - 1;
    }
    kzopt::LnkAreaRecord& a = r->areas[static_cast<size_t>(at)];
    a.start = d.start;
    a.end = d.end;
    a.is_rom = d.attribute == stored(ram_text()) ? 0 : 1;
    r->MarkChange(LnkData::kGroupLayout, 0x2);
    Commit();
  }
  Reload();
  // Reload has dropped the selection, so the area just set becomes the only selected row and the
  // current one. FocusedSelectedRow then finds it for the next Add or Sections.
  if (at >= 0 && at < list_->topLevelItemCount()) {
    list_->clearSelection();
    list_->setCurrentItem(list_->topLevelItem(at));
    list_->topLevelItem(at)->setSelected(true);
  }
  PageModified();
  DataChanged();
  UpdateButtons();
}

void LnkPlacementCategory::OnDelete() {
  if (locked()) return;
  std::vector<int> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  if (rows.empty()) return;
  LnkData* r = record();
  // From the bottom up, so that removing one row does not shift the rows still to be removed.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (r && *it < static_cast<int>(r->areas.size())) {
      // The sections go with their area, so the section bit is marked as well, and this must be
      // tested before the erase.
      if (!r->areas[static_cast<size_t>(*it)].sections.empty()) r->MarkChange(LnkData::kGroupLayout, 0x4);
      r->areas.erase(r->areas.begin() + *it);
      r->MarkChange(LnkData::kGroupLayout, 0x2);
    }
    // takeTopLevelItem hands the item over to the caller, who has to delete it.
    delete list_->takeTopLevelItem(*it);
  }
  Commit();
  const int n = list_->topLevelItemCount();
  // After a single deletion the next area moves up into its row and is selected, or the new last
  // one if the end was deleted. Deleting several rows leaves no selection.
  if (rows.size() == 1 && n > 0) {
    QTreeWidgetItem* next = list_->topLevelItem(std::min(rows.front(), n - 1));
    list_->setCurrentItem(next);
    next->setSelected(true);
  }
  PageModified();
  DataChanged();
  UpdateButtons();
}

void LnkPlacementCategory::OnMove(int step) {
  if (locked()) return;
  std::vector<int> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  if (rows.empty()) return;
  const int n = list_->topLevelItemCount();
  // The whole selection moves or nothing does. If the foremost row is already at the edge, the
  // others do not close up to it.
  if ((step < 0 && rows.front() == 0) || (step > 0 && rows.back() == n - 1)) return;
  LnkData* r = record();
  // Moving down starts with the lowest row. For rows 1 and 2, row 2 goes to 3 and then row 1 to 2;
  // in the other order the area from row 1 would be carried on to row 3.
  if (step > 0) std::reverse(rows.begin(), rows.end());
  for (int row : rows) {
    const int to = row + step;
    if (r && to >= 0 && to < static_cast<int>(r->areas.size())) {
      std::swap(r->areas[static_cast<size_t>(row)], r->areas[static_cast<size_t>(to)]);
      r->MarkChange(LnkData::kGroupLayout, 0x2);
      // Areas take their sections along, so moving one that has any also changes the order of the
      // section settings.
      if (!r->areas[static_cast<size_t>(to)].sections.empty()) r->MarkChange(LnkData::kGroupLayout, 0x4);
    }
  }
  Commit();
  Reload();
  // The same areas are selected again at their new rows, so Up or Down can be pressed repeatedly.
  for (int row : rows) list_->topLevelItem(row + step)->setSelected(true);
  PageModified();
  DataChanged();
  UpdateButtons();
}

void LnkPlacementCategory::OnSections() {
  if (locked()) return;
  // The dialog works on the record itself, but only its Accept writes there. The focused area
  // becomes the one it shows first.
  LnkSectionDialog d(this, record(), FocusedSelectedRow());
  const int result = d.do_modal();
  if (d.out_of_memory) throw std::bad_alloc();
  if (result != kzui::kIdOk) return;
  if (LnkData* r = record()) r->MarkChange(LnkData::kGroupLayout, 0x4);
  Commit();
  PageModified();
  DataChanged();
}

// Replaces the whole placement setting after a question. Warnings and automatic placement are
// touched only where their flags are set, while the area list and the sections are emptied in
// every case.
void LnkPlacementCategory::OnReset() {
  if (locked()) return;
  if (page_message(8304, "I0100W: 配置/結合に関するｵﾌﾟｼｮﾝを初期化します。よろしいですか？",
                   "I0100W: The placement and linkage options are initialised. Continue?", "",
                   kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  LnkData* r = record();
  if (!r) return;
  kzprj::CPrjConfig* c = page() ? page()->config() : nullptr;
  if (r->flag[3]) {
    r->auto_locate = 2;
    r->MarkChange(LnkData::kGroupLayout, 0x1);
  }
  if (r->flag[28]) {
    std::string t;
    uint32_t v = 0;
    // The area warning is switched on only if the chip information gives a text that reads as
    // hexadecimal and is not FF. A missing or unreadable text switches it off.
    r->check_rora = kzprj::GetChipInfoText(14, t, c) && kzopt::TextToValue(v, t, 16) && v != 0xFF ? 1 : 0;
    r->MarkChange(LnkData::kGroupLayout, 0x10);
  }
  if (r->flag[27]) {
    r->check_locate = 1;
    r->MarkChange(LnkData::kGroupLayout, 0x8);
  }
  // This also drops the sections held by the areas. Those placed by address are a separate list,
  // cleared further down.
  r->areas.clear();
  const int bits = family_bits();
  // Appends one area for each internal range that next reports. Without a configuration nothing is
  // added and the list stays empty.
  auto take = [&](int (*next)(int&, uint32_t&, uint32_t&, kzprj::CPrjConfig*), const char* head, uint8_t rom) {
    int counter = 0;
    uint32_t s = 0, e = 0;
    while (c && next(counter, s, e, c)) {
      char name[24];
      // The number is the counter as it stands after the call, with at least two digits: a counter
      // of 1 gives _INRAM01.
      std::snprintf(name, sizeof name, "%s%02d", head, counter);
      r->areas.push_back({name, hex_digits(s, bits), hex_digits(e, bits), rom, {}});
    }
  };
  // RAM areas come before ROM areas in the new list. The last argument is the is_rom value of each
  // area.
  take(kzprj::GetInternalRamArea, "_INRAM", 0);
  take(kzprj::GetInternalRomArea, "_INROM", 1);
  r->MarkChange(LnkData::kGroupLayout, 0x2);
  r->sections.clear();
  r->MarkChange(LnkData::kGroupLayout, 0x4);
  // Shows the new values in the controls and rebuilds the list, since the record was changed
  // behind them.
  LoadFromData();
  PageModified();
  Commit();
  DataChanged();
}

// Dialog 5296.

LnkAreaDialog::LnkAreaDialog(QWidget* parent, const kzopt::LnkAreaRecord* from, int address_bits)
    : kzui::Dialog(parent), bits_(address_bits > 0 ? address_bits : family_bits()), highest_(highest_of(bits_)) {
  // Keeps its own copy. has_from_ tells an empty template from none, in which case the fields
  // start blank with the attribute RAM.
  if (from) from_ = *from, has_from_ = true;
}

void LnkAreaDialog::build() {
  kzui::set_control_id(this, 5296);
  setWindowTitle(tr2("ROM/RAM領域ﾘｽﾄの指定", "ROM/RAM Area"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(list_ids::make_label(this, tr2("ROM/RAM領域名(&N):", "Area &name:"), 6177), 0, 0);
  name_ = new QLineEdit(this);
  name_->setMaxLength(4096);
  kzui::set_control_id(name_, 6173);
  grid->addWidget(name_, 0, 1, 1, 3);
  grid->addWidget(list_ids::make_label(this, tr2("領域属性(&T):", "Attribu&te:"), 6178), 1, 0);
  attr_ = new QComboBox(this);
  kzui::set_control_id(attr_, 6174);
  grid->addWidget(attr_, 1, 1);
  grid->addWidget(list_ids::make_label(this, tr2("ｽﾀｰﾄｱﾄﾞﾚｽ(&S):", "&Start address:"), 6179), 2, 0);
  start_ = new QLineEdit(this);
  start_->setMaxLength(255);
  kzui::set_control_id(start_, 6175);
  grid->addWidget(start_, 2, 1);
  grid->addWidget(list_ids::make_label(this, tr2("ｴﾝﾄﾞｱﾄﾞﾚｽ(&E):", "&End address:"), 6180), 2, 2);
  end_ = new QLineEdit(this);
  end_->setMaxLength(255);
  kzui::set_control_id(end_, 6176);
  grid->addWidget(end_, 2, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_button()->setText(QStringLiteral("OK"));
  cancel_button()->setText(tr2("ｷｬﾝｾﾙ", "Cancel"));
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  grid->addLayout(buttons, 3, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
}

bool LnkAreaDialog::on_init_dialog() {
  // RAM is index 0 and ROM index 1. Accept and the template code below rely on these positions.
  attr_->addItem(ram_text());
  attr_->addItem(rom_text());
  attr_->setCurrentIndex(0);
  if (has_from_) {
    std::string s, e;
    // A stored address that cannot be formatted appears as "*****". Accept tries to read the
    // fields again, so the user has to replace it.
    start_->setText(kzopt::FormatOptionValue(from_.start, s, 16, 16) ? shown(s) : QString::fromLatin1(kBad));
    end_->setText(kzopt::FormatOptionValue(from_.end, e, 16, 16) ? shown(e) : QString::fromLatin1(kBad));
    // The family's digits: FormatOptionValue keeps those of the tools' width.
    for (QLineEdit* f : {start_, end_}) {
      uint32_t v = 0;
      // The marker is left alone; a readable address is padded to the family's width, so 0x1000 at
      // 24 bits shows as H'001000.
      if (f->text() != QLatin1String(kBad) && kzopt::TextToValue(v, stored(f->text()), 16))
        f->setText(QStringLiteral("H'") + QString::fromStdString(hex_digits(v, bits_)));
    }
    attr_->setCurrentIndex(from_.is_rom ? 1 : 0);
    name_->setText(shown(from_.name));
    for (QLineEdit* f : {name_, start_, end_}) list_ids::caret_to_end(f);
  }
  return kzui::Dialog::on_init_dialog();
}

// The checks run inside dialog_guard, so running out of memory closes the dialog as cancelled
// instead of leaving the event loop.
void LnkAreaDialog::on_ok() {
  dialog_guard(this, out_of_memory, [this] { Accept(); });
}

// Checks the name, then both addresses, and stops at the first failure with the focus on the field
// at fault. The dialog closes only when all checks pass or the user confirms an area beyond the
// internal ranges.
void LnkAreaDialog::Accept() {
  const QString n = name_->text().trimmed();
  if (n.isEmpty()) {
    page_message(8163, "E4625W: ROM/RAM領域名を指定して下さい。", "E4625W: Specify the ROM/RAM area name.", "", kzprj::kMbOk);
    return select_all(name_);
  }
  if (const int bad = FindBadSymbolChar(n); bad >= 0) {
    page_message(8143, "E4605W: 指定できない文字が含まれています。",
                 "E4605W: The text holds characters that cannot be specified.", "", kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->setSelection(bad, 1);
    return;
  }
  // Set before the addresses are checked, so name and attribute mean something only once the
  // dialog has returned OK. OnAdd reads them only then.
  name = stored(n);
  attribute = stored(attr_->currentIndex() == 0 ? ram_text() : rom_text());
  const std::string s = stored(start_->text().trimmed()), e = stored(end_->text().trimmed());
  if (s.empty()) {
    page_message(8158, "E4620W: ｽﾀｰﾄｱﾄﾞﾚｽを指定して下さい。", "E4620W: Specify the start address.", "", kzprj::kMbOk);
    return select_all(start_);
  }
  if (e.empty()) {
    page_message(8159, "E4621W: ｴﾝﾄﾞｱﾄﾞﾚｽを指定して下さい。", "E4621W: Specify the end address.", "", kzprj::kMbOk);
    return select_all(end_);
  }
  uint32_t sv = 0, ev = 0;
  if (!kzopt::TextToValue(sv, s, 16)) {
    page_message(8161, "E4623W: 正しいｽﾀｰﾄｱﾄﾞﾚｽを指定して下さい。", "E4623W: Specify a correct start address.", "",
                 kzprj::kMbOk);
    return select_all(start_);
  }
  if (!kzopt::TextToValue(ev, e, 16)) {
    page_message(8162, "E4624W: 正しいｴﾝﾄﾞｱﾄﾞﾚｽを指定して下さい。", "E4624W: Specify a correct end address.", "",
                 kzprj::kMbOk);
    return select_all(end_);
  }
  // The limit follows from the address width: at 24 bits, 0x1000000 is refused and 0xFFFFFF
  // accepted.
  if (sv > highest_) {
    show_text(8132, highest_message(highest_), kzprj::kMbOk);
    return select_all(start_);
  }
  if (ev > highest_) {
    show_text(8132, highest_message(highest_), kzprj::kMbOk);
    return select_all(end_);
  }
  // Equal addresses pass and describe an area of a single address.
  if (sv > ev) {
    page_message(8160, "E4622W: ｽﾀｰﾄｱﾄﾞﾚｽがｴﾝﾄﾞｱﾄﾞﾚｽより大きいです。",
                 "E4622W: The start address is larger than the end address.", "", kzprj::kMbOk);
    return select_all(start_);
  }
  // Asked only when the caller has switched on check_internal. The chosen attribute decides
  // whether the RAM or the ROM ranges are searched, and answering Yes registers the area all the
  // same.
  if (check_internal) {
    const bool inside = in_internal(attr_->currentIndex() == 0 ? kzprj::GetInternalRamArea : kzprj::GetInternalRomArea,
                                    sv, ev, config);
    if (!inside && page_message(8180, "E4642W: 内蔵ROM/RAMのｱﾄﾞﾚｽ範囲外の領域を登録しようとしています。登録しますか？",
                                "E4642W: The area lies beyond the internal ROM/RAM address range. Register it?", "",
                                kzprj::kMbYesNo) != kzprj::kIdYes)
      return;
  }
  // The results carry plain padded digits without a prefix: H'1000 comes out as 001000 at 24 bits.
  start = hex_digits(sv, bits_);
  end = hex_digits(ev, bits_);
  end_dialog(kzui::kIdOk);
}

// Dialog 5238.

LnkSectionDialog::LnkSectionDialog(QWidget* parent, LnkData* record, int selected, int address_bits)
    : kzui::Dialog(parent),
      record_(record),
      selected_(selected),
      bits_(address_bits > 0 ? address_bits : family_bits()),
      highest_(highest_of(bits_)) {}

void LnkSectionDialog::build() {
  kzui::set_control_id(this, 5238);
  setWindowTitle(tr2("ｾｸｼｮﾝの設定", "Section Settings"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(list_ids::make_label(this, tr2("ROM/RAM領域名(&R):", "&ROM/RAM area:"), 5755), 0, 0);
  area_ = new QComboBox(this);
  kzui::set_control_id(area_, 5748);
  grid->addWidget(area_, 0, 1, 1, 2);
  grid->addWidget(list_ids::make_label(this, tr2("ｾｸｼｮﾝ名(&N):", "Section &name:"), 5757), 1, 0);
  name_ = new QLineEdit(this);
  name_->setMaxLength(4096);
  kzui::set_control_id(name_, 5750);
  grid->addWidget(name_, 1, 1, 1, 2);
  address_label_ = list_ids::make_label(this, tr2("ｱﾄﾞﾚｽ(&A):", "&Address:"), 5752);
  grid->addWidget(address_label_, 2, 0);
  address_ = new QLineEdit(this);
  address_->setMaxLength(255);
  kzui::set_control_id(address_, 5749);
  grid->addWidget(address_, 2, 1, 1, 2);
  kind_label_ = list_ids::make_label(this, tr2("内容種別(&K):", "Content &kind:"), 5754);
  kind_ = new QComboBox(this);
  kzui::set_control_id(kind_, 5747);
  grid->addWidget(kind_label_, 3, 0);
  grid->addWidget(kind_, 3, 1);
  align_label_ = list_ids::make_label(this, tr2("ｱﾗｲﾝﾒﾝﾄ(&G):", "Ali&gnment:"), 5753);
  align_ = new QComboBox(this);
  kzui::set_control_id(align_, 5746);
  grid->addWidget(align_label_, 4, 0);
  grid->addWidget(align_, 4, 1);
  set_ = list_ids::make_button(this, tr2("設定(&S)", "&Set"), 5744);
  grid->addWidget(set_, 4, 2, Qt::AlignRight);
  grid->addWidget(list_ids::make_label(this, tr2("ｾｸｼｮﾝ名ﾘｽﾄ(&L):", "Section &list:"), 5756), 5, 0, 1, 3);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, 5751);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(list_, 6, 0, 4, 2);
  del_ = list_ids::make_button(this, tr2("削除(&D)", "&Delete"), 5742);
  up_ = list_ids::make_button(this, tr2("上へ(&U)", "&Up"), 5745);
  down_ = list_ids::make_button(this, tr2("下へ(&W)", "Do&wn"), 5743);
  grid->addWidget(del_, 6, 2);
  grid->addWidget(up_, 7, 2);
  grid->addWidget(down_, 8, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_button()->setText(QStringLiteral("OK"));
  cancel_button()->setText(tr2("ｷｬﾝｾﾙ", "Cancel"));
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  grid->addLayout(buttons, 10, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(9, 1);
  // eventFilter watches these four fields to make Set the default button and to catch Return.
  for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(address_), static_cast<QWidget*>(kind_),
                     static_cast<QWidget*>(align_)})
    w->installEventFilter(this);
  // Otherwise a focused push button in a dialog would make itself the default, against the choice
  // made in eventFilter.
  for (QPushButton* b : {set_, del_, up_, down_}) b->setAutoDefault(false);
  connect(set_, &QPushButton::clicked, this, [this] { dialog_guard(this, out_of_memory, [this] { OnSet(); }); });
  connect(del_, &QPushButton::clicked, this, [this] { dialog_guard(this, out_of_memory, [this] { OnDelete(); }); });
  connect(up_, &QPushButton::clicked, this, [this] { dialog_guard(this, out_of_memory, [this] { OnMove(-1); }); });
  connect(down_, &QPushButton::clicked, this, [this] { dialog_guard(this, out_of_memory, [this] { OnMove(1); }); });
  // Every handler ends the dialog when it runs out of memory, as the
  // buttons do (none lets the failure leave the event loop).
  connect(area_, qOverload<int>(&QComboBox::activated), this, [this] {
    dialog_guard(this, out_of_memory, [this] {
      // ShowRow comes before UpdateButtons on purpose: on leaving "By address" the address field
      // is still enabled at that moment, so ShowRow empties it before it is greyed.
      FillList();
      ShowRow();
      UpdateButtons();
    });
  });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    dialog_guard(this, out_of_memory, [this] {
      ShowRow();
      UpdateButtons();
    });
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { dialog_guard(this, out_of_memory, [this] { UpdateButtons(); }); });
  connect(address_, &QLineEdit::textChanged, this,
          [this] { dialog_guard(this, out_of_memory, [this] { UpdateButtons(); }); });
}

// Builds one entry per area and a last one for the sections placed by address, in the same order
// as the area combo. The combo index can therefore be used directly as an index into entries_.
bool LnkSectionDialog::on_init_dialog() {
  if (record_) {
    kind_->setVisible(record_->flag[7] != 0), kind_label_->setVisible(record_->flag[7] != 0);
    kind_->addItem(page_text(8422, "なし", "None"));
    for (const std::string& k : record_->section_kinds) kind_->addItem(shown(k));
    const bool align = record_->flag[8] != 0;
    align_->setVisible(align), align_label_->setVisible(align);
    // "None" first, so that an untouched combo stores no alignment.
    align_->addItem(page_text(8422, "なし", "None"));
    align_->addItem(page_text(8415, "BYTE", "BYTE"));
    align_->addItem(page_text(8425, "WORD", "WORD"));
    align_->addItem(page_text(8423, "PAGE", "PAGE"));
    for (auto& a : record_->areas) {
      // The entry copies the sections but keeps a pointer to its area for Accept. The record's
      // list of areas must not grow, shrink or be reordered while the dialog is open.
      entries_.push_back({a.name, a.sections, {}, &a});
      area_->addItem(shown(a.name));
    }
    Entry by;
    for (const auto& g : record_->sections)
      for (size_t i = 0; i < g.sections.names.size(); ++i) {
        std::string address;
        // Only the first section of a group carries the address, and the others get an empty one,
        // meaning that they follow on. Accept uses this to find the groups again. A missing or
        // unreadable address becomes "*****".
        if (i == 0) {
          uint32_t v = 0;
          address = g.address != kzopt::CTolOptLnkPageData::kNoAddress && kzopt::TextToValue(v, g.address, 16)
                        ? "0x" + hex_digits(v, bits_)
                        : std::string(kBad);
        }
        by.addresses.push_back(address);
        by.rows.names.push_back(g.sections.names[i]);
        by.rows.kinds.push_back(i < g.sections.kinds.size() ? g.sections.kinds[i] : std::string());
        by.rows.aligns.push_back(i < g.sections.aligns.size() ? g.sections.aligns[i] : std::string());
      }
    // Always the last entry: by_address compares against the last combo item and Accept takes
    // entries_.back().
    entries_.push_back(by);
  } else {
    // Without a record one empty entry is still needed, because chosen falls back to entry 0.
    entries_.push_back({});
  }
  area_->addItem(page_text(8414, "ｱﾄﾞﾚｽで指定", "By address"));
  // selected_ must name an area, not the last item "By address". With three areas, 2 is taken,
  // while -1 or 3 leads to the first item. If there are no areas, that item is "By address"
  // itself.
  area_->setCurrentIndex(selected_ >= 0 && selected_ < area_->count() - 1 ? selected_ : 0);
  name_->clear();
  address_->clear();
  kind_->setCurrentIndex(0);
  align_->setCurrentIndex(0);
  FillList();
  UpdateButtons();
  return kzui::Dialog::on_init_dialog();
}

// Returns a reference to the working copy, so the handlers edit it in place. entries_ must hold at
// least one entry, which on_init_dialog sees to.
LnkSectionDialog::Entry& LnkSectionDialog::chosen() {
  const int i = area_->currentIndex();
  return entries_[static_cast<size_t>(i >= 0 && i < static_cast<int>(entries_.size()) ? i : 0)];
}

bool LnkSectionDialog::by_address() const { return area_->currentIndex() == area_->count() - 1; }

// Joins the parts that are present. Name P without a kind, with alignment WORD and address 0x1000,
// reads P/WORD=H'001000 at 24 bits.
QString LnkSectionDialog::RowText(const Entry& e, size_t i) const {
  std::string t = e.rows.names[i];
  if (!e.rows.kinds[i].empty()) t += "/" + e.rows.kinds[i];
  if (!e.rows.aligns[i].empty()) t += "/" + e.rows.aligns[i];
  QString text = shown(t);
  if (i < e.addresses.size() && !e.addresses[i].empty()) text += QStringLiteral("=") + shown_address(e.addresses[i], bits_);
  return text;
}

void LnkSectionDialog::FillList() {
  // Keeps itemSelectionChanged silent while the list is rebuilt, so ShowRow does not run on a
  // half-filled list. Callers therefore refresh the fields and buttons themselves.
  const QSignalBlocker block(list_);
  list_->clear();
  const Entry& e = chosen();
  for (size_t i = 0; i < e.rows.names.size(); ++i)
    (new QListWidgetItem(RowText(e, i), list_))->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void LnkSectionDialog::ShowRow() {
  const int row = list_->currentRow();
  const Entry& e = chosen();
  auto pick = [](QComboBox* box, const std::string& text) {
    // An empty or unknown text falls back to index 0, which is "None" in both combos.
    const int i = text.empty() ? -1 : box->findText(shown(text), Qt::MatchFixedString);
    box->setCurrentIndex(i > 0 ? i : 0);
  };
  if (row < 0 || row >= static_cast<int>(e.rows.names.size())) {
    name_->clear();
    // A greyed address field keeps its text here; only an enabled one is emptied.
    if (address_->isEnabled()) address_->clear();
    kind_->setCurrentIndex(0);
    align_->setCurrentIndex(0);
    return;
  }
  const size_t i = static_cast<size_t>(row);
  name_->setText(shown(e.rows.names[i]));
  pick(kind_, e.rows.kinds[i]);
  pick(align_, e.rows.aligns[i]);
  if (by_address())
    address_->setText(i < e.addresses.size() && !e.addresses[i].empty() ? shown_address(e.addresses[i], bits_) : QString());
}

// Also ties the address field to the choice "By address". OnSet later takes the enabled state as
// the sign that an address may be given.
void LnkSectionDialog::UpdateButtons() {
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows.push_back(i);
  set_->setEnabled(!name_->text().isEmpty());
  del_->setEnabled(!rows.empty());
  up_->setEnabled(!rows.empty() && rows.front() != 0);
  down_->setEnabled(!rows.empty() && rows.back() != list_->count() - 1);
  const bool by = by_address();
  address_->setEnabled(by), address_label_->setEnabled(by);
}

// Checks the name and address, then looks for the section in the chosen entry and in all the
// others. Only working copies are changed here, so Cancel still drops the result.
void LnkSectionDialog::OnSet() {
  const QString n = name_->text().trimmed();
  if (n.isEmpty()) {
    page_message(8164, "E4626W: ｾｸｼｮﾝ名を指定して下さい。", "E4626W: Specify a section name.", "", kzprj::kMbOk);
    return select_all(name_);
  }
  for (int i = 0; i < n.size(); ++i) {
    const char16_t c = n[i].unicode();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '*';
    // Letters, "_" and "*" may stand anywhere, "@" only at the start and digits only after it.
    // "1AB" is refused at position 0, "A@" at position 1, and the offending character is selected.
    const bool ok = letter || (i == 0 ? c == '@' : (c >= '0' && c <= '9'));
    if (!ok) {
      page_message(8145, "E4607W: 指定できない文字が含まれています。",
                   "E4607W: The text holds characters that cannot be specified.", "", kzprj::kMbOk);
      name_->setFocus(Qt::OtherFocusReason);
      name_->setSelection(i, 1);
      return;
    }
  }
  std::string address;
  if (address_->isEnabled()) {
    const std::string t = stored(address_->text().trimmed());
    // An empty address is accepted and means that the section follows the one before it. That the
    // first row needs one is checked only at OK.
    if (!t.empty()) {
      uint32_t v = 0;
      std::string digits;
      if (!kzopt::TextToValue(v, t, 16)) {
        page_message(8178, "E4640W: 正しいｱﾄﾞﾚｽを指定して下さい。", "E4640W: Specify a correct address.", "", kzprj::kMbOk);
        return select_all(address_);
      }
      if (v > highest_) {
        show_text(8132, highest_message(highest_), kzprj::kMbOk);
        return select_all(address_);
      }
      // Stored with 0x and padded digits, the same form on_init_dialog uses, so H'1000 is kept as
      // 0x001000 at 24 bits.
      address = "0x" + hex_digits(v, bits_);
    }
  }
  const std::string name = stored(n);
  // A combo that is hidden because its option is not present counts as "None", as does index 0.
  const std::string kind = kind_->isVisible() && kind_->currentIndex() > 0 ? stored(kind_->currentText()) : std::string();
  const std::string align =
      align_->isVisible() && align_->currentIndex() > 0 ? stored(align_->currentText()) : std::string();
  // Name and kind identify a section: P with kind K is looked up as "P/K", and without a kind as
  // "P". The chosen alignment is not part of this key.
  const std::string key = kind.empty() ? name : name + "/" + kind;
  auto same = [&](const Entry& e, size_t i) {
    return LnkData::IsSameSection(key, kzopt::SectionGroup{e.rows.names[i], e.rows.kinds[i], e.rows.aligns[i]});
  };
  Entry& mine = chosen();
  int replace = -1;
  for (size_t i = 0; i < mine.rows.names.size() && replace < 0; ++i)
    if (same(mine, i)) replace = static_cast<int>(i);
  // The question comes before the search in the other entries. Answering No leaves with the typed
  // fields unchanged.
  if (replace >= 0 && page_message(8174, "E4636W: 同名のｾｸｼｮﾝ名がすでに登録されています。内容を変更しますか？",
                                   "E4636W: A section of that name is listed already. Change it?", "",
                                   kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  // A section may be placed only once, so a match in any other area, or among those placed by
  // address, refuses it.
  for (const Entry& other : entries_) {
    if (&other == &mine) continue;
    for (size_t i = 0; i < other.rows.names.size(); ++i)
      if (same(other, i)) {
        page_message(8177, "E4639W: このｾｸｼｮﾝ名は別のROM/RAM領域に設定されています。",
                     "E4639W: This section name is set in another ROM/RAM area.", "", kzprj::kMbOk);
        return select_all(name_);
      }
  }
  const bool by = by_address();
  size_t at;
  if (replace < 0) {
    mine.rows.names.push_back(name);
    mine.rows.kinds.push_back(kind);
    mine.rows.aligns.push_back(align);
    // Only the entry by address keeps addresses. There the list must stay as long as the names,
    // even where an address is empty, as the four lists share one index.
    if (by) mine.addresses.push_back(address);
    at = mine.rows.names.size() - 1;
  } else {
    at = static_cast<size_t>(replace);
    mine.rows.names[at] = name;
    mine.rows.kinds[at] = kind;
    mine.rows.aligns[at] = align;
    if (by) mine.addresses[at] = address;
  }
  FillList();
  // Drops any other selection, so the section just set ends as the single selected row.
  list_->clearSelection();
  list_->setCurrentRow(static_cast<int>(at));
  ShowRow();
  name_->setFocus(Qt::OtherFocusReason);
  UpdateButtons();
}

void LnkSectionDialog::OnDelete() {
  Entry& e = chosen();
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows.push_back(i);
  // From the last row to the first, so the remaining indices stay valid. Names, kinds, alignments
  // and addresses must lose the same row, or the lists would drift apart.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const auto at = static_cast<std::ptrdiff_t>(*it);
    e.rows.names.erase(e.rows.names.begin() + at);
    e.rows.kinds.erase(e.rows.kinds.begin() + at);
    e.rows.aligns.erase(e.rows.aligns.begin() + at);
    // The entries of areas have no addresses, hence the test.
    if (static_cast<size_t>(*it) < e.addresses.size()) e.addresses.erase(e.addresses.begin() + at);
  }
  FillList();
  const int n = list_->count();
  // After a single deletion the row that moved up is selected, or the new last one. After several,
  // no row is current and ShowRow empties the fields.
  if (rows.size() == 1 && n > 0) list_->setCurrentRow(std::min(rows.front(), n - 1));
  ShowRow();
  name_->setFocus(Qt::OtherFocusReason);
  UpdateButtons();
}

void LnkSectionDialog::OnMove(int step) {
  Entry& e = chosen();
  std::vector<int> rows;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) rows.push_back(i);
  if (rows.empty()) return;
  // As in the area list, a selection touching the edge does not move at all.
  if ((step < 0 && rows.front() == 0) || (step > 0 && rows.back() == list_->count() - 1)) return;
  QPushButton* from = step < 0 ? up_ : down_;
  // Read before the move, since UpdateButtons may grey the button and it would then lose the
  // focus.
  const bool had_focus = QApplication::focusWidget() == from;
  // Going down, the lowest row has to move first; otherwise one section would be carried along by
  // each following swap.
  if (step > 0) std::reverse(rows.begin(), rows.end());
  for (int row : rows) {
    const auto a = static_cast<size_t>(row), b = static_cast<size_t>(row + step);
    std::swap(e.rows.names[a], e.rows.names[b]);
    std::swap(e.rows.kinds[a], e.rows.kinds[b]);
    std::swap(e.rows.aligns[a], e.rows.aligns[b]);
    // The address travels with its section, so moving sections by address can change which group
    // the rows without an address belong to.
    if (b < e.addresses.size()) std::swap(e.addresses[a], e.addresses[b]);
  }
  FillList();
  for (int row : rows) list_->item(row + step)->setSelected(true);
  // Select adds to the selection instead of replacing it, so all the moved rows stay selected.
  // After a move down, front() is the lowest of them because the list was reversed.
  list_->setCurrentRow(rows.front() + step, QItemSelectionModel::Select);
  UpdateButtons();
  const bool at_end = step < 0 ? !up_->isEnabled() : !down_->isEnabled();
  QPushButton* other = step < 0 ? down_ : up_;
  // When the selection has reached the edge, the button just used is greyed. Focus and default go
  // to the opposite button, so the keyboard keeps working and Return does not fall to OK.
  if (at_end && had_focus) {
    other->setFocus(Qt::OtherFocusReason);
    ok_button()->setDefault(false);
    from->setDefault(false);
    other->setDefault(true);
  }
}

bool LnkSectionDialog::eventFilter(QObject* watched, QEvent* event) {
  // While a field of the row has the focus, Set is the default button.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool in = event->type() == QEvent::FocusIn;
    set_->setDefault(in);
    ok_button()->setDefault(!in);
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return in one of the fields enters the section instead of closing the dialog. The key is
    // swallowed even when Set is greyed, so it does not reach OK.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (set_->isEnabled()) set_->click();
      return true;
    }
  }
  return kzui::Dialog::eventFilter(watched, event);
}

void LnkSectionDialog::on_ok() {
  dialog_guard(this, out_of_memory, [this] { Accept(); });
}

// Writes all entries back in one go after a single check. Until the check passes nothing in the
// record has changed.
void LnkSectionDialog::Accept() {
  Entry& by = entries_.back();
  if (!by.rows.names.empty() && (by.addresses.empty() || by.addresses.front().empty())) {
    page_message(8176, "E4638W: 先頭のｾｸｼｮﾝ名にはｱﾄﾞﾚｽの指定が必要です。", "E4638W: The first section needs an address.", "",
                 kzprj::kMbOk);
    // Setting the index from code does not emit activated, so the list, the fields and the buttons
    // are refreshed by hand. UpdateButtons has to come before setFocus, because a greyed address
    // field cannot take the focus.
    area_->setCurrentIndex(area_->count() - 1);
    FillList();
    list_->setCurrentRow(0);
    ShowRow();
    UpdateButtons();
    address_->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (record_) {
    record_->sections.clear();
    for (size_t i = 0; i < by.rows.names.size(); ++i) {
      // Each row with an address opens a new group, and rows without one join the group before. A
      // at 0x1000, B without and C at 0x2000 give two groups, A with B and then C. The check above
      // makes sure that the first row opens a group, so back() below exists.
      if (i < by.addresses.size() && !by.addresses[i].empty()) record_->sections.push_back({by.addresses[i], {}});
      kzopt::LnkSectionList& l = record_->sections.back().sections;
      l.names.push_back(by.rows.names[i]);
      l.kinds.push_back(by.rows.kinds[i]);
      l.aligns.push_back(by.rows.aligns[i]);
    }
    // Each copy goes back to the area it was made from.
    for (size_t i = 0; i + 1 < entries_.size(); ++i)
      if (entries_[i].area) entries_[i].area->sections = entries_[i].rows;
  }
  end_dialog(kzui::kIdOk);
}

}  // namespace kztolopt
