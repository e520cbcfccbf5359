// The host's entry tables as cmnmod keeps them (CFrmEntry, CDebEntry: the
// entries the table's version allows), and the debugger wrapper that
// chooses the debugger module's YciDeb copy or cmnmod's forwarders.
#pragma once

#include "cmnmod.h"

namespace kzcmn {

extern const int kFrameMinor[22];
extern const int kDebugMinor[53];

class CFrmEntry {
 public:
  explicit CFrmEntry(const kzshell::FrameEntryTable* host);
  kzshell::FrameEntryTable table{};
};

class CDebEntry {
 public:
  explicit CDebEntry(const kzshell::DebuggerEntryTable* host);
  kzshell::DebuggerEntryTable table{};
};

// Null before YciCmnSetMainEntry.
const kzshell::FrameEntryTable* frame_table();
const kzshell::DebuggerEntryTable* debug_table();

class CYciDebWrap {
 public:
  CYciDebWrap();
  int32_t OpenSourceWindow(const char* file, int32_t line) const;
  int32_t GetSelection(char* buffer) const;

 private:
  kzshell::ModuleRef module_ = nullptr;
  int32_t (*open_)(const char*, int32_t) = nullptr;
  int32_t (*selection_)(char*) = nullptr;
};

}  // namespace kzcmn
