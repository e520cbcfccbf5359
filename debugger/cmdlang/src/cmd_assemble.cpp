// ASSEMBLE and DISASSEMBLE: one instruction of text into target memory,
// going on after the last one written, and listings of target memory as
// instructions with labels and source lines, going on where the previous
// listing stopped while the program counter stays where it was.
#include <cstdio>
#include <cstring>

#include "base/arch.h"
#include "base/services.h"
#include "handlers_target.h"
#include "run/line_assembler.h"
#include "run/capabilities.h"
#include "run/memory.h"
#include "run/registers.h"
#include "symbols/enumerate.h"
#include "symbols/sources.h"

namespace {

constexpr uint32_t kReadMax = 96;
constexpr uint32_t kInstrMax = 6;

struct AssembleState {
  TargetAddress last{};
  TargetAddress next{};
  uint32_t pc = 0;  // the program counter of the last bare DISASSEMBLE
};
AssembleState g_asm;

// The listing's read buffer: bytes of target memory from base, filled as
// the listing needs them; a failed read keeps the bytes before the failure.
struct ReadBuffer {
  uint32_t size;
  uint32_t base = 0, count = 0;
  bool failed = false;
  uint8_t bytes[kReadMax];

  // Up to n bytes at the address into out: how many could be had.
  uint32_t fetch(uint32_t address, uint32_t n, uint8_t* out) {
    if (address < base || uint64_t(address) + n > uint64_t(base) + count) fill(address, n > size ? n : size);
    const uint32_t have = address >= base && address - base < count ? count - (address - base) : 0;
    if (n > have) n = have;
    std::memcpy(out, bytes + (address - base), n);
    return n;
  }
  void fill(uint32_t address, uint32_t n) {
    if (n > kReadMax) n = kReadMax;
    if (uint64_t(address) + n > 0x100000000ull) n = uint32_t(0x100000000ull - address);
    base = address;
    count = 0;
    const TargetAddress at{address, 0, 0};
    uint16_t got = uint16_t(n);
    if (engServices().memRead(&at, 0, &got, bytes) == 0) {
      count = n;
      return;
    }
    // Byte by byte up to the first that cannot be read, whose error
    // replaces the block's.
    failed = true;
    dbgClearErrors();
    for (uint32_t i = 0; i < n; ++i) {
      const TargetAddress a{address + i, 0, 0};
      uint16_t one = 1;
      if (engServices().memRead(&a, 0, &one, bytes + i) != 0) break;
      count = i + 1;
    }
  }
};

void sourceLine(uint32_t address) {
  SourcePosition pos{};
  const TargetAddress a{address, 0, 0};
  if (symFindLineOfAddress(&pos, &a, 0) != 1 || !pos.fileName) return;
  const char* text = nullptr;
  if (srcOpenFile(pos.fileName) == 0) text = srcGetLineText(pos.line, 2000);
  dbgClearErrors();
  cmdl::putLinef("%s$%u %s", pos.fileName, pos.line, text ? text : "");
}

}  // namespace

namespace cmdl {
void resetAssembleState() { g_asm = AssembleState{}; }
}  // namespace cmdl

using namespace cmdl;

extern "C" {

int cmdAssemble(CmdParsed* p) {
  if (argCount(p) != 2) return dbgSetError(5);
  TargetAddress at = g_asm.next;
  if (const CmdRangeRecord* r = argRange(p, 0)) {
    at = r->from;
  } else if (arg(p, 0)->kind == CMD_ARG_DOT || arg(p, 0)->kind == CMD_ARG_CURRENT) {
    at = g_asm.last;
  }
  char text[CMD_LINE_MAX + 1];
  std::snprintf(text, sizeof text, "%s", argText(p, 1));
  if (cmdExpandLine(text)) return -1;
  uint8_t code[kUaMaxCode];
  uint32_t length = 0;
  TargetAddress where = at;
  if (uaAssembleLine(text, &where, &length, code)) return -1;
  if (umWriteMemory(&at, 1, length, code) != length) return dbgGetErrorCount() ? -1 : dbgSetError(267);
  g_asm.last = at;
  g_asm.next = at;
  g_asm.next.offset += length;
  return 0;
}

int cmdDisassemble(CmdParsed* p) {
  const CmdRangeRecord* range = argRange(p, 0);
  uint32_t start = 0;
  bool haveEnd = false;
  uint32_t end = 0;
  if (range) {
    start = range->from.offset;
    if (range->isRange) {
      haveEnd = true;
      end = range->endOffset;
      if (end < start) return dbgSetError(13);
    }
  } else if (!omitted(p, 0)) {
    uint32_t pc = 0;
    if (urReadRegister(REG_PC, &pc)) return -1;
    start = pc;
  } else {
    uint32_t pc = 0;
    TargetAddress next{};
    cmdGetDisasmNext(&next);
    if (urReadRegister(REG_PC, &pc) || pc == g_asm.pc) {
      dbgClearErrors();
      start = next.offset;
    } else {
      start = g_asm.pc = pc;
    }
  }
  ReadBuffer buffer;
  buffer.size = haveEnd && uint64_t(end) - start + 1 < kReadMax ? end - start + 1 : kInstrMax;
  CmdCore* core = cmdCore();
  const int page = core && core->pageLength() < 16 ? core->pageLength() : 16;
  const bool source = utGetSourceDisplay() != 0;
  uint32_t at = start;
  int listed = 0;
  for (;;) {
    if (haveEnd ? at > end : listed >= page) break;
    uint8_t code[kInstrMax] = {};
    // An instruction that starts in the range is listed whole.
    const uint32_t got = buffer.fetch(at, kInstrMax, code);
    if (!got) break;
    const TargetAddress a{at, 0, 0};
    char text[256];
    uint32_t length = 0;
    if (uaDisassemble(&a, uint16_t(got), code, text, sizeof text, &length) != 0 || !length || length > got) break;
    if (listed && core && core->progressCheckAbort()) {
      srcCloseFile();
      return -2;
    }
    if (source) sourceLine(at);
    char label[512];
    if (symLabelAt(&a, label, sizeof label)) putLinef("%08X%14s%s:", at, "", label);
    char bytes[2 * kInstrMax + 1];
    char* b = bytes;
    for (uint32_t i = 0; i < length; ++i) b += std::snprintf(b, 3, "%02X", code[i]);
    putLinef("%08X %-12s     %s", at, bytes, text);
    ++listed;
    if (uint64_t(at) + length > 0xFFFFFFFFull) {
      at = 0;
      break;
    }
    at += length;
  }
  srcCloseFile();
  const TargetAddress next{at, 0, 0};
  cmdSetDisasmNext(&next);
  if (buffer.failed && !listed) return dbgGetErrorCount() ? -1 : dbgSetError(267);
  dbgClearErrors();
  return 0;
}

}  // extern "C"
