// The family adapter: everything that depends on the microcontroller family
// behind one object (constants, default tool options and program names, file
// kinds, old option conversion). The KZ family's adapter is the only one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kzsettings {
class Profile;
}
namespace kzopt {
class CTolOpt;
}
namespace kzprj {
class CPrjConfig;
class CPrjFileItem;
}

namespace kzprjmod {

class CFamilyAdapter {
 public:
  virtual ~CFamilyAdapter();
  virtual int32_t GetVectorCount() const = 0;
  virtual int32_t GetFirstVector() const = 0;
  virtual int32_t GetAddressBits() const = 0;
  virtual int32_t GetIoAreaLimit() const = 0;
  virtual int32_t GetInfo8Value() const = 0;
  // The counted list: the count, then the entries.
  virtual const int32_t* GetDsuTypeList() const = 0;
  virtual const int32_t* GetDsuTypeNameId(int type) const = 0;
  virtual const char* GetReservedText() const = 0;
  // Entry n of the family names; null ends the list.
  virtual const char* GetFamilyName(int index) const = 0;
  virtual std::string GetConfigDefaultText() const { return ""; }
  virtual int32_t GetMinChipListVersion() const { return 1; }
  virtual const char* GetFamilyPrefix() const = 0;
  // The number list (three entries).
  virtual const uint32_t* GetNumberList() const = 0;
  // The family's default environment list into the profile (first start).
  virtual void WriteDefaultEnvironment(kzsettings::Profile& p) = 0;
  virtual std::string GetDefaultOption(int tool) const = 0;
  // Replaces the text when the index is inside the array; else the array size.
  virtual int SetDefaultOption(int tool, const std::string& text) = 0;
  virtual std::string GetSecondDefault(int tool) const = 0;
  virtual int SetSecondDefault(int tool, const std::string& text) = 0;
  virtual std::string GetToolProgramName(int tool) const = 0;
  // Old [OPTION] texts of a project file into option texts per tool.
  virtual bool ConvertOldOptions(const std::string& old_file, std::vector<std::string>& texts);
  virtual int GetFileKindByExt(const std::string& ext) const;
  virtual int GetAbiCount() const { return 1; }
  virtual int GetAbiNameId(int) const { return 0; }
  // The add-members file dialog over the module's chooser (several files,
  // filter 8577); on OK the chosen files join the project at the chosen
  // position (offered first: the place of below, else the active
  // project's first item). 0.
  virtual int RunMemberFileDialog(void* parent, kzprj::CPrjFileItem* below = nullptr);
  // The settings-target tree dialog: its result (Cancel, 2, while the
  // module has none).
  virtual int RunSettingTargetDialog() = 0;
  // Loads string 8367; shows nothing. 0.
  virtual int RunToolOptionDialog() = 0;
  // The workspace settings dialog 5295 (when the module has one). 0.
  virtual int RunSettingDialog();
  // The chip setup sheet on the configurations (none: the current one):
  // its result, 1 OK (Cancel, 2, while the module has none).
  virtual int RunChipSetupSheet(void* parent, const std::vector<kzprj::CPrjConfig*>& configs = {}) = 0;
  virtual void AddAboutMessages(std::vector<std::string>&) {}
  virtual void AddHiddenAboutMessages(std::vector<std::string>&) {}
  // The family's tool option sheet (null while the module has none).
  virtual void* CreateToolOptionSheet() { return nullptr; }
  virtual bool HasFeature(int feature) const { return feature == 1 || feature == 2; }
  virtual void InitFamilyFlags(kzsettings::Profile&) {}
  // The option object of a tool: 0 to 2 the family's compiler, assembler
  // and linker, 3 to 5 the librarian, converter and debugger; else null.
  virtual std::unique_ptr<kzopt::CTolOpt> CreateToolOption(int tool) const;
  int32_t extended_rora() const { return extended_rora_; }

 protected:
  int32_t extended_rora_ = 0;
};

class CKzFamilyAdapter : public CFamilyAdapter {
 public:
  CKzFamilyAdapter();
  int32_t GetVectorCount() const override { return 64; }
  int32_t GetFirstVector() const override { return 16; }
  int32_t GetAddressBits() const override { return 32; }
  int32_t GetIoAreaLimit() const override { return 2047; }
  int32_t GetInfo8Value() const override { return 63; }
  const int32_t* GetDsuTypeList() const override;
  const int32_t* GetDsuTypeNameId(int type) const override;
  const char* GetReservedText() const override { return ""; }
  const char* GetFamilyName(int index) const override;
  int32_t GetMinChipListVersion() const override { return 11; }
  const char* GetFamilyPrefix() const override { return "KZ"; }
  const uint32_t* GetNumberList() const override;
  void WriteDefaultEnvironment(kzsettings::Profile& p) override;
  int RunSettingTargetDialog() override;
  int RunToolOptionDialog() override;
  int RunChipSetupSheet(void* parent, const std::vector<kzprj::CPrjConfig*>& configs = {}) override;
  void* CreateToolOptionSheet() override;
  std::string GetDefaultOption(int tool) const override;
  int SetDefaultOption(int tool, const std::string& text) override;
  std::string GetSecondDefault(int tool) const override;
  int SetSecondDefault(int tool, const std::string& text) override;
  std::string GetToolProgramName(int tool) const override;
  bool ConvertOldOptions(const std::string& old_file, std::vector<std::string>& texts) override;
  // Mode 16 of the manager, else the assembler's version, decides the
  // extended ROM/RAM flag.
  void InitFamilyFlags(kzsettings::Profile& p) override;

 private:
  std::vector<std::string> defaults_;
  std::vector<std::string> seconds_;
};

CFamilyAdapter* CreateFamilyAdapter();

// The family information of kind 1 to 8 (18.120's table) written into the
// pointer-sized word at value; other kinds leave it.
void FillFamilyInfo(const CFamilyAdapter& a, int kind, intptr_t* value);

}  // namespace kzprjmod
