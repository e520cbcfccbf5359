// bin/monlink.so against emupeer's debug monitor model over a
// pseudo-terminal and the fake USB: the requests of every command layout,
// the go and step that the monitor answers when the program stops, the
// status cache, and the answers of the entries without a command.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "link_backend_fixture.h"

namespace {

class Monlink : public LinkBackEnd {
 protected:
  Monlink() : LinkBackEnd("monlink.so", "monitor") {}
  void TearDown() override {
    LinkBackEnd::TearDown();
    if (!fifo.empty()) {
      unlink(fifo.c_str());
      rmdir(fifo.substr(0, fifo.rfind('/')).c_str());
    }
  }
  // A FIFO whose bytes let the monitor's held stop replies go.
  std::string ReleaseFifo() {
    char dir[] = "/tmp/monlinkfifo.XXXXXX";
    if (!mkdtemp(dir)) return "";
    fifo = std::string(dir) + "/release";
    mkfifo(fifo.c_str(), 0600);
    return fifo;
  }
  void Release() {
    const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
  }
  // Waits until the monitor has taken the request (its log line is there).
  bool AwaitRequest(const std::string& payload) {
    for (long i = 0; i < 100000000L; ++i) {
      for (const std::string& line : Sent())
        if (line == payload) return true;
      sched_yield();
    }
    return false;
  }
  // Status reads until the target no longer runs (the stop reply came).
  int RunToStop(PqdiExecStatus& status) {
    for (long i = 0; i < 100000000L; ++i) {
      status = PqdiExecStatus{};
      const int r = FN(PqdiExecReadStatusMCU)(&status);
      if (r != 0 || status.runState != 10) return r;
      sched_yield();
    }
    return -2;
  }
  std::string fifo;
};

// ------------------------------------------------------------ session
TEST_F(Monlink, OpenAndInitialiseAskTheMonitorAndReadAStoppedStatus) {
  Start("[Monitor]\nA=0x05\nB=0x06\nFlag=0x10\nBytes=AA BB\n[Registers]\nR23=0x1000\n", 1);
  ASSERT_EQ(FN(PqdiInitOpen)(), 0) << ::testing::PrintToString(host.ErrorCodes());
  // The refreshes ask '@' at once: nothing is outstanding before a go.
  EXPECT_EQ(Sent(), (Strings{"40", "02", "40"}));
  EXPECT_EQ(FN(PqdiInitIsDebugSession)(), 1);
  Mark();
  ASSERT_EQ(FN(PqdiInitInfoMCU)(), 0);
  ASSERT_EQ(FN(PqdiInitialize)(), 0);
  EXPECT_EQ(Sent(), (Strings{"02", "40"}));
  // The cached status: stopped at the PC, nothing sent.
  Mark();
  PqdiExecStatus status{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  EXPECT_EQ(status.runState, 2u);
  EXPECT_EQ(status.stopPc.offset, 0x1000u);
  EXPECT_EQ(status.stopAddress.offset, 0x1000u);
  EXPECT_EQ(status.word15, 1u);
  EXPECT_EQ(Sent(), Strings{});
  // Close and exit send nothing.
  EXPECT_EQ(FN(PqdiInitClose)(), 0);
  EXPECT_EQ(FN(PqdiExit)(), 0);
  EXPECT_EQ(Sent(), Strings{});
  EXPECT_EQ(FN(PqdiInitIsDebugSession)(), 0);
}

// A monitor that falls silent at any request of the session's start (the
// open's status refresh and initialise, the initialisation's initialise and
// refresh, then the debugger's timer clear and register read): the request
// that met the silence is sent four times and ends with the communication
// error; every later step fails at once and sends nothing. The link's
// time-out is cut through the back-end's own setting; at the usual 25 s an
// attempt costs what bench/monsilent measures.
TEST_F(Monlink, ASilentMonitorEndsTheSessionStartAfterTheAttempts) {
  uint32_t regs[24] = {};
  const std::vector<std::function<int()>> steps = {
      [&] { return FN(PqdiInitOpen)(); }, [&] { return FN(PqdiInitialize)(); },
      [&] { return FN(PqdiEnvClearTimer)(); }, [&] { return FN(PqdiRegReadAll)(regs); }};
  // The step of each request: two of the open, two of the initialisation.
  const int stepOf[] = {0, 0, 0, 1, 1, 2, 3};
  for (int from = 1; from <= 7; ++from) {
    SCOPED_TRACE("silent from request " + std::to_string(from));
    peerOptions = {"--faults", "silentfrom=" + std::to_string(from)};
    Start("", 1);
    ASSERT_EQ(FN(PqdiDeviceSetTimeOut)(200), 0);
    ASSERT_EQ(FN(PqdiDeviceGetTimeOut)(), 200);
    for (int k = 0; k < int(steps.size()); ++k) {
      const int r = steps[size_t(k)]();
      EXPECT_EQ(r, k < stepOf[from - 1] ? 0 : -1) << "step " << k;
    }
    const std::vector<int> codes = host.ErrorCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 1537), codes.end()) << ::testing::PrintToString(codes);
    // The silent request was the last and went out four times, the same
    // bytes each time. (An earlier one goes out again only when its reply
    // came after the time-out, as it may on a loaded machine.)
    ASSERT_TRUE(AwaitLog("REQ", size_t(from + 3))) << ::testing::PrintToString(Sent());
    const std::vector<kzcomm::testing::SentRequest> requests = kzcomm::testing::Requests(peer->Log("REQ"));
    EXPECT_EQ(requests.size(), size_t(from)) << ::testing::PrintToString(Sent());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().sendings, 4) << ::testing::PrintToString(Sent());
    TearDown();
    host.ClearErrors();
    mark = 0;
  }
}

// The count queries: write and read the block sizes themselves (the open
// sets 512 and the library's receive block length, each non-zero set
// replaces one), the block commands fixed, the monitor memory none.
TEST_F(Monlink, CountQueriesAfterTheOpen) {
  Start("", 1);
  ASSERT_EQ(FN(PqdiInitOpen)(), 0) << ::testing::PrintToString(host.ErrorCodes());
  // Over RS-232C the library's receive block length is 64.
  struct Case {
    const char* what;
    uint32_t send, receive;  // PqdiEnvSetComNumber first (0 0: none)
    int write, read;
  } cases[] = {
      {"after the open", 0, 0, 512, 64},
      {"a set receive size", 0, 300, 512, 300},
      {"a set send size", 700, 0, 700, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.send || c.receive) {
      ASSERT_EQ(FN(PqdiEnvSetComNumber)(c.send, c.receive), 0);
    }
    EXPECT_EQ(FN(PqdiMemGetWriteCnt)(), c.write);
    EXPECT_EQ(FN(PqdiMemGetReadCnt)(), c.read);
  }
  const std::pair<const char*, int (*)()> fixed[] = {
      {"move", FN(PqdiMemGetMoveCnt)},          {"compare", FN(PqdiMemGetCompareCnt)},
      {"search", FN(PqdiMemGetSearchCnt)},      {"fill", FN(PqdiMemGetFillCnt)},
      {"monitor read", FN(PqdiMemGetReadMonCnt)}, {"monitor write", FN(PqdiMemGetWriteMonCnt)},
  };
  const int expected[] = {64, 64, 64, 3072, 0, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(fixed[i].second(), expected[i]) << fixed[i].first;
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{});
}

TEST_F(Monlink, LinksLimitsAndChips) {
  // USB opens with the monitor boards' product id.
  Start("", 1, "usb");
  ASSERT_TRUE(AwaitLog("OPEN", 1));
  EXPECT_EQ(peer->Log("OPEN"), Strings{"OPEN 8204"});
  EXPECT_EQ(FN(PqdiEnvGetChip)(), 96);
  EXPECT_EQ(FN(PqdiEnvGetMonitorID)(), 96);
  EXPECT_EQ(FN(PqdiEnvSetChip)(0x1004), 0);
  EXPECT_EQ(FN(PqdiEnvGetChip)(), 4192);
  // Any link kind: 250 and 250; the read count is the block size itself.
  for (uint32_t kind : {1u, 3u, 4u, 2u}) {
    ASSERT_EQ(FN(PqdiEnvSetComNumber)(1000, 1000), 0);
    EXPECT_EQ(FN(PqdiEnvInitComNumber)(kind), 0);
    uint32_t send = 0, receive = 0;
    FN(PqdiEnvReadComNumber)(&send, &receive);
    EXPECT_EQ(send, 250u) << kind;
    EXPECT_EQ(receive, 250u) << kind;
    EXPECT_EQ(FN(PqdiMemGetReadCnt)(), 250) << kind;
    EXPECT_EQ(FN(PqdiMemGetWriteCnt)(), 250) << kind;
  }
  // TCP is refused and opens nothing.
  host.ClearErrors();
  EXPECT_EQ(FN(PqdiDeviceOpenLAN)("127.0.0.1"), -1);
  EXPECT_EQ(host.ErrorCodes(), std::vector<int>{1});
}

TEST_F(Monlink, DebuggerInformationAndExportSet) {
  ASSERT_TRUE(module.open(ToolRoot() + "/bin/monlink.so"));
  PqdiDebInfo info{};
  ASSERT_EQ(FN(PqdiDllGetDebInformation)(&info), 0);
  EXPECT_EQ(info.debugType, 2u);
  EXPECT_EQ(info.linkKind, 1u);
  struct Descriptor {
    uint32_t first, second;
    const uint32_t* list;
  };
  const auto* one = static_cast<const Descriptor*>(info.record1);
  const auto* two = static_cast<const Descriptor*>(info.record2);
  EXPECT_EQ(one->first, 0u);
  EXPECT_EQ(one->second, 0u);
  EXPECT_EQ(two->first, 0u);
  EXPECT_EQ(two->second, 3u);
  EXPECT_EQ((std::vector<uint32_t>(two->list, two->list + 4)), (std::vector<uint32_t>{9600, 38400, 115200, 0}));
  EXPECT_EQ((std::vector<uint32_t>(info.limit, info.limit + 4)), (std::vector<uint32_t>{0, 16, 0, 1000}));
  int missing = 0;
#define X(name) missing += module.symbol(#name) ? 0 : 1;
  PQDI_ENTRY_NAMES(X)
#undef X
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(module.symbol("PqdiDllSetCommonHandle"), nullptr);
}

// ------------------------------------------------------------ run control
TEST_F(Monlink, GoIsCollectedByTheStatusReadOnceTheMonitorAnswers) {
  StartSession("[Run]\nRelease=" + ReleaseFifo() + "\nStop=0x2000\nCause=0x04\nStatus=0x5A\nValue=0x12345678\n", 1);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  PqdiExecStatus status{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  EXPECT_EQ(status.runState, 10u);
  // While it runs: a command export refuses, a read gives no items.
  uint32_t value = 1;
  EXPECT_EQ(FN(PqdiRegRead)(0, &value), -1);
  uint8_t bytes[4];
  uint16_t count = 4;
  const TargetAddress at{0x1000, 0, 0};
  EXPECT_EQ(FN(PqdiMemRead)(&at, 0, &count, bytes), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host.ErrorCodes(), (std::vector<int>{1028, 1028}));
  Release();
  ASSERT_EQ(RunToStop(status), 0) << ::testing::PrintToString(host.ErrorCodes());
  EXPECT_EQ(status.runState, 2u);
  EXPECT_EQ(status.stopReason, 5u);
  EXPECT_EQ(status.stopPc.offset, 0x2000u);
  EXPECT_EQ(status.stopAddress.offset, 0x2000u);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&status)[76], 0x5A);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(&status)[20], 0x12345678u);
  // One '@' after the stop reply: the reads before it sent nothing.
  EXPECT_EQ(Sent(), (Strings{"42 00 00", "40"}));
  // The framework's running flag is down: commands go out again.
  Mark();
  EXPECT_EQ(FN(PqdiRegRead)(23, &value), 0);
  EXPECT_EQ(value, 0x2000u);
  EXPECT_EQ(Sent(), Strings{"11 17"});
  // A step: the 11-byte request, stopped by the step.
  Mark();
  ASSERT_EQ(FN(PqdiExecStepMCU)(), 0);
  Release();
  ASSERT_EQ(RunToStop(status), 0);
  EXPECT_EQ(status.stopReason, 11u);
  EXPECT_EQ(status.stopPc.offset, 0x2002u);
  EXPECT_EQ(Sent(), (Strings{"43 00 00 00 00 00 00 00 00 00 00", "40"}));
}

TEST_F(Monlink, ExecInitGivesUpAnOutstandingGoAndReadsTheStatus) {
  StartSession("[Run]\nRelease=" + ReleaseFifo() + "\n[Registers]\nR23=0x1000\n", 1);
  ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
  // The cancel drops what the line has not carried yet: the monitor takes
  // the go first.
  ASSERT_TRUE(AwaitRequest("42 00 00"));
  ASSERT_EQ(FN(PqdiExecInit)(), 0) << ::testing::PrintToString(host.ErrorCodes());
  EXPECT_EQ(Sent(), (Strings{"42 00 00", "40"}));
  ASSERT_TRUE(AwaitLog("ABANDONED", 1));
  EXPECT_EQ(peer->Log("ABANDONED").size(), 1u);
  PqdiExecStatus status{};
  ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
  EXPECT_EQ(status.runState, 2u);
  EXPECT_EQ(status.stopReason, 1u);  // the monitor's abort cause
  EXPECT_EQ(Sent(), (Strings{"42 00 00", "40"}));
  // Without a go outstanding nothing is sent.
  Mark();
  ASSERT_EQ(FN(PqdiExecInit)(), 0);
  EXPECT_EQ(Sent(), Strings{});
}

TEST_F(Monlink, StopCausesAndStopErrors) {
  struct Case {
    std::string run;
    int result;
    uint32_t reason, word10;
    std::vector<int> errors;
  } cases[] = {
      {"Cause=0x06\nStop=0x3000\n", 0, 19, 0x06, {}},  // 0x02 comes before 0x04
      {"Cause=0x00\nStop=0x3000\n", 0, 255, 0, {}},
      {"Cause=0x80\nStop=0x3000\n", 0, 255, 0xFF80, {}},
      {"Cause=0x01\nStop=0x3000\n", 0, 1, 0x01, {}},
      {"Cause=0x08\nStop=0x3000\n", 0, 11, 0x08, {}},
      {"Cause=0x10\nStop=0x3000\n", 0, 255, 0x10, {}},
      // The stop reply is an error reply: 1028 and -1; an address entry
      // comes with its value; a hardware code is 9219 alone.
      {"StopAfter=0\n[Errors]\n42=01 03 00 00 00 00 00\n", -1, 0, 0, {1028}},
      {"StopAfter=0\n[Errors]\n42=02 16 01 00 00 12 34 08 00 00 00 00 00\n", -1, 0, 0, {267, 9219}},
      {"StopAfter=0\n[Errors]\n42=02 12 00 00 00 00 00 03 00 00 00 00 00\n", -1, 0, 0, {9219}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    StartSession("[Run]\n" + c.run, 1);
    ASSERT_EQ(FN(PqdiExecGoMCU)(), 0);
    PqdiExecStatus status{};
    EXPECT_EQ(RunToStop(status), c.result);
    EXPECT_EQ(host.ErrorCodes(), c.errors);
    if (c.result == 0) {
      EXPECT_EQ(status.stopReason, c.reason);
      EXPECT_EQ(status.word10, c.word10);
    } else {
      // The failed read is not cached: the next one asks the board.
      Mark();
      ASSERT_EQ(FN(PqdiExecReadStatusMCU)(&status), 0);
      EXPECT_EQ(status.runState, 2u);
      EXPECT_EQ(Sent(), Strings{"40"});
    }
    TearDown();
    host.ClearErrors();
  }
}

// ------------------------------------------------------------ request layouts
TEST_F(Monlink, RequestLayouts) {
  using Call = std::function<int()>;
  struct Case {
    const char* what;
    Call call;
    Strings sent;
    int result;
    std::vector<int> errors;
  };
  uint32_t value = 0;
  uint32_t all[24] = {};
  uint32_t timer[9] = {};
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  PqdiBreakRequest brk{};
  brk.kind = 0x0103;
  brk.address = {0x00001020, 0, 0};
  const TargetAddress at{0x1000, 0, 0};
  PqdiRange range{{0x1000, 0, 0}, 0x10FF};
  PqdiRange odd{{0x1002, 0, 0}, 0x10FF};
  PqdiCompareRecord compare{{{0x1000, 0, 0}, 0x100F}, {0x2000, 0, 0}, 0, 0};
  PqdiRange search{{0x1000, 0, 0}, 0x10FF};
  const TargetAddress to{0x3000, 0, 0};
  const TargetAddress top{0xFFFFFFFC, 0, 0};
  Case cases[] = {
      {"register read", [&] { return FN(PqdiRegRead)(16, &value); }, {"11 10"}, 0, {}},
      {"register write", [&] { return FN(PqdiRegWrite)(3, 0x11223344); }, {"10 03 11 22 33 44"}, 0, {}},
      {"register 16 at the limit", [&] { return FN(PqdiRegWrite)(16, 0xFFFFFC00); }, {"10 10 FF FF FC 00"}, 0, {}},
      {"register 16 above it", [&] { return FN(PqdiRegWrite)(16, 0xFFFFFC01); }, {}, -1, {6}},
      {"all registers", [&] { return FN(PqdiRegReadAll)(all); }, {"12"}, 0, {}},
      {"soft break", [&] { return FN(PqdiBrkSetSoft)(&brk); }, {"57 00 00 10 20 03"}, 0, {}},
      {"cancel one", [&] { return FN(PqdiBrkCancelSoft)(&brk, 1); }, {"58 03 01 00 00 10 20"}, 0, {}},
      {"cancel all", [&] { return FN(PqdiBrkCancelSoft)(&brk, 0); }, {"58 03 00 00 00 00 00"}, 0, {}},
      {"hard break", [&] { return FN(PqdiBrkSetHard)(&brk); }, {}, -1, {1}},
      {"ROM C-break", [&] { return FN(PqdiKZBrkSetRomC)(&brk); }, {}, -1, {275}},
      {"write", [&] { return FN(PqdiMemWrite)(&at, 1, 4, data); }, {"30 00 00 10 00 01 00 04 01 02 03 04 05 06 07 08"}, 0, {}},
      {"write of 8-byte items", [&] { return FN(PqdiMemWrite)(&at, 3, 1, data); },
       {"30 00 00 10 00 02 00 02 01 02 03 04 05 06 07 08"}, 0, {}},
      {"write past the top", [&] { return FN(PqdiMemWrite)(&top, 2, 2, data); }, {"30 FF FF FF FC 02 00 01 01 02 03 04"}, -1, {13}},
      {"move", [&] { return FN(PqdiMemMove)(&range, &to, 0); }, {"32 00 00 10 00 00 00 10 FF 00 00 30 00"}, 0, {}},
      {"compare", [&] { return FN(PqdiMemCompare)(&compare, 0); }, {"35 00 00 10 00 00 00 10 0F 00 00 20 00"}, 1, {}},
      {"search", [&] { return FN(PqdiMemSearch)(&search, 0, data, 2, 1); },
       {"36 00 00 10 00 00 00 10 FF 00 01 00 02 01 02"}, 2, {}},
      {"fill", [&] { return FN(PqdiMemFill)(&range, 1, 2, data); }, {"37 00 00 10 00 00 00 10 FF 01 00 02 01 02 03 04"}, 0, {}},
      {"word fill at ...2", [&] { return FN(PqdiMemFill)(&odd, 2, 1, data); }, {}, -1, {285}},
      {"timers", [&] { return FN(PqdiEnvReadTimer)(timer); }, {"62"}, 0, {}},
      {"clear timers", [&] { return FN(PqdiEnvClearTimer)(); }, {"61"}, 0, {}},
      {"trace", [&] { return FN(PqdiKZTrcClear)(); }, {}, 0, {}},
      {"coverage", [&] { return FN(PqdiCovEnable)(); }, {}, -1, {1}},
      {"events", [&] { return FN(PqdiKZEvtSetCEvent)(nullptr); }, {}, -1, {1}},
      {"reset", [&] { return FN(PqdiExecResetMCU)(0); }, {}, -1, {1}},
      {"abort", [&] { return FN(PqdiExecAbortMCU)(); }, {}, 0, {}},
  };
  StartSession("[Registers]\nR16=0x00400000\n[Timers]\nFirst=0x10\nSecond=0x20\n", 1);
  // The compare meets the written bytes at 0x1000 against zeros; the search
  // finds 01 02 written again at 0x1000.
  for (const Case& c : cases) {
    Mark();
    host.ClearErrors();
    if (std::string(c.what) == "search") {
      ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, 2, data), 0);
      Mark();
    }
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(Sent(), c.sent) << c.what;
    EXPECT_EQ(host.ErrorCodes(), c.errors) << c.what;
  }
  EXPECT_EQ(value, 0x00400000u);
  EXPECT_EQ(all[3], 0x11223344u);
  EXPECT_EQ(compare.range.start.offset, 0x1000u);
  EXPECT_EQ(compare.second.offset, 0x2000u);
  EXPECT_EQ(compare.firstValue, 1);
  EXPECT_EQ(compare.secondValue, 0);
  EXPECT_EQ(search.start.offset, 0x1000u);
  EXPECT_EQ((std::vector<uint32_t>(timer, timer + 9)), (std::vector<uint32_t>{1, 0, 0, 0, 0, 0x10, 0, 0, 0x20}));
  EXPECT_EQ(FN(PqdiBrkGetSoftBreakMax)(), 16);
  EXPECT_EQ(FN(PqdiBrkGetHardBreakMax)(), 0);
}

TEST_F(Monlink, ReadsAreCutByTheReceiveLength) {
  struct Case {
    uint32_t sizeCode;
    uint16_t count;
    Strings sent;
  } cases[] = {
      {0, 100, {"31 00 00 20 00 00 00 20", "31 00 00 20 20 00 00 20", "31 00 00 20 40 00 00 20", "31 00 00 20 60 00 00 04"}},
      {2, 25, {"31 00 00 20 00 02 00 08", "31 00 00 20 20 02 00 08", "31 00 00 20 40 02 00 08", "31 00 00 20 60 02 00 01"}},
      {1, 3, {"31 00 00 20 00 01 00 03"}},
  };
  StartSession("", 1);
  uint8_t pattern[100];
  for (int i = 0; i < 100; ++i) pattern[i] = uint8_t(i + 1);
  const TargetAddress at{0x2000, 0, 0};
  ASSERT_EQ(FN(PqdiMemWrite)(&at, 0, 100, pattern), 0);
  for (const Case& c : cases) {
    Mark();
    uint8_t out[100] = {};
    uint16_t count = c.count;
    EXPECT_EQ(FN(PqdiMemRead)(&at, c.sizeCode, &count, out), 0);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Sent(), c.sent);
    const uint32_t bytes = uint32_t(c.count) << c.sizeCode;
    EXPECT_EQ(std::vector<uint8_t>(out, out + bytes), std::vector<uint8_t>(pattern, pattern + bytes));
  }
}

}  // namespace
