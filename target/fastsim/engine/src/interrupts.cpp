// The chip-register hooks (standby control, ICR block, delayed-interrupt
// control) and the interrupt controller: the timed events (a delta list,
// each remaining count from the element before it), the pending requests in
// order of request, the counted ICR interrupt, acceptance and standby wake-up.
#include <algorithm>
#include <iterator>
#include <list>

#include "fastsim/access.h"
#include "fastsim/engine.h"
#include "fastsim/executors.h"

namespace kzfs {
namespace {
uint32_t ForwardToPlugin(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                         uint32_t* wait, uint32_t attr) {
  *wait = 0;
  if (g.pluginActive && g.pluginAccessHook) {
    uint32_t w = 0;
    const uint32_t r = g.pluginAccessHook(address, data, kind, cycLo, cycHi, &w, attr);
    *wait = w;
    return r;
  }
  return 1;
}
}  // namespace

void WriteControlDefaults() {
  if constexpr (kKz80) {
    const uint8_t rstc = 0x00, stbyc = 0x03;
    WriteMemoryForDebugger(kRstc80, 1, &rstc);
    WriteMemoryForDebugger(kStbyc80, 1, &stbyc);
  } else {
    const uint8_t v = 0x33;
    WriteMemoryForDebugger(kStbyc, 1, &v);
  }
}

#ifdef KZFS_KZ80
// KZ80: a write arms (STBYC bits 7-5 stored as value & 0x3F | 0x20), a
// program read acts: RSTC bit 0 requests a reset, STBYC bit 5 sleeps.
uint32_t StandbyControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t, uint32_t, uint32_t* wait,
                            uint32_t) {
  if (address != kRstc80 && address != kStbyc80) return 1;
  *wait = 0;
  if (kind & 0x20) {
    const uint8_t b = uint8_t(*data);
    if (address == kStbyc80 && (b & 0xE0)) {
      const uint8_t v = uint8_t((b & 0x3F) | 0x20);
      WriteMemoryForDebugger(kStbyc80, 1, &v);
    }
  } else if (kind & 0x10) {
    uint8_t b = 0;
    ReadMemoryForDebugger(address, 1, &b);
    if (address == kRstc80 && (b & 1)) g.stopRequest |= kStopReset;
    if (address == kStbyc80 && (b & 0x20)) g.standbyState = 2;
  }
  return 0;
}
#else
// Acts on a program byte write of 0x481 itself; memory already holds the byte.
uint32_t StandbyControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t, uint32_t, uint32_t* wait,
                            uint32_t) {
  *wait = 0;
  if (kind != 0x21 || address != kStbyc) return 1;
  const uint8_t b = uint8_t(*data);
  if (!(b & 0x10)) {
    g.stopRequest |= kStopReset;
  } else if (b & 0x80) {
    g.standbyState = 1;
    const uint8_t v = uint8_t(b & ~0x40);
    WriteMemoryForDebugger(kStbyc, 1, &v);
  } else if (b & 0x40) {
    g.standbyState = 2;
  }
  return 1;
}
#endif

// A program write of ICR bytes: each keeps bit 4 set.
uint32_t IcrWriteHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                      uint32_t* wait, uint32_t attr) {
  const uint32_t r = ForwardToPlugin(address, data, kind, cycLo, cycHi, wait, attr);
  if (!(kind & 0x20)) return r;
  const uint32_t n = kind & 7;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t a = address + k;
    if (a - g.chip.icrBase >= g.chip.icrCount) continue;
    uint8_t b;
    if (ReadMemoryForDebugger(a, 1, &b)) continue;
    b |= 0x10;
    WriteMemoryForDebugger(a, 1, &b);
    UpdateInterruptLevel(a, b);
  }
  return r;
}

// A program write of the delayed-interrupt control register: bit 0 set
// requests the chip's delayed interrupt (repeating while it stays set, the
// counted ICR interrupt); bit 0 clear withdraws the request.
uint32_t IrqControlHook(uint32_t address, uint32_t* data, uint32_t kind, uint32_t cycLo, uint32_t cycHi,
                        uint32_t* wait, uint32_t attr) {
  const uint32_t r = ForwardToPlugin(address, data, kind, cycLo, cycHi, wait, attr);
  if (!(kind & 0x20)) return r;
  uint8_t b = 0;
  if (ReadMemoryForDebugger(g.chip.delayedIntRegister, 1, &b) != kOk) return r;
  SetCycleInterrupt(g.chip.delayedIntNumber, (b & 1) ? 2 : 0);
  return r;
}

namespace {

struct IntEvent {
  uint32_t remaining = 0, period = 0, repeat = 0, vector = 0, level = 0;
  bool queued = false;
};

struct Periodic {
  uint32_t countdown = 0, reload = 0, vector = 0, level = 0, icrAddress = 0;
};

std::list<IntEvent> g_timed, g_pending;
Periodic g_periodic;

// Nonzero while there is work; each change of the lists while there is
// some gives another value, so that a fast path that took its bounds from
// them (the plug-in loop, whose events may raise a request while a timer
// runs) sees the change and leaves.
void NoteWork() {
  const bool work = !g_timed.empty() || !g_pending.empty() || g_periodic.countdown;
  g.interruptWork = work ? (g.interruptWork + 2) | 1 : 0;
}

using EventList = std::list<IntEvent>;

// The event at `node` of `from` into the timed list by its cycles. The node
// moves between the lists (no allocation as a repeating request goes round).
void PlaceTimed(EventList& from, EventList::iterator node) {
  uint32_t sum = 0;
  auto it = g_timed.begin();
  for (; it != g_timed.end(); ++it) {
    if (uint64_t(sum) + it->remaining > node->remaining) break;
    sum += it->remaining;
  }
  node->remaining -= sum;
  if (it != g_timed.end()) it->remaining -= node->remaining;
  g_timed.splice(it, from, node);
}

// Into the pending list's front, or the timed list by its cycles.
void Queue(IntEvent ev) {
  if (ev.queued) {
    g_pending.push_front(ev);
    return;
  }
  EventList one{ev};
  PlaceTimed(one, one.begin());
}

// Removes the vector's event; true when it was pending.
bool Remove(uint32_t vector, bool* found) {
  *found = false;
  for (auto it = g_pending.begin(); it != g_pending.end(); ++it)
    if (it->vector == vector) {
      g_pending.erase(it);
      *found = true;
      return true;
    }
  for (auto it = g_timed.begin(); it != g_timed.end(); ++it)
    if (it->vector == vector) {
      const auto next = std::next(it);
      if (next != g_timed.end()) next->remaining += it->remaining;
      g_timed.erase(it);
      *found = true;
      return false;
    }
  return false;
}

const IntEvent* Find(uint32_t vector) {
  for (const IntEvent& e : g_pending)
    if (e.vector == vector) return &e;
  for (const IntEvent& e : g_timed)
    if (e.vector == vector) return &e;
  return nullptr;
}

uint32_t IcrAddressOf(uint32_t n) { return g.chip.icrBase + (n < 128 ? g.chip.irqIcr[n] : 0); }

// The cycle count up to which the timed requests have advanced: every cycle
// counted advances them (an instruction's, its hooks' waits, an entry's,
// the plug-in's extra cycles), so that a repeating request falls due on the
// clock the debugger shows, as on the instruction-set simulator.
uint64_t g_eventBase = 0;
// The fast path whose bounds were taken last: the cycles the timed
// requests were already charged for within it (a request made inside it,
// by a plug-in's event, brings them up to the cycle count then), and
// whether the countdown was set inside it.
struct FastPath {
  uint64_t settled = 0;
  bool countdownSet = false;
};
FastPath g_path;
// The cycles the next entry of this step costs: 6 after a one-halfword
// instruction, 5 after a longer one, 6 after an entry.
uint32_t g_entryCost = 6;

void AdvanceBy(uint64_t e) {
  while (e) {
    const uint32_t step = uint32_t(std::min<uint64_t>(e, 0x40000000));
    AdvanceEvents(step);
    e -= step;
  }
}

// PS and PC to SSP, the level into ILM, on at the vector's handler. The
// entry costs what the instruction-set simulator charges (its three
// accesses at one cycle each within that), and the requests advance by it
// before the next one is looked at.
void Accept(uint32_t vector, uint32_t level) {
  const uint32_t ps = ReadPs(), ssp = ReadSsp();
  uint32_t charge = g_entryCost - 3;
  charge += WriteData<kWord>(ssp - 4, ps);
  charge += WriteData<kWord>(ssp - 8, g.pc);
  WriteSsp(ssp - 8);
  SetFlagS(0);
  g.ilm = level & 31;
  uint32_t handler = 0;
  charge += ReadData<kWord>(g.tbr + 0x3FC - (vector & 0xFF) * 4, &handler);
  g.cycleCount += charge;
  g_entryCost = 6;
  ContinueAt(handler);
  g_eventBase += charge;
  AdvanceBy(charge);
}

// The timed requests brought up to the cycle count now before a list
// changes: a fast path has run on since they last advanced (its bounds),
// and the change counts from now, not from the path's start.
void SettleFastPath() {
  if (!g.interruptsEnabled || g.cycleCount < g_eventBase) return;
  g_path.settled += g.cycleCount - g_eventBase;
  AdvanceEventsTo(g.cycleCount);
}

}  // namespace

uint32_t extraCycles = 0;

uint32_t SetInterrupt(uint32_t vector, uint32_t level, uint32_t cycles, uint32_t flags) {
  // A first request counts its cycles from now; the others are brought up
  // to now first, so that the new one counts from its own start too.
  if (g_timed.empty() && g_pending.empty()) g_eventBase = g.cycleCount;
  else SettleFastPath();
  bool found = false;
  const bool wasPending = Remove(vector, &found);
  if (flags & 0x80) {
    IntEvent ev;
    ev.remaining = ev.period = cycles;
    ev.repeat = (flags & 1) ? cycles : 0;
    ev.vector = vector;
    ev.level = level & 31;
    ev.queued = cycles == 0 || wasPending;
    Queue(ev);
  }
  NoteWork();
  return kOk;
}

uint32_t GetInterrupt(uint32_t vector, uint32_t* level, uint32_t* period, uint32_t* repeat) {
  const IntEvent* e = Find(vector);
  if (!e || e->period == 0) return kErrArgument;
  *level = e->level;
  *period = e->period;
  *repeat = e->repeat ? 1 : 0;
  return kOk;
}

uint32_t SetPeriodicInterrupt(uint32_t vector, uint32_t level, uint32_t count, uint32_t flags, uint32_t icrAddress) {
  // Set inside a fast path, it counts from here: the path leaves at the
  // change, so none of the instructions it charges ran after it.
  g_path.countdownSet = true;
  if (!(flags & 0x80)) {
    g_periodic.countdown = 0;
  } else {
    g_periodic.countdown = count + 1;
    g_periodic.reload = (flags & 1) ? count : 0;
    g_periodic.vector = vector;
    g_periodic.level = level;
    g_periodic.icrAddress = icrAddress;
  }
  NoteWork();
  return kOk;
}

uint32_t SetCycleInterrupt(uint32_t n, uint32_t mode) {
  if (mode == 0) return SetPeriodicInterrupt(0, 0, 0, 0, 0);
  return SetPeriodicInterrupt(n + 16, 0, 1, 0x80 | (mode == 2 ? 1 : 0), IcrAddressOf(n));
}

uint32_t SetExternalInterrupt(uint32_t n, uint32_t mode, uint64_t cycles) {
  uint8_t icr = 0;
  if (ReadMemoryForDebugger(IcrAddressOf(n), 1, &icr) != kOk) return 0xFFFFFFFFu;
  g.interruptsEnabled = 1;
  return SetInterrupt(n + 16, icr & 31, uint32_t(cycles), 0x80 | (mode == 2 ? 1 : 0));
}

uint32_t GetExternalInterrupt(uint32_t n, uint32_t* mode, uint64_t* cycles) {
  const IntEvent* e = Find(n + 16);
  if (!e) {
    *mode = 0;
    return 0;
  }
  *mode = e->repeat ? 2 : 1;
  *cycles = e->period;
  return 1;
}

uint32_t CancelExternalInterrupt(uint32_t n) { return SetInterrupt(n + 16, 0, 0, 0); }

uint32_t RaiseInterrupts(uint32_t count, const uint32_t* vectors) {
  uint32_t best = 0, bestLevel = 32;
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t icr = 0;
    if (vectors[k] < 16 || ReadMemoryForDebugger(IcrAddressOf(vectors[k] - 16), 1, &icr) != kOk) continue;
    if (uint32_t(icr & 31) < bestLevel) {
      bestLevel = icr & 31;
      best = vectors[k];
    }
  }
  if (bestLevel < 31) SetInterrupt(best, bestLevel, 0, 0x80);
  return kOk;
}

bool InterruptWorkPending() { return !g_timed.empty(); }

bool FastPathBounds(uint64_t cycles, uint32_t* instructions, uint64_t* cycleLimit) {
  if (g.interruptsEnabled) AdvanceEventsTo(cycles);
  g_path = FastPath{};
  // A pending request is offered after every instruction.
  if (!g_pending.empty()) return false;
  if (g_periodic.countdown) {
    if (g_periodic.countdown == 1) return false;
    *instructions = std::min(*instructions, g_periodic.countdown - 1);
  }
  // The head falls due when an instruction's cycles reach its remaining count.
  if (g.interruptsEnabled && !g_timed.empty()) *cycleLimit = cycles + g_timed.front().remaining;
  return true;
}

void FastPathRan(uint32_t instructions, uint64_t elapsedCycles) {
  // What a change of the lists inside the path settled is not charged again.
  const uint64_t rest = elapsedCycles > g_path.settled ? elapsedCycles - g_path.settled : 0;
  if (g.interruptsEnabled && !g_timed.empty()) g_timed.front().remaining -= uint32_t(rest);
  g_eventBase += rest;
  if (g_periodic.countdown && !g_path.countdownSet) g_periodic.countdown -= instructions;
  g_path = FastPath{};
}

void StandbyStep(uint32_t lastCycles) {
  AdvanceEvents(lastCycles);
  AcceptInterrupts();
}

void AdvanceEventsTo(uint64_t now) {
  // The counters were cleared: on from the new count.
  if (now < g_eventBase) {
    g_eventBase = now;
    return;
  }
  const uint64_t e = now - g_eventBase;
  g_eventBase = now;
  AdvanceBy(e);
}

void RebaseEvents() { g_eventBase = g.cycleCount; }

void AdvanceEvents(uint32_t e) {
  if (g_timed.empty() && g_pending.empty()) return;
  for (IntEvent& ev : g_pending) {
    if (!ev.repeat || !ev.period) continue;
    if (ev.remaining > e) ev.remaining -= e;
    else ev.remaining = ev.period - (e - ev.remaining) % ev.period;
  }
  while (!g_timed.empty() && g_timed.front().remaining <= e) {
    const auto node = g_timed.begin();
    e -= node->remaining;
    if (node->repeat && node->period) node->remaining = node->period - e % node->period;
    node->queued = true;
    bool already = false;
    for (const IntEvent& p : g_pending) already |= p.vector == node->vector;
    if (already) g_timed.erase(node);
    else g_pending.splice(g_pending.end(), g_timed, node);
  }
  if (!g_timed.empty()) g_timed.front().remaining -= e;
  NoteWork();
}

void AcceptInterrupts() {
  g_entryCost = 6;
  AcceptInterrupts(g.flagI);
}

void AcceptAfter(const Insn& d, uint32_t at, uint32_t next) {
  g_entryCost = d.length == 2 ? 6 : 5;
  switch (d.exec) {
    case kExUndefined:
    case kExInte: return;
    case kExInt: AcceptInterrupts(g.trapFlagI); return;
    default:
      if (d.exec >= kExBraD && d.exec <= kExBhiD && next == at + 2) return;
      AcceptInterrupts(g.flagI);
  }
}

void AcceptInterrupts(uint32_t flagI) {
  for (auto it = g_pending.begin(); it != g_pending.end();) {
    if (it->level < 8 && g.standbyState) {
      // The wake-up clears the standby bits: 7-6 of 0x481, on the KZ80 7-4 of 0x482.
      const uint32_t at = kKz80 ? kStbyc80 : kStbyc;
      uint8_t b = 0;
      if (ReadMemoryForDebugger(at, 1, &b) == kOk) {
        b &= kKz80 ? 0x0F : 0x3F;
        WriteMemoryForDebugger(at, 1, &b);
      }
      g.standbyState = 0;
    }
    // A masked request stays pending until it is accepted or cancelled.
    if (g.standbyState || !flagI || it->level >= g.ilm) {
      ++it;
      continue;
    }
    const IntEvent ev = *it;
    const auto node = it++;
    if (ev.repeat) {
      node->queued = false;
      PlaceTimed(g_pending, node);
    } else {
      g_pending.erase(node);
    }
    NoteWork();
    Accept(ev.vector, ev.level);
    if (g.pluginActive && g.pluginInterrupt) {
      extraCycles = 0;
      g.pluginInterrupt(ev.vector, uint32_t(g.cycleCount));
      g.cycleCount += extraCycles;
    }
  }
  NoteWork();
}

void PeriodicIcrStep(uint32_t) {
  if (!g_periodic.countdown) return;
  if (--g_periodic.countdown == 0) {
    int8_t level = 31;
    uint8_t b = 0;
    if (ReadMemoryForDebugger(g_periodic.icrAddress, 1, &b) == kOk) level = int8_t(b);
    g_periodic.countdown = g_periodic.reload;
    NoteWork();
    if (g.flagI && int32_t(g.ilm) > level) Accept(g_periodic.vector, uint32_t(level));
  }
}

void UpdateInterruptLevel(uint32_t icrAddress, uint8_t value) {
  for (uint32_t n = 0; n < 128 && n < g.chip.icrCount; ++n) {
    if (IcrAddressOf(n) != icrAddress) continue;
    for (IntEvent& e : g_pending)
      if (e.vector == n + 16) e.level = value & 31;
    for (IntEvent& e : g_timed)
      if (e.vector == n + 16) e.level = value & 31;
  }
}

void ClearIntLists() {
  g_eventBase = g.cycleCount;
  g_entryCost = 6;
  g_timed.clear();
  g_pending.clear();
  g_periodic = Periodic{};
  g.interruptsEnabled = 1;
  NoteWork();
}

void ListIntEvents(void (*each)(const IntEventView&, void*), void* context) {
  uint32_t sum = 0;
  for (const IntEvent& e : g_timed) {
    sum += e.remaining;
    each(IntEventView{false, e.vector, sum, e.period, e.level}, context);
  }
  for (const IntEvent& e : g_pending) each(IntEventView{true, e.vector, e.remaining, e.period, e.level}, context);
}

}  // namespace kzfs
