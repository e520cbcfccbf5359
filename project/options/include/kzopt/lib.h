// CTolOptLib: objlib's options (tool 3) of a configuration, and the
// librarian page-data record of the option dialogs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kzopt/pagedata.h"
#include "kzopt/toolopt.h"

namespace kzopt {

// Declared ahead because the two classes name each other: ApplyPageData takes the record by
// pointer, MergePageData takes the option object by reference.
class CTolOptLibPageData;

class CTolOptLib : public CTolOptStored {
 public:
  static constexpr int kItemCount = 28;
  // The bound ties the table to kItemCount: extra rows fail to compile, while missing ones would
  // be left zero-initialised, so change both together.
  static const OptionSwitchEntry kTable[kItemCount];

  CTolOptLib();
  // Keeps this object's ABI reference; nothing for a null source.
  void Assign(const CTolOptLib* other);
  ~CTolOptLib() override;

  int GetToolIndex() const override { return 3; }
  int SetItem(int id, intptr_t value, int index, int reserved) override;
  int GetCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                     char* buffer, const std::string& add_in, int size) override;
  // Unlike in GetCommandLine, add_in is a modifiable reference here, so the caller's text may
  // change along with command.
  int BuildCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                       std::string& command, std::string& add_in) override;
  int LoadOptionText(std::string& text, std::string& extra, int uses_common, int kind,
                     const int32_t* abi) override;
  std::string GetOptionText(int stored, int no_inputs, int full) override;
  void TakeItems(OptionParser& p) override;
  // Options no row names are kept as written, after "-cpu".
  std::string Leftover(OptionParser& p) override;
  int GetOutputFileTemplate(char* buffer, int size, int kind, int common) override;
  int GetListFileTemplate(char* buffer, int size, int kind) override;
  std::string GetItemName(int id) const override;

  // The record is only read; this object is what changes. MergePageData goes the other way, from a
  // const object into the record.
  void ApplyPageData(const CTolOptLibPageData* record);

  // Typed accessors over the members below; setters check nothing.
  int GetSwitchG() const { return g; }
  void SetSwitchG(int v) { g = v; }
  int GetSwitchV() const { return V; }
  void SetSwitchV(int v) { V = v; }
  int GetListSwitch() const { return m; }
  void SetListSwitch(int v) { m = v; }
  int GetDtLetterS() const { return dt_s; }
  void SetDtLetterS(int v) { dt_s = v; }
  int GetDtLetterD() const { return dt_d; }
  void SetDtLetterD(int v) { dt_d = v; }
  int GetDtLetterR() const { return dt_r; }
  void SetDtLetterR(int v) { dt_r = v; }
  int GetDtLetterA() const { return dt_a; }
  void SetDtLetterA(int v) { dt_a = v; }
  int GetPageLengthZero() const { return pl_zero; }
  void SetPageLengthZero(int v) { pl_zero = v; }
  // Returns a reference to the member, not a copy: a later SetPageLength shows through it, and it
  // must not outlive this object.
  const std::string& GetPageLength() const { return pl; }
  void SetPageLength(const std::string& text) { pl = text; }
  const std::string& GetPageWidth() const { return pw; }
  void SetPageWidth(const std::string& text) { pw = text; }
  int GetSwitchXdof() const { return xdof; }
  void SetSwitchXdof(int v) { xdof = v; }

  int rp_available = 0;
  int g = 0, V = 0, m = 0;
  int dt_s = 0, dt_d = 0, dt_r = 0, dt_a = 0;
  // Has no accessor, and the four letter setters leave it untouched, so this text and the dt_
  // values can differ.
  std::string dt;
  // Held apart from pl: SetPageLength("0") stores the text but leaves this at 0.
  int pl_zero = 0;
  std::string pl, pw;
  int xdof = 0;  // extra: options no row names, written after "-cpu"
};

class CTolOptLibPageData : public CTolOptPageData {
 public:
  // Low bits repeat between the groups (kV and kM are both 0x1), so one names an option only
  // together with its group: kG goes with 0x10000, kS, also 0x2, with 0x80000. Group bits start
  // above all the low bits.
  enum : uint32_t {
    kGroup1 = 0x10000, kV = 0x1, kG = 0x2, kXdof = 0x4,
    kGroup2 = 0x80000, kM = 0x1, kS = 0x2, kD = 0x4, kR = 0x8, kA = 0x10, kPlZero = 0x20, kPl = 0x40, kPw = 0x80,
  };
  // The page length and width as the page shows them.
  static std::string NormalisePageLength(const std::string& text);
  static std::string NormalisePageWidth(const std::string& text);

  void ResetPageData();
  void MergePageData(const CTolOptLib& object);
  std::string GetPageDataText(int with_objects) const;
  std::string GetObjectListText() const;

  int rp_available = 0;
  std::string mcu, cpu_file, target_path, list_file;
  std::vector<std::string> objects;
  uint32_t spare = 0;
  // Starts at -1, which keeps an unfilled record distinct from one holding 0.
  int32_t abi = -1;
  // One byte each where CTolOptLib has int members, so a value of 256 would narrow to 0.
  uint8_t g = 0, V = 0, xdof = 0, m = 0, s = 0, d = 0, r = 0, a = 0, pl_zero = 0;
  std::string pl, pw;
};

}  // namespace kzopt
