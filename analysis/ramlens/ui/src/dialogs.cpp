// The find and export dialogs.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "kzramlens/window.h"

namespace ramlens {

// Lets the user describe a search or an export, and turns the entered text into checked values.
// The find dialog reads channel names and widths from the log, so its Reset must run after each
// change of log; its buttons only call onFind, and the owner then fetches the search through
// Current. The export dialog is filled by Set, run by the owner, and read back by Values. Current
// and Values report bad input by returning false with a text in error, and show no message
// themselves.
FindDialog::FindDialog(const Log& log, QWidget* parent) : QDialog(parent), log_(log) {
  setWindowTitle(Text(30));
  auto* kinds = new QGroupBox(Text(31));
  auto* kindRow = new QHBoxLayout(kinds);
  value_ = new QRadioButton(Text(32));
  bits_ = new QRadioButton(Text(33));
  event_ = new QRadioButton(Text(34));
  // Checked before the toggled signals are connected: kindChanged uses channel_, text_ and
  // events_, which are created only further down.
  value_->setChecked(true);
  for (QRadioButton* b : {value_, bits_, event_}) {
    kindRow->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this] { kindChanged(); });
  }
  channel_ = new QComboBox;
  text_ = new QLineEdit;
  text_->setMinimumWidth(300);
  events_ = new QComboBox;
  // The position in this list carries the meaning: entries 0 to 7 are the first group of events, 8
  // to 15 the second. Current decodes it, so order and count must change together with it.
  for (int n = 1; n <= 8; ++n) events_->addItem(Text(37).arg(n));
  for (int n = 1; n <= 8; ++n) events_->addItem(Text(38).arg(n));
  auto* form = new QFormLayout;
  form->addRow(Text(35), channel_);
  form->addRow(Text(36), text_);
  form->addRow(Text(34), events_);
  auto* next = new QPushButton(Text(39));
  auto* previous = new QPushButton(Text(40));
  auto* close = new QPushButton(Text(41));
  next->setDefault(true);
  // onFind is looked up at the click, so the owner may set it after construction.
  connect(next, &QPushButton::clicked, this, [this] { if (onFind) onFind(true); });
  connect(previous, &QPushButton::clicked, this, [this] { if (onFind) onFind(false); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(next);
  buttons->addWidget(previous);
  buttons->addWidget(close);
  auto* all = new QVBoxLayout(this);
  all->addWidget(kinds);
  all->addLayout(form);
  all->addLayout(buttons);
  Reset();
}

// Rebuilds the channel list in log order, so that the list's index is the channel number Current
// passes on. The typed text and the chosen event stay.
void FindDialog::Reset() {
  channel_->clear();
  for (int c = 0; c < log_.Channels(); ++c) {
    const ramlog::LogChannel& ch = log_.Layout().channels[size_t(c)];
    channel_->addItem(QStringLiteral("%1 %2 (%3 bits)")
                          .arg(c)
                          .arg(ch.name.empty() ? QString::number(ch.address, 16).toUpper() : QString::fromStdString(ch.name))
                          .arg(log_.Bits(c)));
  }
  // Without channels only events can be searched.
  value_->setEnabled(log_.Channels() > 0);
  bits_->setEnabled(log_.Channels() > 0);
  (log_.Channels() ? value_ : event_)->setChecked(true);
  // Called directly, because setChecked sends no signal when the button was already on, and the
  // fields would then keep their old state.
  kindChanged();
}

void FindDialog::kindChanged() {
  channel_->setEnabled(!event_->isChecked());
  text_->setEnabled(!event_->isChecked());
  events_->setEnabled(event_->isChecked());
}

// Fills out for the chosen kind of search. On false, error holds the text to show and out is not
// to be used.
bool FindDialog::Current(Match* out, QString* error) const {
  if (event_->isChecked()) {
    // Index 10 gives i < 8 false and 10 % 8 + 1 = 3, the third event of the second group.
    const int i = events_->currentIndex();
    *out = EventMatch(i < 8, i % 8 + 1);
    return true;
  }
  const int ch = channel_->currentIndex();
  // An empty list has index -1, which must not reach Bits as a channel number.
  if (ch < 0) return *error = Text(43), false;
  const int bits = log_.Bits(ch);
  const std::string t = text_->text().trimmed().toStdString();
  if (bits_->isChecked()) {
    if (!PatternMatch(t, ch, bits, out)) return *error = Text(44).arg(bits), false;
    return true;
  }
  bool ok = false;
  // Read as hexadecimal, the base in which the chart shows values.
  const uint64_t v = QString::fromStdString(t).toULongLong(&ok, 16);
  // Refuses a value wider than the channel: with 12 bits, FFF >> 12 is 0 and passes, 1000 >> 12 is
  // 1 and fails. The test bits < 64 comes first because shifting a 64-bit number by 64 is
  // undefined.
  if (!ok || t.empty() || (bits < 64 && v >> bits)) return *error = Text(43), false;
  *out = ValueMatch(ch, bits, uint32_t(v));
  return true;
}

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(50));
  from_ = new QLineEdit;
  to_ = new QLineEdit;
  path_ = new QLineEdit;
  path_->setMinimumWidth(320);
  auto* browse = new QPushButton(Text(54));
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString p = QFileDialog::getSaveFileName(this, Text(50), path_->text(), Text(78));
    // A cancelled file dialog returns an empty name, and the path typed before stays.
    if (!p.isEmpty()) path_->setText(p);
  });
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_);
  pathRow->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(Text(51), from_);
  form->addRow(Text(52), to_);
  form->addRow(Text(53), pathRow);
  auto* box = new QDialogButtonBox;
  box->addButton(Text(55), QDialogButtonBox::AcceptRole);
  box->addButton(Text(56), QDialogButtonBox::RejectRole);
  // Accepting checks nothing here; the caller must test the fields with Values after exec returns.
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* all = new QVBoxLayout(this);
  all->addLayout(form);
  all->addWidget(box);
}

void ExportDialog::Set(uint64_t from, uint64_t to, const QString& path) {
  from_->setText(QString::number(from));
  to_->setText(QString::number(to));
  path_->setText(path);
}

// All three results are written before the first check, so path is filled even when a time is
// missing or not a number. The window's export relies on this to keep the last path.
bool ExportDialog::Values(uint64_t* from, uint64_t* to, std::string* path, QString* error) const {
  bool a = false, b = false;
  *path = path_->text().trimmed().toStdString();
  *from = from_->text().trimmed().toULongLong(&a, 10);
  *to = to_->text().trimmed().toULongLong(&b, 10);
  // toULongLong fails on empty text too, so both times must be given, in decimal.
  if (!a || !b) return *error = Text(62), false;
  if (path->empty()) return *error = Text(58).arg(Text(61)), false;
  return true;
}

}  // namespace ramlens
