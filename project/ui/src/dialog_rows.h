// The module's dialogs' row of OK and Cancel at the bottom right.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include "kzui/dialog.h"

namespace kzprjmod {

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
