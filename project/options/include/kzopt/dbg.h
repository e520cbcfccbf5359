// CTolOptDbg: the debug option text of a settings target (tool 5), and the
// debug page-data record of the option dialogs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzopt/toolopt.h"

namespace kzopt {

class CTolOptDbgPageData;

class CTolOptDbg : public CTolOpt {
 public:
  CTolOptDbg() = default;
  ~CTolOptDbg() override;

  int GetToolIndex() const override { return 5; }
  int SetItem(int id, intptr_t value, int index, int reserved) override;
  int LoadOptionText(std::string& text, std::string& extra, int uses_common, int kind,
                     const int32_t* abi) override;
  std::string GetOptionText(int stored, int no_inputs, int full) override;
  void SetExtraOptions(const std::string& text) override { text_ = text; }
  std::string GetExtraOptions() const override { return text_; }

  void ApplyPageData(const CTolOptDbgPageData* record);

 private:
  std::string text_;
};

class CTolOptDbgPageData {
 public:
  enum : uint32_t { kText = 0x1, kChanged = 0x10000 };
  void ResetPageData();
  void MergePageData(const CTolOptDbg& object, const std::string& first_setup, const std::string& second_setup,
                     const std::vector<std::string>& setups, void* setup_data);

  uint32_t mask = 0;
  int loaded = 0;
  std::string target_path;
  void* setup_data = nullptr;
  uint32_t spare = 0;
  std::string text, first_setup, second_setup;
  std::vector<std::string> setups;
};

}  // namespace kzopt
