// The simulated ports, external interrupts and timers of the simulator.
//
// The back-end calls the cycle entries after every instruction; they count
// the cycles in the schedule of PortTableHooks and reach the entries here
// only when the earliest of them can fall due. The entries' own counters
// are brought up to the schedule's count when they are looked at.
#include "kzdbg/port_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/numbers.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/console_input.h"
#include "kzdbg/host_tables.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/value_field.h"
#include "run/capabilities.h"
#include "run/memory.h"

namespace {

// Simulates ports, interrupt requests and timers against the cycle counts in schedule_. Ports live
// in one slot vector for inputs and one for outputs; slot changes end in rebuildChains, which
// relinks the slots and works out when the next periodic input is due. PortAccess serves the
// inputs without an interval and the outputs, portsDue the periodic inputs, and both go through
// PortReadValue or PortWriteValue. Interrupts and timers hold a base count and the distance to
// their earliest entry, so elapsed cycles must be flushed into the entries before one is changed
// and the distance worked out again afterwards.
constexpr uint16_t kErrCycleZero = 21, kErrAccess = 513, kErrOpen = 515, kErrWrite = 516,
                   kErrIntNumber = 769, kErrTooMany = 773;
// Stands for "nothing scheduled" both as a distance and as an absolute count; mark passes it
// through unchanged because adding a base to it would give a false due time.
constexpr uint64_t kNever = PortTableHooks::kNever;

// The count at which a mark n cycles after base is reached.
uint64_t mark(uint64_t base, uint64_t n) { return n == kNever ? kNever : base + n; }

uint32_t sizeBytes(uint32_t code) { return code == 0 ? 1 : code == 1 ? 2 : 4; }

bool isNul(const char* name) { return std::strcmp(name, "NUL") == 0; }

// A text value of up to eight digits, each below the debugger's current
// radix, is that number: the usual field of a data file, read without the
// evaluator (which gives the same value, more slowly).
bool plainNumber(const std::string& field, uint32_t* out) {
  // Eight digits below 16 fit in 32 bits, so the sum cannot overflow. Letters are refused even in
  // radix 16: there "10" gives 16 here, while "1A" is left to the evaluator. In radix 8, "19" is
  // refused because of the 9.
  const int radix = numGetDefaultRadix();
  if (field.empty() || field.size() > 8 || radix < 2 || radix > 16) return false;
  uint32_t v = 0;
  for (const char c : field) {
    if (c < '0' || c > '9' || c - '0' >= radix) return false;
    v = v * uint32_t(radix) + uint32_t(c - '0');
  }
  *out = v;
  return true;
}

// An input data file of up to 1 MiB is read whole into a stream in memory:
// a periodic port wraps around its file many times a second, and a rewind
// of a file stream is a seek and a read of the system each time. Anything
// else (a device, a larger or empty file, a failed copy) keeps its stream.
constexpr off_t kInMemoryMax = off_t(1) << 20;

// Belongs to the stream made over it: closing that stream deletes it through memoryClose, so a
// slot's copy pointer is dead once its stream is closed. pos never exceeds data.size().
struct MemoryFile {
  std::string data;
  size_t pos = 0;
};

ssize_t memoryRead(void* cookie, char* out, size_t size) {
  auto* f = static_cast<MemoryFile*>(cookie);
  // At the end n is 0, which stdio takes as end of file. The subtraction cannot wrap because pos
  // stays within the data.
  const size_t n = std::min(size, f->data.size() - f->pos);
  std::memcpy(out, f->data.data() + f->pos, n);
  f->pos += n;
  return ssize_t(n);
}

int memorySeek(void* cookie, off64_t* offset, int whence) {
  auto* f = static_cast<MemoryFile*>(cookie);
  const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(f->pos) : off64_t(f->data.size());
  const off64_t to = base + *offset;
  // The end itself is a valid position, anything past it is not; this keeps the bound that the
  // reads rely on.
  if (to < 0 || to > off64_t(f->data.size())) return -1;
  f->pos = size_t(to);
  *offset = to;
  return 0;
}

int memoryClose(void* cookie) {
  delete static_cast<MemoryFile*>(cookie);
  return 0;
}

// Returns the stream to use from now on: either the new in-memory one, with the original closed
// and *kept set, or the original itself with *kept untouched.
std::FILE* inMemory(std::FILE* file, const struct stat& st, void** kept) {
  if (!S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kInMemoryMax) return file;
  auto* copy = new MemoryFile;
  copy->data.resize(size_t(st.st_size));
  // The second resize trims the buffer to what was really read, in case the file became shorter
  // after its size was taken.
  copy->data.resize(std::fread(copy->data.data(), 1, copy->data.size(), file));
  std::FILE* stream = nullptr;
  if (!copy->data.empty() && !std::ferror(file))
    stream = fopencookie(copy, "r", cookie_io_functions_t{memoryRead, nullptr, memorySeek, memoryClose});
  if (!stream) {
    // No stream has taken over the copy here, so it is deleted by hand. The original has been
    // partly or wholly read and must go back to its start before it is used.
    delete copy;
    std::clearerr(file);
    std::rewind(file);
    return file;
  }
  std::fclose(file);
  *kept = copy;
  return stream;
}

// Shows what a port access or a cycle advance left pending.
void showPending() {
  // Errors are queued while ports are served and shown once at the end, so one access with several
  // errors calls ErrorsShow a single time.
  if (dbgGetErrorCount() > 0) ErrorsShow();
}

}  // namespace

// The slots are made as ports take them (up to kSlots of each kind): the
// whole table made at once was some 5 MB written at every start.
CPortTable::CPortTable() {
  timers_.resize(kTimers);
  // One shared stream serves the slots named "NUL". They mark it as a device, which keeps freeSlot
  // from closing it; the destructor does so after the slots are released.
  null_ = std::fopen("/dev/null", "r+");
  schedule_.mode = int(runMask_);
}

CPortTable::~CPortTable() {
  for (auto& kind : slots_)
    for (IoPortSlot& s : kind) freeSlot(s);
  if (null_) std::fclose(null_);
}

int CPortTable::PortTableOpen(int32_t count) {
  // A count of -1 keeps the present number of interrupts and only clears them; other negative
  // counts give an empty table.
  if (count != -1) interrupts_.assign(size_t(std::max<int32_t>(count, 0)), ExtIntEntry{});
  for (ExtIntEntry& e : interrupts_) e = ExtIntEntry{};
  for (auto& kind : slots_)
    for (IoPortSlot& s : kind) freeSlot(s);
  rebuildChains();
  runMask_ = 1;
  schedule_.mode = int(runMask_);
  timers_.assign(kTimers, CycleTimer{});
  activeInts_ = activeTimers_ = 0;
  // Counting starts from the present cycle counts, so cycles run before the table was opened are
  // not credited to new entries.
  intBase_ = schedule_.cycles;
  timerBase_ = schedule_.timerCycles;
  intDue_ = timerDue_ = kNever;
  scheduleInterrupts();
  schedule_.timersAt = kNever;
  return 0;
}

// Releases ports and interrupts but leaves the timers and their schedule as they are.
int CPortTable::PortTableClose() {
  for (auto& kind : slots_)
    for (IoPortSlot& s : kind) freeSlot(s);
  rebuildChains();
  interrupts_.clear();
  activeInts_ = 0;
  intBase_ = schedule_.cycles;
  intDue_ = kNever;
  scheduleInterrupts();
  return 0;
}

// ---- Ports ------------------------------------------------------------------------------

bool CPortTable::backEndChecksInterrupts() const { return PqdiEnvCheckExternalInterruptW(0) == 1; }

// Makes a slot reusable. Closing the stream also deletes an in-memory copy, so that pointer is
// merely cleared. The address and size stay in place, and the chains still name the slot until
// rebuildChains runs.
void CPortTable::freeSlot(IoPortSlot& s) {
  if (s.stream && !s.device) std::fclose(s.stream);
  s.stream = nullptr;
  s.copy = nullptr;
  s.inUse = 0;
  s.interval = s.counter = 0;
  s.name[0] = 0;
  s.device = 0;
  s.written = 0;
  s.next = -1;
}

// Links used slots by index, with -1 as the end: inputs without an interval, inputs with one, and
// outputs. Indices stay valid when a slot vector grows and moves its elements; the tail pointers
// would not, but they live only during this call.
void CPortTable::rebuildChains() {
  onAccess_ = periodic_ = outputs_ = -1;
  int32_t* tail[3] = {&onAccess_, &periodic_, &outputs_};
  periodicList_.clear();
  for (int kind = 0; kind < 2; ++kind) {
    for (int32_t i = 0; i < int32_t(slots_[kind].size()); ++i) {
      IoPortSlot& s = slots_[kind][size_t(i)];
      s.next = -1;
      if (!s.inUse) continue;
      const int chain = kind == 1 ? 2 : s.interval != 0 ? 1 : 0;
      *tail[chain] = i;
      tail[chain] = &s.next;
      if (chain == 1) periodicList_.push_back(i);
    }
  }
  portBase_ = schedule_.cycles;
  portDue_ = kNever;
  for (int32_t i : periodicList_) {
    const IoPortSlot& s = slots_[0][size_t(i)];
    // A counter that has reached its interval is due at once. With interval 100 and counter 30 the
    // distance is 70, so at cycle 1000 the schedule's mark becomes 1070.
    portDue_ = std::min<uint64_t>(portDue_, s.counter >= s.interval ? 0 : s.interval - s.counter);
  }
  schedule_.portsAt = mark(portBase_, portDue_);
}

int CPortTable::PortSetInput(const IoPortSlot& record) {
  if (record.dataFile) {
    if (isNul(record.name)) {
      if (!null_) return ErrorPushText(kErrOpen, "(null)"), -1;
    } else {
      // A trial opening, so that a bad file name is refused before any slot is changed. The
      // lasting stream is opened by the first read.
      std::FILE* f = std::fopen(record.name, record.text ? "r" : "rb");
      if (!f) return ErrorPushText(kErrOpen, record.name), -1;
      std::fclose(f);
    }
  }
  return PortRegister(0, record);
}

// Replaces the ports already at the same address offset, or takes a free slot, or adds one while
// fewer than kSlots exist. Returns 0, or -1 with the slot released again.
int CPortTable::PortRegister(int kind, const IoPortSlot& record) {
  if (kind != 0 && kind != 1) return -1;
  std::vector<IoPortSlot>& slots = slots_[kind];
  int32_t found = -1;
  const int32_t made = int32_t(slots.size());
  for (int32_t i = 0; i < made && found < 0; ++i)
    if (slots[size_t(i)].inUse && slots[size_t(i)].address.offset == record.address.offset) found = i;
  if (found >= 0) {
    // Clears every port of this kind at the offset, not just the first found, and tells the
    // back-end before the slot is released. The first one's slot is then reused.
    for (IoPortSlot& s : slots)
      if (s.inUse && s.address.offset == record.address.offset) {
        uePortClearAddress(&s.address, s.sizeCode, uint32_t(kind));
        freeSlot(s);
      }
  } else {
    for (int32_t i = 0; i < made && found < 0; ++i)
      if (!slots[size_t(i)].inUse) found = i;
    if (found < 0 && made < kSlots) {
      slots.emplace_back();
      found = made;
    }
    if (found < 0) return ErrorPush(kErrTooMany), -1;
  }
  // Taken only now because adding a slot may move the vector's elements. Fields are copied singly
  // so that the record's stream, copy and written count do not come along; the slot starts with no
  // open file.
  IoPortSlot& s = slots[size_t(found)];
  s.address = record.address;
  s.dataFile = record.dataFile;
  s.text = record.text;
  s.sizeCode = record.sizeCode;
  s.mask = record.mask;
  s.interval = record.interval;
  s.counter = record.counter;
  std::memcpy(s.name, record.name, sizeof s.name);
  s.name[sizeof s.name - 1] = 0;
  s.inUse = 1;
  // A periodic input is served by cycle count, so its address goes to the back-end only when the
  // back-end checks interrupts itself. If the address is refused the slot is freed, and a port it
  // replaced is gone as well.
  if (!(kind == 0 && s.interval != 0 && !backEndChecksInterrupts())) {
    if (uePortSetAddress(&s.address, s.sizeCode, uint32_t(kind)) != 0) {
      uePortClearAddress(&s.address, s.sizeCode, uint32_t(kind));
      freeSlot(s);
      rebuildChains();
      return -1;
    }
  }
  rebuildChains();
  return 0;
}

int CPortTable::PortCount(int kind) const {
  if (kind != 0 && kind != 1) return 0;
  return int(std::count_if(slots_[kind].begin(), slots_[kind].end(), [](const IoPortSlot& s) { return s.inUse; }));
}

// n counts used slots and is not a slot number: with slots 0 and 2 in use, n = 1 gives slot 2. The
// copy loses its stream pointers because the slot still owns and may close them.
int CPortTable::PortGet(int kind, int n, IoPortSlot* out) const {
  if ((kind != 0 && kind != 1) || n < 0) return -1;
  for (const IoPortSlot& s : slots_[kind])
    if (s.inUse && n-- == 0) {
      *out = s;
      out->stream = nullptr;
      out->copy = nullptr;
      return 0;
    }
  return -1;
}

int CPortTable::PortClearAt(int kind, const TargetAddress& address) {
  if (kind != 0 && kind != 1) return -1;
  for (IoPortSlot& s : slots_[kind])
    if (s.inUse && s.address.offset == address.offset) freeSlot(s);
  rebuildChains();
  return 0;
}

int CPortTable::PortFreeSlot(int kind, int slot) {
  if ((kind != 0 && kind != 1) || slot < 0 || slot >= kSlots) return -1;
  // A slot number below kSlots that was never made counts as already free and gives 0.
  if (size_t(slot) < slots_[kind].size()) freeSlot(slots_[kind][size_t(slot)]);
  rebuildChains();
  return 0;
}

int CPortTable::PortClearAll(int kind) {
  if (kind != 0 && kind != 1) return -1;
  for (IoPortSlot& s : slots_[kind]) freeSlot(s);
  rebuildChains();
  return 0;
}

int CPortTable::PortRearmAll() {
  for (int kind = 0; kind < 2; ++kind) {
    // Works on copies, because registering a port again frees and refills the very slots being
    // walked.
    std::vector<IoPortSlot> used;
    for (const IoPortSlot& s : slots_[kind])
      if (s.inUse) used.push_back(s);
    for (IoPortSlot& s : used) {
      s.stream = nullptr;
      s.copy = nullptr;
      if (kind == 0) PortSetInput(s);
      else PortSetOutput(s);
    }
  }
  return 0;
}

// ---- Port I/O ---------------------------------------------------------------------------

bool CPortTable::openStream(IoPortSlot& s, const char* mode) {
  // A stream is opened at the first access and kept until the slot is freed, so successive reads
  // and writes continue where the last one stopped.
  if (s.stream) return true;
  if (isNul(s.name)) {
    if (!null_) return ErrorPushText(kErrOpen, "(null)"), false;
    s.stream = null_;
    s.device = 1;
    return true;
  }
  s.stream = std::fopen(s.name, mode);
  if (!s.stream) return ErrorPushText(kErrOpen, s.name), false;
  struct stat st {};
  const bool known = fstat(fileno(s.stream), &st) == 0;
  s.device = known && S_ISCHR(st.st_mode) ? 1 : 0;
  // Both "r" and "rb" qualify. Output streams stay on the real file, as their data has to reach
  // it.
  if (known && mode[0] == 'r') s.stream = inMemory(s.stream, st, &s.copy);
  return true;
}

// Returns 0 with a masked value, an error code, or -1. *cancel becomes 1 when the file cannot be
// opened or the user declines to give input. A bad slot number leaves *cancel untouched, so
// callers set it beforehand.
int CPortTable::PortReadValue(int slot, uint32_t* value, int* cancel) {
  // Slots are made as ports take them: a number past them names no port.
  if (slot < 0 || size_t(slot) >= slots_[0].size()) return -1;
  IoPortSlot& s = slots_[0][size_t(slot)];
  *cancel = 0;
  uint32_t v = 0;
  if (s.dataFile) {
    if (!openStream(s, s.text ? "r" : "rb")) {
      *cancel = 1;
      return -1;
    }
    // A device has no stored data to step through; the value comes from the common module, asked
    // with direction 1 and the size in bytes.
    if (s.device) {
      CmnWrap().YciCmnUpdateMcuPort(s.address.offset, 1, int(sizeBytes(s.sizeCode)), &v);
    } else {
      // An in-memory copy is read straight, past its stream (which reads
      // nothing else). A stream is only ever used by one thread at a time
      // (the engine lock), so its characters are taken without locking it.
      MemoryFile* const m = static_cast<MemoryFile*>(s.copy);
      const auto next = [&]() -> int {
        if (!m) return getc_unlocked(s.stream);
        return m->pos < m->data.size() ? static_cast<unsigned char>(m->data[m->pos++]) : EOF;
      };
      int c = next();
      // The file repeats from its start: "1,2" gives 1, 2, then 1 again. A second end of file
      // right after the rewind means there is nothing to read, and that is reported instead of
      // trying for ever.
      if (c == EOF) {
        if (m) m->pos = 0;
        else std::rewind(s.stream);
        c = next();
      }
      if (c == EOF) {
        ErrorPushText(kErrAccess, s.name);
      } else if (s.text) {
        std::string field;
        while (c != EOF && c != ',' && c != '\n') {
          // Characters beyond 2047 are dropped but still consumed, so the next read starts at the
          // following field and not inside this one.
          if (c != '\r' && field.size() < 2047) field += char(c);
          c = next();
        }
        if (!plainNumber(field, &v)) {
          CExprValue f;
          f.ExprValueReset(0);
          // Text that the evaluator refuses leaves v at 0.
          if (f.ExprValueSetText(field.c_str()) == 0) v = f.ExprValueGetLowWord();
        }
      } else {
        // A binary file supplies one byte per read, whatever the port's size.
        v = uint32_t(c);
      }
    }
    *value = v & s.mask;
    return dbgGetErrorCount() > 0 ? int(dbgGetErrorCode(0)) : 0;
  }
  // The terminal: the input terminal's pending input of the port's kind (a
  // character of the text for ASCII, a value for binary), asked for until
  // the user gives one or cancels; nothing while the console is disabled.
  if (ConsoleGetDisabled()) return -1;
  const bool binary = !s.text;
  // Each round takes a pending item if there is one. Otherwise it asks the user, appends the
  // answer to the pending input and tries again, so an answer may serve several later reads.
  for (;;) {
    if (ConsoleInputNextItem(binary, &v)) {
      *value = v & s.mask;
      return 0;
    }
    ConsoleEntry entry;
    if (!CoreUi().consoleInput(binary, &entry)) {
      *cancel = 1;
      return -1;
    }
    ConsoleInputAppend(entry);
  }
}

int CPortTable::PortWriteValue(int slot, uint32_t value, int* cancel) {
  // Slots are made as ports take them: a number past them names no port.
  if (slot < 0 || size_t(slot) >= slots_[1].size()) return -1;
  IoPortSlot& s = slots_[1][size_t(slot)];
  *cancel = 0;
  value &= s.mask;
  if (!s.dataFile) {
    // The low byte of the message code is 4 for text and 5 for binary, and the size code sits
    // above it: text with size code 1 gives 4 + 256 = 260.
    PostMainFrameNotify((s.text ? 4u : 5u) + s.sizeCode * 256u, intptr_t(value), 0);
    return 0;
  }
  if (!openStream(s, "w")) {
    *cancel = 1;
    return -1;
  }
  if (s.device) {
    CmnWrap().YciCmnUpdateMcuPort(s.address.offset, 2, int(sizeBytes(s.sizeCode)), &value);
    return 0;
  }
  bool ok = true;
  if (s.text) {
    CExprValue f;
    f.ExprValueReset(0);
    f.ExprValueSetSize(sizeBytes(s.sizeCode));
    f.ExprValueSetWord(value);
    const std::string text = f.ExprValueGetText();
    // The separator goes before a value, so the file does not end in one: none before the first
    // value, a new line before the 17th and 33rd, a comma otherwise. The count restarts when the
    // slot is freed, and the next opening with "w" empties the file.
    if (s.written > 0) ok = std::fputc(s.written % 16 == 0 ? '\n' : ',', s.stream) != EOF;
    ok = std::fputs(text.c_str(), s.stream) >= 0 && ok;
    ++s.written;
  } else {
    ok = std::fputc(int(value & 0xFF), s.stream) != EOF;
  }
  // Flushing after each value makes a write failure show up at the value that caused it. The call
  // stands before "&& ok" so that it runs even after an earlier failure.
  ok = std::fflush(s.stream) == 0 && ok;
  if (!ok) {
    ErrorPushText(kErrWrite, s.name);
    *cancel = 1;
    return -1;
  }
  return 0;
}

int CPortTable::writeTarget(const IoPortSlot& s, uint32_t value) {
  ExprValue v{};
  v.kind = EXPR_KIND_INTEGER;
  v.size = sizeBytes(s.sizeCode);
  v.value.integer.low = value;
  return umWriteValue(&s.address, &v);
}

// Direction 1 fetches an input value and stores it at the port's address; any other direction
// takes the value at the address and sends it to an output. Offset and size code must both match,
// and the first match ends the search. Returns 1 on a cancel, otherwise 0.
int CPortTable::PortAccess(const TargetAddress* address, int direction, int sizeCode, uint32_t) {
  int cancel = 0;
  if (direction == 1) {
    for (int32_t i = onAccess_; i >= 0; i = slots_[0][size_t(i)].next) {
      const IoPortSlot& s = slots_[0][size_t(i)];
      if (!s.inUse || s.interval != 0 || s.address.offset != address->offset || int(s.sizeCode) != sizeCode)
        continue;
      uint32_t v = 0;
      if (PortReadValue(i, &v, &cancel) == 0) writeTarget(s, v);
      break;
    }
  } else {
    for (int32_t i = outputs_; i >= 0; i = slots_[1][size_t(i)].next) {
      const IoPortSlot& s = slots_[1][size_t(i)];
      if (s.address.offset != address->offset || int(s.sizeCode) != sizeCode) continue;
      ExprValue v{};
      v.kind = EXPR_KIND_INTEGER;
      v.size = sizeBytes(s.sizeCode);
      if (umReadValue(&s.address, &v) == 0) PortWriteValue(i, v.value.integer.low, &cancel);
      break;
    }
  }
  showPending();
  return cancel;
}

int CPortTable::PortAdvance(uint32_t cycles) { return advance(cycles); }

int CPortTable::portsDue() {
  // Cycles since the last base are credited once to each periodic port, and the base moves up with
  // them so that they are not counted twice.
  const uint64_t add = schedule_.cycles - portBase_;
  portBase_ = schedule_.cycles;
  portDue_ = kNever;
  int cancel = 0, result = 0;
  for (int32_t i : periodicList_) {
    IoPortSlot& s = slots_[0][size_t(i)];
    uint64_t counter = s.counter + add;
    while (s.interval && counter >= s.interval && !cancel) {
      // A file port catches up on each missed period, other ports read once for them all. With
      // interval 100, counter 30 and 270 new cycles the counter is 300: a file is read three
      // times, the terminal once, and both counters end at 0.
      if (s.dataFile) counter -= s.interval;
      else counter %= s.interval;
      uint32_t v = 0;
      if (PortReadValue(i, &v, &cancel) != 0) break;
      if (writeTarget(s, v) != 0) {
        result = -1;
        break;
      }
    }
    s.counter = uint32_t(std::min<uint64_t>(counter, 0xFFFFFFFFu));
    // A port stopped by an error or a cancel may still hold a full interval; its distance is then
    // 0, so it is served again at the next check.
    portDue_ = std::min<uint64_t>(portDue_, s.counter >= s.interval ? 0 : s.interval - s.counter);
  }
  schedule_.portsAt = mark(portBase_, portDue_);
  showPending();
  return result != 0 ? result : cancel;
}

// ---- External interrupts ------------------------------------------------------------------

void CPortTable::scheduleInterrupts() {
  // With a run mask of 1, or no request set, the mark lies at kNever and ExtIntPoll returns before
  // it looks at the entries.
  schedule_.interruptsAt = runMask_ == 1 || activeInts_ == 0 ? kNever : mark(intBase_, intDue_);
}

// Credits the elapsed cycles to the set requests and finds the earliest again. Callers run it
// before a change, so the old setting gets its cycles, and again after it, when no cycles are left
// to add and just the count and due time are renewed.
void CPortTable::flushInterrupts() {
  const uint64_t add = schedule_.cycles - intBase_;
  intBase_ = schedule_.cycles;
  intDue_ = kNever;
  activeInts_ = 0;
  for (ExtIntEntry& e : interrupts_) {
    if (e.kind == 0) continue;
    ++activeInts_;
    // The counter stops at its highest value instead of wrapping, so a request left waiting for
    // very long stays due.
    e.counter = uint32_t(std::min<uint64_t>(e.counter + add, 0xFFFFFFFFu));
    intDue_ = std::min<uint64_t>(intDue_, e.counter >= e.period ? 0 : e.period - e.counter);
  }
  scheduleInterrupts();
}

// Brings the counters up to date first, so a plain look gives current values. n is not checked and
// must lie below InterruptCount().
const ExtIntEntry& CPortTable::Interrupt(int n) {
  flushInterrupts();
  return interrupts_[size_t(n)];
}

int CPortTable::ExtIntSet(int32_t n, uint32_t kind, uint32_t period, int) {
  if (n < 0 || n >= InterruptCount()) return ErrorPush(kErrIntNumber), -1;
  // A period of 0 would fall due again at once, for ever.
  if (period == 0) return ErrorPush(kErrCycleZero), -1;
  if (backEndChecksInterrupts()) {
    const I64Value p{0, period, 0};
    PqdiEnvSetExternalInterruptW(uint32_t(n), kind, &p);
  }
  flushInterrupts();
  // A setting counts its cycles from now, as the high-speed simulators'
  // own requests do: a second setting does not inherit the first's count,
  // but one that replaces a request already due leaves it due.
  ExtIntEntry& e = interrupts_[size_t(n)];
  // With period 100 and counter 120 the old request is due, so a new period of 500 starts with
  // counter 500 and is due at once. With counter 40 it starts from 0.
  const bool due = e.kind != 0 && e.counter >= e.period;
  e.kind = kind;
  e.period = period;
  e.counter = due ? period : 0;
  flushInterrupts();
  return 0;
}

int CPortTable::ExtIntGet(int32_t n, uint32_t* kind, uint32_t* period) {
  if (n < 0 || n >= InterruptCount()) return -1;
  if (backEndChecksInterrupts()) {
    I64Value p{};
    const int r = PqdiEnvGetExternalInterruptW(uint32_t(n), kind, &p);
    *period = p.low;
    return r;
  }
  *kind = interrupts_[size_t(n)].kind;
  *period = interrupts_[size_t(n)].period;
  return 0;
}

int CPortTable::ExtIntCancel(int32_t n) {
  if (n < 0 || n >= InterruptCount()) return ErrorPush(kErrIntNumber), -1;
  if (backEndChecksInterrupts()) return PqdiEnvCancelExternalInterruptW(uint32_t(n));
  flushInterrupts();
  interrupts_[size_t(n)] = ExtIntEntry{};
  flushInterrupts();
  return 0;
}

// Returns the number of the interrupt to take, or -1. Counters are not consumed here, so a request
// that is held back stays due and is tried at the next poll; ExtIntTaken settles one that was
// accepted.
int CPortTable::ExtIntPoll() {
  if (schedule_.cycles < schedule_.interruptsAt) return -1;
  flushInterrupts();
  int32_t best = -1;
  uint32_t level = 0xFFFFFFFF;
  for (int32_t i = 0; i < InterruptCount(); ++i) {
    const ExtIntEntry& e = interrupts_[size_t(i)];
    if (e.kind == 0 || e.counter < e.period) continue;
    // level is handed on from one due entry to the next, and the last entry answered with 1 wins.
    // That level then has to pass ueCheckIlm.
    if (ueCheckInterrupt(uint32_t(i), &level) == 1) best = i;
  }
  if (best < 0) return -1;
  if (ueCheckIlm(level) == 0) return -1;
  ueSetHitInterrupt(best);
  return best;
}

int CPortTable::ExtIntTaken(int32_t n) {
  if (n < 0 || n >= InterruptCount()) return ErrorPush(kErrIntNumber), -1;
  flushInterrupts();
  ExtIntEntry& e = interrupts_[size_t(n)];
  // Kind 1 fires once and is switched off. Kind 2 repeats and keeps the remainder: with period 100
  // and counter 250 it goes to 50, so the next request is 50 cycles away.
  if (e.kind == 1) {
    e.kind = 0;
    e.counter = 0;
  } else if (e.kind == 2 && e.period) {
    while (e.counter >= e.period) e.counter -= e.period;
  }
  flushInterrupts();
  return 0;
}

int CPortTable::ExtIntNextDue(uint32_t* cycles) {
  flushInterrupts();
  if (activeInts_ == 0) return 0;
  uint32_t best = 0xFFFFFFFF;
  for (const ExtIntEntry& e : interrupts_)
    if (e.kind != 0) best = std::min(best, e.period - e.counter);
  *cycles = best;
  return 1;
}

uint32_t CPortTable::cyclesToNext() {
  uint32_t c = 0;
  return ExtIntNextDue(&c) ? c : 0;
}

// ---- Timers --------------------------------------------------------------------------------

void CPortTable::recountTimers() {
  // Measures from timerBase_, so the remaining counts must already be flushed up to that base.
  activeTimers_ = 0;
  timerDue_ = kNever;
  for (const CycleTimer& t : timers_)
    if (t.active) {
      ++activeTimers_;
      timerDue_ = std::min<uint64_t>(timerDue_, t.remaining);
    }
  schedule_.timersAt = activeTimers_ ? mark(timerBase_, timerDue_) : kNever;
}

void CPortTable::flushTimers() {
  // Nothing has elapsed, so there is nothing to credit. The recount is skipped too, which is why
  // callers that change a timer run recountTimers themselves.
  if (schedule_.timerCycles == timerBase_) return;
  const uint64_t add = schedule_.timerCycles - timerBase_;
  timerBase_ = schedule_.timerCycles;
  for (int i = 0; i < kTimers; ++i) {
    CycleTimer& t = timers_[size_t(i)];
    if (!t.active) continue;
    // A timer expires when its count is reached exactly: 500 remaining and 500 elapsed fires, 490
    // elapsed leaves 10. It is switched off before the timeout is reported.
    if (t.remaining <= add) {
      t.active = 0;
      t.remaining = 0;
      CmnWrap().YciCmnUpdateTimeout(uint32_t(i));
    } else {
      t.remaining -= add;
    }
  }
  recountTimers();
}

// Not a pure read: the flush may expire timers and report their timeouts.
const CycleTimer& CPortTable::Timer(int n) {
  flushTimers();
  return timers_[size_t(n)];
}

int CPortTable::TimerSet(int32_t n, uint32_t high, uint32_t low, int enable) {
  if (!enable || n < 0 || n >= kTimers) return 0;
  flushTimers();
  CycleTimer& t = timers_[size_t(n)];
  // The two halves form one 64-bit count, so high 1 with low 0 is 4294967296 cycles.
  const uint64_t count = uint64_t(high) << 32 | low;
  if (count) {
    t.active = 1;
    t.remaining = count;
  } else {
    // A count of 0 switches the timer between stopped and running. One stopped with 800 cycles
    // left keeps them, since the flush skips inactive timers, and goes on from 800 when switched
    // again.
    t.active = !t.active;
  }
  recountTimers();
  return 1;
}

int CPortTable::TimerClear(int32_t n) {
  if (n != -1 && (n < 0 || n >= kTimers)) return 0;
  // Flushing first lets a timer that has already run out report its timeout before it is cleared.
  // An n of -1 clears them all.
  flushTimers();
  for (int i = 0; i < kTimers; ++i)
    if (n == -1 || n == i) timers_[size_t(i)] = CycleTimer{};
  recountTimers();
  return 1;
}

int CPortTable::TimerAdvance(uint32_t cycles) { return advanceTimers(cycles); }
