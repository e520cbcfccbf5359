// The %(...) macros of an option text as the pages show it: directories and
// the target file from the dialog's edited nodes (not yet applied), the
// rest from the project model; what the current targets cannot resolve
// stays as written.
#include <unistd.h>

#include "kzbld/settings.h"
#include "kzopt/macro.h"
#include "kzopt/paths.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/services.h"
#include "kzsys/drives.h"
#include "kztolopt/settings.h"

namespace kztolopt {

using kzprj::CPrjConfig;

namespace {

std::string resolved(const std::string& dir, const std::string& base) {
  std::string out;
  kzopt::ResolveFullPath(dir, out, base);
  return out;
}

std::string without_backslash(std::string t) {
  kzopt::DropTrailingBackslash(t);
  return t;
}

}  // namespace

// Scans from left to right: out collects finished text and rest is what remains. The value of a
// known macro is not scanned again, so a "%(" inside it stays literal. Without a workspace the
// text comes back unchanged.
std::string SettingsModel::ExpandOptionTextMacros(const std::string& text) {
  if (!ws_) return text;
  CPrjConfig* config = current_config_;
  const std::string project_dir = current_project_ ? current_project_->GetProjectDirText() : "";
  bool looked = false;
  SettingConfig* node = nullptr;
  auto find_node = [&]() -> SettingConfig* {
    if (!looked && current_project_ && config) {
      // Set before the lookup, so a missing node is remembered too and not searched for again
      // during this call.
      looked = true;
      node = FindSettingConfig(FindProject(current_project_), config->GetConfigName(1));
    }
    return node;
  };
  auto modified_path = [](const std::string& path, const std::string& base, const std::string& modifier,
                          std::string& value) {
    uint32_t bits = 0;
    kzopt::MacroExpander::ApplyPathModifier(path, base, value, modifier, bits);
  };
  std::string out, rest = text;
  for (;;) {
    const size_t open = rest.find("%(");
    if (open == std::string::npos) break;
    const size_t close = rest.find(')', open + 2);
    if (close == std::string::npos) break;
    out += rest.substr(0, open);
    // For "a%(FILE)b" open is 1 and close is 7, so the name is the 7 - 1 - 2 = 4 characters "FILE"
    // and rest becomes "b".
    std::string name = rest.substr(open + 2, close - open - 2);
    rest = rest.substr(close + 1);
    // Starts as the macro exactly as written, modifier included; a branch that cannot resolve it
    // simply leaves value alone.
    std::string value = "%(" + name + ")";
    std::string modifier;
    if (const size_t b = name.find('['); b != std::string::npos && name.back() == ']') {
      // "ENV[PATH]" has its bracket at 3 and 9 characters, so 9 - 3 - 2 = 4 gives the modifier
      // "PATH" and the name becomes "ENV".
      modifier = name.substr(b + 1, name.size() - b - 2);
      name = name.substr(0, b);
    }
    bool known = true;
    if (name == "TEMPFILE") {
      std::string temp;
      int fd = -1;
      const std::string opt = config ? config->GetOptDirPath(1) : "";
      if (kzopt::MakeTempFileName(temp, fd, opt) && fd >= 0) {
        // Only the name is shown: the file the reservation made goes again.
        ::close(fd);
        ::unlink(kzsys::to_native(temp).c_str());
        value = "\"" + temp + "\"";
      } else {
        if (fd >= 0) ::close(fd);
        // The flag belongs to the model, so repeated expansions do not bring up the message again.
        // The macro then becomes empty text.
        if (!temp_reported_) host_.Ask(8053, "E4134W: ﾌｧｲﾙを作成できません。", "", 0);
        temp_reported_ = true;
        value.clear();
      }
    } else if (name == "FILE") {
      // Replaced by nothing, unlike unresolved macros, which stay visible.
      value.clear();
    } else if (name == "WSPFILE") {
      modified_path(ws_->GetWorkspaceFilePath(), ws_->GetWorkspaceDirText(), modifier, value);
    } else if (name == "PRJFILE") {
      if (current_project_)
        modified_path(project_dir + current_project_->GetProjectFileName(), ws_->GetWorkspaceDirText(), modifier,
                      value);
    } else if (name == "LOADMODULEFILE") {
      if (current_project_ && config) {
        SettingConfig* n = find_node();
        const std::string path =
            n ? resolved(n->general.targetDir + n->general.targetName, project_dir) : std::string();
        modified_path(path, project_dir, modifier, value);
      }
    } else if (name == "OPTDATAFILE") {
      if (current_project_) modified_path(current_project_->GetDataFileFullPath(), project_dir, modifier, value);
    } else if (name == "PRJPATH") {
      if (current_project_) value = without_backslash(project_dir);
    } else if (name == "OBJPATH" || name == "LSTPATH" || name == "ABSPATH") {
      // The three directories share one path; without a node for the current configuration the
      // macro stays as written.
      if (SettingConfig* n = current_project_ && config ? find_node() : nullptr) {
        const std::string& dir =
            name == "OBJPATH" ? n->general.objectDir : name == "LSTPATH" ? n->general.listDir : n->general.targetDir;
        value = without_backslash(resolved(dir, project_dir));
      }
    } else if (name == "OPTPATH") {
      if (config) value = without_backslash(config->GetOptDirPath(1));
    } else if (name == "ENV") {
      // The modifier is the variable's name here. Without one, or without manager settings, the
      // macro stays as written.
      if (!modifier.empty())
        if (kzbld::CManSetting* s = kzprjmod::ManagerSettings()) value = s->GetToolEnvVariable(modifier);
    } else if (name == "PRJCONFIG") {
      if (config) value = config->GetConfigName(1);
    } else if (name == "CONFIGPATH") {
      if (config) value = without_backslash(config->GetConfigDirPath(1));
    } else {
      known = false;
    }
    if (!known) {
      // A macro after an unclosed "%(" is still expanded.
      const size_t again = value.find("%(", 2);
      if (again != std::string::npos) {
        rest = value.substr(again) + rest;
        value = value.substr(0, again);
      }
    }
    out += value;
  }
  // The remainder has no complete macro and is appended as it stands, including an unclosed "%(".
  return out + rest;
}

}  // namespace kztolopt
