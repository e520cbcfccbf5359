// bootprobe: drives tgtboot's definition file reader and program header
// reader from the command line and prints what they found, one fact a
// line.
//   bootprobe [OPTIONS] def PATH KEY VCPU KIND   (KIND 0 serial, 1 LAN, 2 USB)
//   bootprobe [OPTIONS] header FILE
//   bootprobe [OPTIONS] check
// check runs the start-up check of tgtboot's library as the module runs
// it, over the cmnmod and prjmod stand-ins of build/aids/standin, with
// the tool root KVTOOL (--root, else the KVTOOL variable): "display T"
// per output line, the windows as "window ID "TEXT"", "progress P",
// "close ID", "ask 11201 yes|no", "message ID "TEXT"", "wait MS" on the
// manual clock, then "result N".
//   --lang en|ja  --clock manual  --cmnmod full|noinstance
//   --prjmod full|nohide|short  --sup FILE  --chip ITEM1[,ITEM20]
//   --abort N,yes|no (abort pressed before line or block N of the first
//   load)  --log (the communication trace to the output window)
// Status 0, 2 on bad use.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzcomm/trans.h"
#include "kzsys/clock.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "kztargetdef/targetdef.h"
#include "kztgtboot/binding.h"
#include "kztgtboot/boot_strings.h"
#include "kztgtboot/line_ui.h"
#include "kztgtboot/program_header.h"
#include "kztgtboot/startup.h"
#include "pqdi_frame.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bootprobe [--root KVTOOL] [--lang en|ja] [--clock manual] [--cmnmod full|noinstance] "
               "[--prjmod full|nohide|short] [--sup FILE] [--chip ITEM1[,ITEM20]] [--abort N,yes|no] [--log] "
               "def PATH KEY VCPU KIND | header FILE | check\n");
  return 2;
}

struct Options {
  std::string root, lang = "ja", clock, cmnmod = "full", prjmod = "full", sup, chip;
  long abortAt = 0;
  bool abortYes = false, log = false;
};

// The manual clock's sleeper: each wait is a line, none is waited.
class LineSleeper : public kzsys::Sleeper {
 public:
  void sleep_ms(uint32_t ms) override { std::printf("wait %u\n", ms); }
};

void* g_cmnmod = nullptr;
int OutputLine(const char* text) {
  kztgtboot::DisplayString(g_cmnmod, text);
  return 0;
}

int Check(const Options& o) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kTgtboot));
  const std::string self = kzsys::program_path();
  const std::string standins = self.substr(0, self.rfind('/') + 1) + "standin/";
  std::string root = o.root.empty() ? kzsys::tool_root() : o.root;
  if (root.back() != '/') root += '/';
  void* cmnmod = dlopen((standins + (o.cmnmod == "full" ? "cmnmod.so" : "cmnmod-noinstance.so")).c_str(),
                        RTLD_NOW | RTLD_LOCAL);
  if (!cmnmod) {
    std::fprintf(stderr, "bootprobe: %s\n", dlerror());
    return 2;
  }
  using Set = void (*)(const char*, const char*);
  const auto set = reinterpret_cast<Set>(dlsym(cmnmod, "StandinSet"));
  const std::string prjmod = standins + (o.prjmod == "full" ? "prjmod.so" : "prjmod-" + o.prjmod + ".so");
  set("prjmod", prjmod.c_str());
  if (void* p = dlopen(prjmod.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    const auto setPrj = reinterpret_cast<Set>(dlsym(p, "StandinSet"));
    if (!o.sup.empty()) setPrj("sup", o.sup.c_str());
    if (!o.chip.empty()) {
      const size_t comma = o.chip.find(',');
      setPrj("chip1", o.chip.substr(0, comma).c_str());
      if (comma != std::string::npos) setPrj("chip20", o.chip.substr(comma + 1).c_str());
    }
  }
  g_cmnmod = cmnmod;
  kztgtboot::InstallOutputHost(&OutputLine);

  kztgtboot::LineBootUi ui(stdout);
  ui.AbortAt(o.abortAt, o.abortYes);
  kztgtboot::BootStrings strings;
  if (o.lang == "en") {
    const std::string path = root + "lib/strings/tgtboot.en.txt";
    if (!strings.LoadTable(path)) ui.message(61858, kztgtboot::ResourceLoadFailure(path));
  }
  LineSleeper lines;
  kzsys::Sleeper& sleeper = o.clock == "manual" ? static_cast<kzsys::Sleeper&>(lines) : kzsys::system_sleeper();
  kztgtboot::ModuleValues values;
  kztgtboot::ManBinding binding(cmnmod);
  kztgtboot::CheckContext context{binding, ui, sleeper, [&](int id) { return strings.Text(id); }, values,
                                  root, root + "bin/tgtboot.so", root + "bin/usbxfer.so"};
  const int result = kztgtboot::StartIceCheck(context, o.log ? 1 : 0);
  std::printf("result %d\n", result);
  return 0;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : "/") + i;
  return out;
}

int Def(const char* path, const char* key, const char* vcpu, const char* kindText) {
  char* end = nullptr;
  const long kind = std::strtol(kindText, &end, 10);
  if (*end || kind < 0 || kind > 2) return Usage();
  kztargetdef::TargetLists lists;
  const int result = kztargetdef::ReadTargetDefinition(lists, key, path, {vcpu, int(kind)});
  const auto& v = lists.version;
  std::printf("version %d.%d.%d.%d\n", v[0], v[1], v[2], v[3]);
  for (size_t i = 0; i < lists.debuggers.size(); ++i) {
    const auto& d = lists.debuggers[i];
    std::printf("debugger %zu name \"%s\" kind %d rates %s pid %d flags %u\n", i, d.name.c_str(), d.linkKind,
                Join(d.baudRates).c_str(), d.usbProductId, d.flags);
  }
  for (size_t i = 0; i < lists.vcpus.size(); ++i) {
    const auto& c = lists.vcpus[i];
    std::printf("vcpu %zu kind %d file \"%s\" name \"%s\"\n", i, c.kind, c.file.c_str(), c.name.c_str());
  }
  for (size_t i = 0; i < lists.monitors.size(); ++i) {
    const auto& m = lists.monitors[i];
    std::string id = m.programId < 0 ? "-1" : "";
    if (id.empty()) {
      char b[16];
      std::snprintf(b, sizeof b, "%X", unsigned(m.programId));
      id = b;
    }
    std::printf("monitor %zu key %d id %s file \"%s\"\n", i, m.key, id.c_str(), m.file.c_str());
  }
  for (size_t i = 0; i < lists.combinations.size(); ++i) {
    const auto& c = lists.combinations[i];
    std::string board = c.boardId < 0 ? "-1" : "";
    if (board.empty()) {
      char b[16];
      std::snprintf(b, sizeof b, "%X", unsigned(c.boardId));
      board = b;
    }
    std::vector<std::string> bases, images;
    for (const auto& b : c.baseFiles()) bases.push_back(std::to_string(b.key));
    for (const auto& m : c.imageFiles()) images.push_back(std::to_string(m.programId) + ":" + std::to_string(m.key));
    std::string imageText;
    for (const auto& s : images) imageText += (imageText.empty() ? "" : ",") + s;
    std::printf("combination %zu \"%s\" board %s base %s images %s flags %d\n", i, c.emulatorName.c_str(),
                board.c_str(), Join(bases).c_str(), imageText.c_str(), c.flags);
  }
  std::printf("selected vcpu %d debugger %d\n", lists.selectedVcpu, lists.selectedDebugger);
  std::printf("result %d\n", result);
  return 0;
}

int Header(const char* file) {
  const auto h = kztgtboot::ReadFileHeader(file);
  if (h.code != 0) {
    std::printf("error %d\n", h.code);
    return 0;
  }
  std::printf("header %s id %04X version %d.%d.%d\n", h.type.c_str(), h.id, h.major, h.minor, h.level);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string a = argv[i];
    if (a == "--log") {
      o.log = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    if (a == "--root") o.root = v;
    else if (a == "--lang" && (v == "en" || v == "ja")) o.lang = v;
    else if (a == "--clock" && v == "manual") o.clock = v;
    else if (a == "--cmnmod" && (v == "full" || v == "noinstance")) o.cmnmod = v;
    else if (a == "--prjmod" && (v == "full" || v == "nohide" || v == "short")) o.prjmod = v;
    else if (a == "--sup") o.sup = v;
    else if (a == "--chip") o.chip = v;
    else if (a == "--abort") {
      char* end = nullptr;
      o.abortAt = std::strtol(v.c_str(), &end, 10);
      if (o.abortAt <= 0 || (std::string(end) != ",yes" && std::string(end) != ",no")) return Usage();
      o.abortYes = std::string(end) == ",yes";
    } else {
      return Usage();
    }
  }
  const int n = argc - i;
  if (n == 5 && std::string(argv[i]) == "def") return Def(argv[i + 1], argv[i + 2], argv[i + 3], argv[i + 4]);
  if (n == 2 && std::string(argv[i]) == "header") return Header(argv[i + 1]);
  if (n == 1 && std::string(argv[i]) == "check") return Check(o);
  return Usage();
}
