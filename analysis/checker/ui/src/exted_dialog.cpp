// The checker's external editor dialog.
#include "kzchkui/exted_dialog.h"

#include <QString>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzchk/app.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace kzchkui {

std::unique_ptr<kzexted::CExtEditorDlg> MakeExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app) {
  // The dialog's own texts follow the checker's resource language.
  kzui::set_ui_language_override(app.japanese_resources ? kzui::Language::japanese : kzui::Language::english);
  auto text = [&app](int id) { return QString::fromStdString(app.String(id)); };
  auto d = std::make_unique<kzexted::CExtEditorDlg>(parent, app.ext_editors, text, &app.profile());
  d->PresetFromList();
  return d;
}

bool RunExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app) {
  auto d = MakeExtEditorDialog(parent, app);
  if (d->do_modal() != kzui::kIdOk) return false;
  app.ext_editors.Use = d->Use;
  return true;
}

}  // namespace kzchkui
