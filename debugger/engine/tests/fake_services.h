// A recording fake of the engine's services: a simulated target kind,
// registers, timer scale and performance measurement, and a log of calls.
// Installed for the scope of a test, removed at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <string>
#include <vector>

#include "base/services.h"

// Simulates the target behind the engine's service table. The service lambdas capture nothing, so
// they reach their state through g_fake, which the FakeServices constructor points at its own
// target before it installs the table. A test fills fields of target, runs engine code, then
// inspects the registers, lists and log it left. Register writes can be read back, but memory
// writes go into a separate list and do not change what memRead finds. To replace a service, a
// test assigns to a member of installed and passes that table to engSetServices again.
struct FakeTarget {
  int debugType = 1;
  int bigEndian = 1;
  uint32_t chip = 0;
  std::map<uint16_t, uint32_t> registers;
  bool failReads = false;
  std::map<uint32_t, std::vector<uint8_t>> memory;  // address -> bytes
  uint32_t timerScale = 0;
  bool haveTimerScale = true;
  uint32_t eventMode = 2;
  int abortAfter = -1;  // progressCheckAbort answers 1 from this call on
  int abortCalls = 0;
  int progressEnds = 0;
  uint32_t pfmBlock[8] = {};
  std::vector<std::string> log;
  std::vector<uint32_t> caps;
  int sendLength = 0x1000 + 32;  // writes of at most 4096 bytes
  // Memory writes {address, bytes} and group-3 commands {command, argument}.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> writes;
  std::vector<std::pair<uint32_t, uintptr_t>> commands;
  std::vector<UmMapArea> maps;
  int askAnswer = 0;      // askLoadAllInformation: 1 Yes
  int asked = 0;
  int updatedShown = 0;   // showTargetFileUpdated calls
  int mapSetResult = 0;
  int execOnly = 0;
  int highSpeed = 0;  // memCheckHighSpeedAccess
  std::vector<uint32_t> highSpeedModes;  // of the high-speed writes, which go to writes too
};

// Null whenever no fake is alive. Since this is one pointer for the whole program, only one
// FakeServices may exist at a time.
inline FakeTarget* g_fake = nullptr;

// Must not be copied or moved: g_fake and the capability pointer refer to storage inside this
// object, and the destructor of a copy would clear g_fake too.
class FakeServices {
 public:
  FakeServices() {
    g_fake = &target;
    EngineServices s{};
    s.getDebugType = [] { return g_fake->debugType; };
    s.archBlockBigEndian = [] { return g_fake->bigEndian; };
    s.envGetChip = [] { return static_cast<int>(g_fake->chip); };
    s.readRegister = [](uint16_t id, uint32_t* v) {
      g_fake->log.push_back("read " + std::to_string(id));
      // The request is logged first, so a refused read still shows in the log. A register that was
      // not set reads as 0.
      if (g_fake->failReads) return -1;
      *v = g_fake->registers[id];
      return 0;
    };
    s.writeRegister = [](uint16_t id, uint32_t v) {
      // Values are logged in decimal: storing 0x10 in register 3 gives "write 3=16".
      g_fake->log.push_back("write " + std::to_string(id) + "=" + std::to_string(v));
      g_fake->registers[id] = v;
      return 0;
    };
    s.memRead = [](const TargetAddress* a, uint32_t sizeCode, uint16_t* count, void* buffer) {
      // Size codes 0 to 3 mean 1, 2, 4 and 8 bytes, so code 2 with a count of 3 asks for 12 bytes.
      const uint32_t n = *count * (1u << (sizeCode < 3 ? sizeCode : 3));
      // A read must start exactly at a key of the map: four bytes stored at 0x2010 are not found
      // from 0x2012. A longer block serves a shorter read, while a shorter one gives 267 and
      // leaves the buffer untouched.
      auto it = g_fake->memory.find(a->offset);
      if (it == g_fake->memory.end() || it->second.size() < n) return 267;
      std::memcpy(buffer, it->second.data(), n);
      return 0;
    };
    s.envSetTimerScale = [](uint32_t v) {
      g_fake->log.push_back("scale " + std::to_string(v));
      g_fake->timerScale = v;
      return 0;
    };
    s.envReadTimerScale = [](uint32_t* v) {
      // Without a scale the call still succeeds but leaves the caller's variable as it was.
      if (g_fake->haveTimerScale) *v = g_fake->timerScale;
      return 0;
    };
    s.checkEventMode = [](uint32_t wanted) {
      // The wanted mode matters for debug type 0 only; with other types the check passes.
      if (g_fake->debugType != 0 || g_fake->eventMode == wanted) return 0;
      return -1;
    };
    // With abortAfter 2, two calls answer 0 and the third answers 1. A negative abortAfter stops
    // the test before the increment, so calls are not counted then.
    s.progressCheckAbort = [] { return g_fake->abortAfter >= 0 && g_fake->abortCalls++ >= g_fake->abortAfter ? 1 : 0; };
    s.progressEnd = [] { ++g_fake->progressEnds; };
    s.pfmReadTime = [](uint32_t, uint32_t* block) {
      std::memcpy(block, g_fake->pfmBlock, sizeof g_fake->pfmBlock);
      return 0;
    };
    s.pfmSearchTime = [](uint32_t, const uint32_t* lo, const uint32_t* hi, uint16_t* hits) {
      g_fake->log.push_back("search " + std::to_string(lo[1]) + "-" + std::to_string(hi[0]) + ":" +
                            std::to_string(hi[1]));
      *hits = 1;
      return 0;
    };
    s.pfmClear = [] {
      g_fake->log.push_back("clear");
      return 0;
    };
    s.memWrite = [](const TargetAddress* a, uint32_t, uint16_t count, const void* bytes) {
      const auto* b = static_cast<const uint8_t*>(bytes);
      g_fake->writes.push_back({a->offset, std::vector<uint8_t>(b, b + count)});
      return 0;
    };
    s.memCheckHighSpeedAccess = [] { return g_fake->highSpeed; };
    s.memWriteHighSpeed = [](const TargetAddress* a, uint32_t mode, uint32_t* block) {
      // The loader's byte writes use the modes 0 and 17; otherwise the low
      // bits are the access code.
      const uint32_t n = block[1] * (mode == 0 || mode == 17 ? 1u : 1u << (mode & 3));
      // The data starts at the third word of the block; the first takes the count done and the
      // second holds the count asked for.
      const auto* b = reinterpret_cast<const uint8_t*>(block + 2);
      g_fake->writes.push_back({a->offset, std::vector<uint8_t>(b, b + n)});
      g_fake->highSpeedModes.push_back(mode);
      block[0] = block[1];
      return 0;
    };
    s.envGetSendLength = [] { return g_fake->sendLength; };
    s.envSendCommand = [](uint32_t group, uint32_t command, uintptr_t argument) {
      if (group == 3) g_fake->commands.push_back({command, argument});
      return 0;
    };
    s.mapSet = [](UmMapArea* area) {
      // The area is recorded even if mapSetResult makes the call report an error.
      g_fake->maps.push_back(*area);
      return g_fake->mapSetResult;
    };
    // The declared area that ends last below the asked start.
    s.mapSearch = [](UmMapArea* area) {
      // With areas ending at 0x1FFF and 0x2FFF, a start of 0x4000 finds the second and a start of
      // 0x2FFF the first, as an end equal to the start does not count. If none qualifies, the
      // caller's area stays unchanged.
      const UmMapArea* best = nullptr;
      for (const UmMapArea& m : g_fake->maps)
        if (m.end < area->start.offset && (!best || m.end > best->end)) best = &m;
      if (!best) return 1;
      *area = *best;
      return 0;
    };
    s.execOnlyAreas = [] { return g_fake->execOnly; };
    s.askLoadAllInformation = [] {
      ++g_fake->asked;
      return g_fake->askAnswer;
    };
    s.showTargetFileUpdated = [] {
      ++g_fake->updatedShown;
      return 1;
    };
    // R0-R15, FP (14), SP (15), RP (17), any case.
    s.findRegister = [](const char* name) -> uint16_t {
      if (strcasecmp(name, "FP") == 0) return 14;
      if (strcasecmp(name, "SP") == 0) return 15;
      if (strcasecmp(name, "RP") == 0) return 17;
      // The check of name[1] keeps a lone "R" from being read as register 0, since strtol would
      // return 0 there with nothing left over.
      if ((name[0] == 'R' || name[0] == 'r') && name[1]) {
        char* end = nullptr;
        const long n = std::strtol(name + 1, &end, 10);
        if (*end == 0 && n >= 0 && n <= 15) return static_cast<uint16_t>(n);
      }
      return 0xFFFF;
    };
    if (!target.caps.empty()) {
      s.commandCaps = target.caps.data();
      s.commandCapCount = static_cast<uint32_t>(target.caps.size());
    }
    engSetServices(&s);
    installed = s;
  }
  ~FakeServices() {
    // The table is withdrawn before g_fake is cleared, because its lambdas dereference that
    // pointer.
    engSetServices(nullptr);
    g_fake = nullptr;
  }
  // Sets the capability table.
  void setCaps(std::vector<uint32_t> caps) {
    // The table points into target.caps, so the vector is stored first and its address taken
    // afterwards. Resizing target.caps directly could leave that pointer stale.
    target.caps = std::move(caps);
    installed.commandCaps = target.caps.data();
    installed.commandCapCount = static_cast<uint32_t>(target.caps.size());
    engSetServices(&installed);
  }
  FakeTarget target;
  EngineServices installed{};
};
