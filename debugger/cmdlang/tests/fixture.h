// The common fixture of the command language tests: a fake engine and a
// fake core bound to the language, empty stores, radix 16, an empty error
// stack; and the parse of one line as the cmdprobe aid prints it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/numbers.h"
#include "cmdlang_fakes.h"

class CmdTest : public ::testing::Test {
 protected:
  FakeEngine engine;
  FakeCore core;
  void SetUp() override {
    cmdSetEvaluator(&engine);
    cmdSetCore(&core);
    cmdExecuteLine(cmdTables());
    cmdInitLists();
    numSetDefaultRadix(16);
    dbgClearErrors();
    engine.symbols["main"] = 0x1000;
  }
  void TearDown() override {
    cmdInitLists();
    cmdSetEvaluator(nullptr);
    cmdSetCore(nullptr);
    dbgClearErrors();
  }
  // "ok ID q=... n=N", "ok 0" or "error CODE", as cmdprobe prints it
  // (availability checked without a target).
  std::string probe(const std::string& text) {
    dbgClearErrors();
    char line[CMD_LINE_MAX + 2];
    std::snprintf(line, sizeof line, "%s", text.c_str());
    auto err = [] { return "error " + std::to_string(dbgGetErrorCode(0)); };
    if (cmdPreScanLine(line) < 0) return err();
    int id = cmdGetCommandId(line);
    if (id < 0) return err();
    if (id == 0) return dbgGetErrorCount() ? err() : "ok 0";
    if (cmdCheckAvailable(id, 0, 0)) return err();
    CmdParsed p{};
    id = cmdParseLine(line, &p);
    if (id < 0) return err();
    if (id == 0) return "ok 0";
    cmdMapSizeQualifiers(&p);
    std::string s = "ok " + std::to_string(id) + " q=";
    for (int i = 0; i < CMD_QUAL_SLOTS; ++i) s += (i ? "," : "") + std::to_string(p.quals[i]);
    s += " n=" + std::to_string(p.argCount);
    cmdFreeParsed(&p);
    return s;
  }
  // Expansion of a text: the result, or "error CODE".
  std::string expand(const std::string& text) {
    dbgClearErrors();
    char buf[CMD_LINE_MAX + 2];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    if (cmdExpandLine(buf)) return "error " + std::to_string(dbgGetErrorCode(0));
    return buf;
  }
  std::string number(uint32_t v) {
    char b[80];
    numFormatLong(b, &v, 0, 1);
    return b;
  }
};
