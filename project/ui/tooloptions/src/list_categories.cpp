// The list categories of the assembler and compiler pages: the macro
// names (NAME or NAME=VALUE with a check, edits journalled so that each
// target keeps its other entries) and the include paths (an ordered list
// given to every target whole).
#include "kztolopt/categories.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "kzopt/paths.h"
#include "kzui/helpers.h"
#include "kzui/services.h"
#include "kztolopt/settings.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::shown_path;
using kzprjmod::stored;
using kzprjmod::stored_path;
using kzprjmod::tr2;

// The first character that a symbol name may not hold (a letter or '_'
// first, then letters, digits and '_'; nothing outside ASCII), as a
// character index; -1 when the name is valid.
int FindBadSymbolChar(const QString& name) {
  // An empty name passes as -1, so OnSet tests for emptiness first. "1AB" gives 0, because a digit
  // may not lead, and "AB-C" gives 2.
  for (int i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || (i > 0 && digit))) return i;
  }
  return -1;
}

// What the categories share: the page they sit in, the record, the common
// change steps.
ListCategory::ListCategory(int dialog_id) : CManGuiTolOptCategory(dialog_id) {}

// Null while the parent is not such a frame; the callers test for that before they use it.
CManGuiTolOptFrame* ListCategory::frame() const { return dynamic_cast<CManGuiTolOptFrame*>(parentWidget()); }

// True only when a sheet is found and its out_of_memory is set; without a frame or a sheet the
// category counts as unlocked. The edit handlers ask this first and then leave the record as it
// is.
bool ListCategory::locked() const {
  CManGuiTolOptFrame* f = frame();
  auto* s = f ? dynamic_cast<CManGuiTolOpt*>(f->sheet()) : nullptr;
  return s && s->out_of_memory;
}

// Without a frame the handler still runs, only without the frame's wrapper.
void ListCategory::Guard(const std::function<void()>& handler) {
  if (CManGuiTolOptFrame* f = frame()) f->Guarded(handler);
  else handler();
}

// Hands over the page's data by page number, so a handler must have written the record before it
// calls this. Without a frame or an owner the edit simply stays in the record.
void ListCategory::Commit() {
  CManGuiTolOptFrame* f = frame();
  if (!f || !f->owner()) return;
  f->owner()->CommitPageData(f->page_number());
}

void ListCategory::DataChanged() {
  if (CManGuiTolOptFrame* f = frame(); f && !locked()) f->RefreshOptionText();
}

// The button becomes the dialog's default while a field has the focus.
void ListCategory::DefaultWhileTyping(QLineEdit* field, QPushButton* button) {
  // One filter serves two purposes: the focus events move the default button, and the key events
  // make Enter click. The map is keyed by the field so that eventFilter can find the button that
  // belongs to it.
  field->installEventFilter(this);
  typing_[field] = button;
}

bool ListCategory::eventFilter(QObject* watched, QEvent* event) {
  auto it = typing_.find(watched);
  // Watched buttons have no entry in typing_, so focus events move the default only for fields.
  if (it != typing_.end() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Control 1 of the window gives up the default when the field gains the focus and gets it back
    // when the field loses it.
    auto* ok = qobject_cast<QPushButton*>(kzui::find_control(window(), 1));
    const bool in = event->type() == QEvent::FocusIn;
    if (ok) ok->setDefault(!in);
    it->second->setDefault(in);
  }
  if (event->type() == QEvent::KeyPress && !locked()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // In a field Enter clicks the paired button; on a watched button it clicks that button
      // itself.
      QPushButton* b = it != typing_.end() ? it->second : qobject_cast<QPushButton*>(watched);
      if (b) {
        // The key is consumed even when the button is disabled. Otherwise Enter would travel on to
        // the dialog and could press its default button.
        if (b->isEnabled()) b->click();
        return true;
      }
    }
  }
  return CManGuiTolOptCategory::eventFilter(watched, event);
}

namespace list_ids {

QPushButton* make_button(QWidget* parent, const QString& text, int id) {
  auto* b = new QPushButton(text, parent);
  kzui::set_control_id(b, id);
  // Qt makes an auto-default button the default as soon as it gets the focus, which would upset
  // the default that eventFilter and OnMove set by hand.
  b->setAutoDefault(false);
  return b;
}

QLabel* make_label(QWidget* parent, const QString& text, int id) {
  auto* l = new QLabel(text, parent);
  kzui::set_control_id(l, id);
  return l;
}

void caret_to_end(QLineEdit* e) { e->setCursorPosition(static_cast<int>(e->text().size())); }

// Name A with an empty value gives "A", with value 1 it gives "A=1". The same text is the sort
// key, so display and order cannot drift apart.
QString entry_text(const kzopt::DefineEntry& e) {
  return shown(e.value.empty() ? e.name : e.name + "=" + e.value);
}

}  // namespace list_ids

// Macro names.

template <class R>
MacroCategory<R>::MacroCategory(const Ids& ids) : ListCategory(ids.dialog), ids_(ids) {
  using namespace list_ids;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(make_label(this, tr2("ﾏｸﾛ名(&M):", "&Macro name:"), ids.name_label), 0, 0);
  name_ = new QLineEdit(this);
  name_->setMaxLength(4096);
  kzui::set_control_id(name_, ids.name);
  grid->addWidget(name_, 0, 1);
  set_ = make_button(this, tr2("設定(&S)", "&Set"), ids.set);
  grid->addWidget(set_, 0, 2);
  grid->addWidget(make_label(this, tr2("設定値(&V):", "&Value:"), ids.value_label), 1, 0);
  value_ = new QLineEdit(this);
  value_->setMaxLength(4096);
  kzui::set_control_id(value_, ids.value);
  grid->addWidget(value_, 1, 1);
  del_ = make_button(this, tr2("削除(&D)", "&Delete"), ids.del);
  grid->addWidget(del_, 1, 2);
  grid->addWidget(make_label(this, tr2("ﾏｸﾛ名ﾘｽﾄ(&L):", "Macro name &list:"), ids.list_label), 2, 0, 1, 3);
  list_ = new kzui::CheckList(this);
  kzui::set_control_id(list_, ids.list);
  grid->addWidget(list_, 3, 0, 1, 3);
  DefaultWhileTyping(name_, set_);
  DefaultWhileTyping(value_, set_);
  // Delete belongs to no field, so it gets the filter alone: Enter clicks it while it has the
  // focus.
  del_->installEventFilter(this);
  connect(set_, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(del_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (locked()) return;
    ShowSelected();
    UpdateButtons();
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(value_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  list_->on_check_changed = [this](int row, bool on) { OnCheckChanged(row, on); };
  UpdateButtons();
}

template <class R>
R* MacroCategory<R>::record() const {
  // The cast is unchecked: a category may only sit in a page whose record really is an R.
  CManGuiTolOptFrame* f = frame();
  return f ? static_cast<R*>(f->record()) : nullptr;
}

template <class R>
void MacroCategory<R>::LoadFromData() {
  R* r = record();
  if (!r) return;
  // Three states are on only while rows are filled. A stored state can be 2 (mixed), whereas a
  // user's change reaches OnCheckChanged as plain on or off.
  list_->set_three_state(true);
  name_->clear();
  value_->clear();
  list_->clear();
  entries_.clear();
  // With both availability flags off the list stays empty, whatever the record holds; OnSet
  // applies the same test when it looks for clashes.
  if (r->flag[3] || r->flag[4])
    for (size_t i = 0; i < r->macros.size(); ++i) {
      const kzopt::DefineEntry& e = r->macros[i];
      // The bit of value 4 is separate from the check state: state 5 passes false here and sets
      // check 1, state 1 passes true and sets check 1.
      const int row = list_->add_row(list_ids::entry_text(e), false, !(e.state & 4));
      list_->set_check(row, e.state & ~4);
      entries_.push_back(i);
    }
  SortRows();
  UpdateButtons();
  list_->set_three_state(false);
}

// The list shows the entries sorted by text (the record keeps its order);
// entries_[row] is the record's index of a row.
template <class R>
void MacroCategory<R>::SortRows() {
  R* r = record();
  if (!r) return;
  // Only the index list is sorted, never the record. Entries b, A, c at 0, 1, 2 give the order 1,
  // 0, 2; the stable sort keeps texts that differ only in case in their previous order.
  std::vector<size_t> order = entries_;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return list_ids::entry_text(r->macros[a]).compare(list_ids::entry_text(r->macros[b]), Qt::CaseInsensitive) < 0;
  });
  // The mode is saved and put back because LoadFromData calls this with three states on, the edit
  // handlers with whatever the list has.
  const bool three = list_->three_state();
  list_->set_three_state(true);
  list_->clear();
  for (size_t i : order) {
    const kzopt::DefineEntry& e = r->macros[i];
    const int row = list_->add_row(list_ids::entry_text(e), false, !(e.state & 4));
    list_->set_check(row, e.state & ~4);
  }
  list_->set_three_state(three);
  entries_ = order;
}

template <class R>
void MacroCategory<R>::ShowSelected() {
  const int row = list_->currentRow();
  R* r = record();
  // The row is checked against entries_ as well, since the list can signal a change while the two
  // differ in length. With no usable row both fields are emptied.
  if (row < 0 || !r || row >= static_cast<int>(entries_.size())) {
    name_->clear();
    value_->clear();
    return;
  }
  const kzopt::DefineEntry& e = r->macros[entries_[static_cast<size_t>(row)]];
  name_->setText(shown(e.name));
  value_->setText(shown(e.value));
  list_ids::caret_to_end(name_);
  list_ids::caret_to_end(value_);
}

template <class R>
void MacroCategory<R>::UpdateButtons() {
  // The text is not trimmed here, so blanks alone enable Set; OnSet trims and then answers with
  // its message.
  set_->setEnabled(!name_->text().isEmpty());
  del_->setEnabled(list_->currentRow() >= 0);
}

template <class R>
void MacroCategory<R>::OnSet() {
  if (locked()) return;
  R* r = record();
  if (!r) return;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    page_message(8152, "E4614W: ﾏｸﾛ名を指定してください。", "E4614W: Specify a macro name.", "", kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
    return;
  }
  if (const int bad = FindBadSymbolChar(name); bad >= 0) {
    page_message(8143, "E4605W: 指定できない文字が含まれています。", "E4605W: The name holds a character that cannot be used.",
                 "", kzprj::kMbOk);
    name_->setFocus(Qt::OtherFocusReason);
    name_->setSelection(bad, 1);
    return;
  }
  // Only the name is checked for characters. The value may hold anything or be empty, in which
  // case the entry is the bare name.
  const std::string sname = stored(name), svalue = stored(value_->text().trimmed());
  // A name that is new to the list starts out checked.
  int check = 1;
  // Record indices of the entries with the same name, in ascending order. Names are compared
  // exactly, so abc and ABC are two macros although the list sorts them as equal.
  std::vector<size_t> clashes;
  // Only the listed entries clash (with both availability flags off the
  // list shows none).
  if (r->flag[3] || r->flag[4])
    for (size_t i = 0; i < r->macros.size(); ++i)
      if (r->macros[i].name == sname) clashes.push_back(i);
  // Nothing has been changed up to this point, so any answer but Yes leaves record and list as
  // they were.
  if (!clashes.empty() &&
      page_message(8154, "E4616W: 同名のﾏｸﾛ名がすでに登録されています。内容を変更しますか？",
                   "E4616W: A macro of that name is listed already. Change it?", "", kzprj::kMbYesNo) != kzprj::kIdYes)
    return;
  // Each pass overwrites the last, so the last clash decides the check; an entry with the bit of
  // value 4 counts as checked.
  for (size_t i : clashes) check = (r->macros[i].state & 4) ? 1 : r->macros[i].state;
  // One entry stays: a removed entry whose state differs makes it mixed.
  for (auto it = clashes.rbegin(); it != clashes.rend(); ++it) {
    // For clashes with states 1 and 0 the loop above ends with check 0; the last entry agrees, the
    // first does not, and the new entry becomes 2. A single clash with state 0 stays 0.
    if ((r->macros[*it].state & ~4) != check) check = 2;
    // Erasing from the back keeps the remaining indices valid: for clashes 1 and 4, entry 4 goes
    // first and 1 still names the same entry.
    r->macros.erase(r->macros.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  kzopt::DefineEntry e{sname, svalue, static_cast<uint8_t>(check)};
  // The record's index: where the sorted list puts the text.
  const QString text = list_ids::entry_text(e);
  // The position is the number of entries whose text sorts before or equal to the new one. With A
  // and C in the record, a new B gets 1 and lands between them.
  size_t at = 0;
  {
    std::vector<size_t> rest;
    for (size_t i = 0; i < r->macros.size(); ++i) rest.push_back(i);
    int before = 0;
    for (size_t i : rest)
      if (list_ids::entry_text(r->macros[i]).compare(text, Qt::CaseInsensitive) <= 0) ++before;
    at = static_cast<size_t>(before);
    if (at > r->macros.size()) at = r->macros.size();
  }
  r->macros.insert(r->macros.begin() + static_cast<std::ptrdiff_t>(at), e);
  // Journalled as 1 for a set entry; OnDelete passes 2 and OnCheckChanged 3. It must come before
  // Commit, which works on the record.
  r->AddDefineChange(e, 1);
  // Erasing and inserting shifted the record's indices, so the old ones are useless. The list is
  // rebuilt as 0 to n-1 and SortRows then brings it into display order.
  entries_.clear();
  for (size_t i = 0; i < r->macros.size(); ++i) entries_.push_back(i);
  SortRows();
  // Do not use r after this call: the loop below fetches record() anew and finds the entry by
  // name, not by an index from before.
  Commit();
  // The commit may have reloaded the list (a first own copy).
  for (int row = 0; row < list_->count(); ++row)
    if (record() && entries_[static_cast<size_t>(row)] < record()->macros.size() &&
        record()->macros[entries_[static_cast<size_t>(row)]].name == sname)
      list_->setCurrentRow(row);
  // Called directly because setCurrentRow signals nothing when the row is already the current one.
  // The fields then show the entry as stored, with outer blanks removed.
  ShowSelected();
  name_->setFocus(Qt::OtherFocusReason);
  DataChanged();
  UpdateButtons();
}

template <class R>
void MacroCategory<R>::OnDelete() {
  if (locked()) return;
  const int row = list_->currentRow();
  if (row < 0) {
    page_message(8140, "E4602W: ﾘｽﾄの選択項目がありません。", "E4602W: No item of the list is selected.", "", kzprj::kMbOk);
    return;
  }
  R* r = record();
  if (r && row < static_cast<int>(entries_.size())) {
    const size_t i = entries_[static_cast<size_t>(row)];
    // A copy, not a reference: the journal needs the entry after it has been erased.
    const kzopt::DefineEntry e = r->macros[i];
    r->macros.erase(r->macros.begin() + static_cast<std::ptrdiff_t>(i));
    r->AddDefineChange(e, 2);
    entries_.clear();
    for (size_t k = 0; k < r->macros.size(); ++k) entries_.push_back(k);
    SortRows();
    Commit();
  }
  // The selection stays at the same row, or moves to the new last one: deleting row 3 of four rows
  // selects row 2. When the list is empty, ShowSelected clears the fields.
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
  ShowSelected();
  name_->setFocus(Qt::OtherFocusReason);
  DataChanged();
  UpdateButtons();
}

template <class R>
void MacroCategory<R>::OnCheckChanged(int row, bool on) {
  if (locked()) return;
  R* r = record();
  if (!r || row < 0 || row >= static_cast<int>(entries_.size())) return;
  kzopt::DefineEntry& e = r->macros[entries_[static_cast<size_t>(row)]];
  // A plain assignment, so a mixed state and the bit of value 4 are dropped as well: state 6
  // becomes 1 or 0.
  e.state = on ? 1 : 0;
  // Both the record and the journal are written before Commit, since e refers into the record and
  // a commit may lead to a reload.
  r->AddDefineChange(e, 3);
  list_->setCurrentRow(row);
  Commit();
  DataChanged();
}

// Include paths.

template <class R>
PathCategory<R>::PathCategory(const Ids& ids) : ListCategory(ids.dialog), ids_(ids) {
  using namespace list_ids;
  auto* grid = grid_ = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  QLabel* path_label = make_label(this, tr2(ids.label_ja, ids.label_en), ids.path_label);
  grid->addWidget(path_label, 0, 0);
  path_ = new QLineEdit(this);
  kzui::set_control_id(path_, ids.path);
  grid->addWidget(path_, 0, 1);
  browse_ = make_button(this, QStringLiteral("&..."), ids.browse);
  grid->addWidget(browse_, 0, 2);
  add_ = make_button(this, tr2("追加(&D)", "A&dd"), ids.add);
  grid->addWidget(add_, 0, 3);
  QLabel* list_label = make_label(this, tr2(ids.list_ja, ids.list_en), ids.list_label);
  grid->addWidget(list_label, 1, 0, 1, 4);
  list_ = new QListWidget(this);
  kzui::set_control_id(list_, ids.list);
  grid->addWidget(list_, 2, 0, 4, 3);
  del_ = make_button(this, tr2("削除(&E)", "D&elete"), ids.del);
  up_ = make_button(this, tr2("上へ(&U)", "&Up"), ids.up);
  down_ = make_button(this, tr2("下へ(&W)", "Do&wn"), ids.down);
  grid->addWidget(del_, 2, 3);
  grid->addWidget(up_, 3, 3);
  grid->addWidget(down_, 4, 3);
  // The list spans rows 2 to 5, the buttons use 2 to 4. Giving row 5 the spare height keeps the
  // three buttons together at the top.
  grid->setRowStretch(5, 1);
  // The full set of the category's widgets, so that LoadFromData can show or hide them as one.
  controls_ = {path_label, path_, list_label, list_, browse_, add_, del_, up_, down_};
  DefaultWhileTyping(path_, add_);
  // These buttons get the filter without a typing_ entry, so Enter clicks the one that has the
  // focus.
  for (QPushButton* b : {browse_, add_, del_, up_, down_}) b->installEventFilter(this);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(1); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (locked()) return;
    ShowSelected();
    UpdateButtons();
  });
  connect(path_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

template <class R>
R* PathCategory<R>::record() const {
  CManGuiTolOptFrame* f = frame();
  return f ? static_cast<R*>(f->record()) : nullptr;
}

template <class R>
void PathCategory<R>::LoadFromData() {
  R* r = record();
  if (!r) return;
  path_->clear();
  list_->clear();
  // PathRecord<R> holds what differs between the record types: whether the list is present, where
  // the paths are, how a change is marked and whether absent controls are hidden.
  const bool present = PathRecord<R>::present(*r);
  if (PathRecord<R>::kHideAbsent)
    for (QWidget* w : controls_) w->setVisible(present);
  // Rows are added in the record's order and never sorted, so a row number is also the index into
  // the path vector. OnAdd, OnDelete and OnMove have to keep it that way.
  if (present)
    for (const std::string& p : PathRecord<R>::paths(*r)) AddRow(shown_path(p));
  UpdateButtons();
}

template <class R>
void PathCategory<R>::AddRow(const QString& text) {
  // Passing the list as parent appends the item and makes the list its owner. The flags leave out
  // editing, dragging and checking.
  auto* item = new QListWidgetItem(text, list_);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

template <class R>
void PathCategory<R>::ShowSelected() {
  const int row = list_->currentRow();
  path_->setText(row >= 0 ? list_->item(row)->text() : QString());
  list_ids::caret_to_end(path_);
}

template <class R>
void PathCategory<R>::UpdateButtons() {
  add_->setEnabled(!path_->text().isEmpty());
  const int row = list_->currentRow(), n = list_->count();
  del_->setEnabled(row >= 0);
  up_->setEnabled(row > 0);
  // With three rows, row 0 allows only Down, row 2 only Up and row 1 both; a single row allows
  // neither.
  down_->setEnabled(row >= 0 && row < n - 1);
}

// Common end of every edit to the paths. The vector must already be changed, because the mark and
// the commit refer to its present content; PathsChanged follows even without a record.
template <class R>
void PathCategory<R>::Changed() {
  if (R* r = record()) {
    PathRecord<R>::mark(*r);
    Commit();
  }
  PathsChanged();
}

template <class R>
void PathCategory<R>::OnAdd() {
  if (locked()) return;
  const QString path = path_->text().trimmed();
  if (path.isEmpty()) {
    page_message(ids_.empty_id, ids_.empty_ja, ids_.empty_en, "", kzprj::kMbOk);
    path_->setFocus(Qt::OtherFocusReason);
    path_->selectAll();
    return;
  }
  // The expansion is checked; the typed text is stored in the project's
  // form and listed in the Linux one.
  CManGuiTolOptFrame* f = frame();
  const std::string kept = stored_path(path);
  const QString row = shown_path(kept);
  // Checking the expanded text also catches a forbidden character that only a macro brings in.
  // Without an owner there is nothing to expand with, and the stored form is checked itself.
  const std::string work = f && f->owner() ? f->owner()->model().ExpandOptionTextMacros(kept) : kept;
  if (work.find_first_of(",;*?\"<>|") != std::string::npos) {
    page_message(8144, "E4606W: 指定できない文字が含まれています。", "E4606W: The path holds characters that cannot be used.",
                 "\r\n , ; * ? \\ \" < > |", kzprj::kMbOk);
    path_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Duplicates are found by the listed text without regard to case, so Inc and inc count as the
  // same path. The typed text stays in the field for correction.
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->text().compare(row, Qt::CaseInsensitive) == 0) {
      page_message(8139, "E4601W: 二重指定です。", "E4601W: Specified twice.", "", kzprj::kMbOk);
      return;
    }
  AddRow(row);
  // Row and path are both appended at the end, which keeps row numbers and vector indices equal.
  if (R* r = record()) PathRecord<R>::paths(*r).push_back(kept);
  list_->setCurrentRow(list_->count() - 1);
  Changed();
  // A reload during the commit empties the field, so it is filled again from whichever row is
  // current now.
  ShowSelected();
  path_->setFocus(Qt::OtherFocusReason);
  DataChanged();
  UpdateButtons();
}

template <class R>
void PathCategory<R>::OnDelete() {
  if (locked()) return;
  const int row = list_->currentRow();
  if (row < 0) {
    page_message(8140, "E4602W: ﾘｽﾄの選択項目がありません。", "E4602W: No item of the list is selected.", "", kzprj::kMbOk);
    return;
  }
  // takeItem removes the item from the list's ownership, so it has to be deleted here.
  delete list_->takeItem(row);
  R* r = record();
  // The record is touched only if it has a path at this index; otherwise only the row disappears
  // and nothing is committed.
  if (r && row < static_cast<int>(PathRecord<R>::paths(*r).size())) {
    std::vector<std::string>& paths = PathRecord<R>::paths(*r);
    paths.erase(paths.begin() + row);
    Changed();
  }
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
  ShowSelected();
  path_->setFocus(Qt::OtherFocusReason);
  DataChanged();
  UpdateButtons();
}

template <class R>
void PathCategory<R>::OnMove(int step) {
  if (locked()) return;
  const int row = list_->currentRow(), to = row + step;
  // The buttons are normally disabled at the ends; this keeps the index valid in any case.
  if (row < 0 || to < 0 || to >= list_->count()) return;
  // The selection change below disables a button that reached its end.
  QPushButton* from = step < 0 ? up_ : down_;
  // Read before the move, because Qt takes the focus away from a button as soon as it is disabled.
  const bool had_focus = QApplication::focusWidget() == from;
  // The item is taken out and put back, so ownership returns to the list and nothing is deleted.
  // Moving a down in a, b, c leaves b, c, and inserting at 1 gives b, a, c.
  QListWidgetItem* it = list_->takeItem(row);
  list_->insertItem(to, it);
  list_->setCurrentRow(to);
  R* r = record();
  if (r && row < static_cast<int>(PathRecord<R>::paths(*r).size()) &&
      to < static_cast<int>(PathRecord<R>::paths(*r).size())) {
    std::vector<std::string>& paths = PathRecord<R>::paths(*r);
    // The two indices are neighbours, so a swap has the same effect on the vector as the take and
    // insert had on the list.
    std::swap(paths[static_cast<size_t>(row)], paths[static_cast<size_t>(to)]);
    Changed();
  }
  // At the end with the focus on the button: focus and default go to the
  // other one.
  QPushButton* other = step < 0 ? down_ : up_;
  const bool at_end = step < 0 ? to == 0 : to == list_->count() - 1;
  if (at_end && had_focus) {
    // A disabled widget cannot take the focus, so the button is enabled first.
    other->setEnabled(true);
    other->setFocus(Qt::OtherFocusReason);
    // eventFilter moves the default only for fields, so here it is moved by hand from the dialog's
    // button and the exhausted one to the other.
    if (auto* ok = qobject_cast<QPushButton*>(kzui::find_control(window(), 1))) ok->setDefault(false);
    from->setDefault(false);
    other->setDefault(true);
  }
  DataChanged();
  UpdateButtons();
}

template <class R>
void PathCategory<R>::OnBrowse() {
  const auto chosen = kzui::common_dialogs().choose_folder(this, tr2("ﾌｫﾙﾀﾞの参照", "Browse for Folder"), path_->text());
  // Only the field is filled; the path gets its checks and enters the record when Add is clicked.
  // A cancelled or empty choice keeps the text.
  if (chosen && !chosen->isEmpty()) path_->setText(*chosen);
  UpdateButtons();
}

// The member templates are defined in this source file, so each record type used elsewhere needs
// its instantiation here.
template class MacroCategory<AsmData>;
template class MacroCategory<CplData>;
template class PathCategory<AsmData>;
template class PathCategory<CplData>;
template class PathCategory<LnkData>;

}  // namespace kztolopt

// The assembler's list output.

namespace kztolopt {

namespace asm_list {

// One row per check box: its control id, the two captions, the bit that marks its change and the
// index of its flag in the record.
struct CheckItem {
  int id;
  const char* ja;
  const char* en;
  uint32_t bit;
  int flag;  // the availability flag's index
};
// The order is fixed: check_value lists the record's fields in the same sequence, and the code
// names entry 0 (create) and entry 6 (page breaks) by index.
constexpr CheckItem kChecks[7] = {
    {5565, "ﾘｽﾄﾌｧｲﾙの作成(&L)", "Create a &list file", 0x1, 9},
    {5564, "ｲﾝﾌｫﾒｰｼｮﾝﾘｽﾄを出力(&I)", "&Information list", 0x2, 11},
    {5568, "ｿｰｽﾘｽﾄを出力(&S)", "&Source list", 0x4, 12},
    {5567, "ｾｸｼｮﾝﾘｽﾄを出力(&E)", "S&ection list", 0x8, 13},
    {5562, "ｸﾛｽﾘﾌｧﾚﾝｽﾘｽﾄを出力(&R)", "Cross-&reference list", 0x10, 14},
    {5563, "ｲﾝｸﾙｰﾄﾞﾌｧｲﾙﾘｽﾄを出力(&U)", "Incl&ude file list", 0x20, 15},
    {5566, "改頁を抑止(&G)", "Suppress pa&ge breaks", 0x40, 17}};
using NumberItem = ListNumberItem;
// The order must match number_value, and index 0 must stay the lines, which depend on the page
// break check. The change bits continue those of the checks; 0x80 between them belongs to the
// combo box.
constexpr NumberItem kNumbers[3] = {
    {5571, 5575, "行数(&N):", "Li&nes:", 0x100, 18, 20, 255, 8148, "E4610W: 行数の範囲は 20～255 です。",
     "E4610W: The lines must be from 20 to 255."},
    {5570, 5574, "桁数(&M):", "Colu&mns:", 0x200, 19, 80, 1023, 8149, "E4611W: 桁数の範囲は 80～1023 です。",
     "E4611W: The columns must be from 80 to 1023."},
    {5573, 5578, "ﾀﾌﾞ数(&B):", "Ta&b width:", 0x400, 20, 0, 32, 8151, "E4613W: ﾀﾌﾞ数の範囲は 0～32 です。",
     "E4613W: The tab width must be from 0 to 32."}};

// Returns the address of the field so that callers can both read and write it; i must be 0 to 6.
uint8_t* check_value(AsmData& r, int i) {
  uint8_t* v[7] = {&r.lf, &r.linf, &r.lsrc, &r.lsec, &r.lcros, &r.linc, &r.pl_zero};
  return v[i];
}
// The numbers are kept as text, so a field can also be stored empty.
std::string* number_value(AsmData& r, int i) {
  std::string* v[3] = {&r.pl, &r.pw, &r.tab};
  return v[i];
}
int state_of(QCheckBox* b) { return b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0; }
bool in_range(const QString& text, uint32_t low, uint32_t high) { return NumberInRange(text, low, high); }

}  // namespace asm_list

// Both bounds are included: for 20 to 255, "20" passes and "19" does not. Empty text fails even
// where the lowest value is 0.
bool NumberInRange(const QString& text, uint32_t low, uint32_t high) {
  uint32_t v = 0;
  return !text.isEmpty() && kzopt::TextToValue(v, stored(text), 10) && v >= low && v <= high;
}

AsmListCategory::AsmListCategory() : ListCategory(5218) {
  using namespace asm_list;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 7; ++i) {
    checks_[i] = new kzui::TriStateCheckBox(tr2(kChecks[i].ja, kChecks[i].en), this);
    kzui::set_control_id(checks_[i], kChecks[i].id);
    // The contents below the create check, indented.
    if (i >= 1 && i <= 5) checks_[i]->setContentsMargins(20, 0, 0, 0);
    grid->addWidget(checks_[i], i, 0, 1, 2);
    // clicked comes from the user only; the setCheckState calls in LoadFromData do not emit it, so
    // loading marks no change.
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
  }
  lexp_label_ = list_ids::make_label(this, tr2("ﾏｸﾛ展開部ﾘｽﾄ(&V):", "Macro expansion &part:"), 5576);
  lexp_ = new QComboBox(this);
  kzui::set_control_id(lexp_, 5569);
  // The position of an item is the value stored in lexp: 0, 1 or 2. Reordering the items would
  // change the meaning of stored records.
  lexp_->addItem(page_text(8464, "出力しない", "Not output"));
  lexp_->addItem(page_text(8466, "SRC/OBJ", "SRC/OBJ"));
  lexp_->addItem(page_text(8465, "OBJ", "OBJ"));
  grid->addWidget(lexp_label_, 7, 0);
  grid->addWidget(lexp_, 7, 1);
  connect(lexp_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnCombo(i); });
  for (int i = 0; i < 3; ++i) {
    number_labels_[i] = list_ids::make_label(this, tr2(kNumbers[i].ja, kNumbers[i].en), kNumbers[i].label);
    numbers_[i] = new QLineEdit(this);
    numbers_[i]->setMaxLength(4096);
    kzui::set_control_id(numbers_[i], kNumbers[i].id);
    grid->addWidget(number_labels_[i], 8 + i, 0);
    grid->addWidget(numbers_[i], 8 + i, 1);
    connect(numbers_[i], &QLineEdit::textChanged, this, [this, i] { OnNumberChanged(i); });
  }
  grid->setRowStretch(11, 1);
}

AsmData* AsmListCategory::record() const {
  CManGuiTolOptFrame* f = frame();
  return f ? static_cast<AsmData*>(f->record()) : nullptr;
}

void AsmListCategory::LoadFromData() {
  using namespace asm_list;
  AsmData* r = record();
  if (locked() || !r) return;
  // Registration needs the frame, so it waits for the first load that finds one; guarded_ keeps
  // later loads from adding the checks again.
  if (!guarded_ && frame()) {
    // The fields are checked when left (the page's field guard).
    guarded_ = true;
    for (int i = 0; i < 3; ++i)
      frame()->guard().add(numbers_[i], [this, i](const QString&) { return CheckNumber(i); });
  }
  // setText below emits textChanged, and without this flag OnNumberChanged would write the values
  // back and mark them as changed.
  loading_ = true;
  for (int i = 0; i < 7; ++i) {
    const bool on = r->flag[kChecks[i].flag] != 0;
    checks_[i]->setVisible(on);
    const uint8_t v = *check_value(*r, i);
    // Values other than 0 and 1 show as partly checked, the reverse of state_of, which gives 2 for
    // that state.
    if (on) checks_[i]->setCheckState(v == 1 ? Qt::Checked : v == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
  }
  lexp_->setVisible(r->flag[16] != 0);
  lexp_label_->setVisible(r->flag[16] != 0);
  // A value outside 0 to 2 leaves the box without a selection.
  lexp_->setCurrentIndex(r->lexp >= 0 && r->lexp < 3 ? r->lexp : -1);
  for (int i = 0; i < 3; ++i) {
    const bool on = r->flag[kNumbers[i].flag] != 0;
    numbers_[i]->setVisible(on);
    number_labels_[i]->setVisible(on);
    numbers_[i]->setText(shown(*number_value(*r, i)));
  }
  loading_ = false;
  EnableListControls();
}

void AsmListCategory::EnableListControls() {
  if (locked()) return;
  // Only a full check enables the contents; a mixed create check leaves them disabled.
  const bool on = asm_list::state_of(checks_[0]) == 1;
  for (int i = 1; i < 7; ++i) checks_[i]->setEnabled(on);
  lexp_->setEnabled(on), lexp_label_->setEnabled(on);
  // The line count also needs the page break check to be clearly off, so a mixed state disables it
  // too.
  const bool lines = on && asm_list::state_of(checks_[6]) == 0;
  numbers_[0]->setEnabled(lines), number_labels_[0]->setEnabled(lines);
  for (int i = 1; i < 3; ++i) numbers_[i]->setEnabled(on), number_labels_[i]->setEnabled(on);
}

void AsmListCategory::OnCheck(int i) {
  using namespace asm_list;
  if (locked()) return;
  if (AsmData* r = record()) {
    *check_value(*r, i) = static_cast<uint8_t>(state_of(checks_[i]));
    r->MarkChange(AsmData::kGroupList, kChecks[i].bit);
    // A click on the page break check also stores and marks the line count, if there is one, so
    // that both go out in the same commit.
    if (i == 6 && !numbers_[0]->text().isEmpty()) {
      r->pl = stored(numbers_[0]->text());
      r->MarkChange(AsmData::kGroupList, kNumbers[0].bit);
    }
    Commit();
  }
  if (i == 0 || i == 6) EnableListControls();
  DataChanged();
}

void AsmListCategory::OnCombo(int index) {
  if (locked() || index < 0) return;
  if (AsmData* r = record()) {
    r->lexp = index & 0xFF;
    r->MarkChange(AsmData::kGroupList, 0x80);
    Commit();
  }
  DataChanged();
}

void AsmListCategory::OnNumberChanged(int i) {
  using namespace asm_list;
  AsmData* r = record();
  if (loading_ || (frame() && frame()->loading()) || !r) return;
  const std::string typed = stored(numbers_[i]->text());
  std::string converted;
  // Tells whether the number counts at present: the create check is not off and, for the lines,
  // page breaks are not suppressed.
  const bool active = state_of(checks_[0]) != 0 && (i != 0 || state_of(checks_[6]) == 0);
  // Text that does not convert is stored as empty while the field is active, and as typed while it
  // is not.
  if (kzopt::RadixConvertText(typed, converted, 4096, 10, 10)) *number_value(*r, i) = converted;
  else *number_value(*r, i) = active ? std::string() : typed;
  r->MarkChange(AsmData::kGroupList, kNumbers[i].bit);
  // No commit here, as half-typed numbers would be out of range: the 2 of 25 is below 20. Apply is
  // enabled instead, and CheckNumber commits when the field is left.
  if (QWidget* apply = kzui::find_control(window(), 6071)) apply->setEnabled(true);
  DataChanged();
}

// An empty result accepts the field; any other text is the message to show.
QString AsmListCategory::CheckNumber(int i) {
  using namespace asm_list;
  AsmData* r = record();
  // A number that has not been changed is not checked, so a bad value from the record does not
  // hold the user in the field.
  if (locked() || !r || !r->Changed(AsmData::kGroupList, kNumbers[i].bit)) return {};
  if (i == 0 && state_of(checks_[6]) != 0) return {};
  if (in_range(numbers_[i]->text(), kNumbers[i].low, kNumbers[i].high)) {
    // This field is good, but another may not be: the focus then goes there and nothing is
    // committed until all of them pass.
    if (QWidget* bad = GetInvalidControl()) bad->setFocus(Qt::OtherFocusReason);
    else Commit();
    return {};
  }
  CManGuiTolOptFrame* f = frame();
  // If another page is in front, the assembler page is brought up first, so that the message
  // appears with the field it is about.
  if (auto* s = f ? dynamic_cast<CManGuiTolOpt*>(f->sheet()) : nullptr; s && s->active_page() != f) {
    const int at = s->IndexOf(kPageAssembler);
    if (at >= 0) s->set_active_page(at);
  }
  return page_text(kNumbers[i].message, kNumbers[i].message_ja, kNumbers[i].message_en);
}

QWidget* AsmListCategory::GetInvalidControl() {
  using namespace asm_list;
  // Only a create check that is off skips the search; a mixed one still has its numbers checked.
  if (locked() || asm_list::state_of(checks_[0]) == 0) return nullptr;
  for (int i = 0; i < 3; ++i) {
    if (i == 0 && state_of(checks_[6]) != 0) continue;
    const QString t = numbers_[i]->text();
    // Empty text is passed over here, while CheckNumber rejects it in a changed field. The first
    // bad field in table order is returned.
    if (!t.isEmpty() && !in_range(t, kNumbers[i].low, kNumbers[i].high)) return numbers_[i];
  }
  return nullptr;
}

}  // namespace kztolopt
