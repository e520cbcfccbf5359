// kzramlog/scripted.h: the test side of the RAM checker log: reads made
// up as the emulator delivers them, and a scripted engine, disk and
// questions of our own, so the real writer makes the logs the tests read.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "kzramlog/ramlog.h"

namespace ramlogtest {

using namespace ramlog;

// One read: head, then banks of M slots; every channel value is
// (bank << 16 | channel << 8 | sample) in the target's order, info0 of
// sample s is s.
std::vector<uint8_t> makeRead(uint8_t status, uint8_t banks, uint8_t over, uint8_t rcms, int M, bool stop, bool big,
                              uint16_t rccu = 0, int firstBank = 0) {
  std::vector<uint8_t> r(kReadSize, 0);
  r[0] = uint8_t(status | (stop ? 0x20 : 0)), r[1] = banks, r[2] = over, r[3] = rcms;
  const size_t size = (stop ? 4 : 0) + 192 + size_t(M) * 64;
  auto put16 = [big](uint8_t* p, uint16_t v) { p[big ? 0 : 1] = uint8_t(v >> 8), p[big ? 1 : 0] = uint8_t(v); };
  auto put32 = [big](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[big ? i : 3 - i] = uint8_t(v >> (24 - 8 * i));
  };
  for (int b = 0; b < banks; ++b) {
    uint8_t* bank = r.data() + 4 + size_t(b) * size;
    if (stop) put16(bank, rccu);
    uint8_t* info = bank + (stop ? 4 : 0);
    for (int s = 0; s < 16; ++s) put16(info + 2 * s, uint16_t(s)), put32(info + 64 + 4 * s, 0xA0000000u | uint32_t(s));
    for (int c = 0; c < M; ++c)
      for (int s = 0; s < 16; ++s) put32(info + 192 + c * 64 + s * 4, uint32_t((firstBank + b) << 16 | c << 8 | s));
  }
  return r;
}

class FakeEngine : public Engine {
 public:
  std::string LogFile() override { return name; }
  void SetLogFile(const std::string& n) override { name = n; }
  int LogFormat() override { return format; }
  int SaveMode() override { return saveMode; }
  int Channel(int n, uint32_t* a, uint32_t* s) override {
    if (n >= int(channels.size()) || channels[size_t(n)].first == 0) return -1;
    *a = channels[size_t(n)].first, *s = channels[size_t(n)].second;
    return 0;
  }
  int MaxChannel() override { return max; }
  bool Enabled() override { return true; }
  void Enable(bool) override {}
  int GetData(uint8_t* b, uint32_t cap) override {
    if (reads.empty()) return -1;
    std::memcpy(b, reads.front().data(), std::min<size_t>(cap, reads.front().size()));
    reads.pop_front();
    return 0;
  }
  int LogState() override { return 1; }
  bool BigEndian() override { return big; }
  std::string Symbol(uint32_t a) override { return a == 0x400000 ? "data" : ""; }
  void LoggingActive(bool on) override { active = on; }
  void CommandLine(const std::string& l) override { lines.push_back(l); }
  std::string name = "run.ZRL";
  int format = 0, saveMode = 0, max = 4;
  bool big = true, active = false;
  std::vector<std::pair<uint32_t, uint32_t>> channels;
  std::deque<std::vector<uint8_t>> reads;
  std::vector<std::string> lines;
};

class FakeDisk : public Disk {
 public:
  bool FreeSpace(const std::string&, uint64_t* b) override {
    *b = free;
    return true;
  }
  bool MaxFileSize(const std::string&, uint64_t* b) override {
    *b = limit;
    return true;
  }
  uint64_t free = 1ull << 40, limit = ~0ull;
};

class FakeQuestions : public Questions {
 public:
  std::string ChooseFile(int) override { return chosen; }
  bool Overwrite(const std::string& n) override {
    asked.push_back(n);
    return yes;
  }
  std::string chosen;
  bool yes = true;
  std::vector<std::string> asked;
};

// Writes a log through the real writer: the first read prepares, the
// others are appended, then logging stops. The files written, first first.
inline std::vector<std::string> WriteLog(const std::string& folder, FakeEngine& engine,
                                         const std::vector<std::vector<uint8_t>>& reads, uint64_t splitAt = 0) {
  FakeDisk disk;
  if (splitAt) disk.limit = splitAt;
  FakeQuestions questions;
  Writer writer(engine, disk, questions, [](int, const std::string&) {});
  writer.SetFolder(folder);
  engine.reads.assign(reads.begin(), reads.end());
  if (writer.PrepareLogHeader() != 1 || writer.StartLogging() != 0) return {};
  while (!engine.reads.empty()) writer.UpdateLog();
  writer.StopLogging();
  return writer.Files();
}

}  // namespace ramlogtest
