// MAP, VERIFYMODE, WATCHDOG, RUNMODE, MODE and EXTERNALMEMORY over the fake
// back-end; ports, interrupts and watches over a core with a port table of
// its own; the vector commands.
#include <algorithm>
#include <map>

#include "base/pqdi_table.h"
#include "handler_fixture.h"

namespace {

// A core that keeps ports, interrupts and watches in memory.
class PortCore : public HandlerCore {
 public:
  // Index 0 holds the input ports and index 1 the output ports.
  std::vector<CmdPortSetting> ports[2];
  // Keyed by the number counted from the first interrupt: with first at 16, interrupt 17 is kept
  // under 1.
  std::map<int32_t, std::pair<uint32_t, uint32_t>> interrupts;
  std::vector<std::string> watches;
  uint32_t first = 16;

  int portAdd(int output, const CmdPortSetting* s) override {
    ports[output].push_back(*s);
    return 0;
  }
  int portCount(int output) override { return int(ports[output].size()); }
  // Failure marks the end of the list. Only the upper bound is tested, so n must not be negative.
  int portRead(int output, int n, CmdPortSetting* out) override {
    if (n >= int(ports[output].size())) return -1;
    *out = ports[output][size_t(n)];
    return 0;
  }
  // Later ports move down by one after the erase, so a caller deleting several must allow for the
  // shift. The index is not checked here and must be below the count.
  int portDelete(int output, int n) override {
    ports[output].erase(ports[output].begin() + n);
    return 0;
  }
  // Takes numbers 0 to 7, which are 16 to 23 as typed. SET INTERRUPT 40 arrives as 24 and gives
  // 769.
  int interruptSet(int32_t n, uint32_t kind, uint32_t cycle) override {
    if (n < 0 || n >= 8) return dbgSetError(769);
    interrupts[n] = {kind, cycle};
    return 0;
  }
  // An interrupt that was not set reads as kind 0 and cycle 0 with success; an error means the
  // number itself is out of range.
  int interruptRead(int32_t n, uint32_t* kind, uint32_t* cycle) override {
    if (n < 0 || n >= 8) return dbgSetError(769);
    auto it = interrupts.find(n);
    *kind = it == interrupts.end() ? 0 : it->second.first;
    *cycle = it == interrupts.end() ? 0 : it->second.second;
    return 0;
  }
  // Succeeds even when nothing was set, so the "Not found" answer has to come from the command
  // that calls it.
  int interruptCancel(int32_t n) override {
    interrupts.erase(n);
    return 0;
  }
  uint32_t firstInterrupt() override { return first; }
  void vectorFactorText(uint32_t n, char* out, size_t size) override {
    std::snprintf(out, size, n == 255 ? "reset" : "System reserved");
  }
  // Records the call as one text line, so a test can compare all values the command passed,
  // including the -1 of options left out.
  int setWatch(const char* e, int window, int language, int size, int radix, int monitoring, int a, int b) override {
    char line[256];
    std::snprintf(line, sizeof line, "%s w%d l%d s%d r%d m%d %d %d", e, window, language, size, radix, monitoring, a, b);
    watches.push_back(line);
    return 0;
  }
  // A null expression stands for all watches of the window and is recorded as an asterisk.
  int cancelWatch(const char* e, int window) override {
    watches.push_back(std::string("cancel ") + (e ? e : "*") + " w" + std::to_string(window));
    return 0;
  }
};

class EnvTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    // Comes after the base set-up, so that the core with the port table is the one in use when the
    // test body starts.
    cmdSetCore(&ports);
  }
  // Runs a command that must succeed and returns just its own output, since earlier lines are
  // dropped first.
  std::vector<std::string> lines(const std::string& line) {
    ports.lines.clear();
    EXPECT_EQ(run(line), "") << line;
    return ports.lines;
  }
  // Turns the outcome into text: empty for success, "-2" for that return value, otherwise the
  // first error code. Codes from 0x1000 up do not count as failure when the command returned 0,
  // but a lower code does. Clearing first keeps an earlier command's error out of the result.
  std::string run(const std::string& line) {
    dbgClearErrors();
    const int r = ports.runLine(line.c_str());
    if (r == -2) return "-2";
    if (r == 0 && (dbgGetErrorCount() == 0 || dbgGetErrorCode(0) >= 0x1000)) return "";
    return "error " + std::to_string(dbgGetErrorCode(0));
  }
  PortCore ports;
};

TEST_F(EnvTest, SimulatorMap) {
  EXPECT_EQ(run("SET MAP /READ /WRITE 1000..1FFF"), "");
  EXPECT_EQ(run("SET MAP 2000..2FFF"), "");
  // The last number is the access mask: READ and WRITE give 3, and with no qualifier all three
  // kinds are granted, 7, shown as code read write.
  EXPECT_EQ(fake.Calls("PqdiMapSet"),
            (std::vector<std::string>{"PqdiMapSet 00001000..00001FFF 3", "PqdiMapSet 00002000..00002FFF 7"}));
  const std::vector<std::string> l = lines("SHOW MAP");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "      address         attribute");
  EXPECT_EQ(l[2], "00001000 .. 00001FFF  read write");
  EXPECT_EQ(l[3], "00002000 .. 00002FFF  code read write");
  EXPECT_EQ(run("CANCEL MAP 1000..1FFF"), "");
  EXPECT_EQ(run("CANCEL MAP /ALL"), "");
  // The first number tells the two forms apart: 0 clears the given range, 1 clears everything and
  // the range is passed as zeros.
  EXPECT_EQ(fake.Calls("PqdiMapClear"),
            (std::vector<std::string>{"PqdiMapClear 0 00001000..00001FFF", "PqdiMapClear 1 00000000..00000000"}));
  // /READ with /INACCESSIBLE gives 2 while /INACCESSIBLE alone gives 287, so the clash of
  // qualifiers is found before the question whether the simulator has the command.
  const struct {
    const char* line;
    const char* result;
  } cases[] = {
      {"SET MAP /INACCESSIBLE 1000..1FFF", "error 287"},
      {"SET MAP /READ /INACCESSIBLE 1000..1FFF", "error 2"},
      {"SHOW MAP /INACCESSIBLE", "error 287"},
      {"ENABLE MAP /INACCESSIBLE 1", "error 287"},
      {"SHOW MODE", "error 287"},
      {"SET MODE /NORMAL", "error 287"},
      {"SHOW WATCHDOG", "error 287"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
}

TEST_F(EnvTest, EmulatorInaccessibleAreas) {
  ports.kind = CMD_KIND_EMULATOR;
  EXPECT_EQ(run("SHOW MAP"), "error 287");
  EXPECT_EQ(lines("SHOW MAP /INACCESSIBLE"), std::vector<std::string>{"Not found"});
  // The emulator is the reverse of the simulator: plain MAP commands are refused and /INACCESSIBLE
  // ones work.
  EXPECT_EQ(run("SET MAP 1000..1FFF"), "error 287");
  EXPECT_EQ(run("SET MAP /INACCESSIBLE /READ 1000..1FFF"), "error 2");
  // /ALL takes no range: the syntax refuses it.
  EXPECT_EQ(run("CANCEL MAP /ALL /INACCESSIBLE 1000..1FFF"), "error 3");
  EXPECT_EQ(run("SET MAP /INACCESSIBLE 1000..1FFF"), "");
  EXPECT_EQ(run("SET MAP /INACCESSIBLE 3000..30FF"), "");
  // Enabling and disabling go by the number SHOW MAP prints, counted from 1. Only two areas exist,
  // so number 3 below is not found, which is a message and not an error.
  EXPECT_EQ(run("DISABLE MAP /INACCESSIBLE 2"), "");
  EXPECT_EQ(lines("ENABLE MAP /INACCESSIBLE 3"), std::vector<std::string>{"Not found"});
  EXPECT_EQ(lines("SHOW MAP /INACCESSIBLE"),
            (std::vector<std::string>{"no.   en/dis        address", "    1 enable  00001000 .. 00001FFF",
                                      "    2 disable 00003000 .. 000030FF"}));
  EXPECT_EQ(run("CANCEL MAP /INACCESSIBLE 1000..1FFF"), "");
  EXPECT_EQ(fake.inaccessible.size(), 1u);
  EXPECT_EQ(run("CANCEL MAP /ALL /INACCESSIBLE"), "");
  EXPECT_TRUE(fake.inaccessible.empty());
}

// Emulator entries the fake lacks, kept by the test that puts them in.
struct EmulatorEntries {
  // Nonzero reports the extended chip information, which opens areas 6 and 7.
  int kzex = 0;
  // The words as the command passes them: the area first, then one that is 0 in both checks, then
  // 1 for RAM or 0 for ROM, then 1 for enabled. ROM in area 5 is {5, 0, 0, 1}.
  uint32_t eml[4] = {};
  uint32_t runMode = 0;
  int timerClears = 0;
} g_emu;

TEST_F(EnvTest, EmulationMemoryAndRunMode) {
  ports.kind = CMD_KIND_EMULATOR;
  fake.debugType = 0;
  EXPECT_EQ(run("SHOW EXTERNALMEMORY"), "error 299");
  fake.emlMem = 1;
  // The record is global because the entries below are plain function pointers and their lambdas
  // cannot capture. It outlives the test, so it is reset before use.
  g_emu = EmulatorEntries{};
  // Starts from the entries already installed, so those not replaced below keep going to the fake.
  PqdiEntries t = engPqdi();
  t.PqdiKZEnvGetKZexInfo = [] { return g_emu.kzex; };
  t.PqdiKZEnvSetEmlMemory = [](const uint32_t* w) {
    std::copy(w, w + 4, g_emu.eml);
    return 0;
  };
  // Reports internal trace but no external trace. That is why /EXTERNALTRACE is refused with 2
  // further down while /INTERNALTRACE is accepted.
  t.PqdiKZEnvReadTraceInfoMCU = [](uint32_t* internal, uint32_t* external) {
    *internal = 1;
    *external = 0;
    return 0;
  };
  t.PqdiKZEnvReadRunMode = [](uint32_t* m) {
    *m = g_emu.runMode;
    return 0;
  };
  t.PqdiKZEnvSetRunMode = [](uint32_t m) {
    g_emu.runMode = m;
    return 0;
  };
  // The comma operator counts the call and then yields 0 for success.
  t.PqdiEnvClearTimer = [] { return ++g_emu.timerClears, 0; };
  engSetPqdi(&t);
  // Areas 6 and 7 only with the extended chip information.
  EXPECT_EQ(run("SET EXTERNALMEMORY /RAM 6"), "error 6");
  EXPECT_EQ(run("SET EXTERNALMEMORY"), "error 5");
  EXPECT_EQ(run("SET EXTERNALMEMORY /ROM 5"), "");
  EXPECT_EQ(std::vector<uint32_t>(g_emu.eml, g_emu.eml + 4), (std::vector<uint32_t>{5, 0, 0, 1}));
  g_emu.kzex = 1;
  EXPECT_EQ(run("SET EXTERNALMEMORY /RAM 6"), "");
  EXPECT_EQ(lines("SHOW EXTERNALMEMORY"),
            (std::vector<std::string>{"external emulation memory : enable", "chip select area          : 6",
                                      "write attribute           : RAM"}));
  EXPECT_EQ(run("DISABLE EXTERNALMEMORY"), "");
  // Disabling keeps the area and the RAM attribute and changes just the last word.
  EXPECT_EQ(std::vector<uint32_t>(g_emu.eml, g_emu.eml + 4), (std::vector<uint32_t>{6, 0, 1, 0}));
  EXPECT_EQ(lines("SHOW EXTERNALMEMORY"), std::vector<std::string>{"external emulation memory : disable"});
  // The cycle timer is cleared only when the run mode changes.
  EXPECT_EQ(run("SET RUNMODE /TRACE"), "");
  // runMode starts at 0 and /TRACE does not count as a change, so 0 is the trace mode. The next
  // two different modes bring the count to 1 and 2.
  EXPECT_EQ(g_emu.timerClears, 0);
  EXPECT_EQ(run("SET RUNMODE /REALTIME"), "");
  EXPECT_EQ(g_emu.timerClears, 1);
  EXPECT_EQ(lines("SHOW RUNMODE"), std::vector<std::string>{"run mode : realtime"});
  EXPECT_EQ(run("SET RUNMODE /EXTERNALTRACE"), "error 2");
  EXPECT_EQ(run("SET RUNMODE /INTERNALTRACE"), "");
  EXPECT_EQ(lines("SHOW RUNMODE"), std::vector<std::string>{"run mode : internal trace"});
  EXPECT_EQ(g_emu.timerClears, 2);
  // Neither the extended event function nor a choice of debug functions.
  EXPECT_EQ(run("SHOW MODE"), "error 287");
  EXPECT_EQ(run("SET MODE /PERFORMANCE"), "error 299");
  // t is local to this test, so the fake's own entries are put back before it goes out of scope.
  fake.Install();
}

TEST_F(EnvTest, VerifyAndWatchdog) {
  ports.kind = CMD_KIND_EMULATOR;
  // The watchdog commands depend on the chip: the same SHOW that fails with 1 here works once the
  // chip is set to 100.
  EXPECT_EQ(run("SHOW WATCHDOG"), "error 1");
  EXPECT_EQ(run("ENABLE VERIFYMODE"), "");
  EXPECT_EQ(fake.Calls("PqdiEnvSetVerify").size(), 1u);
  const std::vector<std::string> l = lines("SHOW VERIFYMODE");
  ASSERT_EQ(l.size(), 1u);
  // Only the label is compared, so the check does not depend on which state follows it.
  EXPECT_EQ(l[0].substr(0, 14), "verify mode : ");
  fake.chip = 100;
  EXPECT_EQ(run("DISABLE WATCHDOG"), "");
  EXPECT_EQ(lines("SHOW WATCHDOG")[0].substr(0, 11), "watchdog : ");
}

TEST_F(EnvTest, Ports) {
  EXPECT_EQ(lines("SHOW OUTPORT"), std::vector<std::string>{"Not found"});
  // /ASCII decides the size shown although /WORD is given too, and the terminal name comes back in
  // capitals. In the listings /HALFWORD appears as word, /WORD as long, and no size qualifier as
  // byte.
  EXPECT_EQ(run("SET OUTPORT /ASCII /WORD 1000, 0, $terminal"), "");
  EXPECT_EQ(run("SET OUTPORT /HALFWORD 1004, FF, out.dat"), "");
  EXPECT_EQ(lines("SHOW OUTPORT"),
            (std::vector<std::string>{" address bitpattern size  output", "00001000   00000000 ascii $TERMINAL",
                                      "00001004   000000FF word  " + (dir / "out.dat").string()}));
  // A cycle of 0 is out of range. The terminal port below takes no cycle, and its column is filled
  // with dashes.
  EXPECT_EQ(run("SET INPORT 2000, FF, in.dat, 0"), "error 6");
  EXPECT_EQ(run("SET INPORT /WORD 2000, FF, in.dat, 100"), "");
  EXPECT_EQ(run("SET INPORT 2004, 1, $TERMINAL"), "");
  EXPECT_EQ(lines("SHOW INPORT"),
            (std::vector<std::string>{" address bitpattern size       cycle input",
                                      "00002000   000000FF long         100 " + (dir / "in.dat").string(),
                                      "00002004   00000001 byte  ---------- $TERMINAL"}));
  EXPECT_EQ(run("CANCEL INPORT /ALL 1000"), "error 3");
  EXPECT_EQ(lines("CANCEL INPORT 3000"), std::vector<std::string>{"Not found"});
  EXPECT_EQ(run("CANCEL INPORT 2004"), "");
  ASSERT_EQ(ports.ports[0].size(), 1u);
  // Cancelling goes by address, so the port at 2000 must be the one left.
  EXPECT_EQ(ports.ports[0][0].address.offset, 0x2000u);
  EXPECT_EQ(run("CANCEL OUTPORT /ALL"), "");
  EXPECT_TRUE(ports.ports[1].empty());
}

TEST_F(EnvTest, Interrupts) {
  EXPECT_EQ(lines("SHOW INTERRUPT"), std::vector<std::string>{"Not found"});
  EXPECT_EQ(run("SET INTERRUPT 17, 100"), "");
  EXPECT_EQ(run("SET INTERRUPT /INTERVAL 19, 2000"), "");
  EXPECT_EQ(run("SET INTERRUPT 40, 1"), "error 769");
  EXPECT_EQ(lines("SHOW INTERRUPT"), (std::vector<std::string>{"no  kind     cycle", "17  shot            100 ",
                                                                "19  interval       2000 "}));
  EXPECT_EQ(run("CANCEL INTERRUPT /ALL 17"), "error 3");
  EXPECT_EQ(run("CANCEL INTERRUPT 17"), "");
  EXPECT_EQ(ports.interrupts.count(1), 0u);
  // 18 is a valid number with nothing set, which gives a message; 40 above is outside the range
  // and gives an error.
  EXPECT_EQ(lines("CANCEL INTERRUPT 18"), std::vector<std::string>{"Not found"});
  EXPECT_EQ(run("CANCEL INTERRUPT /ALL"), "");
  EXPECT_TRUE(ports.interrupts.empty());
}

TEST_F(EnvTest, Vectors) {
  fake.Map(0xF0000, 0xFFFFF);
  // This places the vector table at 0xFFC00, inside the range mapped above. The value is written
  // straight into the fake, so the registers are refreshed before a command uses them.
  fake.reg[16] = 0x000FFC00;
  urRefreshRegisters();
  EXPECT_EQ(run("SET VECTOR 255, 1234"), "");
  EXPECT_EQ(run("SET VECTOR 256, 0"), "error 6");
  std::vector<std::string> l = lines("SHOW VECTOR 250");
  // One heading and vectors 250 to 255 make seven lines; the listing stops at the last vector.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], " VectorNo.    address  Symbol                           Factor");
  EXPECT_EQ(l[1], "  250         00000000 " + std::string(33, ' ') + "System reserved");
  EXPECT_EQ(l[6], "  255         00001234 " + std::string(33, ' ') + "reset");
  // A bare SHOW VECTOR goes on at 0 after the last vector.
  l = lines("SHOW VECTOR");
  ASSERT_EQ(l.size(), 257u);
  EXPECT_EQ(l[1].substr(0, 7), "    0  ");
  // A single start number lists eight vectors, here 10 to 17, below the heading.
  EXPECT_EQ(lines("SHOW VECTOR 10").size(), 9u);
  EXPECT_EQ(run("SHOW VECTOR 20..10"), "error 6");
  EXPECT_EQ(run("SHOW VECTOR 256"), "error 6");
  EXPECT_EQ(run("COPY VECTOR /ALL 3"), "error 4");
  // Copies from the table at TBR: one vector, the three of /MINIMUM, all.
  EXPECT_EQ(run("SET VECTOR 0, 5678"), "");
  EXPECT_EQ(run("SET VECTOR 9, 9999"), "");
  EXPECT_EQ(run("COPY VECTOR 255, 1000"), "");
  // The table runs downwards: vector n lies at base + 0x3FC - 4 * n. Vector 255 is therefore at
  // the base itself and vector 0 at base + 0x3FC, with the high byte first.
  EXPECT_EQ(fake.Peek(0x1000, 4), (std::vector<uint8_t>{0, 0, 0x12, 0x34}));
  EXPECT_EQ(run("COPY VECTOR /MINIMUM, 2000"), "");
  // Vector 9 lands at 0x2000 + 0x3FC - 36 = 0x23D8.
  EXPECT_EQ(fake.Peek(0x2000 + 0x3FC - 4 * 9, 4), (std::vector<uint8_t>{0, 0, 0x99, 0x99}));
  // Vector 0 holds 5678 in the source table, so zeros here show that /MINIMUM left it out. The
  // /ALL copy below does bring it across.
  EXPECT_EQ(fake.Peek(0x23FC, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(run("COPY VECTOR /ALL, 3000"), "");
  EXPECT_EQ(fake.Peek(0x33FC, 4), (std::vector<uint8_t>{0, 0, 0x56, 0x78}));
  EXPECT_EQ(run("COPY VECTOR 3, FFFFFFFF"), "error 6");
}

TEST_F(EnvTest, Watches) {
  EXPECT_EQ(run("SET WATCH /DECIMAL x"), "");
  EXPECT_EQ(run("SET WATCH /BYTE /C y, 3, 9, 4"), "");
  EXPECT_EQ(run("SET WATCH x, 5"), "error 6");
  // The two trailing numbers go together: one without the other is an error, and leaving out both
  // passes -1 for each.
  EXPECT_EQ(run("SET WATCH x, 2, 1"), "error 4");
  EXPECT_EQ(run("CANCEL WATCH x, 2"), "");
  EXPECT_EQ(run("CANCEL WATCH /ALL 3"), "");
  EXPECT_EQ(run("CANCEL WATCH x, 0"), "error 6");
  // Four entries for the four accepted commands, so the refused ones did not reach the core. With
  // no window given x goes to window 1, and the 9 given for y arrives as 4.
  EXPECT_EQ(ports.watches, (std::vector<std::string>{"x w1 l-1 s-1 r10 m1 -1 -1", "y w3 l1 s4 r-1 m1 4 4",
                                                      "cancel x w2", "cancel * w3"}));
}

}  // namespace
