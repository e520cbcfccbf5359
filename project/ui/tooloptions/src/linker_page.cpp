// The linker page 5236 and its general (5239), symbol (5231), list output
// (5234) and library control (5233) categories. Check boxes, combos and
// list edits commit at once; typed texts are stored at every change and
// committed when their field passes its check on leaving.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

#include "kzopt/paths.h"
#include "kzui/helpers.h"
#include "kzui/services.h"
#include "kztolopt/linker.h"
#include "kztolopt/settings.h"
#include "check_state.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace {

// A three-state box of a linker category.
QCheckBox* lnk_check(QWidget* parent, const QString& text, int id) {
  auto* b = new kzui::TriStateCheckBox(text, parent);
  kzui::set_control_id(b, id);
  return b;
}

}  // namespace

// The page.

CManGuiTolOptLnk::CManGuiTolOptLnk() : CManGuiTolOptFrame(kPageLinker, 5236, tr2("ﾘﾝｶ", "Linker"), true) {}

// Gives null while the page has no owner. LnkPlacementCategory::LoadFromData and OnReset both
// allow for that null when they ask for the chip's internal areas.
kzprj::CPrjConfig* CManGuiTolOptLnk::config() const { return owner_ ? owner_->model().currentConfig() : nullptr; }

std::string CManGuiTolOptLnk::BuildOptionText() const { return data() ? BuildLnkOptionText(*data()) : std::string(); }

// Makes this the active page, then picks the category whose combo text equals the title, ignoring
// case. A title that is not in the combo leaves the category as it was. switching_ stays set over
// both steps, the change of page included.
void CManGuiTolOptLnk::ShowCategoryByTitle(const QString& title) {
  switching_ = true;
  if (auto* s = dynamic_cast<CManGuiTolOpt*>(sheet()); s && s->active_page() != this) {
    // IndexOf can give a negative index, and then the active page stays as it is.
    const int at = s->IndexOf(kPageLinker);
    if (at >= 0) s->set_active_page(at);
  }
  if (auto* combo = kzui::find_control_as<QComboBox>(this, 5579)) {
    const int i = combo->findText(title, Qt::MatchFixedString);
    if (i >= 0) {
      combo->setCurrentIndex(i);
      // The old value is put back instead of false, so a call made while the page is already
      // loading does not end that loading early.
      const bool was = loading_;
      loading_ = true;  // no check of the category shown so far
      ShowCurrentCategory();
      loading_ = was;
    }
  }
  switching_ = false;
}

CKzManGuiTolOptLnk::CKzManGuiTolOptLnk() {
  AddCategory(page_text(8426, "一般", "General"), new LnkGeneralCategory());
  // LnkPlacementCategory::GetInvalidControl passes this same text to ShowCategoryByTitle. If the
  // two texts differ, the lookup finds nothing and the bad area list is not brought into view.
  AddCategory(page_text(8430, "配置/結合", "Placement/Linkage"), new LnkPlacementCategory());
  AddCategory(page_text(8401, "ｼﾝﾎﾞﾙ定義", "Symbol Definitions"), new LnkSymbolCategory());
  AddCategory(page_text(8403, "ﾘｽﾄ出力", "List Output"), new LnkListCategory());
  AddCategory(page_text(8400, "絶対形式ｱｾﾝﾌﾞﾙﾘｽﾄ", "Absolute Assembly List"), new LnkAbsListCategory());
  AddCategory(page_text(8402, "ﾗｲﾌﾞﾗﾘ制御", "Library Control"), new LnkLibraryCategory());
}

// Does nothing while the category is locked or has no page, so filling the controls does not count
// as an edit by the user.
void LnkCategory::PageModified() {
  if (CManGuiTolOptLnk* p = page(); p && !locked()) p->set_modified(true);
}

// The tail of each typed edit. It has no Commit: the text is already in the record and marked as
// changed, and the commit waits for the check that runs when the field is left.
void LnkCategory::Typed() {
  // Out of memory, Apply stays greyed.
  if (QWidget* apply = kzui::find_control(window(), 6071); apply && !locked()) apply->setEnabled(true);
  PageModified();
  DataChanged();
}

// The checks call this before they select text or return a message, because the field they
// complain about may sit on a page that is not the active one.
void LnkCategory::BringPageToFront() {
  CManGuiTolOptLnk* p = page();
  if (auto* s = p ? dynamic_cast<CManGuiTolOpt*>(p->sheet()) : nullptr; s && s->active_page() != p) {
    const int at = s->IndexOf(kPageLinker);
    if (at >= 0) s->set_active_page(at);
  }
}

// General.

namespace lnk_general {

// bit is the mask that MarkChange gets for this box, and flag is the index into LnkData::flag that
// decides whether the box is shown at all.
struct CheckItem {
  int id;
  const char* ja;
  const char* en;
  uint32_t bit;
  int flag;
};
// The position in this table ties three things together: checks_[i], the row of the grid and the
// value check_value returns. Entry 0, for example, is control 5759, shown when flag[2] is set,
// kept in r.V and marked with bit 0x1.
constexpr CheckItem kChecks[3] = {
    {5759, "起動ﾒｯｾｰｼﾞを出力(&S)", "Output the &start-up message", 0x1, 2},
    {5758, "ﾃﾞﾊﾞｯｸﾞ情報を出力(&D)", "Output &debug information", 0x2, 1},
    {5760, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙを参照しない(&F)", "Do not read the de&fault option file", 0x10, 25}};

// Returns a pointer into the record itself, so loading and storing share one mapping. The order
// has to follow kChecks, and i must be from 0 to 2.
uint8_t* check_value(LnkData& r, int i) {
  uint8_t* v[3] = {&r.V, &r.g, &r.xdof};
  return v[i];
}

}  // namespace lnk_general

LnkGeneralCategory::LnkGeneralCategory() : LnkCategory(5239) {
  using namespace lnk_general;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    checks_[i] = lnk_check(this, tr2(kChecks[i].ja, kChecks[i].en), kChecks[i].id);
    grid->addWidget(checks_[i], i, 0, 1, 2);
    // clicked is emitted for user action only, so the states LoadFromData sets do not come back as
    // edits. The same holds for activated of the level combo below.
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { Guard([this, i] { OnCheck(i); }); });
  }
  entry_label_ = list_ids::make_label(this, tr2("ｴﾝﾄﾘｰﾎﾟｲﾝﾄ(&E):", "&Entry point:"), 5765);
  entry_ = new QLineEdit(this);
  entry_->setMaxLength(4096);
  kzui::set_control_id(entry_, 5762);
  entry_label_->setBuddy(entry_);
  grid->addWidget(entry_label_, 3, 0);
  grid->addWidget(entry_, 3, 1);
  level_label_ = list_ids::make_label(this, tr2("警告ﾚﾍﾞﾙ(&W):", "&Warning level:"), 5768);
  level_ = new QComboBox(this);
  kzui::set_control_id(level_, 5761);
  level_->addItem(page_text(8427, "ﾚﾍﾞﾙ0", "Level 0"));
  level_->addItem(page_text(8428, "ﾚﾍﾞﾙ1", "Level 1"));
  level_->addItem(page_text(8429, "ﾚﾍﾞﾙ2", "Level 2"));
  level_label_->setBuddy(level_);
  grid->addWidget(level_label_, 4, 0);
  grid->addWidget(level_, 4, 1);
  auto* extra_label = list_ids::make_label(this, tr2("ｵﾌﾟｼｮﾝ文字列(&T):", "Option s&tring:"), 5767);
  extra_ = new QPlainTextEdit(this);
  // Tab leaves the field instead of entering a tab character.
  extra_->setTabChangesFocus(true);
  kzui::set_control_id(extra_, 5764);
  extra_label->setBuddy(extra_);
  extra_->installEventFilter(this);
  grid->addWidget(extra_label, 5, 0, 1, 2);
  grid->addWidget(extra_, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  // The combo index is itself the stored level. The value and its change bit are written before
  // Commit runs, and Commit runs inside Guard with the rest of the handler.
  connect(level_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    LnkData* r = record();
    if (r && i >= 0) {
      r->w = i;
      r->MarkChange(LnkData::kGroupBasic, 0x8);
    }
    Guard([this] {
      Commit();
      PageModified();
      DataChanged();
    });
  });
  // textChanged also fires for setText, so without the page_loading test LoadFromData would mark
  // the entry point as changed each time the page is filled.
  connect(entry_, &QLineEdit::textChanged, this, [this] {
    LnkData* r = record();
    if (page_loading() || !r) return;
    r->entry = stored(entry_->text());
    r->MarkChange(LnkData::kGroupBasic, 0x4);
    Typed();
  });
  connect(extra_, &QPlainTextEdit::textChanged, this, [this] {
    LnkData* r = record();
    if (page_loading() || !r) return;
    QString t = extra_->toPlainText();
    // The editor separates lines with a bare line feed, the record with CR LF: "a\nb" is stored as
    // "a\r\nb". LoadFromData turns it back, and both replacements must stay in step or line ends
    // would pile up.
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    r->extra = stored(t);
    r->MarkChange(LnkData::kGroupBasic, 0x20);
    Typed();
  });
}

// Fills the controls from the record and can run again and again. The entry point and the level
// are hidden with their labels when their flags are 0, but their values are filled in all the
// same.
void LnkGeneralCategory::LoadFromData() {
  using namespace lnk_general;
  LnkData* r = record();
  if (locked() || !r) return;
  // The checks are registered at the first load that has a frame, and only once. Without guarded_,
  // each reload would add them again.
  if (!guarded_ && frame()) {
    guarded_ = true;
    frame()->guard().add(entry_, [this](const QString&) { return CheckEntry(); });
    // The option string commits when left (no check of its own).
    frame()->guard().add(extra_, [this](const QString&) {
      if (LnkData* d = record(); d && !locked() && d->Changed(LnkData::kGroupBasic, 0x20)) Commit();
      return QString();
    });
  }
  for (int i = 0; i < 3; ++i) {
    checks_[i]->setVisible(r->flag[kChecks[i].flag] != 0);
    show_check_state(checks_[i], *check_value(*r, i));
  }
  const bool entry = r->flag[23] != 0, level = r->flag[24] != 0;
  entry_->setVisible(entry), entry_label_->setVisible(entry);
  entry_->setText(shown(r->entry));
  level_->setVisible(level), level_label_->setVisible(level);
  // A stored level outside 0 to 2 shows as an empty combo (index -1), and the record keeps its
  // value until the user picks a level.
  level_->setCurrentIndex(r->w >= 0 && r->w < 3 ? r->w : -1);
  QString extra = shown(r->extra);
  extra.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  extra_->setPlainText(extra);
}

// The value and its bit go into the record before Commit. PageModified and DataChanged then tell
// the page and the views of the new state.
void LnkGeneralCategory::OnCheck(int i) {
  using namespace lnk_general;
  if (LnkData* r = record()) {
    *check_value(*r, i) = static_cast<uint8_t>(check_state_of(checks_[i]));
    r->MarkChange(LnkData::kGroupBasic, kChecks[i].bit);
  }
  Commit();
  PageModified();
  DataChanged();
}

// Runs when the entry point is left. An empty result means there is nothing to report. With a bad
// character the field is not committed: the page comes to the front, that single character is
// selected and the message is returned.
QString LnkGeneralCategory::CheckEntry() {
  LnkData* r = record();
  // Without the pending bit 0x4 the text has not been edited, so leaving the field neither checks
  // nor commits it.
  if (locked() || !r || !r->Changed(LnkData::kGroupBasic, 0x4)) return {};
  const int bad = FindBadSymbolChar(entry_->text());
  if (bad < 0) {
    if (QWidget* other = GetInvalidControl(); other && other != entry_) other->setFocus(Qt::OtherFocusReason);
    else Commit();
    return {};
  }
  BringPageToFront();
  frame()->guard().select_part(entry_, bad, 1);
  return page_text(8143, "E4605W: 指定できない文字が含まれています。",
                   "E4605W: The text holds characters that cannot be specified.");
}

// A hidden entry point is not judged, since the user could not reach it to correct it.
QWidget* LnkGeneralCategory::GetInvalidControl() {
  if (locked() || page_loading() || !entry_->isVisible()) return nullptr;
  return FindBadSymbolChar(entry_->text()) >= 0 ? entry_ : nullptr;
}

bool LnkGeneralCategory::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the option string closes the settings dialog.
  if (watched == extra_ && event->type() == QEvent::KeyPress && !locked() &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (QWidget* w = window()) w->close();
    return true;
  }
  return LnkCategory::eventFilter(watched, event);
}

// Symbol definitions: NAME=VALUE entries without checks, journalled.

LnkSymbolCategory::LnkSymbolCategory() : LnkCategory(5231) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(list_ids::make_label(this, tr2("ｼﾝﾎﾞﾙ名(&M):", "Sy&mbol name:"), 5675), 0, 0);
  name_ = new QLineEdit(this);
  name_->setMaxLength(4096);
  kzui::set_control_id(name_, 5670);
  grid->addWidget(name_, 0, 1);
  set_ = list_ids::make_button(this, tr2("設定(&S)", "&Set"), 5669);
  grid->addWidget(set_, 0, 2);
  grid->addWidget(list_ids::make_label(this, tr2("設定値(&V):", "&Value:"), 5676), 1, 0);
  value_ = new QLineEdit(this);
  value_->setMaxLength(4096);
  kzui::set_control_id(value_, 5671);
  grid->addWidget(value_, 1, 1);
  del_ = list_ids::make_button(this, tr2("削除(&D)", "&Delete"), 5668);
  grid->addWidget(del_, 1, 2);
  grid->addWidget(list_ids::make_label(this, tr2("ｼﾝﾎﾞﾙ名ﾘｽﾄ(&L):", "Symbol name &list:"), 5674), 2, 0, 1, 3);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, 5673);
  grid->addWidget(list_, 3, 0, 1, 3);
  DefaultWhileTyping(name_, set_);
  DefaultWhileTyping(value_, set_);
  del_->installEventFilter(this);
  connect(set_, &QPushButton::clicked, this, [this] { Guard([this] { OnSet(); }); });
  connect(del_, &QPushButton::clicked, this, [this] { Guard([this] { OnDelete(); }); });
  // Rebuilding the list moves the current row too. This handler then refreshes the two fields and
  // the buttons, except while the category is locked.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (locked()) return;
    ShowSelected();
    UpdateButtons();
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(value_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

void LnkSymbolCategory::LoadFromData() {
  if (!record()) return;
  name_->clear();
  value_->clear();
  Fill({});
}

// The list sorted by text (no case); entries_[row] is the record's index.
void LnkSymbolCategory::Fill(const std::string& select) {
  LnkData* r = record();
  list_->clear();
  // entries_ holds indices into r->symbols, so it is out of date after any insert or erase there.
  // OnSet and OnDelete therefore call Fill before they use a row again.
  entries_.clear();
  if (r && r->flag[10])
    for (size_t i = 0; i < r->symbols.size(); ++i) entries_.push_back(i);
  // r may be null here, but then entries_ is empty and neither the sort nor the loop calls this.
  auto text = [r](size_t i) { return shown(r->symbols[i].name + "=" + r->symbols[i].value); };
  // entries_ is filled and sorted before the first item is added, because setCurrentItem below
  // triggers ShowSelected, which looks up the row in it. Entries whose texts differ only in case
  // keep their record order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [&](size_t a, size_t b) { return text(a).compare(text(b), Qt::CaseInsensitive) < 0; });
  for (size_t i : entries_) {
    auto* item = new QListWidgetItem(text(i), list_);
    // Entries with state bit 4 are listed without the enabled flag, so they appear greyed and
    // cannot be picked.
    item->setFlags((r->symbols[i].state & 4) ? Qt::ItemIsSelectable : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (!select.empty() && r->symbols[i].name == select) list_->setCurrentItem(item);
  }
  UpdateButtons();
}

// Copies the current entry into the two fields, or empties them when there is no current row or
// the row has no entry behind it.
void LnkSymbolCategory::ShowSelected() {
  const int row = list_->currentRow();
  LnkData* r = record();
  if (row < 0 || !r || row >= static_cast<int>(entries_.size())) {
    name_->clear();
    value_->clear();
    return;
  }
  const kzopt::DefineEntry& e = r->symbols[entries_[static_cast<size_t>(row)]];
  name_->setText(shown(e.name));
  value_->setText(shown(e.value));
  list_ids::caret_to_end(name_);
  list_ids::caret_to_end(value_);
}

void LnkSymbolCategory::UpdateButtons() {
  // The texts are tested untrimmed, so a field of blanks still enables Set. OnSet trims and then
  // asks for the missing text.
  set_->setEnabled(!name_->text().isEmpty() && !value_->text().isEmpty());
  del_->setEnabled(list_->currentRow() >= 0);
}

// Checks in the order name missing, bad character, value missing, name already listed, and leaves
// at the first that fails with the record untouched. Otherwise the new entry replaces those of the
// same name.
void LnkSymbolCategory::OnSet() {
  if (locked()) return;
  const QString name = name_->text().trimmed(), value = value_->text().trimmed();
  if (name.isEmpty()) {
    page_message(8169, "E4631W: ｼﾝﾎﾞﾙ名を指定して下さい。", "E4631W: Specify a symbol name.", "", kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
    return;
  }
  if (const int bad = FindBadSymbolChar(name); bad >= 0) {
    page_message(8143, "E4605W: 指定できない文字が含まれています。",
                 "E4605W: The text holds characters that cannot be specified.", "", kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->setSelection(bad, 1);
    return;
  }
  if (value.isEmpty()) {
    page_message(8170, "E4632W: 設定値を指定して下さい。", "E4632W: Specify a value.", "", kzprj::kMbOk);
    value_->setFocus(Qt::OtherFocusReason);
    value_->selectAll();
    return;
  }
  LnkData* r = record();
  const std::string sname = stored(name), svalue = stored(value);
  bool clash = false;
  // Names are compared exactly, so "abc" and "ABC" are two symbols here although the list sorts
  // them without regard to case.
  if (r && r->flag[10])
    for (const auto& e : r->symbols) clash = clash || e.name == sname;
  if (clash && page_message(8173, "E4635W: 同名のｼﾝﾎﾞﾙ名がすでに登録されています。内容を変更しますか？",
                            "E4635W: A symbol of that name is listed already. Change it?", "",
                            kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  if (r) {
    // The old entry goes first, so that the position counted below refers to the list without it.
    r->symbols.erase(std::remove_if(r->symbols.begin(), r->symbols.end(),
                                    [&](const kzopt::DefineEntry& e) { return e.name == sname; }),
                     r->symbols.end());
    const kzopt::DefineEntry e{sname, svalue, 1};
    const QString text = shown(sname + "=" + svalue);
    // Counts the entries whose text sorts at or before the new one. In a sorted record with A=1
    // and C=3, the text B=2 gives at = 1 and lands between them.
    size_t at = 0;
    for (const auto& other : r->symbols)
      if (shown(other.name + "=" + other.value).compare(text, Qt::CaseInsensitive) <= 0) ++at;
    r->symbols.insert(r->symbols.begin() + static_cast<std::ptrdiff_t>(at), e);
    // The journal gets the entry with 1 for a set and, in OnDelete, with 2 for a removal. It is
    // written before Commit.
    r->AddDefineChange(e, 1);
    Commit();
  }
  Fill(sname);
  ShowSelected();
  name_->setFocus(Qt::OtherFocusReason);
  PageModified();
  DataChanged();
  UpdateButtons();
}

void LnkSymbolCategory::OnDelete() {
  if (locked()) return;
  const int row = list_->currentRow();
  if (row < 0) {
    page_message(8140, "E4602W: ﾘｽﾄの選択項目がありません。", "E4602W: No item of the list is selected.", "", kzprj::kMbOk);
    return;
  }
  if (LnkData* r = record(); r && row < static_cast<int>(entries_.size())) {
    const size_t i = entries_[static_cast<size_t>(row)];
    // Copied by value, because the erase below destroys the entry that the journal still needs.
    const kzopt::DefineEntry e = r->symbols[i];
    r->symbols.erase(r->symbols.begin() + static_cast<std::ptrdiff_t>(i));
    r->AddDefineChange(e, 2);
    Commit();
  }
  Fill({});
  // The selection stays at the same row, or moves to the new last one: deleting row 2 of three
  // leaves two entries and selects row 1.
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
  ShowSelected();
  name_->setFocus(Qt::OtherFocusReason);
  PageModified();
  DataChanged();
  UpdateButtons();
}

// List output: four list switches over the layout fields.

namespace lnk_list {

struct CheckItem {
  int id;
  const char* ja;
  const char* en;
  uint32_t bit;
  int flag;
};
// Other code uses these positions as fixed numbers: box 1 depends on box 0, boxes 5 and 6 belong
// to the layout, and box 6 also switches off the line count. Reordering the table means changing
// kLists, check_value, Enable and OnCheck too.
constexpr CheckItem kChecks[7] = {
    {5708, "ﾏｯﾌﾟﾘｽﾄﾌｧｲﾙの作成(&K)", "Ma&p list file", 0x1, 11},
    {5990, "ﾒﾓﾘ使用情報ﾘｽﾄの出力(&I)", "Memory use &information", 0x2, 12},
    {5707, "外部ｼﾝﾎﾞﾙ相互参照情報ﾘｽﾄを作成(&E)", "&External symbol cross-reference list", 0x4, 13},
    {5709, "ﾛｰｶﾙｼﾝﾎﾞﾙﾘｽﾄを作成(&L)", "&Local symbol list", 0x8, 14},
    {5712, "ｾｸｼｮﾝ詳細ﾏｯﾌﾟﾘｽﾄを作成(&S)", "&Section detail map list", 0x10, 15},
    {5710, "名前の省略解除(&G)", "Unabbreviated names (&G)", 0x20, 16},
    {5711, "改頁を抑止(&B)", "Suppress page &breaks", 0x40, 17}};
// The four lists that enable the layout.
constexpr int kLists[4] = {0, 4, 3, 2};

// Entry 0 is the line count and entry 1 the column count. number_value, OnNumber and CheckNumber
// rely on that order.
constexpr ListNumberItem kNumbers[2] = {
    {5714, 5717, "行数(&N):", "Li&nes:", 0x80, 18, 20, 255, 8148, "E4610W: 行数の範囲は 20～255 です。",
     "E4610W: The lines must be from 20 to 255."},
    {5713, 5716, "桁数(&M):", "Colu&mns:", 0x100, 19, 70, 1023, 8150, "E4612W: 桁数の範囲は 70～1023 です。",
     "E4612W: The columns must be from 70 to 1023."}};

// Same order as kChecks, with i from 0 to 6. The pointer leads into the record, so writing through
// it changes the record directly.
uint8_t* check_value(LnkData& r, int i) {
  uint8_t* v[7] = {&r.map_list, &r.mmi, &r.xlf, &r.slf, &r.mlf, &r.dt, &r.pl_zero};
  return v[i];
}
std::string* number_value(LnkData& r, int i) { return i == 0 ? &r.pl : &r.pw; }
bool in_range(const QString& text, uint32_t low, uint32_t high) { return NumberInRange(text, low, high); }

}  // namespace lnk_list

LnkListCategory::LnkListCategory() : LnkCategory(5234) {
  using namespace lnk_list;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 7; ++i) {
    checks_[i] = lnk_check(this, tr2(kChecks[i].ja, kChecks[i].en), kChecks[i].id);
    if (i == 1) checks_[i]->setContentsMargins(20, 0, 0, 0);
    grid->addWidget(checks_[i], i, 0, 1, 2);
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { Guard([this, i] { OnCheck(i); }); });
  }
  for (int i = 0; i < 2; ++i) {
    number_labels_[i] = list_ids::make_label(this, tr2(kNumbers[i].ja, kNumbers[i].en), kNumbers[i].label);
    numbers_[i] = new QLineEdit(this);
    numbers_[i]->setMaxLength(255);
    kzui::set_control_id(numbers_[i], kNumbers[i].id);
    number_labels_[i]->setBuddy(numbers_[i]);
    grid->addWidget(number_labels_[i], 7 + i, 0);
    grid->addWidget(numbers_[i], 7 + i, 1);
    // This fires for setText as well. OnNumber turns those calls away through loading_ and
    // page_loading.
    connect(numbers_[i], &QLineEdit::textChanged, this, [this, i] { Guard([this, i] { OnNumber(i); }); });
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(9, 1);
}

void LnkListCategory::LoadFromData() {
  using namespace lnk_list;
  LnkData* r = record();
  if (locked() || !r) return;
  if (!guarded_ && frame()) {
    guarded_ = true;
    for (int i = 0; i < 2; ++i) frame()->guard().add(numbers_[i], [this, i](const QString&) { return CheckNumber(i); });
  }
  // This category's own flag covers the setText calls below, which would otherwise run OnNumber
  // and mark both numbers as changed.
  loading_ = true;
  for (int i = 0; i < 7; ++i) {
    checks_[i]->setVisible(r->flag[kChecks[i].flag] != 0);
    show_check_state(checks_[i], *check_value(*r, i));
  }
  for (int i = 0; i < 2; ++i) {
    const bool on = r->flag[kNumbers[i].flag] != 0;
    numbers_[i]->setVisible(on), number_labels_[i]->setVisible(on);
    numbers_[i]->setText(shown(*number_value(*r, i)));
  }
  loading_ = false;
  // Must come last, since it reads the states of the boxes just set.
  Enable();
}

// Only state 1 counts as on. If just box 3 is on, boxes 5 and 6 and the column count are enabled,
// the line count too as long as box 6 is in state 0, and box 1 stays greyed because box 0 is off.
void LnkListCategory::Enable() {
  using namespace lnk_list;
  bool any = false;
  for (int i : kLists) any = any || check_state_of(checks_[i]) == 1;
  checks_[1]->setEnabled(check_state_of(checks_[0]) == 1);
  checks_[5]->setEnabled(any), checks_[6]->setEnabled(any);
  numbers_[1]->setEnabled(any), number_labels_[1]->setEnabled(any);
  const bool lines = any && check_state_of(checks_[6]) == 0;
  numbers_[0]->setEnabled(lines), number_labels_[0]->setEnabled(lines);
}

void LnkListCategory::OnCheck(int i) {
  using namespace lnk_list;
  if (LnkData* r = record()) {
    *check_value(*r, i) = static_cast<uint8_t>(check_state_of(checks_[i]));
    r->MarkChange(LnkData::kGroupList, kChecks[i].bit);
    // Box 6 decides whether the line count applies, so the text in the field is stored again
    // together with it, whatever OnNumber kept last.
    if (i == 6 && !numbers_[0]->text().isEmpty()) {
      r->pl = stored(numbers_[0]->text());
      r->MarkChange(LnkData::kGroupList, kNumbers[0].bit);
    }
  }
  Commit();
  PageModified();
  DataChanged();
  // Boxes 1 and 5 control no other field, so Enable has nothing to do for them.
  if (i != 5 && i != 1) Enable();
}

// Stores the number in its converted form. Text that does not convert is stored as empty while the
// number is in use, and as typed while it is not. The bit is marked in each case, so CheckNumber
// will look at the field when it is left.
void LnkListCategory::OnNumber(int i) {
  using namespace lnk_list;
  LnkData* r = record();
  if (loading_ || page_loading() || !r) return;
  const std::string typed = stored(numbers_[i]->text());
  std::string converted;
  bool listed = false;
  for (int k : kLists) listed = listed || check_state_of(checks_[k]) != 0;
  // The column count is in use whenever a list is; the line count needs box 6 in state 0 as well.
  const bool active = listed && (i != 0 || check_state_of(checks_[6]) == 0);
  if (kzopt::RadixConvertText(typed, converted, 4096, 10, 10)) *number_value(*r, i) = converted;
  else *number_value(*r, i) = active ? std::string() : typed;
  r->MarkChange(LnkData::kGroupList, kNumbers[i].bit);
  Typed();
}

QString LnkListCategory::CheckNumber(int i) {
  using namespace lnk_list;
  LnkData* r = record();
  if (locked() || !r || !r->Changed(LnkData::kGroupList, kNumbers[i].bit)) return {};
  // With page breaks suppressed the line count plays no part, so its text is not held against the
  // user.
  if (i == 0 && check_state_of(checks_[6]) != 0) return {};
  if (in_range(numbers_[i]->text(), kNumbers[i].low, kNumbers[i].high)) {
    // Commits only when the other number is fine too. Leaving a correct line count while the
    // column count is out of range moves the focus to the columns and commits nothing yet.
    if (QWidget* bad = GetInvalidControl(); bad && bad != numbers_[i]) bad->setFocus(Qt::OtherFocusReason);
    else Commit();
    return {};
  }
  BringPageToFront();
  return page_text(kNumbers[i].message, kNumbers[i].message_ja, kNumbers[i].message_en);
}

// Returns the first number out of range, lines before columns. An empty field passes, and with no
// list switched on neither number is judged.
QWidget* LnkListCategory::GetInvalidControl() {
  using namespace lnk_list;
  if (locked()) return nullptr;
  bool listed = false;
  for (int k : kLists) listed = listed || check_state_of(checks_[k]) != 0;
  if (!listed) return nullptr;
  for (int i = 0; i < 2; ++i) {
    if (i == 0 && check_state_of(checks_[6]) != 0) continue;
    const QString t = numbers_[i]->text();
    if (!t.isEmpty() && !in_range(t, kNumbers[i].low, kNumbers[i].high)) return numbers_[i];
  }
  return nullptr;
}

// Library control: the search paths in order (the path list family) and
// two switches.

namespace {

PathCategory<LnkData>::Ids library_ids() {
  // The ten numbers fill the members of Ids by position, so their order must follow its
  // declaration.
  PathCategory<LnkData>::Ids ids{5233, 5701, 5704, 5695, 5694, 5696, 5698, 5697, 5703, 5706};
  ids.empty_id = 8172;
  ids.empty_ja = "E4634W: ﾗｲﾌﾞﾗﾘ検索ﾊﾟｽを指定してください。";
  ids.empty_en = "E4634W: Specify a library search path.";
  ids.label_ja = "ﾗｲﾌﾞﾗﾘ検索ﾊﾟｽ(&P):";
  ids.label_en = "Library search &path:";
  ids.list_ja = "ﾗｲﾌﾞﾗﾘ検索ﾊﾟｽﾘｽﾄ(&L):";
  ids.list_en = "Search path &list:";
  return ids;
}

}  // namespace

LnkLibraryCategory::LnkLibraryCategory() : PathCategory<LnkData>(library_ids()) {
  nd_ = lnk_check(this, tr2("ﾃﾞﾌｫﾙﾄﾗｲﾌﾞﾗﾘの検索を行わない(&F)", "Do not search the de&fault libraries"), 5699);
  nci_ = lnk_check(this, tr2("ﾗｲﾌﾞﾗﾘﾌｧｲﾙのﾃﾞﾊﾞｯｸﾞ情報の有無をﾁｪｯｸしない(&C)",
                              "Do not &check the debug information of library files"),
                    6237);
  // The two boxes go into rows 6 and 7 of the grid that the base class has built.
  grid()->addWidget(nd_, 6, 0, 1, 4);
  grid()->addWidget(nci_, 7, 0, 1, 4);
  connect(nd_, &QCheckBox::clicked, this, [this] { Guard([this] { OnCheck(0); }); });
  connect(nci_, &QCheckBox::clicked, this, [this] { Guard([this] { OnCheck(1); }); });
}

void LnkLibraryCategory::LoadFromData() {
  // The base class loads the path list first; the two boxes added here follow. The first is shown
  // by the same test as the path option, the second by flag 29 alone.
  PathCategory<LnkData>::LoadFromData();
  LnkData* r = record();
  if (locked() || !r) return;
  nd_->setVisible(PathRecord<LnkData>::present(*r));
  show_check_state(nd_, r->nd);
  nci_->setVisible(r->flag[29] != 0);
  show_check_state(nci_, r->nci);
}

void LnkLibraryCategory::PathsChanged() {
  if (auto* p = dynamic_cast<CManGuiTolOptLnk*>(frame()); p && !locked()) p->set_modified(true);
}

// Box 0 is nd with bit 0x1, box 1 is nci with bit 0x4. PathsChanged is used here simply to mark
// the page as modified.
void LnkLibraryCategory::OnCheck(int i) {
  if (locked()) return;
  QCheckBox* b = i == 0 ? nd_ : nci_;
  if (LnkData* r = record()) {
    (i == 0 ? r->nd : r->nci) = static_cast<uint8_t>(check_state_of(b));
    r->MarkChange(LnkData::kGroupLibrary, i == 0 ? 0x1 : 0x4);
  }
  Commit();
  PathsChanged();
  DataChanged();
}

}  // namespace kztolopt
