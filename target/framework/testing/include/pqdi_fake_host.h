// A fake debugger host for back-end tests: the eight call-back tables over an
// error stack of 8 entries with the debugger's result rule, scriptable symbol,
// line, port and console answers, and a log of every call. One host is
// current at a time (the tables are plain C function pointers); creating a
// FakeHost makes it current.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pqdi.h"

namespace kzframe::testing {

struct StackedError {
  int code = 0;
  std::string text;
  bool hasText = false;
  I64Value value{0, 0, 0};
  bool hasValue = false;
};

class FakeHost {
 public:
  // withConsole false hands a null console table to the back-end.
  explicit FakeHost(bool withConsole = true);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The tables to pass to PqdiDllInitialize.
  const PqdiHostTables* Tables() const { return &tables_; }

  // Error stack (oldest first).
  const std::vector<StackedError>& Errors() const { return errors_; }
  std::vector<int> ErrorCodes() const;
  void ClearErrors() { errors_.clear(); }
  // Every call that reached the host, as "name(arguments)".
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

  // Scriptable answers; an empty function gives the default in brackets.
  std::function<int(const TargetAddress*)> isBreakAt;                           // [0]
  std::function<int(uint32_t, uint32_t*)> readRegister;                        // [-1]
  std::function<int(const TargetAddress*, PqdiRange*)> lineRangeOfAddress;     // [0]
  std::function<int(const TargetAddress*, PqdiLineRecord*)> findLineAt;        // [0]
  std::function<int(PqdiLineRecord*, const TargetAddress*, int)> findLine;     // [0]
  std::function<int(const TargetAddress*, char*)> symbolText;                  // [0, "" written]
  std::function<int(const PqdiSourceLine*, PqdiRange*, uint32_t*)> addressRangeOfLine;  // [0]
  std::function<int()> nextInterrupt;                                          // [-1]
  std::function<int(int)> ackInterrupt;                                        // [0]
  std::function<int(uint32_t)> advance;                                        // [0]
  std::function<int(uint32_t)> advanceTimers;                                  // [1]
  std::function<uint32_t()> cyclesToNext;                                      // [0]
  std::function<int()> portMode;                                               // [0]
  std::function<int(const TargetAddress*, int, int, uint32_t)> portAccess;     // [0]
  std::function<int()> getChar;                                                // [-1]
  std::string consoleOutput;  // what the back-end wrote to the console

  static FakeHost* Current();

 private:
  friend struct FakeHostEntries;
  int Push(int code, const char* text, const I64Value* value);

  PqdiHostTables tables_{};
  std::vector<StackedError> errors_;
  std::vector<std::string> log_;
  FakeHost* previous_ = nullptr;
};

}  // namespace kzframe::testing
