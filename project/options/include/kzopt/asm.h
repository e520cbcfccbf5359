// CTolOptAsm: objasm's options (tool 1) of one assembler member, or a
// project's common assembler options.
#pragma once
#include <string>
#include <vector>

#include "kzopt/toolopt.h"

namespace kzopt {

class CTolOptAsm : public CTolOptSource {
 public:
  static constexpr int kItemCount = 45;
  static const OptionSwitchEntry kTable[kItemCount];

  CTolOptAsm();
  explicit CTolOptAsm(const CTolOptAsm* other);
  CTolOptAsm(const CTolOptAsm& other);
  // Keeps this object's ABI reference; nothing for a null source.
  void Assign(const CTolOptAsm* other);
  CTolOptAsm& operator=(const CTolOptAsm& other) {
    Assign(&other);
    return *this;
  }
  ~CTolOptAsm() override;

  int GetToolIndex() const override { return 1; }
  int SetItem(int id, intptr_t value, int index, int reserved) override;
  int GetCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                     char* buffer, const std::string& add_in, int size) override;
  int BuildCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                       std::string& command, std::string& add_in) override;
  int GetDependencyCommandLine(const std::string& source, const std::string& dep_option_file,
                               const std::string& include_list_file, const std::string& cpu_file, char* buffer,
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

  // Value forms of the accessors.
  int GetOLevel() const;
  void SetOLevel(int level);
  int GetFpuIndex() const;
  void SetFpuIndex(int k);
  int GetWarnLevel() const;
  void SetWarnLevel(int level);
  int GetLexp() const;
  void SetLexp(int v);
  // Define entry i as (name, value): split at "=".
  void GetDefine(int i, std::string& name, std::string& value) const;
  void SetDefine(int i, const std::string& name, const std::string& value);
  // Typed accessors over the members below; setters check nothing.
  int GetSwitchG() const { return g; }
  void SetSwitchG(int v) { g = v; }
  int GetSwitchV() const { return V; }
  void SetSwitchV(int v) { V = v; }
  int GetSwitchSa() const { return sa; }
  void SetSwitchSa(int v) { sa = v; }
  int GetListFile() const { return lf; }
  void SetListFile(int v) { lf = v; }
  int GetListFile2() const { return lf2; }
  void SetListFile2(int v) { lf2 = v; }
  const std::string& GetLinf() const { return linf; }
  void SetLinf(const std::string& text) { linf = text; }
  const std::string& GetLsrc() const { return lsrc; }
  void SetLsrc(const std::string& text) { lsrc = text; }
  const std::string& GetLsec() const { return lsec; }
  void SetLsec(const std::string& text) { lsec = text; }
  const std::string& GetLcros() const { return lcros; }
  void SetLcros(const std::string& text) { lcros = text; }
  const std::string& GetLinc() const { return linc; }
  void SetLinc(const std::string& text) { linc = text; }
  int GetPageLengthZero() const { return pl_zero; }
  void SetPageLengthZero(int v) { pl_zero = v; }
  const std::string& GetPageLength() const { return pl; }
  void SetPageLength(const std::string& text) { pl = text; }
  const std::string& GetPageWidth() const { return pw; }
  void SetPageWidth(const std::string& text) { pw = text; }
  const std::string& GetTabWidth() const { return tab; }
  void SetTabWidth(const std::string& text) { tab = text; }
  int GetSwitchXdof() const { return xdof; }
  void SetSwitchXdof(int v) { xdof = v; }
  int GetDefineCount() const { return static_cast<int>(defines.size()); }
  void SetDefineCount(int n) { defines.assign(n > 0 ? n : 0, std::string()); }
  void SetDefines(const std::vector<std::string>& list) { defines = list; }
  int GetUndefineCount() const { return static_cast<int>(undefines.size()); }
  void SetUndefineCount(int n) { undefines.assign(n > 0 ? n : 0, std::string()); }
  const std::string& GetUndefine(int i) const { return undefines[i]; }
  void SetUndefine(int i, const std::string& name) { undefines[i] = name; }
  void SetUndefines(const std::vector<std::string>& list) { undefines = list; }
  void SetIncludeCount(int n) { includes.set_list(std::vector<std::string>(n > 0 ? n : 0)); }

  int flag[26] = {};  // availability flags 1 to 25
  int g = 0, V = 0;
  std::string O, FPU;
  int sa = 0, lf = 0, lf2 = 0;
  std::string linf, lsrc, lsec, lcros, linc, lexp;
  int pl_zero = 0;
  std::string pl, pw, tab, w;
  int xdof = 0;
  int uses_common = 1;

 private:
  void rule_xdof(std::string& cmd) const;
  void rule_output(std::string& cmd);
  void rule_list(std::string& cmd);
  void rule_cif(std::string& cmd, const std::string& cpu_file) const;
};

// The KZ family's assembler options: flags 1 to 7, 9 and 11 to 24.
class KzAsmOpt : public CTolOptAsm {
 public:
  KzAsmOpt();
};

}  // namespace kzopt
