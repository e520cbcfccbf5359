// kzdbg/port_table.h: the simulated peripherals of the simulator: I/O
// ports (input ports fed from a data file or the user when the program
// reads the port or every so many cycles, output ports appending to a data
// file or shown by the IDE), external interrupts raised after a number of
// cycles, and 32 cycle timers whose expiry the IDE's modules hear of. The
// back-end drives all three through host table 6 (PortTableHooks); the
// settings pages and the exports fill the table.
//
// The back-end calls the port services from the execution thread while a
// run is polled; the pages change ports only while the target stands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzdbg/host_tables.h"
#include "pqdi.h"

// A port slot, and the record callers pass in.
struct IoPortSlot {
  uint32_t inUse = 0;
  TargetAddress address{};  // the offset is what accesses match
  uint32_t dataFile = 0;    // 1: the data file below, 0: the terminal
  uint32_t text = 0;        // 1: text values, 0: one byte per access
  uint32_t sizeCode = 0;    // 0 byte, 1 half-word, 2 word
  uint32_t mask = 0xFFFFFFFF;
  uint32_t interval = 0;    // cycles of a periodic input port; 0 read on access
  uint32_t counter = 0;
  char name[524] = {};
  std::FILE* stream = nullptr;
  void* copy = nullptr;     // the in-memory copy of an input data file the stream reads
  uint32_t written = 0;     // values written (text output)
  uint32_t device = 0;      // the stream is a character device ("NUL")
  int32_t next = -1;        // next slot of the same chain
};

struct ExtIntEntry {
  uint32_t kind = 0;  // 0 none, 1 one-shot, 2 periodic
  uint32_t period = 0;
  uint32_t counter = 0;
};

struct CycleTimer {
  uint32_t active = 0;
  uint64_t remaining = 0;
};

class CPortTable : public PortTableHooks {
 public:
  static constexpr int kSlots = 4096;
  static constexpr int kTimers = 32;

  CPortTable();
  ~CPortTable() override;
  CPortTable(const CPortTable&) = delete;
  CPortTable& operator=(const CPortTable&) = delete;

  // Session opening (count -1 keeps the present interrupt count) and
  // closing.
  int PortTableOpen(int32_t interruptCount);
  int PortTableClose();

  // Ports (kind 0 input, 1 output).
  int PortSetInput(const IoPortSlot& record);
  int PortSetOutput(const IoPortSlot& record) { return PortRegister(1, record); }
  int PortRegister(int kind, const IoPortSlot& record);
  int PortCount(int kind) const;
  int PortGet(int kind, int n, IoPortSlot* out) const;
  int PortClearAt(int kind, const TargetAddress& address);
  int PortFreeSlot(int kind, int slot);
  int PortClearAll(int kind);
  int PortRearmAll();

  // Port I/O of the back-end; both return the cancel flag.
  int PortAccess(const TargetAddress* address, int direction, int sizeCode, uint32_t interval);
  int PortAdvance(uint32_t cycles);
  int PortReadValue(int slot, uint32_t* value, int* cancel);
  int PortWriteValue(int slot, uint32_t value, int* cancel);

  // External interrupts.
  int ExtIntSet(int32_t n, uint32_t kind, uint32_t period, int force);
  int ExtIntGet(int32_t n, uint32_t* kind, uint32_t* period);
  int ExtIntCancel(int32_t n);
  int ExtIntPoll();
  int ExtIntTaken(int32_t n);
  int ExtIntNextDue(uint32_t* cycles);

  // Timers.
  int TimerSet(int32_t n, uint32_t countHigh, uint32_t countLow, int enable);
  int TimerClear(int32_t n);
  int TimerAdvance(uint32_t cycles);

  // The run-mask word: 1 while external interrupts must not be raised.
  void SetRunMask(uint32_t mask) {
    runMask_ = mask;
    schedule_.mode = int(mask);
    scheduleInterrupts();
  }
  uint32_t RunMask() const { return runMask_; }

  int32_t InterruptCount() const { return int32_t(interrupts_.size()); }
  const ExtIntEntry& Interrupt(int n);
  const CycleTimer& Timer(int n);
  const IoPortSlot& Slot(int kind, int n) const { return slots_[kind][size_t(n)]; }

  // Host table 6 (the entries called after every instruction are answered
  // by the schedule of PortTableHooks).
  int ackInterrupt(int number) override { return ExtIntTaken(number); }
  uint32_t cyclesToNext() override;
  int access(const TargetAddress* a, int direction, int sizeCode, uint32_t interval) override {
    return PortAccess(a, direction, sizeCode, interval);
  }

 protected:
  int portsDue() override;  // the periodic ports' reads once their cycles reach one
  int interruptsDue() override { return ExtIntPoll(); }
  void timersDue() override { flushTimers(); }

 private:
  void rebuildChains();
  void freeSlot(IoPortSlot& s);
  bool openStream(IoPortSlot& s, const char* mode);
  bool backEndChecksInterrupts() const;
  int writeTarget(const IoPortSlot& s, uint32_t value);
  void flushInterrupts();
  void flushTimers();
  void recountTimers();
  void scheduleInterrupts();

  std::vector<IoPortSlot> slots_[2];
  int32_t onAccess_ = -1, periodic_ = -1, outputs_ = -1;
  std::vector<int32_t> periodicList_;
  std::vector<ExtIntEntry> interrupts_;
  uint32_t runMask_ = 1;
  std::vector<CycleTimer> timers_;
  std::FILE* null_ = nullptr;
  // The schedule's counts up to which the entries' counters have been
  // brought (periodic ports, interrupt entries, timers), and the fewest
  // cycles after that at which an entry can fall due.
  uint64_t portBase_ = 0, intBase_ = 0, timerBase_ = 0;
  uint64_t portDue_ = kNever, intDue_ = kNever, timerDue_ = kNever;
  uint32_t activeInts_ = 0, activeTimers_ = 0;
};
