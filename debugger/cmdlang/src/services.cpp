// Services shared by the command handlers: the "Not found" line, output
// allocation, column text, access bits from qualifiers, overflow-safe
// adding, the next disassembly address and the availability checks.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {
// Holds the evaluator and core that the command language works through, the next disassembly
// address, and small helpers for handlers. The two pointers are set from outside, stay null until
// then and are not freed here, so users test them first.
CmdEvaluator* gEvaluator = nullptr;
CmdCore* gCore = nullptr;
TargetAddress gDisasmNext{};
}  // namespace

void cmdSetEvaluator(CmdEvaluator* evaluator) { gEvaluator = evaluator; }
CmdEvaluator* cmdEvaluator() { return gEvaluator; }
void cmdSetCore(CmdCore* core) { gCore = core; }
CmdCore* cmdCore() { return gCore; }

extern "C" {

void cmdPutNotFound(void) {
  if (gCore) gCore->putLine("Not found");
}

int cmdAllocOut(size_t size, void** out) {
  *out = std::malloc(size);
  return *out ? 0 : dbgSetError(264);
}

void cmdFreeIfSet(void* block) {
  if (block) std::free(block);
}

// Writes no terminator; the returned position is where the next piece or the zero goes.
char* cmdCopyText(const char* text, char* destination) {
  size_t n = std::strlen(text);
  std::memcpy(destination, text, n);
  return destination + n;
}

// Pads but never cuts: at width 4, "ab" gets two spaces, while "abcdef" ends at destination + 6.
char* cmdCopyPadded(const char* text, int width, char* destination) {
  char* p = cmdCopyText(text, destination);
  while (p - destination < width) *p++ = ' ';
  return p;
}

// The default applies only without qualifiers. Read and write together give 1 | 2 = 3.
int cmdAccessFromQualifiers(const CmdParsed* parsed, int defaultBits) {
  if (!parsed->qualCount) return defaultBits;
  int bits = 0;
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s) {
    if (parsed->quals[s] == QUAL_CODE) bits |= 4;
    if (parsed->quals[s] == QUAL_READ) bits |= 1;
    if (parsed->quals[s] == QUAL_WRITE) bits |= 2;
  }
  return bits;
}

int cmdAddNoOverflow(uint32_t* word, uint32_t count) {
  // Tested before adding, so *word is unchanged on failure: 0xFFFFFFF0 takes 0x0F but refuses
  // 0x10.
  if (count > 0xFFFFFFFFu - *word) return 1;
  *word += count;
  return 0;
}

void cmdSetDisasmNext(const TargetAddress* address) { gDisasmNext = *address; }
void cmdGetDisasmNext(TargetAddress* address) { *address = gDisasmNext; }

int cmdCheckTaskTrace(void) { return gCore && gCore->taskTraceSupport() ? 0 : dbgSetError(287); }
int cmdCheckSysCallBreak(void) { return gCore && gCore->sysCallBreakSupport() ? 0 : dbgSetError(287); }
int cmdCheckDispatchBreak(void) { return gCore && gCore->dispatchBreakSupport() ? 0 : dbgSetError(287); }

}  // extern "C"
