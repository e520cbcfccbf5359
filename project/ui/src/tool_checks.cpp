// The checks of tool entries and build steps (tool_checks.h).
#include "tool_checks.h"

#include <filesystem>
#include <system_error>

#include "kzbld/build.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprj/object.h"
#include "kzprjmod/services.h"
#include "kzsys/drives.h"
#include "svc_common.h"

namespace kzprjmod {

// See tool_checks.h.
bool ProgramFound(const std::string& program) { return ProgramSearch().Found(program); }

bool ProgramSearch::Found(const std::string& program) {
  const auto known = known_.find(program);
  if (known != known_.end()) return known->second;
  const std::string native = kzsys::to_native(program);
  bool found = false;
  if (!native.empty()) {
    std::error_code ec;
    found = std::filesystem::is_regular_file(native, ec);
    kzbld::BuildEngine* engine = found ? nullptr : Engine();
    if (engine && !split_) dirs_ = engine->ToolPathDirectories(), split_ = true;
    if (engine) found = !kzbld::BuildEngine::FindInDirectories(dirs_, native).empty();
  }
  known_.emplace(program, found);
  return found;
}

// Absolute: "\\", a native absolute path (either separator), or a drive
// that KZSUITE_DRIVES maps (an unmapped drive names no folder here).
bool AbsoluteDirectory(const std::string& dir) {
  if (dir.size() >= 2 && dir[0] == '\\' && dir[1] == '\\') return true;
  if (dir.size() >= 2 && dir[1] == ':') {
    std::string native;
    return kzsys::to_native(dir.substr(0, 2) + "\\", native) == kzsys::NativeStatus::ok;
  }
  return !dir.empty() && (dir[0] == '/' || dir[0] == '\\');
}

// A run-time directory that its macro check found fixed: expanded, it must
// be absolute; a missing one is offered to be made (question create_id),
// a malformed one refused. False when refused (the user has been told).
bool CheckRunDirectory(const std::string& text, uint32_t create_id, const char* create_fallback) {
  const std::string dir = kzprj::ExpandModelToolCommand(text, "", 0, nullptr, nullptr);
  if (dir.empty()) return true;
  if (!AbsoluteDirectory(dir)) return svc::Message(8039, "E4120W: ﾃﾞｨﾚｸﾄﾘが不正です。", "\r\n" + kzprj::MessagePath(dir), 0), false;
  const std::string stored_dir = dir.find('/') != std::string::npos ? kzsys::from_native(dir) : dir;
  const int exists = kzopt::CheckDirectoryPath(stored_dir);
  if (exists == 0 && svc::Message(create_id, create_fallback, "\r\n" + kzprj::MessagePath(dir), kzprj::kMbYesNo) == kzprj::kIdYes &&
      !kzopt::CreateDirectoryPath(stored_dir))
    return false;
  if (exists < 0) return svc::Message(8041, "E4122W: ﾃﾞｨﾚｸﾄﾘﾊﾟｽは無効です。", "\r\n" + kzprj::MessagePath(dir), 0), false;
  return true;
}

}  // namespace kzprjmod
