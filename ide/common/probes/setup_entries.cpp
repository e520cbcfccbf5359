// The probe's entries over the common setup file (ideprobe's "call" verb):
// write one value into a setup file, and the path of the default one.
#include "setupfile.h"

#include <string>

#include "cmnmod.h"
#include "kzsys/module.h"

using kzcmn::CSetupFile;

CMN_API int32_t CmnSetupWriteInt(const char* path, const char* section, const char* key, int32_t value) {
  CSetupFile f(std::string(), nullptr, path);
  return f.WriteInt(section, key, value) ? 1 : 0;
}

CMN_API const char* CmnSetupDefaultPath() {
  static std::string p;
  p = CSetupFile(kzsys::own_module_file(), "Common", nullptr).path();
  return p.c_str();
}
