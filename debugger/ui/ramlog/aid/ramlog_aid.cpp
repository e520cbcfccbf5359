// ramlog: drives the RAM checker log from outside.
//   ramlog write SCENARIO   an INI [RamLog] with Folder, Log, Format,
//                           SaveMode, Channels (ADDR:SIZE:NAME;...), Max,
//                           BigEndian, Reads (a file of 65,536-byte reads),
//                           Free, FsLimit, Reserve, Answer (YES, NO or a
//                           name); the first read prepares, each further
//                           read is one update until status bit 7.
//   ramlog read FILE        the log as the reader sees it.
// Status 0, 1 after an error or a refused file, 2 for bad use.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzramlog/ramlog.h"
#include "kzsettings/ini.h"

namespace {

using namespace ramlog;

class ScriptEngine : public Engine {
 public:
  std::string LogFile() override { return name; }
  void SetLogFile(const std::string& n) override { name = n; }
  int LogFormat() override { return format; }
  int SaveMode() override { return saveMode; }
  int Channel(int n, uint32_t* a, uint32_t* s) override {
    if (n < 0 || size_t(n) >= channels.size() || !channels[size_t(n)].set) return -1;
    *a = channels[size_t(n)].address, *s = channels[size_t(n)].size;
    return 0;
  }
  int MaxChannel() override { return max; }
  bool Enabled() override { return true; }
  void Enable(bool) override {}
  int GetData(uint8_t* b, uint32_t cap) override {
    if (reads.empty()) return -1;
    std::memcpy(b, reads.front().data(), std::min<size_t>(cap, reads.front().size()));
    last = reads.front();
    reads.pop_front();
    return 0;
  }
  int LogState() override { return 1; }
  bool BigEndian() override { return big; }
  std::string Symbol(uint32_t a) override {
    for (const auto& c : channels)
      if (c.set && c.address == a) return c.name;
    return "";
  }
  void CommandLine(const std::string& l) override { std::printf("| %s\n", l.c_str()); }
  struct Ch {
    bool set = false;
    uint32_t address = 0, size = 0;
    std::string name;
  };
  std::string name;
  int format = 0, saveMode = 0, max = 8;
  bool big = true;
  std::vector<Ch> channels;
  std::deque<std::vector<uint8_t>> reads;
  std::vector<uint8_t> last;
};

class ScriptDisk : public Disk {
 public:
  bool FreeSpace(const std::string& p, uint64_t* b) override {
    if (!hasFree) return Disk::FreeSpace(p, b);
    *b = free;
    return true;
  }
  bool MaxFileSize(const std::string& p, uint64_t* b) override {
    if (!hasLimit) return Disk::MaxFileSize(p, b);
    *b = limit;
    return true;
  }
  bool hasFree = false, hasLimit = false;
  uint64_t free = 0, limit = 0;
};

class ScriptQuestions : public Questions {
 public:
  std::string ChooseFile(int) override { return answer == "YES" || answer == "NO" ? "" : answer; }
  bool Overwrite(const std::string&) override { return answer == "YES"; }
  std::string answer = "YES";
};

int usage() {
  std::fprintf(stderr, "usage: ramlog write SCENARIO | ramlog read FILE\n");
  return 2;
}

int write(const char* scenario) {
  kzsettings::IniFile ini;
  if (!ini.load(scenario) || !ini.has_section("RamLog")) return std::fprintf(stderr, "ramlog: no [RamLog] in %s\n", scenario), 2;
  const auto get = [&](const char* k) { return ini.read_string("RamLog", k); };
  ScriptEngine engine;
  ScriptDisk disk;
  ScriptQuestions questions;
  std::string folder = get("Folder");
  const std::filesystem::path base = std::filesystem::path(scenario).parent_path();
  if (!folder.empty() && folder[0] != '/') folder = (base / folder).string();
  if (folder.empty()) folder = base.empty() ? "." : base.string();
  engine.name = get("Log");
  engine.format = ini.read_int("RamLog", "Format", 0) ? 1 : 0;
  engine.saveMode = ini.read_int("RamLog", "SaveMode", 0);
  engine.max = ini.read_int("RamLog", "Max", 8);
  engine.big = ini.read_int("RamLog", "BigEndian", 1) != 0;
  std::stringstream chans(get("Channels"));
  for (std::string item; std::getline(chans, item, ';');) {
    ScriptEngine::Ch c;
    if (!item.empty()) {
      c.set = true;
      c.address = uint32_t(std::strtoul(item.c_str(), nullptr, 0));
      const size_t a = item.find(':'), b = a == std::string::npos ? a : item.find(':', a + 1);
      if (a != std::string::npos) c.size = uint32_t(std::strtoul(item.c_str() + a + 1, nullptr, 0));
      if (b != std::string::npos) c.name = item.substr(b + 1);
    }
    engine.channels.push_back(c);
  }
  if (!get("Free").empty()) disk.hasFree = true, disk.free = std::strtoull(get("Free").c_str(), nullptr, 0);
  if (!get("FsLimit").empty()) disk.hasLimit = true, disk.limit = std::strtoull(get("FsLimit").c_str(), nullptr, 0);
  if (!get("Answer").empty()) questions.answer = get("Answer");
  std::string readsPath = get("Reads");
  if (!readsPath.empty() && readsPath[0] != '/') readsPath = (base / readsPath).string();
  std::ifstream in(readsPath, std::ios::binary);
  if (!in) return std::fprintf(stderr, "ramlog: cannot read %s\n", readsPath.c_str()), 2;
  for (;;) {
    std::vector<uint8_t> r(kReadSize);
    in.read(reinterpret_cast<char*>(r.data()), kReadSize);
    if (in.gcount() != std::streamsize(kReadSize)) break;
    engine.reads.push_back(std::move(r));
  }
  int status = 0;
  Writer writer(engine, disk, questions, [&](int code, const std::string& text) {
    std::printf("error %d \"%s\"\n", code, text.c_str());
    status = 1;
  });
  writer.SetFolder(folder);
  if (!get("Reserve").empty()) writer.SetReserve(std::strtoull(get("Reserve").c_str(), nullptr, 0));
  if (writer.PrepareLogHeader() == 1) {
    writer.StartLogging();
    while (!engine.reads.empty() && writer.Active()) {
      const int r = writer.UpdateLog();
      if (r != 0 || (engine.last.size() && (engine.last[0] & 0x80))) break;
    }
    writer.StopLogging();
  } else {
    status = 1;
  }
  for (const std::string& f : writer.Files()) {
    const std::string p = f[0] == '/' ? f : folder + "/" + f;
    LogFile log;
    std::string reason;
    std::error_code e;
    const uint64_t bytes = std::filesystem::file_size(p, e);
    const bool ok = ReadLog(p, &log, &reason);
    std::printf("file \"%s\" bytes %" PRIu64 " banks %" PRIu64 "\n", f.c_str(), e ? 0 : bytes, ok ? log.samples / 16 : 0);
  }
  std::printf("stopped \"%s\"\n", engine.name.c_str());
  return status;
}

int read(const char* path) {
  LogFile f;
  std::string reason;
  if (!ReadLog(path, &f, &reason)) {
    std::printf("refused \"%s\"\n", reason.c_str());
    return 1;
  }
  std::printf("format %s version %d.%d.%d channels %zu interval %u bank %u start %u layout %s order %s samples %" PRIu64 "\n",
              f.csv ? "csv" : "raw", f.major, f.minor, f.revision, f.channels.size(), f.interval, f.bank, f.start,
              f.stopMarked ? "stop" : "plain", f.bigEndian ? "big" : "little", f.samples);
  for (size_t i = 0; i < f.channels.size(); ++i)
    std::printf("channel %zu %08X %u \"%s\"\n", i, f.channels[i].address, f.channels[i].size, f.channels[i].name.c_str());
  for (size_t k = 0; k < f.data.size(); ++k) {
    std::printf("sample %zu %" PRIu64 " valid %d", k, f.data[k].time, f.data[k].valid);
    for (uint32_t v : f.data[k].values) std::printf(" %08X", v);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  if (std::strcmp(argv[1], "write") == 0) return write(argv[2]);
  if (std::strcmp(argv[1], "read") == 0) return read(argv[2]);
  return usage();
}
