// bootprobe: drives tgtboot's definition file reader and program header
// reader from the command line and prints what they found, one fact a
// line.
//   bootprobe def PATH KEY VCPU KIND   (KIND 0 serial, 1 LAN, 2 USB)
//   bootprobe header FILE
// Status 0, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kztargetdef/targetdef.h"
#include "kztgtboot/program_header.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: bootprobe def PATH KEY VCPU KIND | header FILE\n");
  return 2;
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
  if (argc == 6 && std::string(argv[1]) == "def") return Def(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 3 && std::string(argv[1]) == "header") return Header(argv[2]);
  return Usage();
}
