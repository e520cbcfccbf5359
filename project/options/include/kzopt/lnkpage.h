// CTolOptLnkPageData: the linker option pages' merged view of several
// linker option objects: areas with normalised addresses and the sections
// placed in them, sections placed at an address, register banks as check
// states, symbol definitions and the members' list files; the changes the
// user made and the preview texts. CTolOptLnk::ApplyPageData writes the
// changes back.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kzopt/lnk.h"
#include "kzopt/pagedata.h"

namespace kzopt {

struct LnkSectionList {
  std::vector<std::string> names, kinds, aligns;
  bool empty() const { return names.empty(); }
  bool operator==(const LnkSectionList&) const = default;
};
struct LnkAreaRecord {
  std::string name, start, end;  // start and end normalised hexadecimal
  uint8_t is_rom = 0;
  LnkSectionList sections;
};
struct LnkSectionRecord {
  std::string address;  // kNoAddress for a line without one
  LnkSectionList sections;
};
// flags: 1 add the "alsf" file, 2 remove it, 4 add the "alrf" file, 8
// remove it. file "" means every member.
struct ListFileChange {
  std::string file;
  uint32_t flags = 0;
};

class CTolOptLnkPageData : public CTolOptPageData {
 public:
  static constexpr const char* kNoAddress = "*****";
  enum : uint32_t {
    kGroupBasic = 0x10000, kGroupLayout = 0x20000, kGroupBanks = 0x40000, kGroupDefines = 0x80000,
    kGroupList = 0x100000, kGroupListFiles = 0x200000, kGroupLibrary = 0x400000,
  };
  // Member list-file flags.
  enum : uint16_t { kHasAlsf = 1, kMixedAlsf = 2, kHasAlrf = 4, kMixedAlrf = 8, kNoListFile = 0x10 };

  // Address text as the pages show it: hexadecimal, as many digits as the
  // family's address width takes; false when it does not read.
  static bool NormaliseAddress(const std::string& text, std::string& out);
  // The naming rule of section groups, for the pages' section dialogs.
  static bool IsSameSection(const std::string& group_text, const SectionGroup& group);

  void Reset(int reset_members);
  void ClearChanges();
  void AddDefineChange(const DefineEntry& entry, int32_t kind);
  void AddListFileChange(const std::string& file, uint32_t flags);
  void Load(const CTolOptLnk& object);
  void Merge(const CTolOptLnk& object);
  std::string GetPreviewText(int with_files) const;
  std::string GetLinkFilesText() const;

  // The member list-file table, walked in the order members were added.
  // Keys are exact; a member already present keeps its place.
  void SetMemberFlags(const std::string& member, uint16_t flags);
  uint16_t GetMemberFlags(const std::string& member) const;
  const std::vector<std::pair<std::string, uint16_t>>& members() const { return members_; }

  int flag[32] = {};  // the object's availability flags, by the object's numbers
  std::vector<std::string> section_kinds;
  std::string cpu_name, cpu_file, load_module;
  int32_t project_type = -1, abi = -1;
  std::string list_dir;
  std::vector<std::string> list_files;  // entries 1 to 4: map, cross reference, symbol, module list
  std::vector<std::string> library_files, object_files;
  std::vector<ListFileChange> list_file_changes;
  int32_t dialog = 0;
  uint8_t V = 0, g = 0;
  std::string entry;
  int32_t w = 0;
  uint8_t xdof = 0;
  std::string extra;
  uint8_t check_locate = 0, check_rora = 0;
  int32_t auto_locate = 0;
  std::vector<LnkAreaRecord> areas;
  std::vector<LnkSectionRecord> sections;
  std::vector<uint8_t> banks;  // 32 after a load: 1 used, 0 not, 2 mixed
  std::vector<DefineEntry> symbols;
  uint8_t map_list = 0, mmi = 0, xlf = 0, slf = 0, mlf = 0, dt = 0, pl_zero = 0;
  std::string pl, pw;
  uint8_t list_output = 0;
  int32_t na = 0;
  uint8_t nd = 0;
  std::vector<std::string> lib_paths;
  uint8_t nci = 0;

 private:
  // The area rows and then the address rows as section lines (the address
  // part after "=", none for kNoAddress).
  std::vector<std::string> section_lines() const;
  // f(record value, object value) for the list switches mmi, xlf, slf, mlf,
  // dt and page-length-zero whose flags (12 to 17) are set.
  template <class F>
  void list_switches(const CTolOptLnk& o, F f);
  friend class CTolOptLnk;
  std::vector<std::pair<std::string, uint16_t>> members_;
};

}  // namespace kzopt
