// The exports that open the sheet for new projects and workspaces.
#include <cstdint>
#include <string>

#include "kzprjmod/new_sheet.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

#define PRJ_API extern "C" __attribute__((visibility("default")))

namespace {

using kzprjmod::NewSheetPresets;

// Null becomes an empty text, which the sheet treats as no preset. Text that does not convert from
// Shift_JIS is passed on byte for byte.
std::string arg(const char* s) {
  if (!s) return "";
  std::string u;
  return kzsys::sjis_to_utf8(s, u) ? u : s;
}
// A caller's folder in the native form.
std::string native_arg(const char* s) {
  const std::string t = arg(s);
  // Without a backslash the text is taken as native already. If the conversion yields nothing, the
  // unconverted text is kept.
  if (t.find('\\') == std::string::npos) return t;
  const std::string n = kzsys::to_native(t);
  return n.empty() ? t : n;
}
// The flag is a wish: type 4 is preset if it can be offered, otherwise type 1.
int preset_type(int32_t flag) { return flag && kzprjmod::IsKernivaTypeAvailable() ? 4 : 1; }

}  // namespace

// Mode 3 shows both pages, 1 the project page alone and 2 the workspace page alone.
PRJ_API int32_t YciManCreateNewProject() { return kzprjmod::NewSheetWorker(3, {}); }

PRJ_API int32_t YciManCreateAbsProject(const char* path) {
  NewSheetPresets p;
  p.target = native_arg(path);
  // The name is the file name without its last extension: "/w/demo.abs" gives "demo". Without a
  // slash the whole text is the file name.
  std::string stem = p.target.substr(p.target.find_last_of('/') == std::string::npos ? 0 : p.target.find_last_of('/') + 1);
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  p.name = stem;
  // Keeps the relative and library types out of the list.
  p.lock_mode = 1;
  return kzprjmod::NewSheetWorker(3, p);
}

// The fourth argument is not used.
PRJ_API int32_t YciManNewProject(const char* dir, const char* name, const char* target, int32_t, int32_t flag) {
  NewSheetPresets p;
  p.directory = native_arg(dir);
  p.name = arg(name);
  p.target = native_arg(target);
  p.project_type = preset_type(flag);
  return kzprjmod::NewSheetWorker(3, p, flag);
}

PRJ_API int32_t YciManAddNewProject() { return kzprjmod::NewSheetWorker(1, {}); }

// Like YciManNewProject, but for the open workspace and with a preset chip kind.
PRJ_API int32_t YciManAddNewProject2(const char* dir, const char* name, const char* target, const char* chip_kind,
                                     int32_t flag) {
  NewSheetPresets p;
  p.directory = native_arg(dir);
  p.name = arg(name);
  p.target = native_arg(target);
  p.chip_kind = arg(chip_kind);
  p.project_type = preset_type(flag);
  return kzprjmod::NewSheetWorker(1, p, flag);
}

PRJ_API int32_t YciManNewWorkspace(const char* dir, const char* name) {
  NewSheetPresets p;
  p.workspace_directory = native_arg(dir);
  p.workspace_name = arg(name);
  return kzprjmod::NewSheetWorker(2, p);
}
