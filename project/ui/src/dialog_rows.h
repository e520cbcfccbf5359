// The module's dialogs' language and text forms, and their row of OK and
// Cancel at the bottom right.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include <string>

#include "kzprjmod/module.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"

namespace kzprjmod {

// The module's dialogs speak Japanese under primary language 0x11.
inline bool ja() { return (CManagerModule::instance().language() & 0x3FF) == 0x11; }
inline QString tr2(const char* j, const char* e) { return QString::fromUtf8(ja() ? j : e); }
// A stored (CP932) text shown, and a shown text stored.
inline QString shown(const std::string& sjis) {
  std::string u;
  return QString::fromStdString(kzsys::sjis_to_utf8(sjis, u) ? u : sjis);
}
inline std::string stored(const QString& s) {
  std::string out;
  return kzsys::utf8_to_sjis(s.toStdString(), out) ? out : s.toStdString();
}

// A stored path (CP932, Windows form) as a person reads it (a Linux path),
// and a typed path in its stored form: "\\" and "/" swapped, a relative
// path kept relative, a mapped folder given its drive.
inline QString shown_path(const std::string& sjis) {
  const std::string native = kzsys::to_native(sjis);
  return native.empty() ? shown(sjis) : QString::fromStdString(native);
}
inline std::string stored_path(const QString& s) {
  std::string out;
  return kzsys::from_native(s.toStdString(), out) == kzsys::NativeStatus::ok ? out : stored(s);
}

// The dialog's OK and Cancel buttons, Cancel with the text of the module's
// language, in a row pushed to the right.
inline QHBoxLayout* ok_cancel_row(kzui::Dialog* dialog, const QString& cancel) {
  dialog->ok_button()->setText(QStringLiteral("OK"));
  dialog->cancel_button()->setText(cancel);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(dialog->ok_button());
  row->addWidget(dialog->cancel_button());
  return row;
}

}  // namespace kzprjmod
