// SHOW OBJECT and SYSTEMCALL over a kernel image in the fake back-end's
// memory.
#include <algorithm>

#include "handler_fixture.h"
#include "kernel_image.h"

namespace {

// Answers 1 where the handlers ask for kernel support. ObjectTest installs it in place of the base
// fixture's core, so output has to be read from kcore.lines, not core.lines.
class KernelCore : public HandlerCore {
 public:
  int kernelSupport() override { return 1; }
};

// Builds one kernel image that most tests share: eight tasks and three semaphores. Tasks 2 to 7
// wait at semaphore 3, task 1 is dormant, and task 8 sleeps in the timeout queue. Tests that need
// another kind of object add its table or symbol themselves.
class ObjectTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    cmdSetCore(&kcore);
    k.tasks(8);
    sem = k.table("R_Isem", 3, 16, 16);
    // Ids start at 1 while the vector starts at 0, so semaphore 3 is sem[2]. Each semaphore gets
    // an empty waiting queue here, and only the third is filled below.
    for (uint16_t id = 1; id <= 3; ++id) {
      k.put16(k.entry("R_Isem", id) + 14, 5);  // maximum count
      k.queue(sem[id - 1], {});
    }
    // The current count, which the listings print as [semcnt]  0002.
    k.put16(sem[2] + 8, 2);
    // Six waiters are one more than a row of the listing holds, so the wrap to a second row is
    // covered.
    k.queue(sem[2], {2, 3, 4, 5, 6, 7});
    for (uint16_t id = 2; id <= 7; ++id) k.put32(k.task(id) + 8, 0x04 | 0x200000);  // waiting at a semaphore
    k.put32(k.task(1) + 8, 0x10);                                                   // dormant
    k.put32(k.task(8) + 8, 0x20 | 0x04 | 0x10000);                                  // stopped, sleeping
    // The remaining time of task 8. It appears as [tmocnt] in the task display and as lfttim in
    // the timeout queue.
    k.put32(k.task(8) + 20, 0x30);
    k.symbols["R_Tmoq_32"] = k.alloc(4);
    k.queue(k.symbols["R_Tmoq_32"], {8});
  }
  void TearDown() override {
    // kcore is a member and dies with the fixture, so the base core goes back in before the base
    // teardown runs.
    cmdSetCore(&core);
    HandlerTest::TearDown();
  }
  // Reduces a line's outcome to a string: "-2" for that return value, "" for success, otherwise
  // the first error's code. A return of 0 still counts as a failure if the first code is below
  // 0x1000; codes from 0x1000 up are let through.
  std::string run(const std::string& line) {
    dbgClearErrors();
    const int r = kcore.runLine(line.c_str());
    if (r == -2) return "-2";
    if (r == 0 && (dbgGetErrorCount() == 0 || dbgGetErrorCode(0) >= 0x1000)) return "";
    return "error " + std::to_string(dbgGetErrorCode(0));
  }
  // Returns a copy of the output of this one line, so a later call does not disturb it. The check
  // is EXPECT because an ASSERT cannot be used in a function that returns a value.
  std::vector<std::string> lines(const std::string& line) {
    kcore.lines.clear();
    EXPECT_EQ(run(line), "") << line;
    return kcore.lines;
  }
  KernelCore kcore;
  // Base classes are constructed before members, so the fake back-end already exists when the
  // image is bound to it.
  kzfake::KernelImage k{fake};
  std::vector<uint32_t> sem;
};

// Fills a field up to the 20-column width of the listings. The argument must not exceed 20
// characters, since the subtraction is unsigned: "[tskid]   0001" has 14 and gets 6 blanks.
std::string pad(const std::string& s) { return s + std::string(20 - s.size(), ' '); }

// The heading takes index 0, so all[n] is the row of task n and eight tasks make nine lines.
TEST_F(ObjectTest, Tasks) {
  const std::vector<std::string> all = lines("SHOW OBJECT");
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0], "< Task Information >");
  EXPECT_EQ(all[1], pad("[tskid]   0001") + "[status]  TTS_DMT");
  EXPECT_EQ(all[3], pad("[tskid]   0003") + "[status]  TTS_WAI|TTW_SEM (wobjid:0003)");
  EXPECT_EQ(all[8], pad("[tskid]   0008") + "[status]  TTS_DBG|TTS_WAI|TTW_SLP");
  char tcb[16], exinf[16];
  std::snprintf(tcb, sizeof tcb, "%08x", k.task(8));
  // The image's extended information is expected as 0xE0000000 plus the id, as in e0000003 for
  // semaphore 3.
  std::snprintf(exinf, sizeof exinf, "%08x", 0xE0000008u);
  EXPECT_EQ(lines("SHOW OBJECT /TSK 8"),
            (std::vector<std::string>{"< Task Information >",
                                      pad("[tskid]   0008") + pad(std::string("[tcbadr]  ") + tcb) + "[exinf]   " + exinf,
                                      pad("[tskpri]  0008") + "[itskpri] 0008",
                                      "[status]  TTS_DBG|TTS_WAI|TTW_SLP",
                                      pad("[wupcnt]  0000") + pad("[suscnt]  0000") + "[tmocnt]  00000030",
                                      pad("[stack]   00000000") + "[stkarea] 00000000..00000000"}));
  // An id past the last task is answered in the output and the command succeeds; it is not an
  // error.
  EXPECT_EQ(lines("SHOW OBJECT /TSK 9"), std::vector<std::string>{"Not found"});
}

TEST_F(ObjectTest, SemaphoreWithSixWaiters) {
  char adr[16];
  std::snprintf(adr, sizeof adr, "%08x", sem[2]);
  EXPECT_EQ(lines("SHOW OBJECT /SEM 3"),
            (std::vector<std::string>{"< Semaphore Information >",
                                      pad("[semid]   0003") + pad(std::string("[semadr]  ") + adr) + "[exinf]   e0000003",
                                      pad("[semcnt]  0002") + "[maxsem]  0005",
                                      "[wtskid]  0002  0003  0004  0005  0006", std::string(10, ' ') + "0007"}));
  // Index 3 is the row of waiters, after the heading, the id row and the count row.
  EXPECT_EQ(lines("SHOW OBJECT /SEM 1")[3], "[wtskid]  NONE");
  // Without an id each semaphore gets one short row, and the waiters are left out.
  EXPECT_EQ(lines("SHOW OBJECT /SEM"), (std::vector<std::string>{"< Semaphore Information >",
                                                                  pad("[semid]   0001") + "[semcnt]  0000",
                                                                  pad("[semid]   0002") + "[semcnt]  0000",
                                                                  pad("[semid]   0003") + "[semcnt]  0002"}));
}

TEST_F(ObjectTest, QueuesAndRefusals) {
  EXPECT_EQ(lines("SHOW OBJECT /TMOQ"),
            (std::vector<std::string>{"< Timeout Queue Information >",
                                      "[tmoqadr] " + [&] {
                                        char b[16];
                                        std::snprintf(b, sizeof b, "%08x", k.symbols["R_Tmoq_32"]);
                                        return std::string(b);
                                      }(),
                                      "[tskid]   T0008 (lfttim:00000030)"}));
  // The timeout queue has no id to choose by, so an argument is one too many.
  EXPECT_EQ(run("SHOW OBJECT /TMOQ 1"), "error 4");
  // Ids start at 1, so 0 is refused as a value, unlike an id that is merely absent.
  EXPECT_EQ(run("SHOW OBJECT /SEM 0"), "error 6");
  // A kind whose table the kernel lacks.
  EXPECT_EQ(lines("SHOW OBJECT /MBX"), std::vector<std::string>{"Not found"});
  EXPECT_EQ(lines("SHOW OBJECT /TMHQ"), std::vector<std::string>{"Not found"});
}

// The first word of a task block is its queue link, so writing another block's address there bends
// the waiting list. The three cases have different ends: a self link, a return to an element
// already shown, and a loop that only the task count stops.
TEST_F(ObjectTest, ACorruptQueueEndsTheListing) {
  // A waiting list whose second element links to itself stops there.
  k.put32(k.task(3), k.task(3));
  std::vector<std::string> l = lines("SHOW OBJECT /SEM 3");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3], "[wtskid]  0002  0003");
  // One back to the second element stops on coming back to it.
  k.put32(k.task(3), k.task(2));
  // The repeated id is printed once more before the listing stops, whereas a self link prints its
  // task only once.
  EXPECT_EQ(lines("SHOW OBJECT /SEM 3")[3], "[wtskid]  0002  0003  0002");
  // A loop further on ends after as many elements as there are tasks.
  k.queue(sem[2], {2, 3, 4, 5, 6, 7});
  // The list now runs 2, 3, 4, 5, 4, 5, 4, 5: eight elements for eight tasks, five in the first
  // row and three in the second.
  k.put32(k.task(5), k.task(4));
  l = lines("SHOW OBJECT /SEM 3");
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3], "[wtskid]  0002  0003  0004  0005  0004");
  EXPECT_EQ(l[4], std::string(10, ' ') + "0005  0004  0005");
}

std::string hex8(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08x", v);
  return b;
}

TEST_F(ObjectTest, MailboxesCyclicHandlersAndReadyQueues) {
  const std::vector<uint32_t> mbx = k.table("R_Imbx", 1, 16, 20);
  k.queue(mbx[0], {});
  // A list head that points to itself is an empty list, shown as NONE.
  k.put32(mbx[0] + 8, mbx[0] + 8);  // no messages
  const std::vector<uint32_t> cyc = k.table("R_Icyc", 1, 16, 28);
  k.symbols["R_Tmoq_64"] = k.alloc(4);
  // This value marks the handler as undefined. Its fields then print as dashes instead of whatever
  // the block holds.
  k.put32(cyc[0] + 16, 0xFFFFFFFFu);  // not defined
  k.symbols["R_Tpri_Lev"] = k.alloc(4);
  k.put32(k.symbols["R_Tpri_Lev"], 1);
  k.symbols["R_Rdyq_Tbl"] = k.alloc(8);
  // A task has one link word, so queueing 5 and 6 here takes them out of semaphore 3's chain. This
  // test must not list that semaphore afterwards.
  k.queue(k.symbols["R_Rdyq_Tbl"], {5, 6});
  const struct {
    const char* line;
    std::vector<std::string> lines;
  } cases[] = {
      {"SHOW OBJECT /MBX", {"< Mailbox Information >", pad("[mbxid]   0001") + pad("[msgcnt]  NONE") + "[tskcnt]  NONE  "}},
      {"SHOW OBJECT /MBX 1",
       {"< Mailbox Information >", pad("[mbxid]   0001") + pad("[mbxadr]  " + hex8(mbx[0])) + "[exinf]   e0000001",
        "[msgadr]  NONE", "[wtskid]  NONE"}},
      {"SHOW OBJECT /CYC",
       {"< Cyclic Handler Information >", pad("[cycno]   0001") + pad("[cycact]  --------") + "[lfttim]  ------------"}},
      {"SHOW OBJECT /CYC 1",
       {"< Cyclic Handler Information >", pad("[cycno]   0001") + pad("[cycadr]  " + hex8(cyc[0])) + "[exinf]   --------",
        pad("[cycact]  --------") + "[cychdr]  --------",
        "[lfttim]  ------------" + std::string(18, ' ') + "[cyctim]  ------------"}},
      {"SHOW OBJECT /RDYQ", {"< Priority Ready Queue Information >", pad("[prino]   0001") + "[tskcnt]   0002"}},
      {"SHOW OBJECT /RDYQ 1",
       {"< Priority Ready Queue Information >", pad("[prino]   0001") + "[rdyqadr] " + hex8(k.symbols["R_Rdyq_Tbl"]),
        "[tskid]   0005  0006"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines(c.line), c.lines) << c.line;
}

TEST_F(ObjectTest, SystemCallRefusals) {
  fake.reg[22] = 0x10;  // PS with the I flag set
  // The fake's registers were changed directly, so the engine has to read them again before a
  // command relies on them.
  urRefreshRegisters();
  const struct {
    const char* line;
    const char* result;
  } cases[] = {
      {"SYSTEMCALL ref_tsk(1)", "error 6"},
      {"SYSTEMCALL no_such(1)", "error 6"},
      {"SYSTEMCALL sta_tsk", "error 6"},
      {"SYSTEMCALL sta_tsk(1, 2", "error 3"},
      {"SYSTEMCALL sta_tsk(1, 2, 3)", "error 4"},
      {"SYSTEMCALL sta_tsk(, 2)", "error 6"},
  };
  // None of these lines may get as far as issuing a call: the codes come from the function name,
  // the parameter count and the syntax.
  for (const auto& c : cases) EXPECT_EQ(run(c.line), c.result) << c.line;
  // A call is issued with the function code in R12 and its parameters in
  // R4 and R5, from the entry of vector 64; the kernel's answer is printed.
  fake.Map(0xF0000, 0xFFFFF);
  fake.reg[16] = 0x000FFC00;
  fake.reg[23] = 0x2000;
  // The entry of vector 64 lies at 0xFFC00 + 0x3FC - 0x100 = 0xFFEFC, inside the range mapped
  // above. It holds the address the call starts at, 0x3000.
  k.put32(0x000FFC00 + 0x3FC - 4 * 64, 0x3000);
  urRefreshRegisters();
  fake.ClearLog();
  kcore.lines.clear();
  // The stop is at 0x2000, the program counter from before the call, so it counts as the return.
  fake.script = {kzfake::FakeBackend::Stopped(0x2000, 5)};  // the kernel returns at once
  EXPECT_EQ(run("SYSTEMCALL sta_tsk(1, 2)"), "");
  // The registers are set for the call, and the saved context is written
  // back when it ends.
  EXPECT_EQ(fake.Calls("PqdiRegWrite 12"),
            (std::vector<std::string>{"PqdiRegWrite 12 FFFFFFE9", "PqdiRegWrite 12 00000000"}));
  // The first write to each register is the call's own; later writes restore the saved context.
  EXPECT_EQ(fake.Calls("PqdiRegWrite 4").front(), "PqdiRegWrite 4 00000001");
  EXPECT_EQ(fake.Calls("PqdiRegWrite 5").front(), "PqdiRegWrite 5 00000002");
  EXPECT_EQ(fake.Calls("PqdiRegWrite 23").front(), "PqdiRegWrite 23 00003000");
  EXPECT_EQ(fake.reg[23], 0x2000u);
  ASSERT_FALSE(kcore.lines.empty());
  EXPECT_EQ(kcore.lines.back(), "unknown error");  // R12 still holds the code: no kernel ran
  EXPECT_EQ(std::count(kcore.lines.begin(), kcore.lines.end(), "unknown error"), 1);
  EXPECT_EQ(ufIsCallPending(), 0);
  // A stop short of the return break prints no result and leaves the call
  // pending; the go that reaches the return break ends it.
  fake.script = {kzfake::FakeBackend::Stopped(0x3010, 5)};
  kcore.lines.clear();
  EXPECT_EQ(run("SYSTEMCALL sta_tsk(1, 2)"), "");
  EXPECT_EQ(ufIsCallPending(), 1);
  EXPECT_EQ(fake.reg[23], 0x3010u);
  EXPECT_EQ(std::count(kcore.lines.begin(), kcore.lines.end(), "unknown error"), 0);
  fake.script = {kzfake::FakeBackend::Stopped(0x2000, 5)};
  EXPECT_EQ(run("GO"), "");
  EXPECT_EQ(ufIsCallPending(), 0);
  EXPECT_EQ(fake.reg[23], 0x2000u);
  EXPECT_EQ(fake.reg[12], 0u);
  // With interrupts masked nothing is changed.
  fake.reg[22] = 0;
  for (int i = 0; i < 24; ++i) fake.reg[i] = i == 22 ? 0 : 0x100 + uint32_t(i);
  urRefreshRegisters();
  fake.ClearLog();
  EXPECT_EQ(run("SYSTEMCALL STA_TSK(1, 2)"), "error 1283");
  // The name without a register number matches a write to any register, so this rules out a partly
  // prepared call.
  EXPECT_TRUE(fake.Calls("PqdiRegWrite").empty());
}

}  // namespace
