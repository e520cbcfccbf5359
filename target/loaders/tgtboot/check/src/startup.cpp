// The start-up check's sequence over its steps.
#include "kztgtboot/startup.h"

#include <unistd.h>

#include <algorithm>

#include "kzcomm/trans.h"
#include "kztargetdef/targetdef.h"

namespace kztgtboot {
namespace {

constexpr const char* kModelNames[] = {"QE7210", "QE7310", "QE7320", "QE7330", "QE7250-01", "QE7250-05"};

class Check {
 public:
  explicit Check(CheckContext& c) : c_(c), loader_(c.ui, c.sleeper, error_, c.text) {}
  int Run();

 private:
  int Fail() {
    if (error_.code == kLoadFileOpen) c_.values.missingFile = error_.file;
    return error_.code;
  }
  const kztargetdef::MonitorNameEntry* BaseWithId(int id) const {
    for (const auto& b : combination_->bases)
      if (b && b->programId == id) return &*b;
    return nullptr;
  }
  const kztargetdef::MonitorNameEntry* MonitorWithId(int id) const {
    for (const auto& m : lists_.monitors)
      if (m.programId == id) return &m;
    return nullptr;
  }
  bool LoadProgram(const kztargetdef::MonitorNameEntry* file, uint16_t id, uint8_t area);
  bool LoadPrograms(const InstalledPrograms& installed);
  bool LoadMonitor(bool fullReload);
  bool FpgaImages(bool fullReload);
  bool Select(const std::vector<FlashFileEntry>& list);

  CheckContext& c_;
  CheckError error_;
  EmulatorLoader loader_;
  DebugSetup setup_;
  kztargetdef::TargetLists lists_;
  const kztargetdef::CombinationEntry* combination_ = nullptr;
  MonitorEnvironmentRecord env_;
  FpgaAreaTable table_;
  std::optional<std::string> item1_;
  std::string chipKey_, libraryDirectory_, modelName_;
  int model_ = -1;
};

int Check::Run() {
  // 1: the setup through the project manager.
  error_.clear();
  c_.values.missingFile.clear();
  if (!c_.host.bindingComplete()) return kMissingEntry;
  const std::string path = c_.host.debugSetupFile();
  if (path.empty()) return kNoSetupFile;
  uint32_t send = 0, receive = 0;
  kzcomm::TransGetBlockLengths(&send, &receive);
  if (ReadDebugSetup(path, int(send), int(receive), setup_) != kOk) return kSetupUnreadable;
  if (kzcomm::TransSetBlockLengths(uint32_t(setup_.sendSize), uint32_t(setup_.receiveSize)) != 0)
    return kSetupUnreadable;
  loader_.sendSize = setup_.sendSize;
  loader_.blockSize = setup_.blockSize;
  // 2-4: the library directory of the chip's family, the definition file, the chip key.
  item1_ = c_.host.chipInfo(1);
  const std::string family = FamilyCodeForSeries(item1_ ? *item1_ : std::string());
  libraryDirectory_ = LibraryDirectory(c_.kvtool, c_.modulePath, family);
  if (const int kind = FamilyKindOf(family); kind >= 0) c_.values.familyKind = kind;
  if (item1_) chipKey_ = kztargetdef::MakeChipKey(*item1_, c_.host.chipInfo(20));
  // 5-8: the definition file's virtual CPU and debugger.
  const std::string definition = DefinitionFilePath(libraryDirectory_, family);
  if (::access(definition.c_str(), F_OK) != 0) {
    c_.values.missingFile = definition;
    return kDefinitionFile;
  }
  if (kztargetdef::ReadTargetDefinition(lists_, chipKey_, definition, {setup_.virtualCpuFile, setup_.deviceKind}) !=
      0)
    return kDefinitionFile;
  const kztargetdef::VirtualCpuEntry* vcpu = lists_.selectedVirtualCpu();
  if (!vcpu) return kDefinitionFile;
  if (vcpu->kind != kztargetdef::kVcpuEmulator) return kOk;
  model_ = EmulatorModelIndex(vcpu->name);
  modelName_ = model_ >= 0 ? kModelNames[model_] : vcpu->name;
  loader_.model = model_;
  const kztargetdef::DebuggerEntry* debugger = lists_.selectedDebuggerEntry();
  if (!debugger) return kDefinitionFile;
  if ((debugger->flags & 1) == 0) return kOk;
  // 10-12: the link, its mode, the environment and the FPGA areas.
  if (OpenEmulatorLink(setup_, uint32_t(std::max(debugger->usbProductId, 0)), c_.usbLibrary, error_) != 0)
    return Fail();
  if (SetLinkMode(setup_.deviceKind, error_) != 0) return Fail();
  if (ReadMonitorEnvironment(model_, c_.values.familyKind, c_.values.chipVariant, env_, error_) != 0) return Fail();
  if (ReadFpgaAreas(table_, error_) != 0) return Fail();
  // 13: the combination.
  combination_ = kztargetdef::SelectCombination(lists_, item1_ ? *item1_ : std::string(), chipKey_,
                                                {modelName_, env_.flagA, env_.flagB, env_.flagC});
  if (!combination_) return error_.flag ? Fail() : kTargetMismatch;
  if (!item1_ || !CheckCombination(*combination_, *item1_, chipKey_, c_.values.chipVariant, env_))
    return error_.flag ? Fail() : kTargetMismatch;
  // 14-15: the programs.
  const InstalledPrograms installed = CheckInstalledPrograms(
      model_, *combination_, env_, setup_.versionCompare, libraryDirectory_,
      [](const std::string& file) -> std::optional<uint32_t> {
        const ProgramHeader h = ReadFileHeader(file);
        if (h.code != 0 || !h.known()) return std::nullopt;
        return h.version();
      });
  loader_.newFirmware = installed.newFirmware;
  if (installed.result != 1) {
    c_.values.loadDone = true;
    if (!LoadPrograms(installed)) return Fail();
  }
  // 16: the FPGA images.
  if (!FpgaImages(installed.fullReload)) return Fail();
  // 17: the monitor program.
  const auto start = StartMonitorId(model_, item1_ ? *item1_ : std::string(), c_.values.chipVariant);
  if (!start) return Fail();
  error_.clear();
  return ChangeMonitor(*start, c_.sleeper, error_) == 0 ? kOk : Fail();
}

bool Check::LoadProgram(const kztargetdef::MonitorNameEntry* file, uint16_t id, uint8_t area) {
  if (!file) return false;
  const std::string path = libraryDirectory_ + file->file;
  if (loader_.ReadHeader(path).code != 0) return false;
  return loader_.LoadMonitorFile(path, id, area) == 0;
}

bool Check::LoadPrograms(const InstalledPrograms& installed) {
  const bool qe05 = model_ == kModelQE7250_05;
  if (!installed.common) {
    if (!qe05 && model_ != kModelQE7320 && model_ != kModelQE7250_01) return false;
    const uint16_t id = qe05 ? 0x9800 : 0x8800;
    if (!LoadProgram(BaseWithId(id), id, 0)) return false;
    if (!qe05) {
      error_.clear();
      if (ChangeMonitor(0x8800, c_.sleeper, error_) != 0) return false;
    }
  }
  if (!installed.sub && (model_ == kModelQE7320 || model_ == kModelQE7250_01))
    if (!LoadProgram(BaseWithId(0xF000), 0xF000, 0)) return false;
  if (!installed.monitor || installed.fullReload) return LoadMonitor(installed.fullReload);
  return true;
}

bool Check::LoadMonitor(bool fullReload) {
  if (model_ == kModelQE7250_05) return LoadProgram(MonitorWithId(320), 320, 0);
  if (model_ == kModelQE7250_01) return LoadProgram(MonitorWithId(328), 328, 0);
  if (model_ != kModelQE7320 || !item1_) return false;
  if (*item1_ == "HLD16QX") return LoadProgram(MonitorWithId(336), 336, 0);
  const bool four = c_.values.chipVariant == 4;
  const uint16_t chosen = four ? 356 : 354;
  if (!env_.monitors.empty() && !fullReload) {
    int area = four ? 1 : 0;
    for (const auto& m : env_.monitors)
      if (m.program.id == chosen) {
        area = m.area;
        break;
      }
    return LoadProgram(MonitorWithId(chosen), chosen, uint8_t(area));
  }
  // Both monitors: the other one first; both are attempted.
  const uint16_t other = four ? 354 : 356;
  const bool first = LoadProgram(MonitorWithId(other), other, four ? 0 : 1);
  const int firstCode = error_.code;
  const bool second = LoadProgram(MonitorWithId(chosen), chosen, four ? 1 : 0);
  if (!first && second) error_.set(firstCode);
  return first && second;
}

bool Check::Select(const std::vector<FlashFileEntry>& list) {
  if (model_ == kModelQE7320 && !SelectAllowed(chipKey_, c_.values.chipVariant)) {
    error_.set(kTargetMismatch);
    return false;
  }
  return SelectAreas(list, error_) == 0;
}

bool Check::FpgaImages(bool fullReload) {
  const std::vector<FlashFileEntry> collected = CollectFpgaImages(lists_, modelName_, libraryDirectory_);
  const int n = int(collected.size());
  if (!fullReload && n <= int(table_.areas.size())) {
    std::vector<FlashFileEntry> plan;
    const int planned = PlanFpgaAreas(*combination_, table_, libraryDirectory_, setup_.timeCompare, LastWriteTime,
                                      n, plan);
    if (planned == 2) {
      // No free area for a missing image: the whole flash is written again.
      c_.values.loadDone = true;
      std::vector<int> areas;
      for (const auto& a : table_.areas) areas.push_back(a.area);
      if (loader_.EraseAreas(areas) != 0 || loader_.LoadFpgaImages(collected) != 0) return false;
      return Select(PickCombinationImages(*combination_, collected, libraryDirectory_));
    }
    if (planned == -1) {
      c_.values.loadDone = true;
      if (loader_.EraseListedAreas(plan) != 0 || loader_.LoadFpgaImages(plan) != 0) return false;
    }
    return Select(plan);
  }
  c_.values.loadDone = true;
  if (loader_.EraseListedAreas(collected) != 0 || loader_.LoadFpgaImages(collected) != 0) return false;
  return Select(PickCombinationImages(*combination_, collected, libraryDirectory_));
}

}  // namespace

int RunStartupCheck(CheckContext& context) { return Check(context).Run(); }

int StartIceCheck(CheckContext& context, int logToOutput) {
  kzcomm::TransSetFrameLog(logToOutput);
  const int result = RunStartupCheck(context);
  kzcomm::TransCloseDevice();
  if (result == kOk) {
    if (context.values.loadDone) {
      context.ui.loadFinished(context.text(kTextLoadFinished));
      context.sleeper.sleep_ms(500);
    } else {
      context.sleeper.sleep_ms(1000);
    }
  }
  return result;
}

}  // namespace kztgtboot
