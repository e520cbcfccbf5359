/*
 * Runs arbitrary bytes through the INI reader as a file in a temporary folder of its own, edits
 * that file, then reads it back with a second reader, so the writer's output is parsed too. The
 * result adds the keys of both readings.
 */
#include "ini_fuzz_entry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kzsettings/ini.h"
#include "kzsys/files.h"

namespace {

int read_all(const kzsettings::IniFile& ini) {
  int seen = 0;
  for (const std::string& s : ini.sections())
    for (const std::string& k : ini.keys(s)) {
      (void)ini.read_string(s, k);
      (void)ini.read_int(s, k, 0);
      ++seen;
    }
  return seen;
}

}  // namespace

int settingsIniFuzzOne(const uint8_t* data, size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzinifuzzXXXXXX";
  // mkdtemp fills in the six X's in place, so made becomes the folder's real name.
  if (!::mkdtemp(made.data())) return 0;
  const std::string file = made + "/setting.csf";
  int seen = 0;
  if (kzsys::write_file_atomic(file, std::string(reinterpret_cast<const char*>(data), size))) {
    kzsettings::IniFile ini(file);
    seen = read_all(ini);
    ini.write_string("Fuzz", "Key", "value");
    ini.replace_section("Fuzz2", {{"a", "1"}, {"b", "2"}});
    if (!ini.sections().empty()) ini.remove_section(ini.sections().front());
    kzsettings::IniFile again(file);
    seen += read_all(again);
  }
  std::error_code ec;
  std::filesystem::remove_all(made, ec);
  return seen;
}
