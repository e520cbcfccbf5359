// The debug setup file (".sup"): the setup record that the wizard and the
// conversion fill from a file, change and write back, as far as the
// project manager reads and writes it. Paths are native.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzbld/cpuinfo.h"

namespace kzbld {

struct SupSetupData {
  std::string path;
  uint32_t version = 0, level = 0, revision = 0;
  uint32_t debugType = 1;
  std::string virtualCpuFile;
  uint32_t coreId = 0, monitorLoad = 0;
  bool monitorLoadCondition = true, changeFlag = false;
  // -1 when the file names no communication.
  int32_t commKind = -1;
  std::string port = "COM1";
  int32_t rate = 9600;
  std::string host, usbDevice;
  uint32_t productId = 0, protocol = 0;
  bool autoLoad = false;
  std::string beforeBatch, afterBatch, startBatch;
  uint32_t mainFreq = 1;
  bool clockUp = true;
  std::string selectedDebugger;
  std::vector<uint16_t> connectConditions;
  std::vector<std::string> combinations;
  bool flags[11] = {true, true, true, true, true, true, true, true, true, true, true};
  // The chip name written as "Mcu Name".
  std::string mcuName;
};

// 0, or -1 when "Type" is missing (the record is reset first).
int ReadSetupFile(const std::string& path, SupSetupData& r);
// 0, or -1 at the first key that cannot be written; the file is replaced
// whole through a temp file. debugger_type: the debugger module's type
// text of its target library ("" when it is not loaded).
int WriteSetupFile(const std::string& path, SupSetupData& r, const std::string& debugger_type = "");
int ReadSetupFlags(const std::string& path, SupSetupData& r);
int WriteSetupFlags(const std::string& path, const SupSetupData& r);
int SetMcuChangeFlag(const std::string& path);
// kind -1 and empty texts when "Communication" is missing.
void ReadSetupCommunication(const std::string& path, int32_t& kind, std::string& port, std::string& rate);
int ReadSetupHexOfFile(const std::string& section, const std::string& key, uint32_t& out, const std::string& path);
int ReadSetupTextOfFile(const std::string& section, const std::string& key, std::string& out,
                        const std::string& path);
// A target library of the record's kind and file whose chip item is a
// prefix of the chip's key.
int IsSetupForChip(const SupSetupData& r, const CpuDebugInfo& info, const std::string& chip_key);
// An unversioned record brought up to date for the emulator model.
int ConvertOldSetup(SupSetupData& r, const CpuDebugInfo& info, const std::string& emulator_model);

}  // namespace kzbld
