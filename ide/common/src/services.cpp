// Service exports whose logic lives in the export itself: finding a help
// file beside the tool root or the module.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "cmnmod.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"

namespace {

// Paths handed back in the caller's buffer, which holds a full path of the
// classic length.
constexpr size_t kPathBuffer = 260;

bool is_file(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hand_back(const std::string& path, char* name) {
  if (path.size() >= kPathBuffer || !is_file(path)) return false;
  std::memcpy(name, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

CMN_API int32_t YciCmnGetVeltrixRootRegistry(char* buffer, int32_t size, int32_t omit_profile);

// The help file `name` (in/out): the tool root's lib/PRODUCT/name (the tool
// root from the application key's "KVTOOL"), else lib/PRODUCT/name beside
// the module's folder, else the module's folder itself; 0 leaves the buffer.
CMN_API int32_t YciCmnGetHelpPathname(const char* module_path, char* name) {
  if (!name || !*name) return 0;
  const std::string file = name;
  const std::string product = kzcmn::module().manage ? kzcmn::module().manage->productCode : std::string();
  char key[1024];
  YciCmnGetVeltrixRootRegistry(key, sizeof key, 1);
  kzsettings::Value v;
  if (kzcmn::profile().registry().get(kzsettings::Root::current_user, key, "KVTOOL", v) ==
          kzsettings::Status::ok &&
      (v.type == kzsettings::ValueType::sz || v.type == kzsettings::ValueType::expand_sz) && !v.data.empty() &&
      v.data.size() <= kPathBuffer) {
    std::string root = v.data;
    if (root.back() != '/') root += '/';
    if (hand_back(root + "lib/" + product + "/" + file, name)) return 1;
  }
  std::string folder = module_path ? module_path : "";
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  if (hand_back(folder + "../lib/" + product + "/" + file, name)) return 1;
  if (hand_back(folder + file, name)) return 1;
  return 0;
}
