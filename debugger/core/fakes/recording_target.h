// Fakes of the settings and session tests, linked in-process
// (kz_dbgcore_fakes):
// - RecordingTarget: a back-end bound through CPqdiWrap whose 396 entry
//   points log each call with its arguments ("PqdiEnvSetSendLength 1000")
//   and answer chosen values (0 unless set). It reports the debug type it
//   was given; PqdiEnvReadComNumber fails; the send and receive lengths,
//   the second bus-width table, the inaccessible areas, the memory map and
//   a few switches keep what was set, so that a save reads back a load.
// - FakeModules: in-process cmnmod and prjmod behind the core's wrappers:
//   the project folder, the save mode, the MCU type, the bus mode, the
//   family information and the CPU-information items (item texts with
//   comma-separated fields), and the backup calls, all logged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pqdi.h"

class RecordingTarget {
 public:
  explicit RecordingTarget(int32_t debugType = 1);
  ~RecordingTarget();  // unbinds
  RecordingTarget(const RecordingTarget&) = delete;
  RecordingTarget& operator=(const RecordingTarget&) = delete;

  // Makes this target the bound back-end (and the engine's services).
  void Bind();
  static RecordingTarget* Current();

  // The calls in order, and those of one name.
  std::vector<std::string> log;
  std::vector<std::string> CallsOf(const std::string& name) const;
  std::string Joined() const;
  void Clear();

  // The result of an entry point without a behaviour of its own.
  std::map<std::string, int> answers;
  // Words an entry point without a behaviour of its own stores through its
  // uint32_t* and int32_t* arguments, in order.
  std::map<std::string, std::vector<uint32_t>> outs;
  // Without chosen words, what the matching "Set" entry point was given
  // last ("PqdiEnvSetVerify 1" makes PqdiEnvReadVerify store 1).
  std::map<std::string, std::vector<uint32_t>> kept;

  int32_t debugType;
  uint32_t sendLength = 0, receiveLength = 0;
  int readComNumberResult = 1;  // fails
  uint32_t monitorId = 0;
  uint8_t monitorVersion = 0;  // byte 4 of the monitor information
  uint32_t chip = 0;
  std::vector<std::pair<PqdiRange, uint32_t>> busWidth2;
  std::vector<std::pair<PqdiRange, uint32_t>> inaccessible;
  // PqdiMapSet adds an area, PqdiMapRead gives them all.
  std::vector<UmMapArea> map;
  int answer(const char* name) const;
};

struct FakeModules {
  FakeModules();
  ~FakeModules();  // the wrappers unbound again
  FakeModules(const FakeModules&) = delete;
  FakeModules& operator=(const FakeModules&) = delete;

  static FakeModules* Current();
  // Binds the wrappers again (after backupExports changed).
  void Rebind();
  // Reads CPU-information items from a fixture: lines "N=TEXT" (N the item
  // number; '#' starts a comment line). False when it cannot be read.
  bool LoadItems(const std::string& path);

  std::vector<std::string> log;
  std::string projectDir;  // empty: no project
  int saveMode = 0;        // 0 no save, 1 save, 2 save after asking
  std::string mcuType = "QC44010";
  std::string targetFile;  // the project's target file (empty: none)
  int busMode = 1;
  uint32_t familyInterrupts = 48;
  std::map<int, std::string> items;
  bool backupExports = true;
};
