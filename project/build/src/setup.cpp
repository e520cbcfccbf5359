// The debug setup file (see setup.h).
#include "kzbld/setup.h"

#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kzsettings/ini.h"

namespace kzbld {
namespace {

// Entry i names the section whose Flag key holds flags[i], for reading and writing alike; moving a
// name ties the index to another section.
const char* const kFlagSections[11] = {"Window",          "Path Environment",  "Map",
                                       "Radix Environment", "Watch Environment", "Exec Environment",
                                       "Break Environment", "Emulation Environment", "Monitor Environment",
                                       "Error",           "Color"};

// True only for a value that is not empty, so a missing key and an empty one look the same to
// callers. A path of 260 characters or more is refused before out is touched; otherwise out is
// overwritten even when the result is false.
bool text(const std::string& path, const char* s, const std::string& k, std::string& out) {
  if (path.size() >= 260) return false;
  out = kzsettings::get_private_profile_string(s, k, "", path);
  if (out.size() > 2047) out.resize(2047);
  return !out.empty();
}

// Reads the value as base 16, so "100" gives 256. On false out keeps its old value, which is why
// callers that need a default set it themselves.
bool hex(const std::string& path, const char* s, const std::string& k, uint32_t& out) {
  std::string t;
  if (!text(path, s, k, t)) return false;
  char* end;
  const unsigned long v = std::strtoul(t.c_str(), &end, 16);
  // strtoul stops at the first character it cannot use, so leftover text, as in "12G", refuses the
  // value. t is not empty here, so t[0] exists.
  if (*end || t[0] == '-' || t[0] == '+') return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Only the two words count, in any case: "enable" gives true, while "1" or an absent key gives
// def.
bool boolean(const std::string& path, const char* s, const char* k, bool def) {
  std::string t;
  if (!text(path, s, k, t)) return def;
  auto is = [&](const char* w) { return strcasecmp(t.c_str(), w) == 0; };
  return is("Enable") ? true : is("Disable") ? false : def;
}

std::vector<std::string> words(const std::string& t) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < t.size()) {
    size_t e = t.find(' ', i);
    if (e == std::string::npos) e = t.size();
    if (e > i) w.push_back(t.substr(i, e - i));
    i = e + 1;
  }
  return w;
}

// 0 is RS, 2 is USB and any other word is 1, so "CAN board7" is handled like a LAN line with the
// host board7.
int kind_of(const std::string& w) {
  if (strcasecmp(w.c_str(), "RS") == 0) return 0;
  if (strcasecmp(w.c_str(), "USB") == 0) return 2;
  return 1;
}

std::string hex_text(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

}  // namespace

// Returns -1 only when Type cannot be read; an empty path gives 0 and leaves r alone. The fields
// read before Type are already set by then, and those after it keep the values of a fresh record.
int ReadSetupFile(const std::string& path, SupSetupData& r) {
  if (path.empty()) return 0;
  // Nothing of an earlier file is kept.
  r = SupSetupData();
  r.path = path;
  uint32_t f;
  // The range is checked on the base 16 value: "100" is 256 and stays, "101" is 257 and becomes 1.
  // An absent key leaves the fresh record's value.
  if (hex(path, "Target", "Main Freq", f)) r.mainFreq = f >= 1 && f <= 256 ? f : 1;
  r.clockUp = boolean(path, "Target", "ClockUP Mode", true);
  if (!hex(path, "Version", "Version", r.version)) r.version = 0;
  if (!hex(path, "Version", "Level", r.level)) r.level = 0;
  if (!hex(path, "Version", "Revision", r.revision)) r.revision = 0;
  if (!hex(path, "Debug Type", "Type", r.debugType)) {
    r.debugType = 1;
    return -1;
  }
  text(path, "Debug Type", "Virtual CPU File", r.virtualCpuFile);
  if (!hex(path, "Debug Type", "Core ID", r.coreId)) r.coreId = 0;
  if (!hex(path, "Debug Type", "Monitor Load", r.monitorLoad)) r.monitorLoad = 0;
  r.changeFlag = boolean(path, "Debug Type", "ChangeFlag", false);
  r.monitorLoadCondition = boolean(path, "Debug Type", "Monitor Load Condition", true);
  std::string comm;
  if (text(path, "Device", "Communication", comm)) {
    const std::vector<std::string> w = words(comm);
    r.commKind = w.empty() ? 1 : kind_of(w[0]);
    if (r.commKind == 0) {
      // A port that does not start with upper-case COM is ignored, but the rate is still taken:
      // "RS PORT2 19200" keeps the default port and sets 19200.
      if (w.size() > 1 && w[1].compare(0, 3, "COM") == 0) r.port = w[1];
      if (w.size() > 2) r.rate = std::atoi(w[2].c_str());
    } else if (r.commKind == 1) {
      if (w.size() > 1) r.host = w[1];
    } else if (w.size() > 1) {
      r.usbDevice = w[1];
    }
  }
  if (!hex(path, "Device", "ProductID", r.productId)) r.productId = 0;
  if (!hex(path, "Device", "Protocol", r.protocol)) r.protocol = 0;
  r.autoLoad = boolean(path, "Target", "AutoLoad", false);
  text(path, "Target", "Before Batch File", r.beforeBatch);
  text(path, "Target", "After Batch File", r.afterBatch);
  text(path, "Start", "Batch File", r.startBatch);
  return 0;
}

// The keys are written to a copy beside the file, which is renamed over it at the end, so a failed
// write leaves the file as it was. r.path is set even when the result is -1.
int WriteSetupFile(const std::string& path, SupSetupData& r, const std::string& debugger_type) {
  if (path.empty()) return 0;
  r.path = path;
  if (path.size() >= 260) return -1;
  // The keys go into a copy that replaces the file once all are written.
  const std::string temp = path + ".kvtmp";
  std::error_code ec;
  // copy_file as called below fails on an existing target, so a copy left by an earlier run has to
  // go first.
  std::filesystem::remove(temp, ec);
  if (std::filesystem::exists(path, ec)) std::filesystem::copy_file(path, temp, ec);
  if (ec) return -1;
  auto fail = [&]() {
    ::unlink(temp.c_str());
    return -1;
  };
  auto put = [&](const char* s, const std::string& k, const char* v) {
    return kzsettings::write_private_profile_string(s, k.c_str(), v, temp);
  };
  auto put_hex = [&](const char* s, const std::string& k, uint32_t v) { return put(s, k, hex_text(v).c_str()); };
  auto put_bool = [&](const char* s, const char* k, bool v) { return put(s, k, v ? "Enable" : "Disable"); };
  if (debugger_type.empty()) {
    uint32_t old;
    // The old type must be read before Type is written below. Comparing in 64 bits keeps -1, for
    // no readable type, different from every uint32_t value, so a new file gets DebChangeFlag.
    const int64_t before = hex(temp, "Debug Type", "Type", old) ? static_cast<int64_t>(old) : -1;
    if (before != static_cast<int64_t>(r.debugType) && !put("Information", "DebChangeFlag", "1")) return fail();
  }
  // The version written is fixed at 1.1.0, whatever r.version, r.level and r.revision hold.
  if (!put_hex("Version", "Version", 1) || !put_hex("Version", "Level", 1) || !put_hex("Version", "Revision", 0) ||
      !put_hex("Debug Type", "Type", r.debugType) ||
      !put("Debug Type", "Virtual CPU File", r.virtualCpuFile.c_str()) ||
      !put_hex("Debug Type", "Monitor Combination Version", 0x10100) ||
      !put("Debug Type", "Mcu Name", r.mcuName.c_str()))
    return fail();
  const size_t n = r.connectConditions.size();
  if (!put_hex("Debug Type", "Monitor Select Count", static_cast<uint32_t>(n))) return fail();
  for (size_t i = 0; i < n; ++i)
    if (!put_hex("Debug Type", "Monitor Connect Condition" + std::to_string(i), r.connectConditions[i]) ||
        !put("Debug Type", "Monitor Combination" + std::to_string(i),
             i < r.combinations.size() ? r.combinations[i].c_str() : ""))
      return fail();
  for (const char* k : {"Monitor Connect Condition", "Monitor Combination"}) {
    std::string t;
    // Deletes the numbered keys left from a longer list, up to the first missing or empty one:
    // going from four entries to two removes numbers 2 and 3.
    for (size_t j = n; text(temp, "Debug Type", k + std::to_string(j), t); ++j)
      if (!put("Debug Type", k + std::to_string(j), nullptr)) return fail();
  }
  put("IceMonitor Environment", "Mode", nullptr);
  if (!put_hex("Debug Type", "Core ID", r.coreId) || !put_hex("Debug Type", "Monitor Load", r.monitorLoad) ||
      !put_bool("Debug Type", "Monitor Load Condition", r.monitorLoadCondition) ||
      !put_bool("Debug Type", "ChangeFlag", r.changeFlag))
    return fail();
  if (!debugger_type.empty() && !put("Debug Type", "Various", debugger_type.c_str())) return fail();
  // A record without a communication (kind -1) writes none.
  if (r.commKind >= 0) {
    // The layout is the one ReadSetupFile splits, such as "RS COM2 19200"; the rate is decimal,
    // unlike the hex keys.
    const std::string comm = r.commKind == 1   ? "LAN " + r.host
                             : r.commKind == 2 ? "USB " + r.usbDevice
                                               : "RS " + r.port + " " + std::to_string(r.rate);
    if (!put("Device", "Communication", comm.c_str())) return fail();
  }
  if (!put_hex("Device", "ProductID", r.productId) || !put_hex("Device", "Protocol", r.protocol) ||
      !put_bool("Target", "AutoLoad", r.autoLoad) || !put("Target", "Before Batch File", r.beforeBatch.c_str()) ||
      !put("Target", "After Batch File", r.afterBatch.c_str()) || !put("Start", "Batch File", r.startBatch.c_str()))
    return fail();
  // For any other library the two keys stay as the file had them.
  if (r.virtualCpuFile == "pq352e4.dll" &&
      (!put_hex("Target", "Main Freq", r.mainFreq) || !put_bool("Target", "ClockUP Mode", r.clockUp)))
    return fail();
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail();
  return 0;
}

// Changes only path and flags. Call it after ReadSetupFile on the same record, since the reset
// there would drop the flags. A section without a readable Flag counts as enabled.
int ReadSetupFlags(const std::string& path, SupSetupData& r) {
  if (path.empty()) return 0;
  r.path = path;
  for (int i = 0; i < 11; ++i) r.flags[i] = boolean(path, kFlagSections[i], "Flag", true);
  return 0;
}

int WriteSetupFlags(const std::string& path, const SupSetupData& r) {
  if (path.empty()) return 0;
  if (path.size() >= 260) return -1;
  for (int i = 0; i < 11; ++i)
    if (!kzsettings::write_private_profile_string(kFlagSections[i], "Flag", r.flags[i] ? "Enable" : "Disable", path))
      return -1;
  return 0;
}

int SetMcuChangeFlag(const std::string& path) {
  if (path.empty()) return 0;
  if (path.size() >= 260) return -1;
  return kzsettings::write_private_profile_string("Information", "MCUChangeFlag", "1", path) ? 0 : -1;
}

// Gives the parts of the line as text, without a full read. For kind 1 port holds the host, for
// kind 2 both texts stay empty, and kind -1 means no line was found.
void ReadSetupCommunication(const std::string& path, int32_t& kind, std::string& port, std::string& rate) {
  std::string comm;
  kind = -1;
  port.clear();
  rate.clear();
  if (!text(path, "Device", "Communication", comm)) return;
  const std::vector<std::string> w = words(comm);
  kind = w.empty() ? 1 : kind_of(w[0]);
  if (kind == 0) {
    port = w.size() > 1 && w[1].compare(0, 3, "COM") == 0 ? w[1] : "COM1";
    rate = w.size() > 2 ? w[2] : "9600";
  } else if (kind == 1) {
    port = w.size() > 1 ? w[1] : "";
  }
}

int ReadSetupHexOfFile(const std::string& section, const std::string& key, uint32_t& out, const std::string& path) {
  return hex(path, section.c_str(), key, out) ? 0 : -1;
}

int ReadSetupTextOfFile(const std::string& section, const std::string& key, std::string& out,
                        const std::string& path) {
  return text(path, section.c_str(), key, out) ? 0 : -1;
}

// Kind and file must both match an entry, and one of its chip items must begin chip_key: "KZ0"
// fits "KZ044" but not "KZ244". Entries may share a file, so a miss goes on to the next.
int IsSetupForChip(const SupSetupData& r, const CpuDebugInfo& info, const std::string& chip_key) {
  for (const auto& l : info.libraries) {
    if (static_cast<uint32_t>(l.kind) != r.debugType || l.file != r.virtualCpuFile) continue;
    for (const std::string& c : l.chips)
      if (chip_key.compare(0, c.size(), c) == 0) return 1;
  }
  return 0;
}

// The library is looked up before anything is set, so -1 leaves r unchanged. The first entry in
// table order with the record's kind and this model wins.
int ConvertOldSetup(SupSetupData& r, const CpuDebugInfo& info, const std::string& model) {
  if (model.empty()) return -1;
  const TargetLibraryEntry* found = nullptr;
  for (const auto& l : info.libraries)
    if (static_cast<uint32_t>(l.kind) == r.debugType && l.variant == model) {
      found = &l;
      break;
    }
  if (!found) return -1;
  r.virtualCpuFile = found->file;
  r.monitorLoad = 0;
  r.monitorLoadCondition = false;
  r.changeFlag = true;
  // commKind must match too. If no debugger does, productId and protocol keep their values and the
  // result is still 0.
  for (const auto& d : info.debuggers)
    if (static_cast<int32_t>(d.kind) == found->kind && d.variant == found->variant && d.comm == r.commKind) {
      r.productId = static_cast<uint32_t>(d.productId);
      r.protocol = static_cast<uint32_t>(d.protocol);
      break;
    }
  return 0;
}

}  // namespace kzbld
