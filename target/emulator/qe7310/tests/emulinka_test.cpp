// bin/emulinka.so against emupeer's QE7310 model over a pseudo-terminal: the
// session's monitor checks, the settings forms, the error table, run control
// and status decoding, memory and breaks, each as exact requests.
#include <functional>

#include "link_backend_fixture.h"

namespace {

class Emulinka : public LinkBackEnd {
 protected:
  Emulinka() : LinkBackEnd("emulinka.so", "qe7310") {}
};

constexpr uint32_t kChip99 = 2, kChip100 = 3;

// ------------------------------------------------------------ session
TEST_F(Emulinka, OpenChecksTheMonitor) {
  struct Case {
    const char* what;
    std::string state;
    uint32_t chipClass;
    int result;
    std::vector<int> errors;
    Strings sent;  // the first requests of the open
  } cases[] = {
      {"a monitor for another chip", "[Monitor]\nId=99\n", kChip100, -1, {9218},
       {"D4 21 00 FC 02 01 00 01 00 01", "FF"}},
      {"a probe that is not 2: abort, probe again", "[Monitor]\nId=100\nProbe=0x82\n", kChip100, 0, {},
       {"D4 21 00 FC 02 01 00 01 00 01", "FF", "40", "41", "40", "40", "0B", "0A 26 02 01 00 00", "02"}},
      {"probe 2: no abort", "[Monitor]\nId=100\nProbe=0x02\n", kChip100, 0, {},
       {"D4 21 00 FC 02 01 00 01 00 01", "FF", "40", "40", "0B", "0A 26 02 01 00 00", "02"}},
      {"chip 99 and monitor 0.3", "[Monitor]\nId=99\nVersion=0.3\n", kChip99, -1, {9220}, {}},
      {"chip 99 and monitor 1.0", "[Monitor]\nId=99\nVersion=1.0\n", kChip99, 0, {}, {}},
      {"chip 100 and monitor 0.3", "[Monitor]\nId=100\nVersion=0.3\n", kChip100, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.state, c.chipClass);
    EXPECT_EQ(FN(PqdiInitOpen)(), c.result);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    const Strings sent = Sent();
    if (!c.sent.empty()) {
      ASSERT_GE(sent.size(), c.sent.size()) << ::testing::PrintToString(sent);
      EXPECT_EQ(Strings(sent.begin(), sent.begin() + long(c.sent.size())), c.sent);
    }
    EXPECT_EQ(FN(PqdiInitIsDebugSession)(), c.result == 0 ? 1 : 0);
    TearDown();
    host.ClearErrors();
    mark = 0;
  }
}

TEST_F(Emulinka, CloseSendsTheCloseAndClearsTheSessionWord) {
  StartSession("[Monitor]\nId=100\n", kChip100);
  EXPECT_EQ(FN(PqdiInitClose)(), 0);
  EXPECT_EQ(Sent(), (Strings{"01", "D4 21 00 FC 02 01 00 01 00 00"}));
}

TEST_F(Emulinka, SettingsRequests) {
  uint32_t a = 0, b = 0;
  // The instruction cache on chip 100 without its capability (the data
  // cache with it): form A with bit 1 clear (the flag is stored all the same).
  StartSession("[Monitor]\nId=100\nCaps=0x08\n", kChip100);
  EXPECT_EQ(FN(PqdiKZCacheSetICache)(1), 0);
  EXPECT_EQ(Sent(), Strings{"0A 04 C1 3C C1 3C"});
  Mark();
  EXPECT_EQ(FN(PqdiKZCacheReadICache)(&a), 1);
  EXPECT_EQ(a, 1u);
  // Auto wait: outside 1-4 -1, nothing sent; 3 goes in form B.
  EXPECT_EQ(FN(PqdiKZEnvSetAutoWait)(5), -1);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(FN(PqdiKZEnvSetAutoWait)(3), 0);
  EXPECT_EQ(Sent(), Strings{"0A 24 03 01 00 00"});
  // Verify, trigger mode, user voltage.
  Mark();
  EXPECT_EQ(FN(PqdiEnvSetVerify)(7), 0);
  EXPECT_EQ(FN(PqdiEnvSetTrigMode)(9), 0);
  EXPECT_EQ(FN(PqdiKZEnvReadUserVolt)(&b), 0);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(Sent(), (Strings{"04 01", "69 01", "68"}));
  // The limits by link kind.
  EXPECT_EQ(FN(PqdiEnvInitComNumber)(4), 0);
  FN(PqdiEnvReadComNumber)(&a, &b);
  EXPECT_EQ(a, 16368u);
  EXPECT_EQ(b, 16368u);
  EXPECT_EQ(FN(PqdiEnvInitComNumber)(2), 0);
  FN(PqdiEnvReadComNumber)(&a, &b);
  EXPECT_EQ(a, 16368u);
  EXPECT_EQ(FN(PqdiEnvInitComNumber)(1), 0);
  FN(PqdiEnvReadComNumber)(&a, &b);
  EXPECT_EQ(a, 512u);
  EXPECT_EQ(b, 512u);
  TearDown();
  // Chip 99: auto wait is not its setting.
  mark = 0;
  StartSession("[Monitor]\nId=99\n", kChip99);
  EXPECT_EQ(FN(PqdiKZEnvSetAutoWait)(5), 0);
  EXPECT_EQ(Sent(), Strings{});
}

// A refused setting leaves what the emulator has: the caches (form A, the
// session's start sends three), the event modes (0x53) and the trigger
// (0x50 of the enabled event) read back as before the request, and a
// refused pass count or run flag is not kept.
TEST_F(Emulinka, RefusedSettingsKeepWhatTheEmulatorHas) {
  StartSession("[Monitor]\nId=99\n[Errors]\n0A#4=01 08 00 00 00 00 00\n53#2=01 08 00 00 00 00 00\n"
               "53#3=01 08 00 00 00 00 00\n50#2=01 08 00 00 00 00 00\n53#4=01 08 00 00 00 00 00\n",
               kChip99);
  uint32_t code[PQDI_EVENT_WORDS] = {};
  code[PQDI_EVENT_NUMBER] = 1, code[PQDI_EVENT_ENABLED] = 1;
  ASSERT_EQ(FN(PqdiKZEvtSetCEvent)(code), 0);
  uint32_t before = 0, after = 0;
  const struct {
    const char* what;
    std::function<int()> set;
    std::function<int(uint32_t*)> read;
    const char* sent;
  } cases[] = {
      {"instruction cache off", [&] { return FN(PqdiKZCacheSetICache)(0); },
       [&](uint32_t* v) { return FN(PqdiKZCacheReadICache)(v) == 1 ? 0 : -1; }, "0A 04 C1 3C C1 3C"},
      {"code-event mode", [&] { return FN(PqdiKZEvtSetCEventMode)(1); },
       [&](uint32_t* v) { return FN(PqdiKZEvtReadCEventMode)(v); }, "53 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"data-event mode", [&] { return FN(PqdiKZEvtSetDataEventMode)(1); },
       [&](uint32_t* v) { return FN(PqdiKZEvtReadDataEventMode)(v); }, "53 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"trigger", [&] {
         const uint32_t value = 5;
         return FN(PqdiKZTrcSetTrigger)(&value);
       }, [&](uint32_t* v) { return FN(PqdiKZTrcReadTrigger)(v); }, "50 01 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.read(&before), 0);
    Mark();
    host.ClearErrors();
    EXPECT_NE(c.set(), 0);
    const Strings sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, std::string(c.sent).size()), c.sent);
    EXPECT_FALSE(host.Errors().empty());
    ASSERT_EQ(c.read(&after), 0);
    EXPECT_EQ(after, before);
  }
  // A pass count whose modes request is refused is not sent with the next.
  code[25] = 7;
  EXPECT_NE(FN(PqdiKZEvtSetCEvent)(code), 0);
  Mark();
  EXPECT_EQ(FN(PqdiKZEvtSetCEventMode)(1), 0);
  EXPECT_EQ(Sent().at(0), "53 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  TearDown();
  // Run mode 0 taken, its trace control ('p') refused: the run type reads
  // back as the emulator took it, and the next trace control carries the
  // run flag the emulator has (byte 3 clear).
  mark = 0;
  StartSession("[Monitor]\nId=100\n[Errors]\n70#1=01 08 00 00 00 00 00\n", kChip100);
  EXPECT_NE(FN(PqdiKZEnvSetRunMode)(0), 0);
  EXPECT_EQ(Sent().at(1), "70 00 00 01 00 00");
  ASSERT_EQ(FN(PqdiKZEnvReadRunMode)(&before), 0);
  EXPECT_EQ(before, 0u);
  Mark();
  EXPECT_EQ(FN(PqdiKZTrcSetControl)(1), 0);
  EXPECT_EQ(Sent(), Strings{"70 01 00 00 00 00"});
}

// An event the emulator took ('P') or let go ('Q') whose pass count ('S')
// it refused: the call fails, and the table holds what the emulator has,
// with the pass count the emulator counts with, so that the next cancel or
// enable reaches the emulator.
TEST_F(Emulinka, EventWhosePassCountIsRefusedIsKeptAsTheEmulatorHasIt) {
  StartSession("[Monitor]\nId=100\n[Errors]\n53#1=01 08 00 00 00 00 00\n53#3=01 08 00 00 00 00 00\n", kChip100);
  uint32_t code[PQDI_EVENT_WORDS] = {}, read[PQDI_EVENT_WORDS] = {};
  code[PQDI_EVENT_NUMBER] = 1, code[PQDI_EVENT_ENABLED] = 1;
  code[3] = 1, code[5] = 0x1000, code[25] = 7;
  EXPECT_EQ(FN(PqdiKZEvtSetCEvent)(code), -1);
  EXPECT_FALSE(host.Errors().empty());
  Strings sent = Sent();
  ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0].substr(0, 17), "50 01 00 00 00 10");
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(1, read), 0);
  EXPECT_EQ(read[PQDI_EVENT_ENABLED], 1u);
  EXPECT_EQ(read[5], 0x1000u);
  EXPECT_EQ(read[25], 0u);
  Mark();
  const uint32_t one[] = {1};
  EXPECT_EQ(FN(PqdiKZEvtCancelCEvent)(1, one), 0);
  EXPECT_EQ(Sent(), Strings{"51 01"});
  // Set again (its 'S' taken), then disabled with its 'S' refused: the
  // disabled copy is kept and an enable sends the event again.
  ASSERT_EQ(FN(PqdiKZEvtSetCEvent)(code), 0);
  code[PQDI_EVENT_ENABLED] = 0;
  Mark();
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiKZEvtSetCEvent)(code), -1);
  sent = Sent();
  ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0], "51 01");
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(1, read), 0);
  EXPECT_EQ(read[PQDI_EVENT_ENABLED], 0u);
  EXPECT_EQ(read[25], 7u);
  Mark();
  EXPECT_EQ(FN(PqdiKZEvtEnableCEvent)(0, nullptr), 0);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent[0].substr(0, 17), "50 01 00 00 00 10");
}

// A disable of both code events whose second 'Q' the emulator refuses:
// the call fails, event 1 (which the emulator let go) reads disabled and
// event 2 still enabled, so that a disable again sends only event 2's.
TEST_F(Emulinka, ListOperationRefusedPartwayChangesWhatTheEmulatorTook) {
  StartSession("[Monitor]\nId=100\n[Errors]\n51#2=01 08 00 00 00 00 00\n", kChip100);
  for (uint32_t n = 1; n <= 2; ++n) {
    uint32_t code[PQDI_EVENT_WORDS] = {};
    code[PQDI_EVENT_NUMBER] = n, code[PQDI_EVENT_ENABLED] = 1;
    code[3] = 1, code[5] = 0x1000 * n, code[25] = 1;
    ASSERT_EQ(FN(PqdiKZEvtSetCEvent)(code), 0);
  }
  Mark();
  EXPECT_EQ(FN(PqdiKZEvtDisableCEvent)(0, nullptr), -1);
  EXPECT_FALSE(host.Errors().empty());
  EXPECT_EQ(Sent(), (Strings{"51 01", "51 02"}));
  uint32_t read[PQDI_EVENT_WORDS] = {};
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(1, read), 0);
  EXPECT_EQ(read[PQDI_EVENT_ENABLED], 0u);
  ASSERT_EQ(FN(PqdiKZEvtReadCEvent)(2, read), 0);
  EXPECT_EQ(read[PQDI_EVENT_ENABLED], 1u);
  Mark();
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiKZEvtDisableCEvent)(0, nullptr), 0);
  EXPECT_EQ(Sent(), Strings{"51 02"});
}

TEST_F(Emulinka, AnswersAfterLoad) {
  ASSERT_TRUE(module.open(ToolRoot() + "/bin/emulinka.so"));
  uint32_t a = 1, b = 1, on = 1;
  EXPECT_EQ(FN(PqdiKZEnvReadRFCRInfo)(&a, &b, &on), 0);
  EXPECT_EQ(a, 0xC13Cu);
  EXPECT_EQ(b, 0xC13Cu);
  EXPECT_EQ(on, 0u);
  PqdiDebInfo info{};
  ASSERT_EQ(FN(PqdiDllGetDebInformation)(&info), 0);
  EXPECT_EQ((std::vector<uint32_t>(info.limit, info.limit + 4)), (std::vector<uint32_t>{4, 4096, 4, 1000}));
  // 380 names: the coverage entries and the common-handle one are absent.
  int missing = 0;
#define X(name) missing += module.symbol(#name) ? 0 : 1;
  PQDI_ENTRY_NAMES(X)
#undef X
  EXPECT_EQ(missing, 16);
  EXPECT_EQ(module.symbol("PqdiCovEnable"), nullptr);
  EXPECT_EQ(FN(PqdiBrkGetSoftBreakMax)(), 8192);
  EXPECT_EQ(FN(PqdiBrkGetHardBreakMax)(), 5);
}

TEST_F(Emulinka, ChipClasses) {
  ASSERT_TRUE(module.open(ToolRoot() + "/bin/emulinka.so"));
  ASSERT_EQ(FN(PqdiDllInitialize)(host.Tables()), 0);
  struct Case {
    uint32_t chipClass;
    int result, chip;
  } cases[] = {{1, 0, 98}, {2, 0, 99}, {3, 0, 100}, {4, -1, 0}, {0x1004, -1, 0}};
  for (const Case& c : cases) {
    host.ClearErrors();
    EXPECT_EQ(FN(PqdiEnvSetChip)(c.chipClass), c.result) << c.chipClass;
    EXPECT_EQ(FN(PqdiEnvGetChip)(), c.chip) << c.chipClass;
    EXPECT_EQ(host.ErrorCodes(), c.result ? std::vector<int>{6} : std::vector<int>{}) << c.chipClass;
  }
}

TEST_F(Emulinka, ErrorReplies) {
  struct Case {
    std::string reply;
    std::vector<int> errors;
    bool hasValue;
  } cases[] = {
      {"01 16 01 00 00 10 00", {267}, true},
      {"01 08 00 00 00 00 00", {9219}, false},
      {"02 03 00 00 00 00 00 19 00 00 00 00 00", {1028, 1036}, false},
      {"02 1A 00 00 00 00 00 80 00 00 00 00 00", {1046, 9219}, false},
      {"FF 41 00 00 00 00 00", {}, false},  // a negative count pushes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    StartSession("[Monitor]\nId=100\n[Errors]\n11=" + c.reply + "\n", kChip100);
    uint32_t value = 0;
    EXPECT_EQ(FN(PqdiRegRead)(1, &value), -1);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    if (c.hasValue) {
      ASSERT_FALSE(host.Errors().empty());
      EXPECT_TRUE(host.Errors()[0].hasValue);
      EXPECT_EQ(host.Errors()[0].value.low, 0x1000u);
    }
    TearDown();
    host.ClearErrors();
  }
}

// ------------------------------------------------------------ run control
TEST_F(Emulinka, StartRequests) {
  StartSession("[Monitor]\nId=100\n[Registers]\nR23=0x1000\n", kChip100);
  host.readRegister = [](uint32_t, uint32_t* v) {
    *v = 0x1000;
    return 0;
  };
  host.lineRangeOfAddress = [](const TargetAddress*, PqdiRange* range) {
    range->start = {0x1000, 0, 0};
    range->end = 0x1234;
    return 1;
  };
  ASSERT_EQ(FN(PqdiEnvDisableWatchDog)(), 0);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  EXPECT_EQ(Sent(), Strings{"42 01 00"});
  // The watchdog cannot change while the target runs.
  EXPECT_EQ(FN(PqdiEnvEnableWatchDog)(), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1028});
  PqdiExecStatus status{};
  for (int i = 0; i < 10 && status.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  ASSERT_EQ(status.runState, 2u);
  ASSERT_EQ(FN(PqdiEnvEnableWatchDog)(), 0);
  Mark();
  ASSERT_EQ(FN(PqdiExecStepMCU)(), 0);
  // The range end's lowest byte is not sent.
  EXPECT_EQ(Sent(), Strings{"43 00 00 80 00 00 10 00 00 00 12"});
  host.lineRangeOfAddress = nullptr;
  for (int i = 0; i < 10 && status.runState != 2; ++i) FN(PqdiExecReadStatusMCU)(&status);
  status = {};
  for (int i = 0; i < 10 && status.runState != 2; ++i) ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  Mark();
  ASSERT_EQ(FN(PqdiExecStepOverMCU)(), 0);
  EXPECT_EQ(Sent(), Strings{"44 00 00 00 00 00 00 00 00 00 00"});
}

TEST_F(Emulinka, StopDecoding) {
  struct Case {
    const char* run;
    bool breakThere;
    uint32_t reason;
    int sub;  // -1: not looked at
  } cases[] = {
      {"Cause=0x0048\nStop=0x2000\n", false, 5, -1},
      {"Cause=0x0100\nStop=0x2000\nHits=0x04\n", true, 6, 0},     // V = 1, a code break there
      {"Cause=0x0100\nStop=0x2000\nHits=0x04\n", false, 6, 0},     // V = 1 stays without a break there
      {"Cause=0x0100\nStop=0x2000\nHits=0x08\n", false, 255, -1},  // V = 2 and no break there: none
      {"Cause=0x8100\nStop=0x2000\nHits=0x04\n", true, 11, -1},   // V = 1 with bit 15: a step
      {"Cause=0x0100\nStop=0x2000\nHits=0x10\n", true, 6, 2},
      {"Cause=0x0002\nStop=0x2000\n", false, 13, -1},
      {"Cause=0x0004\nStop=0x2000\n", false, 255, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    StartSession(std::string("[Monitor]\nId=100\n[Run]\nPolls=0\n") + c.run, kChip100);
    host.isBreakAt = [&](const TargetAddress* at) { return c.breakThere && at->offset == 0x2000 ? 1 : 0; };
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
    PqdiExecStatus status{};
    ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
    EXPECT_EQ(status.runState, 2u);
    EXPECT_EQ(status.stopPc.offset, 0x2000u);
    EXPECT_EQ(status.stopReason, c.reason);
    if (c.sub >= 0) {
      EXPECT_EQ(status.word14 & 0xFFFF, uint32_t(c.sub));
    }
    host.isBreakAt = nullptr;
    TearDown();
    host.ClearErrors();
  }
}

// ------------------------------------------------------------ memory and breaks
TEST_F(Emulinka, MemoryAndBreakRequests) {
  using Call = std::function<int()>;
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[200] = {}, monitor[200] = {};
  uint16_t count = 0;
  const TargetAddress at{0x1000, 0, 0};
  PqdiRange odd{{0x1001, 0, 0}, 0x10FF};
  PqdiBreakRequest k1{}, k2{}, k0{};
  k1.kind = 1, k1.word2 = 7, k1.address = {0x1020, 0, 0};
  k2.kind = 1, k2.word2 = 3, k2.address = {0x1020, 0, 0};
  k0.kind = 0, k0.word2 = 7, k0.address = {0x1020, 0, 0};
  struct Case {
    const char* what;
    Call call;
    int result;
    Strings sent;
    std::vector<int> errors;
  } cases[] = {
      {"write", [&] { return FN(PqdiMemWrite)(&at, 1, 2, data); }, 0, {"30 00 00 10 00 81 00 04 01 02 03 04"}, {}},
      {"read", [&] { return (count = 4, FN(PqdiMemRead)(&at, 0, &count, out)); }, 0, {"31 00 00 10 00 00 00 04"}, {}},
      {"halfword fill at an odd address", [&] { return FN(PqdiMemFill)(&odd, 1, 1, data); }, -1, {}, {285}},
      {"monitor read of 60 halfwords", [&] { return (count = 60, FN(PqdiMemReadMon)(&at, 1, &count, monitor, 0)); }, 0,
       {"D1 00 00 10 00 01 00 32"}, {}},
      {"soft break K = 1", [&] { return FN(PqdiBrkSetSoft)(&k1); }, 0, {"57 00 00 10 20 01 00"}, {}},
      {"soft break K = 2", [&] { return FN(PqdiBrkSetSoft)(&k2); }, 0, {"57 00 00 10 20 02 00"}, {}},
      {"soft break K = 0", [&] { return FN(PqdiBrkSetSoft)(&k0); }, 0, {"57 00 00 10 20 00 00"}, {}},
      {"soft cancel mode 0", [&] { return FN(PqdiBrkCancelSoft)(&k1, 0); }, 0, {"58 01 00 00 00 00 00"}, {}},
      {"soft cancel mode 1", [&] { return FN(PqdiBrkCancelSoft)(&k2, 1); }, 0, {"58 02 01 00 00 10 20"}, {}},
      {"hard break", [&] { return FN(PqdiBrkSetHard)(&k2); }, 0, {"5B 00 00 10 20 02"}, {}},
      {"hard cancel", [&] { return FN(PqdiBrkCancelHard)(&k2, 1); }, 0, {"5C 02 01 00 00 10 20"}, {}},
      {"ROM patch break", [&] { return FN(PqdiKZBrkSetRomPatchBreak)(&k1); }, -1, {}, {275}},
      {"data break", [&] { return FN(PqdiBrkSetData)(&k1); }, -1, {}, {1}},
      {"raw frame", [&] {
         uint8_t frame[8] = {0x68};
         uint32_t length = 1;
         const int r = FN(PqdiCommFrame)(frame, &length, sizeof frame);
         EXPECT_EQ(length, 2u);
         EXPECT_EQ(frame[1], 0x01);  // the user-system voltage flag
         return r;
       }, 0, {"68"}, {}},
  };
  StartSession("[Monitor]\nId=100\n", kChip100);
  for (const Case& c : cases) {
    Mark();
    host.ClearErrors();
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(Sent(), c.sent) << c.what;
    EXPECT_EQ(host.ErrorCodes(), c.errors) << c.what;
  }
  EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Emulinka, ReadReplyLongerThanAskedIsACommunicationError) {
  StartSession("[Monitor]\nId=100\n[Errors]\n31=00 00 08 01 02 03 04 05 06 07 08 00\nD1=00 00 03 01 02 03 04 05 06 00\n",
               kChip100);
  const TargetAddress at{0x1000, 0, 0};
  uint8_t out[16] = {};
  uint16_t count = 4;
  EXPECT_EQ(FN(PqdiMemRead)(&at, 0, &count, out), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
  // The monitor memory: the asked items only, and the error.
  host.ClearErrors();
  std::memset(out, 0xEE, sizeof out);
  count = 2;
  EXPECT_EQ(FN(PqdiMemReadMon)(&at, 1, &count, out, 0), -1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ((std::vector<uint8_t>(out, out + 6)), (std::vector<uint8_t>{1, 2, 3, 4, 0xEE, 0xEE}));
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
}

TEST_F(Emulinka, RememberedHardwareBreakIsSentAgainFromTheSecondStart) {
  StartSession("[Monitor]\nId=100\n[Run]\nPolls=0\n", kChip100);
  PqdiBreakRequest k1{};
  k1.kind = 1, k1.word2 = 7, k1.address = {0x1020, 0, 0};
  ASSERT_EQ(FN(PqdiBrkSetHard)(&k1), 0);
  PqdiExecStatus status{};
  for (int run = 0; run < 2; ++run) {
    Mark();
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
    EXPECT_EQ(Sent(), run == 0 ? Strings{"42 00 00"} : (Strings{"5B 00 00 10 20 01", "42 00 00"})) << run;
    ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
    ASSERT_EQ(status.runState, 2u);
  }
  // Cancelled: no longer sent.
  ASSERT_EQ(FN(PqdiBrkCancelHard)(&k1, 1), 0);
  Mark();
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  EXPECT_EQ(Sent(), Strings{"42 00 00"});
}

}  // namespace

namespace {

// ------------------------------------------------------------ events
TEST_F(Emulinka, EventRequests) {
  StartSession("[Monitor]\nId=100\n[Errors]\n55=01 08 00 00 00 00 00\n", kChip100);
  uint32_t code[PQDI_EVENT_WORDS] = {}, data[PQDI_EVENT_WORDS] = {};
  code[PQDI_EVENT_NUMBER] = 1, code[PQDI_EVENT_ENABLED] = 1;
  code[3] = 0, code[4] = 1, code[5] = 0x1235, code[8] = 0xFF;  // no address switch
  code[25] = 3;                                                // pass count
  data[PQDI_EVENT_NUMBER] = 2, data[PQDI_EVENT_ENABLED] = 1;
  data[3] = 1, data[4] = 1, data[5] = 0x2000, data[8] = 0x0F;
  data[21] = 2, data[22] = 1;  // write access, halfword
  uint32_t hits[2] = {7, 9};
  struct Step {
    const char* what;
    std::function<int()> call;
    int result;
    Strings sent;
  } steps[] = {
      {"code event without an address switch",
       [&] { return FN(PqdiKZEvtSetCEvent)(code); }, 0,
       {"50 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
        "53 00 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00", "40"}},
      {"data event, write, halfword", [&] { return FN(PqdiKZEvtSetDataEvent)(data); }, 0,
       {"50 04 00 00 00 20 00 00 00 00 0F C0 00 00 00 00 00 00 00 00 00 12 00 00 00 00"}},
      {"the data-event mode it has", [&] { return FN(PqdiKZEvtSetDataEventMode)(0); }, 0, {}},
      {"a new data-event mode", [&] { return FN(PqdiKZEvtSetDataEventMode)(1); }, 0,
       {"53 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"a failed 'U' leaves the words", [&] {
         const int r = FN(PqdiKZEvtReadSeqHitCount)(hits);
         EXPECT_EQ(hits[0], 7u);
         EXPECT_EQ(hits[1], 9u);
         return r;
       }, 0, {"55"}},
      // The run count was kept before the request: the cleared counts.
      {"the same run reads no 'U'", [&] {
         const int r = FN(PqdiKZEvtReadSeqHitCount)(hits);
         EXPECT_EQ(hits[0], 0u);
         return r;
       }, 0, {}},
      {"cancel code event 1 and an unset 2", [&] {
         const uint32_t numbers[] = {1, 2};
         return FN(PqdiKZEvtCancelCEvent)(2, numbers);
       }, 3, {"51 01"}},
      {"cancel with none held", [&] { return FN(PqdiKZEvtCancelCEvent)(0, nullptr); }, 4, {}},
      {"disable the data event", [&] { return FN(PqdiKZEvtDisableDataEvent)(0, nullptr); }, 0, {"51 04"}},
  };
  for (const Step& s : steps) {
    Mark();
    host.ClearErrors();
    EXPECT_EQ(s.call(), s.result) << s.what;
    EXPECT_EQ(Sent(), s.sent) << s.what;
  }
  EXPECT_EQ(FN(PqdiKZEvtGetCodeEventMaxNumber)(), 2);
}

}  // namespace

namespace {

TEST_F(Emulinka, RomCBreaksOverTheQe7310MemoryCommands) {
  StartSession("[Monitor]\nId=100\n[Run]\nPolls=0\n", kChip100);
  PqdiBreakRequest r{};
  r.word2 = 0;
  r.address = {0x1002, 0, 0};
  ASSERT_EQ(FN(PqdiKZBrkSetRomC)(&r), 0);
  // The ROM word read, the patched word into slot 0's data register, its
  // address into the address register.
  EXPECT_EQ(Sent(), (Strings{"31 00 00 10 00 82 00 04", "30 00 00 70 B4 82 00 04 00 00 9F 30",
                             "30 00 00 70 B0 82 00 04 00 00 10 00"}));
  Mark();
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  PqdiExecStatus status{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  ASSERT_EQ(status.runState, 2u);
  // Armed (bit 31) for the run, disarmed at the stop.
  EXPECT_EQ(Sent(), (Strings{"30 00 00 70 B0 82 00 04 80 00 10 00", "42 00 00", "40", "30 00 00 70 B0 82 00 04 00 00 10 00"}));
  host.ClearErrors();
  r.address = {0x1001, 0, 0};
  EXPECT_EQ(FN(PqdiKZBrkSetRomC)(&r), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{275});
}

}  // namespace

namespace {

TEST_F(Emulinka, TimersRunModeAndTraceControl) {
  StartSession("[Monitor]\nId=100\nCaps=0x00\n[Timers]\nA=0x10\nB=0x1000\n", kChip100);
  uint32_t record[33] = {};
  ASSERT_EQ(FN(PqdiEnvReadTimer)(record), 0);
  EXPECT_EQ(Sent(), Strings{"62"});
  // Chip 100 without the extended core: the access cost 28 comes off, a
  // count not above it becomes 1.
  EXPECT_EQ(record[1], 1u);
  EXPECT_EQ(record[10], 0u);
  EXPECT_EQ(record[11], 1u);
  EXPECT_EQ(record[14], 0x1000u - 28);
  EXPECT_EQ(record[9], 0u);
  // The trace control 0 is the stored 2: nothing is sent.
  Mark();
  EXPECT_EQ(FN(PqdiKZTrcSetControl)(0), 0);
  EXPECT_EQ(Sent(), Strings{});
  TearDown();
  host.ClearErrors();
  mark = 0;
  // Run mode 2 is chip 100's: on chip 99 error 2 and nothing sent.
  StartSession("[Monitor]\nId=99\n", kChip99);
  EXPECT_EQ(FN(PqdiKZEnvSetRunMode)(2), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{2});
  EXPECT_EQ(Sent(), Strings{});
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiKZEnvSetRunMode)(4), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{6});
  Mark();
  EXPECT_EQ(FN(PqdiKZEnvSetRunMode)(0), 0);
  EXPECT_EQ(Sent(), (Strings{"60 09", "70 00 00 01 00 00"}));
}

}  // namespace
