// Small helpers shared by the project model's files: file names, the
// profile function set and file checks.
#pragma once

#include <string>

#include "kzopt/paths.h"
#include "kzprj/sections.h"
#include "kzsys/save.h"

namespace kzprj {

// The section key of a member list's entries.
inline constexpr char kMember[] = "MEMBER";

// The file name with its extension.
inline std::string name_ext(const std::string& path) {
  return kzopt::SplitPathParts(path, kzopt::kPartName | kzopt::kPartExt);
}

inline std::string num(int v) { return std::to_string(v); }

// The profile function set, and a string added to a section of it.
inline CProfileFunc& pf() { return GetProfileFunc(); }
inline int add(const std::string& section, const std::string& key, const std::string& value) {
  return pf().ProfileAddString(section, key.c_str(), value);
}

class CPrjProject;

// One save of a project: its project file and option data file put in
// place as one set under the project folder's turn, so that a kill leaves
// the old pair or the new one and no other program saves between the check
// of the files on the disk and their renames. What was written is put in
// place when the save ends, whichever way (a data file that failed keeps
// the project file saved, as before), and both stamps are taken again.
class ProjectSaveSet {
 public:
  ProjectSaveSet(CPrjProject* project, const std::string& path);
  ~ProjectSaveSet() { finish(); }
  ProjectSaveSet(const ProjectSaveSet&) = delete;
  ProjectSaveSet& operator=(const ProjectSaveSet&) = delete;
  // false when a file could not be put in place.
  bool finish();

 private:
  CPrjProject* project_;
  kzsys::FolderTurn turn_;
  kzsys::FileSet set_;
  bool done_ = false, ok_ = true;
};

// A regular file by its Windows-form name (folders mapped, name case matched).
bool file_exists(const std::string& win);

}  // namespace kzprj
