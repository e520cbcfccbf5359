// kzdbgui/code_target.h: what the source and disassembly windows ask of the
// engine (target memory and its map, the decoder, the line table, the
// program counter and the break state), and the code cache both windows
// read target memory through. The default target goes to the engine; tests
// put a fake memory and line table in its place.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pqdi.h"

class CCodeTarget {
 public:
  virtual ~CCodeTarget() = default;
  // 1 when the target guards access by its memory map.
  virtual int AccessGuard();
  // Every map area the target reports: 0, 4 without a map, else the
  // engine's error (left on its stack).
  virtual int MapAreas(std::vector<UmMapArea>* areas);
  // Bytes read at the address (at most count); the errors are cleared.
  virtual uint32_t Read(const TargetAddress& address, uint32_t count, uint8_t* out);
  // One instruction from the bytes: its text and length; false when the
  // bytes do not decode.
  virtual bool Disassemble(const TargetAddress& address, const uint8_t* bytes, uint32_t count, std::string* text,
                           uint32_t* length);
  // Whether the debug information has a compile unit for the file name.
  virtual bool HasUnit(const std::string& file);
  // The code address of a 1-based line of the file name.
  virtual bool LineToAddress(const std::string& file, uint32_t line, TargetAddress* out);
  // The file and 1-based line of an address: exact, inside a unit that
  // has code there; else the nearest line at or before it.
  virtual bool LineOfAddress(const TargetAddress& address, int exact, std::string* file, uint32_t* line);
  virtual bool ReadPc(TargetAddress* pc);
  // The break at the address: 1 set (hardware says which kind), -1
  // disabled, 0 none.
  virtual int BreakState(const TargetAddress& address, uint32_t* hardware);
};
// The engine's target; SetCodeTarget(null) restores it.
CCodeTarget* CodeTarget();
void SetCodeTarget(CCodeTarget* target);

// Target memory read ahead: a window of consecutive bytes (at most 1024)
// filled 64 bytes at a time. When the target guards access, reads stay
// inside the accessible map areas (neighbours with access merged), cut at
// an area's end; an address outside them is never read.
class CCodeCache {
 public:
  static constexpr uint32_t kSize = 1024, kFill = 64;
  // Empties the cache and reloads the access guard and the map areas;
  // the result of the reload (0, or the engine's error).
  int Reset();
  // Up to count bytes at the address, read first when needed; the number
  // copied (0 when the address cannot be read).
  uint32_t Read(uint8_t* out, const TargetAddress& address, uint32_t count);
  // Target reads made (tests and benchmarks).
  uint64_t Reads() const { return reads_; }
  // The merged accessible areas (start, end inclusive) in force.
  const std::vector<std::pair<uint32_t, uint32_t>>& Areas() const { return areas_; }
  bool Guarded() const { return guard_ != 0; }

 private:
  int loadMapAreas();
  // Whether an address cannot be read: past the address space, not given
  // by the target before, or outside the accessible areas of a guard.
  bool blocked(uint64_t at) const;
  // The end of the accessible area holding the address, or -1.
  int64_t areaEnd(uint32_t at) const;
  uint32_t address_ = 0;
  std::vector<uint8_t> bytes_;
  // Ranges the target did not give (start, end exclusive), until a reset.
  std::vector<std::pair<uint32_t, uint64_t>> unreadable_;
  int guard_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> areas_;
  uint64_t reads_ = 0;
};
