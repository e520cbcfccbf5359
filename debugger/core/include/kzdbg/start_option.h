// kzdbg/start_option.h: the debugger's start-up options. At a session
// start the project's alias file and the debugger's tool data (prjmod) are
// split into tokens: "-" or "/" tokens are options, every other token is a
// start-up file sorted by kind (setup, alias, procedure, load module, ...).
// The listed files are opened once the session is up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kdv_i64.h"
#include "kzdbg/value_field.h"

// What the start-up processing asks of the session and the commands.
struct StartOptionHooks {
  int (*sessionStarted)() = nullptr;                        // [0]
  int (*startDebugSession)(const char* setupFile) = nullptr;
  int (*loadSetupFile)(const char* name) = nullptr;
  int (*loadAliasFile)(const char* name) = nullptr;
  int (*runProcedureFile)(const char* name) = nullptr;
  int (*loadModuleFile)(const char* name) = nullptr;
  void (*setRunModeOption)(int option) = nullptr;           // "@RTRC"
  void (*setNormalLoad)(int on) = nullptr;                  // "@NormalLoad"
  void (*setMonitorOption)(int on) = nullptr;               // "@OM"
};

struct StartFile {
  std::string name;
  DebFileKind kind;
};

class CStartOption {
 public:
  CStartOption() { Reset(); }
  // The reset of a session start: every setting but the reset-after
  // address and value (and the file list).
  void Reset();

  // Reads the options and files of prjmod's alias file and tool data;
  // whether a setup file was given and the last one.
  int GetStartFiles(int* setupGiven, std::string* setupFile);
  // Splits a text and interprets its tokens: 0, or -1 when a token was
  // refused (errors 2 and 6 pushed; the other tokens are still read).
  int LoadText(const std::string& text);
  // Opens the listed files by kind and empties the list.
  int ProcessStartFiles(int* anythingGiven, int skipSetup);
  int AddStartFile(const std::string& name);
  void ClearStartFiles();
  int HasStartFiles() const { return files_.empty() ? 0 : 1; }
  const std::vector<StartFile>& StartFiles() const { return files_; }
  uint32_t KindCount(DebFileKind kind) const { return kind < 17 ? counters_[kind] : 0; }

  int GetResetAfter(I64Value* address, uint32_t* value) const;
  int GetUpperVoltage(double* volts) const;
  int GetLowerVoltage(double* volts) const;
  int GetCpuCheck() const { return cpuCheck_; }
  int GetRomSize(uint32_t* size) const;
  // The monitor protocol of "@P0"/"@P1" (-1 none); kept and sent to the
  // back-end once it is bound (ApplyToBackEnd, after the binding).
  int MonitorProtocol() const { return protocol_; }
  void ApplyToBackEnd();
  int MonitorOption() const { return monitorOption_; }

  // Interprets one option text (without its "-" or "/"); false when its
  // value is malformed. tokens gives "@reset" its next token.
  bool Interpret(const std::string& option, std::string (*nextToken)(void*), void* context);

 private:
  int busy_ = 0;
  int resetGiven_ = 0;
  I64Value resetAddress_{0, 0, 0};
  uint32_t resetValue_ = 0;
  int upperGiven_ = 0;
  double upper_ = 0;
  int lowerGiven_ = 0;
  double lower_ = 0;
  int cpuCheck_ = 1;
  int romGiven_ = 0;
  uint32_t romSize_ = 0;
  int protocol_ = -1;
  int monitorOption_ = 0;
  std::vector<StartFile> files_;
  uint32_t counters_[17] = {};
};

CStartOption& StartOption();
StartOptionHooks& StartOptionHooksOf();

// The token splitter: white space separates, a token in double quotes
// keeps its blanks and loses its quotes.
class StartTokenizer {
 public:
  explicit StartTokenizer(std::string text) : text_(std::move(text)) {}
  // The next token; empty at the end of the text.
  std::string Next();

 private:
  std::string text_;
  size_t pos_ = 0;
};
