// The steps a test driver runs on cmnmod's editor dialogs.
#pragma once

#include <string>
#include <vector>

class QDialog;

namespace kzcmn {

// Runs the steps w[from..] on the dialog; lines of state and items steps
// go to out. False with error on a bad step.
bool run_dialog_steps(QDialog* d, const std::vector<std::string>& w, size_t from, std::string& out,
                      std::string& error);

}  // namespace kzcmn
