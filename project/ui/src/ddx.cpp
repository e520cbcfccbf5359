// The value objects' exchange with edit controls.
#include "kzprjmod/ddx.h"

#include <QLineEdit>

#include "kzsys/text.h"

namespace kzprjmod {

namespace {

// The control's text (at most 2048 characters) in the code page of the
// values.
std::string read(QLineEdit* e, size_t max = 2048) {
  // The limit counts the control's UTF-16 units before conversion, not the bytes of the result.
  std::string t = e->text().left(static_cast<int>(max)).toStdString(), s;
  return kzsys::utf8_to_sjis(t, s) ? s : t;
}

void write(QLineEdit* e, const std::string& sjis) {
  std::string u;
  e->setText(QString::fromStdString(kzsys::sjis_to_utf8(sjis, u) ? u : sjis));
}

// Null when the id gives no line edit; the callers then leave the value untouched and do not fail
// the exchange.
QLineEdit* edit_of(kzui::DataExchange& dx, int id) { return dynamic_cast<QLineEdit*>(dx.prepare(id)); }

void number(kzui::DataExchange& dx, int id, RadixValue& v, bool range) {
  QLineEdit* e = edit_of(dx, id);
  if (!e) return;
  if (!dx.saving()) return write(e, v.Text());
  const std::string t = read(e);
  // The order matters: InRange judges the value that Parse has just stored, so it runs only after
  // a parse that returned 0.
  if (t.empty() || v.Parse(t) != 0 || (range && !v.InRange())) dx.fail();
}

}  // namespace

void DDX_RadixValue(kzui::DataExchange& dx, int id, RadixValue& v) { number(dx, id, v, false); }

void DDX_RadixValueIf(kzui::DataExchange& dx, int id, RadixValue& v, int condition) {
  // Exactly 1 is needed: a condition of 2 skips both showing and saving.
  if (condition == 1) number(dx, id, v, false);
}

void DDX_RadixValueRange(kzui::DataExchange& dx, int id, RadixValue& v) { number(dx, id, v, true); }

void DDX_RadixValueList(kzui::DataExchange& dx, int id, RadixValueList& list) {
  QLineEdit* e = edit_of(dx, id);
  // A disabled field is neither refreshed nor checked, so the list keeps its contents.
  if (!e || !e->isEnabled()) return;
  if (!dx.saving()) return write(e, list.Text());
  const std::string t = read(e);
  if (t.find_first_not_of(' ') == std::string::npos || list.Parse(t) != 0) dx.fail();
}

void DDX_LimitedText(kzui::DataExchange& dx, int id, LimitedText& text) {
  QLineEdit* e = edit_of(dx, id);
  if (!e) return;
  if (!dx.saving()) return write(e, text.text);
  // Text beyond the maximum is cut, not refused, and empty text is accepted.
  text.text = read(e, text.max);
}

}  // namespace kzprjmod
