// The dialogs' value-field exchange.
#include "kzdbgui/value_exchange.h"

#include <QLineEdit>
#include <QWidget>

#include "kzdbg/error_sink.h"
#include "kzui/dialog.h"

namespace {

constexpr uint16_t kErrMissing = 5, kErrWrong = 6;

// The limit counts UTF-16 units, so the returned UTF-8 text may be longer in bytes.
std::string readText(QLineEdit* edit, int limit) {
  return edit->text().left(limit).toStdString();
}

// The common end of a failed save: shows the errors, records the field in the exchange and gives
// it the focus. It returns false so callers can return its result directly.
bool fail(CDataExchange& dx, uint32_t id, QLineEdit* edit) {
  ErrorsShow();
  dx.failed = true;
  dx.failedId = id;
  if (edit) edit->setFocus();
  return false;
}

QLineEdit* editOf(CDataExchange& dx, uint32_t id) {
  QLineEdit* e = ExchangeEdit(dx.dialog, id);
  // The length limit is set on load only; a save reads the field as it stands.
  if (e && !dx.save) e->setMaxLength(kExchangeTextMax);
  return e;
}

// The save of a value field: evaluated into a copy, stored only when it
// is good (and in range when asked).
template <class Field>
bool saveValue(CDataExchange& dx, uint32_t id, Field& value, bool ranged) {
  QLineEdit* edit = editOf(dx, id);
  // A dialog without this field counts as success, and the value keeps its old content.
  if (!edit) return true;
  const std::string text = readText(edit, kExchangeTextMax);
  if (text.empty()) {
    // The mark is set even when emptiness is then refused; the callers copy it back to their value
    // on failure.
    value.empty = 1;
    if (value.allowEmpty > 0) return true;
    ErrorPush(kErrMissing);
    return fail(dx, id, edit);
  }
  Field copy = value;
  copy.empty = 0;
  int result = copy.ExprValueSetText(text.c_str());
  // The range compares as the field says (signed or not), whatever sign
  // the typed text had.
  if (ranged) copy.displaySigned = value.displaySigned;
  // The order matters: the range is looked at only after the text has parsed and only if the field
  // has a range.
  if (result == 0 && ranged && copy.rangeFlagOf() && copy.checkRange() != 0) {
    ErrorPush(kErrWrong);
    result = -1;
  }
  if (result != 0) return fail(dx, id, edit);
  value = copy;
  return true;
}

// Adapters: the plain field has no range.
struct PlainField : CExprValue {
  // saveValue calls these two by name through its template parameter, so both adapters must offer
  // them; here they answer that there is nothing to check.
  uint32_t rangeFlagOf() const { return 0; }
  int checkRange() const { return 0; }
};
struct RangedField : CExprValueEx {
  uint32_t rangeFlagOf() const { return rangeFlag; }
  int checkRange() const { return ExprValueCheckRange(); }
};

template <class Field>
void loadValue(CDataExchange& dx, uint32_t id, const Field& value) {
  QLineEdit* edit = editOf(dx, id);
  if (!edit) return;
  edit->setText(value.empty ? QString() : QString::fromStdString(value.ExprValueGetText()));
}

}  // namespace

QLineEdit* ExchangeEdit(QWidget* dialog, uint32_t id) {
  return dialog ? dialog->findChild<QLineEdit*>(QString::number(id)) : nullptr;
}

bool DDX_ExprValue(CDataExchange& dx, uint32_t id, CExprValue& value) {
  if (!dx.save) {
    loadValue(dx, id, value);
    return true;
  }
  PlainField f;
  // Only the base part is assigned, which lets the caller's value travel inside the adapter. The
  // save works on this copy, and the caller's value is replaced after success.
  static_cast<CExprValue&>(f) = value;
  if (!saveValue(dx, id, f, false)) {
    value.empty = f.empty;
    return false;
  }
  value = f;
  return true;
}

bool DDX_ExprValueEx(CDataExchange& dx, uint32_t id, CExprValueEx& value) {
  if (!dx.save) {
    loadValue(dx, id, value);
    return true;
  }
  RangedField f;
  static_cast<CExprValueEx&>(f) = value;
  if (!saveValue(dx, id, f, true)) {
    // After a failure only the empty mark goes back; number, radix and range stay as they were.
    value.empty = f.empty;
    return false;
  }
  value = f;
  return true;
}

bool DDX_ValueList(CDataExchange& dx, uint32_t id, CExprValueList& list) {
  QLineEdit* edit = editOf(dx, id);
  // A disabled field is skipped in both directions and counts as good.
  if (!edit || !edit->isEnabled()) return true;
  if (!dx.save) {
    edit->setText(list.header.empty ? QString() : QString::fromStdString(list.ValueListGetText()));
    return true;
  }
  const std::string text = readText(edit, kExchangeTextMax);
  // Text of nothing but spaces counts as empty here, while saveValue takes only zero length as
  // empty.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    list.header.empty = 1;
    if (list.header.allowEmpty > 0) return true;
    ErrorPush(kErrMissing);
    return fail(dx, id, edit);
  }
  // Parsing goes into a copy, so a list that fails halfway doesn't disturb the caller's.
  CExprValueList copy = list;
  copy.header.empty = 0;
  if (copy.ValueListParse(text.c_str()) != 0) return fail(dx, id, edit);
  list = copy;
  return true;
}

bool DDX_RequiredText(CDataExchange& dx, uint32_t id, CTextField& field) {
  QLineEdit* edit = editOf(dx, id);
  if (!edit) return true;
  if (!dx.save) {
    edit->setText(QString::fromStdString(field.text));
    return true;
  }
  const std::string text = readText(edit, int(field.limit));
  // Refused text is not stored; the field keeps its former content.
  if (text.empty() && !field.mayBeEmpty) {
    ErrorPush(kErrMissing);
    return fail(dx, id, edit);
  }
  field.text = text;
  return true;
}

bool DDX_FileNameText(CDataExchange& dx, uint32_t id, CFileNameField& field) {
  QLineEdit* edit = editOf(dx, id);
  if (!edit) return true;
  if (!dx.save) {
    edit->setText(QString::fromStdString(field.text));
    return true;
  }
  field.AssignPath(readText(edit, int(field.limit)));
  return true;
}

void DebNameControl(QWidget* control, int id) {
  // Both names are needed: ExchangeEdit finds a field by its object name, and kzui::find_control
  // looks it up by control id.
  control->setObjectName(QString::number(id));
  kzui::set_control_id(control, id);
}
