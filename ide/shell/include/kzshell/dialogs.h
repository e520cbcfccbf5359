// The shell's own modal dialogs and the seam through which they run.
#pragma once

#include <functional>

class QDialog;

namespace kzshell {

class ShellApp;

// Runs a shell dialog modally; a test driver may take over (it then runs the
// dialog itself, e.g. through kzui::push_modal_hook and kzui::run_modal).
using DialogRunner = std::function<int(QDialog* dialog, int id)>;
void set_dialog_runner(DialogRunner runner);
int run_shell_dialog(QDialog* dialog, int id);

// The key definition list (dialog 1331): every assigned key with the
// explanation of its command; all = also the Shift+Ctrl+Alt keys.
int show_key_list(ShellApp& app, bool all);

}  // namespace kzshell
