// bin/emulinkb.so against emupeer's QE7320 model over a pseudo-terminal,
// loopback TCP and the fake USB library: each case starts the module afresh
// and compares the requests the peer received and the results.
#include "link_backend_fixture.h"

namespace {

// An entry called with zeros and null pointers for each of its parameters.
template <class F>
struct ZeroCall;
template <class... A>
struct ZeroCall<int(A...)> {
  static int Run(int (*f)(A...)) { return f ? f(A{}...) : -99; }
};

// ------------------------------------------------------------ session
// The entries without work, as the module exports them: after a session
// has started, the unsupported ones push error 1 and answer -1, the
// accepted ones answer 0 with nothing pushed; neither sends a request.
TEST_F(Emulinkb, EntriesWithoutWorkSendNothing) {
  StartSession("[Monitor]\nFlagA=0x04\n", 3);
  struct Entry {
    const char* name;
    bool accepted;
    int (*call)(kzsys::ModuleHandle&);
  } entries[] = {
#define KZ_NOT_SUPPORTED(name, params) {#name, false, [](kzsys::ModuleHandle& module) { return ZeroCall<int params>::Run(FN(name)); }},
#define KZ_ACCEPTED(name, params) {#name, true, [](kzsys::ModuleHandle& module) { return ZeroCall<int params>::Run(FN(name)); }},
#include "../exports/catalogue.def"
#undef KZ_NOT_SUPPORTED
#undef KZ_ACCEPTED
  };
  ASSERT_GT(std::size(entries), 60u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    host.ClearErrors();
    EXPECT_EQ(e.call(module), e.accepted ? 0 : -1);
    EXPECT_EQ(host.ErrorCodes(), e.accepted ? std::vector<int>{} : std::vector<int>{1});
  }
  EXPECT_EQ(Sent(), Strings{});
}

TEST_F(Emulinkb, OpenChecksTheMonitorAgainstTheChip) {
  struct Case {
    const char* state;
    uint32_t chipClass;
    int result;
    std::vector<int> errors;
    Strings sent;
    int chip;
  } cases[] = {
      // Flag byte A 0x04: a connected cable and chip 356, which the monitor lacks.
      {"[Monitor]\nChips=354\nFlagA=0x04\n", 3, -1, {9218}, {"F4 00"}, 356},
      // The monitor has it: the information is read and the link switched.
      {"[Monitor]\nChips=354,356\nFlagA=0x04\n", 3, 0, {}, {"F4 00", "00 00", "F9 00", "F8 00 42 01"}, 356},
      // No cable: the class comes from flag byte B.
      {"[Monitor]\nChips=354\nFlagA=0x02\nFlagB=0x00\n", 4, 0, {}, {"F4 00", "00 00", "F9 00", "F8 00 42 01"}, 354},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Start(c.state, c.chipClass);
    EXPECT_EQ(FN(PqdiInitOpen)(), c.result);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(FN(PqdiEnvGetChip)(), c.chip);
    EXPECT_EQ(FN(PqdiEnvGetMonitorID)(), c.chip);
    EXPECT_EQ(FN(PqdiInitIsDebugSession)(), c.result == 0 ? 1 : 0);
    uint32_t cable = 9;
    FN(PqdiKZEnvCheckCableConnection)(&cable);
    EXPECT_EQ(cable, std::string(c.state).find("FlagA=0x02") == std::string::npos ? 1u : 0u);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Emulinkb, BlockSizesFollowTheLinkKind) {
  for (const auto& [link, size] : std::vector<std::pair<std::string, uint32_t>>{{"pty", 4000}, {"tcp", 31992}, {"usb", 63992}}) {
    SCOPED_TRACE(link);
    Start("", 4, link);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    uint32_t send = 0, receive = 0;
    FN(PqdiEnvReadComNumber)(&send, &receive);
    EXPECT_EQ(send, size);
    EXPECT_EQ(receive, size);
    TearDown();
  }
}

TEST_F(Emulinkb, MonitorInformationIsCachedUntilInitialise) {
  Start("[Monitor]\nVersion=2.15.7\nText=QE7320 v2\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  PqdiMonitorInfo info{};
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  EXPECT_EQ(Sent(), Strings{});  // the open read it
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&info);
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b[5], 15);
  EXPECT_EQ(b[6], 7);
  EXPECT_EQ(b[19], 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 20), 9), "QE7320 v2");
  ASSERT_EQ(FN(PqdiInitialize)(), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  ASSERT_EQ(FN(PqdiInitReadMonInf)(&info), 0);
  EXPECT_EQ(Sent(), Strings{"00 00"});
}

TEST_F(Emulinkb, InitialiseSendsItsSteps) {
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x0A\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  EXPECT_EQ(FN(PqdiInitialize)(), 0);
  const Strings sent = Sent();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[0], "02 00");
  EXPECT_EQ(sent[1], "19 64");
  EXPECT_EQ(sent[2], "18 64 01 05");  // wait 2, mode 1, watchdog disabled
  EXPECT_EQ(sent[3], "40 00");
  EXPECT_EQ(sent[4].substr(0, 14), "22 00 01 00 18");
  EXPECT_EQ(sent[4].size(), 101u * 3 - 1);
}

TEST_F(Emulinkb, McuSettingsRequests) {
  struct Case {
    const char* what;
    uint32_t chipClass;
    const char* state;
    int (*call)(kzsys::ModuleHandle&);
    int result;
    Strings sent;
    std::vector<int> errors;
  } cases[] = {
      {"auto wait 0 on 354", 3, "[Monitor]\nFlagA=0x00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAutoWait)>("PqdiKZEnvSetAutoWait")(0); }, -1, {}, {}},
      {"auto wait 0 on 356", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAutoWait)>("PqdiKZEnvSetAutoWait")(0); }, 0, {"18 64 C0 05"}, {}},
      {"watchdog disabled", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvDisableWatchDog)>("PqdiEnvDisableWatchDog")(); }, 0, {"18 64 01 05"}, {}},
      {"watchdog enabled", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvEnableWatchDog)>("PqdiEnvEnableWatchDog")(); }, 0, {"18 64 01 01"}, {}},
      {"align modes with a failing reply", 4, "[Monitor]\nFlagA=0x04\n[Errors]\n18=01 80 00 00 00 00 00 00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetAlignMode)>("PqdiKZEnvSetAlignMode")(1, 1); }, -1, {"18 64 01 65"}, {9219}},
      {"resource 2 on 354", 3, "[Monitor]\nFlagA=0x00\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetResource)>("PqdiKZEnvSetResource")(2); }, 0, {"18 62 01 07"}, {}},
      {"time-out", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiDeviceSetTimeOut)>("PqdiDeviceSetTimeOut")(0x1234); }, 0, {"E0 00 00 00 12 34 01"}, {}},
      {"clear timer", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiEnvClearTimer)>("PqdiEnvClearTimer")(); }, 0, {"44 00 01"}, {}},
      {"watch voltage", 4, "[Monitor]\nFlagA=0x04\n",
       [](kzsys::ModuleHandle& m) { return m.function<decltype(&PqdiKZEnvSetWatchVolt)>("PqdiKZEnvSetWatchVolt")(0xC0, 0x50); }, 0, {"13 00 C0 50"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.state, c.chipClass);
    ASSERT_EQ(FN(PqdiInitOpen)(), 0);
    Mark();
    host.ClearErrors();
    EXPECT_EQ(c.call(module), c.result);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    TearDown();
    host.ClearErrors();
  }
}

TEST_F(Emulinkb, SettingsAreStoredAfterTheirReply) {
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x80\n[Errors]\n18=01 80 00 00 00 00 00 00\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  // The capabilities' settings request meets the error reply.
  EXPECT_EQ(FN(PqdiInitInfoMCU)(), 0);
  EXPECT_EQ(FN(PqdiKZEnvGetKZexInfo)(), 1);
  EXPECT_EQ(FN(PqdiEnvDisableWatchDog)(), 0);
  uint32_t v = 9;
  FN(PqdiEnvReadWatchDog)(&v);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(FN(PqdiEnvEnableWatchDog)(), 0);
  FN(PqdiEnvReadWatchDog)(&v);
  EXPECT_EQ(v, 1u);
  uint32_t a = 0, b = 0;
  FN(PqdiKZEnvSetAlignMode)(1, 1);
  FN(PqdiKZEnvReadAlignMode)(&a, &b);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 1u);
  uint32_t wait = 0;
  EXPECT_EQ(FN(PqdiKZEnvSetAutoWait)(3), 0);
  FN(PqdiKZEnvReadAutoWait)(&wait);
  EXPECT_EQ(wait, 3u);
}

TEST_F(Emulinkb, CloseSwitchesTheLinkBackToDleFrames) {
  Start("[Link]\nQuery=10 02\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  Mark();
  ASSERT_EQ(FN(PqdiInitClose)(), 0);
  EXPECT_EQ(Sent(), (Strings{"01 00", "F8 00 41 01"}));
  EXPECT_EQ(FN(PqdiInitIsDebugSession)(), 0);
  // The peer reads DLE frames again: a request after the close is answered.
  Mark();
  EXPECT_EQ(FN(PqdiDeviceSetTimeOut)(5), 0);
  EXPECT_EQ(Sent(), Strings{"E0 00 00 00 00 05 01"});
  EXPECT_EQ(FN(PqdiDeviceGetTimeOut)(), 5);
}

TEST_F(Emulinkb, DebuggerInformation) {
  ASSERT_TRUE(module.open(ToolRoot() + "/bin/emulinkb.so"));
  PqdiDebInfo info{};
  ASSERT_EQ(FN(PqdiDllGetDebInformation)(&info), 0);
  EXPECT_EQ(info.debugType, 0u);
  EXPECT_EQ(info.linkKind, 2u);
  struct Descriptor {
    uint32_t first, second;
    const uint32_t* list;
  };
  const auto* one = static_cast<const Descriptor*>(info.record1);
  const auto* two = static_cast<const Descriptor*>(info.record2);
  EXPECT_EQ(one->first, 0u);
  EXPECT_EQ(one->second, 1u);
  EXPECT_EQ(two->second, 3u);
  EXPECT_EQ((std::vector<uint32_t>(two->list, two->list + 4)), (std::vector<uint32_t>{9600, 38400, 115200, 0}));
  EXPECT_EQ((std::vector<uint32_t>(info.limit, info.limit + 4)), (std::vector<uint32_t>{4, 4096, 4, 100}));
  // Every name of the interface but the common-handle one.
  int missing = 0;
#define X(name) missing += module.symbol(#name) ? 0 : 1;
  PQDI_ENTRY_NAMES(X)
#undef X
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(module.symbol("PqdiDllSetCommonHandle"), nullptr);
}

// ------------------------------------------------------------ registers
TEST_F(Emulinkb, RegisterRequests) {
  StartSession("[Registers]\nR17=0x11223344\nR23=0x1000\n");
  uint32_t v = 0;
  EXPECT_EQ(FN(PqdiRegRead)(17, &v), 0);
  EXPECT_EQ(v, 0x11223344u);
  EXPECT_EQ(Sent(), Strings{"21 00 80 00 00 01 00 01"});
  Mark();
  EXPECT_EQ(FN(PqdiRegWrite)(16, 0xFFFFFC00u), 0);
  EXPECT_EQ(Sent(), Strings{"20 00 80 00 00 00 00 01 FF FF FC 00"});
  Mark();
  EXPECT_EQ(FN(PqdiRegWrite)(16, 0xFFFFFC01u), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{6});
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiRegRead)(24, &v), -1);
  EXPECT_EQ(FN(PqdiRegWrite)(24, 0), -1);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
  uint32_t all[25];
  std::fill(all, all + 25, 0xEEEEEEEEu);
  ASSERT_EQ(FN(PqdiRegReadAll)(all), 0);
  EXPECT_EQ(all[16], 0xFFFFFC00u);
  EXPECT_EQ(all[17], 0x11223344u);
  EXPECT_EQ(all[23], 0x1000u);
  EXPECT_EQ(all[24], 0xEEEEEEEEu);
  EXPECT_EQ(Sent().back().substr(0, 14), "22 00 02 00 18");
}

TEST_F(Emulinkb, FailedRegisterListLeavesTheWords) {
  Start("[Errors]\n22=01 42 00 00 00 00 00 00\n[Registers]\nR0=5\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  uint32_t all[24];
  std::fill(all, all + 24, 7u);
  EXPECT_EQ(FN(PqdiRegReadAll)(all), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1025});
  EXPECT_EQ(all[0], 7u);
  // The error reply was for one request only.
  EXPECT_EQ(FN(PqdiRegReadAll)(all), 0);
  EXPECT_EQ(all[0], 5u);
}

// ------------------------------------------------------------ memory

TEST_F(Emulinkb, ReadsAreCutByTheReceiveLength) {
  struct Case {
    uint32_t address, sizeCode;
    uint16_t count, reported;
    Strings sent;
  } cases[] = {
      {0x1000, 2, 3, 3, {"31 00 02 00 00 00 10 00 00 00 00 0C 00"}},
      {0x1000, 2, 10, 10, {"31 00 02 00 00 00 10 00 00 00 00 20 00", "31 00 02 00 00 00 10 20 00 00 00 08 00"}},
      // Double words travel as twice the words and are reported as asked.
      {0x2000, 3, 2, 2, {"31 00 02 00 00 00 20 00 00 00 00 10 00"}},
      {0x3001, 0, 5, 5, {"31 00 00 00 00 00 30 01 00 00 00 05 00"}},
  };
  StartSession("[Monitor]\nFlagA=0x04\n");
  for (const Case& c : cases) {
    Mark();
    const TargetAddress at{c.address, 0, 0};
    uint16_t count = c.count;
    std::vector<uint8_t> buffer(64);
    EXPECT_EQ(FN(PqdiMemRead)(&at, c.sizeCode, &count, buffer.data()), 0);
    EXPECT_EQ(count, c.reported);
    EXPECT_EQ(Sent(), c.sent);
  }
}

TEST_F(Emulinkb, MemoryRoundTripAndFaults) {
  StartSession("[Monitor]\nFlagA=0x04\n");
  const TargetAddress at{0x4000, 0, 0};
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(FN(PqdiMemWrite)(&at, 2, 2, data), 0);
  EXPECT_EQ(Sent(), Strings{"30 00 02 00 00 00 40 00 00 00 00 08 01 02 03 04 05 06 07 08 00 00"});
  EXPECT_EQ(FN(PqdiChangeInfGetMemory)(), 1);
  uint8_t back[8] = {};
  uint16_t count = 2;
  ASSERT_EQ(FN(PqdiMemRead)(&at, 2, &count, back), 0);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(data, data + 8));
  // Past the top: the whole items below it are written, then 13.
  Mark();
  const TargetAddress top{0xFFFFFFF8u, 0, 0};
  uint8_t three[12] = {};
  EXPECT_EQ(FN(PqdiMemWrite)(&top, 2, 3, three), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{13});
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].substr(0, 35), "30 00 02 00 FF FF FF F8 00 00 00 08");
  host.ClearErrors();
  // A halfword fill at an odd address.
  Mark();
  const PqdiRange odd{{0x4001, 0, 0}, 0x4010};
  const uint8_t pattern[2] = {0x12, 0x34};
  EXPECT_EQ(FN(PqdiMemFill)(&odd, 1, 1, pattern), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{285});
  EXPECT_EQ(Sent(), Strings{});
  host.ClearErrors();
  // The fill's data is the pattern repeated by the access width.
  const PqdiRange even{{0x4100, 0, 0}, 0x4107};
  EXPECT_EQ(FN(PqdiMemFill)(&even, 1, 1, pattern), 0);
  EXPECT_EQ(Sent(), Strings{"35 00 01 00 00 00 41 00 00 00 00 08 00 00 00 04 12 34 12 34 00"});
  // A move's count is the length rounded up to whole words.
  Mark();
  const PqdiRange source{{0x4000, 0, 0}, 0x4006};
  const TargetAddress to{0x5000, 0, 0};
  EXPECT_EQ(FN(PqdiMemMove)(&source, &to, 2), 0);
  EXPECT_EQ(Sent(), Strings{"32 00 02 00 00 00 40 00 00 00 00 08 02 00 00 00 50 00 00"});
}

TEST_F(Emulinkb, ShortAndSearchReplies) {
  // The read reply counts 8 bytes of the 12 asked for; the search finds at 5.
  StartSession("[Monitor]\nFlagA=0x04\n[Errors]\n31=00 00 00 00 08 01 02 03 04 05 06 07 08\n34=00 00 00 00 05 00\n");
  const TargetAddress at{0x1000, 0, 0};
  uint16_t count = 3;
  uint8_t buffer[12];
  EXPECT_EQ(FN(PqdiMemRead)(&at, 2, &count, buffer), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1537});
  host.ClearErrors();
  PqdiRange range{{0x2000, 0, 0}, 0x20FF};
  const uint8_t pattern[2] = {0xAA, 0x55};
  EXPECT_EQ(FN(PqdiMemSearch)(&range, 0, pattern, 2, 1), 2);
  EXPECT_EQ(range.start.offset, 0x2004u);
}

TEST_F(Emulinkb, RealtimeMonitorWindows) {
  // Window 1's reply: byte i holds i, every odd byte not sampled.
  std::vector<uint8_t> reply{0x00};
  for (int i = 0; i < 256; ++i) reply.push_back(uint8_t(i));
  for (int i = 0; i < 32; ++i) reply.push_back(0x55);
  StartSession("[Monitor]\nFlagA=0x04\n[Run]\nPolls=100\n[Errors]\n39=" + Hex(reply) + "\n");
  const TargetAddress window0{0x1000, 0, 0}, window1{0x8000, 0, 0};
  ASSERT_EQ(FN(PqdiKZMemSetRealtimeMonMap)(0, window0), 0);
  EXPECT_EQ(Sent(), Strings{"38 64 00 00 00 10 00"});
  ASSERT_EQ(FN(PqdiKZMemSetRealtimeMonMap)(1, window1), 0);
  ASSERT_EQ(FN(PqdiKZMemSetRealtimeMonFlag)(1), 0);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  Mark();
  const TargetAddress at{0x8010, 0, 0};
  uint16_t count = 4;
  uint8_t bytes[4];
  ASSERT_EQ(FN(PqdiMemRead)(&at, 0, &count, bytes), 0);
  EXPECT_EQ(Sent(), Strings{"39 64 01 00"});
  // The odd bytes come from the remembered values (none yet: 0).
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x10, 0, 0x12, 0}));
  uint8_t valid[32];
  ASSERT_EQ(FN(PqdiKZMemReadRealtimeMonValidFlag)(1, valid), 0);
  EXPECT_EQ(valid[0], 0x55);
  // Outside both windows while running.
  const TargetAddress outside{0x20000, 0, 0};
  count = 1;
  EXPECT_EQ(FN(PqdiMemRead)(&outside, 0, &count, bytes), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1028});
}

// ------------------------------------------------------------ run control
TEST_F(Emulinkb, StopCausesDecode) {
  struct Case {
    const char* what;
    uint32_t cause;
    const char* flagB;
    uint32_t reason, sub, word15, word16;
  } cases[] = {
      // Bit 23 dropped (no hardware break there), bit 16: break 0 becomes event 1.
      {"hardware break 0", 0x00810000, "0x08", 3, 0, 1, 0},
      {"data break 0", 0x08000000, "0x08", 4, 0, 0, 1},
      {"extra event without the capability", 0x00000008, "0x08", 255, 0, 0, 0},
      {"software break", 0x00000004, "0x08", 5, 0, 0, 0},
      {"step", 0x00000001, "0x08", 11, 0, 0, 0},
      {"forced", 0x01000000, "0x08", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char state[200];
    std::snprintf(state, sizeof state, "[Monitor]\nFlagA=0x04\nFlagB=%s\n[Run]\nPolls=0\nStop=0x1234\nCause=0x%08X\n", c.flagB,
                  c.cause);
    StartSession(state);
    ASSERT_EQ(FN(PqdiExecInit)(), 0);
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
    PqdiExecStatus st{};
    ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
    EXPECT_EQ(st.runState, 2u);
    EXPECT_EQ(st.stopPc.offset, 0x1234u);
    EXPECT_EQ(st.stopAddress.offset, 0x1234u);
    EXPECT_EQ(st.stopReason, c.reason);
    EXPECT_EQ(st.word14 & 0xFFFF, c.sub);
    EXPECT_EQ(st.word15, c.word15);
    EXPECT_EQ(st.word16, c.word16);
    EXPECT_EQ(st.word10, c.cause & 0xFFFF);
    TearDown();
  }
}

TEST_F(Emulinkb, StatusPollsAndStartRequests) {
  // No initialisation: its status read would meet the error reply.
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x0A\n[Run]\nPolls=1\n[Errors]\n40=01 42 00 00 00 00 00 00\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
  Mark();
  host.readRegister = [](uint32_t, uint32_t* v) {
    *v = 0x1000;
    return 0;
  };
  // Both caches present and on.
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  EXPECT_EQ(Sent(), Strings{"41 00 00 03 00 00 00 00 00 00 00 00 00"});
  PqdiExecStatus st{};
  // The error reply: the poll fails and the next one sends.
  EXPECT_EQ(FN(PqdiExecReadStatusMCU)(&st), -1);
  host.ClearErrors();
  Mark();
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(st.runState, 10u);
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(st.runState, 2u);
  EXPECT_EQ(Sent(), (Strings{"40 00", "40 00"}));
  // Stopped and nothing started since: answered from the cache.
  Mark();
  PqdiExecStatus again{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&again), 0);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(std::memcmp(&st, &again, sizeof st), 0);
  // A step on an MCU that is no stub: no range, no watch bit.
  FN(PqdiKZCacheSetDCache)(0);
  ASSERT_EQ(FN(PqdiExecStepMCU)(), 0);
  EXPECT_EQ(Sent(), Strings{"41 00 01 01 00 00 00 00 00 00 00 00 00"});
  // Reset, abort and the cache controls are short requests.
  Mark();
  ASSERT_EQ(FN(PqdiExecAbortMCU)(), 0);
  ASSERT_EQ(FN(PqdiKZCacheSetICacheControl)(), 0);
  EXPECT_EQ(Sent(), (Strings{"43 00", "48 64 01"}));
}

TEST_F(Emulinkb, SoftwareBreaksStopTheRun) {
  StartSession("[Monitor]\nFlagA=0x04\n[Run]\nPolls=2\n[Registers]\nR23=0x1000\n");
  PqdiBreakRequest b{};
  b.address.offset = 0x1010;
  ASSERT_EQ(FN(PqdiBrkSetSoft)(&b), 0);
  EXPECT_EQ(Sent(), Strings{"50 00 00 00 10 10 80 00"});
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  PqdiExecStatus st{};
  int polls = 0;
  do {
    ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
    ++polls;
  } while (st.runState != 2 && polls < 10);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(st.stopPc.offset, 0x1010u);
  EXPECT_EQ(st.stopReason, 5u);
  uint32_t pc = 0;
  ASSERT_EQ(FN(PqdiRegRead)(23, &pc), 0);
  EXPECT_EQ(pc, 0x1010u);
  Mark();
  ASSERT_EQ(FN(PqdiBrkCancelSoft)(&b, 1), 0);
  ASSERT_EQ(FN(PqdiBrkCancelSoft)(&b, 0), 0);
  EXPECT_EQ(Sent(), (Strings{"51 00 00 00 10 10 80 00", "51 00 00 00 10 10 80 01"}));
  EXPECT_EQ(FN(PqdiBrkGetSoftBreakMax)(), 4096);
  EXPECT_EQ(FN(PqdiBrkGetHardBreakMax)(), 5);
}

TEST_F(Emulinkb, StepOnAStubMcuCarriesTheSourceLine) {
  Start("[Monitor]\nFlagA=0x04\n[Caps]\nByte=0x04\n[Run]\nPolls=0\n");
  ASSERT_EQ(FN(PqdiInitOpen)(), 0);
  ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
  host.readRegister = [](uint32_t, uint32_t* v) {
    *v = 0x1004;
    return 0;
  };
  host.lineRangeOfAddress = [](const TargetAddress* at, PqdiRange* range) {
    range->start.offset = at->offset - 4;
    range->end = at->offset + 8;
    return 1;
  };
  const struct {
    uint32_t stepRange;
    const char* sent;
  } cases[] = {
      {1, "41 00 01 00 01 00 00 10 00 00 00 10 0C"},
      // The setting keeps the range out; the line was still found.
      {0, "41 00 01 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    FN(PqdiExecSetStepRange)(c.stepRange);
    Mark();
    ASSERT_EQ(FN(PqdiExecStepMCU)(), 0);
    EXPECT_EQ(Sent(), Strings{c.sent});
    PqdiExecStatus st{};
    ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
    EXPECT_EQ(st.stopReason, 11u);
  }
  // A failing program-counter read ends the step before any request.
  host.readRegister = [](uint32_t, uint32_t*) { return -1; };
  Mark();
  EXPECT_EQ(FN(PqdiExecStepMCU)(), -1);
  EXPECT_EQ(Sent(), Strings{});
}

TEST_F(Emulinkb, ResetWritesTheAfterResetByte) {
  StartSession("[Monitor]\nFlagA=0x04\n");
  const TargetAddress at{0x7F0, 0, 0};
  ASSERT_EQ(FN(PqdiEnvSetResetAfterMode)(1, &at, 0x5A), 0);
  ASSERT_EQ(FN(PqdiExecResetMCU)(0), 0);
  EXPECT_EQ(Sent(), (Strings{"42 00", "30 00 00 00 00 00 07 F0 00 00 00 01 5A 00 00"}));
  // The reset counts as a change: the next poll asks the emulator.
  Mark();
  PqdiExecStatus st{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&st), 0);
  EXPECT_EQ(Sent(), Strings{"40 00"});
}

}  // namespace
