// uk (RAM checker): settings, target calls and the CSV lines of the log.
#include "run/ram_checker.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/errors.h"
#include "base/pqdi_table.h"
#include "run/capabilities.h"
#include "run/hooks.h"

namespace {

// Keeps the RAM checker settings in one g_uk and forwards the ones the target needs through the PQ
// calls. Setters that reach the target first ask whether the RAM checker is the selected
// monitoring function, then store the value, mark the settings changed and make the call, so the
// stored value does not depend on the target's answer. The sample helpers at the end work only on
// the caller's buffers and the target's byte order; they touch neither g_uk nor the target.
struct RamCheckerState {
  uint32_t on = 0;
  uint32_t samplingMode = 1, interval = kUkSamplingInterval, monitorInterval = 100;
  uint32_t logFormat = 0;
  std::string logFile;
  char bitMode[3] = {'0', '1', '\0'};
  uint32_t logState = 0, saveMode = 0;
  bool changed = false;
};
RamCheckerState g_uk;

constexpr uint32_t kRamCheckerMonitor = 356;
constexpr int kUsb = 2;

bool usb() { return engRunHooks().getCommKind() == kUsb; }
bool selected() { return ueGetMonitorFunction() == UE_MONITOR_RAMCHECK; }
// The setters' check: the RAM checker is the selected monitoring function.
int refusedUnlessSelected() { return selected() ? 0 : dbgSetError(288); }
void changed() { g_uk.changed = true; }
// The hook is optional: with none installed the call does nothing.
void tellMonitoring(int on) {
  if (engRunHooks().setMonitoring) engRunHooks().setMonitoring(on);
}

// Built byte by byte, so p needs no alignment: bytes 12 34 give 0x1234 on a big-endian target and
// 0x3412 on a little-endian one.
uint32_t sampleHalf(const uint8_t* p) { return archIsBigEndian() ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0]; }
uint32_t sampleWord(const uint8_t* p) {
  return archIsBigEndian() ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                           : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The five values of channel i of a sample block.
struct ChannelValues {
  uint32_t a, b, c, d, e;
};
// Each halfword array holds 16 entries and the word array 16 words, so i must stay below 16. For i
// = 3 the offsets are 6, 38, 76, 134 and 166.
ChannelValues valuesOf(const uint8_t* block, uint32_t i) {
  return {sampleHalf(block + 2 * i), sampleHalf(block + 32 + 2 * i), sampleWord(block + 64 + 4 * i), sampleHalf(block + 128 + 2 * i),
          sampleHalf(block + 160 + 2 * i)};
}

}  // namespace

// The result is that of the initialise call alone; what ukEnable and ukSetSampling return is
// dropped. They run only when the RAM checker is available, since otherwise they could be refused
// and record an error.
int ukReset() {
  g_uk = RamCheckerState();
  tellMonitoring(0);
  int r = PQ(PqdiRamChkInitialize)();
  if (ukIsAvailable()) {
    ukEnable(0);
    ukSetSampling(1);
  }
  // Needed here because assigning the fresh state cleared the changed flag, and the setters above
  // may not have run.
  changed();
  return r;
}

int ukIsSupported() { return ukIsSupportedOn(engRunHooks().getCommKind()); }
// The connection and monitor number are tested first, so the information is read from the target
// only for a fitting monitor. Just the low 12 bits of the id count: 0x1164 matches as 0x164 (356)
// does. A failed read counts as not supported.
int ukIsSupportedOn(int commKind) {
  if (commKind != kUsb || (ueMonitorId() & 0xFFF) != kRamCheckerMonitor) return 0;
  PqdiMonitorInfo info{};
  if (PQ(PqdiInitReadMonInf)(&info) != 0) return 0;
  return info.version[0] >= 3 ? 1 : 0;
}

int ukIsAvailable() { return ukIsSupported() && selected() && ukGetMaxChannel() != 0 ? 1 : 0; }

// Choosing the mode also puts the interval back to the default, so a custom interval has to be set
// after this call. Another mode gives -1 with no error recorded.
int ukSetSampling(uint32_t mode) {
  if (int r = refusedUnlessSelected()) return r;
  if (mode != 1) return -1;
  g_uk.samplingMode = 1;
  g_uk.interval = kUkSamplingInterval;
  changed();
  return PQ(PqdiRamChkSetInterval)(uint16_t(kUkSamplingInterval));
}
uint32_t ukGetSamplingMode() { return g_uk.samplingMode; }

// The interval is sent as 16 bits, so 65535 is the highest value that arrives unchanged.
int ukSetInterval(uint32_t interval) {
  if (int r = refusedUnlessSelected()) return r;
  if (g_uk.samplingMode != 1) return -1;
  g_uk.interval = interval;
  changed();
  return PQ(PqdiRamChkSetInterval)(uint16_t(interval));
}
uint32_t ukGetInterval() { return g_uk.interval; }
void ukSetMonitorInterval(uint32_t n) {
  g_uk.monitorInterval = n;
  changed();
}
uint32_t ukGetMonitorInterval() { return g_uk.monitorInterval; }

// size is a code, and 1 << size the byte count; checking it first keeps the shift at 2 or less.
// The sum is 64 bits wide so that it cannot wrap: a word at 0xFFFFFFFC ends at 0xFFFFFFFF and
// passes, one at 0xFFFFFFFD reaches 0x100000000 and is refused.
int ukSetAddress(uint32_t channel, const TargetAddress* address, uint32_t size, uint32_t mode) {
  if (int r = refusedUnlessSelected()) return r;
  if (size > UK_WORD) return dbgSetError(DBG_ERR_PARAMETER);
  // The channel's last byte must not pass the end of the address space.
  if (uint64_t(address->offset) + (1u << size) - 1 > 0xFFFFFFFFu) return dbgSetError(DBG_ERR_PARAMETER);
  changed();
  return PQ(PqdiRamChkSetAddr)(channel, address, size, mode);
}
int ukSetChannel(uint32_t channel, const TargetAddress* address, uint32_t size) {
  return ukSetAddress(channel, address, size, UK_READ | UK_WRITE);
}
int ukGetAddress(uint32_t channel, TargetAddress* address, uint32_t* size, uint32_t* mode) {
  if (int r = refusedUnlessSelected()) return r;
  return PQ(PqdiRamChkGetAddr)(channel, address, size, mode);
}
int ukGetChannel(uint32_t channel, TargetAddress* address, uint32_t* size) {
  uint32_t mode = 0;
  return ukGetAddress(channel, address, size, &mode);
}
int ukCancelAddress(uint32_t channel) {
  if (int r = refusedUnlessSelected()) return r;
  changed();
  return PQ(PqdiRamChkCancelAddr)(channel);
}

// Switching off comes before the USB test, so it works on any connection. The flag is set before
// the target call: ukIsEnabled tells the last accepted request, not the target's answer.
int ukEnable(int on) {
  if (int r = refusedUnlessSelected()) return r;
  if (!on) {
    g_uk.on = 0;
    changed();
    tellMonitoring(0);
    return PQ(PqdiRamChkDisable)();
  }
  if (!usb()) return dbgSetError(300);
  g_uk.on = 1;
  changed();
  tellMonitoring(1);
  return PQ(PqdiRamChkEnable)();
}
int ukIsEnabled() { return int(g_uk.on); }

int ukGetMaxChannel() {
  if (!selected()) return 0;
  const int n = PQ(PqdiRamChkGetMaxChannel)();
  return n < 0 ? 0 : n;
}
// Returns -1 without recording an error when another monitoring function is selected, unlike the
// setters.
int ukGetData(void* buffer, uint32_t* size) {
  if (!selected()) return -1;
  return PQ(PqdiRamChkGetData)(buffer, size);
}

// Null clears the name. The returned pointer belongs to g_uk and holds until the next ukSetLogFile
// or ukReset.
const char* ukSetLogFile(const char* name) {
  g_uk.logFile = name ? name : "";
  changed();
  return g_uk.logFile.c_str();
}
const char* ukGetLogFile() { return g_uk.logFile.c_str(); }
int ukSetLogFormat(uint32_t format) {
  if (format > 1) return -1;
  g_uk.logFormat = format;
  changed();
  return 0;
}
uint32_t ukGetLogFormat() { return g_uk.logFormat; }
// Both characters are replaced together: "1" gives "01", not "11". The third element stays zero,
// so the array can be handed out as a string.
void ukSetBitMode(const char* text) {
  const bool full = text && text[0] && text[1];
  g_uk.bitMode[0] = full ? text[0] : '0';
  g_uk.bitMode[1] = full ? text[1] : '1';
  changed();
}
const char* ukGetBitMode() { return g_uk.bitMode; }
// Does not mark the settings changed, unlike the other log setters.
void ukSetLogState(uint32_t state) { g_uk.logState = state; }
uint32_t ukGetLogState() { return g_uk.logState; }
void ukSetSaveMode(uint32_t mode) {
  g_uk.saveMode = mode;
  changed();
}
uint32_t ukGetSaveMode() { return g_uk.saveMode; }
int ukCheckLogOpen() { return 1; }
int ukIsChanged() { return g_uk.changed ? 1 : 0; }
void ukClearChanged() { g_uk.changed = false; }

// Bytes are copied as they lie, in target order, and out needs room for 1, 2 or 4 bytes. With
// flags 3 a byte comes from sample[3] and a halfword from bytes 2 and 3.
void ukUnpackSample(uint8_t* out, const uint8_t sample[4], uint32_t flags, uint32_t size) {
  switch (size) {
    case UK_BYTE: out[0] = sample[flags & 3]; break;
    case UK_HALFWORD: std::memcpy(out, sample + ((flags & 2) ? 2 : 0), 2); break;
    default: std::memcpy(out, sample, 4); break;
  }
}

// index picks the position in the block and the mask bit, while channel is only printed. With mask
// 0x0005, index 2 starts the line with 01 and index 1 with 00. The longest line takes 50
// characters and the terminator.
void ukFormatSampleCsv(uint32_t channel, const uint8_t* header, const uint8_t* block, uint16_t extra, uint32_t index,
                       char* buffer) {
  const ChannelValues v = valuesOf(block, index);
  const uint32_t mask = sampleHalf(header);
  std::snprintf(buffer, 64, "%02X,%02X,%04X,%02X,%04X,%04X,%08X,%04X,%04X", (mask >> index) & 1, sampleHalf(header + 2),
                uint32_t(extra), channel, v.a, v.b, v.c, v.d, v.e);
}

// At most 37 characters and the terminator, even with an eight-digit channel number.
void ukFormatChannelCsv(uint32_t channel, const uint8_t* block, uint32_t index, char* buffer) {
  const ChannelValues v = valuesOf(block, index);
  std::snprintf(buffer, 48, "%02X,%04X,%04X,%08X,%04X,%04X", channel, v.a, v.b, v.c, v.d, v.e);
}
