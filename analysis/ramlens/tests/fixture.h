// The fixture of the viewer's tests: logs written by the real writer with
// channels of every width and a few events.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzramlens/log.h"
#include "kzramlog/scripted.h"

namespace ramlenstest {

namespace fs = std::filesystem;
using namespace ramlogtest;
using ramlens::Log;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
inline void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Sets info4 (the event bits) of sample s in bank b of a read.
inline void setEvents(std::vector<uint8_t>& read, int b, int s, uint16_t bits, int M, bool stop, bool big) {
  uint8_t* info = read.data() + 4 + size_t(b) * ((stop ? 4 : 0) + 192 + size_t(M) * 64) + (stop ? 4 : 0);
  info[160 + 2 * s + (big ? 0 : 1)] = uint8_t(bits >> 8), info[160 + 2 * s + (big ? 1 : 0)] = uint8_t(bits);
}

class RamLensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::current_path() / ("ramlens_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Channel i of n: 0 a 32-bit word, 1 an 8-bit byte at address & 3 = 1,
  // 2 a 16-bit halfword at address & 2, the rest 32-bit words.
  void channels(int n) {
    engine.channels.clear();
    engine.max = std::max(4, n);
    const std::pair<uint32_t, uint32_t> forms[] = {{0x400000, 2}, {0x400011, 0}, {0x400022, 1}};
    for (int i = 0; i < n; ++i) engine.channels.push_back(i < 3 ? forms[i] : std::make_pair(0x400100u + 4u * uint32_t(i), 2u));
  }
  // Banks 0 (lost: over 1), 1-2 and 3-4 in three reads, with events at
  // sample 39 (operation 3) and samples 1 and 73 (data 1).
  std::vector<std::string> write(int format, bool stop, bool big, const std::string& name, uint64_t splitAt = 0) {
    engine.format = format, engine.big = big, engine.name = name;
    const int M = engine.max;
    std::vector<std::vector<uint8_t>> reads = {makeRead(0, 0, 0, 0, M, stop, big), makeRead(0, 1, 1, 0, M, stop, big),
                                               makeRead(0, 2, 0, 0, M, stop, big, 0, 1),
                                               makeRead(0, 2, 0, 0, M, stop, big, 0, 3)};
    setEvents(reads[1], 0, 1, 0x0100, M, stop, big);
    setEvents(reads[2], 1, 7, 0x0004, M, stop, big);
    setEvents(reads[3], 1, 9, 0x0100, M, stop, big);
    return WriteLog(dir.string(), engine, reads, splitAt);
  }
  fs::path dir;
  FakeEngine engine;
};

}  // namespace ramlenstest
