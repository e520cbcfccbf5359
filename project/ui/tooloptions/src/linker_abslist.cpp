// The linker's absolute assembly list category 5230: whether the list is
// made, the order of address and symbol, and per source module of the
// project whether its list file (output list 5661) and its ROM/RAM array
// part (5662) are written. The lists edit the record's module states and
// journal the changes, which every selected target replays.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "kzui/helpers.h"
#include "kztolopt/linker.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::tr2;

namespace {

// Journal operations (the record's list-file change flags: 1 add to the
// output list, 2 remove from it, 4 add to the array list, 8 remove).
constexpr uint32_t kAddOutput = 1, kAddArray = 4, kAddBoth = 5, kRemoveArray = 8, kRemoveBoth = 10;

}  // namespace

// Builds the two lists side by side with a pair of buttons under each, then connects the handlers.
// Filling the lists is left to LoadFromData.
LnkAbsListCategory::LnkAbsListCategory() : LnkCategory(5230) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  make_ = new kzui::TriStateCheckBox(tr2("絶対形式ｱｾﾝﾌﾞﾙﾘｽﾄを作成(&A)", "Make the &absolute assembly list"), this);
  kzui::set_control_id(make_, 5658);
  grid->addWidget(make_, 0, 0, 1, 2);
  auto* box = new QGroupBox(tr2("ﾓｼﾞｭｰﾙ", "Modules"), this);
  kzui::set_control_id(box, 5663);
  auto* inner = new QGridLayout(box);
  auto* out_label = list_ids::make_label(box, tr2("出力ﾌｧｲﾙ名ﾘｽﾄ(&N):", "Output file &name list:"), 5665);
  auto* array_label = list_ids::make_label(box, tr2("ROM/RAM ARRAYﾘｽﾄ(&T):", "ROM/RAM ARRAY lis&t:"), 5666);
  output_ = new kzui::CheckList(box);
  kzui::set_control_id(output_, 5661);
  array_ = new kzui::CheckList(box);
  kzui::set_control_id(array_, 5662);
  out_label->setBuddy(output_);
  array_label->setBuddy(array_);
  inner->addWidget(out_label, 0, 0, 1, 2);
  inner->addWidget(array_label, 0, 2, 1, 2);
  inner->addWidget(output_, 1, 0, 1, 2);
  inner->addWidget(array_, 1, 2, 1, 2);
  QPushButton* buttons[4] = {list_ids::make_button(box, tr2("全て選択(&S)", "&Select all"), 5654),
                             list_ids::make_button(box, tr2("全て解除(&C)", "&Clear all"), 5655),
                             list_ids::make_button(box, tr2("全て選択(&E)", "S&elect all"), 5656),
                             list_ids::make_button(box, tr2("全て解除(&R)", "Clea&r all"), 5657)};
  for (int i = 0; i < 4; ++i) {
    inner->addWidget(buttons[i], 2, i);
    buttons[i]->installEventFilter(this);
    // The button index encodes both arguments: 0 and 1 act on the output list, 2 and 3 on the
    // array list, and the even ones select. Button 2 thus calls OnAll(true, true).
    connect(buttons[i], &QPushButton::clicked, this, [this, i] { Guard([this, i] { OnAll(i >= 2, i % 2 == 0); }); });
  }
  grid->addWidget(box, 1, 0, 1, 2);
  order_label_ = list_ids::make_label(this, tr2("ｼﾝﾎﾞﾙ表示順序(&O):", "Symbol &order:"), 5667);
  order_ = new QComboBox(this);
  kzui::set_control_id(order_, 5659);
  order_->addItem(page_text(8398, "ｱﾄﾞﾚｽ、ｼﾝﾎﾞﾙ､の順", "Address, then symbol"));
  order_->addItem(page_text(8399, "ｼﾝﾎﾞﾙ､ｱﾄﾞﾚｽ、の順", "Symbol, then address"));
  order_label_->setBuddy(order_);
  grid->addWidget(order_label_, 2, 0);
  grid->addWidget(order_, 2, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  // These widgets make sense only with a list to make and modules to list; Enable switches them
  // together.
  group_ = {box, out_label, array_label, output_, array_, buttons[0], buttons[1], buttons[2], buttons[3]};
  connect(make_, &QCheckBox::clicked, this, [this] { Guard([this] { OnMake(); }); });
  connect(order_, qOverload<int>(&QComboBox::activated), this, [this](int i) { Guard([this, i] { OnOrder(i); }); });
  output_->on_check_changed = [this](int row, bool on) { OnOutputCheck(row, on); };
  array_->on_check_changed = [this](int row, bool on) { OnArrayCheck(row, on); };
}

// Rebuilds both lists from the record, so earlier rows and the selection are lost.
void LnkAbsListCategory::LoadFromData() {
  LnkData* r = record();
  if (locked() || !r) return;
  // Any value other than 0 and 1 shows as mixed.
  make_->setCheckState(r->list_output == 1 ? Qt::Checked : r->list_output == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
  // The third state is allowed only while loading, so that rows can show 2 for targets that
  // differ. It is switched off again below.
  output_->set_three_state(true);
  array_->set_three_state(true);
  output_->clear();
  array_->clear();
  std::vector<std::pair<std::string, uint16_t>> modules;
  for (const auto& m : r->members())
    if (!m.first.empty()) modules.push_back(m);
  // Taken from all members, including those with an empty name that were left out above.
  has_modules_ = r->members().empty() ? 0 : 1;
  // Both lists sorted alike, so a module has one index in both.
  std::stable_sort(modules.begin(), modules.end(), [](const auto& a, const auto& b) {
    return shown(a.first).compare(shown(b.first), Qt::CaseInsensitive) < 0;
  });
  for (const auto& [name, state] : modules) {
    // A module with this flag gets a row that cannot be changed; OnAll passes over such rows as
    // well.
    const bool fixed = state & LnkData::kNoListFile;
    // The definite flag wins over the mixed one: 1 is checked, 2 mixed and 0 unchecked.
    const int out = state & LnkData::kHasAlsf ? 1 : state & LnkData::kMixedAlsf ? 2 : 0;
    const int arr = state & LnkData::kHasAlrf ? 1 : state & LnkData::kMixedAlrf ? 2 : 0;
    output_->set_check(output_->add_row(shown(name), false, !fixed), out);
    array_->set_check(array_->add_row(shown(name), false, !fixed), arr);
  }
  output_->set_three_state(false);
  array_->set_three_state(false);
  // Both lists have the same number of rows, so one test covers both.
  if (output_->count() > 0) {
    output_->setCurrentRow(0);
    array_->setCurrentRow(0);
  }
  order_->setCurrentIndex(r->na == 0 || r->na == 1 ? r->na : -1);
  Enable();
}

// The symbol order depends only on the make box, the module lists also on there being modules. A
// mixed make box counts as off.
void LnkAbsListCategory::Enable() {
  const bool on = make_->checkState() == Qt::Checked;
  for (QWidget* w : group_) w->setEnabled(on && has_modules_ == 1);
  order_->setEnabled(on), order_label_->setEnabled(on);
}

// Writes the flags only when the record has a member of exactly this name; an unknown name is
// ignored.
void LnkAbsListCategory::SetState(const std::string& name, uint16_t state) {
  LnkData* r = record();
  if (!r) return;
  for (const auto& m : r->members())
    if (m.first == name) return r->SetMemberFlags(name, state);
}

// The common end of each list change. It runs after the flags and the journal entry are written,
// so that the commit includes them.
void LnkAbsListCategory::Done() {
  Commit();
  PageModified();
  DataChanged();
}

void LnkAbsListCategory::OnMake() {
  if (locked()) return;
  PageModified();
  Enable();
  if (LnkData* r = record()) {
    // A click settles the value to 0 or 1, even if the record held a mixed one before.
    r->list_output = make_->checkState() == Qt::Checked ? 1 : 0;
    r->MarkChange(LnkData::kGroupListFiles, 0x1);
  }
  Commit();
  DataChanged();
}

void LnkAbsListCategory::OnOrder(int index) {
  if (locked()) return;
  PageModified();
  // An index below 0 means no entry and leaves the stored order alone.
  if (LnkData* r = record(); r && index >= 0) {
    r->na = index;
    r->MarkChange(LnkData::kGroupListFiles, 0x2);
  }
  Commit();
  DataChanged();
}

// Keeps the rule that a module has an array part only if it has a list file: unchecking the output
// also unchecks the same row of the array list.
void LnkAbsListCategory::OnOutputCheck(int row, bool on) {
  if (locked() || row < 0) return;
  output_->setCurrentRow(row);
  const std::string name = kzprjmod::stored(output_->item(row)->text());
  LnkData* r = record();
  const uint16_t state = r ? r->GetMemberFlags(name) : 0;
  uint32_t op;
  if (!on) {
    array_->set_check(row, 0);
    array_->setCurrentRow(row);
    // 10 is 2 plus 8, one journal entry that takes the module out of both lists, matching the
    // state 0 written next.
    op = kRemoveBoth;
    SetState(name, 0);
  } else {
    op = kAddOutput;
    // 0x0C keeps the two array bits, while a mixed output flag is replaced by the definite one.
    SetState(name, static_cast<uint16_t>((state & 0x0C) | LnkData::kHasAlsf));
  }
  if (r) r->AddListFileChange(name, op);
  Done();
}

// The other half of the rule: checking the array part also checks the output file, while
// unchecking it leaves the output as it was.
void LnkAbsListCategory::OnArrayCheck(int row, bool on) {
  if (locked() || row < 0) return;
  array_->setCurrentRow(row);
  const std::string name = kzprjmod::stored(array_->item(row)->text());
  LnkData* r = record();
  const uint16_t state = r ? r->GetMemberFlags(name) : 0;
  uint32_t op;
  if (on) {
    op = kAddArray;
    // Only if the output was not already checked does the journal need to add both; otherwise the
    // array entry alone is enough.
    if (output_->check(row) != 1) {
      output_->set_check(row, 1);
      output_->setCurrentRow(row);
      op = kAddBoth;
    }
    SetState(name, LnkData::kHasAlsf | LnkData::kHasAlrf);
  } else {
    op = kRemoveArray;
    // Clears just the two array bits: a state of 0x0A becomes 0x02.
    SetState(name, static_cast<uint16_t>(state & ~0x0C));
  }
  if (r) r->AddListFileChange(name, op);
  Done();
}

// Applies one choice to each row that can be changed, with the same dependence between the lists
// as for single clicks. Selecting all arrays also selects all outputs, and clearing all outputs
// also clears the arrays.
void LnkAbsListCategory::OnAll(bool array, bool on) {
  if (locked()) return;
  LnkData* r = record();
  // Only decides which list is walked; the row numbers hold for both.
  kzui::CheckList* list = array ? array_ : output_;
  for (int row = 0; row < list->count(); ++row) {
    if (!list->row_enabled(row)) continue;
    const std::string name = kzprjmod::stored(list->item(row)->text());
    const uint16_t state = r ? r->GetMemberFlags(name) : 0;
    uint32_t op;
    if (!array && on) {
      output_->set_check(row, 1);
      SetState(name, static_cast<uint16_t>((state & 0x0C) | LnkData::kHasAlsf));
      op = kAddOutput;
    } else if (!array) {
      output_->set_check(row, 0);
      array_->set_check(row, 0);
      SetState(name, 0);
      op = kRemoveBoth;
    } else if (on) {
      output_->set_check(row, 1);
      array_->set_check(row, 1);
      SetState(name, LnkData::kHasAlsf | LnkData::kHasAlrf);
      op = kAddBoth;
    } else {
      array_->set_check(row, 0);
      SetState(name, static_cast<uint16_t>(state & 0x03));
      op = kRemoveArray;
    }
    // Each row gets its own journal entry, even if its state was already the wanted one.
    if (r) r->AddListFileChange(name, op);
  }
  // Called once after the loop, so the whole selection goes out in a single commit.
  Done();
}

}  // namespace kztolopt
