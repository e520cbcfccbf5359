// tgtboot's load operations: erasing flash areas (0xF7, 0xFB), sending a
// monitor-type program's S-records (0xF2), sending an FPGA image (0xF3)
// and recording it in the emulator's area directory (0xF5). Every command
// goes through ExchangeChecked, so a failure records 0x1000 + the error
// byte or 0x2000 + the link code; a load that fails half-way erases what
// it wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzsys/clock.h"
#include "kztgtboot/link_steps.h"
#include "kztgtboot/plan.h"
#include "kztgtboot/program_header.h"

namespace kztgtboot {

// The texts of tgtboot's own string table that the loads show.
enum BootTextId : int {
  kTextAbortQuestion = 11201,
  kTextLoadingMonitor = 11202,
  kTextPleaseWait = 11203,
  kTextErasingFlash = 11204,
  kTextLoadFinished = 13015,
};

// What the user sees of a check: the progress window (13003) with its
// abort button, the wait window (13004), the abort question and the
// closing dialog (13002). The default shows nothing and never aborts.
class BootUi {
 public:
  virtual ~BootUi() = default;
  virtual void openProgress(const std::string& text) { (void)text; }
  virtual void setProgress(int percent) { (void)percent; }
  // Runs the window's waiting messages; true when the abort button was
  // pressed since the last call.
  virtual bool abortPressed() { return false; }
  // The abort question (Yes: true).
  virtual bool askAbort(const std::string& question) {
    (void)question;
    return false;
  }
  virtual void closeProgress() {}
  virtual void openWait(const std::string& text) { (void)text; }
  virtual void closeWait() {}
  // The modal closing dialog of a check that loaded something.
  virtual void loadFinished(const std::string& text) { (void)text; }
  // A message box with an OK button (the module's own: 61858).
  virtual void message(int id, const std::string& text) {
    (void)id;
    (void)text;
  }
};

using BootTextOf = std::function<std::string(int id)>;

// A file's last-write time as 100 ns ticks since 1601, in two halves.
std::optional<FileTime> LastWriteTime(const std::string& path);

class EmulatorLoader {
 public:
  EmulatorLoader(BootUi& ui, kzsys::Sleeper& sleeper, CheckError& error, BootTextOf text);

  int model = -1;
  int sendSize = 400;   // the setup's send size
  int blockSize = 336;  // (send size - 64) down to a multiple of 4
  uint32_t newFirmware = 0;
  ProgramHeader header;  // the last header read

  // Reads the header of a program file into header (code recorded).
  const ProgramHeader& ReadHeader(const std::string& path);
  // Erases by the last header's type, then sends the file's S-records with
  // the area value; 0, or 1 on failure (the code recorded).
  int LoadMonitorFile(const std::string& path, uint16_t id, uint8_t area);
  // Each image into its area, then its directory entry; 0 or 1.
  int LoadFpgaImages(const std::vector<FlashFileEntry>& entries);
  // 0xF7 0x10 with the entries' areas (an entry without a path fails).
  int EraseListedAreas(const std::vector<FlashFileEntry>& entries);
  // 0xF7 0x10 with the areas, 0x08 (all) for none; 0 or 1.
  int EraseAreas(const std::vector<int>& areas);

 private:
  int EraseByType(uint8_t area);
  int SendSRecords(const std::string& path, uint8_t area);
  int SendImage(const std::string& path, uint8_t area);
  int WriteDirectory(const FlashFileEntry& entry, const FileTime& time);
  int Exchange(const std::vector<uint8_t>& request);
  bool Aborted();
  void PleaseWait();

  BootUi& ui_;
  kzsys::Sleeper& sleeper_;
  CheckError& error_;
  BootTextOf text_;
  // The pending S-record block.
  uint32_t blockStart_ = 0;
  std::vector<uint8_t> block_;
  // The request and reply of every exchange (128 KB: made once, not per block).
  std::unique_ptr<kzcomm::TransMessage> message_;
};

}  // namespace kztgtboot
