// CTolOptCpl: the compiler driver's options (tool 0) of one C or C++
// member, or a project's common compiler options.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "kzopt/toolopt.h"

namespace kzopt {

class CTolOptCpl : public CTolOptSource {
 public:
  static constexpr int kItemCount = 79;
  static const OptionSwitchEntry kTable[kItemCount];

  CTolOptCpl();
  // A copy carries the ABI reference; null gives a default object.
  explicit CTolOptCpl(const CTolOptCpl* other);
  CTolOptCpl(const CTolOptCpl& other);
  // Assignment keeps this object's ABI reference.
  CTolOptCpl& operator=(const CTolOptCpl& other);
  ~CTolOptCpl() override;

  int GetToolIndex() const override { return 0; }
  int SetItem(int id, intptr_t value, int index, int reserved) override;
  int GetCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                     char* buffer, const std::string& add_in, int size) override;
  int BuildCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                       std::string& command, std::string& add_in) override;
  int GetDependencyCommandLine(const std::string& source, const std::string& dep_option_file,
                               const std::string& output_file, const std::string& cpu_file, char* buffer,
                               int size) override;
  std::string GetDependencyOptionText() override { return BuildDependencyOptionText(); }
  int LoadOptionText(std::string& text, std::string& extra, int uses_common, int kind,
                     const int32_t* abi) override;
  std::string GetOptionText(int stored, int no_inputs, int full) override;
  std::string BuildDependencyOptionText() override;
  void TakeItems(OptionParser& p) override;
  int GetOutputFileTemplate(char* buffer, int size, int kind, int common) override;
  int GetListFileTemplate(char* buffer, int size, int kind) override;
  int GetTpiFileTemplate(char* buffer, int size) override;
  int GetInfoFileTemplate(char* buffer, int size) override;
  std::string GetItemName(int id) const override;

  // Availability flags 1 to 50 (index 0 unused).
  int flag[51] = {};

  // Values.
  int debug = 0, verbose = 0;
  std::string speed_size, opt_level;
  std::vector<std::string> address_modes;
  std::string model;
  int ramconst = 0;
  std::string warning, source_list, kerniva;
  int xdof = 0;
  std::string addsp;
  int xauto_on = 0;
  std::string xauto_size;
  std::vector<std::string> inline_functions;
  std::string unrolling, scheduling, eopt, lib, stack_info;
  int b = 0;
  std::string varorder, fconst, nointlib, novolatile, schar;
  int no_auto_instantiation = 0, old_for_init = 0, alternative_tokens = 0;
  int file_kind = 0;
  int uses_common = 1;
  int j_choice = 0, t_choice = 0, align_choice = 0, arg_choice = 0, alias_choice = 0, bit_choice = 0,
      gs_choice = 0, ne_choice = 0, pred_choice = 0, swpl_choice = 0, sched_choice = 0;

  // Accessors the option pages use.
  void SetWarningLevel(int level);
  int GetWarningLevel() const;
  int GetOptLevel() const;
  int GetSpeedSize() const;
  int GetAddressModeCode() const;
  void SetAddressModeCode(int code);
  void SetXautoSize(const std::string& text);
  // Choice setters: by index within the range the item's flag allows (0
  // when the flag is off), or by word (case-insensitive).
  void SetAlignChoice(int index);
  void SetJChoice(int index);
  std::string GetInlineText() const;

 private:
  int choice_range(int id) const;
  int choice_by_word(int id, const char* word) const;
  int choice_by_word(int id, std::string_view word) const;
  void derive_presets(bool explicit_level);
  void write_opt_group(std::string& out, bool option_file);
};

// The KZ family's compiler options: the flags the family's driver supports.
class KzCplOpt : public CTolOptCpl {
 public:
  KzCplOpt();
};

}  // namespace kzopt
