// Port lists, break slots, the instruction-group search and command 4.
#include "pqdi_services.h"

#include "kz_decode.h"
#include "kz_disasm.h"

#include <cstring>
#include <initializer_list>

#include "pqdi_frame.h"

namespace kzframe {

namespace {

struct PortEntry {
  uint32_t inUse;
  uint32_t address;
  uint32_t zero;
  uint32_t unused;
  uint32_t size;
  int32_t next;  // next used entry, -1 at the end
};

struct PortTable {
  PortEntry entry[kPortTableSize];
  int32_t head = -1;
  int used = 0;

  // Chains the used entries in ascending order: scanning from the top, each
  // used entry links to the one found before it.
  void Rebuild() {
    int32_t higher = -1;
    used = 0;
    for (int i = kPortTableSize - 1; i >= 0; --i) {
      if (!entry[i].inUse) continue;
      entry[i].next = higher;
      higher = i;
      ++used;
    }
    head = higher;
  }
};

PortTable& Ports(int direction) {
  static PortTable tables[2];
  return tables[direction == 0 ? 0 : 1];
}

uint32_t g_command4 = 0;

}  // namespace

int PortListAdd(int direction, const PortRecord* record) {
  PortTable& t = Ports(direction);
  int slot = -1;
  for (int32_t i = t.head; i >= 0; i = t.entry[i].next)
    if (t.entry[i].address == record->address) {
      slot = i;
      break;
    }
  for (int i = 0; slot < 0 && i < kPortTableSize; ++i)
    if (!t.entry[i].inUse) slot = i;
  if (slot < 0) return HostSetError(PQDI_ERR_PORT_TABLE_FULL);
  t.entry[slot] = PortEntry{1, record->address, 0, 0, record->size, -1};
  t.Rebuild();
  return 0;
}

int PortListRemove(int direction, const PortRecord* record) {
  PortTable& t = Ports(direction);
  bool found = false;
  for (int i = 0; i < kPortTableSize; ++i)
    if (t.entry[i].inUse && t.entry[i].address == record->address) {
      t.entry[i] = PortEntry{};
      t.Rebuild();
      found = true;
    }
  return found ? 0 : 4;
}

void PortListClear() {
  for (int d = 0; d < 2; ++d) {
    PortTable& t = Ports(d);
    std::memset(t.entry, 0, sizeof t.entry);
    t.head = -1;
    t.used = 0;
  }
}

int PortListIsPort(int direction, uint32_t address, uint32_t size) {
  const PortTable& t = Ports(direction);
  for (int32_t i = t.head; i >= 0; i = t.entry[i].next)
    if (t.entry[i].address == address && t.entry[i].size == size) return 1;
  return 0;
}

int PortListCount(int direction) { return Ports(direction).used; }

BreakSlotTable& CodeBreakSlots() {
  static BreakSlotTable table;
  return table;
}
BreakSlotTable& DataBreakSlots() {
  static BreakSlotTable table;
  return table;
}
void ClearBreakSlots() {
  for (BreakSlotTable* t : {&CodeBreakSlots(), &DataBreakSlots()}) {
    std::memset(t->slot, 0, sizeof t->slot);
    t->count = 0;
  }
}

int FindInsGroupEnd(TargetAddress* address, TargetReader read) {
  const uint32_t units = GetInsGroupStepLimit(), size = GetInsUnitSize();
  uint32_t a = address->offset;
  for (uint32_t i = 0; i < units; ++i) {
    uint8_t unit[6];
    const int r = read(a, size, unit);
    if (r != 0) return r;
    if ((unit[0] & 0x80) != 0 || i + 1 == units) break;
    a += size;
  }
  address->offset = a;
  return 0;
}

// The debugger's exact question: a source line starting at the address.
static bool LineStartsAt(const TargetAddress* a, PqdiLineRecord* line) {
  *line = PqdiLineRecord{};
  return HostFindLineAt(a, line) == 1 && line->start.offset == a->offset;
}

// Units by which the instruction group of a line starts before the address.
static uint32_t LineUnits(const PqdiLineRecord& line) {
  const PqdiSourceLine pair{line.file, line.line};
  PqdiRange range{};
  uint32_t units = 0;
  HostAddressRangeOfLine(&pair, &range, &units);
  return units;
}

// One unit's first word, from the buffer (units before the address, the
// nearest last) or from target memory; false when there is none.
static bool UnitWord(const uint8_t* units, uint32_t unitCount, uint32_t taken, uint32_t address, uint32_t* word,
                     int* result, TargetMemRead read) {
  if (units) {
    if (taken >= unitCount) return false;
    *word = GetTarget32(units + (unitCount - 1 - taken) * GetInsUnitSize());
    return true;
  }
  const TargetAddress a{address, 0, 0};
  uint16_t count = 4;
  uint8_t b[4] = {};
  *result = read(&a, 0, &count, b);
  if (*result != 0 || count == 0) {
    HostClearErrors();
    return false;
  }
  *word = GetTarget32(b);
  return true;
}

int FindInsGroupTop(TargetAddress* address, const void* unitBuffer, uint32_t unitCount, TargetMemRead read) {
  const uint8_t* units = static_cast<const uint8_t*>(unitBuffer);
  AlignInsAddress(address);
  if (IsNoCodeAddress(address)) return 0;
  const uint32_t unit = GetInsUnitSize();
  PqdiLineRecord line;
  if (LineStartsAt(address, &line)) {
    const uint32_t n = LineUnits(line);
    if (n > 0) SubtractFromAddress(address, n * unit);
    return 0;
  }
  int result = 0;
  uint32_t word = 0;
  if (!units && !UnitWord(nullptr, 0, 0, address->offset, &word, &result, read)) return result;
  TargetAddress current = *address;
  const uint32_t limit = GetInsGroupStepLimit();
  for (uint32_t pass = 0; pass < limit; ++pass) {
    TargetAddress candidate = current;
    if (pass > 0 && LineStartsAt(&current, &line)) {
      const uint32_t n = LineUnits(line);
      if (n > 0) SubtractFromAddress(&current, n * unit);
      *address = current;
      return 0;
    }
    if (SubtractFromAddress(&current, unit) != 0) {
      HostClearErrors();
      *address = candidate;
      return 0;
    }
    if (!UnitWord(units, unitCount, pass, current.offset, &word, &result, read)) {
      *address = candidate;
      return 0;
    }
    if (word & 0x80000000u) {
      *address = candidate;
      return 0;
    }
    if (IsNoCodeAddress(&current)) {
      if (pass + 1 == limit) return -1;
      *address = current;
      return 0;
    }
  }
  return -1;
}

// From the decode tables that the simulator and the disassembler share: the
// long immediates take 2 or 4 extension bytes.
uint32_t DisasmInsLength(const uint8_t* code) {
  kz::DecodedInstruction d{};
  d.words[0] = uint16_t(code[0] << 8 | code[1]);
  kz::DecodeInstruction(kz::kSetA, d);
  return d.mode0 == kz::kModeImm20 ? 4 : d.mode0 == kz::kModeImm32 ? 6 : 2;
}

void SetEnvCommand4Value(uint32_t value) { g_command4 = value; }
uint32_t GetEnvCommand4Value() { return g_command4; }

namespace {
int SymbolTextOfHost(uint32_t address, char* text) {
  const TargetAddress a{address, 0, 0};
  return HostSymbolText(&a, text);
}
}  // namespace

int DecodeDisasmOfChip(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length,
                       uint32_t textSize, char* text) {
  uint16_t n = 0;
  const int set = kz::DecodeSetForChipClass(GetChipClass());
  const int r = kz::DisasmLine(set, address->offset, available, code, &n, textSize, text, SymbolTextOfHost);
  *length = n;
  return r;
}
int DecodeInsLenOfChip(const uint8_t* code) { return kz::DisasmInsLength(kz::DecodeSetForChipClass(GetChipClass()), code); }

}  // namespace kzframe
