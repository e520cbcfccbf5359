// Start-up options and start-up files of a debug session.
#include "kzdbg/start_option.h"

#include <cstdio>
#include <cstdlib>

#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "core_errors.h"

namespace {

StartOptionHooks g_startHooks;
constexpr uint16_t kErrQualifier = 2;
constexpr int kToolDebugger = 5;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The whole text reads as one number by the format ("%lf", "%lX").
bool readDouble(const std::string& text, double* out) {
  char tail;
  return std::sscanf(text.c_str(), "%lf%c", out, &tail) == 1;
}
bool readHex(const std::string& text, unsigned long* out) {
  char tail;
  return std::sscanf(text.c_str(), "%lX%c", out, &tail) == 1;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

CStartOption& StartOption() {
  static CStartOption options;
  return options;
}
StartOptionHooks& StartOptionHooksOf() { return g_startHooks; }

std::string StartTokenizer::Next() {
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return std::string();
  if (text_[pos_] == '"') {
    const size_t start = pos_ + 1;
    const size_t end = text_.find('"', start);
    if (end == std::string::npos) {
      pos_ = text_.size();
      return text_.substr(start);
    }
    pos_ = end + 1;
    return text_.substr(start, end - start);
  }
  const size_t start = pos_;
  while (pos_ < text_.size() && !isBlank(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

void CStartOption::Reset() {
  resetGiven_ = 0;
  upperGiven_ = 0;
  upper_ = 0;
  lowerGiven_ = 0;
  lower_ = 0;
  cpuCheck_ = 1;
  romGiven_ = 0;
  romSize_ = 0;
  protocol_ = -1;
  monitorOption_ = 0;
}

int CStartOption::AddStartFile(const std::string& name) {
  const DebFileKind kind = FileKindOf(name);
  if (kind == kFileCSource || kind == kFileOther) return -1;
  files_.push_back({name, kind});
  ++counters_[kind];
  return 0;
}

void CStartOption::ClearStartFiles() {
  files_.clear();
  for (uint32_t& c : counters_) c = 0;
}

bool CStartOption::Interpret(const std::string& option, std::string (*nextToken)(void*), void* context) {
  // Only an exact option name selects its row ("@" alone selects nothing).
  if (option == "@P0" || option == "@P1") {
    protocol_ = option[2] - '0';
  } else if (option == "@OM") {
    SetOutputRoute(1);
    monitorOption_ = 1;
    if (g_startHooks.setMonitorOption) g_startHooks.setMonitorOption(1);
  } else if (option == "@reset") {
    const std::string token = nextToken ? nextToken(context) : std::string();
    const size_t eq = token.find('=');
    if (eq == std::string::npos || eq < 2) return false;
    CExprValue address;  // an address field
    CExprValueEx value(0, 1);
    if (address.ExprValueSetText(token.substr(0, eq).c_str()) != 0 ||
        value.ExprValueSetText(token.substr(eq + 1).c_str()) != 0) {
      dbgClearErrors();
      return false;
    }
    resetGiven_ = 1;
    resetAddress_ = address.ExprValueGetI64();
    resetValue_ = value.ExprValueGetWord();
  } else if (option == "@RTRC") {
    if (g_startHooks.setRunModeOption) g_startHooks.setRunModeOption(1);
  } else if (option == "@NormalLoad") {
    if (g_startHooks.setNormalLoad) g_startHooks.setNormalLoad(1);
  } else if (startsWith(option, "@UVOLT=")) {
    double v = 0;
    if (readDouble(option.substr(7), &v)) {
      upperGiven_ = 1;
      upper_ = v;
    }
  } else if (startsWith(option, "@LVOLT=")) {
    double v = 0;
    if (readDouble(option.substr(7), &v)) {
      lowerGiven_ = 1;
      lower_ = v;
    }
  } else if (option == "@CHECKCPU") {
    cpuCheck_ = 1;
  } else if (option == "@XCHECKCPU") {
    cpuCheck_ = 0;
  } else if (startsWith(option, "@ROMS=")) {
    unsigned long v = 0;
    if (readHex(option.substr(6), &v)) {
      romGiven_ = 1;
      romSize_ = static_cast<uint32_t>(v & 0xFFFF);
    }
  }
  return true;
}

int CStartOption::LoadText(const std::string& text) {
  StartTokenizer tokens(text);
  bool failed = false;
  auto next = [](void* t) { return static_cast<StartTokenizer*>(t)->Next(); };
  for (std::string token = tokens.Next(); !token.empty(); token = tokens.Next()) {
    if (token[0] != '-' && token[0] != '/') {
      if (AddStartFile(token) != 0) {
        ErrorPushText(kErrQualifier, token.c_str());
        failed = true;
      }
    } else if (!Interpret(token.substr(1), next, &tokens)) {
      ErrorPushText(kErrParameter, token.substr(1).c_str());
      failed = true;
    }
  }
  return failed ? -1 : 0;
}

int CStartOption::GetStartFiles(int* setupGiven, std::string* setupFile) {
  if (busy_) return 0;
  busy_ = 1;
  // The alias file of the debug setup, then the debugger's tool data.
  char alias[520] = "";
  if (ManWrap().YciManDLLGetAliasfile(alias, sizeof alias) > 0 && alias[0]) {
    alias[sizeof alias - 1] = 0;
    std::string quoted = alias[0] == '"' ? alias : std::string("\"") + alias + "\"";
    if (LoadText(quoted) != 0) ErrorsShow();
  }
  char tool[2049] = "";
  if (ManWrap().YciManDLLGetToolData(nullptr, kToolDebugger, tool, sizeof tool) > 0) {
    tool[sizeof tool - 1] = 0;
    if (LoadText(tool) != 0) ErrorsShow();
  }
  if (setupGiven) *setupGiven = counters_[kFileSetup] ? 1 : 0;
  if (setupFile) {
    for (const StartFile& f : files_)
      if (f.kind == kFileSetup) *setupFile = f.name;
  }
  busy_ = 0;
  return 0;
}

int CStartOption::ProcessStartFiles(int* anythingGiven, int skipSetup) {
  if (busy_) return 0;
  busy_ = 1;
  int result = 0;
  auto last = [this](DebFileKind kind) {
    const StartFile* found = nullptr;
    for (const StartFile& f : files_)
      if (f.kind == kind) found = &f;
    return found;
  };
  const bool started = g_startHooks.sessionStarted && g_startHooks.sessionStarted();
  if (!skipSetup) {
    if (const StartFile* setup = last(kFileSetup)) {
      if (!started) {
        if (g_startHooks.startDebugSession) result = g_startHooks.startDebugSession(setup->name.c_str());
      } else if (g_startHooks.loadSetupFile && g_startHooks.loadSetupFile(setup->name.c_str()) != 0) {
        ErrorsShow();
      }
    }
  }
  if (g_startHooks.sessionStarted && g_startHooks.sessionStarted()) {
    auto each = [&](DebFileKind kind, int (*run)(const char*)) {
      for (const StartFile& f : files_) {
        if (result != 0) return;
        if (f.kind != kind || !run) continue;
        result = run(f.name.c_str());
        if (result != 0) ErrorsShow();
      }
    };
    each(kFileList, g_startHooks.loadAliasFile);
    each(kFileProcedure, g_startHooks.runProcedureFile);
    if (result == 0) {
      if (const StartFile* module = last(kFileLoadModule); module && g_startHooks.loadModuleFile) {
        if (g_startHooks.loadModuleFile(module->name.c_str()) != 0) ErrorsShow();
        SvcProgressEnd();
      }
    }
  }
  if (anythingGiven) {
    *anythingGiven = 0;
    for (DebFileKind k : {kFileSetup, kFileList, kFileProcedure, kFileLoadModule, kFileBinary, kFileCoverage, kFileLog})
      if (counters_[k]) *anythingGiven = 1;
  }
  ClearStartFiles();
  busy_ = 0;
  return 0;
}

int CStartOption::GetResetAfter(I64Value* address, uint32_t* value) const {
  if (resetGiven_) {
    if (address) *address = resetAddress_;
    if (value) *value = resetValue_;
  }
  return resetGiven_;
}

int CStartOption::GetUpperVoltage(double* volts) const {
  if (upperGiven_ && volts) *volts = upper_;
  return upperGiven_;
}

int CStartOption::GetLowerVoltage(double* volts) const {
  if (lowerGiven_ && volts) *volts = lower_;
  return lowerGiven_;
}

int CStartOption::GetRomSize(uint32_t* size) const {
  if (romGiven_ && size) *size = romSize_;
  return romGiven_;
}

void CStartOption::ApplyToBackEnd() {
  if (protocol_ >= 0) PqdiEnvChangeMonitorProtocolW(static_cast<uint32_t>(protocol_));
}
