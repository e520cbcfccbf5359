// The link-free parts of the start-up check: setup, paths, model, reply
// parsing and the combination check.
#include "kztgtboot/check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "kzsettings/ini.h"

namespace kztgtboot {
namespace {

using kztargetdef::EqualNoCase;

bool Hex(const std::string& text, unsigned& value) { return std::sscanf(text.c_str(), "%X", &value) == 1; }

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

ProgramVersion Program(const uint8_t* p) { return {Be16(p), p[2], p[3], p[4]}; }

uint32_t HexField(const uint8_t* p) {
  std::string text(reinterpret_cast<const char*>(p), 8);
  unsigned value = 0;
  return Hex(text, value) ? value : 0;
}

}  // namespace

int LinkOpenResult(int code) {
  switch (code) {
    case 0: return 0;
    case 4: return 530;
    case 32: return 8;
    case 34: return 522;
    case 36: return 531;
    case 39: return 6;
    case 40: return 532;
    case 41: return 533;
    default: return 515;
  }
}

int EmulatorModelIndex(std::string_view name) {
  static constexpr const char* kModels[] = {"QE7210", "QE7310", "QE7320", "QE7330", "QE7250-01", "QE7250-05"};
  for (int i = 0; i < 6; ++i)
    if (EqualNoCase(name, kModels[i])) return i;
  return -1;
}

int ReadDebugSetup(const std::string& path, int currentSend, int currentReceive, DebugSetup& setup) {
  setup = DebugSetup{};
  setup.path = path;
  kzsettings::IniFile file;
  if (!file.load(path)) return kSetupUnreadable;
  std::vector<char> buffer(kztargetdef::kTgtbootValueSize);
  auto read = [&](const char* section, const char* key) {
    size_t n = file.read_string(section, key, "", buffer.data(), buffer.size());
    return std::string(buffer.data(), n);
  };

  unsigned type = 0, monitorLoad = 0;
  if (!Hex(read("Debug Type", "Type"), type)) return kSetupUnreadable;
  setup.debugType = static_cast<int>(type & 0xFFFF);
  if (setup.debugType > 2) return kSetupUnreadable;
  setup.virtualCpuFile = read("Debug Type", "Virtual CPU File");
  if (setup.virtualCpuFile.empty()) return kSetupUnreadable;
  if (!Hex(read("Debug Type", "Monitor Load"), monitorLoad)) return kSetupUnreadable;
  bool condition = monitorLoad != 0 && EqualNoCase(read("Debug Type", "Monitor Load Condition"), "Enable");
  setup.versionCompare = setup.timeCompare = condition;

  if (setup.debugType != 1) {
    std::string communication = read("Device", "Communication");
    if (!communication.empty()) {
      std::istringstream words(communication);
      std::vector<std::string> items;
      for (std::string w; words >> w;) items.push_back(w);
      const std::string& kind = items[0];
      setup.deviceKind = EqualNoCase(kind, "RS") ? 0 : EqualNoCase(kind, "LAN") ? 1 : EqualNoCase(kind, "USB") ? 2 : -1;
      switch (setup.deviceKind) {
        case kztargetdef::kLinkSerial:
          if (items.size() != 3) return kSetupUnreadable;
          setup.serialPort = items[1];
          setup.baudRate = std::atoi(items[2].c_str());
          break;
        case kztargetdef::kLinkLan:
          if (items.size() != 2) return kSetupUnreadable;
          setup.hostName = items[1];
          break;
        case kztargetdef::kLinkUsb:
          if (items.size() > 2) return kSetupUnreadable;
          if (items.size() == 2) setup.usbDevice = items[1];
          break;
        default:
          return kSetupUnreadable;
      }
    }
  }

  // A missing or non-positive size keeps the library's length (taken
  // literally, -1 would be the smaller and make the block size negative).
  int send = file.read_int("Communication", "Send", -1);
  int receive = file.read_int("Communication", "Receive", -1);
  setup.sendSize = send > 0 && send < currentSend ? send : currentSend;
  setup.receiveSize = receive > 0 && receive < currentReceive ? receive : currentReceive;
  setup.blockSize = (setup.sendSize - 64) & ~3;
  if (setup.sendSize > 65536 || setup.receiveSize > 65536) return kSetupUnreadable;
  return kOk;
}

std::string FamilyCodeForSeries(std::string_view series) { return series == "HLD16QX" ? "733" : "604"; }

int FamilyKindOf(std::string_view code) { return code == "733" ? 1 : code == "604" ? 0 : -1; }

std::string LibraryDirectory(const std::string& kvtool, const std::string& modulePath, const std::string& family) {
  std::string root = kvtool;
  if (root.empty()) {
    root = modulePath;
    for (int cut = 0; cut < 2; ++cut) {
      size_t slash = root.find_last_of('/');
      root = slash == std::string::npos ? std::string() : root.substr(0, slash);
    }
  }
  if (root.empty() || root.back() != '/') root += '/';
  return root + "lib/" + family + "/";
}

std::string DefinitionFilePath(const std::string& libraryDirectory, const std::string& family) {
  return libraryDirectory + "Pd" + family + ".def";
}

bool ParseMonitorEnvironment(const uint8_t* r, size_t length, int model, int familyKind, int& chipVariant,
                             MonitorEnvironmentRecord& env) {
  env = MonitorEnvironmentRecord{};
  bool hasStatus = model == kModelQE7320 || model == kModelQE7250_01 || model == kModelQE7250_05;
  size_t countAt = hasStatus ? 22 : 19;
  if (length <= countAt) return false;
  env.boardId = Be16(r + 1);
  env.spare = r[3];
  env.loader = Program(r + 4);
  env.common = Program(r + 9);
  env.sub = Program(r + 14);
  if (hasStatus) {
    env.status[0] = r[19];
    env.status[1] = r[20];
    env.status[2] = r[21];
  }
  uint8_t s19 = hasStatus ? r[19] : 0, s20 = hasStatus ? r[20] : 0;
  if (model == kModelQE7320) {
    env.flagA = !(s19 & 2);
    env.flagB = !(s20 & 1);
    env.flagC = !(s20 & 2);
    if (env.flagA) chipVariant = familyKind == 1 ? 5 : (s19 & 4) ? 4 : 3;
    if (familyKind == 1) {
      if (!env.flagA && !(s20 & 0x40)) chipVariant = 5;
    } else if (!env.flagA && (env.flagB || env.flagC)) {
      chipVariant = (s20 & 4) ? 4 : 3;
    }
  } else if (model == kModelQE7250_01) {
    // A value other than 1 or 8 defines no variant: none fits then.
    chipVariant = (s19 & 0xF) == 1 ? 1 : (s19 & 0xF) == 8 ? 0 : -1;
  } else if (model == kModelQE7250_05) {
    chipVariant = 0;
  }
  int count = static_cast<int8_t>(r[countAt]);
  size_t fits = (length - countAt - 1) / 6;
  size_t n = count < 0 ? 0 : std::min<size_t>({static_cast<size_t>(count), fits, kztargetdef::kMaxEntries});
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = r + countAt + 1 + 6 * i;
    env.monitors.push_back({Program(e), static_cast<int8_t>(e[5])});
  }
  return true;
}

bool ParseFpgaAreas(const uint8_t* r, size_t length, FpgaAreaTable& table) {
  table = FpgaAreaTable{};
  if (length < 7) return false;
  table.spare = r[1];
  table.validMask = static_cast<uint32_t>(r[2]) << 24 | r[3] << 16 | r[4] << 8 | r[5];
  int count = static_cast<int8_t>(r[6]);
  size_t at = 7;
  for (int i = 0; i < count && table.areas.size() < kztargetdef::kMaxEntries; ++i) {
    if (at + 2 > length) break;
    FpgaArea area;
    area.area = r[at];
    size_t len = r[at + 1];
    at += 2;
    if (len > 20) {
      if (at + len > length) break;
      const uint8_t* d = r + at;
      area.port = d[0] >= '0' && d[0] <= '9' ? d[0] - '0' : 0;
      area.timeLow = HexField(d + 2);
      area.timeHigh = HexField(d + 11);
      area.file.assign(reinterpret_cast<const char*>(d + 20), len - 20);
      at += len;
    }
    table.areas.push_back(std::move(area));
  }
  return true;
}

bool CheckCombination(const kztargetdef::CombinationEntry& c, std::string_view series, std::string_view key,
                      int chipVariant, const MonitorEnvironmentRecord& env) {
  if (!kztargetdef::IsFlagSeries(series))
    return chipVariant == c.flags && c.boardId == static_cast<int32_t>(env.boardId);
  bool chipFits = false;
  for (const auto& chip : c.chips) {
    if (key.substr(0, chip.size()) == chip) {
      chipFits = true;
      break;
    }
  }
  if (!chipFits) return false;
  if ((env.flagA && !(c.flags & 1)) || (env.flagC && !(c.flags & 2)) || (env.flagB && !(c.flags & 4))) return false;
  return c.boardId == static_cast<int32_t>(env.boardId);
}

}  // namespace kztgtboot
