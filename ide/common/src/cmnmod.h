// cmnmod's module-wide state: the objects its entry points create and the
// helpers its parts share. Only the exports are visible outside the module.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "kzshell/names.h"

#define CMN_API extern "C" __attribute__((visibility("default")))

namespace kzsettings {
class Profile;
}
namespace kzsys {
class ModuleHandle;
}

namespace kzcmn {

class CCommandRunner;
class COutputView;
class CFrmEntry;
class CDebEntry;
class CYciManWrap;
class CYciDebWrap;

// The module-wide settings of the module manager window.
struct CDllManage {
  uint32_t languageId = 0;
  std::string productCode;
  int32_t cppMode = 0;
  int32_t extKeywords = 0;
  int32_t findStartPos = 0, findWord = 0, findReg = 0, findAmbig = 0;
  void* statusBar = nullptr;
  int32_t debuggerMode = 0;
  // Remembered folders and limits of the profile's section "Common".
  std::string editorDir;   // "YiiEdIniDir": the editor's Open dialog
  std::string outputDir;   // "OutputIniDir": saving the output window
  int32_t fileFindMaxSize = 0;
  int32_t undoRedoStackSize = 0;
  // The two fonts: face and size in tenths of a point.
  QString uiFontFace, fixedFontFace;
  int32_t uiFontTenths = 90, fixedFontTenths = 90;
};

// The module manager: its settings come from the profile at InitDLL and go
// back at ExitDLL; its hidden window (4993, in the page frame) exists from
// ReadyForInitInstance and receives the tools page's commands.
void load_manage_settings(CDllManage& m);
void save_manage_settings(const CDllManage& m);
void create_manager_window();
void destroy_manager_window();
// A search result as the text of the status bar that SetStatusbar gave:
// 8091 "found" or 8092 "not found".
void show_search_status(bool found);
// A command of the manager window (the tools page first); false when not its.
bool manager_command(uint32_t id);
bool is_manager_command(uint32_t id);

// cmnmod's copy of the host's slot table.
struct ModuleSlotTable {
  int32_t count = 0;
  kzshell::ModuleRef modules[256] = {};
};

// Whether the editor control answers the version check of InitInstance:
// the seam through which the control's registration is tested. Without a
// registered control it refuses.
struct EditorControlProbe {
  virtual ~EditorControlProbe() = default;
  // Finds the registered control's file and version; with make, true when
  // the control can be made and knows GetUndoRedoStackSize as 229 (without,
  // the control is not made and the answer is true).
  virtual bool check(uint32_t version[4], std::string& path, bool make) = 0;
};
void set_editor_control_probe(EditorControlProbe* probe);

struct Module {
  kzshell::ModuleRef self = nullptr;
  std::unique_ptr<CDllManage> manage;
  std::unique_ptr<CCommandRunner> runner;
  std::unique_ptr<CYciManWrap> man;
  std::unique_ptr<CYciDebWrap> deb;
  std::unique_ptr<CFrmEntry> frm;
  std::unique_ptr<CDebEntry> debEntry;
  ModuleSlotTable table;
  COutputView* output = nullptr;  // owned by its dock in the main frame
};
Module& module();

// The host's profile (the application's), or one of our own over the
// user's registry when no host named one.
kzsettings::Profile& profile();
// A text of cmnmod's string table in the current language.
QString text(uint32_t id);
std::string text_cp932(uint32_t id);
// text_cp932 with its first "%1" (or else "%s") replaced by the value.
std::string text_cp932_with(uint32_t id, const std::string& value);

// The output window (null before ReadyForInitInstance or after close).
COutputView* output();
// Shows a text in the output window (YciCmnDisplayString).
void display(const std::string& text, bool clear_if_empty);

}  // namespace kzcmn

// Exports that cmnmod's own parts call.
CMN_API void ExitDLL();
CMN_API int32_t YciCmnStopCommand();
CMN_API int32_t YciCmnCreateDockingBar(void* window);
CMN_API int32_t YciCmnEditFindText(int32_t direction, int32_t from_dialog);
