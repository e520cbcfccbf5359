// The start-up check's own link steps over the communication library:
// opening tgtboot's link from the setup, every exchange checked into the
// one error state of the check, the link mode, and the reads of the
// monitor environment (0xF4) and of the FPGA areas (0xF6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kzcomm/trans.h"
#include "kzsys/clock.h"
#include "kztgtboot/check.h"
#include "kztgtboot/plan.h"

namespace kztgtboot {

// The one error state of a check: the last failing step's code.
struct CheckError {
  bool flag = false;
  int code = 0;
  std::string file;  // the file a load needed and could not open
  void clear() { flag = false, code = 0, file.clear(); }
  void set(int c, std::string f = {}) { flag = true, code = c, file = std::move(f); }
};

// Opens the link the setup names (serial, LAN or USB through usbLibrary
// with the product id), link id 0 and binary frames. The result code:
// 2 for an unknown device kind, 515 for a serial link without a speed,
// else the link-open table's code of the library's failure.
int OpenEmulatorLink(const DebugSetup& setup, uint32_t usbProductId, const std::string& usbLibrary,
                     CheckError& error);

// Exchanges the request (receive length 65536): a library failure n gives
// 0x2000 + n, an error reply 0x1000 + its byte 1; 0 or -1.
int ExchangeChecked(kzcomm::TransMessage& message, CheckError& error);

// tgtboot's 0xF8 request: mode 0x41 (protocol 0, format 0) and its own
// link kind byte (1 serial, 4 LAN, 2 USB). The back-ends' form carries
// the mode nibble instead (kzcomm's short commands).
std::vector<uint8_t> LoaderLinkModeRequest(int deviceKind);

// Sets protocol and format 0 in the library and sends 0xF8; 0 or -1.
int SetLinkMode(int deviceKind, CheckError& error);
// 0xF4 into the record (chipVariant updated) and 0xF6 into the table; a
// reply too short for its fixed fields records 0x2000 + 17 (a bad reply).
int ReadMonitorEnvironment(int model, int familyKind, int& chipVariant, MonitorEnvironmentRecord& env,
                           CheckError& error);
int ReadFpgaAreas(FpgaAreaTable& table, CheckError& error);

// 0xFA with the entries' areas; an entry without a path records 519.
int SelectAreas(const std::vector<FlashFileEntry>& entries, CheckError& error);
// 0xF0 with the program id; after a good reply the emulator is given
// 2000 ms to start it.
int ChangeMonitor(uint16_t id, kzsys::Sleeper& sleeper, CheckError& error);

}  // namespace kztgtboot
