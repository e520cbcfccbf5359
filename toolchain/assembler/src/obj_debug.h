// The object output's debug part for a plain assembler source (-g without
// compiler debug directives): the line collection the text walk feeds and
// the writer of the records 0xB0, 0xB2, 0xB4 and 0xD8, which also gathers
// the entries of the symbol index 0x97.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kzasm {

// One entry of the symbol index 0x97.
struct ObjIndexEntry {
  std::string name;
  uint8_t scope;     // 1 public, 2 local (compiler units: 1 external, 2 static, 3 global)
  uint8_t language;  // 1 for a C++ unit, else 0
};

// Starts a text walk: line information is collected only when `wanted`
// (-g on a plain source) and while debugging output is on (.DEBUG).
void OBJlines_start(bool wanted);
void OBJlines_debug(bool on);
// Whether lines are collected at the statement being walked.
bool OBJlines_collecting();
// One machine instruction of the text walk (nothing while not collecting).
void OBJlines_add(uint32_t file, uint32_t line, uint32_t section, uint32_t address);
void OBJlines_release();

// Writes 0xB0, 0xB2, one 0xB4 per debug-marked symbol in symbol-table
// order and, when lines were collected, the line table 0xD8; appends the
// index entries of the public and local symbols (their names are entered
// in the name area). Library results go through `check`.
void OBJwrite_own_debug(std::FILE* f, std::vector<ObjIndexEntry>& index, void (*check)(int));

// Bytes a value's field takes: 1, 2 or 4.
inline uint32_t value_size(uint32_t v, bool is_signed) {
  if (is_signed) {
    const int32_t s = static_cast<int32_t>(v);
    return s >= -128 && s <= 127 ? 1 : s >= -32768 && s <= 32767 ? 2 : 4;
  }
  return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : 4;
}

}  // namespace kzasm
