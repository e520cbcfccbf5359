// The fixture of the run control tests: a fresh FakeBackend (simulator,
// memory mapped at 0..0xFFFF) and the engine's run-control modules reset.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "fake_backend.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/timers.h"
#include "run/registers.h"

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Map(0, 0xFFFF);
    engSetRunHooks(nullptr);
    Reset();
  }
  void TearDown() override { engSetRunHooks(nullptr); }
  // Resets the engine's modules for the fake's current kind and limits.
  void Reset() {
    ufReset();
    ubResetSpecialBreaks();
    ubResetConditions();
    ugInitExecution();
    ueResetCmdCaps();
    urInvalidateCache();
    dbgClearErrors();
    fake.ClearLog();
  }
  std::vector<uint16_t> Errors() const {
    std::vector<uint16_t> out;
    for (int i = 0; i < dbgGetErrorCount(); ++i) out.push_back(dbgGetErrorCode(i));
    return out;
  }
  static TargetAddress At(uint32_t offset) { return TargetAddress{offset, 0, 0}; }
  // Polls until the run ends (at most n polls); the last poll's result.
  int PollToEnd(int n = 1000) {
    int r = 0;
    while (ugIsRunning() && n-- > 0) r = ugPollRun();
    return r;
  }
  kzfake::FakeBackend fake;
};
