// Break commands on the fake back-end as a simulator, an emulator (plain,
// stub MCU, extended event function) and a monitor debugger.
#include <map>

#include "base/pqdi_table.h"
#include "run/events.h"
#include "handler_fixture.h"

namespace {

// The target environment of the emulator tests: the engine keeps the record
// it is given for the rest of the session, so it outlives every test.
UeEnvRecord g_env{};

// Code events of an emulator: kept by number, read back while set.
std::map<uint32_t, std::vector<uint32_t>> g_codeEvents;

void installCodeEvents() {
  g_codeEvents.clear();
  engine_detail::g_pqdi.PqdiKZEvtSetCEvent = [](const void* e) {
    const uint32_t* w = static_cast<const uint32_t*>(e);
    g_codeEvents[w[1]].assign(w, w + kUtEventWords);
    return 0;
  };
  engine_detail::g_pqdi.PqdiKZEvtReadCEvent = [](uint32_t n, void* e) {
    auto it = g_codeEvents.find(n);
    if (it == g_codeEvents.end()) return 4;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint32_t*>(e));
    return 0;
  };
  engine_detail::g_pqdi.PqdiKZEvtCancelCEvent = [](uint32_t n, const uint32_t* v) {
    if (!n) g_codeEvents.clear();
    for (uint32_t i = 0; i < n; ++i) g_codeEvents.erase(v[i]);
    return 0;
  };
}

// The extended events in the fake target: slot number to record, code and
// data apart, with their enabled word.
std::map<uint32_t, std::vector<uint32_t>> g_extCode, g_extData;
using ExtEvents = std::map<uint32_t, std::vector<uint32_t>>;
template <ExtEvents* M>
int extSet(const void* e) {
  const uint32_t* w = static_cast<const uint32_t*>(e);
  (*M)[w[1]].assign(w, w + kUtEventWords);
  return 0;
}
template <ExtEvents* M>
int extCancel(uint32_t n, const uint32_t* v) {
  for (uint32_t i = 0; i < n; ++i) M->erase(v[i]);
  return 0;
}
template <ExtEvents* M, uint32_t On>
int extSwitch(uint32_t n, const uint32_t* v) {
  for (uint32_t i = 0; i < n; ++i) (*M)[v[i]][2] = On;
  return 0;
}
void installExtEvents() {
  g_extCode.clear();
  g_extData.clear();
  auto& t = engine_detail::g_pqdi;
  t.PqdiKZEvtSetExtCEvent = extSet<&g_extCode>;
  t.PqdiKZEvtSetExtDataEvent = extSet<&g_extData>;
  t.PqdiKZEvtCancelExtCEvent = extCancel<&g_extCode>;
  t.PqdiKZEvtCancelExtDataEvent = extCancel<&g_extData>;
  t.PqdiKZEvtEnableExtCEvent = extSwitch<&g_extCode, 1>;
  t.PqdiKZEvtEnableExtDataEvent = extSwitch<&g_extData, 1>;
  t.PqdiKZEvtDisableExtCEvent = extSwitch<&g_extCode, 0>;
  t.PqdiKZEvtDisableExtDataEvent = extSwitch<&g_extData, 0>;
}

class BreakTest : public HandlerTest {
 protected:
  // Runs the line's handler past the availability check (the kernel breaks
  // need the real-time OS support, which the fixture's core does not offer).
  std::string direct(const std::string& text) {
    char line[CMD_LINE_MAX + 1];
    std::snprintf(line, sizeof line, "%s", text.c_str());
    CmdParsed parsed{};
    dbgClearErrors();
    core.lines.clear();
    const int id = cmdParseLine(line, &parsed);
    int r = -1;
    for (uint32_t i = 0; id > 0 && i < cmdTables()->handlerCount; ++i)
      if (cmdTables()->handlers[i].id == id) r = cmdTables()->handlers[i].handler(&parsed);
    cmdFreeParsed(&parsed);
    if (r == 0) return core.take();
    return "error " + std::to_string(dbgGetErrorCount() ? dbgGetErrorCode(0) : r);
  }
  void emulator(uint32_t monitor = 0, uint32_t stub = 0, uint32_t extra = 0) {
    fake.debugType = 0;
    fake.monitorId = monitor;
    fake.stubMcu = stub;
    fake.extraEvent = extra;
    fake.hardMax = 4;
    core.kind = CMD_KIND_EMULATOR;
    g_env = UeEnvRecord{};
    g_env.option = extra ? uint32_t(UE_OPT_EXTRA_EVENT) : 0u;
    ueSetupCapabilities(&g_env);
    dbgClearErrors();
    ubResetBreaks();
  }
};

TEST_F(BreakTest, SimulatorCodeBreaks) {
  const struct {
    const char* line;
    const char* want;
  } errors[] = {
      {"SET BREAK 1000, 0", "error 6"},         {"SET BREAK 1000, 65536", "error 6"},
      {"SET BREAK /HARD 1000", "error 2"},      {"SET BREAK /BREAKCONDITION 1000", "error 287"},
      {"SET BREAK /COUNT 1000", "error 287"},   {"SET BREAK", "error 5"},
      {"CANCEL BREAK /ALL 3", "error 3"},       {"SHOW BREAK /COUNT", "error 287"},
      {"SET DATABREAK /WORD 1000", "error 2"},  {"SET DATABREAK", "error 5"},
      {"SHOW BREAKCONDITION", "error 287"},
  };
  for (const auto& e : errors) EXPECT_EQ(run(e.line), e.want) << e.line;
  EXPECT_EQ(out("SHOW BREAK"), "Not found\n");
  EXPECT_EQ(run("SET BREAK 1000"), "");
  EXPECT_EQ(run("SET BREAK 1010, 65535"), "");
  EXPECT_EQ(run("DISABLE BREAK 2"), "");
  EXPECT_EQ(out("SHOW BREAK"),
            "no.   en/dis  address  pass-count   symbol\n"
            "    1 enable  00001000     1(    0) \n"
            "    2 disable 00001010 65535(    0) \n");
  EXPECT_EQ(out("SHOW BREAK 2, 7"),
            "no.   en/dis  address  pass-count   symbol\n"
            "    2 disable 00001010 65535(    0) \n");
  EXPECT_EQ(out("SHOW BREAK 7"), "Not found\n");
  EXPECT_EQ(out("CANCEL BREAK 7"), "Not found\n");
  EXPECT_EQ(out("ENABLE BREAK /ALL"), "");
  EXPECT_EQ(out("CANCEL BREAK 1"), "");
  EXPECT_EQ(ubCountBreaks(), 1);
  EXPECT_EQ(out("CANCEL BREAK /ALL"), "");
  EXPECT_EQ(ubCountBreaks(), 0);
  EXPECT_EQ(out("CANCEL BREAK /ALL"), "Not found\n");
}

TEST_F(BreakTest, LongListingsAskForACancelAfter32Lines) {
  std::string numbers;
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(run("SET BREAK " + std::to_string(0x1000 + 2 * i)), "");
    numbers += (i ? ", " : "") + std::to_string(i + 1);
  }
  core.cancelAfter = 0;
  core.lines.clear();
  EXPECT_EQ(run("SHOW BREAK " + numbers), "-2");
  EXPECT_EQ(core.lines.size(), 33u);  // the header and 32 breaks
  EXPECT_EQ(core.abortChecks, 1);
  core.abortChecks = 0;
  core.lines.clear();
  EXPECT_EQ(run("SHOW BREAK"), "-2");
  EXPECT_EQ(core.lines.size(), 33u);
}

TEST_F(BreakTest, SimulatorDataBreaks) {
  EXPECT_EQ(run("SET DATABREAK /READ 2000, 3"), "");
  EXPECT_EQ(run("SET DATABREAK 2010"), "");
  EXPECT_EQ(run("SET DATABREAK 2020, 0"), "error 6");
  UbBreakRecord r{};
  ASSERT_EQ(ubFindDataBreak(1, &r), 0);
  EXPECT_EQ(r.access, 1u);
  EXPECT_EQ(r.hitCount[0], 3u);
  EXPECT_EQ(r.dataSize, -1);
  EXPECT_EQ(out("SHOW DATABREAK"),
            "no.   en/dis  address  read/write pass-count   symbol\n"
            "    1 enable  00002000 read only      3(    0) \n"
            "    2 enable  00002010 read/write     1(    0) \n");
  EXPECT_EQ(run("SHOW DATABREAK /ALL 1"), "error 3");
  EXPECT_EQ(out("DISABLE DATABREAK 2"), "");
  EXPECT_EQ(out("CANCEL DATABREAK 9"), "Not found\n");
  EXPECT_EQ(out("CANCEL DATABREAK /ALL"), "");
  EXPECT_EQ(out("SHOW DATABREAK"), "Not found\n");
}

TEST_F(BreakTest, EmulatorKindsAndTheBreakCondition) {
  emulator(0, 1);
  EXPECT_EQ(run("SET BREAKCONDITION /REGISTERINDIRECT /NE /HALFWORD R3, -4, 12"), "");
  EXPECT_EQ(run("SET BREAKCONDITION 2000, 1"), "error 295");
  EXPECT_EQ(out("SHOW BREAKCONDITION"), "cond size reg offset data\n ne  half R3 -4      00000012\n");
  EXPECT_EQ(run("SET BREAK /BREAKCONDITION /SOFT 1000"), "error 299");
  EXPECT_EQ(run("SET BREAK /BREAKCONDITION /HARD 1000"), "");
  EXPECT_EQ(run("SET BREAK /SOFT 1010"), "");
  EXPECT_EQ(run("SHOW BREAK /COUNT"), "error 299");
  EXPECT_EQ(out("SHOW BREAK"),
            "no.   en/dis  address  kind cond symbol\n"
            "    1 enable  00001000 hard   *  \n"
            "    2 enable  00001010 soft      \n");
  ubResetBreaks();
  ubResetConditions();
  EXPECT_EQ(run("SET BREAKCONDITION /WORD 2000, 5"), "");
  EXPECT_EQ(out("SHOW BREAKCONDITION"), "cond size address  data\n eq  word 00002000 00000005\n");
}

TEST_F(BreakTest, CountBreaksOfTheExtendedEventFunction) {
  emulator(356, 0, 1);
  installCodeEvents();
  EXPECT_EQ(run("SET BREAK /COUNT 1001, 256"), "error 6");
  EXPECT_EQ(run("SET BREAK /COUNT 1001, 3"), "");
  EXPECT_EQ(run("SET BREAK /COUNT 1000, 5"), "");  // the same address: the same event
  EXPECT_EQ(run("SET BREAK /COUNT 2000"), "");
  EXPECT_EQ(run("SET BREAK 3000"), "");
  const std::string all = out("SHOW BREAK");
  EXPECT_NE(all.find("no.   en/dis  address  kind cond symbol\n    1 enable  00003000 hard"), std::string::npos) << all;
  EXPECT_NE(all.find("pass-count\nno.   en/dis  address  add-mask kind pass-count   cond symbol\n"), std::string::npos)
      << all;
  EXPECT_NE(all.find(" 00001000 FFFFFFFF hard     5(    0) "), std::string::npos) << all;
  EXPECT_NE(all.find("data-watch\nNot found\n"), std::string::npos) << all;
  const std::string listed = out("SHOW BREAK /COUNT 1, 2, 3, 4");
  EXPECT_EQ(listed.rfind("pass-count\n", 0), 0u) << listed;
  EXPECT_LE(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
  EXPECT_EQ(out("CANCEL BREAK /COUNT /ALL"), "");
  EXPECT_EQ(out("SHOW BREAK /COUNT"), "pass-count\nNot found\n");
}

// Data-watch breaks of the extended event unit: a code and a data event in
// one slot per break, shown, disabled, cancelled and replaced by slot.
TEST_F(BreakTest, DataWatchBreaksOfTheExtendedEventFunction) {
  emulator(356, 0, 1);
  installExtEvents();
  EXPECT_EQ(run("SET BREAK /DATAWATCH /BYTE /WRITE 1000, 2000, d=5"), "");
  EXPECT_EQ(run("SET BREAK /DATAWATCH 1010, 2004, !d=7"), "");
  ASSERT_EQ(g_extCode.count(1) + g_extData.count(1) + g_extCode.count(2) + g_extData.count(2), 4u);
  EXPECT_EQ(g_extCode[1][5], 0x1000u);
  EXPECT_EQ(g_extData[1][5], 0x2000u);
  EXPECT_EQ(g_extData[1][21], 2u);  // write
  EXPECT_EQ(g_extData[1][22], 0u);  // byte
  const std::string header =
      "data-watch\nno.   en/dis  address  data-addr  d-add-mask  data      mask      size      access     symbol\n";
  EXPECT_EQ(out("SHOW BREAK /DATAWATCH"),
            header + "    1 enable  00001000 00002000   FFFFFFFF    00000005  FFFFFFFF  byte      write      \n"
                     "    2 enable  00001010 00002004   FFFFFFFF   !00000007  FFFFFFFF  --------  read/write \n");
  EXPECT_EQ(out("DISABLE BREAK /DATAWATCH 1"), "");
  EXPECT_EQ(g_extData[1][2], 0u);
  EXPECT_EQ(out("SHOW BREAK /DATAWATCH 1, 9"),
            header + "    1 disable 00001000 00002000   FFFFFFFF    00000005  FFFFFFFF  byte      write      \n");
  EXPECT_EQ(out("CANCEL BREAK /DATAWATCH 2"), "");
  EXPECT_EQ(g_extCode.count(2), 0u);
  EXPECT_EQ(out("CANCEL BREAK /DATAWATCH 3"), "Not found\n");
  // The same code address: the break is replaced, in the first free slot.
  EXPECT_EQ(run("SET BREAK /DATAWATCH /READ /WORD 1000, 2008, d=1"), "");
  EXPECT_EQ(out("SHOW BREAK /DATAWATCH"),
            header + "    1 enable  00001000 00002008   FFFFFFFF    00000001  FFFFFFFF  word      read       \n");
  // Without a value there is no value compare.
  EXPECT_EQ(run("SET BREAK /DATAWATCH /READ 1000, 200C"), "");
  EXPECT_EQ(out("SHOW BREAK /DATAWATCH"),
            header + "    1 enable  00001000 0000200C   FFFFFFFF    --------  --------  --------  read       \n");
  for (const char* line : {"SET BREAK /DATAWATCH 1100, 2000, d=0", "SET BREAK /DATAWATCH 1200, 2000, d=0",
                           "SET BREAK /DATAWATCH 1300, 2000, d=0"})
    EXPECT_EQ(run(line), "") << line;
  EXPECT_EQ(run("SET BREAK /DATAWATCH 1400, 2000, d=0"), "error 295");
  EXPECT_EQ(out("CANCEL BREAK /ALL"), "");
  EXPECT_TRUE(g_extCode.empty() && g_extData.empty());
  EXPECT_EQ(out("SHOW BREAK /DATAWATCH"), "data-watch\nNot found\n");
}

TEST_F(BreakTest, MonitorDebugger) {
  fake.debugType = 2;
  EXPECT_EQ(run("SET BREAK /HARD 1000"), "error 2");
  EXPECT_EQ(run("SET DATABREAK 2000"), "error 287");
  EXPECT_EQ(run("SET BREAK 1000, 9"), "");
  EXPECT_EQ(out("SHOW BREAK"), "no.   en/dis  address  symbol\n    1 enable  00001000 \n");
}

TEST_F(BreakTest, KernelBreaks) {
  EXPECT_EQ(run("SHOW SBREAK"), "error 287");  // no real-time OS support
  EXPECT_EQ(direct("SHOW SBREAK"), "Not found\n");
  EXPECT_EQ(direct("SHOW XBREAK"), "Not found\n");
  // Nothing given: any call of any task.
  EXPECT_EQ(direct("SET SBREAK"), "");
  EXPECT_EQ(direct("SHOW SBREAK"), "system call : ALL , task ID: ALL\n");
  EXPECT_EQ(direct("SET SBREAK 1A"), "");
  EXPECT_EQ(direct("SHOW SBREAK"), "system call : <0x001a> , task ID: ALL\n");
  EXPECT_EQ(direct("SET SBREAK 1A, t=3"), "");
  EXPECT_EQ(direct("SHOW SBREAK"), "system call : <0x001a> , task ID: 0003\n");
  // Names and codes go through the system-call table both ways.
  struct {
    const char* set;
    const char* shown;
  } const calls[] = {
      {"SET SBREAK sta_tsk, t=3", "system call : STA_TSK , task ID: 0003\n"},
      {"SET SBREAK Pget_Blf, t=1", "system call : PGET_BLF , task ID: 0001\n"},
      {"SET SBREAK FF99, t=12", "system call : PGET_BLF , task ID: 0012\n"},
      {"SET SBREAK , t=7", "system call : ALL , task ID: 0007\n"},
  };
  for (const auto& c : calls) {
    EXPECT_EQ(direct(c.set), "") << c.set;
    EXPECT_EQ(direct("SHOW SBREAK"), c.shown) << c.set;
  }
  EXPECT_EQ(direct("SET SBREAK 1A, t=0"), "error 6");
  EXPECT_EQ(direct("SET SBREAK no_such_call, t=1"), "error 6");
  EXPECT_EQ(direct("CANCEL SBREAK"), "");
  EXPECT_EQ(direct("SHOW SBREAK"), "Not found\n");
  EXPECT_EQ(direct("SET XBREAK st=2, dt=5"), "");
  EXPECT_EQ(direct("SHOW XBREAK"), "source task ID : 0002 , destination task ID : 0005\n");
  EXPECT_EQ(direct("SET XBREAK st=7"), "");
  EXPECT_EQ(direct("SHOW XBREAK"), "source task ID : 0007 , destination task ID : ALL\n");
  EXPECT_EQ(direct("SET XBREAK dt=4"), "");
  EXPECT_EQ(direct("SHOW XBREAK"), "source task ID : ALL , destination task ID : 0004\n");
  EXPECT_EQ(direct("SET XBREAK st=0, dt=4"), "error 6");
  EXPECT_EQ(direct("CANCEL XBREAK"), "");
  EXPECT_EQ(direct("SHOW XBREAK"), "Not found\n");
  EXPECT_EQ(direct("CANCEL XBREAK"), "");
}

}  // namespace
