// The pieces of tgtboot's start-up check that need no link: the debug
// setup reader, the library directory, the emulator model, the link-open
// result table, the parsed 0xF4 (monitor environment) and 0xF6 (FPGA
// areas) replies and the combination check. The check's result codes are
// its own small codes, 0x1000 + an emulator error byte and 0x2000 + a
// link error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kztargetdef/targetdef.h"

namespace kztgtboot {

enum ResultCode : int {
  kOk = 0,
  kSetupUnreadable = 2,
  kNoSetupFile = 5,
  kTargetMismatch = 7,
  kMissingEntry = 258,
  kDefinitionFile = 519,
  kLoadFileOpen = 529,
  kUserAbort = -3,
  kEmulatorError = 0x1000,
  kLinkError = 0x2000,
};

// The result of a failing TransOpenDevice code (0 stays 0).
int LinkOpenResult(int libraryCode);

enum EmulatorModel : int {
  kModelQE7210 = 0,
  kModelQE7310 = 1,
  kModelQE7320 = 2,
  kModelQE7330 = 3,
  kModelQE7250_01 = 4,
  kModelQE7250_05 = 5,
};
// The model of a virtual CPU name (case ignored), -1 for none.
int EmulatorModelIndex(std::string_view name);

// ------------------------------------------------------------ debug setup
struct DebugSetup {
  std::string path;
  int debugType = 0;
  std::string virtualCpuFile;
  bool versionCompare = false, timeCompare = false;
  int deviceKind = kztargetdef::kLinkSerial;  // -1 unknown
  std::string serialPort;
  int baudRate = -1;
  std::string hostName;
  std::string usbDevice;
  int sendSize = -1, receiveSize = -1;
  int blockSize = 0;  // (send size - 64) down to a multiple of 4
};
// Reads the setup file; currentSend and currentReceive are the link
// library's lengths, which "Send" and "Receive" may only lower. 0, or
// kSetupUnreadable (with setup holding what was read).
int ReadDebugSetup(const std::string& path, int currentSend, int currentReceive, DebugSetup& setup);

// The family code of a chip series ("HLD16QX" 733, else 604) and its kind
// (1 for 733, 0 for 604, -1 otherwise).
std::string FamilyCodeForSeries(std::string_view series);
int FamilyKindOf(std::string_view familyCode);
// "<root>/lib/<family>/": root is the "Kvtool" value, else the folder above
// the folder of tgtboot's own file.
std::string LibraryDirectory(const std::string& kvtool, const std::string& modulePath,
                             const std::string& familyCode);
// "<library directory>Pd<family>.def".
std::string DefinitionFilePath(const std::string& libraryDirectory, const std::string& familyCode);

// ------------------------------------------------------------ 0xF4
struct ProgramVersion {
  uint16_t id = 0;
  uint8_t major = 0xFF, minor = 0xFF, level = 0xFF;
  uint32_t number() const { return major * 65536u + minor * 256u + level; }
  bool present() const { return number() != 0xFFFFFF; }
};
struct RegisteredMonitor {
  ProgramVersion program;
  int8_t area = 0;
};
struct MonitorEnvironmentRecord {
  uint16_t boardId = 0;
  uint8_t spare = 0;
  ProgramVersion loader, common, sub;
  uint8_t status[3] = {};
  std::vector<RegisteredMonitor> monitors;  // at most 32
  bool flagA = false, flagB = false, flagC = false;
};
// Parses a good 0xF4 reply of length bytes for the model; chipVariant and
// familyKind are the module values (chipVariant updated). A monitor count
// is clamped to the entries the reply holds and to 32; a reply too short
// for its fixed fields fails.
bool ParseMonitorEnvironment(const uint8_t* reply, size_t length, int model, int familyKind, int& chipVariant,
                             MonitorEnvironmentRecord& record);

// ------------------------------------------------------------ 0xF6
struct FpgaArea {
  uint8_t area = 0;
  int port = 0;  // 0 for an empty area
  uint32_t timeLow = 0, timeHigh = 0;
  std::string file;
};
struct FpgaAreaTable {
  uint8_t spare = 0;
  uint32_t validMask = 0;
  std::vector<FpgaArea> areas;  // at most 32
};
// Parses a good 0xF6 reply; the entry count and lengths are clamped to
// the reply and to 32 entries; a reply too short for its header fails.
bool ParseFpgaAreas(const uint8_t* reply, size_t length, FpgaAreaTable& table);

// ------------------------------------------------------------ combination
// Whether the chosen combination fits the emulator: by chip variant and
// board id, or for the flag series by chip, board flags and board id.
bool CheckCombination(const kztargetdef::CombinationEntry& c, std::string_view chipSeries,
                      std::string_view chipKey, int chipVariant, const MonitorEnvironmentRecord& env);

}  // namespace kztgtboot
