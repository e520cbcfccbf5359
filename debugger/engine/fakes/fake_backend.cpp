// The in-process fake back-end: its Pqdi table over one state object.
#include "fake_backend.h"

#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "kz_disasm.h"
#include "pqdi_services.h"

namespace kzfake {

namespace {

// The object that the table entries work on. They are captureless lambdas stored as plain function
// pointers, so they can't carry an object and reach it through this pointer. The object
// constructed or installed last is the current one.
FakeBackend* g_current = nullptr;
// There is no null check: an entry may run only while a FakeBackend is current.
FakeBackend& F() { return *g_current; }

// Eight upper-case digits with leading zeros, so 0x1F is logged as "0000001F". Tests that compare
// log lines depend on this form.
std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// The code is the power of two of the unit size: 0 is 1 byte, 2 is 4 bytes, 4 is 16 bytes. A code
// above 4 counts as single bytes.
uint32_t unitOf(uint32_t sizeCode) { return sizeCode <= 4 ? 1u << sizeCode : 1; }

// Reads byte by byte and stops at the first unmapped address with error 267. The bytes before it
// are already in out, and done tells how many there are; done has a meaning only when the result
// is nonzero. A mapped byte that was never written reads as 0.
int readBytes(uint32_t address, uint32_t n, uint8_t* out, uint32_t* done = nullptr) {
  for (uint32_t i = 0; i < n; ++i) {
    if (done) *done = i;
    if (!F().IsMapped(address + i)) return dbgSetError(267);
    auto it = F().memory.find(address + i);
    out[i] = it == F().memory.end() ? 0 : it->second;
  }
  return 0;
}

// The whole range is checked before the first byte is stored, so a write that runs into unmapped
// memory changes nothing.
int writeBytes(uint32_t address, uint32_t n, const uint8_t* in) {
  for (uint32_t i = 0; i < n; ++i)
    if (!F().IsMapped(address + i)) return dbgSetError(267);
  for (uint32_t i = 0; i < n; ++i) F().memory[address + i] = in[i];
  return 0;
}

// Logs the request and keeps a copy of it unless a result is forced for this name. A forced
// failure therefore leaves the break list as it was, and the caller returns that same result.
void breakCall(const char* name, const char* kind, PqdiBreakRequest* r) {
  F().Log(std::string(name) + " " + hex(r->address.offset) + " k" + std::to_string(r->kind));
  if (F().Result(name) == 0) F().breaks.push_back({kind, *r});
}

// Mode 1 removes the breaks of this list whose offset and request kind both match. Any other mode
// empties the whole list of that name and is logged as "all". A forced result leaves the list
// alone.
void cancelCall(const char* name, const char* kind, PqdiBreakRequest* r, uint32_t mode) {
  F().Log(std::string(name) + " " + (mode == 1 ? hex(r->address.offset) : std::string("all")));
  if (F().Result(name) != 0) return;
  auto& b = F().breaks;
  // The index moves on only when nothing was erased, because an erase shifts the next break into
  // the current place.
  for (size_t i = 0; i < b.size();) {
    if (b[i].kind == kind && (mode != 1 || (b[i].request.address.offset == r->address.offset &&
                                            b[i].request.kind == r->kind)))
      b.erase(b.begin() + long(i));
    else
      ++i;
  }
}

// Runs a go or a step to its end at once and leaves the outcome in status, for
// PqdiExecReadStatusMCU to fetch. executing stays true until that entry reports the stop.
void start(const char* name, bool go) {
  FakeBackend& f = F();
  f.Log(name);
  f.executing = true;
  // A scripted status takes precedence over the simulation and is used up, one for each start.
  // Register 23 serves as the PC and follows the scripted stop address.
  if (!f.script.empty()) {
    f.status = f.script.front();
    f.script.pop_front();
    f.reg[23] = f.status.stopPc.offset;
    return;
  }
  const uint32_t pc = f.reg[23];
  if (go) {
    // The first code break at or after the PC (a break at the PC itself
    // counts only when the go did not start there).
    uint32_t best = 0xFFFFFFFFu;
    // Needed besides best, because a break at 0xFFFFFFFF equals the starting value of best.
    bool found = false;
    // Data breaks don't stop a go here. With the PC at 0x1000 and breaks at 0x1000 and 0x1010, the
    // run stops at 0x1010, so a repeated go makes progress.
    for (const auto& b : f.breaks)
      if (b.kind != "data" && b.request.address.offset > pc && b.request.address.offset <= best) {
        best = b.request.address.offset;
        found = true;
      }
    // With no break ahead the target stops where it started, with the same reason 5 but with
    // breakKind left at 0xFFFFFFFF.
    f.status = FakeBackend::Stopped(found ? best : pc, 5);
    if (found) {
      f.status.breakKind = 0;
      // If several breaks share the stop address, the last one in the list gives breakKind.
      for (const auto& b : f.breaks)
        if (b.request.address.offset == best) f.status.breakKind = b.request.kind;
    }
  } else {
    // The buffer is zeroed because readBytes may fill only part of it near the end of a mapped
    // area, and its result is not looked at.
    uint8_t code[6] = {};
    readBytes(pc, 6, code);
    const uint32_t n = kzframe::DisasmInsLength(code);
    // A step goes to the next instruction in memory and doesn't follow branches. A length of 0
    // counts as 2 bytes, so the PC still moves: from 0x1000 to 0x1002.
    f.status = FakeBackend::Stopped(pc + (n ? n : 2), 11);
  }
  // Keeps the PC register equal to the reported stop address, from which the next start begins.
  f.reg[23] = f.status.stopPc.offset;
}

// Builds the table on an all-null base, so an entry that isn't assigned below is a null pointer.
// The name in an entry's log line is also the key under which a test forces its result.
PqdiEntries makeTable() {
  PqdiEntries t{};
  // Memory
  t.PqdiMemRead = [](const TargetAddress* a, uint32_t code, uint16_t* count, void* buffer) {
    // Logged before anything can change count, so the line shows the number of units asked for.
    F().Log("PqdiMemRead " + hex(a->offset) + " " + std::to_string(code) + " " + std::to_string(*count));
    if (int r = F().Result("PqdiMemRead")) return r;
    uint32_t done = 0;
    const int r = readBytes(a->offset, *count * unitOf(code), static_cast<uint8_t*>(buffer), &done);
    // After a partial read count becomes the number of whole units: 6 bytes read with code 2 make
    // 1 unit. A forced failure returns earlier and leaves count unchanged.
    if (r != 0) *count = uint16_t(done / unitOf(code));
    return r;
  };
  t.PqdiMemWrite = [](const TargetAddress* a, uint32_t code, uint16_t count, const void* data) {
    F().Log("PqdiMemWrite " + hex(a->offset) + " " + std::to_string(code) + " " + std::to_string(count));
    if (int r = F().Result("PqdiMemWrite")) return r;
    // Either all units are stored or none, as writeBytes checks the range first.
    return writeBytes(a->offset, count * unitOf(code), static_cast<const uint8_t*>(data));
  };
  t.PqdiMemFill = [](const PqdiRange* r, uint32_t code, uint16_t count, const void* pattern) {
    const uint32_t n = count * unitOf(code);
    std::string p;
    // The log line carries one full pattern in hex, whatever the length of the range.
    for (uint32_t i = 0; i < n; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X", static_cast<const uint8_t*>(pattern)[i]);
      p += b;
    }
    F().Log("PqdiMemFill " + hex(r->start.offset) + ".." + hex(r->end) + " " + p);
    if (int res = F().Result("PqdiMemFill")) return res;
    // The end address is included, and the 64-bit counter lets a range up to 0xFFFFFFFF finish.
    // The pattern starts at the range's start: AB CD over 0x10..0x14 gives AB CD AB CD AB. The
    // bytes go straight into memory, with no check that they are mapped.
    for (uint64_t x = r->start.offset, i = 0; x <= r->end; ++x, ++i)
      F().memory[uint32_t(x)] = static_cast<const uint8_t*>(pattern)[i % n];
    return 0;
  };
  t.PqdiMemMove = [](const PqdiRange* s, const TargetAddress* d, uint32_t) {
    F().Log("PqdiMemMove " + hex(s->start.offset) + ".." + hex(s->end) + " " + hex(d->offset));
    if (int res = F().Result("PqdiMemMove")) return res;
    // The source is read completely before the first write, so overlapping ranges move correctly.
    // The + 1 is there because the end address belongs to the range.
    std::vector<uint8_t> b(s->end - s->start.offset + 1);
    if (int r = readBytes(s->start.offset, uint32_t(b.size()), b.data())) return r;
    return writeBytes(d->offset, uint32_t(b.size()), b.data());
  };
  // Answers 0 when the ranges are equal and 1 with the record rewritten at the first difference.
  // Reading byte by byte means unmapped memory behind that difference causes no error.
  t.PqdiMemCompare = [](PqdiCompareRecord* r, uint32_t) {
    F().Log("PqdiMemCompare " + hex(r->range.start.offset) + ".." + hex(r->range.end) + " " + hex(r->second.offset));
    if (int res = F().Result("PqdiMemCompare")) return res;
    // The first differing byte: its addresses and values, answer 1.
    for (uint64_t s = r->range.start.offset, t = r->second.offset; s <= r->range.end && t <= 0xFFFFFFFFu; ++s, ++t) {
      uint8_t x = 0, y = 0;
      if (int e = readBytes(uint32_t(s), 1, &x)) return e;
      if (int e = readBytes(uint32_t(t), 1, &y)) return e;
      if (x != y) {
        r->range.start.offset = uint32_t(s);
        r->second.offset = uint32_t(t);
        r->firstValue = x;
        r->secondValue = y;
        return 1;
      }
    }
    return 0;
  };
  t.PqdiMemSearch = [](PqdiRange* r, uint32_t, const void* pattern, uint16_t length, uint16_t step) {
    F().Log("PqdiMemSearch " + hex(r->start.offset) + ".." + hex(r->end));
    if (int res = F().Result("PqdiMemSearch")) return res;
    // A step of 0 would never leave the first candidate, and an empty pattern would match at once.
    if (!length || !step) return dbgSetError(6);
    // A hit moves the range's start to it (answer 2).
    const auto* p = static_cast<const uint8_t*>(pattern);
    // A candidate counts only if the whole pattern fits in the range: with 4 bytes in 0x100..0x107
    // the last one is 0x104. step is the distance between candidates.
    for (uint64_t c = r->start.offset; c + length - 1 <= r->end; c += step) {
      uint16_t i = 0;
      for (; i < length; ++i) {
        uint8_t b = 0;
        // An unmapped byte ends the search with its error, even if a hit would follow later.
        if (int e = readBytes(uint32_t(c + i), 1, &b)) return e;
        if (b != p[i]) break;
      }
      if (i == length) {
        r->start.offset = uint32_t(c);
        return 2;
      }
    }
    return 0;
  };
  t.PqdiDecodeDisasm = [](const TargetAddress* a, uint16_t available, const uint8_t* code, uint32_t* length,
                          uint32_t size, char* text, uint32_t) {
    // The disassembler gets a six-byte buffer, padded with zeros when fewer bytes are available,
    // while available itself is passed on unchanged.
    uint8_t six[6] = {};
    std::memcpy(six, code, available < 6 ? available : 6);
    uint16_t n = 0;
    // The top four bits of the 16-bit chip number choose the instruction set: 0x1xxx gives set 1,
    // anything else set 0.
    const int set = (F().chip & 0xF000) == 0x1000 ? 1 : 0;
    const int r = kz::DisasmLine(set, a->offset, available, six, &n, size, text, nullptr);
    *length = n;
    return r;
  };
  // The count is what the test put into the state. PqdiMemRead doesn't advance it, and the same
  // holds for the other count entries.
  t.PqdiMemGetReadCnt = [] { return F().readCnt; };
  t.PqdiMemGetWriteCnt = [] { return F().writeCnt; };
  t.PqdiMemCheckHighSpeedAccess = [] { return F().highSpeed; };
  // Parallel download channel: logged, answering their forced result; the
  // write lands in memory as a plain write does.
  t.PqdiPrlCheckAdapter = [] { return F().Log("PqdiPrlCheckAdapter"), F().Result("PqdiPrlCheckAdapter"); };
  // Answers from the state without a log line, unlike the entries around it.
  t.PqdiPrlGetPort = [] { return int(F().parallelPort); };
  t.PqdiPrlInit = [](uint32_t port) {
    F().Log("PqdiPrlInit " + std::to_string(port));
    return F().Result("PqdiPrlInit");
  };
  t.PqdiPrlClose = [] { return F().Log("PqdiPrlClose"), F().Result("PqdiPrlClose"); };
  // The last argument is ignored. As in PqdiMemWrite, count is in units of the size code.
  t.PqdiPrlWriteMem = [](const TargetAddress* a, uint32_t code, uint32_t count, const void* data, uint32_t) {
    F().Log("PqdiPrlWriteMem " + hex(a->offset) + " " + std::to_string(code) + " " + std::to_string(count));
    if (int r = F().Result("PqdiPrlWriteMem")) return r;
    return writeBytes(a->offset, count * unitOf(code), static_cast<const uint8_t*>(data));
  };
  // Session entries: logged, answering their forced result.
  t.PqdiInitialize = [] { return F().Log("PqdiInitialize"), F().Result("PqdiInitialize"); };
  t.PqdiInitOpen = [] { return F().Log("PqdiInitOpen"), F().Result("PqdiInitOpen"); };
  t.PqdiInitClose = [] { return F().Log("PqdiInitClose"), F().Result("PqdiInitClose"); };
  t.PqdiExit = [] { return F().Log("PqdiExit"), F().Result("PqdiExit"); };
  t.PqdiInitIsDebugSession = [] { return F().Log("PqdiInitIsDebugSession"), F().Result("PqdiInitIsDebugSession"); };
  t.PqdiEnvSendCommand = [](uint32_t command, uintptr_t value, uintptr_t length) {
    std::string line = "PqdiEnvSendCommand " + std::to_string(command) + " " + std::to_string(value);
    // The load start notice {kind, flag}.
    if (command == 3 && value == 4 && length) {
      // For this one command the length argument carries the address of two 32-bit words, which is
      // why it is tested for zero before the cast.
      const uint32_t* w = reinterpret_cast<const uint32_t*>(length);
      line += " " + std::to_string(w[0]) + " " + std::to_string(w[1]);
    }
    F().Log(line);
    return F().Result("PqdiEnvSendCommand");
  };
  t.PqdiMemGetCompareCnt = [] { return F().compareCnt; };
  t.PqdiMemGetFillCnt = [] { return F().fillCnt; };
  t.PqdiMemGetMoveCnt = [] { return F().moveCnt; };
  t.PqdiMemGetSearchCnt = [] { return F().searchCnt; };
  // A negative accessibleBytes means that the whole range is accessible, so 0x100..0x1FF answers
  // 256. Any other value is the answer as it stands, whatever the range.
  t.PqdiMemChkAccessRangeF = [](const PqdiRange* r, const TargetAddress*, TargetAddress*, uint32_t) {
    F().Log("PqdiMemChkAccessRangeF");
    return F().accessibleBytes < 0 ? int(r->end - r->start.offset + 1) : F().accessibleBytes;
  };
  t.PqdiMemChkAccessRangeB = [](const PqdiRange* r, const TargetAddress*, TargetAddress*, uint32_t) {
    F().Log("PqdiMemChkAccessRangeB");
    return F().accessibleBytes < 0 ? int(r->end - r->start.offset + 1) : F().accessibleBytes;
  };
  t.PqdiMapSet = [](UmMapArea* a) {
    F().Log("PqdiMapSet " + hex(a->start.offset) + ".." + hex(a->end) + " " + std::to_string(a->attribute));
    // From here on the area's addresses count as mapped, provided its attribute is nonzero.
    F().areas.push_back(*a);
    return 0;
  };
  t.PqdiMemInitInaccessibleArea = [] {
    F().inaccessible.clear();
    return 0;
  };
  t.PqdiMemSetInaccessibleArea = [](const PqdiRange* r, uint32_t flag) {
    auto& v = F().inaccessible;
    // The flag 0xFFFFFFFF asks for removal and any other value adds an area, duplicates included.
    // Removal needs exactly the same start and end and takes the first match; error 6 tells that
    // there was none.
    if (flag != 0xFFFFFFFFu) return v.push_back({*r, flag}), 0;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].first.start.offset == r->start.offset && v[i].first.end == r->end) {
        v.erase(v.begin() + long(i));
        return 0;
      }
    return dbgSetError(6);
  };
  // As the framework answers: 1 for an area that exists, 0 for none.
  t.PqdiMemGetInaccessibleArea = [](int32_t n, PqdiRange* r, uint32_t* flag) {
    // The sign is tested first, since a negative number would turn into a huge index in the cast.
    if (n < 0 || size_t(n) >= F().inaccessible.size()) return 0;
    *r = F().inaccessible[size_t(n)].first;
    *flag = F().inaccessible[size_t(n)].second;
    return 1;
  };
  // Enabling sets the area's flag to 0 and disabling sets it to 7. The area keeps its place in the
  // list, so the numbers of the others stay valid.
  t.PqdiMemEnableInaccessibleArea = [](int32_t n) {
    if (n < 0 || size_t(n) >= F().inaccessible.size()) return 0;
    F().inaccessible[size_t(n)].second = 0;
    return 1;
  };
  t.PqdiMemDisableInaccessibleArea = [](int32_t n) {
    if (n < 0 || size_t(n) >= F().inaccessible.size()) return 0;
    F().inaccessible[size_t(n)].second = 7;
    return 1;
  };
  t.PqdiMapRead = [](uint32_t* count, UmMapArea* out) {
    *count = 0;
    // Copies every area, so out needs room for all of them; the count is an output only.
    for (const UmMapArea& a : F().areas) out[(*count)++] = a;
    // An empty map answers 4 rather than 0.
    return *count ? 0 : 4;
  };
  t.PqdiMapClear = [](uint32_t mode, UmMapArea* a) {
    // Logged only: the areas stay, so that the memory of a test stays mapped.
    F().Log("PqdiMapClear " + std::to_string(mode) + " " + hex(a->start.offset) + ".." + hex(a->end));
    return F().Result("PqdiMapClear");
  };
  // Registers
  t.PqdiRegRead = [](uint32_t n, uint32_t* v) {
    // Valid numbers are 0 to 23, the last being the PC. Reads of a single register are not logged.
    if (n >= 24) return dbgSetError(8);
    *v = F().reg[n];
    return 0;
  };
  t.PqdiRegWrite = [](uint32_t n, uint32_t v) {
    F().Log("PqdiRegWrite " + std::to_string(n) + " " + hex(v));
    // A forced result comes before the number check, so it is returned for an invalid register
    // too.
    if (int r = F().Result("PqdiRegWrite")) return r;
    if (n >= 24) return dbgSetError(8);
    // Writing register 23 moves the address from which the next go or step starts.
    F().reg[n] = v;
    return 0;
  };
  t.PqdiRegReadAll = [](uint32_t* v) {
    F().Log("PqdiRegReadAll");
    if (int r = F().Result("PqdiRegReadAll")) return r;
    // The whole register array is copied, so v must have room for all of it.
    std::memcpy(v, F().reg, sizeof F().reg);
    return 0;
  };
  // Breaks
  t.PqdiBrkSetSoft = [](PqdiBreakRequest* r) {
    // breakCall looks at the same forced result that is returned below, so a break is in the list
    // exactly when the caller sees 0.
    breakCall("PqdiBrkSetSoft", "soft", r);
    return F().Result("PqdiBrkSetSoft");
  };
  t.PqdiBrkSetHard = [](PqdiBreakRequest* r) {
    breakCall("PqdiBrkSetHard", "hard", r);
    return F().Result("PqdiBrkSetHard");
  };
  t.PqdiBrkSetData = [](PqdiBreakRequest* r) {
    breakCall("PqdiBrkSetData", "data", r);
    return F().Result("PqdiBrkSetData");
  };
  t.PqdiKZBrkSetRomC = [](PqdiBreakRequest* r) {
    // Breaks of the "rom" list stop a go just as "soft" and "hard" ones do; start leaves out only
    // "data".
    breakCall("PqdiKZBrkSetRomC", "rom", r);
    return F().Result("PqdiKZBrkSetRomC");
  };
  t.PqdiBrkCancelSoft = [](PqdiBreakRequest* r, uint32_t m) {
    // m is handed through as the mode: 1 for this one break, anything else for the whole list.
    cancelCall("PqdiBrkCancelSoft", "soft", r, m);
    return F().Result("PqdiBrkCancelSoft");
  };
  t.PqdiBrkCancelHard = [](PqdiBreakRequest* r, uint32_t m) {
    cancelCall("PqdiBrkCancelHard", "hard", r, m);
    return F().Result("PqdiBrkCancelHard");
  };
  t.PqdiBrkCancelData = [](PqdiBreakRequest* r, uint32_t m) {
    cancelCall("PqdiBrkCancelData", "data", r, m);
    return F().Result("PqdiBrkCancelData");
  };
  t.PqdiKZBrkCancelRomC = [](PqdiBreakRequest* r, uint32_t m) {
    cancelCall("PqdiKZBrkCancelRomC", "rom", r, m);
    return F().Result("PqdiKZBrkCancelRomC");
  };
  t.PqdiBrkGetSoftBreakMax = [] { return F().softMax; };
  t.PqdiBrkGetHardBreakMax = [] { return F().hardMax; };
  t.PqdiBrkGetDBreakMax = [] { return F().dataMax; };
  // The request itself is not looked at; only the fact that a watch is set is kept.
  t.PqdiBrkSetWatch = [](void*) {
    F().Log("PqdiBrkSetWatch");
    if (int r = F().Result("PqdiBrkSetWatch")) return r;
    F().watchSet = 1;
    return 0;
  };
  t.PqdiBrkCancelWatch = [] {
    F().Log("PqdiBrkCancelWatch");
    // The flag is cleared even if a failure is forced, whereas PqdiBrkSetWatch sets it only on
    // success.
    F().watchSet = 0;
    return F().Result("PqdiBrkCancelWatch");
  };
  // Execution
  t.PqdiExecInit = [] {
    F().Log("PqdiExecInit");
    return 0;
  };
  t.PqdiExecGoMCU = [] {
    // A forced failure doesn't run the target: the PC stays, and no scripted status is used up. It
    // logs here because start, which otherwise writes the line, isn't reached.
    if (int r = F().Result("PqdiExecGoMCU")) {
      F().Log("PqdiExecGoMCU");
      return r;
    }
    start("PqdiExecGoMCU", true);
    return 0;
  };
  t.PqdiExecStepMCU = [] {
    if (int r = F().Result("PqdiExecStepMCU")) {
      F().Log("PqdiExecStepMCU");
      return r;
    }
    start("PqdiExecStepMCU", false);
    return 0;
  };
  t.PqdiExecStepOverMCU = [] {
    // Moves by one instruction as PqdiExecStepMCU does, with no special treatment of calls. Unlike
    // there, the step is carried out even when a result is forced, and the result is returned
    // afterwards.
    start("PqdiExecStepOverMCU", false);
    return F().Result("PqdiExecStepOverMCU");
  };
  t.PqdiExecOneMCU = [] { return 0; };
  // The answer is set by the test and doesn't depend on the code at the PC.
  t.PqdiExecChkStepGo = [] { return F().chkStepGo; };
  t.PqdiExecChkStepOver = [] { return F().chkStepOver; };
  t.PqdiExecAbortMCU = [] {
    F().Log("PqdiExecAbortMCU");
    return 0;
  };
  t.PqdiExecReadStatusMCU = [](PqdiExecStatus* s) {
    // A forced failure leaves both the caller's status and the executing flag untouched.
    if (int r = F().Result("PqdiExecReadStatusMCU")) return r;
    *s = F().status;
    // Reading a stopped status (runState 2) is what ends execution for this back-end. A scripted
    // status with another runState keeps executing true.
    if (s->runState == 2) F().executing = false;
    return 0;
  };
  t.PqdiExecGetStepRange = [] { return F().stepRange; };
  // Takes effect at once for PqdiExecGetStepRange, but start doesn't use it: each step stays one
  // instruction.
  t.PqdiExecSetStepRange = [](uint32_t v) {
    F().Log("PqdiExecSetStepRange " + std::to_string(v));
    F().stepRange = int(v);
    return 0;
  };
  t.PqdiExecPermitToAccessTargetResource = [] {
    F().Log("PqdiExecPermitToAccessTargetResource");
    return 0;
  };
  t.PqdiExecForbidToAccessTragetResource = [] {
    F().Log("PqdiExecForbidToAccessTragetResource");
    return 0;
  };
  t.PqdiDecodeInsLen = [](const uint8_t* code) { return int(kzframe::DisasmInsLength(code)); };
  // Environment
  t.PqdiEnvGetChip = [] { return int(F().chip); };
  t.PqdiEnvGetMonitorID = [] { return int(F().monitorId); };
  t.PqdiInitReadMonInf = [](PqdiMonitorInfo* m) {
    if (int r = F().Result("PqdiInitReadMonInf")) return r;
    // As the emulator back-ends fill it: the first word stays 0, the monitor
    // id is PqdiEnvGetMonitorID's.
    *m = PqdiMonitorInfo{};
    // The structure was cleared just before, so this is its only filled field.
    m->version[0] = F().monitorVersion;
    return 0;
  };
// Entries that report one value through a pointer. #entry turns the name into the text used for
// both the log and the forced result, so the two can't drift apart. On a forced failure *v is not
// written.
#define KZ_FAKE_FLAG(entry, field)        \
  t.entry = [](uint32_t* v) {             \
    F().Log(#entry);                      \
    if (int r = F().Result(#entry)) return r; \
    *v = F().field;                       \
    return 0;                             \
  };
  KZ_FAKE_FLAG(PqdiKZEnvCheckExtTrace, extTrace)
  KZ_FAKE_FLAG(PqdiKZEnvCheckExtraEvent, extraEvent)
  KZ_FAKE_FLAG(PqdiKZEnvCheckStubMcu, stubMcu)
  KZ_FAKE_FLAG(PqdiKZEnvCheckEmlMem, emlMem)
  KZ_FAKE_FLAG(PqdiKZEnvCheckCableConnection, cable)
  KZ_FAKE_FLAG(PqdiKZEnvCheckRealTimeMon, realTimeMon)
  KZ_FAKE_FLAG(PqdiKZEnvReadRunMode, runMode)
  KZ_FAKE_FLAG(PqdiKZEnvReadAutoWait, autoWaitIndex)
  KZ_FAKE_FLAG(PqdiKZEvtReadCEventMode, codeEventMode)
  KZ_FAKE_FLAG(PqdiKZEvtReadDataEventMode, dataEventMode)
#undef KZ_FAKE_FLAG
#define KZ_FAKE_SET(entry)                                     \
  t.entry = [](uint32_t v) {                                   \
    F().Log(std::string(#entry) + " " + std::to_string(v));    \
    return F().Result(#entry);                                 \
  };
  KZ_FAKE_SET(PqdiKZEnvSetSuperVisorFlag)
  KZ_FAKE_SET(PqdiKZEnvSetICRSimulation)
  KZ_FAKE_SET(PqdiEnvSetMaxINT)
  KZ_FAKE_SET(PqdiEnvSetDirInf)
  KZ_FAKE_SET(PqdiEnvSetChip)
  KZ_FAKE_SET(PqdiKZEnvSetDefaultAutoWait)
  KZ_FAKE_SET(PqdiKZEnvSetAutoWait)
  KZ_FAKE_SET(PqdiKZEnvReportFPGAConfig)
  KZ_FAKE_SET(PqdiKZEnvSetPowerONDebugMode)
  KZ_FAKE_SET(PqdiEnvSetVerify)
  KZ_FAKE_SET(PqdiEnvSetTrigMode)
  KZ_FAKE_SET(PqdiEnvSetTimerScale)
  KZ_FAKE_SET(PqdiKZTrcSetControl)
  KZ_FAKE_SET(PqdiKZTrcSetBFMode)
  KZ_FAKE_SET(PqdiKZTrcSetBufferFullTraceMode)
  KZ_FAKE_SET(PqdiKZEvtSetCEventMode)
  KZ_FAKE_SET(PqdiKZEvtSetDataEventMode)
#undef KZ_FAKE_SET
  t.PqdiKZEnvSetAlignMode = [](uint32_t a, uint32_t b) {
    F().Log("PqdiKZEnvSetAlignMode " + std::to_string(a) + " " + std::to_string(b));
    // Both flags are kept even if a failure is forced, so PqdiKZEnvReadAlignMode gives back
    // whatever was sent last.
    F().alignFlags[0] = a, F().alignFlags[1] = b;
    return F().Result("PqdiKZEnvSetAlignMode");
  };
  t.PqdiKZEnvReadAlignMode = [](uint32_t* a, uint32_t* b) {
    *a = F().alignFlags[0], *b = F().alignFlags[1];
    return 0;
  };
  t.PqdiKZSeqSetSequential = [](uint32_t code, uint32_t level, const uint32_t* r) {
    // The longest line fits: 23 characters of name and blank, six numbers of up to 10 digits and 7
    // separators make 90, plus the terminator. r must point to four words.
    char b[96];
    std::snprintf(b, sizeof b, "PqdiKZSeqSetSequential %u %u {%u %u %u %u}", code, level, r[0], r[1], r[2], r[3]);
    F().Log(b);
    return F().Result("PqdiKZSeqSetSequential");
  };
// The comma operator logs first and then yields the forced result, which keeps the whole entry a
// single return statement.
#define KZ_FAKE_CALL(entry) t.entry = [] { return F().Log(#entry), F().Result(#entry); };
  KZ_FAKE_CALL(PqdiKZTrcInit)
  KZ_FAKE_CALL(PqdiMemInitAccessBusWidth)
  KZ_FAKE_CALL(PqdiKZMemInitRealtimeMonMap)
#undef KZ_FAKE_CALL
  t.PqdiEnvSetIrqIcr = [](uint32_t i, uint32_t level) {
    // Logged only: a result forced under this name has no effect.
    F().Log("PqdiEnvSetIrqIcr " + std::to_string(i) + " " + std::to_string(level));
    return 0;
  };
  t.PqdiMemSetModeRegister = [](const TargetAddress* a, uint32_t value, uint32_t flag) {
    // The value is written in hex but the flag in decimal, which matters to a test that compares
    // the whole line.
    F().Log("PqdiMemSetModeRegister " + hex(a->offset) + " " + hex(value) + " " + std::to_string(flag));
    return F().Result("PqdiMemSetModeRegister");
  };
  t.PqdiEnvSetICRStartAddr = [](const TargetAddress* a) {
    F().Log("PqdiEnvSetICRStartAddr " + hex(a->offset));
    return 0;
  };
  t.PqdiEnvSetDIRAddr = [](const TargetAddress* a) {
    F().Log("PqdiEnvSetDIRAddr " + hex(a->offset));
    return 0;
  };
  t.PqdiKZEnvSetEvaExtRom = [](uint32_t n, const void*) {
    // Only the count is logged; the data behind the pointer is not read.
    F().Log("PqdiKZEnvSetEvaExtRom " + std::to_string(n));
    return 0;
  };
  t.PqdiKZEnvSetWatchVolt = [](uint8_t up, uint8_t low) {
    // std::to_string takes the bytes as integers, so they appear as numbers and not as characters.
    F().Log("PqdiKZEnvSetWatchVolt " + std::to_string(up) + " " + std::to_string(low));
    return 0;
  };
  t.PqdiInitExeConfig = [](uint32_t n, const uint8_t* numbers) {
    std::string line = "PqdiInitExeConfig " + std::to_string(n);
    // All n numbers go into one line, so a single comparison checks both their values and their
    // order.
    for (uint32_t i = 0; i < n; ++i) line += " " + std::to_string(numbers[i]);
    F().Log(line);
    return 0;
  };
  t.PqdiEnvReadILMax = [] { return int(F().ilMax); };
  t.PqdiEnvCheckILM = [](uint16_t level) {
    F().Log("PqdiEnvCheckILM " + std::to_string(level));
    // The level has no influence on the answer; a test sets ilmPass for the outcome it wants.
    return F().ilmPass;
  };
  t.PqdiEnvSetHitInterrupt = [](int32_t n) {
    F().Log("PqdiEnvSetHitInterrupt " + std::to_string(n));
    return 0;
  };
  t.PqdiEnvSetPortAddr = [](const TargetAddress* a, uint32_t direction, uint32_t size) {
    // Here the port address is logged in decimal, not through hex as in the memory entries: port
    // 0x10 appears as 16. PqdiEnvClrPortAddr does the same.
    F().Log("PqdiEnvSetPortAddr " + std::to_string(a->offset) + " " + std::to_string(direction) + " " +
            std::to_string(size));
    return F().Result("PqdiEnvSetPortAddr");
  };
  t.PqdiEnvClrPortAddr = [](const TargetAddress* a, uint32_t direction, uint32_t size) {
    F().Log("PqdiEnvClrPortAddr " + std::to_string(a->offset) + " " + std::to_string(direction) + " " +
            std::to_string(size));
    return 0;
  };
  t.PqdiEnvGetInterrupt = [](uint32_t n, uint8_t* level) {
    // An interrupt for which the test entered no level reports 31.
    auto it = F().interruptLevels.find(n);
    *level = it == F().interruptLevels.end() ? 31 : it->second;
    return 0;
  };
  t.PqdiEnvReadTimer = [](uint32_t* r) {
    // The timer is copied before the forced result is considered, so r is filled even when a
    // failure is returned.
    std::memcpy(r, F().timer, sizeof F().timer);
    return F().Result("PqdiEnvReadTimer");
  };
  t.PqdiEnvClearTimer = [] {
    // A forced value becomes the debugger's error code and the answer is -1, where
    // PqdiEnvReadTimer returns the forced value itself.
    const int r = F().Result("PqdiEnvClearTimer");
    if (r) dbgSetError(uint16_t(r));
    return r ? -1 : 0;
  };
  // Events
#define KZ_FAKE_EVENT_SET(entry)                                                        \
  t.entry = [](const void* e) {                                                         \
    F().Log(std::string(#entry) + " " + std::to_string(static_cast<const uint32_t*>(e)[1])); \
    return F().Result(#entry);                                                          \
  };
// Entries that take a list of event numbers. Cancelling events 1 and 3 is logged as the entry's
// name followed by " 1 3"; no event state is kept.
#define KZ_FAKE_EVENT_LIST(entry)                                          \
  t.entry = [](uint32_t n, const uint32_t* numbers) {                      \
    std::string line = #entry;                                             \
    for (uint32_t i = 0; i < n; ++i) line += " " + std::to_string(numbers[i]); \
    F().Log(line);                                                         \
    return F().Result(#entry);                                             \
  };
  // An event set logs only the second 32-bit word of the event, so e must point to at least two
  // words.
  KZ_FAKE_EVENT_SET(PqdiKZEvtSetCEvent)
  KZ_FAKE_EVENT_SET(PqdiKZEvtSetDataEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtCancelCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtEnableCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtDisableCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtCancelDataEvent)
  KZ_FAKE_EVENT_SET(PqdiKZEvtSetExtCEvent)
  KZ_FAKE_EVENT_SET(PqdiKZEvtSetExtDataEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtCancelExtCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtEnableExtCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtDisableExtCEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtCancelExtDataEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtEnableExtDataEvent)
  KZ_FAKE_EVENT_LIST(PqdiKZEvtDisableExtDataEvent)
#undef KZ_FAKE_EVENT_SET
#undef KZ_FAKE_EVENT_LIST
  t.PqdiKZEvtGetCodeEventMaxNumber = [] { return F().codeEventMax; };
  t.PqdiKZEvtGetDataEventMaxNumber = [] { return F().dataEventMax; };
  t.PqdiKZTrcSetDataArea = [](const TargetAddress* a, uint32_t mask, uint32_t access) {
    char b[64];
    std::snprintf(b, sizeof b, "PqdiKZTrcSetDataArea %08X %08X %u", a->offset, mask, access);
    F().Log(b);
    // The area, mask and access are kept even if a failure is forced; PqdiKZTrcReadDataArea hands
    // them back.
    F().traceArea = *a;
    F().traceAreaMask = mask;
    F().traceAreaAccess = access;
    return F().Result("PqdiKZTrcSetDataArea");
  };
  // Coverage over the kept areas: two addresses per byte of the data
  // (even 0x10, odd 0x01).
  t.PqdiCovInitArea = [] {
    F().Log("PqdiCovInitArea");
    // Only the areas go. The executed addresses stay until PqdiCovClearData or PqdiCovWriteData
    // removes them.
    F().covAreas.clear();
    return F().Result("PqdiCovInitArea");
  };
  t.PqdiCovCheckArea = [](const PqdiRange* r) {
    F().Log("PqdiCovCheckArea " + hex(r->start.offset) + ".." + hex(r->end));
    // The answer is the test's covCheck and is not worked out from the range.
    return F().covCheck;
  };
  t.PqdiCovSetArea = [](uint32_t n, const PqdiRange* r) {
    std::string line = "PqdiCovSetArea " + std::to_string(n);
    for (uint32_t i = 0; i < n; ++i) line += " " + hex(r[i].start.offset) + ".." + hex(r[i].end);
    F().Log(line);
    if (int e = F().Result("PqdiCovSetArea")) return e;
    // Replaces the earlier list instead of adding to it. After a forced failure the old areas
    // remain.
    F().covAreas.assign(r, r + n);
    return 0;
  };
  // The flag changes before the forced result is returned, so even a failing call switches
  // coverage on; PqdiCovDisable works the same way.
  t.PqdiCovEnable = [] { return F().Log("PqdiCovEnable"), F().covEnabled = 1, F().Result("PqdiCovEnable"); };
  t.PqdiCovDisable = [] { return F().Log("PqdiCovDisable"), F().covEnabled = 0, F().Result("PqdiCovDisable"); };
  t.PqdiCovReadStatus = [](uint32_t* s) { return *s = F().covEnabled, 0; };
  t.PqdiCovSetMapAttr = [](uint16_t a) { return F().covMapAttr = a, 0; };
  // The attribute comes back in the lower half with 0xABCD above it, so 3 reads as 0xABCD0003 and
  // the caller has to mask off the upper 16 bits.
  t.PqdiCovReadMapAttr = [](uint32_t* a) { return *a = F().covMapAttr | 0xABCD0000u, 0; };
  t.PqdiCovClearData = [](const PqdiRange* r) {
    F().Log("PqdiCovClearData " + hex(r->start.offset) + ".." + hex(r->end));
    auto& m = F().covExecuted;
    // The map is ordered by address, so the two bounds enclose exactly the range, its end
    // included. The addresses are erased even if a failure is forced.
    m.erase(m.lower_bound(r->start.offset), m.upper_bound(r->end));
    return F().Result("PqdiCovClearData");
  };
  t.PqdiCovReadData = [](const PqdiRange* r, uint8_t* b) {
    F().Log("PqdiCovReadData " + hex(r->start.offset) + ".." + hex(r->end));
    if (int e = F().Result("PqdiCovReadData")) return e;
    // Counted in 64 bits, as the range 0..0xFFFFFFFF would give 0 in 32. The size is then rounded
    // up: 5 addresses need 3 bytes, which the caller's buffer must hold.
    const uint64_t n = uint64_t(r->end) - r->start.offset + 1;
    std::memset(b, 0, size_t((n + 1) / 2));
    const auto& m = F().covExecuted;
    for (auto it = m.lower_bound(r->start.offset); it != m.end() && it->first <= r->end; ++it) {
      // The half of the byte depends on the distance from the range's start, not on the address
      // itself. With a start of 0x1000, address 0x1003 has k = 3 and sets 0x01 in byte 1.
      const uint64_t k = it->first - r->start.offset;
      b[k / 2] |= (k & 1) ? 0x01 : 0x10;
    }
    return 0;
  };
  t.PqdiCovWriteData = [](const PqdiRange* r, const uint8_t* b) {
    F().Log("PqdiCovWriteData " + hex(r->start.offset) + ".." + hex(r->end));
    // The reverse of PqdiCovReadData: a set bit marks the address as executed and a clear bit
    // removes the mark, so the data replaces the old state of the whole range.
    for (uint64_t a = r->start.offset; a <= r->end; ++a) {
      const uint64_t k = a - r->start.offset;
      if (b[k / 2] & ((k & 1) ? 0x01 : 0x10)) F().covExecuted[uint32_t(a)] = 1;
      else F().covExecuted.erase(uint32_t(a));
    }
    return F().Result("PqdiCovWriteData");
  };
  t.PqdiCovReadCount = [](const PqdiRange* r, uint32_t* count) {
    const auto& m = F().covExecuted;
    uint32_t n = 0;
    for (auto it = m.lower_bound(r->start.offset); it != m.end() && it->first <= r->end; ++it) ++n;
    // The first word is always 1; the number of executed addresses in the range is in the second.
    count[0] = 1;
    count[1] = n;
    return 0;
  };
  // The RAM checker's channels.
  t.PqdiRamChkInitialize = [] { return F().Log("PqdiRamChkInitialize"), F().Result("PqdiRamChkInitialize"); };
  t.PqdiRamChkSetInterval = [](uint16_t v) {
    F().Log("PqdiRamChkSetInterval " + std::to_string(v));
    return F().ramInterval = v, 0;
  };
  t.PqdiRamChkEnable = [] { return F().Log("PqdiRamChkEnable"), F().ramEnabled = 1, 0; };
  t.PqdiRamChkDisable = [] { return F().Log("PqdiRamChkDisable"), F().ramEnabled = 0, 0; };
  t.PqdiRamChkGetMaxChannel = [] { return F().ramChannels; };
  t.PqdiRamChkSetAddr = [](uint32_t c, const TargetAddress* a, uint32_t size, uint32_t access) {
    char b[80];
    std::snprintf(b, sizeof b, "PqdiRamChkSetAddr %u %08X %u %u", c, a->offset, size, access);
    F().Log(b);
    // A channel must be below ramChannels and, however large that is set, below 16. The refused
    // call is still logged, and -1 comes back with no error code set.
    if (c >= uint32_t(F().ramChannels) || c >= 16) return -1;
    F().ram[c] = {true, *a, size, access};
    return 0;
  };
  t.PqdiRamChkGetAddr = [](uint32_t c, TargetAddress* a, uint32_t* size, uint32_t* access) {
    // A channel that was never set or has been cancelled answers -1 and leaves the three outputs
    // alone.
    if (c >= 16 || !F().ram[c].set) return -1;
    *a = F().ram[c].address, *size = F().ram[c].size, *access = F().ram[c].access;
    return 0;
  };
  t.PqdiRamChkCancelAddr = [](uint32_t c) {
    F().Log("PqdiRamChkCancelAddr " + std::to_string(c));
    if (c >= 16) return -1;
    // Resets the entire entry, including the mark that it is set. Cancelling an unused channel
    // succeeds as well.
    F().ram[c] = {};
    return 0;
  };
  t.PqdiKZTrcReadDataArea = [](TargetAddress* a, uint32_t* mask, uint32_t* access) {
    *a = F().traceArea;
    *mask = F().traceAreaMask;
    *access = F().traceAreaAccess;
    return 0;
  };
  t.PqdiKZEvtReadMode = [](uint32_t* m) {
    *m = F().eventMode;
    return 0;
  };
  t.PqdiKZEvtSetMode = [](uint32_t m) {
    F().Log("PqdiKZEvtSetMode " + std::to_string(m));
    // PqdiKZEvtReadMode returns this value; no forced result applies to either of the two.
    F().eventMode = m;
    return 0;
  };
  t.PqdiChangeInfSetRegister = [] {
    F().Log("PqdiChangeInfSetRegister");
    return 0;
  };
  t.PqdiChangeInfSetPC = [] {
    F().Log("PqdiChangeInfSetPC");
    return 0;
  };
  return t;
}

EngineServices makeServices() {
  EngineServices s{};
  s.getDebugType = [] { return F().debugType; };
  s.archBlockBigEndian = [] { return F().bigEndian; };
  s.archBlockBitOrder = [] { return F().bitOrder; };
  s.archBlockBitFieldOrder = [] { return F().bitFieldOrder; };
  s.archWord3 = [] { return 64; };
  s.envGetChip = [] { return int(F().chip); };
  s.envGetSendLength = [] { return F().sendLength; };
  // Goes through the installed table rather than straight to memory, so an engine read made by way
  // of the services is logged and obeys a result forced for PqdiMemRead.
  s.memRead = [](const TargetAddress* a, uint32_t code, uint16_t* count, void* buffer) {
    return engPqdi().PqdiMemRead(a, code, count, buffer);
  };
  s.memWrite = [](const TargetAddress* a, uint32_t code, uint16_t count, const void* bytes) {
    return engPqdi().PqdiMemWrite(a, code, count, bytes);
  };
  s.mapSet = [](UmMapArea* a) { return engPqdi().PqdiMapSet(a); };
  return s;
}

}  // namespace

// A new object is ready for use at once: it becomes current, its tables are installed, and it
// counts as stopped at address 0 with reason 255.
FakeBackend::FakeBackend() {
  g_current = this;
  status = Stopped(0, 255);
  Install();
}

FakeBackend::~FakeBackend() {
  engSetPqdi(nullptr);
  engSetServices(nullptr);
  // Only the current object clears the pointer, so destroying an older one doesn't take it from a
  // newer one.
  if (g_current == this) g_current = nullptr;
}

FakeBackend* FakeBackend::Current() { return g_current; }

// Can be called again to make this object the current one after another was installed. The state
// is kept; just the pointer, the table and the services are set.
void FakeBackend::Install() {
  g_current = this;
  const PqdiEntries t = makeTable();
  engSetPqdi(&t);
  const EngineServices s = makeServices();
  engSetServices(&s);
}

// Adds an area with its end included, like PqdiMapSet but without a log line. Reads and writes
// through the table fail until an area covers the address.
void FakeBackend::Map(uint32_t start, uint32_t end, uint32_t attribute) {
  UmMapArea a{};
  a.start.offset = start;
  a.end = end;
  a.attribute = attribute;
  areas.push_back(a);
}

// One covering area with a nonzero attribute is enough, even if another that overlaps it has
// attribute 0.
bool FakeBackend::IsMapped(uint32_t address) const {
  for (const UmMapArea& a : areas)
    if (a.attribute && address >= a.start.offset && address <= a.end) return true;
  return false;
}

// Writes past the map check and the log, so a test can prepare memory before or without mapping
// it. PqdiMemRead still refuses such addresses until they are mapped.
void FakeBackend::Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) memory[address + uint32_t(i)] = bytes[i];
}

// Unlike PqdiMemRead this can't fail: an address that was never written gives 0, mapped or not.
std::vector<uint8_t> FakeBackend::Peek(uint32_t address, uint32_t n) const {
  std::vector<uint8_t> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    auto it = memory.find(address + i);
    out[i] = it == memory.end() ? 0 : it->second;
  }
  return out;
}

// The high byte goes first whatever bigEndian says: 0x1234 is stored as 12 34.
void FakeBackend::PokeHalf(uint32_t address, uint16_t v) { Poke(address, {uint8_t(v >> 8), uint8_t(v)}); }

// Builds a status that PqdiExecReadStatusMCU takes as stopped. breakKind 0xFFFFFFFF stands for no
// break; start replaces it when a break was hit. Tests can queue the result in script.
PqdiExecStatus FakeBackend::Stopped(uint32_t pc, uint32_t reason) {
  PqdiExecStatus s{};
  s.runState = 2;
  s.stopPc.offset = pc;
  s.stopReason = reason;
  s.breakKind = 0xFFFFFFFFu;
  return s;
}

// Returns the matching lines in call order. The match is on the beginning only, so "PqdiExecStep"
// also finds PqdiExecStepOverMCU, and an empty prefix returns the whole log.
std::vector<std::string> FakeBackend::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// A name with no forced result answers 0, which the entries take as success. Looking it up doesn't
// use it up, so a forced result holds for every later call until the test removes it.
int FakeBackend::Result(const char* name) const {
  auto it = results.find(name);
  return it == results.end() ? 0 : it->second;
}

}  // namespace kzfake
