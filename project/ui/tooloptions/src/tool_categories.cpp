// The assembler's General and target categories and the compiler's
// General, optimisation, C++ and language categories: each control stores
// its item in the page's record, marks the members' own settings and
// commits at once; the free option strings commit only when left.
#include "kztolopt/tool_categories.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <iterator>

#include "kzui/helpers.h"
#include "kzui/services.h"
#include "check_state.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace {




QLabel* make_label(QWidget* parent, const QString& text, int id) {
  auto* l = new QLabel(text, parent);
  kzui::set_control_id(l, id);
  return l;
}

// Returned as a plain QCheckBox but created as a TriStateCheckBox, so that the pages can also show
// the third state for a value that is neither on nor off.
QCheckBox* make_check(QWidget* parent, const QString& text, int id) {
  auto* b = new kzui::TriStateCheckBox(text, parent);
  kzui::set_control_id(b, id);
  return b;
}

QComboBox* make_combo(QWidget* parent, int id) {
  auto* c = new QComboBox(parent);
  kzui::set_control_id(c, id);
  return c;
}

QPlainTextEdit* make_option_string(QWidget* parent, int id) {
  auto* e = new QPlainTextEdit(parent);
  kzui::set_control_id(e, id);
  // Without wrapping, a long option stays on one visual line, so the line breaks seen are those in
  // the text.
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab would otherwise be typed into the text. Here it moves the focus, and leaving the field is
  // what triggers the commit.
  e->setTabChangesFocus(true);
  return e;
}

// A value outside the list clears the selection instead of picking a wrong entry: with three
// entries, 2 selects the third, while 3 or -2 gives -1. setCurrentIndex does not emit activated,
// so showing a value this way never runs the handlers that commit.
void set_combo(QComboBox* c, int32_t v) { c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1); }

void enable_apply(QWidget* w) {
  // The button is looked up from the top-level window, as it does not belong to the category. When
  // no control 6071 is found there, nothing happens.
  if (QWidget* apply = kzui::find_control(w->window(), 6071)) apply->setEnabled(true);
}

}  // namespace

// What the categories share.

template <class R>
R* ToolCategory<R>::record() const {
  // The result is null while the category has no frame, so callers test it each time. The cast is
  // unchecked: a category for R must sit in a frame whose record() really is an R.
  CManGuiTolOptFrame* f = frame();
  return f ? static_cast<R*>(f->record()) : nullptr;
}

template <class R>
void ToolCategory<R>::ChangeStep(bool commit) {
  // Handlers write their value and call MarkChange first, then come here. Without a frame or a
  // record the commit is skipped and just DataChanged runs.
  CManGuiTolOptFrame* f = frame();
  if (R* r = record(); r && f) {
    // The test is resolved at compile time, so LibData needs no own member. Mode 0 is what
    // SettingsModel::LoadPageData uses when the selection is not made of projects alone; there an
    // edit gives the members their own settings.
    if constexpr (std::is_same_v<R, AsmData> || std::is_same_v<R, CplData>)
      if (f->mode() == 0) r->own = 1;
    if (commit) Commit();
    f->UpdateBackToCommon();
  }
  DataChanged();
}

template <class R>
void ToolCategory<R>::WatchOptionString(QPlainTextEdit* edit, std::string R::* value, uint32_t group, uint32_t bit) {
  // There is one slot per category: the event filter and the text handler both read these members,
  // so a second call would replace the first field's target.
  option_string_ = edit, value_ = value, group_ = group, bit_ = bit;
  edit->installEventFilter(this);
  // textChanged also fires for setPlainText, not just for typing, which is why the handler has to
  // test the loading flags before it touches the record.
  connect(edit, &QPlainTextEdit::textChanged, this, [this] {
    CManGuiTolOptFrame* f = frame();
    if (loading_ || (f && f->loading())) return;
    if (R* r = record()) {
      // Each edit goes into the record at once, but nothing is committed here. The mark set below
      // stays until the guard in eventFilter sees it when the field is left.
      r->*value_ = stored(option_string_->toPlainText());
      r->MarkChange(group_, bit_);
      // The text is still uncommitted at this point, so the user gets a way to apply it without
      // leaving the field.
      enable_apply(this);
    }
    DataChanged();
  });
}

template <class R>
bool ToolCategory<R>::eventFilter(QObject* watched, QEvent* event) {
  if (watched == option_string_ && option_string_) {
    // The field guard of the page commits the text when it is left (not
    // towards Cancel or the dialog itself); set up once the page exists.
    if (!guarded_ && frame()) {
      // Set before the registration because this filter runs for every event of the field; the
      // guard must be added a single time.
      guarded_ = true;
      // The text passed in is ignored, since the textChanged handler has already stored it in the
      // record.
      frame()->guard().add(option_string_, [this](const QString&) {
        R* r = record();
        // The mark decides, so leaving an untouched field commits nothing.
        if (r && r->Changed(group_, bit_)) ChangeStep();
        return QString();
      });
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !locked()) {
      // Escape closes the settings dialog as Cancel does.
      if (QWidget* w = window()) w->close();
      // The key is consumed here and does not reach the edit field. While the page is locked,
      // Escape takes the normal path below instead.
      return true;
    }
  }
  return ListCategory::eventFilter(watched, event);
}

// The member templates are defined in this source file, so each record type used with ToolCategory
// needs its own instantiation line here.
template class ToolCategory<AsmData>;
template class ToolCategory<CplData>;
template class ToolCategory<LibData>;

// The General categories (5220, 5228): one form per record.

template <class R>
struct GeneralRow {
  int id;
  const char* ja;
  const char* en;
  // Index into the record's flag array; a zero there hides the box.
  int avail;
  // Bit handed to MarkChange together with the form's kGroup, telling the commit which item was
  // touched.
  uint32_t bit;
  uint8_t R::* value;  // null: the warning item as an on/off box
  // Row in the page's grid. It is independent of the position in kRows and may be shared with the
  // level combo.
  int grid_row;
};

// Left undefined on purpose of the type system: GeneralCategory compiles just for records that
// have a specialisation below.
template <class R>
struct GeneralForm;

template <>
struct GeneralForm<AsmData> {
  // kComboAvail indexes the record's flag array, and the other values here are control ids, apart
  // from the level count and kComboRow. Grid row 3 is the one that kRows leaves free, as its boxes
  // use 0, 1, 2 and 4.
  static constexpr int kDialog = 5220, kCombo = 5584, kComboLabel = 5589, kComboAvail = 21, kComboRow = 3,
                       kText = 5586, kTextLabel = 5588, kLevels = 4;
  // 8474 to 8477, one per level (8476 the third).
  static constexpr uint32_t kGroup = AsmData::kGroupBasic, kWarningBit = 0x4, kTextBit = 0x20, kLevelText = 8474;
  static constexpr GeneralRow<AsmData> kRows[] = {
      {5582, "起動ﾒｯｾｰｼﾞを出力(&M)", "Output the start-up &message", 2, 0x1, &AsmData::V, 0},
      {5581, "ﾃﾞﾊﾞｯｸﾞ情報を出力(&D)", "Output &debug information", 1, 0x2, &AsmData::g, 1},
      {5583, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙの抑止(&F)", "Suppress the default option &file", 22, 0x8, &AsmData::xdof, 2},
      {5637, "ﾘｽﾄﾌｧｲﾙの作成(&L)", "Create a &list file", 10, 0x10, &AsmData::lf2, 4}};
  // The level is an int32_t, so a GeneralRow, which points to uint8_t members, cannot refer to it.
  // This accessor also hides that the two records name the field differently.
  static int32_t& warning(AsmData& r) { return r.w; }
  static constexpr std::string AsmData::* kExtra = &AsmData::extra;
};

template <>
struct GeneralForm<CplData> {
  // kComboRow 2 is also the grid row of box 5981. Flag 11 shows the combo and flag 12 shows the
  // box. The nine levels use the texts 8494 to 8502.
  static constexpr int kDialog = 5228, kCombo = 5643, kComboLabel = 5648, kComboAvail = 11, kComboRow = 2,
                       kText = 5645, kTextLabel = 5647, kLevels = 9;
  // kWarningBit equals the bit of the warning box in kRows, because box and combo write the same
  // field and a commit needs one mark for it.
  static constexpr uint32_t kGroup = CplData::kGroupBasic, kWarningBit = 0x4, kTextBit = 0x40, kLevelText = 8494;
  // The level combo and the warning box share a place.
  static constexpr GeneralRow<CplData> kRows[] = {
      {5641, "起動ﾒｯｾｰｼﾞを出力(&M)", "Output the start-up &message", 2, 0x1, &CplData::verbose, 0},
      {5639, "ﾃﾞﾊﾞｯｸﾞ情報を出力(&D)", "Output &debug information", 1, 0x2, &CplData::debug, 1},
      {5981, "ｳｫｰﾆﾝｸﾞﾒｯｾｰｼﾞを出力(&W)", "Output &warning messages", 12, 0x4, nullptr, 2},
      {5980, "ｽﾀｯｸ使用量情報を出力(&S)", "Output &stack usage information", 26, 0x8, &CplData::stack, 3},
      {5638, "ｱｾﾝﾌﾞﾘﾘｽﾄﾌｧｲﾙの作成(&L)", "Create an assembly &list file", 13, 0x10, &CplData::list, 4},
      {5642, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙの抑止(&F)", "Suppress the default option &file", 15, 0x20, &CplData::xdof, 5}};
  static int32_t& warning(CplData& r) { return r.warning; }
  static constexpr std::string CplData::* kExtra = &CplData::extra;
};

template <class R>
GeneralCategory<R>::GeneralCategory() : ToolCategory<R>(GeneralForm<R>::kDialog) {
  using F = GeneralForm<R>;
  // checks_ is filled in the order of kRows, and both LoadFromData and OnCheck rely on checks_[i]
  // belonging to kRows[i].
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (const GeneralRow<R>& row : F::kRows) {
    const size_t i = checks_.size();
    checks_.push_back(make_check(this, tr2(row.ja, row.en), row.id));
    grid->addWidget(checks_[i], row.grid_row, 0, 1, 2);
    // clicked is emitted for user clicks but not when code sets the state, so showing a loaded
    // value does not commit it back. The index is captured by value, as the loop variable is gone
    // by then.
    this->connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
  }
  warning_label_ = make_label(this, tr2("ｳｫｰﾆﾝｸﾞﾚﾍﾞﾙ(&W):", "&Warning level:"), F::kComboLabel);
  warning_ = make_combo(this, F::kCombo);
  auto* row = new QHBoxLayout;
  row->addWidget(warning_label_);
  row->addWidget(warning_, 1);
  grid->addLayout(row, F::kComboRow, 0, 1, 2);
  this->connect(warning_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnWarning(i); });
  // First grid row below the boxes. The assembler has 4 entries, giving 5 for the label and 6 for
  // the text, since the combo takes one of rows 0 to 4. The compiler has 6, giving 7 and 8.
  const int last = static_cast<int>(std::size(F::kRows)) + 1;
  grid->addWidget(make_label(this, tr2("ｵﾌﾟｼｮﾝ文字列で指定する(&T):", "Options as &text:"), F::kTextLabel), last, 0, 1, 2);
  text_ = make_option_string(this, F::kText);
  grid->addWidget(text_, last + 1, 0, 1, 2);
  // The text field takes all spare height, which keeps the boxes together at the top.
  grid->setRowStretch(last + 1, 1);
  this->WatchOptionString(text_, F::kExtra, F::kGroup, F::kTextBit);
}

template <class R>
void GeneralCategory<R>::LoadFromData() {
  using F = GeneralForm<R>;
  R* r = this->record();
  if (this->locked() || !r) return;
  // The levels come with the first record that offers them.
  if (warning_->count() == 0 && r->flag[F::kComboAvail])
    for (int k = 0; k < F::kLevels; ++k)
      warning_->addItem(page_text(F::kLevelText + static_cast<uint32_t>(k), ("ﾚﾍﾞﾙ" + std::to_string(k)).c_str(),
                                  ("Level " + std::to_string(k)).c_str()));
  // Must be set before setPlainText below: its textChanged would otherwise mark the option string
  // as edited by the user.
  this->loading_ = true;
  for (size_t i = 0; i < checks_.size(); ++i) {
    const GeneralRow<R>& row = F::kRows[i];
    const bool on = r->flag[row.avail] != 0;
    checks_[i]->setVisible(on);
    // A hidden box keeps its old state; the record's value for it is not shown.
    if (!on) continue;
    const int32_t w = F::warning(*r);
    // A row without a value pointer turns the warning level into a box state: -1 gives 2 (mixed),
    // 3 gives 1 (on) and 0 gives 0 (off).
    show_check_state(checks_[i], row.value ? r->*row.value : w < 0 ? 2 : w != 0 ? 1 : 0);
  }
  const bool level = r->flag[F::kComboAvail] != 0;
  warning_->setVisible(level), warning_label_->setVisible(level);
  if (level) set_combo(warning_, F::warning(*r));
  text_->setPlainText(shown(r->*F::kExtra));
  this->loading_ = false;
}

template <class R>
void GeneralCategory<R>::OnCheck(size_t i) {
  using F = GeneralForm<R>;
  if (R* r = this->record()) {
    // The state is a number, so the same value can be stored in a row's byte or, for the row
    // without a pointer, in the int32_t warning field.
    const int v = check_state_of(checks_[i]);
    if (F::kRows[i].value) r->*F::kRows[i].value = static_cast<uint8_t>(v);
    else F::warning(*r) = v;
    // The mark has to precede ChangeStep, since the commit started there works from the marks.
    r->MarkChange(F::kGroup, F::kRows[i].bit);
  }
  this->ChangeStep();
}

template <class R>
void GeneralCategory<R>::OnWarning(int index) {
  using F = GeneralForm<R>;
  if (index < 0) return;
  if (R* r = this->record()) {
    // The combo index is the level itself: picking "Level 2", the third entry, stores 2.
    F::warning(*r) = index;
    r->MarkChange(F::kGroup, F::kWarningBit);
  }
  this->ChangeStep();
}

// These are the two record types that have a GeneralForm.
template class GeneralCategory<AsmData>;
template class GeneralCategory<CplData>;

// The assembler's target-dependent category (5216).

AsmTargetCategory::AsmTargetCategory() : ToolCategory(5216) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Index 0 is the optimisation level (flag 6, field O) and index 1 the FPU channel (flag 7, field
  // fpu). Labels, combos, LoadFromData and OnCombo all depend on this pairing.
  labels_[0] = make_label(this, tr2("最適化ﾚﾍﾞﾙ(&Z):", "Optimi&zation level:"), 5550);
  combos_[0] = make_combo(this, 5546);
  labels_[1] = make_label(this, tr2("FPUﾁｬﾝﾈﾙ番号(&F):", "&FPU channel:"), 5548);
  combos_[1] = make_combo(this, 5545);
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(labels_[i], i, 0);
    grid->addWidget(combos_[i], i, 1);
    connect(combos_[i], qOverload<int>(&QComboBox::activated), this, [this, i](int n) { OnCombo(i, n); });
  }
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);
}

// The entries come with the first record: the availability seen then.
void AsmTargetCategory::Fill() {
  AsmData* r = record();
  // Repeated loads must not append the entries again. Without a record filled_ stays false, so a
  // later load can still fill the lists.
  if (filled_ || !r) return;
  filled_ = true;
  if (r->flag[6]) {
    combos_[0]->addItem(page_text(8471, "なし", "None"));
    combos_[0]->addItem(page_text(8472, "ﾚﾍﾞﾙ1", "Level 1"));
    combos_[0]->addItem(page_text(8473, "ﾚﾍﾞﾙ2", "Level 2"));
  }
  if (r->flag[7]) {
    combos_[1]->addItem(page_text(8470, "FPUなし", "No FPU"));
    const QString channel = page_text(8463, "ﾁｬﾝﾈﾙ", "Channel ");
    // "No FPU" holds index 0, so channel k sits at index k + 1: a stored fpu of 1 means channel 0
    // and 16 means channel 15.
    for (int k = 0; k < 16; ++k) combos_[1]->addItem(channel + QString::number(k));
  }
}

void AsmTargetCategory::LoadFromData() {
  AsmData* r = record();
  if (locked() || !r) return;
  // The lists must exist before set_combo runs, because it checks the value against the entry
  // count and would clear the selection on an empty combo.
  Fill();
  loading_ = true;
  const int avail[2] = {r->flag[6], r->flag[7]};
  const int32_t values[2] = {r->O, r->fpu};
  for (int i = 0; i < 2; ++i) {
    combos_[i]->setVisible(avail[i] != 0), labels_[i]->setVisible(avail[i] != 0);
    if (avail[i]) set_combo(combos_[i], values[i]);
  }
  loading_ = false;
}

void AsmTargetCategory::OnCombo(int which, int index) {
  if (locked() || index < 0) return;
  if (AsmData* r = record()) {
    (which == 0 ? r->O : r->fpu) = index;
    // The marks follow the combo: 0x2 for the level and 0x4 for the channel, so the commit can
    // carry one without the other.
    r->MarkChange(AsmData::kGroupCode, which == 0 ? 0x2 : 0x4);
  }
  ChangeStep();
}

// The compiler's optimisation category (5227).

namespace cpl_optimize {

// Evaluation order, unrolling, standard functions, scheduling per level
// (0 to 4, speed, size).
constexpr uint8_t kPresets[7][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1},
                                    {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}};
// The availability words of the detail dialog's items.
constexpr int kDetailItems[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 45, 46, 47, 48, 49, 50};

}  // namespace cpl_optimize

CplOptimizeCategory::CplOptimizeCategory() : ToolCategory(5227) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  level_label_ = make_label(this, tr2("最適化ﾚﾍﾞﾙ(&Z):", "Optimi&zation level:"), 5636);
  level_ = make_combo(this, 5631);
  size_labels_[0] = make_label(this, tr2("ｺｰﾄﾞ外部ｼﾝﾎﾞﾙｻｲｽﾞ(&C):", "&Code external symbol size:"), 5633);
  sizes_[0] = make_combo(this, 5628);
  size_labels_[1] = make_label(this, tr2("ﾃﾞｰﾀ外部ｼﾝﾎﾞﾙｻｲｽﾞ(&A):", "D&ata external symbol size:"), 5634);
  sizes_[1] = make_combo(this, 5629);
  detail_ = new QPushButton(tr2("詳細(&D)...", "&Details..."), this);
  kzui::set_control_id(detail_, 5926);
  // Keeps the button from acting as the dialog's automatic default for Enter. The event filter
  // installed below handles Enter when the button itself has the focus.
  detail_->setAutoDefault(false);
  detail_->installEventFilter(this);
  grid->addWidget(level_label_, 0, 0);
  grid->addWidget(level_, 0, 1);
  grid->addWidget(detail_, 0, 2);
  for (int i = 0; i < 2; ++i) {
    grid->addWidget(size_labels_[i], 1 + i, 0);
    grid->addWidget(sizes_[i], 1 + i, 1);
    connect(sizes_[i], qOverload<int>(&QComboBox::activated), this, [this, i](int n) { OnSize(i, n); });
  }
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);
  connect(level_, qOverload<int>(&QComboBox::activated), this, [this](int n) { OnLevel(n); });
  connect(detail_, &QPushButton::clicked, this, [this] { OnDetail(); });
}

void CplOptimizeCategory::Fill() {
  CplData* r = record();
  // One fill per category, made with the flags of the first record seen; later loads reuse the
  // lists.
  if (filled_ || !r) return;
  filled_ = true;
  if (r->flag[7]) {
    level_->addItem(page_text(8485, "なし", "None"));
    for (int k = 1; k <= 4; ++k)
      level_->addItem(page_text(8485 + static_cast<uint32_t>(k), ("ﾚﾍﾞﾙ" + std::to_string(k)).c_str(),
                                ("Level " + std::to_string(k)).c_str()));
  }
  // When both flags are set, "None" and levels 1 to 4 hold indexes 0 to 4, and these two follow as
  // 5 and 6, the order that kPresets and OnLevel use.
  if (r->flag[6]) {
    level_->addItem(page_text(8491, "速度優先", "Speed priority"));
    level_->addItem(page_text(8492, "ｻｲｽﾞ優先", "Size priority"));
  }
  // Index 0 stands for 20 bits and index 1 for 32 bits, which is also what code_long and data_long
  // store.
  if (r->flag[8]) {
    sizes_[0]->addItem(page_text(8479, "20ﾋﾞｯﾄ", "20 bits"));
    sizes_[0]->addItem(page_text(8480, "32ﾋﾞｯﾄ", "32 bits"));
    sizes_[1]->addItem(page_text(8481, "20ﾋﾞｯﾄ", "20 bits"));
    sizes_[1]->addItem(page_text(8482, "32ﾋﾞｯﾄ", "32 bits"));
  }
}

void CplOptimizeCategory::LoadFromData() {
  CplData* r = record();
  if (locked() || !r) return;
  Fill();
  loading_ = true;
  const bool level = r->flag[7] || r->flag[6];
  level_->setVisible(level), level_label_->setVisible(level);
  if (level) {
    set_combo(level_, r->level);
    // A level of -2 disables the details button; OnLevel enables it again once the user has picked
    // a definite level.
    detail_->setEnabled(r->level != -2);
  }
  const bool sizes = r->flag[8] != 0;
  const int32_t values[2] = {r->code_long, r->data_long};
  for (int i = 0; i < 2; ++i) {
    sizes_[i]->setVisible(sizes), size_labels_[i]->setVisible(sizes);
    if (sizes) set_combo(sizes_[i], values[i]);
  }
  bool details = false;
  // One available item out of the sixteen is enough to show the button.
  for (int f : cpl_optimize::kDetailItems) details = details || r->flag[f];
  detail_->setVisible(details);
  loading_ = false;
}

void CplOptimizeCategory::OnLevel(int index) {
  CplData* r = record();
  // Unlike the other handlers, this one needs the record for everything it does, so it leaves
  // early when there is none.
  if (locked() || index < 0 || !r) return;
  r->level = index;
  r->MarkChange(CplData::kGroupLevel, 0x1);
  // The two priority entries force both symbol sizes back to index 0, 20 bits. Mask 0x6 joins the
  // marks 0x2 and 0x4 that OnSize sets one by one.
  if (index == 5 || index == 6) {
    r->code_long = r->data_long = 0;
    r->MarkChange(CplData::kGroupLevel, 0x6);
    // setCurrentIndex does not emit activated, so OnSize does not run and start commits of its
    // own. The combos are empty when the sizes were not available at fill time.
    for (QComboBox* c : sizes_)
      if (c->count()) c->setCurrentIndex(0);
  }
  ChangeStep();
  // The level's presets of four details land in the targets by a second
  // commit.
  const uint8_t* p = cpl_optimize::kPresets[index < 7 ? index : 0];
  // Picking level 2 copies {0, 1, 0, 1}: eopt 0, unroll 1, lib 0, sched_text 1. Because this
  // follows ChangeStep, a record reload caused by the first commit cannot overwrite the presets.
  r->eopt = p[0], r->unroll = p[1], r->lib = p[2], r->sched_text = p[3];
  r->MarkChange(CplData::kGroupOpt, 0x4 | 0x1 | 0x2 | 0x8);
  // Commit is called directly, as ChangeStep has already dealt with the own flag and the
  // back-to-common state.
  Commit();
  detail_->setEnabled(true);
  DataChanged();
}

void CplOptimizeCategory::OnSize(int which, int index) {
  if (locked() || index < 0) return;
  if (CplData* r = record()) {
    (which == 0 ? r->code_long : r->data_long) = index;
    r->MarkChange(CplData::kGroupLevel, which == 0 ? 0x2 : 0x4);
  }
  ChangeStep();
}

void CplOptimizeCategory::OnDetail() {
  CplData* r = record();
  if (locked() || !r) return;
  CManGuiCplOptDetail dialog(r, level_->currentIndex(), this);
  // Any result other than OK ends here without a commit.
  if (dialog.do_modal() != kzui::kIdOk) return;
  ChangeStep();
}

bool CplOptimizeCategory::eventFilter(QObject* watched, QEvent* event) {
  // Enter on the focused details button is offered to click_on_enter first; when that declines,
  // the event takes the usual route through ToolCategory.
  if (watched == detail_ && !locked() && click_on_enter(watched, event, false)) return true;
  return ToolCategory::eventFilter(watched, event);
}

// The compiler's C++ category (5275).

CplTemplateCategory::CplTemplateCategory() : ToolCategory(5275) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto_ = make_check(this, tr2("ﾃﾝﾌﾟﾚｰﾄを自動的に実体化する(&A)", "Instantiate templates &automatically"), 5954);
  control_label_ = make_label(this, tr2("ﾃﾝﾌﾟﾚｰﾄ実体化の制御(&T):", "&Template instantiation:"), 5953);
  control_ = make_combo(this, 5951);
  // These entries depend on no flag, so they are added once here and the category needs no Fill.
  // The index is the value of t, from 0 (none) to 3 (all).
  control_->addItem(page_text(8585, "生成しない", "Generate none"));
  control_->addItem(page_text(8586, "生成する", "Generate"));
  control_->addItem(page_text(8587, "ﾛｰｶﾙで出力", "Output locally"));
  control_->addItem(page_text(8588, "全て出力", "Output all"));
  checks_[0] = make_check(this, tr2("for文の初期化部の旧ｽｺｰﾌﾟ規則を使う(&O)", "Use the &old scoping of for-loop initialisations"),
                          5957);
  checks_[1] = make_check(this, tr2("代替ｷｰﾜｰﾄﾞを使う(&K)", "Use alternative &keywords"), 5958);
  grid->addWidget(auto_, 0, 0, 1, 2);
  grid->addWidget(control_label_, 1, 0);
  grid->addWidget(control_, 1, 1);
  grid->addWidget(checks_[0], 2, 0, 1, 2);
  grid->addWidget(checks_[1], 3, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(1, 1);
  connect(auto_, &QCheckBox::clicked, this, [this] { OnAuto(); });
  connect(control_, qOverload<int>(&QComboBox::activated), this, [this](int n) { OnControl(n); });
  for (int i = 0; i < 2; ++i) connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
}

void CplTemplateCategory::LoadFromData() {
  CplData* r = record();
  if (locked() || !r) return;
  loading_ = true;
  auto_->setVisible(r->flag[35] != 0);
  if (r->flag[35]) {
    // The record stores the negative, no_auto, while the box states the positive, so the state is
    // inverted for display.
    show_check_state(auto_, opposite_state(r->no_auto));
    // Manual control makes sense just when automatic instantiation is definitely off. Any other
    // value of no_auto, a mixed one included, greys the combo.
    control_->setEnabled(r->no_auto == 1), control_label_->setEnabled(r->no_auto == 1);
  }
  control_->setVisible(r->flag[36] != 0), control_label_->setVisible(r->flag[36] != 0);
  if (r->flag[36]) set_combo(control_, r->t);
  const int avail[2] = {r->flag[37], r->flag[38]};
  const uint8_t values[2] = {r->old_for_init, r->alt_tokens};
  for (int i = 0; i < 2; ++i) {
    checks_[i]->setVisible(avail[i] != 0);
    if (avail[i]) show_check_state(checks_[i], values[i]);
  }
  loading_ = false;
}

void CplTemplateCategory::OnAuto() {
  const bool on = auto_->isChecked();
  control_->setEnabled(!on), control_label_->setEnabled(!on);
  if (on) control_->setCurrentIndex(0);
  if (CplData* r = record()) {
    r->no_auto = on ? 0 : 1;
    r->MarkChange(CplData::kGroupCpp, 0x1);
    // Turning automatic instantiation on also resets the manual choice. Marking 0x2 sends that
    // reset to the targets too; turning it off leaves t as it was.
    if (on) {
      r->t = 0;
      r->MarkChange(CplData::kGroupCpp, 0x2);
    }
  }
  ChangeStep();
}

void CplTemplateCategory::OnControl(int index) {
  if (index < 0) return;
  if (CplData* r = record()) {
    r->t = index;
    r->MarkChange(CplData::kGroupCpp, 0x2);
  }
  ChangeStep();
}

void CplTemplateCategory::OnCheck(int i) {
  if (CplData* r = record()) {
    (i == 0 ? r->old_for_init : r->alt_tokens) = static_cast<uint8_t>(check_state_of(checks_[i]));
    // The scoping rule uses mark 0x4 and the keywords 0x8; 0x1 and 0x2 of the same group belong to
    // the two template items.
    r->MarkChange(CplData::kGroupCpp, i == 0 ? 0x4 : 0x8);
  }
  ChangeStep();
}

// The compiler's language category (5276).

namespace cpl_language {

struct Row {
  // Serves twice: as the text id of the row and as the key kept in the list item, by which OnCheck
  // finds the entry again.
  uint32_t id;
  const char* ja;
  const char* en;
  int avail;
  uint32_t bit;
  uint8_t CplData::* value;
  // True where the record holds the negation of what the row says, such as nointlib for "Inline
  // expansion".
  bool opposite;
};
// The order here is the order in the list and does not follow the ids: 8648 comes before 8647. The
// marks 0x1 to 0x80 fill one byte, and OnLevel takes the next bit.
const Row kRows[8] = {
    {8641, "接尾語が指定されていない浮動小数点数をfloat型として扱う",
     "Treat floating constants without a suffix as float", 30, 0x1, &CplData::fconst, false},
    {8642, "割り込み関連関数のｲﾝﾗｲﾝ展開", "Inline expansion of interrupt-related functions", 31, 0x2,
     &CplData::nointlib, true},
    {8643, "__io型修飾子をvolatile型として扱う", "Treat the __io qualifier as volatile", 32, 0x4, &CplData::novolatile,
     true},
    {8644, "char型の最上位ﾋﾞｯﾄを符号ﾋﾞｯﾄとして扱う", "Treat the top bit of char as the sign", 34, 0x8, &CplData::schar,
     false},
    {8645, "ITRONｼｽﾃﾑｺｰﾙのｲﾝﾗｲﾝ展開", "Inline expansion of ITRON system calls", 14, 0x10, &CplData::kerniva, false},
    {8646, "int型をﾋﾞｯﾄﾌｨｰﾙﾄﾞに指定した場合最上位ﾋﾞｯﾄを符号ﾋﾞｯﾄとして扱う",
     "Treat the top bit of an int bit field as the sign", 33, 0x20, &CplData::sbit, false},
    {8648, "静的変数のメモリ格納順をソース記述順にする", "Store static variables in source order", 28, 0x40,
     &CplData::varorder, false},
    {8647, "Ｃ言語ソースで // 以降をコメントとする", "Treat \"//\" as a comment in C sources", 27, 0x80, &CplData::b,
     false}};

}  // namespace cpl_language

CplLanguageCategory::CplLanguageCategory() : ToolCategory(5276) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  list_ = new kzui::CheckList(this);
  kzui::set_control_id(list_, 5959);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  level_label_ = make_label(this, tr2("言語仕様ﾚﾍﾞﾙ(&L):", "Language &level:"), 5960);
  level_ = make_combo(this, 5961);
  grid->addWidget(list_, 0, 0, 1, 2);
  grid->addWidget(level_label_, 1, 0);
  grid->addWidget(level_, 1, 1);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // The callback may also run while LoadFromData sets the boxes, so OnCheck tests loading_ first.
  list_->on_check_changed = [this](int row, bool checked) { OnCheck(row, checked); };
  connect(level_, qOverload<int>(&QComboBox::activated), this, [this](int n) { OnLevel(n); });
}

void CplLanguageCategory::Fill() {
  using namespace cpl_language;
  CplData* r = record();
  if (filled_ || !r) return;
  filled_ = true;
  for (int i = 0; i < 8; ++i) {
    // Entries without their flag get no list row. rows_ must start out negative, as LoadFromData
    // takes a negative number to mean "not in the list".
    if (!r->flag[kRows[i].avail]) continue;
    rows_[i] = list_->add_row(page_text(kRows[i].id, kRows[i].ja, kRows[i].en), false);
    // Skipped entries make list positions differ from kRows positions, so the id travels with the
    // item.
    list_->item(rows_[i])->setData(Qt::UserRole, kRows[i].id);
  }
  // Flag 29 wins over flag 39; with neither, variant_ stays unset and the level is hidden. The
  // meaning of j depends on the variant: 1 is "ANSI" in the list of two but "ANSI + extensions" in
  // the list of three.
  if (r->flag[29]) {
    variant_ = 2;
    level_->addItem(page_text(8584, "ANSI+拡張", "ANSI + extensions"));
    level_->addItem(page_text(8583, "ANSI", "ANSI"));
  } else if (r->flag[39]) {
    variant_ = 3;
    level_->addItem(page_text(8582, "EC++", "EC++"));
    level_->addItem(page_text(8584, "ANSI+拡張", "ANSI + extensions"));
    level_->addItem(page_text(8583, "ANSI", "ANSI"));
  }
}

void CplLanguageCategory::LoadFromData() {
  using namespace cpl_language;
  CplData* r = record();
  if (locked() || !r) return;
  Fill();
  loading_ = true;
  // The third state is allowed just for the time of the load, so that a mixed value can be
  // displayed.
  list_->set_three_state(true);
  for (int i = 0; i < 8; ++i)
    if (rows_[i] >= 0) {
      const int v = r->*kRows[i].value;
      list_->set_check(rows_[i], kRows[i].opposite ? opposite_state(v) : v);
    }
  // A click toggles on and off only.
  list_->set_three_state(false);
  level_->setVisible(variant_ != 0), level_label_->setVisible(variant_ != 0);
  if (variant_) set_combo(level_, r->j);
  loading_ = false;
}

void CplLanguageCategory::OnCheck(int row, bool checked) {
  using namespace cpl_language;
  if (loading_ || row < 0) return;
  const uint32_t id = list_->item(row)->data(Qt::UserRole).toUInt();
  for (const Row& k : kRows) {
    if (k.id != id) continue;
    if (CplData* r = record()) {
      // For an opposite row the stored byte is inverted: checking the interrupt expansion row
      // writes 0 to nointlib.
      r->*k.value = static_cast<uint8_t>(k.opposite ? !checked : checked);
      r->MarkChange(CplData::kGroupCode, k.bit);
    }
    ChangeStep();
    return;
  }
}

void CplLanguageCategory::OnLevel(int index) {
  if (index < 0) return;
  if (CplData* r = record()) {
    r->j = index;
    // The first bit above the eight list rows, which share this group.
    r->MarkChange(CplData::kGroupCode, 0x100);
  }
  ChangeStep();
}

}  // namespace kztolopt
