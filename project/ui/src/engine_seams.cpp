// What the module hands the project model and the build engine: the
// outside real-time OS configurator over the cross-module table (the
// model's project creation and conversion, the kernel steps of a build),
// the debugger's type text, the event pump and the setup-file chooser.
#include "kzprjmod/engine_seams.h"

#include <string>
#include <vector>

#include "kzbld/build.h"
#include "kzbld/family.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprjmod/services.h"
#include "kzprjmod/wrap.h"
#include "kzsys/drives.h"

namespace kzprjmod {

namespace {

constexpr int32_t kKcfName = 260;      // the configurator's name buffers
constexpr int32_t kKcfCommand = 32768;  // its command-line buffers
constexpr int32_t kKcfProgress = 256;   // its progress-text buffer

std::string kcf_native_or_as_is(const std::string& path) {
  const std::string n = kzsys::to_native(path);
  return n.empty() ? path : n;
}

std::string kcf_text_of(const std::vector<char>& buf) { return std::string(buf.data()); }

// The model's calls of the configurator: its configuration file, the
// selection of one, the reset, the generated files and the kernel headers
// (walks started again at index 0).
class ModuleKerniva : public kzprj::KernivaConfigurator {
 public:
  int GetConfigFile(std::string& out) override {
    std::vector<char> buf(kKcfName, '\0');
    const int32_t r = CallYciKcfGetConfigFile(buf.data(), kKcfName);
    out = r ? kcf_text_of(buf) : std::string();
    return r;
  }
  int SetSelectConfigFile(const std::string& path) override {
    return CallYciKcfSetSelectConfigFile(kcf_native_or_as_is(path).c_str());
  }
  int InitConfigObject() override {
    CallYciKcfInitCMObject();
    return 1;
  }
  int GetGeneratedFile(int index, const std::string&, std::string& out) override {
    out.clear();
    if (index == 0) generated_ = CallYciKcfGetFirstFilename(1);
    std::vector<char> buf(kKcfName, '\0');
    if (!CallYciKcfGetNextFilename(1, &generated_, buf.data(), kKcfName) || !buf[0]) return 0;
    out = kcf_text_of(buf);
    return 1;
  }
  int GetKernelHeaderFile(int index, const std::string& name, std::string& out) override {
    out.clear();
    if (index == 0) header_ = CallYciKcfGetFirstKernelHeaderFilename();
    std::vector<char> buf(kKcfName, '\0');
    if (!CallYciKcfGetNextKernelHeaderFilename(&header_, buf.data(), kKcfName, name.c_str()) || !buf[0]) return 0;
    out = kcf_text_of(buf);
    return 1;
  }

 private:
  intptr_t generated_ = 0, header_ = 0;
};

// The build engine's kernel steps: the configurator's header-generation
// and execution commands. What it gives is run from an argument vector by
// the engine (never through a shell).
class ModuleKernelConfigurator : public kzbld::KernelConfigurator {
 public:
  void GetMakeHeaderCommandLine(kzprj::CPrjConfig*, const std::string&, std::string& command, std::string& shown,
                                std::string& progress, int forced) override {
    Buffers b;
    CallYciKcfGetMakeHeaderCommandLine(b.command.data(), kKcfCommand, b.shown.data(), kKcfCommand,
                                       b.progress.data(), kKcfProgress, forced);
    b.take(command, shown, progress);
  }
  void GetExecuteCommandLine(kzprj::CPrjConfig*, const std::string&, std::string& command, std::string& shown,
                             std::string& progress, int forced) override {
    Buffers b;
    CallYciKcfGetExecuteCommandLine(b.command.data(), kKcfCommand, b.shown.data(), kKcfCommand, b.progress.data(),
                                    kKcfProgress, forced, 0);
    b.take(command, shown, progress);
  }

 private:
  struct Buffers {
    std::vector<char> command = std::vector<char>(kKcfCommand, '\0');
    std::vector<char> shown = std::vector<char>(kKcfCommand, '\0');
    std::vector<char> progress = std::vector<char>(kKcfProgress, '\0');
    void take(std::string& c, std::string& s, std::string& p) {
      command.back() = shown.back() = progress.back() = '\0';
      c = kcf_text_of(command), s = kcf_text_of(shown), p = kcf_text_of(progress);
    }
  };
};

// Dialog 5261 through the module's seam (none: cancelled).
class ModuleSetupDialogs : public kzbld::SetupDialogs {
 public:
  int ChooseSetup(const std::vector<std::string>& names, int& selected) override {
    return Seams().choose_setup ? Seams().choose_setup(names, selected) : 0;
  }
};

ModuleKerniva& kerniva() {
  static ModuleKerniva k;
  return k;
}
ModuleKernelConfigurator& kernel_configurator() {
  static ModuleKernelConfigurator k;
  return k;
}
ModuleSetupDialogs& setup_dialogs() {
  static ModuleSetupDialogs d;
  return d;
}

// The debugger module's type text of its target library ("" while it is
// not loaded).
std::string debugger_type() {
  char buf[kKcfName] = {};
  CallYiDebGetDebuggerDLLType(buf);
  buf[sizeof buf - 1] = '\0';
  return buf;
}

}  // namespace

void InstallEngineSeams() {
  kzprj::SetKernivaConfigurator(&kerniva());
  kzbld::SetDebuggerTypeQuery(&debugger_type);
  kzbld::SetSetupDialogs(&setup_dialogs());
}

void RemoveEngineSeams() {
  if (kzprj::GetKernivaConfigurator() == &kerniva()) kzprj::SetKernivaConfigurator(nullptr);
  kzbld::SetDebuggerTypeQuery(nullptr);
  kzbld::SetSetupDialogs(nullptr);
}

namespace {
// The engine's question before a Tools entry runs, through the module's dialog.
class ToolParameterAsker : public kzbld::AdditionalOptionAsker {
 public:
  int AskAdditionalOption(const std::string& command_line, std::string& parameter) override {
    return Seams().ask_tool_parameter ? Seams().ask_tool_parameter(command_line, parameter) : 1;
  }
};
}  // namespace

void ConfigureEngine(kzbld::BuildEngine& engine) {
  static ToolParameterAsker asker;
  engine.SetAdditionalOptionAsker(&asker);
  // Without a usable configurator the kernel steps are left out rather
  // than failing every kernel project's build on a program name it cannot
  // give.
  engine.SetKernelConfigurator(IsKernivaTypeAvailable() ? &kernel_configurator() : nullptr);
  engine.SetMessagePump(Seams().pump);
}

}  // namespace kzprjmod
