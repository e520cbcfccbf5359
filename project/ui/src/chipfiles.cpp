// The chip-list file values of the application profile: the registered
// files, kept relative to the tool root, and the family's default file.
#include <string>
#include <vector>

#include "kzopt/paths.h"
#include "kzprjmod/module.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace kzprjmod {

void CManagerModule::WriteChipListFiles(const std::vector<std::string>& files) const {
  if (!profile_) return;
  const std::string root = kzsys::from_native(GetToolRoot());
  size_t i = 0;
  for (; i < files.size(); ++i) {
    const std::string& f = files[i];
    const std::string stored = !f.empty() && f[0] == '/' ? kzsys::from_native(f) : f;
    std::string rel;
    kzopt::MakeRelativePath(stored, rel, root);
    profile_->write_string("Manager", ("csvfile" + std::to_string(i)).c_str(), rel.c_str());
  }
  // A shorter list leaves no stale entries behind it.
  for (;; ++i) {
    const std::string entry = "csvfile" + std::to_string(i);
    if (profile_->get_string("Manager", entry).empty()) break;
    profile_->write_string("Manager", entry.c_str(), nullptr);
  }
}

void CManagerModule::WriteDefaultChipListFile() const {
  if (!profile_) return;
  const std::string path = GetFamilyLibDir() + product_ + ".csv";
  profile_->write_string("Manager", "csvfile", path.c_str());
}

}  // namespace kzprjmod
