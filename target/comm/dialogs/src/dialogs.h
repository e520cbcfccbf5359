// The debug device's dialogs 10100-10105 (each a dialog of the UI framework
// with its controls and answer), shared by the module's exports and the
// test aids' pictures of them.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "kzcomm/debugdev.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace kzcommdlg {


using kzcomm::EntryAnswer;
using kzcomm::StatusAnswer;

inline const kzui::ModuleStrings& Strings() {
  static const std::unique_ptr<kzui::ModuleStrings> strings = [] {
    auto s = std::make_unique<kzui::ModuleStrings>("commdlg");
    std::string error;
    s->load("", &error);
    return s;
  }();
  return *strings;
}
inline QString Text(uint32_t id) { return Strings().current().text(id); }

// A dialog that accepts OK only when its check passes.
class Dialog : public QDialog {
 public:
  explicit Dialog(int id) {
    setWindowTitle(Text(uint32_t(id)));
    kzui::set_control_id(this, id);
    layout_ = new QVBoxLayout(this);
    form_ = new QFormLayout;
    layout_->addLayout(form_);
  }
  void Finish() {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(kzui::framework_string(kzui::kStrOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(kzui::framework_string(kzui::kStrCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout_->addWidget(buttons);
  }
  void accept() override {
    if (!check || check()) QDialog::accept();
  }
  // A hexadecimal field, its row labelled by a text id or by a label of its own.
  QLineEdit* Number(int id, uint32_t label, uint32_t value, int digits = 8, QLabel* own = nullptr) {
    auto* e = new QLineEdit(QString("%1").arg(value, digits, 16, QChar('0')).toUpper(), this);
    kzui::set_control_id(e, id);
    if (own)
      form_->addRow(own, e);
    else
      form_->addRow(Text(label), e);
    return e;
  }
  QComboBox* Combo(int id, uint32_t label, const QStringList& items, int index) {
    auto* c = new QComboBox(this);
    c->addItems(items);
    c->setCurrentIndex(index);
    kzui::set_control_id(c, id);
    form_->addRow(Text(label), c);
    return c;
  }
  QCheckBox* Check(int id, const QString& label, bool on, QWidget* parent = nullptr) {
    auto* c = new QCheckBox(label, parent ? parent : this);
    c->setChecked(on);
    kzui::set_control_id(c, id);
    if (!parent) form_->addRow(c);
    return c;
  }
  std::vector<QRadioButton*> Radio(int id, uint32_t label, const QStringList& items, int index) {
    auto* box = new QGroupBox(Text(label), this);
    auto* l = new QVBoxLayout(box);
    std::vector<QRadioButton*> out;
    for (int i = 0; i < items.size(); ++i) {
      auto* r = new QRadioButton(items[i], box);
      kzui::set_control_id(r, id + i);
      r->setChecked(i == index);
      l->addWidget(r);
      out.push_back(r);
    }
    form_->addRow(box);
    return out;
  }
  QLabel* Note(int id, const QString& text) {
    auto* l = new QLabel(text, this);
    kzui::set_control_id(l, id);
    form_->addRow(l);
    return l;
  }
  QGroupBox* Group(uint32_t label) {
    auto* g = new QGroupBox(Text(label), this);
    form_->addRow(g);
    return g;
  }
  std::function<bool()> check;

 private:
  QVBoxLayout* layout_;
  QFormLayout* form_;
};

// Reads a number field; a bad one keeps the dialog open with its text selected.
inline bool Read(QLineEdit* e, uint64_t largest, uint32_t& out) {
  uint64_t v = 0;
  if (!kzcomm::ParseDialogNumber(e->text().toStdString(), largest, v)) {
    e->setFocus();
    e->selectAll();
    return false;
  }
  out = uint32_t(v);
  return true;
}

inline int Selected(const std::vector<QRadioButton*>& group) {
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return int(i);
  return 0;
}

inline QStringList Numbers(int n) {
  QStringList l;
  for (int i = 0; i < n; ++i) l << QString::number(i);
  return l;
}

inline QString Progress(uint32_t index, uint32_t count) { return Text(10200).arg(index).arg(count - index); }

// Each dialog: built, run by exec() (or pictured), its answer read on OK.
struct TwoValues {
  Dialog d{10100};
  QLineEdit *first, *second;
  uint32_t a = 0, b = 0;
  TwoValues(uint32_t x, uint32_t y) {
    first = d.Number(10202, 101001, x);
    second = d.Number(10203, 101002, y);
    d.check = [this] { return Read(first, 0xFFFFFFFFu, a) && Read(second, 0xFFFFFFFFu, b); };
    d.Finish();
  }
};

struct Status {
  Dialog d{10101};
  QComboBox *brk, *c1, *c2;
  QLineEdit *value, *byte1, *byte2;
  std::vector<QCheckBox*> checks;
  StatusAnswer answer;
  explicit Status(const StatusAnswer& preset) : answer(preset) {
    brk = d.Combo(10247, 101011, {Text(101018), Text(101019)}, preset.breakChoice);
    value = d.Number(10206, 101012, preset.value);
    QGroupBox* g = d.Group(101013);
    auto* grid = new QGridLayout(g);
    int at = 0;
    for (const kzcomm::StatusCheckBit& b : kzcomm::kStatusCheckBits) {
      // Each box by the reply bit it sets.
      QCheckBox* c = d.Check(b.id, Text(101010).arg(b.byte).arg(b.bit), false, g);
      grid->addWidget(c, at / 4, at % 4);
      checks.push_back(c);
      ++at;
    }
    c1 = d.Combo(10200, 101014, Numbers(15), preset.choice1);
    c2 = d.Combo(10201, 101015, Numbers(16), preset.choice2);
    byte1 = d.Number(10215, 101016, preset.byte1, 2);
    byte2 = d.Number(10246, 101017, preset.byte2, 2);
    d.check = [this] {
      uint32_t v = 0, b1 = 0, b2 = 0;
      if (!Read(value, 0xFFFFFFFFu, v) || !Read(byte1, 255, b1) || !Read(byte2, 255, b2)) return false;
      answer.breakChoice = brk->currentIndex();
      answer.value = v;
      answer.byte1 = uint8_t(b1);
      answer.byte2 = uint8_t(b2);
      answer.choice1 = c1->currentIndex();
      answer.choice2 = c2->currentIndex();
      answer.checked.clear();
      for (QCheckBox* c : checks)
        if (c->isChecked()) answer.checked.push_back(kzui::control_id(c));
      return true;
    };
    d.Finish();
  }
};

struct Entry {
  Dialog d{10102};
  std::vector<QRadioButton*> radio;
  QCheckBox *check1, *check2;
  QComboBox *combo1, *combo2;
  QLineEdit *number1, *number2;
  EntryAnswer answer;
  Entry(uint32_t index, uint32_t count) {
    d.Note(10208, Progress(index, count));
    radio = d.Radio(10210, 101021, {"0", "1"}, 0);
    check1 = d.Check(10220, Text(101022), false);
    check2 = d.Check(10222, Text(101023), false);
    combo1 = d.Combo(10226, 101024, Numbers(4), 0);
    combo2 = d.Combo(10201, 101025, Numbers(4), 0);
    number1 = d.Number(10224, 101026, 0);
    number2 = d.Number(10248, 101027, 0);
    d.check = [this] {
      if (!Read(number1, 0xFFFFFFFFu, answer.number1) || !Read(number2, 0xFFFFFFFFu, answer.number2)) return false;
      answer.radio = uint8_t(Selected(radio));
      answer.check1 = check1->isChecked();
      answer.check2 = check2->isChecked();
      answer.combo1 = uint8_t(combo1->currentIndex());
      answer.combo2 = uint8_t(combo2->currentIndex());
      return true;
    };
    d.Finish();
  }
};

struct TraceCount {
  Dialog d{10103};
  QLineEdit* count;
  std::vector<QRadioButton*> kind;
  uint32_t n = 0, k = 0;
  TraceCount() {
    count = d.Number(10230, 101031, 0, 2);
    kind = d.Radio(10234, 101032, {"0", "1"}, 0);
    d.check = [this] {
      if (!Read(count, 255, n)) return false;
      k = uint32_t(Selected(kind));
      return true;
    };
    d.Finish();
  }
};

struct TraceValue {
  Dialog d{10104};
  QLineEdit* value;
  uint32_t v = 0;
  TraceValue(uint32_t index, uint32_t count, uint32_t preset) {
    d.Note(10208, Progress(index, count));
    value = d.Number(10239, 101041, preset, 4);
    d.check = [this] { return Read(value, 65535, v); };
    d.Finish();
  }
};

struct Measurement {
  Dialog d{10105};
  std::vector<QRadioButton*> on;
  QLineEdit* value;
  int32_t v = -1;
  explicit Measurement(int32_t preset) {
    on = d.Radio(10241, 101051, {Text(101053), Text(101054)}, preset >= 0 ? 1 : 0);
    auto* label = new QLabel(Text(101052), &d);
    kzui::set_control_id(label, 10228);
    value = d.Number(10230, 0, preset >= 0 ? uint32_t(preset) : 0, 4, label);
    auto follow = [label, this] {
      label->setEnabled(on[1]->isChecked());
      value->setEnabled(on[1]->isChecked());
    };
    follow();
    QObject::connect(on[1], &QRadioButton::toggled, &d, follow);
    d.check = [this] {
      if (!on[1]->isChecked()) {
        v = -1;
        return true;
      }
      uint32_t x = 0;
      if (!Read(value, 65535, x)) return false;
      v = int32_t(x);
      return true;
    };
    d.Finish();
  }
};

}  // namespace kzcommdlg
