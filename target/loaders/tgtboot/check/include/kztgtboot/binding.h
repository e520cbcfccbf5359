// tgtboot's calls into the host's modules: prjmod's YciMan names bound by
// name through cmnmod's YciCmnGetDLLInstance(1), and cmnmod's
// YciCmnDisplayString looked up at every call. Module handles are taken
// as hosts hand them (kzsys::raw_module).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kztgtboot/startup.h"

namespace kztgtboot {

// The prjmod names in binding order; YciManHideFunction may be missing.
inline constexpr size_t kManNameCount = 49;
extern const std::array<const char*, kManNameCount> kManNames;

class ManBinding : public CheckHost {
 public:
  // Binds every name from the prjmod that cmnmod gives for slot 1; a
  // cmnmod without YciCmnGetDLLInstance leaves every name missing.
  explicit ManBinding(void* cmnmod);
  const std::vector<std::string>& missing() const { return missing_; }

  bool bindingComplete() override { return missing_.empty(); }
  std::string debugSetupFile() override;
  std::optional<std::string> chipInfo(int item) override;

 private:
  std::array<void*, kManNameCount> slots_{};
  std::vector<std::string> missing_;
};

// One line to the output window through cmnmod (dropped when the name is
// missing).
void DisplayString(void* cmnmod, const char* text);

// The host tables of tgtboot's own build of the communication library:
// only its frame log's output lines reach the host (through output); the
// other entries answer nothing.
void InstallOutputHost(int (*output)(const char* text));

}  // namespace kztgtboot
