// The debugger's reading of an absolute load module through the KV-OMF
// library: one load at a time (the library state is process-wide). The
// reader keeps the name area (0x82) for the whole load and each unit's
// debug-name area (0xB3) until the module is released, frees every other
// decoded record before the next read, and checks what later records refer
// to (unit, section and source indexes, counts, file positions). Every
// failure, of the library or of a check, is the engine's 520.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// A record type folded for comparison: the low 7 bits, except for the
// types that keep their full value.
int ldrFoldType(int type);

// Address width of the loaded module in bytes; 4 while none is loaded.
uint32_t engGetAddressWidth();

class ModuleReader {
 public:
  ModuleReader() = default;
  ~ModuleReader();
  ModuleReader(const ModuleReader&) = delete;
  ModuleReader& operator=(const ModuleReader&) = delete;

  // Opens the file and reads its file header (0x80 or 0x81). 0, or the
  // result of pushing 520 (or 515 when the file cannot be opened).
  int open(const char* path);
  // The same over an open stream, which the reader closes at release
  // unless it is borrowed (the caller closes it).
  int open(std::FILE* file, const char* name, bool borrowed = false);
  // Reads and decodes the next record; type is the record's own type. The
  // record stays valid until the next call. 0, 1 at the end of the module
  // (record 0xFF/0x7F), or the result of pushing 520.
  int next(int* type, void** record);
  // Reads past the records up to the next one of the type (generation 1:
  // the type without bit 7), which the following next() gives.
  int seek(int type);
  // End of a load: frees the record in hand and the library's buffers.
  void finish();
  // Releases the kept name areas and the library state.
  void release();

  // Takes a kept name area (0x82) or debug-name area (0xB3) record out of
  // the reader: the caller frees it (omf_free_record) when its names are
  // no longer used.
  void adopt(const void* area);

  // Makes the library state that of the module again for a further read
  // of its open file: the address width and bank mode of its module header
  // and the generation and version of its file header (read again), and
  // the unit counts the records are checked against. 0, or the result of
  // pushing 520.
  int resume(int addressWidth, int bankMode, std::vector<uint32_t> sectionCounts,
             std::vector<uint32_t> sourceCounts);
  // Positions the file at a byte offset (an on-demand unit read).
  int seekTo(uint64_t position);

  uint32_t unitCount() const { return unitCount_; }
  uint64_t fileSize() const { return fileSize_; }
  // The fourth of the file header's six trailing bytes.
  uint8_t headerByte() const { return headerByte_; }
  uint32_t bytesRead() const { return bytesRead_; }
  int generation() const;

 private:
  int fail();
  int check(int type, const void* record);

  std::FILE* file_ = nullptr;
  bool borrowed_ = false;
  const char* path_ = nullptr;
  uint64_t fileSize_ = 0;
  void* inHand_ = nullptr;
  int inHandType_ = 0;
  std::vector<void*> nameAreas_;
  std::vector<void*> debugNameAreas_;
  // What later records are checked against.
  bool haveModule_ = false;
  uint32_t unitCount_ = 0;
  std::vector<uint32_t> sectionCounts_;
  std::vector<uint32_t> sourceCounts_;
  uint32_t sectionsSeen_ = 0;
  int64_t debugUnit_ = -1;
  uint32_t bytesRead_ = 0;
  uint8_t headerByte_ = 0;
  // The record seek() stopped at, not yet decoded.
  bool pending_ = false;
  int pendingType_ = 0;
  const uint8_t* pendingBody_ = nullptr;
  uint32_t pendingLength_ = 0;
  uint32_t pendingRecordLength_ = 0;
};
