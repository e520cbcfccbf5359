// The run loop: slices and steps over the decoded records, decoding an
// address on its first execution, code breaks before each instruction,
// stops after it, resets, standby, the status record and the counters.
#include <atomic>
#include <cstring>

#include "fastsim/engine.h"
#include "fastsim/executors.h"

namespace kzfs {
namespace {

void ResetRegisters() {
  g.flagT = g.flagD0 = g.flagD1 = 0;
  g.flagCcr6 = 0;
  g.flagI = g.flagN = g.flagZ = g.flagV = g.flagC = 0;
  g.flagS = 0;
  std::memset(g.r, 0, sizeof(g.r));
  g.otherSp = 0;
  g.mdh = g.mdl = g.rp = 0;
  g.tbr = 0x000FFC00;
  g.ilm = 15;
}


// The reset that a program write to STBYC requested, at the end of the
// instruction; the vector is read as a program access.
void ResetDuringRun() {
  g.standbyState = 0;
  uint32_t target;
  g.cycleCount += ReadDataSlow(kResetVector, 4, &target);
  if (g.traceControl & 0x08) TraceAppend(g.pc, 1);
  const uint32_t idx = RecordAt(target);
  if (idx == 0 || idx == kNoCode) {
    CodeChanged();
    g.pool[g.cur].exec = 0;
    g.stopRequest = kStopGuardFetch;
    g.stopAddress = target;
    throw Unwind{};
  }
  g.cur = idx;
  g.stoppedPc = g.pc = target;
  ResetRegisters();
  SetPeriodicInterrupt(0, 0, 0, 0, 0);
  WriteControlDefaults();
}

// First execution, or hooks on the instruction's halfwords.
void Fetch(Engine& e, Insn& d) {
  const uint32_t a = e.pc;
  Page* p = PageOf(a);
  if (d.exec == kExDecode) {
    p->flags[HalfIndex(a)] |= kAccExec;
    e.decodeLength = 2;
    if (const AccessHook hook = HookOfSlot(SideOf(p, a))) {
      uint32_t value = p->data[HalfIndex(a)], wait = 0;
      const uint64_t generation = e.codeGeneration, releases = e.poolReleases;
      hook(a, &value, 0x11, uint32_t(e.cycleCount), uint32_t(e.cycleCount >> 32), &wait,
           (d.flags & kInsnRmw) ? 1 : 0);
      // The hook may have unmapped the page or mapped it anew.
      if (e.codeGeneration != generation) [[unlikely]] p = FetchPageAfterHook(a, releases);
    }
    const uint16_t word = p->data[HalfIndex(a)];
    e.pc = a + 2;
    try {
      DecodeInstruction(e.cur, word);
    } catch (const Unwind&) {
      d.exec = kExDecode;
      throw;
    }
    d.length = uint8_t(e.decodeLength);
    d.flags &= uint8_t(~kInsnFetchHook);
    for (uint32_t k = 0; k < d.length; k += 2) {
      Page* q = PageOf(a + k);
      if (q && (q->flags[HalfIndex(a + k)] & kSpecial)) d.flags |= kInsnFetchHook;
    }
    e.pc = a + d.length;
    return;
  }
  const uint64_t releases = e.poolReleases;
  ReportFetch(d, a);
  // A hook cleared the executor, or unmapped everything (the record is
  // held until the run ends, but it is no longer the address's).
  if (d.exec == kExDecode || e.poolReleases != releases) {
    e.stopRequest = kStopHookCleared;
    throw Unwind{};
  }
  e.pc = a + d.length;
}

// The next instruction (e.cur at e.pc): looked up when its record is not
// linked yet, then its code break. True when the run stops there.
bool CheckNext(Engine& e, uint32_t prevIdx, uint32_t prevAddress) {
  uint32_t idx = e.cur;
  if (idx == 0) {
    idx = RecordAt(e.pc);
    if (idx == 0 || idx == kNoCode) {
      e.stopRequest = kStopGuardFetch;
      e.stopAddress = e.pc;
      return true;
    }
    Insn& prev = e.pool[prevIdx];
    if ((prev.flags & kInsnHasTarget) && prev.target == 0 && e.pc == prev.imm) prev.target = idx;
    else if (prev.next == 0 && e.pc == prevAddress + prev.length) prev.next = idx;
    e.cur = idx;
  }
  Insn& n = e.pool[idx];
  if (!(n.flags & kInsnBreak)) return false;
  auto it = e.codeBreaks.find(e.pc);
  if (it == e.codeBreaks.end()) return false;
  CodeBreak& b = it->second;
  const uint32_t old = b.hitCount++;
  if (old != b.passCount) {
    e.pendingCodeBreak = true;
    e.pendingCodeBreakAddress = e.pc;
    return false;
  }
  if (b.callback) {
    const uint64_t releases = e.poolReleases;
    b.callback(0, e.pc);
    // The call-back unmapped everything: the instruction's record went.
    if (e.poolReleases != releases) [[unlikely]] {
      e.stopRequest = kStopGuardFetch;
      e.stopAddress = e.pc;
      return true;
    }
  }
  if (!(n.flags & kInsnBreakStop)) return false;
  e.stopAddress = e.pc;
  e.pendingCodeBreak = true;
  e.pendingCodeBreakAddress = e.pc;
  e.stopRequest = kStopCodeBreak;
  return true;
}

uint32_t ResultOf(uint32_t sr) {
  if (sr == 0) return 0x100;
  uint32_t r = 0x300;
  if (sr & kStopDataRead) r = 0x900;
  if (sr & kStopDataWrite) r = 0xA00;
  if (sr & kStopCodeBreak) r = 0x800;
  if (sr & 8) r = 0xC00 | ((sr & 3) << 8);
  if (sr & kStopUnbuilt) r = 0x300;
  if (sr & kStopHookCleared) r = 0;
  if (sr & kStopNoMemory) r = 0x100;
  if (sr & kStopReset) r = 0x200;
  return r;
}

}  // namespace

// A fetch hook's result and wait are both counted as cycles; the plug-in's
// hook answers with its read event's result, a yes or no rather than a count
// (any nonzero value means ordinary memory), so only its wait counts.
void ReportFetch(const Insn& d, uint32_t a) {
  Engine& e = g;
  for (uint32_t k = 0; k < d.length; k += 2) {
    const uint32_t h = a + k;
    Page* q = PageOf(h);
    if (!q) continue;
    const AccessHook hook = HookOfSlot(SideOf(q, h));
    if (!hook) continue;
    uint32_t value = q->data[HalfIndex(h)], wait = 0;
    const uint32_t r = hook(h, &value, 0x11, uint32_t(e.cycleCount), uint32_t(e.cycleCount >> 32), &wait,
                            (d.flags & kInsnRmw) ? 1 : 0);
    e.cycleCount += uint64_t(wait) + (hook == e.pluginAccessHook ? 0 : r);
  }
}

Page* FetchPageAfterHook(uint32_t a, uint64_t releases) {
  Page* p = PageOf(a);
  if (!p || CodeIndexAt(p, a) == kNoCode || g.poolReleases != releases) FetchStop(a);
  return p;
}

void FetchStop(uint32_t address) {
  g.stopRequest = kStopGuardFetch;
  g.stopAddress = address;
  throw Unwind{};
}

void ContinueAt(uint32_t target) {
  if (g.traceControl & 0x08) TraceAppend(g.pc, 1);
  const uint32_t idx = RecordAt(target);
  if (idx == 0 || idx == kNoCode) {
    CodeChanged();
    g.pool[g.cur].exec = 0;
    FetchStop(target);
  }
  g.cur = idx;
  g.stoppedPc = g.pc = target;
}

namespace {

// Standby: the iterations pass without an instruction.
void Standby(Engine& e, uint32_t& remaining) {
  while (remaining && e.standbyState) {
    --remaining;
    ++e.standbyIterations;
    // At least one cycle per iteration: the write that entered standby may
    // have cost none, and timed requests would then never fall due.
    if (e.interruptsEnabled && InterruptWorkPending()) StandbyStep(e.standbyCycles ? e.standbyCycles : 1);
  }
}

// Everything unmapped by a call-out during or after an instruction (an
// access's hook or plug-in event, the end event, an interrupt's event):
// the instruction completes, and the run stops at the next one's address
// as a guarded fetch (the records it would go on with went), unless it
// stops for another reason already; a reset asked for as well is made,
// and the run goes on from the vector with the records there are now.
void StopForLostCode(Engine& e, uint32_t next) {
  if (e.stopRequest) return;
  e.stopRequest = kStopGuardFetch;
  e.stopAddress = next;
}

// The loop proper, from e.cur at e.pc; true when a stop ended it. It keeps
// the current record, pc, cycle count and count in registers; the engine's
// copies are written before each executor (hooks, traces, slow paths and an
// unwind read them) and read back only after the slow paths that change
// them. An unwind leaves it through the caller. After every call-out it
// compares the count of record releases: a change ends the run (above).
[[gnu::noinline]] bool RunLoop(Engine& e, uint32_t requested, uint32_t* remainingOut) {
  Insn* const pool = e.pool;
  uint64_t releases = e.poolReleases;
  uint32_t remaining = requested;
  Standby(e, remaining);
  if (e.poolReleases != releases) [[unlikely]] {
    // An interrupt's event in standby.
    StopForLostCode(e, e.pc);
    *remainingOut = remaining;
    return true;
  }
  uint32_t cur = e.cur, pc = e.pc;
  uint64_t cyc = e.cycleCount;
  bool checkNext = false, stopped = false;
  // What follows an instruction (d at a, its executor's cycles) once a
  // stop, an abort, interrupt work or standby asks for it: true when the
  // loop ends there.
  auto after = [&](const Insn& d, uint32_t a, uint32_t cycles) {
    const uint32_t prevIdx = e.cur, prevAddress = e.insnAddress;
    e.cur = cur;
    e.pc = pc;
    e.cycleCount = cyc;
    if (e.stopRequest & kStopReset) {
      e.stopRequest = 0;
      e.stopAddress = 0;
      ResetDuringRun();
      // The vector's record is one of the records there are now.
      releases = e.poolReleases;
    }
    if (e.stopRequest) {
      stopped = true;
      return true;
    }
    if (e.interruptWork) {
      // INTE advanced and accepted in its executor.
      if (e.interruptsEnabled) {
        AdvanceEventsTo(e.cycleCount);
        if (d.exec != kExInte) AcceptAfter(d, a, pc);
      }
      PeriodicIcrStep(cycles);
    }
    if (e.standbyState) {
      e.standbyCycles = cycles;
      Standby(e, remaining);
    }
    if (e.poolReleases != releases) [[unlikely]] {
      // An interrupt's event: the record of the handler (or of the next
      // instruction) went.
      StopForLostCode(e, e.pc);
      stopped = true;
      return true;
    }
    cur = e.cur;
    pc = e.pc;
    cyc = e.cycleCount;
    e.cur = prevIdx;
    e.insnAddress = prevAddress;
    if (AbortAsked(e)) {
      // The iteration completes with its check of the next instruction.
      if (pool[cur].flags & (kInsnBreak | kInsnResolve)) stopped = CheckNext(e, prevIdx, prevAddress);
      return true;
    }
    return false;
  };
  for (;;) {
    Insn* d = &pool[cur];
    if (checkNext && (d->flags & (kInsnBreak | kInsnResolve))) [[unlikely]] {
      // e.cur and e.insnAddress still name the instruction just run.
      const uint32_t prevIdx = e.cur, prevAddress = e.insnAddress;
      e.cur = cur;
      e.pc = pc;
      if (CheckNext(e, prevIdx, prevAddress)) {
        stopped = true;
        break;
      }
      cur = e.cur;
      d = &pool[cur];
    }
    if (!remaining) break;
    // Interrupt work bounds the fast paths: they stop at the instruction
    // that may reach the next timed request's cycle (the threaded loop runs
    // it and hands its steps after it here) and short of the countdown's
    // instruction. With the
    // plug-in the fast paths report every instruction and access to it.
    uint32_t budget = remaining;
    uint64_t cycleLimit = ~uint64_t(0);
    if (!e.pluginResume && (e.pluginActive ? ThreadedExecutor(d->exec) : ThreadedRuns(d->exec)) &&
        !(e.standbyState | e.stopRequest | AbortAsked(e)) &&
        (e.pluginActive ? e.traceControl == 0 : !(d->flags & kInsnFetchHook) && FlowTraceAtMost(e)) &&
        (!e.interruptWork || FastPathBounds(cyc, &budget, &cycleLimit))) {
      ThreadedState s{cur, pc, budget, e.cur, e.insnAddress, cyc, cycleLimit};
      // With no request at all when it starts there is nothing to charge
      // the path's cycles to: a timer a plug-in starts inside it counts
      // from its own start, not from the path's.
      const bool charged = e.interruptWork != 0;
      if (e.pluginActive) {
        RunPluginThreaded(e, s);
      } else {
        RunFastPaths(e, s);
        s.elapsed = s.cycles - cyc;
      }
      if (s.remaining != budget || e.pluginResume) {
        // What ran is as if the general loop had run it: the last one is
        // the previous instruction of the next check. One that asks for
        // the steps after it has them here.
        const uint32_t ran = budget - s.remaining;
        if (charged) FastPathRan(ran - s.after, s.elapsed - s.afterCycles);
        cur = s.cur;
        pc = s.pc;
        cyc = s.cycles;
        remaining -= ran;
        e.cur = s.lastCur;
        e.insnAddress = s.lastPc;
        checkNext = true;
        if (e.poolReleases != releases) [[unlikely]] {
          // A plug-in's event unmapped everything: s.cur is a record that
          // went. Handed back after the start event or the fetch report,
          // the instruction stops as the general loop stops it there;
          // else the last one completed.
          if (const uint32_t level = e.pluginResume) {
            --remaining;
            e.runRemaining = remaining;
            e.insnAddress = pc;
            e.cur = cur;
            e.pc = pc;
            e.cycleCount = cyc;
            e.pluginResume = 0;
            if (level == 2) {
              e.stopRequest = kStopHookCleared;
              throw Unwind{};
            }
            FetchStop(pc);
          }
          StopForLostCode(e, pc);
          if (after(pool[s.lastCur], s.lastPc, s.afterCycles)) break;
          continue;
        }
        if (s.after && (e.stopRequest | AbortAsked(e) | e.interruptWork | e.standbyState) &&
            after(pool[s.lastCur], s.lastPc, s.afterCycles))
          break;
        continue;
      }
    }
    --remaining;
    const uint32_t a = pc;
    e.runRemaining = remaining;
    e.insnAddress = a;
    e.cur = cur;
    const uint32_t resume = e.pluginResume;
    e.pluginResume = 0;
    if (e.pluginActive && !resume) [[unlikely]] {
      YissInsRecord start{a, uint32_t(cyc)};
      e.cycleCount = cyc;
      e.pluginInsStart(&start);
      // The plug-in may have cleared the count.
      cyc = e.cycleCount;
      // Or unmapped everything: the instruction's record went before its fetch.
      if (e.poolReleases != releases) [[unlikely]] FetchStop(a);
    }
    if (resume == 2) [[unlikely]] {
      // Started and its fetch reported by the fast path.
      e.pc = a;
      e.cycleCount = cyc;
      if (d->exec == kExDecode) {
        e.stopRequest = kStopHookCleared;
        throw Unwind{};
      }
      pc = a + d->length;
      e.pc = pc;
    } else if ((d->exec == kExDecode) | (d->flags & kInsnFetchHook)) [[unlikely]] {
      e.pc = a;
      e.cycleCount = cyc;
      Fetch(e, *d);
      pc = e.pc;
      cyc = e.cycleCount;
    } else {
      pc = a + d->length;
      e.pc = pc;
      e.cycleCount = cyc;
    }
    const Next n = kExecutors[d->exec](e, *d, pc);
    cyc += n.cycles;
    if (e.pluginActive) [[unlikely]] {
      e.cycleCount = cyc;
      e.pluginInsEnd(uint32_t(cyc));
      cyc = e.cycleCount;
    }
    cur = n.cur;
    pc = uint32_t(n.pc);
    checkNext = true;
    if (e.poolReleases != releases) [[unlikely]] StopForLostCode(e, pc);
    if ((e.stopRequest | AbortAsked(e) | e.interruptWork | e.standbyState) && after(*d, a, n.cycles)) [[unlikely]]
      break;
  }
  if (!stopped) {
    e.cur = cur;
    e.pc = pc;
  }
  e.cycleCount = cyc;
  *remainingOut = remaining;
  return stopped;
}

}  // namespace

uint32_t RunInstructions(uint32_t* count) {
  Engine& e = g;
  const uint32_t requested = *count;
  const uint32_t idx = RecordAt(e.pc);
  if (idx == 0 || idx == kNoCode) {
    e.stopRequest = kStopGuardFetch;
    e.stopAddress = e.pc;
    return 0xC00 | e.standbyState;
  }
  // A break that ended or was passed in the previous run counts from zero.
  if (e.pendingCodeBreak) {
    auto it = e.codeBreaks.find(e.pendingCodeBreakAddress);
    if (it != e.codeBreaks.end()) it->second.hitCount = 0;
    e.pendingCodeBreak = false;
  }
  if (e.pendingDataBreak) {
    auto it = e.dataBreaks.find(e.pendingDataBreakAddress);
    if (it != e.dataBreaks.end()) it->second.hitCount = 0;
    e.pendingDataBreak = false;
  }
  e.stopRequest = 0;
  e.stopAddress = 0;
  e.cur = idx;
  e.standbyIterations = 0;
  e.pluginResume = 0;
  uint32_t remaining = requested;
  bool stopped, unwound = false;
  {
    // The records a call-out releases stay until the run is over.
    struct Hold {
      Hold() { g.poolHeld = true; }
      ~Hold() { EndPoolHold(); }
    } hold;
    try {
      stopped = RunLoop(e, requested, &remaining);
    } catch (const Unwind&) {
      stopped = unwound = true;
      remaining = e.runRemaining;
    }
  }
  e.instructionCount += uint64_t(requested - remaining) - e.standbyIterations - (unwound ? 1 : 0);
  *count = stopped ? remaining + 1 : remaining;
  if (unwound) {
    e.pc = e.insnAddress;
    const uint32_t at = RecordAt(e.pc);
    e.cur = (at == kNoCode) ? 0 : at;
  }
  e.stoppedPc = e.pc;
  return ResultOf(e.stopRequest) | e.standbyState;
}

uint32_t RunGoSlice() {
  g.pluginActive = g.pluginEnabled;
  g.runStartCycles = g.lastCycles;
  g.runStartInstructions = g.lastInstructions;
  AbortFlag(g).store(0, std::memory_order_relaxed);
  uint32_t count = g.instructionsPerSlice;
  if (g.stepLimitMode) {
    if (g.stepsDone >= 2000) {
      g.runResult = 0x1000;
      RunStartedFlag(g).store(false, std::memory_order_relaxed);
      return 0;
    }
    count = 2000 - g.stepsDone;
  }
  const uint64_t before = g.instructionCount;
  g.running = 1;
  g.runResult = RunInstructions(&count);
  g.running = 0;
  if (g.runResult < 0x200) {
    g.pendingCodeBreak = false;
    g.pendingDataBreak = false;
  } else {
    g.lastCycles = g.cycleCount;
    g.lastInstructions = g.instructionCount;
  }
  if (g.stepLimitMode) g.stepsDone += uint32_t(g.instructionCount - before);
  g.stopPc = g.pc;
  RunStartedFlag(g).store(false, std::memory_order_relaxed);
  return 0;
}

uint32_t RunStep() {
  g.pluginActive = g.pluginEnabled;
  g.runStartCycles = g.lastCycles;
  g.runStartInstructions = g.lastInstructions;
  AbortFlag(g).store(0, std::memory_order_relaxed);
  if (g.stepLimitMode && g.stepsDone >= 2000) {
    g.runResult = 0x1000;
    RunStartedFlag(g).store(false, std::memory_order_relaxed);
    return 0;
  }
  uint32_t count = 1;
  g.running = 1;
  g.runResult = RunInstructions(&count);
  g.running = 0;
  g.lastCycles = g.cycleCount;
  g.lastInstructions = g.instructionCount;
  g.stopPc = g.pc;
  RunStartedFlag(g).store(false, std::memory_order_relaxed);
  return 0;
}

// Every stop writes words 0, 3, 6, 9, 11, 13 and 14 afresh.
void ReadExecStatus(uint32_t out[33]) {
  uint32_t code = 17, sub = 0, w6 = 0;
  bool state = true;
  switch (g.runResult & 0xFF00) {
    case 0x000: code = 1; break;
    case 0x100: code = AbortAsked(g) ? 1 : 11; break;
    case 0x800: code = 5; sub = 4; w6 = g.stopPc; break;
    case 0x900: code = 7; sub = 1; w6 = g.stopAddress; break;
    case 0xA00: code = 7; sub = 2; w6 = g.stopAddress; break;
    case 0xC00: code = 2; sub = 4; w6 = g.stopPc; break;
    case 0xD00: code = 2; sub = 1; w6 = g.stopAddress; break;
    case 0xE00: code = 2; sub = 2; w6 = g.stopAddress; break;
    case 0x1000: code = 8; state = false; break;
    default: break;
  }
  if (state) g.status[0] = 2;
  g.status[3] = g.stopPc;
  g.status[6] = w6;
  g.status[9] = code;
  g.status[11] = sub;
  g.status[13] = 0;
  g.status[14] = 0;
  std::memcpy(out, g.status, sizeof(g.status));
  RunStartedFlag(g).store(false, std::memory_order_relaxed);
}

void ExecAbort() {
  AbortFlag(g).store(1, std::memory_order_seq_cst);
  NoteAbort();
  RunStartedFlag(g).store(false, std::memory_order_relaxed);
}

void ClearTimers() {
  g.cycleCount = g.instructionCount = 0;
  g.runStartCycles = g.runStartInstructions = 0;
  g.lastCycles = g.lastInstructions = 0;
  RebaseEvents();
}

uint32_t ResetCpu() {
  if (!g.pages[kResetVector >> 16]) return kErrArgument;
  if (g.running) {
    g.stopRequest = kStopReset;
    return kOk;
  }
  g.standbyState = 0;
  uint8_t v[4] = {0, 0, 0, 0};
  ReadMemoryForDebugger(kResetVector, 4, v);
  ResetRegisters();
  g.stoppedPc = g.pc = uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3];
  g.cur = 0;
  SetPeriodicInterrupt(0, 0, 0, 0, 0);
  WriteControlDefaults();
  return kOk;
}

void CloseEngine() {
  g.dataBreaks.clear();
  g.codeBreaks.clear();
  for (uint32_t page = 0; page < 65536; ++page)
    if (g.pages[page]) FreePage(page);
  ClearIntLists();
}

void InitEngine() {
  CloseEngine();
  // The pool keeps its reservation; its records go.
  ClearAllMaps();
  for (uint32_t page = 0; page < 65536; ++page)
    if (g.pages[page]) FreePage(page);
  ResetRegisters();
  g.pc = g.stoppedPc = 0;
  g.cur = 0;
  g.insnAddress = 0;
  g.stopRequest = g.stopAddress = 0;
  g.standbyState = 0;
  g.decodeLength = 0;
  g.abortRequested = 0;
  g.ccrBit6Enabled = false;
  g.pluginAccessHook = nullptr;
  g.memFillPattern = 0;
  SetMapRange(3, 0x180, 0x38F, 0x60, nullptr);
  g.memFillPattern = 0xDEADBEEF;
  g.cycleCount = g.instructionCount = 0;
  SetTraceControl(0, nullptr, 0, 0);
  g.runResult = g.running = g.pluginActive = 0;
  g.instructionsPerSlice = 100000;
  g.stepLimitMode = g.stepsDone = 0;
  g.runStartCycles = g.runStartInstructions = g.lastCycles = g.lastInstructions = 0;
  g.stopPc = 0;
  g.pendingCodeBreak = g.pendingDataBreak = false;
  g.pendingCodeBreakAddress = g.pendingDataBreakAddress = g.lastDataBreakAddress = 0;
  std::memset(g.status, 0, sizeof(g.status));
  ClearIntLists();
  g.interruptsEnabled = 0;
  g.runStarted = false;
  g.standbyCycles = 0;
}

}  // namespace kzfs
