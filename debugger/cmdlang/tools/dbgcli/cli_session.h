// The debug session of dbgcli: one function starts it on a back-end of the
// tool root and one ends it, so that the way the session is made stays in
// one place.
#pragma once

#include <string>

struct CliSessionOptions {
  std::string sup;                 // a debug setup file; empty: a simulator setup
  std::string backend = "simlink"; // the back-end of a simulator setup
  std::string cpu;                 // the chip; empty: the first of the CPU information
  std::string toolRoot;            // ends with '/'
  bool trust = false;              // the project may run its start-up command files
  bool (*interrupted)() = nullptr; // a console interrupt: the abort of runs and listings
};

// 0 started; otherwise the session did not start and *message says why.
int CliSessionStart(const CliSessionOptions& options, std::string* message);
void CliSessionEnd();

// The first chip of the tool root's CPU information ("" when it has none).
std::string CliFirstChip(const std::string& toolRoot);
