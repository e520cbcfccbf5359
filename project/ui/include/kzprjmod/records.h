// The records the project manager's service exports hand over to other
// modules (the common services' wrapper includes this header too). Texts
// point into the manager's own storage and live as each record says;
// numbers are 32-bit.
#pragma once
#include <cstdint>

namespace kzprjmod {

// An output line's jump target: the native full path of the file, its line
// and the help keyword. The texts live until the next scan.
struct ErrScanResult {
  const char* file;
  int32_t line;
  const char* help;
};
// The scan's flags: which of the three the line gave.
enum : int32_t { kErrScanFile = 1, kErrScanLine = 2, kErrScanHelp = 4 };

// A Tools menu entry; the texts live as long as the entry.
struct ToolInfoRecord {
  const char* Title;
  const char* ExeName;
  const char* Option;
  const char* AddOption;
  const char* Directory;
  int32_t UseOutput;
  int32_t AddOptDialog;
  int32_t Disable;
};

// An error-jump list entry.
struct ErrJumpRecord {
  const char* syntax;
  const char* comment;
  const char* kind;
};

// An external editor entry; current is 1 for the current editor.
struct EditorInfoRecord {
  int32_t current;
  const char* Title;
  const char* Name;
  const char* Option;
  const char* Directory;
};

// A linker ROM or RAM area: name, start and end address texts.
struct AreaRecord {
  const char* name;
  const char* start;
  const char* end;
};

}  // namespace kzprjmod
