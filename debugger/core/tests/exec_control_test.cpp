// The execution thread over the engine's fake back-end: the messages of a
// go, the refusal of a request before the last run was acknowledged, the
// abort and the forced stop, step out without a caller and the end of the
// worker.
#include "core_fixture.h"
#include "fake_backend.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/host_frame.h"
#include "run/go_step.h"

namespace {

using kzfake::FakeBackend;

class Owner : public ExecOwner {
 public:
  uint32_t GoIntMask() override { return goMask; }
  uint32_t StepIntMask() override { return 1; }
  void SetPortRunMask(uint32_t m) override { runMask = int(m); }
  int StoreCurrentPc() override { return ++pcStores, 0; }
  uint32_t goMask = 0;
  int runMask = -1;
  int pcStores = 0;
};

class ExecTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fake.Map(0, 0xFFFF);
    fake.reg[23] = 0x100;
    ugInitExecution();
    exec.SetOwner(&owner);
    ASSERT_EQ(exec.StartExecThread(&frame), 0);
  }
  void TearDown() override {
    exec.StopExecThread();
    CoreTest::TearDown();
  }
  // The posted messages up to and including 0x501 (the wait for each is a
  // guard against a hang: the worker may be slow on a loaded machine).
  std::vector<HostMessage> UntilEnd(uint32_t ms = 60000) {
    std::vector<HostMessage> out;
    HostMessage m;
    while (frame.wait(&m, ms)) {
      out.push_back(m);
      if (m.message == kMsgRunEnded) break;
    }
    return out;
  }
  static PqdiExecStatus Executing() {
    PqdiExecStatus r = FakeBackend::Stopped(0x100, 0);
    r.runState = 10;
    return r;
  }
  FakeBackend fake;
  Owner owner;
  QueuedHostFrame frame;
  CExecControl exec;
};

TEST_F(ExecTest, AGoPostsTheStartAndTheEnd) {
  fake.script = {FakeBackend::Stopped(0x200, 5)};
  ASSERT_EQ(exec.ExecRequestRun(1, 2, 1), 0);
  const std::vector<HostMessage> m = UntilEnd();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m.front(), (HostMessage{kMsgNotice, 6, 0}));
  EXPECT_EQ(m.back(), (HostMessage{kMsgRunEnded, 0, 0}));
  for (size_t i = 1; i + 1 < m.size(); ++i) EXPECT_EQ(m[i].message, kMsgRunState);
  EXPECT_EQ(owner.runMask, 0);
  EXPECT_EQ(owner.pcStores, 1);
  std::string text;
  exec.ExecGetStopMessage(&text);
  EXPECT_EQ(text, "Break at 00000200 by breakpoint");
  int running = 1;
  exec.ExecGetRunning(&running);
  EXPECT_EQ(running, 0);

  // Not acknowledged yet: refused without an error.
  EXPECT_EQ(exec.ExecRequestRun(2, 2, 1), -1);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  exec.ExecSetReady(1);
  ASSERT_EQ(exec.ExecRequestRun(2, 2, 1), 0);
  EXPECT_EQ(UntilEnd().back(), (HostMessage{kMsgRunEnded, 0, 0}));
  EXPECT_EQ(owner.runMask, 1);  // the step's interrupt mask
}

TEST_F(ExecTest, AnAbortEndsTheRunThroughRunControl) {
  fake.script = {Executing()};
  ASSERT_EQ(exec.ExecRequestRun(1, 2, 1), 0);
  HostMessage m;
  ASSERT_TRUE(frame.wait(&m, 60000));
  EXPECT_EQ(m, (HostMessage{kMsgNotice, 6, 0}));
  EXPECT_EQ(exec.ExecRequestAbort(), 0);
  // The fake stops when aborted: the next status says so.
  const auto aborted = [this] {
    EngineLockGuard engine(EngineLock());
    return !fake.Calls("PqdiExecAbortMCU").empty();
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!aborted() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(aborted());
  {
    EngineLockGuard engine(EngineLock());
    fake.status = FakeBackend::Stopped(0x180, 1);
  }
  const std::vector<HostMessage> rest = UntilEnd();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), (HostMessage{kMsgRunEnded, 0, 0}));
  EXPECT_EQ(ugGetStopReason(), 1u);
}

TEST_F(ExecTest, AForcedStopEndsWithError1043) {
  fake.script = {Executing()};
  ASSERT_EQ(exec.ExecRequestRun(1, 2, 1), 0);
  HostMessage m;
  ASSERT_TRUE(frame.wait(&m, 60000));
  int running = 0;
  for (int i = 0; i < 200 && !running; ++i) exec.ExecGetRunning(&running);
  EXPECT_EQ(exec.ExecRequestForcedStop(), 0);
  const std::vector<HostMessage> rest = UntilEnd();
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), (HostMessage{kMsgRunEnded, uint32_t(-1), 0}));
  EngineLockGuard engine(EngineLock());
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 1043);
  EXPECT_FALSE(fake.Calls("PqdiExecInit").empty());
}

TEST_F(ExecTest, StepOutWithoutACallerStartsNothing) {
  fake.results["PqdiRegRead"] = 1;
  EXPECT_NE(exec.ExecRequestRun(4, 2, 1), 0);
  bool has277 = false;
  for (int i = 0; i < dbgGetErrorCount(); ++i) has277 |= dbgGetErrorCode(i) == 277;
  EXPECT_TRUE(has277);
  HostMessage m;
  EXPECT_FALSE(frame.wait(&m, 50));
  // The worker stays ready.
  fake.results.clear();
  dbgClearErrors();
  fake.script = {FakeBackend::Stopped(0x300, 5)};
  ASSERT_EQ(exec.ExecRequestRun(1, 2, 1), 0);
  EXPECT_EQ(UntilEnd().back(), (HostMessage{kMsgRunEnded, 0, 0}));
}

TEST(ExecControl, WithoutAWorkerRequestsGiveError8707) {
  CExecControl exec;
  dbgClearErrors();
  EXPECT_EQ(exec.ExecRequestRun(1, 2, 1), -1);
  EXPECT_EQ(exec.ExecRequestAbort(), -1);
  EXPECT_EQ(exec.ExecRequestForcedStop(), -1);
  EXPECT_EQ(dbgGetErrorCount(), 3);
  EXPECT_EQ(dbgGetErrorCode(0), 8707);
  int running = 5;
  exec.ExecGetRunning(&running);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(exec.ExecIsPollingSuspended(), 0);
  dbgClearErrors();
}

TEST(ExecControl, QuitWhileIdleLeavesTheWorkerReady) {
  CExecControl exec;
  ASSERT_EQ(exec.StartExecThread(nullptr), 0);
  exec.StopExecThread();
  EXPECT_FALSE(exec.HasWorker());
}

}  // namespace
