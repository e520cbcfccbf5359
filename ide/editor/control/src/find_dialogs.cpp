// The control's modeless find and replace dialog (template 305, two modes)
// and the tag-list dialog (template 304), on CKeyNavDialog.
#include "find_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "control.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzedctl {

namespace {

// Builds the two dialogs and turns their buttons into calls on the owner's EditDocument.
// FindReplaceDialog packs its options into one byte with bits(), and load() unpacks the same
// layout from the control's find properties, so the two must change together. A running search
// lives in the document, not in the dialog: find_next() continues or restarts it, replace_one()
// can mark it as pending, and close_dialog() frees it. TagListDialog mirrors the document's marks
// as a sorted list of 1-based line numbers, which notice() keeps in step. In either dialog
// close_dialog() ends with the object's own deferred deletion.
std::string sjis(const QString& s) {
  std::string out;
  // When the conversion fails, the whole text goes on as UTF-8 bytes instead.
  if (!kzsys::utf16_to_sjis(s.toStdU16String(), out)) out = s.toStdString();
  return out;
}

// Hands back the pointer it was given, so that a widget can be created, numbered and stored in one
// expression.
template <class T>
T* with_id(T* w, int id) {
  kzui::set_control_id(w, id);
  return w;
}

}  // namespace

// The widgets come first, then the key table, then the signals, and load() last, since it writes
// to widgets that must exist by then. In find mode rep_ and replace_button_ stay null.
FindReplaceDialog::FindReplaceDialog(EditorControl* owner, bool replace)
    : CKeyNavDialog(owner, owner), replace_(replace) {
  kzui::set_control_id(this, 305);
  setObjectName(replace ? "replace" : "find");
  // Texts of template 305 in the control's language; the replace mode
  // takes its own from strings 1440-1443.
  auto text = [owner](int id) { return owner->DialogText(305, id); };
  auto string = [owner](int id) { return qs(owner->String(id)); };
  setWindowTitle(replace ? string(1440) : text(0));
  auto* g = new QGridLayout(this);
  auto* find_label = with_id(new QLabel(text(1019), this), 1019);
  g->addWidget(find_label, 0, 0);
  find_ = with_id(new QLineEdit(this), 1008);
  find_label->setBuddy(find_);
  g->addWidget(find_, 0, 1, 1, 2);
  if (replace) {
    auto* rep_label = with_id(new QLabel(string(1442), this), 1017);
    g->addWidget(rep_label, 1, 0);
    rep_ = with_id(new QLineEdit(this), 1020);
    rep_label->setBuddy(rep_);
    g->addWidget(rep_, 1, 1, 1, 2);
  }
  auto* opts = new QVBoxLayout;
  for (int i = 0; i < 4; ++i) {
    checks_[i] = with_id(new QCheckBox(text(1009 + i), this), 1009 + i);
    opts->addWidget(checks_[i]);
  }
  g->addLayout(opts, 2, 0);
  // The two group boxes have no ids of their own: 65533 and 65534.
  auto* dir = new QGroupBox(text(65533), this);
  auto* dl = new QVBoxLayout(dir);
  up_ = with_id(new QRadioButton(text(1013), dir), 1013);
  down_ = with_id(new QRadioButton(text(1014), dir), 1014);
  dl->addWidget(up_);
  dl->addWidget(down_);
  g->addWidget(dir, 2, 1);
  auto* pos = new QGroupBox(text(65534), this);
  auto* pl = new QVBoxLayout(pos);
  static const int pos_ids[] = {1015, 1016, 1018};
  for (int i = 0; i < 3; ++i) {
    pos_[i] = with_id(new QRadioButton(text(pos_ids[i]), pos), pos_ids[i]);
    pl->addWidget(pos_[i]);
  }
  g->addWidget(pos, 2, 2);
  auto* buttons = new QVBoxLayout;
  next_ = with_id(new QPushButton(text(1), this), 1);
  next_->setDefault(true);
  buttons->addWidget(next_);
  if (replace) {
    replace_button_ = with_id(new QPushButton(string(1443), this), 1021);
    buttons->addWidget(replace_button_);
  }
  // One button serves both modes under the same id 1000; just its caption differs, and all() picks
  // the action from replace_.
  all_ = with_id(new QPushButton(replace ? string(1441) : text(1000), this), 1000);
  buttons->addWidget(all_);
  auto* cancel = with_id(new QPushButton(text(2), this), 2);
  buttons->addWidget(cancel);
  auto* help = with_id(new QPushButton(text(9), this), 9);
  buttons->addWidget(help);
  g->addLayout(buttons, 0, 3, 3, 1);

  // The order of these calls is the order of the table's entries. In find mode the entries of rep_
  // and replace_button_ are added with a null window.
  add_entry(find_, kFocusOnly, 'F');
  add_entry(rep_, kFocusOnly, 'E');
  // The letter is picked out of the literal by index: i = 1 gives 'C' for the box with id 1010.
  for (int i = 0; i < 4; ++i) add_entry(checks_[i], kToggle, "WCRA"[i]);
  // Each radio group is entered through its first button alone, without a letter.
  add_entry(up_, kFocusOnly);
  add_entry(pos_[0], kFocusOnly);
  add_entry(next_, kPushButton, 'N');
  add_entry(replace_button_, kPushButton, 'P');
  add_entry(all_, kPushButton, 'L');
  add_entry(cancel, kPushButton);
  add_entry(help, kPushButton, 'H');

  QObject::connect(find_, &QLineEdit::textChanged, this, [this] { enable(); });
  QObject::connect(next_, &QPushButton::clicked, this, [this] { find_next(); });
  QObject::connect(all_, &QPushButton::clicked, this, [this] { all(); });
  if (replace_button_) QObject::connect(replace_button_, &QPushButton::clicked, this, [this] { replace_one(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { close_dialog(); });
  QObject::connect(help, &QPushButton::clicked, this, [this] { kzui::show_help(replace_ ? 1455 : 1454); });
  // Runs after the connections, so setting the find text already passes through enable().
  load();
}

// The values from the control's find properties.
void FindReplaceDialog::load() {
  EditorControl* c = owner();
  const uint8_t bits = c->find_bits();
  find_->setText(qs(c->get_FindStr()));
  // Bits 0 to 3 are the four check boxes, in the order of their ids 1009 to 1012.
  for (int i = 0; i < 4; ++i) checks_[i]->setChecked(bits & (1u << i));
  (bits & 16 ? down_ : up_)->setChecked(true);
  // Two bits can hold 3, but there are three buttons; the value 3 is taken as 2, so the index
  // stays inside pos_.
  pos_[std::min(2, (bits >> 5) & 3)]->setChecked(true);
  // Needed although textChanged calls it too: setting an empty text on an empty field emits no
  // signal, and the buttons would stay enabled.
  enable();
}

// Packs the options: bits 0 to 3 the check boxes, bit 4 the downward direction, bits 5 and 6 the
// index of the position button. Boxes 0 and 2 checked, down, and position 1 give 1 + 4 + 16 + 32 =
// 53.
uint8_t FindReplaceDialog::bits() const {
  uint8_t b = 0;
  for (int i = 0; i < 4; ++i)
    if (checks_[i]->isChecked()) b |= static_cast<uint8_t>(1u << i);
  if (down_->isChecked()) b |= 16;
  for (int i = 0; i < 3; ++i)
    if (pos_[i]->isChecked()) b |= static_cast<uint8_t>(i << 5);
  return b;
}

// An empty find text disables the three actions, so their slots are not reached from the buttons
// without something to search for.
void FindReplaceDialog::enable() {
  const bool on = !find_->text().isEmpty();
  next_->setEnabled(on);
  all_->setEnabled(on);
  if (replace_button_) replace_button_->setEnabled(on);
}

void FindReplaceDialog::find_next() {
  const uint8_t b = bits();
  const std::string text = sjis(find_->text());
  kzedtext::EditDocument& d = owner()->document();
  int32_t r;
  if (d.HasFindState() && !d.FindReplacePending()) {
    // The running search goes on with the dialog's current values.
    d.UpdateFind(text, (b & 16) ? 1 : 0, (b >> 5) & 3, b & 1, b & 2, b & 4, b & 8);
    r = d.NextFind();
  } else {
    // Reached when no search exists or when replace_one() has marked the running one; the old
    // state is freed before a new one starts.
    d.FreeFind();
    r = d.StartFind(text, (b & 16) ? 1 : 0, (b >> 5) & 3, b & 1, b & 2, b & 4, b & 8);
  }
  if (r == -1) owner()->Message(1445, owner()->String(1445), kzui::kMbIconInformation);
}

void FindReplaceDialog::all() {
  const uint8_t b = bits();
  const std::string text = sjis(find_->text());
  kzedtext::EditDocument& d = owner()->document();
  // rep_ may be read here because replace_ is set in just the mode that creates it.
  if (replace_) d.RepAll(text, sjis(rep_->text()), (b & 16) ? 1 : 0, (b >> 5) & 3, b & 1, b & 2, b & 4, b & 8);
  else d.FindAll(text, (b & 16) ? 1 : 0, (b >> 5) & 3, b & 1, b & 2, b & 4, b & 8);
}

// Connected to replace_button_ alone, which exists only in replace mode, so rep_ is not null here.
void FindReplaceDialog::replace_one() {
  const uint8_t b = bits();
  kzedtext::EditDocument& d = owner()->document();
  const std::string text = sjis(find_->text()), rep = sjis(rep_->text());
  if (d.HasFindState()) {
    // While a search runs, Replace only records; the next Find next
    // starts a new search.
    d.MarkFindReplacePending(text, rep);
    return;
  }
  // The order counts: NextRep() runs only when StartRep() did not return -1, and either failure
  // leads to the one message.
  if (d.StartRep(text, rep, (b & 16) ? 1 : 0, (b >> 5) & 3, b & 1, b & 2, b & 4, b & 8) == -1 || d.NextRep() == -1)
    owner()->Message(1444, owner()->String(1444), kzui::kMbIconInformation);
}

void FindReplaceDialog::close_dialog() {
  // The fields are read before the dialog goes away; load() gets these values back through the
  // control's find properties.
  owner()->store_find(bits(), sjis(find_->text()));
  // The next Find next, in this control or a new dialog, starts afresh.
  owner()->document().FreeFind();
  hide();
  // The call can come from a signal of the dialog's own button or from its key event, so the
  // object has to outlive this function; deleteLater() waits for the event loop.
  deleteLater();
}

void FindReplaceDialog::keyPressEvent(QKeyEvent* e) {
  // Escape is caught before the base class, so that the values are stored and the search freed as
  // with the cancel button.
  if (e->key() == Qt::Key_Escape) return close_dialog();
  CKeyNavDialog::keyPressEvent(e);
}

// Closing through the window system arrives here and not in close_dialog(), so the values are
// stored here as well.
void FindReplaceDialog::closeEvent(QCloseEvent* e) {
  owner()->store_find(bits(), sjis(find_->text()));
  QDialog::closeEvent(e);
  deleteLater();
}

TagListDialog::TagListDialog(EditorControl* owner) : CKeyNavDialog(owner, owner) {
  kzui::set_control_id(this, 304);
  setObjectName("taglist");
  // Texts of template 304 in the control's language; the caption is 1438.
  auto text = [owner](int id) { return owner->DialogText(304, id); };
  setWindowTitle(qs(owner->String(1438)));
  auto* v = new QVBoxLayout(this);
  auto* tag_label = new QLabel(text(65535), this);
  v->addWidget(tag_label);
  list_ = with_id(new QListWidget(this), 1005);
  tag_label->setBuddy(list_);
  v->addWidget(list_);
  auto* row = new QHBoxLayout;
  release_ = with_id(new QPushButton(text(1006), this), 1006);
  release_all_ = with_id(new QPushButton(text(1007), this), 1007);
  auto* close = with_id(new QPushButton(text(1), this), 1);
  close->setDefault(true);
  auto* help = with_id(new QPushButton(text(9), this), 9);
  for (QPushButton* b : {release_, release_all_, close, help}) row->addWidget(b);
  v->addLayout(row);
  add_entry(list_, kFocusOnly, 'T');
  add_entry(release_, kPushButton, 'R');
  add_entry(release_all_, kPushButton, 'A');
  add_entry(close, kPushButton, 'C');
  add_entry(help, kPushButton, 'H');
  // Marks count lines from 0, the list from 1. The fill precedes the connections, so states() is
  // called once at the end instead of per row.
  for (const kzedtext::Mark& m : owner->document().Marks()) add_line(m.line + 1);
  QObject::connect(list_, &QListWidget::currentRowChanged, this, [this] { states(); });
  QObject::connect(release_, &QPushButton::clicked, this, [this] {
    QListWidgetItem* it = list_->currentItem();
    if (!it) return;
    // The number is copied out before ResetTag(), because a removal notice deletes the item. It is
    // the 1-based number of the list, not a mark's 0-based line.
    const int32_t line = it->data(Qt::UserRole).toInt();
    this->owner()->SetFocus();
    this->owner()->ResetTag(line);
    states();
  });
  QObject::connect(release_all_, &QPushButton::clicked, this, [this] {
    this->owner()->SetFocus();
    this->owner()->ResetTagAllLines();
    states();
  });
  QObject::connect(close, &QPushButton::clicked, this, [this] { close_dialog(); });
  QObject::connect(help, &QPushButton::clicked, this, [] { kzui::show_help(1457); });
  states();
  list_->setFocus();
}

// Keeps the list ascending and free of duplicates. With 3 and 8 listed, adding 5 stops at index 1,
// where 8 is greater, and inserts there; adding 8 again returns without a change.
void TagListDialog::add_line(uint32_t n) {
  int at = 0;
  for (; at < list_->count(); ++at) {
    // The number is compared as stored data, not as text, which would put 10 before 9.
    const uint32_t l = list_->item(at)->data(Qt::UserRole).toUInt();
    if (l == n) return;
    if (l > n) break;
  }
  auto* it = new QListWidgetItem(QString::number(n));
  it->setData(Qt::UserRole, n);
  list_->insertItem(at, it);
}

void TagListDialog::notice(int code, uint32_t line0) {
  const uint32_t n = line0 + 1;
  if (code == kzedtext::kTagAdded) {
    add_line(n);
  } else if (code == kzedtext::kTagRemoved) {
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->data(Qt::UserRole).toUInt() == n) delete list_->takeItem(i);
  } else if (code == kzedtext::kTagsCleared) {
    // takeItem() gives up ownership, so each item is deleted by hand; going from the end leaves
    // the remaining indexes unchanged.
    for (int i = list_->count() - 1; i >= 0; --i) delete list_->takeItem(i);
  }
  states();
}

// "Release all" follows the document's marks, while "release" needs a current row in the list, so
// the two can differ.
void TagListDialog::states() {
  release_all_->setEnabled(!owner()->document().Marks().empty());
  release_->setEnabled(list_->count() > 0 && list_->currentItem() != nullptr);
}

void TagListDialog::close_dialog() {
  for (int i = list_->count() - 1; i >= 0; --i) delete list_->takeItem(i);
  hide();
  deleteLater();
}

void TagListDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return close_dialog();
  CKeyNavDialog::keyPressEvent(e);
}

}  // namespace kzedctl
