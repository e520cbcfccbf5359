// The kernel configuration steps of a type-4 project: the outside
// configurator gives the command lines; its program is found along the
// tool environment's PATH and run from there.
#include <strings.h>
#include <unistd.h>

#include "kzbld/build.h"
#include "kzbld/family.h"
#include "kzbld/texts.h"
#include "kzprj/project.h"
#include "kzsys/drives.h"
#include "build_util.h"

namespace kzbld {

using kzprj::CPrjConfig;
using kzprj::CPrjProject;

namespace {

// The step lists around the kernel build.
enum { kConfigBefore = 10, kConfigAfter = 11 };



// The program of a command line: up to and including ".exe" when it
// comes after the first character, else the first word; a leading double
// quote dropped.
std::string program_of(const std::string& command) {
  std::string c = command;
  const size_t exe = c.find(".exe");
  if (exe != std::string::npos && exe > 0) {
    c.erase(exe + 4);
  } else {
    const size_t start = c.empty() || c[0] != '"' ? 0 : 1;
    const size_t end = c.find(start ? '"' : ' ', start);
    if (end != std::string::npos) c.erase(end);
  }
  if (!c.empty() && c[0] == '"') c.erase(0, 1);
  return c;
}

// The configurator's folder put in front of the command's program.
std::string in_folder(const std::string& dir, const std::string& command) {
  if (dir.empty()) return command;
  if (!command.empty() && command[0] == '"') return "\"" + dir + command.substr(1);
  return dir + command;
}

}  // namespace

KernelConfigurator::~KernelConfigurator() = default;

std::string BuildEngine::GetConfiguratorPath(CPrjConfig* config) {
  if (configuratorPath_.empty() && configurator_) {
    std::string command, shown, progress;
    configurator_->GetMakeHeaderCommandLine(config, "", command, shown, progress, 1);
    configuratorPath_ = program_of(command);
  }
  return configuratorPath_;
}

std::string BuildEngine::FindConfiguratorDirectory(CPrjConfig* config) {
  const std::string program = GetConfiguratorPath(config);
  if (program.empty()) return {};
  std::string found;
  if (program.find('/') != std::string::npos || program.find('\\') != std::string::npos) {
    const std::string n = program.find('\\') != std::string::npos ? kzsys::to_native(program) : program;
    if (!n.empty() && ::access(n.c_str(), X_OK) == 0) found = n;
  } else {
    found = FindOnToolPath(program);
  }
  const size_t slash = found.find_last_of('/');
  return slash == std::string::npos ? std::string() : found.substr(0, slash + 1);
}

int BuildEngine::CheckConfiguratorExecutable(CPrjConfig* config) {
  if (!FindConfiguratorDirectory(config).empty()) return 1;
  BuildLog(msg::kNoExecutable, "", "(" + GetConfiguratorPath(config) + ")");
  return 0;
}

BuildResult BuildEngine::RunKernelCommand(CPrjConfig* config, const std::string& kernelFile, int forced, bool header,
                                          bool& ran) {
  ran = false;
  CPrjProject* p = project_of(config);
  if (!config || !p) return -1;
  std::string command, shown, progress;
  // The configurator is told not to ask for the CPU information file while
  // the configuration uses another than the family's default one.
  const int noCif = ModeValue(13);
  bool forcedOff = false;
  if (noCif && header) {
    std::string root = settings_.GetToolEnvVariable("KVTOOL");
    if (root.find('\\') != std::string::npos) root = kzsys::to_native(root);
    const std::string def = FamilyLibraryDirectory(root) + Family().DefaultCpuInfoFileName();
    std::string csv = config->GetCsvFile(1);
    if (csv.find('\\') != std::string::npos) csv = kzsys::to_native(csv);
    if (::strcasecmp(ResolveCase(csv).c_str(), ResolveCase(def).c_str()) != 0) {
      SetManagerMode(settings_.profile(), 13, 0);
      forcedOff = true;
    }
  }
  if (configurator_) {
    if (header)
      configurator_->GetMakeHeaderCommandLine(config, kernelFile, command, shown, progress, forced);
    else
      configurator_->GetExecuteCommandLine(config, kernelFile, command, shown, progress, forced);
  }
  if (forcedOff) SetManagerMode(settings_.profile(), 13, noCif);
  if (command.empty()) return 0;
  const std::string dir = FindConfiguratorDirectory(config);
  if (settings_.DisplayOption)
    ShowToolCommand(in_folder(dir, ModeValue(9) == 0 && !shown.empty() ? shown : command), "");
  BuildLog(0, progress, "");
  ran = true;
  return Execute(config, in_folder(dir, command));
}

BuildResult BuildEngine::RunKernelHeaderMake(CPrjConfig* config, const std::string& kernelFile, int forced) {
  bool ran;
  return RunKernelCommand(config, kernelFile, forced, true, ran);
}

BuildResult BuildEngine::RunKernelBuild(CPrjConfig* config, const std::string& kernelFile, int& membersChanged,
                                        int forced) {
  if (!project_of(config)) return -1;
  BuildResult combined = RunBuildSteps(kConfigBefore, kernelFile, config);
  if (combined < 0 || combined >= settings_.ErrorLevel) return combined;
  bool ran;
  const BuildResult r = RunKernelCommand(config, kernelFile, forced, false, ran);
  if (ran) membersChanged = 1;
  if (r < 0 || r >= settings_.ErrorLevel) return r;
  combine(combined, r);
  combine(combined, RunBuildSteps(kConfigAfter, kernelFile, config));
  return combined;
}

}  // namespace kzbld
