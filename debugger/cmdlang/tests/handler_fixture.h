// The fixture of the handler tests: the engine's fake back-end (simulator,
// memory 0..0xFFFF), the language's evaluator over the engine, a core that
// runs the table's handlers, fresh stores, radix 16, a scratch folder as
// the session's base folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "cmdlang_fakes.h"
#include "fake_backend.h"
#include "kzdbg/cmdsession.h"
#include "run/hooks.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/target_calls.h"
#include "run/go_step.h"
#include "run/registers.h"
#include "symbols/sources.h"

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Map(0, 0xFFFF);
    engSetRunHooks(nullptr);
    ufReset();
    ubResetSpecialBreaks();
    ubResetBreaks();
    ugInitExecution();
    ueResetCmdCaps();
    urInvalidateCache();
    cmdSetEvaluator(&eval);
    cmdSetCore(&core);
    cmdExecuteLine(cmdTables());
    cmdInitLists();
    cmdResetAll(1);
    numSetDefaultRadix(16);
    dir = std::filesystem::temp_directory_path() /
          ("kz_cmdlang_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    srcSetBaseDir((dir.string() + "/").c_str(), 0);
    dbgClearErrors();
    fake.ClearLog();
  }
  void TearDown() override {
    cmdInitLists();
    cmdSetEvaluator(nullptr);
    cmdSetCore(nullptr);
    srcSetBaseDir(nullptr, 0);
    dbgClearErrors();
    std::filesystem::remove_all(dir);
  }
  // Runs one line: "" when it succeeded, else "error CODE" (or "-2").
  std::string run(const std::string& line) {
    dbgClearErrors();
    const int r = core.runLine(line.c_str());
    if (r == -2) return "-2";
    if (r == 0 && (dbgGetErrorCount() == 0 || dbgGetErrorCode(0) >= 0x1000)) return "";
    return "error " + std::to_string(dbgGetErrorCode(0));
  }
  // Runs the line and returns what it wrote.
  std::string out(const std::string& line) {
    core.lines.clear();
    const std::string r = run(line);
    EXPECT_EQ(r, "") << line;
    return core.take();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string read(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  kzfake::FakeBackend fake;
  CmdEngineEvaluator eval;
  HandlerCore core;
  std::filesystem::path dir;
};
