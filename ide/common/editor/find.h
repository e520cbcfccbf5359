// The find (4308, modeless), replace (4309) and jump (4311) dialogs, the
// option sheet (8022 with pages 4306 and 4313), the keyword list dialog
// (4314) and find in files (4310).
#pragma once

#include <QDialog>

namespace kzcmn {

void show_find_dialog();
void run_replace_dialog();
void run_jump_dialog();
void run_option_sheet();
// The modeless dialogs (null before they were first made).
QDialog* find_dialog();
QDialog* find_files_dialog();
// True while a find in files runs.
bool find_in_files_busy();
void destroy_find_dialogs();

}  // namespace kzcmn

#include <string>
#include <vector>

namespace kzcmn {
// The driver's dialog requests ("dialog ID STEP..." and "modal ID STEP...").
bool editor_dialog_request(const std::vector<std::string>& w, std::string& out);
void set_report_error(const std::string& e);
}  // namespace kzcmn
