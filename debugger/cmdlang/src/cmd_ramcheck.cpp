// The RAM checker commands: SET, SHOW, CANCEL, ENABLE and DISABLE RAMCHECK
// over the engine's RAM checker. The used channels are kept contiguous
// from channel 0: a channel whose read fails is free and ends the list.
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/ram_checker.h"
#include "symbols/enumerate.h"

namespace ramcheck_cmd {
namespace {

using namespace cmdl;

// A service's failing result as the command's: its own error, or 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

// Supported by the monitor, offered by the target, selected: else 299
// (numbers 2 and 1) or 288 (number 4).
int refused() {
  if (!ukIsSupported()) return dbgSetErrorNumber(299, 2);
  if (!ueIsMonitorFunctionAvailable(UE_MONITOR_RAMCHECK)) return dbgSetErrorNumber(299, 1);
  if (ueGetMonitorFunction() != UE_MONITOR_RAMCHECK) return dbgSetErrorNumber(288, 4);
  return 0;
}

struct Channel {
  TargetAddress address{};
  uint32_t size = 0, access = 0;
};

// The used channels from 0 up to the first that cannot be read.
std::vector<Channel> usedChannels() {
  std::vector<Channel> out;
  const int n = ukGetMaxChannel();
  for (int i = 0; i < n; ++i) {
    Channel c;
    if (ukGetAddress(uint32_t(i), &c.address, &c.size, &c.access) != 0) break;
    out.push_back(c);
  }
  dbgClearErrors();  // a free channel's read failure is no error
  return out;
}

std::string withExtension(const char* name, const char* extension) {
  std::vector<char> out(std::string(name ? name : "").size() + 8);
  txtAddDefaultExtension(name ? name : "", out.data(), extension);
  return out.data();
}

}  // namespace
}  // namespace ramcheck_cmd

using namespace ramcheck_cmd;

extern "C" {

int cmdSetRamCheck(CmdParsed* p) {
  if (refused()) return -1;
  if (qual(p, 1) == QUAL_SAMPLING) {
    if (argU32(p, 0) != 1) return dbgSetError(6);
    return ramcheck_cmd::passOn(ukSetSampling(1));
  }
  if (qual(p, 2) == QUAL_LOGNAME || qual(p, 3) != 0) {
    const uint32_t format = qual(p, 3) == QUAL_CSV ? 1 : 0;
    if (omitted(p, 0)) return dbgSetError(5);
    ukSetLogFormat(format);
    ukSetLogFile(withExtension(argText(p, 0), format ? ".CSV" : ".ZRL").c_str());
    return 0;
  }
  const CmdRangeRecord* at = argRange(p, 0);
  if (!at) return dbgSetError(5);
  uint32_t size = UK_WORD;
  if (qual(p, 0) == CMD_SIZE_BYTE) size = UK_BYTE;
  else if (qual(p, 0) == CMD_SIZE_HALFWORD) size = UK_HALFWORD;
  TargetAddress address = at->from;
  address.offset &= ~((1u << size) - 1);
  const bool read = qual(p, 4) == QUAL_READ, write = qual(p, 5) == QUAL_WRITE;
  const uint32_t access = read == write ? (UK_READ | UK_WRITE) : (read ? UK_READ : UK_WRITE);
  // The channel that monitors the address already, else the first free one.
  const std::vector<Channel> used = usedChannels();
  size_t channel = used.size();
  for (size_t i = 0; i < used.size(); ++i)
    if (used[i].address.offset == address.offset) channel = i;
  if (channel >= size_t(ukGetMaxChannel())) return dbgSetError(295);
  return ramcheck_cmd::passOn(ukSetAddress(uint32_t(channel), &address, size, access));
}

int cmdShowRamCheck(CmdParsed*) {
  if (refused()) return -1;
  putLinef("Logging mode   : %s", ukIsEnabled() ? "enable" : "disable");
  putLinef("Logging name   : %s", ukGetLogFile());
  putLinef("Logging format : %s", ukGetLogFormat() == 1 ? "csv" : "VELTRIX");
  const std::vector<Channel> used = usedChannels();
  for (size_t i = 0; i < used.size(); ++i) {
    const Channel& c = used[i];
    const char* size = c.size == UK_BYTE ? "byte" : c.size == UK_HALFWORD ? "half" : "word";
    const char* access = c.access == 1 ? "R " : c.access == 2 ? " W" : c.access == 3 ? "RW" : "  ";
    std::vector<char> name(2049, '\0');
    if (symAddressToName(&c.address, name.data(), uint32_t(name.size())) == 0 && name[0])
      putLinef("ch %X : %08X / %s / %s : %s", unsigned(i), c.address.offset, size, access, name.data());
    else
      putLinef("ch %X : %08X / %s / %s", unsigned(i), c.address.offset, size, access);
    dbgClearErrors();
  }
  return 0;
}

int cmdCancelRamCheck(CmdParsed* p) {
  if (refused()) return -1;
  if (qual(p, 0) == QUAL_ALL) {
    int first = 0;
    for (int i = 0; i < ukGetMaxChannel(); ++i) {
      const int r = ukCancelAddress(uint32_t(i));
      if (r != 0 && first == 0) first = r;
    }
    return ramcheck_cmd::passOn(first);
  }
  const CmdRangeRecord* at = argRange(p, 0);
  if (!at) return dbgSetError(5);
  const std::vector<Channel> used = usedChannels();
  size_t found = used.size();
  for (size_t i = 0; i < used.size() && found == used.size(); ++i)
    if (used[i].address.offset == at->from.offset) found = i;
  if (found == used.size()) return dbgSetError(13);
  if (int r = ukCancelAddress(uint32_t(found))) return ramcheck_cmd::passOn(r);
  // The channels after it move down by one.
  for (size_t i = found + 1; i < used.size(); ++i) {
    if (ukCancelAddress(uint32_t(i)) != 0) break;
    if (ukSetAddress(uint32_t(i - 1), &used[i].address, used[i].size, used[i].access) != 0) break;
  }
  dbgClearErrors();
  return 0;
}

int cmdEnableRamCheck(CmdParsed*) {
  if (refused()) return -1;
  return ramcheck_cmd::passOn(ukEnable(1));
}

int cmdDisableRamCheck(CmdParsed*) {
  if (refused()) return -1;
  return ramcheck_cmd::passOn(ukEnable(0));
}

}  // extern "C"
