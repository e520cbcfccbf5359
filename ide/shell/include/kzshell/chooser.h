// The four file-kind choosers of the File menu (New, Open, Save, Save As)
// and the list handle through which the modules add their entries.
#pragma once

#include <cstdint>

extern "C" {
// Adds an entry (UTF-8 text, item value) to the
// opaque list a chooser hands to a module's AddMenuItem.
void kzui_list_add(void* list, const char* text, intptr_t value);
}

namespace kzshell {

class ShellApp;

enum class FileKind { new_file = 0, open = 1, save = 2, save_as = 3 };

// Runs the chooser of that kind modally; the item value of the chosen entry,
// or -1 (cancelled, or nothing to choose).
intptr_t run_file_chooser(ShellApp& app, FileKind kind);

// The File commands: the chooser, then the shell's own entry or the
// module's function. Answer -1 when a shell command of theirs failed.
int run_file_new_dialog(ShellApp& app);
int run_file_open_dialog(ShellApp& app);
int run_file_save_dialog(ShellApp& app);
int run_file_save_as_dialog(ShellApp& app);

// Loading a load module: a workspace first, the debugger started, then the
// debugger's load.
int load_load_module(ShellApp& app);

}  // namespace kzshell
