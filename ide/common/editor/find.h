// The find (4308, modeless), replace (4309) and jump (4311) dialogs, the
// option sheet (8022 with pages 4306 and 4313), the keyword list dialog
// (4314) and find in files (4310).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

namespace kzcmn {

void show_find_dialog();
void run_replace_dialog();
void run_jump_dialog();
void run_option_sheet();
// The file property sheet (8048, page 4302) of the active editor.
void run_property_sheet();
// The modeless dialogs (null before they were first made).
QDialog* find_dialog();
QDialog* find_files_dialog();
// True while a find in files runs.
bool find_in_files_busy();
void destroy_find_dialogs();
void set_find_editor_active(int32_t flag);
// The six search settings of the find dialog (GetSettings).
void find_dialog_settings(int32_t* down, int32_t* position, int32_t* word, int32_t* match, int32_t* reg,
                          int32_t* ambig);
// Runs a modal editor dialog of an id ("4309"; "sheet" for 8022), telling
// the watch first.
int run_editor_modal(QDialog* d, const std::string& id);
// Tells the watch of a modal editor dialog that its own runner shows next.
void prepare_editor_modal(QDialog* d, const std::string& id);
// What a host or driver may watch of the editor's dialogs: each modal one
// before it runs, and each search call with its result ("StartFind",
// "NextFind", "FindAll", "StartRep", "NextRep", "RepAll"). Null members
// watch nothing.
struct EditorDialogWatch {
  void (*before_modal)(QDialog* d, const std::string& id) = nullptr;
  void (*search_call)(const char* call, int32_t result) = nullptr;
};
void set_editor_dialog_watch(const EditorDialogWatch& watch);
// The keyword list dialog (4314) on a file, modal; kind -1: none.
void run_keyword_dialog(const std::string& path, int kind, bool extended);

}  // namespace kzcmn
