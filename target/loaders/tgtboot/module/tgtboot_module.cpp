// bin/tgtboot.so: the emulator start-up check as an add-in module. dbgmod
// loads it from its own folder for every check: InitDLL (cmnmod's handle,
// a text, the language), InitInstance, tgtbootStartICECheck, ExitDLL.
// In a process that runs a Qt application the check's windows are those
// of bin/tgtbootdlg.so beside it; elsewhere they are text lines on
// standard error that never abort.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "kzcomm/trans.h"
#include "kzsettings/registry.h"
#include "kzsys/clock.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "kztgtboot/binding.h"
#include "kztgtboot/boot_strings.h"
#include "kztgtboot/line_ui.h"
#include "kztgtboot/startup.h"
#include "pqdi_frame.h"

#define TGTBOOT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint16_t kJapanese = 17;

struct Module {
  void* cmnmod = nullptr;
  std::string text;
  uint16_t language = kJapanese;
  bool created = false, window = false;
  kztgtboot::BootStrings strings;
  kztgtboot::ModuleValues values;
  kztgtboot::LineBootUi ui{stderr};
};
Module& M() {
  static Module m;
  return m;
}

std::string OwnFile() { return kzsys::own_module_file(); }
std::string OwnFolder() {
  const std::string f = OwnFile();
  return f.substr(0, f.rfind('/') + 1);
}

// The windows of bin/tgtbootdlg.so when the process runs a Qt application.
struct Windows {
  kztgtboot::BootUi* ui = nullptr;
  kzsys::Sleeper* sleeper = nullptr;
};
Windows QtWindows(const kztgtboot::BootStrings& strings) {
  using Self = void* const*;
  const auto self = reinterpret_cast<Self>(dlsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE"));
  if (!self || !*self) return {};
  static void* module = dlopen((OwnFolder() + "tgtbootdlg.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return {};
  using MakeUi = kztgtboot::BootUi* (*)(const kztgtboot::BootStrings*);
  using MakeSleeper = kzsys::Sleeper* (*)();
  const auto ui = reinterpret_cast<MakeUi>(dlsym(module, "TgtbootDlgUi"));
  const auto sleeper = reinterpret_cast<MakeSleeper>(dlsym(module, "TgtbootDlgSleeper"));
  if (!ui || !sleeper) return {};
  return {ui(&strings), sleeper()};
}

// The communication trace goes to the output window through cmnmod.
int OutputLine(const char* text) {
  kztgtboot::DisplayString(M().cmnmod, text);
  return 0;
}

void InstallOutput() { kztgtboot::InstallOutputHost(&OutputLine); }

// "Kvtool" of the host's profile key, else the tool root the module lies in
// (the folder above its bin/), which is the program's only when the program
// lies in the same bin/ (a test aid elsewhere hosts the tool root's modules).
std::string ToolRoot() {
  kzsettings::Value v;
  if (kzsettings::Registry::user().get(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix\\60\\Veltrix604",
                                       "Kvtool", v) == kzsettings::Status::ok &&
      !v.data.empty())
    return v.data;
  const std::string self = kzsys::own_module_file();
  const size_t bin = self.rfind("/bin/");
  return bin == std::string::npos ? kzsys::tool_root() : self.substr(0, bin + 1);
}

}  // namespace

TGTBOOT_EXPORT void InitDLL(void* cmnmod, const char* text, uint32_t language) {
  Module& m = M();
  // tgtboot's build of the communication library, once per load (its
  // sequence byte goes on from check to check).
  static const bool policy = (kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kTgtboot)), true);
  (void)policy;
  m.language = uint16_t(language & 0xFFFF);
  if (m.language != kJapanese) {
    const std::string path = ToolRoot() + "lib/strings/tgtboot.en.txt";
    if (!m.strings.LoadTable(path)) {
      const Windows w = QtWindows(m.strings);
      kztgtboot::BootUi& ui = w.ui ? *w.ui : static_cast<kztgtboot::BootUi&>(m.ui);
      ui.message(61858, kztgtboot::ResourceLoadFailure(path));
    }
  }
  m.cmnmod = cmnmod;
  m.text = text ? text : "";
  m.created = true;
}

TGTBOOT_EXPORT int InitInstance() {
  Module& m = M();
  m.window = m.created;
  return m.window ? 1 : 0;
}

TGTBOOT_EXPORT int ExitInstance() { return 1; }

TGTBOOT_EXPORT void ExitDLL() {
  Module& m = M();
  m.created = m.window = false;
  m.cmnmod = nullptr;
  m.text.clear();
}

// The file the last start-up check needed and did not find (the
// definition file, result 519, or a file to load, 529): its length, copied
// into buffer (cut to size - 1); 0 when there is none.
TGTBOOT_EXPORT uint32_t tgtbootGetMissingFile(char* buffer, uint32_t size) {
  const std::string& path = M().values.missingFile;
  if (buffer && size) {
    const size_t n = std::min<size_t>(path.size(), size - 1);
    path.copy(buffer, n);
    buffer[n] = 0;
  }
  return uint32_t(path.size());
}

TGTBOOT_EXPORT int tgtbootStartICECheck(int logToOutput) {
  Module& m = M();
  InstallOutput();
  kztgtboot::ManBinding binding(m.cmnmod);
  const Windows windows = QtWindows(m.strings);
  kztgtboot::CheckContext context{binding,
                                  windows.ui ? *windows.ui : static_cast<kztgtboot::BootUi&>(m.ui),
                                  windows.sleeper ? *windows.sleeper : kzsys::system_sleeper(),
                                  [&m](int id) { return m.strings.Text(id); },
                                  m.values,
                                  ToolRoot(),
                                  OwnFile(),
                                  OwnFolder() + "usbxfer.so"};
  const int result = kztgtboot::StartIceCheck(context, logToOutput);
  std::fflush(stderr);
  kzframe::ResetFrame();
  return result;
}
