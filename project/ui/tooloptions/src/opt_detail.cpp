// The compiler's optimisation detail dialog 5274: the detail switches by
// the optimisation level, the line count of automatic inline expansion and
// the list of functions to expand inline (journalled in the record, put
// back on Cancel).
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzopt/paths.h"
#include "kztolopt/tool_categories.h"
#include "kzui/helpers.h"
#include "check_state.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

// A list of texts (a check list that draws no checks): greyed rows stay
// selectable.
class CManGuiTextListBox : public kzui::CheckList {
 public:
  using kzui::CheckList::CheckList;
  // Inserts at row at and returns that same row. The row must exist before set_row_enabled can
  // grey it, so the insertion comes first. Greying goes through the check list and not through the
  // item flags, which is what keeps a grey row selectable for OnSet and OnDelete.
  int add_text(const QString& text, bool enabled, int at) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    insertItem(at, item);
    set_row_enabled(at, enabled);
    return at;
  }

 protected:
  // Both handlers go straight to QListWidget and skip the check list's own, so a key or a click
  // here only moves the selection and cannot change a row's state.
  void keyPressEvent(QKeyEvent* event) override { QListWidget::keyPressEvent(event); }
  void mousePressEvent(QMouseEvent* event) override { QListWidget::mousePressEvent(event); }
};


namespace {

// One check box of the dialog. The same row drives creation in build, loading in on_init_dialog
// and storing in on_ok, so a new switch needs a table row and an enum entry but no code of its own
// there.
struct Box {
  int id;
  const char* ja;
  const char* en;
  // Index into the record's flag array. A zero flag hides the box, and on_ok then leaves its value
  // untouched.
  int avail;
  // Passed to MarkChange under kGroupOpt when the value changes. The bits missing from this table,
  // 0x200, 0x800, 0x1000 and 0x8000, are used in on_ok for the line count and the combos.
  uint32_t bit;
  uint8_t CplData::* value;
  // The box shows the reverse of the stored value: a ticked box stands for a stored 0, a cleared
  // one for a stored 1.
  bool opposite;
  bool by_level;  // disabled at level 0
};
// Indexes both boxes_ and kBoxesTable, so the entries must keep the order of the table rows. It is
// also the order of the boxes from top to bottom, apart from kXauto, which sits in the group box.
enum { kUnroll, kLib, kEopt, kSched, kInstSched, kGs, kAddsp, kAlias, kXauto, kSwpl, kPred, kBoxes };
const Box kBoxesTable[kBoxes] = {
    {5939, "ﾙｰﾌﾟ展開(&U)", "Loop &unrolling", 21, 0x1, &CplData::unroll, false, true},
    {5940, "標準関数のｲﾝﾗｲﾝ展開または他の関数への置き換え(&L)",
     "Inline expansion of standard &library functions or their replacement", 25, 0x2, &CplData::lib, false, true},
    {5937, "演算の評価方法を変更する最適化(&E)", "Optimisation that changes the &evaluation of operations", 24, 0x4,
     &CplData::eopt, false, true},
    {5938, "ｽｹｼﾞｭｰﾘﾝｸﾞ(&S)", "&Scheduling", 23, 0x8, &CplData::sched_text, false, false},
    {5944, "命令ｽｹｼﾞｭｰﾘﾝｸﾞ(&S)", "Instruction &scheduling", 49, 0x10, &CplData::sched_index, true, true},
    {5941, "ｸﾞﾛｰﾊﾞﾙｽｹｼﾞｭｰﾘﾝｸﾞ(&G)", "&Global scheduling", 45, 0x20, &CplData::gs, false, true},
    {5931, "引数領域を一括して解放する(&R)", "&Release the argument area in one step", 18, 0x40, &CplData::addsp, false,
     false},
    {5936, "ﾎﾟｲﾝﾀ経由のﾃﾞｰﾀの最適化を抑止する(&P)", "Suppress optimisation of data reached through &pointers", 22,
     0x80, &CplData::alias, true, true},
    {5927, "指定行数以下の関数をｲﾝﾗｲﾝ展開する(&N)", "Expand functions of at most the given &number of lines", 19,
     0x100, &CplData::xauto, false, true},
    {5945, "ｿﾌﾄｳｪｱﾊﾟｲﾌﾟﾗｲﾆﾝｸﾞ(&W)", "Soft&ware pipelining", 48, 0x2000, &CplData::swpl, true, true},
    {5946, "条件付き命令を出力する(&C)", "Output &conditional instructions", 47, 0x4000, &CplData::pred, false, true}};


}  // namespace

// Only the pointer is kept. The function list is edited in the caller's record while the dialog is
// open, so the record must outlive the dialog.
CManGuiCplOptDetail::CManGuiCplOptDetail(CplData* record, int level, QWidget* parent)
    : kzui::Dialog(parent), record_(record), level_(level) {
  kzui::set_control_id(this, 5274);
  setWindowTitle(tr2("最適化の詳細設定", "Optimisation Details"));
}

// Creates and connects the controls without any values; on_init_dialog fills them and decides
// which are shown and enabled.
void CManGuiCplOptDetail::build() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  int row = 0;
  for (int i = 0; i < kBoxes; ++i) {
    if (i == kXauto) continue;
    boxes_[i] = new kzui::TriStateCheckBox(tr2(kBoxesTable[i].ja, kBoxesTable[i].en), this);
    kzui::set_control_id(boxes_[i], kBoxesTable[i].id);
    grid->addWidget(boxes_[i], row++, 0, 1, 3);
  }
  static const char* const combo_texts[3][2] = {{"静的ﾃﾞｰﾀの最小ｱﾗｲﾝﾒﾝﾄ(&M):", "&Minimum alignment of static data:"},
                                                {"引数領域(&A):", "&Argument area:"},
                                                {"非例外命令の出力(&X):", "Non-e&xcepting instructions:"}};
  // Each pair holds the id of the combo first and the id of its label second.
  static const int combo_ids[3][2] = {{5932, 5934}, {5933, 5935}, {5943, 5942}};
  for (int i = 0; i < 3; ++i) {
    combo_labels_[i] = new QLabel(tr2(combo_texts[i][0], combo_texts[i][1]), this);
    kzui::set_control_id(combo_labels_[i], combo_ids[i][1]);
    combos_[i] = new QComboBox(this);
    kzui::set_control_id(combos_[i], combo_ids[i][0]);
    combo_labels_[i]->setBuddy(combos_[i]);
    grid->addWidget(combo_labels_[i], row, 0);
    grid->addWidget(combos_[i], row++, 1, 1, 2);
  }
  // The inline expansion group: the line count and the function list.
  auto* group = new QGroupBox(tr2("ｲﾝﾗｲﾝ展開", "Inline expansion"), this);
  kzui::set_control_id(group, 6178);
  group_ = group;
  auto* g = new QGridLayout(group);
  boxes_[kXauto] = new kzui::TriStateCheckBox(tr2(kBoxesTable[kXauto].ja, kBoxesTable[kXauto].en), group);
  kzui::set_control_id(boxes_[kXauto], kBoxesTable[kXauto].id);
  count_ = new QLineEdit(group);
  kzui::set_control_id(count_, 5928);
  count_->setMaximumWidth(80);
  g->addWidget(boxes_[kXauto], 0, 0, 1, 2);
  g->addWidget(count_, 0, 2);
  list_label_ = new QLabel(tr2("ｲﾝﾗｲﾝ展開する関数(&F):", "&Functions to expand inline:"), group);
  kzui::set_control_id(list_label_, 6183);
  g->addWidget(list_label_, 1, 0, 1, 3);
  name_label_ = new QLabel(tr2("関数名(&I):", "Funct&ion name:"), group);
  kzui::set_control_id(name_label_, 6180);
  name_ = new QLineEdit(group);
  kzui::set_control_id(name_, 5929);
  name_label_->setBuddy(name_);
  set_ = new QPushButton(tr2("設定(&T)", "Se&t"), group);
  kzui::set_control_id(set_, 6181);
  del_ = new QPushButton(tr2("削除(&D)", "&Delete"), group);
  kzui::set_control_id(del_, 6182);
  // Without this, either button could become the default as soon as it gets the focus. eventFilter
  // alone decides when Set is the default.
  for (QPushButton* b : {set_, del_}) b->setAutoDefault(false);
  g->addWidget(name_label_, 2, 0);
  g->addWidget(name_, 2, 1);
  g->addWidget(set_, 2, 2);
  list_ = new CManGuiTextListBox(group);
  kzui::set_control_id(list_, 6179);
  list_->setMinimumHeight(90);
  g->addWidget(list_, 3, 0, 1, 2);
  g->addWidget(del_, 3, 2, Qt::AlignTop);
  list_label_->setBuddy(list_);
  top->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  top->addLayout(buttons);
  // The handlers hang on clicked, which Qt sends for a user's click but not for setCheckState.
  // Loading the record, or one handler setting another box, therefore starts no further handler.
  connect(boxes_[kUnroll], &QCheckBox::clicked, this, [this] { OnUnroll(); });
  connect(boxes_[kInstSched], &QCheckBox::clicked, this, [this] { OnScheduling(); });
  connect(boxes_[kLib], &QCheckBox::clicked, this, [this] { OnForced(kLib); });
  connect(boxes_[kEopt], &QCheckBox::clicked, this, [this] { OnForced(kEopt); });
  connect(boxes_[kXauto], &QCheckBox::clicked, this, [this] {
    if (level_ != 0) count_->setEnabled(boxes_[kXauto]->isChecked());
  });
  // The setText in on_init_dialog also sends textChanged, so the flag keeps the loaded text from
  // counting as an edit. on_ok checks the number only after a real edit.
  connect(count_, &QLineEdit::textChanged, this, [this] {
    if (!initialising_) count_edited_ = true;
  });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelect(); });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(set_, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(del_, &QPushButton::clicked, this, [this] { OnDelete(); });
  name_->installEventFilter(this);
}

bool CManGuiCplOptDetail::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  initialising_ = true;
  CplData& r = *record_;
  for (int i = 0; i < kBoxes; ++i) {
    const Box& b = kBoxesTable[i];
    const bool on = r.flag[b.avail] != 0;
    boxes_[i]->setVisible(on);
    const int v = r.*b.value;
    // The reversed boxes are turned round here for display, and on_ok turns them back. A change to
    // one side needs the same change to the other.
    const int shown_v = b.opposite ? opposite_state(v) : v;
    // Values other than 0 and 1 show as partially checked, the state for targets that differ.
    boxes_[i]->setCheckState(shown_v == 1 ? Qt::Checked : shown_v == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
  }
  count_->setVisible(r.flag[19] != 0);
  count_->setText(shown(r.xauto_size));
  const bool functions = r.flag[20] != 0;
  for (QWidget* w : std::initializer_list<QWidget*>{name_, name_label_, list_, set_, del_, list_label_})
    w->setVisible(functions);
  if (functions) {
    // Copied before the sort below, so Cancel also brings back the original order of the record.
    saved_ = r.functions;
    // Sorted, the record's list in the same order.
    std::stable_sort(r.functions.begin(), r.functions.end(), [](const kzopt::FunctionEntry& a, const kzopt::FunctionEntry& b) {
      return shown(a.name).compare(shown(b.name), Qt::CaseInsensitive) < 0;
    });
    // From here on list row i and functions[i] are the same entry. OnSet and OnDelete use the row
    // as an index into the record, so each insertion or removal must be made in both. Entries
    // whose flag is not 1 are shown grey.
    for (size_t i = 0; i < r.functions.size(); ++i)
      list_->add_text(shown(r.functions[i].name), r.functions[i].flag == 1, static_cast<int>(i));
  }
  // The alignment combo: two sizes, else three, else hidden.
  combos_[0]->addItem(QStringLiteral("1 Byte"));
  combos_[0]->addItem(QStringLiteral("4 Byte"));
  // The combo index is the stored value: 0 for 1 byte, 1 for 4 bytes and, where this third entry
  // exists, 2 for 8 bytes.
  if (!r.flag[16] && r.flag[50]) combos_[0]->addItem(QStringLiteral("8 Byte"));
  combos_[1]->addItem(page_text(8579, "静的確保", "Static allocation"));
  combos_[1]->addItem(page_text(8580, "動的確保", "Dynamic allocation"));
  combos_[2]->addItem(page_text(8592, "行わない", "None"));
  combos_[2]->addItem(page_text(8593, "分岐単位", "Per branch"));
  combos_[2]->addItem(page_text(8594, "分岐単位&ループ単位", "Per branch and loop"));
  // on_ok repeats these three conditions to decide which combos it may store; keep the two places
  // alike.
  const bool combo_on[3] = {r.flag[16] || r.flag[50], r.flag[17] != 0, r.flag[46] != 0};
  const int32_t combo_v[3] = {r.align, r.arg, r.ne};
  for (int i = 0; i < 3; ++i) {
    combos_[i]->setVisible(combo_on[i]), combo_labels_[i]->setVisible(combo_on[i]);
    // A value outside the list leaves the combo blank. With two entries and a stored 2 the index
    // becomes -1, which on_ok skips, so the 2 survives unless the user picks something.
    combos_[i]->setCurrentIndex(combo_v[i] >= 0 && combo_v[i] < combos_[i]->count() ? combo_v[i] : -1);
  }
  group_->setVisible(r.flag[19] || r.flag[20]);
  EnableByLevel();
  UpdateButtons();
  initialising_ = false;
  return true;
}

// Sets the enabled states from the stored values once at the start. Later clicks are followed by
// OnUnroll, OnScheduling and the handler of the line count box.
void CManGuiCplOptDetail::EnableByLevel() {
  const CplData& r = *record_;
  const bool zero = level_ == 0;
  for (int i = 0; i < kBoxes; ++i)
    if (kBoxesTable[i].by_level) boxes_[i]->setEnabled(!zero);
  for (QWidget* w : std::initializer_list<QWidget*>{name_, name_label_, list_, list_label_, group_, combos_[2],
                                                    combo_labels_[2], count_})
    w->setEnabled(!zero);
  // Level 0 ends here, as the finer rules below would enable some of the controls again.
  if (zero) {
    set_->setEnabled(false), del_->setEnabled(false);
    return;
  }
  // The group box stays enabled: its check and list are decided one by one.
  if (level_ == 1) boxes_[kUnroll]->setEnabled(false);
  count_->setEnabled(r.xauto == 1);
  boxes_[kSwpl]->setEnabled(r.unroll == 1);
  // The instruction scheduling box is a reversed one, so a stored 0 means it is ticked. This is
  // the same rule as in OnScheduling.
  boxes_[kGs]->setEnabled(r.sched_index == 0);
}

// Software pipelining follows unrolling both ways: ticking turns it on and makes it available,
// clearing turns it off and greys it.
void CManGuiCplOptDetail::OnUnroll() {
  const bool on = boxes_[kUnroll]->isChecked();
  boxes_[kSwpl]->setEnabled(on);
  boxes_[kSwpl]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Global scheduling is cleared in both directions. After instruction scheduling is turned back on,
// the user has to tick it again.
void CManGuiCplOptDetail::OnScheduling() {
  const bool on = boxes_[kInstSched]->isChecked();
  boxes_[kGs]->setEnabled(on);
  boxes_[kGs]->setCheckState(Qt::Unchecked);
}

// At levels 4 and speed priority the two stay on.
void CManGuiCplOptDetail::OnForced(int i) {
  // A click that cleared the box is undone at once. Nothing is forced when the dialog opens, so a
  // stored 0 stays visible until the box is clicked.
  if (level_ == 4 || level_ == 5) boxes_[i]->setCheckState(Qt::Checked);
}

void CManGuiCplOptDetail::OnSelect() {
  const int row = list_->currentRow();
  // A list can have a current row that is not selected, so both are tested.
  const bool selected = row >= 0 && list_->item(row)->isSelected();
  name_->setText(selected ? list_->item(row)->text() : QString());
  if (selected) name_->selectAll();
  // Called directly because setText sends no textChanged when the text stays the same, while the
  // state of Delete may still have changed.
  UpdateButtons();
}

void CManGuiCplOptDetail::UpdateButtons() {
  if (level_ == 0) return;
  // The text is tested untrimmed: a name of blanks alone enables Set, and OnSet then refuses it
  // with message 8155.
  set_->setEnabled(!name_->text().isEmpty());
  del_->setEnabled(list_->currentRow() >= 0 && !list_->selectedItems().isEmpty());
}

void CManGuiCplOptDetail::OnSet() {
  const QString name = name_->text().trimmed();
  // Shows the message first, then returns the focus to the name and marks the part at fault. A
  // negative length marks the whole text.
  auto refuse = [this](uint32_t id, const char* ja, const char* en, int from, int length) {
    page_message(id, ja, en, "", 0);
    name_->setFocus(Qt::OtherFocusReason);
    if (length < 0) name_->selectAll();
    else name_->setSelection(from, length);
  };
  if (name.isEmpty())
    return refuse(8155, "E4617W: 関数名を指定してください。", "E4617W: Specify the function name.", 0, -1);
  if (const int bad = FindBadSymbolChar(name); bad >= 0)
    return refuse(8143, "E4605W: 指定できない文字が含まれています。", "E4605W: The text holds a character that cannot be given.",
                  bad + static_cast<int>(name_->text().indexOf(name)), 1);
  CplData& r = *record_;
  // Stays -1 when no row has this name; upper and lower case count as equal.
  int at = -1;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) at = i;
  if (at >= 0) {
    if (list_->row_enabled(at)) {
      page_message(8139, "E4601W: 二重指定です。", "E4601W: Given twice.", "", 0);
      return;
    }
    // A name only some targets have: every target gets it.
    list_->set_row_enabled(at, true);
    r.functions[static_cast<size_t>(at)].flag = 1;
    // The journal codes used in this file are 1 for an added name, 2 for a deleted one and 3 for a
    // grey name given to every target.
    r.AddFunctionChange(r.functions[static_cast<size_t>(at)].name, 3);
  } else {
    // Finds the first row that sorts after the name. With abc and foo in the list, Bar passes abc,
    // stops at foo and goes in at row 1, so the order made in on_init_dialog holds.
    at = 0;
    while (at < list_->count() && list_->item(at)->text().compare(name, Qt::CaseInsensitive) <= 0) ++at;
    list_->add_text(name, true, at);
    r.functions.insert(r.functions.begin() + at, kzopt::FunctionEntry{stored(name), 1});
    r.AddFunctionChange(stored(name), 1);
  }
  list_->setCurrentRow(at);
  // Takes over the spelling of the list: typing FOO for a grey foo leaves foo in the field. It is
  // set here as well because selecting a row that is already selected sends no signal.
  name_->setText(list_->item(at)->text());
  name_->selectAll();
  name_->setFocus(Qt::OtherFocusReason);
  UpdateButtons();
}

void CManGuiCplOptDetail::OnDelete() {
  const int row = list_->currentRow();
  if (row < 0 || list_->selectedItems().isEmpty()) {
    page_message(8140, "E4602W: ﾘｽﾄの選択項目がありません。", "E4602W: No item of the list is selected.", "", 0);
    return;
  }
  CplData& r = *record_;
  if (static_cast<size_t>(row) < r.functions.size()) {
    // The name is read from the entry, so it has to be journalled before the erase.
    r.AddFunctionChange(r.functions[static_cast<size_t>(row)].name, 2);
    r.functions.erase(r.functions.begin() + row);
  }
  // takeItem hands the item over to the caller, hence the delete.
  delete list_->takeItem(row);
  // The next row moves up into the freed place. After the last of three rows, row 2, is deleted,
  // two remain and row 1 is selected.
  if (list_->count() > 0) list_->setCurrentRow(row < list_->count() ? row : list_->count() - 1);
  OnSelect();
}

bool CManGuiCplOptDetail::eventFilter(QObject* watched, QEvent* event) {
  // While the name is typed, Enter runs Set.
  if (watched == name_) {
    if (event->type() == QEvent::FocusIn) set_->setDefault(true), ok_button()->setDefault(false);
    if (event->type() == QEvent::FocusOut) set_->setDefault(false), ok_button()->setDefault(true);
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (set_->isEnabled()) OnSet();
        // The key is consumed even while Set is greyed, so Enter in the name field does not reach
        // the default button and close the dialog.
        return true;
      }
    }
  }
  return kzui::Dialog::eventFilter(watched, event);
}

void CManGuiCplOptDetail::on_ok() {
  CplData& r = *record_;
  // This check runs before anything is written, so a refused count leaves the dialog open and the
  // switches and combos of the record as they were.
  if (boxes_[kXauto]->isChecked() && count_edited_) {
    uint32_t n = 0;
    if (!kzopt::TextToValue(n, stored(count_->text()), 10) || n > 127) {
      page_message(8179, "E4641W: 最大値は127です。", "E4641W: The largest value is 127.", "", 0);
      count_->setFocus(Qt::OtherFocusReason);
      count_->selectAll();
      return;
    }
  }
  for (int i = 0; i < kBoxes; ++i) {
    const Box& b = kBoxesTable[i];
    if (!r.flag[b.avail]) continue;
    const int s = check_state_of(boxes_[i]);
    uint8_t& v = r.*b.value;
    // An ordinary box stores its state as it is, the partial state included, and only a difference
    // is marked.
    if (!b.opposite) {
      if (s != v) v = static_cast<uint8_t>(s), r.MarkChange(CplData::kGroupOpt, b.bit);
    } else if (s != 2 && (s == v || v == 2)) {
      // Here the shown and stored values are opposites, so equal numbers mean the user changed the
      // box. A stored 1 was shown cleared; ticking it gives 1 on both sides and 0 is stored. From
      // a stored 2, either definite state is written, while a box left partial changes nothing.
      v = static_cast<uint8_t>(s == 0 ? 1 : 0);
      r.MarkChange(CplData::kGroupOpt, b.bit);
    }
  }
  int32_t* combo_v[3] = {&r.align, &r.arg, &r.ne};
  const uint32_t combo_bits[3] = {0x800, 0x1000, 0x8000};
  const bool combo_on[3] = {r.flag[16] || r.flag[50], r.flag[17] != 0, r.flag[46] != 0};
  for (int i = 0; i < 3; ++i) {
    const int sel = combos_[i]->currentIndex();
    if (combo_on[i] && sel >= 0 && sel != *combo_v[i]) {
      *combo_v[i] = sel;
      r.MarkChange(CplData::kGroupOpt, combo_bits[i]);
    }
  }
  const std::string count = stored(count_->text());
  // Compared as texts and not as numbers. The count is stored whenever the field is available,
  // whether or not its box is ticked.
  if (r.flag[19] && !kzopt::EqualNoCase(count, r.xauto_size)) {
    r.xauto_size = count;
    r.MarkChange(CplData::kGroupOpt, 0x200);
  }
  end_dialog(kzui::kIdOk);
}

void CManGuiCplOptDetail::on_cancel() {
  CplData& r = *record_;
  // The function list is the only part changed before OK, so it is the only part to restore.
  // saved_ is filled only when this flag is set; without the test an empty copy would replace the
  // list.
  if (r.flag[20]) {
    r.functions = saved_;
    r.UndoFunctionChanges();
    r.ClearChanges();
  }
  end_dialog(kzui::kIdCancel);
}

}  // namespace kztolopt
