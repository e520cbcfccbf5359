// cfgmigrate: the IDE's settings from one product key to another.
#include <cstdio>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzversions/migrate.h"

int main(int argc, char** argv) {
  std::string out;
  const int status = kzver::RunCfgMigrate(std::vector<std::string>(argv + 1, argv + argc), kzsettings::Registry::user(), out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return status;
}
