#include "kzprj/kinds.h"

#include "kzopt/paths.h"

namespace kzprj {

int GetFileKindFromExtension(const std::string& ext) {
  static const struct {
    const char* ext;
    int kind;
  } table[] = {{".cpp", kKindCpp}, {".cxx", kKindCpp}, {".cc", kKindCpp}, {".ii", kKindCpp},
               {".c", kKindC},     {".i", kKindC},     {".asm", kKindAsm}, {".obj", kKindObj},
               {".rel", kKindRel}, {".lib", kKindLib}, {".h", kKindHeader}};
  for (const auto& e : table)
    if (kzopt::EqualNoCase(ext, e.ext)) return e.kind;
  return kKindOther;
}

int GetFileKindByPath(const std::string& path) {
  return GetFileKindFromExtension(kzopt::SplitPathParts(path, kzopt::kPartExt));
}

}  // namespace kzprj
