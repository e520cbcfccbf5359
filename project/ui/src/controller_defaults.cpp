// The controller's family defaults of a configuration and the preset
// project sheet's standard information.
#include <memory>
#include <string>

#include "kzopt/paths.h"
#include "kzopt/lnk.h"
#include "kzprj/config.h"
#include "kzprj/project.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzsys/drives.h"

namespace kzprjmod {

namespace {
// A native path in the stored Windows form.
std::string stored(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  const std::string w = kzsys::from_native(path);
  return w.empty() ? path : w;
}
}  // namespace

int SetDefaultToolOptions(kzprj::CPrjConfig* config) {
  if (!config) return -1;
  CFamilyAdapter* a = CManagerModule::instance().adapter();
  for (int t = 0; t <= 5; ++t) {
    const std::string option = a ? a->GetDefaultOption(t) : std::string();
    const std::string second = a ? a->GetSecondDefault(t) : std::string();
    if (!config->SetToolOptionData(nullptr, option, t, second, -1)) return -1;
    if (t != 2) continue;
    std::unique_ptr<kzopt::CTolOpt> obj = config->PrepareToolOption(2, nullptr, 1);
    if (!obj) return 0;
    auto* lnk = dynamic_cast<kzopt::CTolOptLnk*>(obj.get());
    if (lnk && lnk->flag[27] && lnk->flag[28]) {
      config->ReloadWorkChipInfo(nullptr);
      config->ApplyAutoRomRamAreas(0, lnk);
      config->ApplyToolOption(lnk, nullptr, 2);
    }
  }
  return 0;
}

int SetProjectStdInfo(kzprj::CPrjProject* project, const std::string& target, const std::string& cpu, int type,
                      const std::string&, const std::string& csv, int32_t abi) {
  if (!project) return 0;
  project->SetProjectType(type);
  kzprj::CPrjConfig* c = project->GetActiveConfig();
  if (!c) return 0;
  c->SetAbi(abi);
  c->SetCsvFile(stored(csv));
  c->SetCpuName(cpu);
  c->SetTargetFileName(kzopt::SplitPathParts(stored(target), kzopt::kPartName | kzopt::kPartExt));
  return kzprj::CPrjConfig::LoadChipInfo(c->GetChipInfoList(), c->GetCsvFile(1), cpu);
}

}  // namespace kzprjmod
