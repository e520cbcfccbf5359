// The simulated ports, interrupts and timers over the engine's fake
// back-end: data files read and written as the program accesses the ports,
// the slot limit, periodic input, interrupt selection and the timers.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/numbers.h"
#include "core_fixture.h"
#include "fake_backend.h"
#include "kzdbg/console_input.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/port_table.h"
#include "kzdbg/value_field.h"

namespace fs = std::filesystem;

namespace {

class PortTableTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fake.Map(0, 0xFFFF);
    dir = fs::temp_directory_path() / ("kz_ports_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ports.PortTableOpen(8);
  }
  void TearDown() override {
    ports.PortTableClose();
    fs::remove_all(dir);
    CoreTest::TearDown();
  }
  std::string File(const std::string& name, const std::string& content) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static IoPortSlot Port(uint32_t address, uint32_t sizeCode, const std::string& file = "", uint32_t text = 1) {
    IoPortSlot r{};
    r.address = TargetAddress{address, 0, 0};
    r.sizeCode = sizeCode;
    r.text = text;
    r.dataFile = file.empty() ? 0 : 1;
    std::snprintf(r.name, sizeof r.name, "%s", file.c_str());
    return r;
  }
  uint32_t Byte(uint32_t address) { return fake.Peek(address, 1)[0]; }
  std::vector<uint16_t> Errors() {
    std::vector<uint16_t> out;
    for (int i = 0; i < dbgGetErrorCount(); ++i) out.push_back(dbgGetErrorCode(i));
    return out;
  }

  kzfake::FakeBackend fake;
  CPortTable ports;
  fs::path dir;
};

TEST_F(PortTableTest, TextInputWrapsAroundAtTheEndOfItsFile) {
  ASSERT_EQ(ports.PortSetInput(Port(0x100, 0, File("in.txt", "1,2,3\n"))), 0);
  std::vector<uint32_t> got;
  const TargetAddress at{0x100, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ports.PortAccess(&at, 1, 0, 0), 0);
    got.push_back(Byte(0x100));
  }
  EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3, 1}));
  // A read of another size or address finds no port and writes nothing.
  fake.Poke(0x100, {0xEE});
  EXPECT_EQ(ports.PortAccess(&at, 1, 2, 0), 0);
  EXPECT_EQ(Byte(0x100), 0xEEu);
}

// A file of more than 1 MiB is read as a file stream, a smaller one from
// its copy in memory: both give every value in order, across many stdio
// buffers, and wrap around to their first value.
TEST_F(PortTableTest, LargeAndSmallDataFilesWrapAlike) {
  for (const size_t values : {size_t(5000), size_t(100000)}) {
    SCOPED_TRACE(values);
    std::string text;
    for (size_t i = 0; i < values; ++i) text += "000000000" + std::to_string(i % 10) + (i % 16 == 15 ? "\n" : ",");
    ASSERT_EQ(text.size() > (1u << 20), values > 5000);
    ASSERT_EQ(ports.PortSetInput(Port(0x300, 0, File("big.txt", text))), 0);
    const TargetAddress at{0x300, 0, 0};
    size_t wrong = 0;
    for (size_t i = 0; i < values + 2 && !wrong; ++i) {
      ports.PortAccess(&at, 1, 0, 0);
      if (Byte(0x300) != (i % values) % 10) wrong = i + 1;
    }
    EXPECT_EQ(wrong, 0u) << "value " << wrong - 1 << " read as " << Byte(0x300);
    EXPECT_TRUE(Errors().empty());
    ports.PortClearAll(0);
  }
}

// Plain digits are read without the evaluator: every field reads as the
// value field evaluates it, in each current radix (digits beyond the radix,
// nine digits and expressions go to the evaluator); a field the evaluator
// refuses leaves the port's memory as it was.
TEST_F(PortTableTest, TextValuesReadAsTheEvaluatorGivesThem) {
  const std::vector<std::string> fields = {"0", "10", "0000000005", "99999999", "77777777", "123456789",
                                           "18", "1+1", "H'1F", "D'12"};
  std::string text;
  for (const std::string& f : fields) text += f + ",";
  ASSERT_EQ(ports.PortSetInput(Port(0x400, 2, File("values.txt", text))), 0);
  const int saved = numGetDefaultRadix();
  for (const int radix : {16, 10, 8}) {
    SCOPED_TRACE(radix);
    numSetDefaultRadix(radix);
    for (const std::string& f : fields) {
      auto word = [&] {
        const std::vector<uint8_t> b = fake.Peek(0x400, 4);
        return uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
      };
      CExprValue v;
      v.ExprValueReset(0);
      const uint32_t want = v.ExprValueSetText(f.c_str()) == 0 ? v.ExprValueGetLowWord() : word();
      dbgClearErrors();
      const TargetAddress at{0x400, 0, 0};
      ports.PortAccess(&at, 1, 2, 0);
      dbgClearErrors();
      EXPECT_EQ(word(), want) << f;
    }
  }
  numSetDefaultRadix(saved);
}

TEST_F(PortTableTest, BinaryInputTakesOneByteAndTheMask) {
  IoPortSlot p = Port(0x200, 1, File("in.bin", std::string("\xF3\x05", 2)), 0);
  p.mask = 0x0F;
  ASSERT_EQ(ports.PortSetInput(p), 0);
  const TargetAddress at{0x200, 0, 0};
  ports.PortAccess(&at, 1, 1, 0);
  EXPECT_EQ(fake.Peek(0x200, 2), (std::vector<uint8_t>{0, 3}));
  ports.PortAccess(&at, 1, 1, 0);
  EXPECT_EQ(fake.Peek(0x200, 2), (std::vector<uint8_t>{0, 5}));
}

// A terminal port asks the input terminal for its kind of input: an ASCII
// port takes characters of the pending text, a binary port values of the
// pending queue, each masked; the dialog shows only when none is left, and
// cancelling it cancels the access.
TEST_F(PortTableTest, TerminalPortsTakeTheirKindOfPendingInput) {
  ConsoleInputClear();
  IoPortSlot text = Port(0x300, 0);
  IoPortSlot binary = Port(0x310, 2, "", 0);
  binary.mask = 0x00FFFFFF;
  ASSERT_EQ(ports.PortSetInput(text), 0);
  ASSERT_EQ(ports.PortSetInput(binary), 0);
  const TargetAddress t{0x300, 0, 0}, b{0x310, 0, 0};
  ui.consoleInputs.push_back({true, "hi"});
  ui.consoleValues.push_back({0x12345678, 7});
  ui.consoleInputs.push_back({true, ""});
  EXPECT_EQ(ports.PortAccess(&t, 1, 0, 0), 0);
  EXPECT_EQ(Byte(0x300), uint32_t('h'));
  EXPECT_EQ(ui.log.back(), "console dialog");
  EXPECT_EQ(ports.PortAccess(&b, 1, 2, 0), 0);  // the dialog's values; "hi" left for the next one
  EXPECT_EQ(fake.Peek(0x310, 4), (std::vector<uint8_t>{0, 0x34, 0x56, 0x78}));
  EXPECT_EQ(ui.log.back(), "console dialog binary");
  EXPECT_EQ(ConsolePendingText(), "i");
  EXPECT_EQ(ports.PortAccess(&t, 1, 0, 0), 0);
  EXPECT_EQ(Byte(0x300), uint32_t('i'));
  EXPECT_EQ(ports.PortAccess(&b, 1, 2, 0), 0);
  EXPECT_EQ(fake.Peek(0x310, 4), (std::vector<uint8_t>{0, 0, 0, 7}));
  EXPECT_EQ(ui.consoleDialogs, 2);
  fake.Poke(0x300, {0xEE});
  EXPECT_EQ(ports.PortAccess(&t, 1, 0, 0), 1);  // no dialog answer left: cancelled
  EXPECT_EQ(Byte(0x300), 0xEEu);
  ConsoleSetDisabled(1);
  EXPECT_EQ(ports.PortAccess(&t, 1, 0, 0), 0);  // disabled: no dialog, nothing read
  EXPECT_EQ(ui.consoleDialogs, 3);
  ConsoleSetDisabled(0);
  ConsoleInputClear();
}

TEST_F(PortTableTest, TextOutputGroupsSixteenValuesToALine) {
  const std::string out = (dir / "out.txt").string();
  ASSERT_EQ(ports.PortSetOutput(Port(0x300, 2, out)), 0);
  const TargetAddress at{0x300, 0, 0};
  for (uint8_t i = 0; i < 17; ++i) {
    fake.Poke(0x300, {0, 0, 0, i});
    EXPECT_EQ(ports.PortAccess(&at, 2, 2, 0), 0);
  }
  const std::string text = Read(out);
  const size_t nl = text.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.begin() + long(nl), ','), 15);
  EXPECT_EQ(text.find('\n', nl + 1), std::string::npos);
  EXPECT_EQ(text.find(',', nl), std::string::npos);
  EXPECT_NE(text.substr(nl + 1).find("10"), std::string::npos) << text;
}

TEST_F(PortTableTest, BinaryOutputWritesOneBytePerAccess) {
  const std::string out = (dir / "out.bin").string();
  ASSERT_EQ(ports.PortSetOutput(Port(0x300, 2, out, 0)), 0);
  const TargetAddress at{0x300, 0, 0};
  fake.Poke(0x300, {0x12, 0x34, 0x56, 0x78});
  ports.PortAccess(&at, 2, 2, 0);
  fake.Poke(0x300, {0, 0, 0, 0x9A});
  ports.PortAccess(&at, 2, 2, 0);
  EXPECT_EQ(Read(out), std::string("\x78\x9A"));
}

TEST_F(PortTableTest, TerminalOutputGoesToTheMainWindowAsTextOrBinary) {
  QueuedHostFrame frame;
  SetCoreFrame(&frame);
  IoPortSlot text = Port(0x400, 1);
  IoPortSlot binary = Port(0x402, 0, "", 0);
  ASSERT_EQ(ports.PortSetOutput(text), 0);
  ASSERT_EQ(ports.PortSetOutput(binary), 0);
  fake.Poke(0x400, {0x01, 0x41, 0x7F});
  const TargetAddress a{0x400, 0, 0}, b{0x402, 0, 0};
  ports.PortAccess(&a, 2, 1, 0);
  ports.PortAccess(&b, 2, 0, 0);
  SetCoreFrame(nullptr);
  EXPECT_EQ(frame.seen(), (std::vector<HostMessage>{{kMsgNotice, 4 + 256, 0x141}, {kMsgNotice, 5, 0x7F}}));
  EXPECT_TRUE(frame.pending().empty());  // sent, not posted
}

TEST_F(PortTableTest, SlotsRunOutAfter4096Addresses) {
  for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(ports.PortSetInput(Port(0x1000 + i, 0)), 0) << i;
  EXPECT_EQ(ports.PortSetInput(Port(0x9000, 0)), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{773}));
  dbgClearErrors();
  // An address in use takes its old slot again.
  IoPortSlot again = Port(0x1005, 1);
  EXPECT_EQ(ports.PortSetInput(again), 0);
  EXPECT_EQ(ports.PortCount(0), 4096);
  EXPECT_EQ(ports.Slot(0, 5).sizeCode, 1u);
  IoPortSlot got{};
  EXPECT_EQ(ports.PortGet(0, 5, &got), 0);
  EXPECT_EQ(got.address.offset, 0x1005u);
  EXPECT_EQ(ports.PortGet(0, 4096, &got), -1);
  EXPECT_EQ(ports.PortClearAt(0, TargetAddress{0x1005, 0, 0}), 0);
  EXPECT_EQ(ports.PortCount(0), 4095);
  EXPECT_EQ(ports.PortCount(1), 0);
}

TEST_F(PortTableTest, UnopenableDataFileIsRefused) {
  EXPECT_EQ(ports.PortSetInput(Port(0x100, 0, (dir / "missing.txt").string())), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{515}));
  EXPECT_EQ(ports.PortCount(0), 0);
}

TEST_F(PortTableTest, PeriodicInputFeedsTheTargetEveryInterval) {
  IoPortSlot p = Port(0x500, 0, File("p.txt", "7,8,9"));
  p.interval = 10;
  ASSERT_EQ(ports.PortSetInput(p), 0);
  EXPECT_TRUE(fake.Calls("PqdiEnvSetPortAddr").empty());  // the back-end does not see it
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ports.PortAdvance(4), 0);
  EXPECT_EQ(Byte(0x500), 7u);
  EXPECT_EQ(ports.PortAdvance(15), 0);  // 31 cycles: three values
  EXPECT_EQ(Byte(0x500), 9u);
  EXPECT_EQ(ports.Slot(0, 0).counter, 1u);
}

TEST_F(PortTableTest, InterruptCountersAndTheChoiceOfTheLowestLevel) {
  ports.SetRunMask(0);
  ASSERT_EQ(ports.ExtIntSet(2, 2, 100, 0), 0);
  EXPECT_EQ(ports.ExtIntPoll(), -1);
  ports.PortAdvance(250);
  fake.interruptLevels = {{2, 20}};
  EXPECT_EQ(ports.ExtIntPoll(), 2);
  EXPECT_EQ(fake.Calls("PqdiEnvSetHitInterrupt"), (std::vector<std::string>{"PqdiEnvSetHitInterrupt 2"}));
  EXPECT_EQ(ports.ExtIntTaken(2), 0);
  EXPECT_EQ(ports.Interrupt(2).counter, 50u);
  uint32_t due = 0;
  EXPECT_EQ(ports.ExtIntNextDue(&due), 1);
  EXPECT_EQ(due, 50u);

  // The lowest level wins; on equal levels the lower index stays.
  ASSERT_EQ(ports.ExtIntSet(1, 1, 10, 0), 0);
  ASSERT_EQ(ports.ExtIntSet(4, 1, 10, 0), 0);
  ASSERT_EQ(ports.ExtIntSet(5, 1, 10, 0), 0);
  fake.interruptLevels = {{1, 12}, {2, 20}, {4, 9}, {5, 9}};
  ports.PortAdvance(60);
  EXPECT_EQ(ports.ExtIntPoll(), 4);
  ports.ExtIntTaken(4);
  EXPECT_EQ(ports.Interrupt(4).kind, 0u);
  EXPECT_EQ(ports.ExtIntPoll(), 5);
  // The ILM check and the run mask hold interrupts back.
  fake.ilmPass = 0;
  EXPECT_EQ(ports.ExtIntPoll(), -1);
  fake.ilmPass = 1;
  ports.SetRunMask(1);
  EXPECT_EQ(ports.ExtIntPoll(), -1);
}

// The back-end's view: a periodic port, a periodic interrupt and a timer
// driven a few cycles at a time through host table 6, as after every
// instruction; each falls due exactly when its count is reached.
TEST_F(PortTableTest, TheHostTableEntriesAdvanceAndPollAsTheBackEndCallsThem) {
  IoPortSlot p = Port(0x600, 0, File("q.txt", "4,5,6"));
  p.interval = 30;
  ASSERT_EQ(ports.PortSetInput(p), 0);
  ports.SetRunMask(0);
  ASSERT_EQ(ports.ExtIntSet(3, 2, 50, 0), 0);
  fake.interruptLevels = {{3, 10}};
  ASSERT_EQ(ports.TimerSet(7, 0, 70, 1), 1);
  SetPortTableHooks(&ports);
  const PqdiPortCallbacks* table = FillHostTables()->ports;
  std::vector<std::string> seen;
  for (uint32_t cycle = 5; cycle <= 120; cycle += 5) {
    EXPECT_EQ(table->advance(5), 0);
    EXPECT_EQ(table->advanceTimers(5), 1);
    const int n = table->nextInterrupt();
    if (n >= 0) {
      seen.push_back("int " + std::to_string(n) + " at " + std::to_string(cycle));
      EXPECT_EQ(table->ackInterrupt(n), 0);
    }
    if (cycle % 30 == 0) seen.push_back("port " + std::to_string(Byte(0x600)) + " at " + std::to_string(cycle));
    if (cycle == 70) seen.push_back(std::string("timer ") + (ports.Timer(7).active ? "on" : "off"));
  }
  SetPortTableHooks(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"port 4 at 30", "int 3 at 50", "port 5 at 60", "timer off",
                                            "port 6 at 90", "int 3 at 100", "port 4 at 120"}));
  EXPECT_EQ(ports.Interrupt(3).counter, 20u);
}

// The host table entries driven in steps of many sizes: a periodic port, a
// periodic and a one-shot interrupt (held back by the run mask for a while)
// and three timers fall due at the cycles a plain count of every entry
// gives, however the cycles come.
TEST_F(PortTableTest, TheEntriesFallDueAtTheCyclesOfAPlainCountInStepsOfAnySize) {
  const std::vector<std::vector<uint32_t>> patterns = {{1}, {3, 1, 4, 1, 5, 9, 2, 6}, {7}, {25}, {61}};
  const std::string file = File("r.txt", "1,2,3,4,5");
  for (const auto& steps : patterns) {
    SCOPED_TRACE(testing::PrintToString(steps));
    ports.PortTableOpen(8);
    fake.Poke(0x700, {0});
    IoPortSlot p = Port(0x700, 0, file);
    p.interval = 7;
    ASSERT_EQ(ports.PortSetInput(p), 0);
    ports.SetRunMask(0);
    ASSERT_EQ(ports.ExtIntSet(2, 2, 11, 0), 0);
    ASSERT_EQ(ports.ExtIntSet(5, 1, 30, 0), 0);
    fake.interruptLevels = {{2, 10}, {5, 3}};
    ports.TimerSet(1, 0, 40, 1);
    ports.TimerSet(4, 0, 13, 1);
    ports.TimerSet(6, 0, 1000, 1);
    SetPortTableHooks(&ports);
    const PqdiPortCallbacks* table = FillHostTables()->ports;

    // The plain count.
    struct Entry {
      uint32_t kind, period, counter, level;
    } ints[2] = {{2, 11, 0, 10}, {1, 30, 0, 3}};
    const int numbers[2] = {2, 5};
    std::vector<std::string> seen, expected;
    uint32_t cycle = 0;
    bool timer4 = true;
    for (size_t i = 0; cycle < 120; ++i) {
      const uint32_t c = steps[i % steps.size()];
      cycle += c;
      const uint32_t mask = cycle >= 30 && cycle < 60 ? 1 : 0;
      ports.SetRunMask(mask);
      EXPECT_EQ(table->advance(c), 0);
      for (int n; (n = table->nextInterrupt()) >= 0;) {
        seen.push_back("int " + std::to_string(n) + " at " + std::to_string(cycle));
        EXPECT_EQ(table->ackInterrupt(n), 0);
      }
      EXPECT_EQ(table->getMode(), int(mask));
      EXPECT_EQ(table->advanceTimers(c), 1);
      seen.push_back("port " + std::to_string(Byte(0x700)));
      if (timer4 && !ports.Timer(4).active) seen.push_back("timer 4 at " + std::to_string(cycle));
      timer4 = ports.Timer(4).active;

      for (Entry& e : ints)
        if (e.kind) e.counter += c;
      for (;;) {
        int best = -1;
        for (int k = 0; k < 2; ++k)
          if (!mask && ints[k].kind && ints[k].counter >= ints[k].period && (best < 0 || ints[k].level < ints[best].level))
            best = k;
        if (best < 0) break;
        expected.push_back("int " + std::to_string(numbers[best]) + " at " + std::to_string(cycle));
        Entry& e = ints[best];
        if (e.kind == 1) e = Entry{0, e.period, 0, e.level};
        while (e.kind == 2 && e.counter >= e.period) e.counter -= e.period;
      }
      const uint32_t reads = cycle / 7;
      expected.push_back("port " + std::to_string(reads ? (reads - 1) % 5 + 1 : 0));
      if (cycle >= 13 && cycle - c < 13) expected.push_back("timer 4 at " + std::to_string(cycle));
    }
    SetPortTableHooks(nullptr);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ports.Timer(1).active, 0u);
    EXPECT_EQ(ports.Timer(6).remaining, 1000u - cycle);
  }
}

TEST_F(PortTableTest, InterruptArgumentsAreChecked) {
  EXPECT_EQ(ports.ExtIntSet(8, 1, 10, 0), -1);
  EXPECT_EQ(ports.ExtIntSet(-1, 1, 10, 0), -1);
  EXPECT_EQ(ports.ExtIntSet(0, 1, 0, 0), -1);
  EXPECT_EQ(ports.ExtIntSet(0, 1, 0, 1), -1);  // period 0 would never stop falling due
  EXPECT_EQ(ports.ExtIntCancel(9), -1);
  EXPECT_EQ(ports.ExtIntTaken(9), -1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{769, 769, 21, 21, 769, 769}));
  uint32_t kind = 7, period = 7;
  EXPECT_EQ(ports.ExtIntGet(8, &kind, &period), -1);
  ASSERT_EQ(ports.ExtIntSet(3, 2, 40, 0), 0);
  EXPECT_EQ(ports.ExtIntGet(3, &kind, &period), 0);
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(period, 40u);
  EXPECT_EQ(ports.ExtIntCancel(3), 0);
  uint32_t due = 0;
  EXPECT_EQ(ports.ExtIntNextDue(&due), 0);
  EXPECT_EQ(ports.cyclesToNext(), 0u);
}

TEST_F(PortTableTest, Timers) {
  EXPECT_EQ(ports.TimerSet(3, 0, 100, 1), 1);
  EXPECT_EQ(ports.TimerSet(5, 1, 0, 1), 1);
  EXPECT_EQ(ports.TimerSet(32, 0, 1, 1), 0);
  EXPECT_EQ(ports.TimerSet(4, 0, 1, 0), 0);
  ports.TimerAdvance(60);
  EXPECT_EQ(ports.Timer(3).remaining, 40u);
  ports.TimerAdvance(40);
  EXPECT_EQ(ports.Timer(3).active, 0u);
  EXPECT_EQ(ports.Timer(5).remaining, (1ull << 32) - 100);
  // A zero count toggles the timer and keeps its count.
  EXPECT_EQ(ports.TimerSet(5, 0, 0, 1), 1);
  EXPECT_EQ(ports.Timer(5).active, 0u);
  EXPECT_EQ(ports.TimerSet(5, 0, 0, 1), 1);
  EXPECT_EQ(ports.Timer(5).active, 1u);
  EXPECT_EQ(ports.Timer(5).remaining, (1ull << 32) - 100);
  EXPECT_EQ(ports.TimerSet(6, 0, 9, 1), 1);
  EXPECT_EQ(ports.TimerClear(5), 1);
  EXPECT_EQ(ports.Timer(5).active, 0u);
  EXPECT_EQ(ports.Timer(6).active, 1u);
  EXPECT_EQ(ports.TimerClear(-1), 1);
  EXPECT_EQ(ports.Timer(6).active, 0u);
  EXPECT_EQ(ports.TimerClear(40), 0);
}

}  // namespace
