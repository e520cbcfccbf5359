// Measurement, RAM checker, environment, timers and maintenance requests of
// bin/emulinkb.so against emupeer's QE7320 model.
#include "link_backend_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

class Environment : public Emulinkb {
 protected:
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
    const TargetAddress at{address, 0, 0};
    ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, uint16_t(bytes.size()), bytes.data()), 0);
  }
  // A session over the link (pty or tcp) with the state.
  void StartOn(const std::string& link, const std::string& state) {
    Start(state, 3, link);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
    ASSERT_EQ(FN(PqdiInitialize)(), 0);
    Mark();
    host.ClearErrors();
  }
};

TEST_F(Environment, MeasurementFromTraceFrames) {
  struct Case {
    const char* what;
    const char* frames;
    uint32_t n;  // the measurement read
    uint32_t count, longest, shortest, overflows;
    uint32_t counter1, counter2;
  } cases[] = {
      {"start at 100, end at 160", "1:64:0;2:A0:0", 0, 1, 1500, 1500, 0, 1, 1},
      {"an end without a start only counts", "2:A0:0", 0, 0, 0, 0, 0, 0, 1},
      {"an end before its start is an overflow", "1:A0:0;2:64:0", 0, 0, 0, 0, 1, 1, 1},
      {"the end in the next time base", "1:FFFFFFF0:0;2:10:1", 1, 1, 0x20 * 25, 0x20 * 25, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOn("tcp", std::string("[Monitor]\nFlagA=0x04\n[Measure]\nFrames=") + c.frames + "\n");
    PerfTimeRecord t{};
    ASSERT_EQ(FN(PqdiKZPfmReadTime)(c.n, &t), 0);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.longest[1], c.longest);
    EXPECT_EQ(t.shortest[1], c.shortest);
    EXPECT_EQ(t.total[1], c.longest * c.count);
    EXPECT_EQ(t.overflows, c.overflows);
    uint32_t one = 9, two = 9;
    ASSERT_EQ(FN(PqdiKZPfmReadCount)(1, &one), 0);
    ASSERT_EQ(FN(PqdiKZPfmReadCount)(2, &two), 0);
    EXPECT_EQ(one, c.counter1);
    EXPECT_EQ(two, c.counter2);
    EXPECT_EQ(FN(PqdiKZPfmReadCount)(5, &one), -1);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{6});
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Environment, AFailedTraceStatusFailsTheTimeRead) {
  StartOn("tcp", "[Monitor]\nFlagA=0x04\n[Errors]\n62=01 01 00 00 00 00 00 00\n");
  PerfTimeRecord t{};
  t.count = 77;
  EXPECT_EQ(FN(PqdiKZPfmReadTime)(1, &t), -1);
  EXPECT_EQ(t.count, 77u);
  EXPECT_FALSE(host.ErrorCodes().empty());
}

TEST_F(Environment, MeasurementSettingsAndTheSerialLink) {
  StartOn("pty", "[Monitor]\nFlagA=0x04\n[Measure]\nTimes=1,0,40,0,3C,0,64,2,0\n");
  ASSERT_EQ(FN(PqdiKZPfmSetEnable)(1), 0);
  EXPECT_EQ(Sent(), Strings{});  // not in the measurement mode
  uint32_t on = 0;
  FN(PqdiKZPfmReadEnable)(&on);
  EXPECT_EQ(on, 1u);
  PerfTimeRecord t{};
  EXPECT_EQ(FN(PqdiKZPfmReadTime)(0, &t), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1032});
  Mark();
  ASSERT_EQ(FN(PqdiKZPfmReadTime)(1, &t), 0);
  EXPECT_EQ(Sent(), Strings{"92 64 00 01 00 00 00 00 00 00"});
  EXPECT_EQ(t.longest[1], 0x40u * 25);
  EXPECT_EQ(t.shortest[1], 0x3Cu * 25);
  EXPECT_EQ(t.count, 2u);
  // The measurement mode sends the control with the enable bit.
  Mark();
  ASSERT_EQ(FN(PqdiKZEvtSetMode)(2), 0);
  EXPECT_EQ(Sent(), (Strings{"61 00", "60 00 03 83"}));
}

// Over the serial link the emulator counts and searches: 0x93 and 0x94 name
// the events of a section (external code event 1 is 0x1000, external data
// event 2 is 0x1101); an unset event sends nothing.
TEST_F(Environment, SerialCountAndSearchRequests) {
  struct Case {
    const char* what;
    const char* measure;
    uint32_t n;
    uint32_t count;  // the count read (9 when left)
    uint16_t hits;
    Strings sent;
    std::vector<int> errors;
  } cases[] = {
      {"count of section 0's start event", "Count=1,ABCD\nSearch=1,7\n", 1, 0xABCD, 7,
       {"93 64 00 01 10 00", "94 64 00 00 00 00 00 00 00 C8 00 00 00 00 00 00 00 64 00 01 00 00 10 00 11 01"}, {}},
      {"count of its end event, no values", "Count=0\nSearch=0\n", 2, 9, 0,
       {"93 64 00 01 11 01", "94 64 00 00 00 00 00 00 00 C8 00 00 00 00 00 00 00 64 00 01 00 00 10 00 11 01"}, {}},
      {"section 1 has no events: no count request", "Count=1,5\nSearch=1,3\n", 3, 9, 3,
       {"94 64 00 00 00 00 00 00 00 C8 00 00 00 00 00 00 00 64 00 01 00 00 00 00 00 00"}, {}},
      {"counter 5", "", 5, 9, 0, {}, {1032, 1032}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOn("pty", std::string("[Monitor]\nFlagA=0x04\n[Measure]\n") + c.measure);
    uint32_t code[PQDI_EVENT_WORDS] = {}, data[PQDI_EVENT_WORDS] = {};
    code[PQDI_EVENT_NUMBER] = 1, code[PQDI_EVENT_ADDRESS] = 0x1200;
    data[PQDI_EVENT_NUMBER] = 2, data[PQDI_EVENT_ADDRESS] = 0x2000;
    for (uint32_t* e : {code, data}) e[PQDI_EVENT_ENABLED] = 1, e[PQDI_EVENT_ADDRESS_MASK] = 0xFFFFFFFFu;
    ASSERT_EQ(FN(PqdiKZEvtSetExtCEvent)(code), 0);
    ASSERT_EQ(FN(PqdiKZEvtSetExtDataEvent)(data), 0);
    Mark();
    uint32_t count = 9;
    const int expected = c.errors.empty() ? 0 : -1;
    EXPECT_EQ(FN(PqdiKZPfmReadCount)(c.n, &count), expected);
    EXPECT_EQ(count, c.count);
    const uint32_t first[2] = {0, 2500}, second[2] = {0, 5000};
    uint16_t hits = 9;
    EXPECT_EQ(FN(PqdiKZPfmSearchTime)(c.n, first, second, &hits), 0);
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Environment, RamChecker) {
  struct Case {
    const char* what;
    uint32_t records;
    int result;
    uint32_t size;
  } cases[] = {{"three records", 3, 0, 2116}, {"more than 92", 93, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOn("pty", "[Monitor]\nFlagA=0x04\n[RamCheck]\nRecords=" + std::to_string(c.records) + "\n");
    std::vector<uint8_t> buffer(64772 + 4096, 0xEE);
    uint32_t size = 9;
    EXPECT_EQ(FN(PqdiRamChkGetData)(buffer.data(), &size), c.result);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
    if (c.size) {
      EXPECT_EQ(buffer[1], c.records);  // the reply from its byte 1
      EXPECT_EQ(buffer[4 + 705], 705 % 256 - 0);
      EXPECT_EQ(buffer[c.size], 0xEE);
    }
    TearDown();
  }
  StartOn("pty", "[Monitor]\nFlagA=0x04\n");
  const TargetAddress at{0x4000, 0, 0};
  ASSERT_EQ(FN(PqdiRamChkSetAddr)(2, &at, 1, 3), 0);
  ASSERT_EQ(FN(PqdiRamChkSetInterval)(500), 0);
  ASSERT_EQ(FN(PqdiRamChkEnable)(), 0);
  EXPECT_EQ(Sent(), (Strings{"A1 64 02 00 00 40 00 30", "A0 64 80 01 F4", "A0 64 81 01 F4"}));
  TargetAddress back{};
  uint32_t size = 0, attribute = 0;
  ASSERT_EQ(FN(PqdiRamChkGetAddr)(2, &back, &size, &attribute), 0);
  EXPECT_EQ(back.offset, 0x4000u);
  EXPECT_EQ(attribute, 3u);
  Mark();
  ASSERT_EQ(FN(PqdiRamChkCancelAddr)(2), 0);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(FN(PqdiRamChkGetAddr)(2, &back, &size, &attribute), -1);
  EXPECT_EQ(FN(PqdiRamChkSetAddr)(8, &at, 1, 3), -1);
  EXPECT_EQ(FN(PqdiRamChkGetMaxChannel)(), 8);
}

TEST_F(Environment, SettingsRequests) {
  using Call = std::function<int(kzsys::ModuleHandle&)>;
  struct Case {
    const char* what;
    const char* state;
    Call call;
    int result;
    Strings sent;
  } cases[] = {
      {"user voltage present", "[Env]\nUserVolt=0x04\n",
       [](kzsys::ModuleHandle& module) { uint32_t v = 9; FN(PqdiKZEnvReadUserVolt)(&v); return int(v); }, 1, {"10 00"}},
      {"user voltage absent", "[Env]\nUserVolt=0x01\n",
       [](kzsys::ModuleHandle& module) { uint32_t v = 9; FN(PqdiKZEnvReadUserVolt)(&v); return int(v); }, 0, {"10 00"}},
      {"clock with wait 2 before a go", "[Env]\nFreq=16000\n",
       [](kzsys::ModuleHandle& module) { uint32_t f = 0; FN(PqdiEnvReadMCUFreq)(&f); return int(f); }, 64000, {"11 00"}},
      {"clock after a go with capability bit 7", "[Env]\nFreq=16000\n[Caps]\nByte=0x80\n[Run]\nPolls=100\n",
       [](kzsys::ModuleHandle& module) { uint32_t f = 0; FN(PqdiExecGoMCU)(); FN(PqdiEnvReadMCUFreq)(&f); return int(f); },
       32000, {"41 00 00 00 00 00 00 00 00 00 00 00 00", "11 00"}},
      {"trigger mode 5", "",
       [](kzsys::ModuleHandle& module) { uint32_t m = 0; FN(PqdiEnvSetTrigMode)(5); FN(PqdiEnvReadTrigMode)(&m); return int(m); },
       5, {"1A 64 01"}},
      {"emulation memory {5, 1, 0, 1}", "",
       [](kzsys::ModuleHandle& module) { const uint32_t r[4] = {5, 1, 0, 1}; return FN(PqdiKZEnvSetEmlMemory)(r); }, 0,
       {"1B 64 4D"}},
      {"power-on debug mode 3", "", [](kzsys::ModuleHandle& module) { return FN(PqdiKZEnvSetPowerONDebugMode)(3); }, 0,
       {"49 64 03"}},
      {"buzzer reads sign-extended", "[Env]\nBuzzer=0xFF\n",
       [](kzsys::ModuleHandle& module) { uint32_t v = 0; FN(PqdiEnvReadBuzzerStatus)(&v); return v == 0xFFFFFFFFu ? 1 : 0; },
       1, {"D5 00"}},
      {"FPGA report", "", [](kzsys::ModuleHandle& module) { return FN(PqdiKZEnvReportFPGAConfig)(0x01020304); }, 0,
       {"03 00 01 02 03 04"}},
      {"timer points (1, 2, 0) and (0, 2, 3)", "",
       [](kzsys::ModuleHandle& module) {
         FN(PqdiKZEnvSetPerformanceTimerPoint)(1, 2, 0);
         FN(PqdiKZEnvSetPerformanceTimerPoint)(0, 2, 3);
         FN(PqdiKZEnvCancelPerformanceTimerPoint)();
         uint32_t channel = 9;
         FN(PqdiKZEnvReadPerformanceTimerPoint)(0, 2, &channel);
         return int(channel);
       },
       3, {"58 64 01 0F 02 0F 0F", "58 64 01 0F 0F 0F 06", "58 64 01 0F 0F 0F 0F"}},
      {"maintenance: erase monitors", "",
       [](kzsys::ModuleHandle& module) {
         const uint16_t numbers[] = {3, 5};
         return FN(PqdiInitCancelFlashMon)(0, nullptr) | FN(PqdiInitCancelFlashMon)(2, numbers);
       },
       0, {"F7 00 02 00 00", "F7 00 04 02 00 00 03 00 05"}},
      {"maintenance: communication abort", "",
       [](kzsys::ModuleHandle& module) { uint32_t z = 0; FN(PqdiInitComAbort)(1, 2, &z); return int(z); }, 2,
       {"E2 00 02 01"}},
      {"maintenance: configuration and queue", "",
       [](kzsys::ModuleHandle& module) {
         int32_t a = 0, d = 0;
         uint32_t b = 0, c = 0, n = 0;
         uint8_t queue[127] = {};
         FN(PqdiInitReadConfig)(&a, &b, &c, &d);
         FN(PqdiInitReadComQue)(&n, queue);
         return (a == -1 && b == 0x1234 && c == 0x5678 && d == -2 && n == 3 && queue[2] == 3) ? 1 : 0;
       },
       1, {"E1 00", "E3 00"}},
      {"flexible configuration: one entry of two bytes is 40 bytes", "",
       [](kzsys::ModuleHandle& module) {
         auto f = std::make_unique<PqdiFlexInfo>();
         *f = PqdiFlexInfo{};
         f->count = 1;
         f->id[0] = 7;
         f->length[0] = 2;
         std::memcpy(f->name[0], "NAME", 4);
         f->attribute[0] = 9;
         f->data[0][0] = 0xAA;
         f->data[0][1] = 0xBB;
         return FN(PqdiInitLoadFlexInfo)(f.get());
       },
       0,
       {"F5 00 01 07 02 4E 41 4D 45 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09 AA "
        "BB"}},
      {"maintenance: monitor change, restart, monitor and FPGA blocks, configuration steps", "",
       [](kzsys::ModuleHandle& module) {
         uint16_t monitor = 0x8800;
         const TargetAddress at{0x007D0000, 0, 0};
         const uint8_t block[] = {0xAA, 0xBB, 0xCC}, steps[] = {7, 8};
         return FN(PqdiInitChangeMon)(&monitor) | FN(PqdiInitRestartMon)() |
                FN(PqdiInitLoadMon)(1, 0x102, &at, 3, block) | FN(PqdiInitLoadFpga)(5, 0x1FF, 2, block) |
                FN(PqdiInitExeConfig)(2, steps) | FN(PqdiInitExeConfig)(0, nullptr);
       },
       0, {"F0 00 88 00", "F1 00", "F2 00 01 02 00 7D 00 00 00 03 AA BB CC", "F3 00 05 FF 00 02 AA BB", "FA 00 02 07 08",
           "FA 00 00"}},
      // Status 5, value 0x11223344, three entries: two bytes, a negative
      // length (none), five bytes of which the reply holds two.
      {"flexible configuration read: lengths 0-255 and cut to the reply",
       "[Errors]\nF6=00 05 11 22 33 44 03 07 02 AA BB 08 FF 09 05 01 02\n",
       [](kzsys::ModuleHandle& module) {
         auto f = std::make_unique<PqdiFlexInfo>();
         std::memset(f.get(), 0xEE, sizeof *f);
         if (FN(PqdiInitGetFlexInfo)(f.get()) != 0) return -1;
         return int(f->status == 5 && f->value == 0x11223344 && f->count == 3 && f->id[0] == 7 && f->length[0] == 2 &&
                    f->data[0][0] == 0xAA && f->data[0][1] == 0xBB && f->id[1] == 8 && f->length[1] == 0 &&
                    f->id[2] == 9 && f->length[2] == 2 && f->data[2][0] == 0x01 && f->data[2][1] == 0x02 &&
                    f->data[2][2] == 0xEE);
       },
       1, {"F6 00"}},
      {"flexible configuration read: a negative count reads no entry", "[Errors]\nF6=00 01 00 00 00 09 FF 07 01 AA\n",
       [](kzsys::ModuleHandle& module) {
         auto f = std::make_unique<PqdiFlexInfo>();
         std::memset(f.get(), 0xEE, sizeof *f);
         if (FN(PqdiInitGetFlexInfo)(f.get()) != 0) return -1;
         return int(f->status == 1 && f->value == 9 && f->count == 0 && f->id[0] == 0xEE);
       },
       1, {"F6 00"}},
      {"performance timer counts", "[Counters]\nY=00051234,2,00060007,4\n",
       [](kzsys::ModuleHandle& module) {
         uint32_t r[15] = {};
         FN(PqdiKZEnvReadPerformanceTimerCount)(r);
         return int(r[10] == 0x1234 && r[13] == 7 && r[9] == 0 && r[12] == 0);
       },
       1, {"59 64 00"}},
      // The length says what was copied; a cut reply is flagged.
      {"raw request cut to the capacity", "[Caps]\nByte=0x0A\n",
       [](kzsys::ModuleHandle& module) {
         uint8_t buffer[2] = {0x19, 0x64};
         uint32_t length = 2;
         const int r = FN(PqdiCommFrame)(buffer, &length, 1);
         return r * 1000 + int(length * 100 + buffer[0] * 10 + (buffer[1] == 0x64));
       },
       PQDI_FRAME_CUT * 1000 + 101, {"19 64"}},
      {"raw request within the capacity", "[Caps]\nByte=0x0A\n",
       [](kzsys::ModuleHandle& module) {
         uint8_t buffer[4] = {0x19, 0x64, 0x77, 0x77};
         uint32_t length = 2;
         const int r = FN(PqdiCommFrame)(buffer, &length, 4);
         return r * 1000 + int(length * 100 + buffer[1] + (buffer[2] == 0x77));
       },
       211, {"19 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOn("pty", std::string("[Monitor]\nFlagA=0x04\n") + c.state);
    EXPECT_EQ(c.call(module), c.result);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
    TearDown();
  }
}

TEST_F(Environment, TimerCounters) {
  struct Case {
    const char* what;
    const char* monitor;  // chip 354 without the cable
    const char* caps;
    const char* counters;
    uint32_t wait;
    std::vector<uint32_t> words;  // words 3-14
  } cases[] = {
      {"counter 1 scaled by 25, chip 354 corrections", "[Monitor]\nFlagA=0x02\n", "0x0A",
       "D=00010002,4,0,0,0,14,0,64", 2, {0, 50, 100, 0, 0, 0, 0, 0, 1, 0, 0, 72}},
      {"wait 3 with bit 7: correction 17, shifted by 2, overflow", "[Monitor]\nFlagA=0x02\n", "0x8A",
       "D=0,0,0,0,8000,64,0,0", 3, {0, 0, 0, 0, 0, 0, 1, 0xFFFF, (0x64 - 17) << 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(std::string(c.monitor) + "[Caps]\nByte=" + c.caps + "\n[Counters]\n" + c.counters + "\n", 4);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
    ASSERT_EQ(FN(PqdiKZEnvSetAutoWait)(c.wait), 0);
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);  // the run the counters count
    Mark();
    uint32_t record[19] = {7, 7, 7};  // words 0-2 cleared before the read
    ASSERT_EQ(FN(PqdiEnvReadTimer)(record), 0);
    EXPECT_EQ(record[2], 0u);
    EXPECT_EQ(Sent(), Strings{"44 00 00"});
    EXPECT_EQ(record[0], 1u);
    EXPECT_EQ(std::vector<uint32_t>(record + 3, record + 15), c.words);
    TearDown();
  }
}

TEST_F(Environment, EvaluationRomAtInitialisation) {
  // The two reads of 0x7012 answer 0xFF79 and then 0x0086 (memory).
  Start("[Monitor]\nFlagA=0x04\n[Errors]\n31=00 00 00 00 02 FF 79\n", 3);
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
  Poke(0x7012, {0x00, 0x86});
  const uint32_t rom[7] = {0x100000, 0, 0, 0x12FFFF, 0, 0, 0};
  ASSERT_EQ(FN(PqdiKZEnvSetInRomEmulation)(1), 0);
  ASSERT_EQ(FN(PqdiKZEnvSetEvaExtRom)(1, rom), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitialize)(), 0);
  const Strings sent = Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "30 00 00 00 00 00 70 10 00 00 00 01 81 00 00"), sent.end())
      << ::testing::PrintToString(sent);
}

// The parallel download over the peer's printer port: each block a '0'
// write of the call's own address and data, framed with the sequence byte
// (16 at first, 0 once it reaches the frame limit), then one poll 0x05 that
// finds the frame taken; the peer's model refuses a block through the poll.
TEST_F(Environment, ParallelDownloadOverThePort) {
  parallelPort = true;
  StartOn("pty", "[Monitor]\nFlagA=0x04\n");
  ASSERT_EQ(FN(PqdiPrlInit)(1), 0);
  EXPECT_EQ(Sent(), Strings{"05"});
  ASSERT_EQ(FN(PqdiPrlSetFrameMax)(18), 0);
  struct Case {
    uint32_t address, sizeCode, count;
    std::vector<uint8_t> data;
    const char* frame;  // the peer's log of the frame: sequence and block
  } cases[] = {
      {0x1000, 0, 4, {0x10, 0x02, 0x10, 0x03}, "PRL 16 30 00 00 00 00 00 10 00 00 00 00 04 10 02 10 03 00 00"},
      {0x2002, 1, 1, {0xAB, 0xCD}, "PRL 17 30 00 01 00 00 00 20 02 00 00 00 02 AB CD 00 00"},
      {0x3000, 2, 1, {1, 2, 3, 4}, "PRL 0 30 00 02 00 00 00 30 00 00 00 00 04 01 02 03 04 00 00"},
  };
  size_t frames = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Mark();
    const TargetAddress at{c.address, 0, 0};
    ASSERT_EQ(FN(PqdiPrlWriteMem)(&at, c.sizeCode, c.count, c.data.data(), 0), 0)
        << ::testing::PrintToString(host.ErrorCodes());
    EXPECT_EQ(Sent(), Strings{"05"});
    ASSERT_EQ(peer->Log("PRL").size(), ++frames);
    EXPECT_EQ(peer->Log("PRL").back(), c.frame);
    std::vector<uint8_t> back(c.data.size());
    uint16_t n = uint16_t(back.size());
    ASSERT_EQ(FN(PqdiMemRead)(&at, 0, &n, back.data()), 0);
    EXPECT_EQ(back, c.data);
  }
  EXPECT_EQ(FN(PqdiPrlClose)(), 0);
  TearDown();
  host.ClearErrors();
  // The emulator refuses the block: its error entry comes with the poll.
  parallelPort = true;
  StartOn("tcp", "[Monitor]\nFlagA=0x04\n[Errors]\n30=01 42 00 01 00 00 10 00\n");
  ASSERT_EQ(FN(PqdiPrlInit)(1), 0);
  const TargetAddress at{0x1000, 0, 0};
  const uint8_t one = 0x5A;
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 1, &one, 0), -1);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 1025);
  EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
  EXPECT_EQ(FN(PqdiPrlClose)(), 0);
}

// A poll whose count of frames taken is not the count sent fails as a link
// failure: a count above it ends the polling at once, none taken polls the
// port its 50 times first.
TEST_F(Environment, ParallelPollCountingOtherFrames) {
  struct Case {
    const char* skew;  // the peer's count less the frames it took
    size_t polls;
  } cases[] = {{"1", 1}, {"-1", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skew);
    parallelPort = true;
    peerOptions = {"--parallel-skew", c.skew};
    StartOn("tcp", "[Monitor]\nFlagA=0x04\n");
    ASSERT_EQ(FN(PqdiPrlInit)(1), 0);
    Mark();
    const TargetAddress at{0x1000, 0, 0};
    const uint8_t one = 0x5A;
    EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 1, &one, 0), -1);
    EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
    EXPECT_EQ(Sent(), Strings(c.polls, "05"));
    EXPECT_EQ(peer->Log("PRL").size(), 1u);  // the frame itself was good
    EXPECT_EQ(FN(PqdiPrlClose)(), 0);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Environment, ParallelAdapter) {
  StartOn("pty", "[Monitor]\nFlagA=0x04\n");
  EXPECT_EQ(FN(PqdiPrlInit)(1), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
  host.ClearErrors();
  // A download without the port fails as a link failure; nothing reaches
  // the serial link, and an empty one does nothing at all.
  Mark();
  const TargetAddress at{0x1000, 0, 0};
  const uint8_t bytes[4] = {0x10, 0x02, 0x10, 0x03};
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 4, bytes, 0), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiPrlWriteMem)(&at, 0, 0, bytes, 0), 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
  EXPECT_EQ(Sent(), Strings{});
  const std::string text = "CENTRO      0.0  ";
  Poke(0x41000000, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(FN(PqdiPrlCheckAdapter)(), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1539});
  host.ClearErrors();
  Poke(0x41000000, {'N', 'O', 'N', 'E'});
  EXPECT_EQ(FN(PqdiPrlCheckAdapter)(), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1538});
}

}  // namespace
