// The option commands: the main frame's checker options (32802),
// compiler options (32808), customise (32887) and include and
// environment (32909), and the project frame's option commands for the
// marked member in option-file mode.
#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/log_window.h"
#include "kzchkui/option_dialogs.h"

namespace kzchkui {

namespace {

// Returns 1 for OK and 2 for any other way of closing, like the other Run functions here. With a
// null wrote the files are still written and just their names are dropped.
int checker_sheet(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote) {
  int r = 2;
  {
    // The sheet opens on the page of the current target. It has a block of its own, so it is gone
    // before the result goes back.
    COptionSheet sheet(app, parent, app.current_target);
    r = sheet.DoModal();
    // Whatever the result.
    std::vector<std::string> files = sheet.WriteOptionFiles();
    if (wrote) *wrote = std::move(files);
  }
  return r;
}

int compiler_dialog(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote) {
  CCompilerOptionDlg dlg(app, parent);
  const int r = dlg.do_modal() == kzui::kIdOk ? 1 : 2;
  // Read once the dialog has ended, after a cancel as well, so *wrote is replaced whatever the
  // result.
  if (wrote) *wrote = dlg.wrote();
  return r;
}

}  // namespace

int RunCheckerOptions(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote) {
  return checker_sheet(app, parent, wrote);
}

int RunCompilerOptions(kzchk::CheckerApp& app, QWidget* parent, std::vector<std::string>* wrote) {
  return compiler_dialog(app, parent, wrote);
}

// Id 32802 opens the checker sheet and any other id the compiler dialog. The callback may be
// empty; otherwise it runs before and after the dialog on both paths.
int RunMemberOptions(kzchk::CheckerApp& app, uint32_t id, QWidget* parent, const std::function<void()>& save_file_lists,
                     std::vector<std::string>* wrote) {
  if (save_file_lists) save_file_lists();
  // Without a marked file there is no member to work on: the dialogs then
  // edit the project's settings (an earlier member's control file would
  // otherwise be written).
  if (app.members.FirstMarked() == nullptr) {
    const int r = id == 32802 ? checker_sheet(app, parent, wrote) : compiler_dialog(app, parent, wrote);
    if (save_file_lists) save_file_lists();
    return r;
  }
  // The member's files are selected first because the mode is then entered with
  // app.option_control_file. The dialog has to run inside the mode, and the mode ends before the
  // lists are saved again.
  app.members.SelectOptionFiles(app);
  app.SetOptionFileMode(app.option_control_file);
  const int r = id == 32802 ? checker_sheet(app, parent, wrote) : compiler_dialog(app, parent, wrote);
  if (r == 1) app.members.SetIndividualOptions(app, true);
  app.ClearOptionFileMode();
  if (save_file_lists) save_file_lists();
  return r;
}

int RunCustomize(kzchk::CheckerApp& app, QWidget* parent, const CustomTargets& targets) {
  CCustomSheet sheet(app, parent);
  return sheet.DoModal(targets);
}

int RunIncludeEnv(kzchk::CheckerApp& app, QWidget* parent) {
  CIncludeEnvDlg dlg(app, parent, app.current_target);
  return dlg.do_modal() == kzui::kIdOk ? 1 : 2;
}

// Fills just the seams that are still empty, so one set earlier by the caller stays. The lambdas
// keep plain pointers, and app, frame and seams must outlive them.
void InstallOptionDialogs(FrameSeams& seams, kzchk::CheckerApp& app, CMainFrame& frame) {
  CMainFrame* f = &frame;
  kzchk::CheckerApp* a = &app;
  if (!seams.checker_options) seams.checker_options = [a, f] { RunCheckerOptions(*a, f); };
  if (!seams.compiler_options) seams.compiler_options = [a, f] { RunCompilerOptions(*a, f); };
  if (!seams.include_env) seams.include_env = [a, f] { RunIncludeEnv(*a, f); };
  if (!seams.customize)
    seams.customize = [a, f, &seams] {
      CustomTargets t;
      t.log_list = f->log_list();
      t.message_list = static_cast<QWidget*>(f->GetMessageFrame());
      if (RunCustomize(*a, f, t) != 1) return;
      // Looked up when the command runs, so this seam may be set after the others were installed.
      if (seams.apply_editor_settings) seams.apply_editor_settings();
      f->update();
    };
}

void InstallMemberOptionCommands(kzui::CommandMap& map, kzchk::CheckerApp& app, CPrjFrame& frame) {
  kzchk::CheckerApp* a = &app;
  CPrjFrame* pf = &frame;
  for (uint32_t id : {32802u, 32808u}) {
    map.on(id, [a, pf, id] {
      // The callback saves the lists and rebuilds the source page, which gives a member whose
      // individual flag changed its other picture.
      RunMemberOptions(*a, id, pf->window(), [a, pf] {
        a->members.SaveFileLists(*a);
        if (pf->source()) pf->source()->LoadFiles();
      });
    });
    // Both commands follow the state of job 32801, and without a main frame they are disabled.
    map.on_update(id, [](kzui::CmdUI& ui) {
      CMainFrame* f = main_frame();
      ui.enable(f && f->jobs().Update(32801).enabled);
    });
  }
}

}  // namespace kzchkui
