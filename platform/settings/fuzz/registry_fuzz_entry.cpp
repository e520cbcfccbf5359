/*
 * Runs arbitrary bytes through the registry store as the file of one root, in a temporary folder
 * of its own. The key tree is walked once on the input and once by a second store after a write,
 * and the result adds the values of both walks.
 */
#include "registry_fuzz_entry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/files.h"

namespace {

int walk(kzsettings::Registry& r, const std::string& key, int depth) {
  using kzsettings::Root;
  int seen = 0;
  std::vector<std::string> names;
  if (r.value_names(Root::current_user, key, names) == kzsettings::Status::ok)
    for (const std::string& n : names) {
      kzsettings::Value v;
      if (r.get(Root::current_user, key, n, v) == kzsettings::Status::ok) ++seen;
    }
  // The depth limit ends the recursion on deeply nested input.
  if (depth > 16 || r.subkeys(Root::current_user, key, names) != kzsettings::Status::ok) return seen;
  for (const std::string& k : names) seen += walk(r, key.empty() ? k : key + "\\" + k, depth + 1);
  return seen;
}

}  // namespace

int settingsRegistryFuzzOne(const uint8_t* data, size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzregfuzzXXXXXX";
  if (!::mkdtemp(made.data())) return 0;
  const std::string folder = made + "/registry";
  int seen = 0;
  // The store refuses a folder or file that group or others can write, so these modes are needed
  // for the input to be read.
  if (::mkdir(folder.c_str(), 0700) == 0 &&
      kzsys::write_file_atomic(folder + "/HKEY_CURRENT_USER",
                               std::string(reinterpret_cast<const char*>(data), size), true, 0600)) {
    kzsettings::Registry r(folder);
    seen = walk(r, "", 0);
    (void)r.damage(kzsettings::Root::current_user);
    r.set(kzsettings::Root::current_user, "Software\\Fuzz", "v", kzsettings::Value::sz("x"));
    kzsettings::Registry again(folder);
    seen += walk(again, "", 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(made, ec);
  return seen;
}
