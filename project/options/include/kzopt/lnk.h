// CTolOptLnk: objlink's options (tool 2) of a project configuration, with
// its memory layout lists: ROM/RAM areas ("-ro", "-ra"), section lines
// ("-sc") and register banks ("-rg").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzopt/toolopt.h"

namespace kzopt {

class CTolOptLnkPageData;

struct LinkerArea {
  std::string name, start, end;
  int is_rom = 0;
};

// A parsed group of a section line.
struct SectionGroup {
  std::string name, kind, align;
};

class CTolOptLnk : public CTolOptStored {
 public:
  static constexpr int kItemCount = 63;
  static const OptionSwitchEntry kTable[kItemCount];

  CTolOptLnk();
  // Keeps this object's project type and ABI reference; nothing for null.
  void Assign(const CTolOptLnk* other);
  ~CTolOptLnk() override;

  int GetToolIndex() const override { return 2; }
  int GetCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                     char* buffer, const std::string& add_in, int size) override;
  int BuildCommandLine(const std::string& source, const std::string& option_file, const std::string& cpu_file,
                       std::string& command, std::string& add_in) override;
  int LoadOptionText(std::string& text, std::string& extra, int uses_common, int project_type,
                     const int32_t* abi) override;
  std::string GetOptionText(int stored, int no_files, int full) override;
  void TakeItems(OptionParser& p) override;
  int GetOutputFileTemplate(char* buffer, int size, int kind, int common) override;
  int GetListFileTemplate(char* buffer, int size, int kind) override;
  void AddSectionText(const std::string& text) override;
  std::string GetItemName(int id) const override;

  // Applies the options the record's change mask names; 0 when an area of
  // the record cannot be formatted (the area list is then kept), else 1.
  int ApplyPageData(const CTolOptLnkPageData* record);

  // Accessors.
  int GetAutoLocate() const;
  void SetAutoLocate(int n);
  int GetWarnLevel() const;
  void SetWarnLevel(int n);
  void GetDefine(int i, std::string& name, std::string& value) const;
  void SetDefine(int i, const std::string& name, const std::string& value);
  static void SetQuotedList(std::vector<std::string>& list, const std::vector<std::string>& in);
  // Removes the first entry whose file name (no folder, no extension)
  // equals name ignoring case; Rename puts new_base + ".lst" in its place.
  static int RemoveListFile(std::vector<std::string>& list, const std::string& name);
  static int RenameListFile(std::vector<std::string>& list, const std::string& name, const std::string& new_base);

  // Typed accessors over the members below; setters check nothing. A list
  // getter gives 0 for an index at or beyond the count, else 1 and the
  // entry; a list setter drops one pair of surrounding double quotes.
  int GetSwitchG() const { return g; }
  void SetSwitchG(int v) { g = v; }
  int GetSwitchV() const { return V; }
  void SetSwitchV(int v) { V = v; }
  int GetDefineCount() const { return static_cast<int>(defines.size()); }
  void SetDefineCount(int n) { defines.assign(n > 0 ? n : 0, std::string()); }
  void SetDefines(const std::vector<std::string>& list) { defines = list; }
  int GetMapList() const { return map_list; }
  void SetMapList(int v) { map_list = v; }
  int GetSwitchMmi() const { return mmi; }
  void SetSwitchMmi(int v) { mmi = v; }
  int GetSwitchXlf() const { return xlf; }
  void SetSwitchXlf(int v) { xlf = v; }
  int GetSwitchSlf() const { return slf; }
  void SetSwitchSlf(int v) { slf = v; }
  int GetSwitchMlf() const { return mlf; }
  void SetSwitchMlf(int v) { mlf = v; }
  int GetSwitchDt() const { return dt; }
  void SetSwitchDt(int v) { dt = v; }
  int GetPageLengthZero() const { return pl_zero; }
  void SetPageLengthZero(int v) { pl_zero = v; }
  const std::string& GetPageLength() const { return pl; }
  void SetPageLength(const std::string& text) { pl = text; }
  const std::string& GetPageWidth() const { return pw; }
  void SetPageWidth(const std::string& text) { pw = text; }
  int GetListOutputSwitch() const { return list_output; }
  void SetListOutputSwitch(int v) { list_output = v; }
  int GetAlsfCount() const { return static_cast<int>(alsf.size()); }
  void SetAlsfCount(int n) { alsf.assign(n > 0 ? n : 0, std::string()); }
  int GetAlsf(int i, std::string* path) const { return listEntry(alsf, i, path); }
  void SetAlsf(int i, const std::string& path) { alsf[i] = path; }
  void SetAlsfList(const std::vector<std::string>& list) { SetQuotedList(alsf, list); }
  int RemoveAlsfFile(const std::string& name) { return RemoveListFile(alsf, name); }
  int RenameAlsfFile(const std::string& name, const std::string& new_base) {
    return RenameListFile(alsf, name, new_base);
  }
  int GetAlrfCount() const { return static_cast<int>(alrf.size()); }
  void SetAlrfCount(int n) { alrf.assign(n > 0 ? n : 0, std::string()); }
  int GetAlrf(int i, std::string* path) const { return listEntry(alrf, i, path); }
  void SetAlrf(int i, const std::string& path) { alrf[i] = path; }
  void SetAlrfList(const std::vector<std::string>& list) { SetQuotedList(alrf, list); }
  int RemoveAlrfFile(const std::string& name) { return RemoveListFile(alrf, name); }
  int RenameAlrfFile(const std::string& name, const std::string& new_base) {
    return RenameListFile(alrf, name, new_base);
  }
  int GetNaSelector() const { return na; }
  void SetNaSelector(int v) { na = v; }
  int GetSwitchNd() const { return nd; }
  void SetSwitchNd(int v) { nd = v; }
  int GetLibPathCount() const { return static_cast<int>(lib_paths.size()); }
  void SetLibPathCount(int n) { lib_paths.assign(n > 0 ? n : 0, std::string()); }
  int GetLibPath(int i, std::string* path) const { return listEntry(lib_paths, i, path); }
  void SetLibPath(int i, const std::string& path) { lib_paths[i] = path; }
  void SetLibPaths(const std::vector<std::string>& list) { SetQuotedList(lib_paths, list); }
  const std::string& GetEntry() const { return entry; }
  void SetEntry(const std::string& text) { entry = text; }
  int GetSwitchXdof() const { return xdof; }
  void SetSwitchXdof(int v) { xdof = v; }
  int GetCheckLocate() const { return check_locate; }
  void SetCheckLocate(int v) { check_locate = v; }
  int GetCheckRora() const { return check_rora; }
  void SetCheckRora(int v) { check_rora = v; }
  int GetSwitchNci() const { return nci; }
  void SetSwitchNci(int v) { nci = v; }

  // Memory layout lists.
  int GetAreaCount() const { return static_cast<int>(areas.size()); }
  void ClearAreas() { areas.clear(); }
  void SetAreas(const std::vector<std::string>& list) { areas = list; }
  int GetArea(int i, LinkerArea& area) const;
  void SetRomArea(const LinkerArea& area) { set_area("-ro ", area); }
  void SetRamArea(const LinkerArea& area) { set_area("-ra ", area); }
  void AddRomAreas(const std::vector<std::string>& list);
  void AddRamAreas(const std::vector<std::string>& list);
  int GetSectionCount() const { return static_cast<int>(sections.size()); }
  void SetSectionCount(int n);
  void SetSections(const std::vector<std::string>& list) { sections = list; }
  // Parses line i; 0 for an index outside the list.
  int GetSection(int i, std::string& address, std::vector<SectionGroup>& groups) const;
  void SetSectionLine(int index, const std::string& address, const std::vector<std::vector<std::string>>& groups);
  void RemoveSections(const std::string& text);
  const std::string& GetRegisterBanks() const { return register_banks; }
  void SetRegisterBanks(const std::string& text) { register_banks = text; }
  void BeginRegisterBanks(int n);
  void SetRegisterBank(int i, int on);
  void EndRegisterBanks(int n);
  int IsRegisterBankUsed(int bank) const;

  int flag[32] = {};  // availability flags 1 to 31
  std::vector<std::string> section_kinds;
  int g = 0, V = 0;
  std::string auto_locate;
  std::vector<std::string> areas, sections;
  std::string register_banks;
  std::vector<std::string> defines;
  int map_list = 0, mmi = 0, xlf = 0, slf = 0, mlf = 0, dt = 0;
  int pl_zero = 0;
  std::string pl, pw;
  int list_output = 0;
  std::vector<std::string> alsf, alrf;
  int na = 0, nd = 0;
  std::vector<std::string> lib_paths;
  std::string entry, w;
  int xdof = 0, check_locate = 0, check_rora = 0, nci = 0;
  int project_type = 0;

 private:
  void set_area(const char* head, const LinkerArea& area);
  // Step 2 of placing sections: the lines without the groups named.
  std::vector<std::string> without(const std::vector<std::string>& names) const;
  std::string command(const std::string& option_file, const std::string& add_in,
                      const std::string& cpu_file) const;
  std::vector<std::string> bank_scratch_;
  static int listEntry(const std::vector<std::string>& list, int i, std::string* out) {
    if (i < 0 || i >= static_cast<int>(list.size())) return 0;
    *out = list[i];
    return 1;
  }
};

// The KZ family's linker options: flags 1 to 7, 10 to 29 and 31, the
// section kinds code, data, stack, const and IO.
class KzLnkOpt : public CTolOptLnk {
 public:
  KzLnkOpt();
};

// Parses a section line as GetSection does.
void ParseSectionLine(const std::string& line, std::string& address, std::vector<SectionGroup>& groups);
// Whether a group text ("name/kind/...") names a parsed group: equal names
// and, for a "*" pattern, the same kind.
bool SectionTextNames(const std::string& group_text, const SectionGroup& group);
// "-sc " and the line's groups, a new line before a group whenever the
// running length would pass 1023; CR LF ends it.
void AppendSectionOption(std::string& out, const std::string& line);
// Position of a kind word in the kind list (ignoring case), -1 for none.
int SectionKindIndex(const std::string& kind);

}  // namespace kzopt

namespace kzopt {

// What the chip's CPU information gives the linker reset.
class ChipInfo {
 public:
  struct Range {
    uint32_t start, end;
  };
  virtual ~ChipInfo();
  virtual std::vector<Range> internal_ram() = 0;
  virtual std::vector<Range> internal_rom() = 0;
  // Chip information item n as text ("" when absent).
  virtual std::string item(int n) = 0;
  // An area address as the area texts give it (hexadecimal digits).
  virtual std::string address_text(uint32_t value);
};

// Auto-locate 2; the areas from the chip (_INRAM01..., then _INROM01...);
// no sections; check_locate 1; check_rora 1 when item 14 reads as a
// hexadecimal number other than 0xFF.
void ResetLinkerToChipDefaults(CTolOptLnk& options, ChipInfo& chip);

// The project's linker object as the exports fetch and store it.
class LinkerOptionStore {
 public:
  virtual ~LinkerOptionStore();
  virtual std::unique_ptr<CTolOptLnk> Fetch() = 0;
  // ApplyToolOption, then the notice to the other modules when notify.
  virtual void Apply(CTolOptLnk& options, int notify) = 0;
};

// The bodies of the project manager's linker option exports.
class LinkerExports {
 public:
  explicit LinkerExports(LinkerOptionStore& store) : store_(store) {}
  // text: groups separated by tabs, each "name/kind/alignment".
  void SetSectionAreaOption(const std::string& address, const std::string& text, int notify);
  void DelSectionAreaOption(const std::string& text, int notify);
  void SetRomAreaOption(const LinkerArea& area, int notify);
  void SetRamAreaOption(const LinkerArea& area, int notify);
  void SetMaplistOption(int on, int notify);
  void SetEntryPointOption(const std::string& text, int notify);
  void SetAutoLocate(int n, int notify);
  void NewRegisterBank(int n);
  void SetRegisterBank(int i, int on);
  void FreeRegisterBank(int n, int notify);

 private:
  template <class F>
  void change(int notify, F&& f);
  LinkerOptionStore& store_;
  std::unique_ptr<CTolOptLnk> banks_;
};

}  // namespace kzopt
