// A checker project made from an IDE project: the member's own option
// files, the IDE's compiler option files turned into the checker's option
// settings, the import of the members with their dependencies, and the
// name index the project operations share.
#pragma once

#include <set>
#include <string>
#include <unordered_set>

namespace kzchk {

class CheckerApp;

// Switches the store to the member's option control file (base name B,
// extension E) and makes its missing per-file option files.
void SetMemberOptionFiles(CheckerApp& app, const std::string& base, const std::string& ext);
// An IDE compiler option file (".opc", ".opp") into the settings of the
// store's current mode; 1 when converted or missing, 0 when unreadable.
int ConvertMemberOptions(CheckerApp& app, int target, const std::string& file);
// The import of the IDE project at path into the project just created;
// 0 when the list files cannot be opened.
int ImportDadurizevProject(CheckerApp& app, const std::string& path);
// The chip macro of a core of a target ("" when it has none).
std::string ChipMacroOf(int target, const std::string& core);

// The project's registered names, indexed: the long names (paths) and
// the short names lower-cased, kept beside the application's LongNameList
// and ShortNameList, which it extends.
class MemberNames {
 public:
  explicit MemberNames(CheckerApp& app);
  bool HasLong(const std::string& path) const { return long_.count(path) != 0; }
  // A lower-cased short name that begins with prefix, except the ones in
  // except.
  bool HasShortPrefix(const std::string& prefix, const std::set<std::string>& except = {}) const;
  bool HasShort(const std::string& lower_name) const { return short_.count(lower_name) != 0; }
  void AddLong(const std::string& path);
  void AddShort(const std::string& name);
  // A header's name made unique ("#" and a number before its extension,
  // repeated while taken; sources of the same base do not count).
  std::string UniqueHeaderName(const std::string& name) const;

 private:
  CheckerApp& app_;
  std::unordered_set<std::string> long_;
  std::set<std::string> short_;
};

bool IsSourceExtension(const std::string& lower_ext);
std::string Lower(const std::string& s);

}  // namespace kzchk
