// The checker's external editor dialog.
#include "kzchkui/exted_dialog.h"

#include <QString>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"

namespace kzchkui {

std::unique_ptr<kzexted::CExtEditorDlg> MakeExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app) {
  // The dialog's own texts follow the checker's resource language.
  kzui::set_ui_language_override(app.japanese_resources ? kzui::Language::japanese : kzui::Language::english);
  auto text = [&app](int id) { return QString::fromStdString(app.String(id)); };
  auto d = std::make_unique<kzexted::CExtEditorDlg>(parent, app.ext_editors, text, &app.profile());
  d->PresetFromList();
  // The checker's help: its help file in the secondary window, on the
  // dialog's context.
  d->help = [&app] {
    if (CMainFrame* f = main_frame()) f->Help({app.help_file + ">SUBW2", 131910, {}});
  };
  return d;
}

bool RunExtEditorDialog(QWidget* parent, kzchk::CheckerApp& app) {
  auto d = MakeExtEditorDialog(parent, app);
  if (d->do_modal() != kzui::kIdOk) return false;
  app.ext_editors.Use = d->Use;
  return true;
}

}  // namespace kzchkui
