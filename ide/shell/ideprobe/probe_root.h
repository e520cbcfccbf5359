// The probe root (probe_root.cpp): the aids' builds of the modules with the
// probe's entries, in place of the shipped ones of the real tool root.
#pragma once

#include <string>

namespace ideprobe {

class ProbeRoot {
 public:
  // Lays the links of probe_root to the files of tool_root (the build's own,
  // which the aids' builds were made beside); nothing when the probe root
  // holds no build of the modules.
  ProbeRoot(const std::string& probe_root, const std::string& tool_root);
  // The file to load for a module's registered path: the probe root's build
  // of a shipped module of the tool root's bin/, else the path itself.
  std::string module_file(const std::string& path) const;

 private:
  std::string probe_, tool_, tool_bin_;
};

}  // namespace ideprobe
