// CTolOptCnv: the load-module converter's options (tool 4) of a
// configuration, for all eight converter programs, and the converter
// page-data record of the option dialogs.
#pragma once
#include <cstdint>
#include <string>

#include "kzopt/pagedata.h"
#include "kzopt/toolopt.h"

namespace kzopt {

class CTolOptCnvPageData;

class CTolOptCnv : public CTolOptStored {
 public:
  static constexpr int kItemCount = 21;
  static const OptionSwitchEntry kTable[kItemCount];
  // Program and converted-file extension of kinds 0 to 7.
  static const char* ProgramOfKind(int kind);
  static const char* ExtensionOfKind(int kind);

  CTolOptCnv();
  void Assign(const CTolOptCnv* other);
  ~CTolOptCnv() override;

  int GetToolIndex() const override { return 4; }
  int SetItem(int id, intptr_t value, int index, int reserved) override;
  int GetCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                     char* buffer, const std::string& add_in, int size) override;
  int BuildCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                       std::string& command, std::string& add_in) override;
  int LoadOptionText(std::string& text, std::string& extra, int uses_common, int kind,
                     const int32_t* abi) override;
  std::string GetOptionText(int stored, int no_inputs, int full) override;
  void TakeItems(OptionParser& p) override;
  int GetOutputFileTemplate(char* buffer, int size, int kind, int common) override;
  std::string GetItemName(int id) const override;

  // Applies the record's changed fields; a fill value above 0xFF is
  // refused (0), else 1.
  int ApplyPageData(const CTolOptCnvPageData* record);

  // Typed accessors over the members below; setters check nothing.
  int GetSwitchV() const { return V; }
  void SetSwitchV(int v) { V = v; }
  int GetConverterKind() const { return kind; }
  void SetConverterKind(int v) { kind = v; }
  int GetSwitchXdof() const { return xdof; }
  void SetSwitchXdof(int v) { xdof = v; }

  int V = 0;
  int kind = -1;
  int xdof = 0;
  int srec_form = 0, hex_form = 0;
  int adjust = 0;
  std::string fill = "0xFF";
  int entry = 0;
  std::string range;
};

class CTolOptCnvPageData : public CTolOptPageData {
 public:
  enum : uint32_t {
    kV = 0x1, kXdof = 0x2, kExtra = 0x4, kKind = 0x8, kSrec = 0x10, kHex = 0x20, kAdjust = 0x40,
    kFill = 0x80, kEntry = 0x100, kRange = 0x200, kChanged = 0x10000,
  };
  void ResetPageData();
  void MergeConvertFlag(uint8_t flag);
  void MergePageData(const CTolOptCnv& object);
  std::string GetPageDataText() const;

  std::string target_path;
  uint32_t spare = 0;
  uint8_t convert = 0, V = 0, xdof = 0;
  std::string extra;
  int32_t kind = 0, srec_form = 0, hex_form = 0;
  uint8_t adjust = 0;
  std::string fill;
  uint8_t entry = 0;
  std::string range;
};

}  // namespace kzopt
