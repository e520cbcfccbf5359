// The fake debugger host: C entry points that forward to the current
// FakeHost, log the call and answer as the debugger does.
#include "pqdi_fake_host.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace kzframe::testing {

namespace {
FakeHost* g_current = nullptr;

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}
std::string Addr(const TargetAddress* a) { return a ? Hex(a->offset) : std::string("null"); }
}  // namespace

FakeHost* FakeHost::Current() { return g_current; }

int FakeHost::Push(int code, const char* text, const I64Value* value) {
  if (code == 0) return 0;
  if (errors_.size() < 8) {
    StackedError e;
    e.code = code;
    if (text) {
      e.hasText = true;
      e.text.assign(text, strnlen(text, 2048));
    }
    if (value) {
      e.hasValue = true;
      e.value = *value;
    }
    errors_.push_back(e);
  }
  return ((code >> 12) & 0xF) == 1 ? 0 : -1;
}

std::vector<int> FakeHost::ErrorCodes() const {
  std::vector<int> codes;
  for (const StackedError& e : errors_) codes.push_back(e.code);
  return codes;
}

struct FakeHostEntries {
  static FakeHost& H() { return *g_current; }
  static void L(std::string s) { H().log_.push_back(std::move(s)); }
  // A line from its pieces, joined by one function rather than by a chain
  // of operator+ compiled in line at every call.
  static void L(std::initializer_list<std::string_view> pieces) {
    std::string s;
    for (std::string_view p : pieces) s += p;
    L(std::move(s));
  }

  static int IsBreakAt(const TargetAddress* a) {
    L({"isBreakAt(", Addr(a), ")"});
    return H().isBreakAt ? H().isBreakAt(a) : 0;
  }
  static int SetBreak(void*) { L("setBreak"); return 0; }
  static int DeleteBreakAt(const TargetAddress* a) { L({"deleteBreakAt(", Addr(a), ")"}); return 0; }
  static int SetTempBreakKind(const TargetAddress* a, int kind) {
    L({"setTempBreakKind(", Addr(a), ",", std::to_string(kind), ")"});
    return (kind >= 1 && kind <= 3) ? 0 : H().Push(PQDI_ERR_BREAK, nullptr, nullptr);
  }
  static int ReadRegister(uint32_t id, uint32_t* v) {
    L({"readRegister(", std::to_string(id), ")"});
    return H().readRegister ? H().readRegister(id, v) : -1;
  }
  static int ReadPC(uint32_t* v) { return ReadRegister(23, v); }
  static void* GetRegisterCache() { L("getRegisterCache"); return nullptr; }

  static int SetError(int code) {
    L({"setError(", std::to_string(code), ")"});
    return H().Push(code, nullptr, nullptr);
  }
  static int SetErrorText(int code, const char* text) {
    L({"setErrorText(", std::to_string(code), ",", (text ? text : ""), ")"});
    return H().Push(code, text ? text : "", nullptr);
  }
  static int SetErrorValue(int code, const I64Value* v) {
    L({"setErrorValue(", std::to_string(code), ",", (v ? Hex(v->low) : "null"), ")"});
    return H().Push(code, nullptr, v);
  }
  static int DiscardError(int code) { L({"discardError(", std::to_string(code), ")"}); return 0; }
  static int ClearErrors() { L("clearErrors"); H().errors_.clear(); return 0; }
  static int RemoveError(int index) {
    L({"removeError(", std::to_string(index), ")"});
    auto& e = H().errors_;
    if (index >= 0 && static_cast<size_t>(index) < e.size()) e.erase(e.begin() + index);
    return 0;
  }
  static int GetErrorCount() { return static_cast<int>(H().errors_.size()); }

  static int OutputLine(const char* t) { L({"outputLine(", t, ")"}); return 0; }
  static int OutputLineRouted(const char* t) { L({"outputLineRouted(", t, ")"}); return 0; }
  static int CheckAbort() { L("checkAbort"); return 0; }
  static int Step(uint32_t n) { L({"progressStep(", std::to_string(n), ")"}); return 0; }
  static int End() { L("progressEnd"); return 0; }
  static int SetRange(uint32_t n) { L({"progressSetRange(", std::to_string(n), ")"}); return 0; }
  static int MonitorLoad(uint32_t n, int wait, const char* f) {
    L({"monitorLoad(", std::to_string(n), ",", std::to_string(wait), ",", (f ? f : ""), ")"});
    return 0;
  }

  static int LineRangeOfAddress(const TargetAddress* a, PqdiRange* r) {
    L({"lineRangeOfAddress(", Addr(a), ")"});
    return H().lineRangeOfAddress ? H().lineRangeOfAddress(a, r) : 0;
  }
  static int FindLineAt(const TargetAddress* a, PqdiLineRecord* l) {
    L({"findLineAt(", Addr(a), ")"});
    return H().findLineAt ? H().findLineAt(a, l) : 0;
  }
  static int FindLine(PqdiLineRecord* l, const TargetAddress* a, int mode) {
    L({"findLine(", Addr(a), ",", std::to_string(mode), ")"});
    return H().findLine ? H().findLine(l, a, mode) : 0;
  }
  static int SymbolText(const TargetAddress* a, char* text) {
    L({"symbolText(", Addr(a), ")"});
    text[0] = 0;
    return H().symbolText ? H().symbolText(a, text) : 0;
  }
  static int AddressRangeOfLine(const PqdiSourceLine* l, PqdiRange* r, uint32_t* extra) {
    L("addressRangeOfLine");
    return H().addressRangeOfLine ? H().addressRangeOfLine(l, r, extra) : 0;
  }
  static int IsCapabilitySet(int) { return 0; }

  // The per-instruction entries are not logged: a run would flood the log.
  static int NextInterrupt() { return H().nextInterrupt ? H().nextInterrupt() : -1; }
  static int AckInterrupt(int n) {
    L({"ackInterrupt(", std::to_string(n), ")"});
    return H().ackInterrupt ? H().ackInterrupt(n) : 0;
  }
  static int Advance(uint32_t c) { return H().advance ? H().advance(c) : 0; }
  static int AdvanceTimers(uint32_t c) { return H().advanceTimers ? H().advanceTimers(c) : 1; }
  static uint32_t CyclesToNext() { return H().cyclesToNext ? H().cyclesToNext() : 0; }
  static int GetMode() { return H().portMode ? H().portMode() : 0; }
  static int PortAccess(const TargetAddress* a, int kind, int size, uint32_t value) {
    L({"portAccess(", Addr(a), ",", std::to_string(kind), ",", std::to_string(size), ",", Hex(value), ")"});
    return H().portAccess ? H().portAccess(a, kind, size, value) : 0;
  }

  static int ConsoleSetDisabled(int f) { L({"consoleSetDisabled(", std::to_string(f), ")"}); return 0; }
  static int ConsoleGetChar() { L("consoleGetChar"); return H().getChar ? H().getChar() : -1; }
  static int ConsoleGetString(char* b, uint32_t n) {
    L({"consoleGetString(", std::to_string(n), ")"});
    if (n) b[0] = 0;
    return 0;
  }
  static int ConsolePutChar(int c) {
    L("consolePutChar");
    H().consoleOutput.push_back(static_cast<char>(c));
    return 0;
  }
  static int ConsolePutString(const char* t) {
    L("consolePutString");
    H().consoleOutput += t;
    return 0;
  }
};

namespace {
using E = FakeHostEntries;
const PqdiBreakCallbacks kBreaks = {E::IsBreakAt, E::SetBreak, E::DeleteBreakAt, E::SetTempBreakKind};
const PqdiRegisterCallbacks kRegisters = {E::ReadRegister, E::ReadPC, nullptr, nullptr, nullptr, nullptr,
                                          E::GetRegisterCache};
const PqdiErrorCallbacks kErrors = {E::SetError,    E::SetErrorText, E::SetErrorValue, E::DiscardError,
                                    E::ClearErrors, E::RemoveError,  E::GetErrorCount};
const PqdiOutputCallbacks kOutput = {E::OutputLine, nullptr, E::OutputLineRouted};
const PqdiProgressCallbacks kProgress = {E::CheckAbort, E::Step, E::End, E::SetRange, E::MonitorLoad};
const PqdiSymbolCallbacks kSymbols = {E::LineRangeOfAddress, E::FindLineAt,         E::FindLine,
                                      E::SymbolText,         E::AddressRangeOfLine, E::IsCapabilitySet};
const PqdiPortCallbacks kPorts = {E::NextInterrupt, E::AckInterrupt, E::Advance,   E::AdvanceTimers,
                                  E::CyclesToNext,  E::GetMode,      E::PortAccess};
const PqdiConsoleCallbacks kConsole = {E::ConsoleSetDisabled, E::ConsoleGetChar, E::ConsoleGetString,
                                       E::ConsolePutChar, E::ConsolePutString};
}  // namespace

FakeHost::FakeHost(bool withConsole) {
  tables_ = PqdiHostTables{&kBreaks, &kRegisters, &kErrors, &kOutput,
                           &kProgress, &kSymbols, &kPorts, withConsole ? &kConsole : nullptr};
  previous_ = g_current;
  g_current = this;
}

FakeHost::~FakeHost() { g_current = previous_; }

}  // namespace kzframe::testing
