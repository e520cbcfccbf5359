// The find, replace and jump dialogs, the option sheet and find in files.
#include "editor/find.h"

namespace kzcmn {

void show_find_dialog() {}
void run_replace_dialog() {}
void run_jump_dialog() {}
void run_option_sheet() {}
QDialog* find_dialog() { return nullptr; }
QDialog* find_files_dialog() { return nullptr; }
bool find_in_files_busy() { return false; }
void destroy_find_dialogs() {}

}  // namespace kzcmn

#include "editor/exports.h"
CMN_API void YciCmnYiiEdFindFile() {}
namespace kzcmn {
bool editor_dialog_request(const std::vector<std::string>&, std::string&) { return false; }
}  // namespace kzcmn
