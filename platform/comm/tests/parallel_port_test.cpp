// Parallel port names: "LPTn" through the registry stand-in, else the
// printer driver's device; nothing else names a parallel port.
#include <gtest/gtest.h>

#include <string>

#include "kzcomm/parallel_port.h"
#include "kzsettings/registry.h"

namespace {

// Sets one registry override, then runs a table of names through ResolveParallelName and compares
// the result code and, on success, the path.
TEST(ParallelNames, LptNamesOnly) {
  auto& registry = kzsettings::Registry::user();
  // Has to be set before the table runs: the LPT3 row expects this fifo, not the /dev/lp2 its
  // number would give.
  ASSERT_EQ(registry.set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Ports", "LPT3",
                         kzsettings::Value::sz("/tmp/printer.fifo")),
            kzsettings::Status::ok);
  // The device number is one below the name's, so Lpt255 is /dev/lp254; 0 and 256 fall outside the
  // range and give 10.
  struct Case {
    std::string name;
    int result;
    std::string path;
  } cases[] = {
      {"LPT1", 0, "/dev/lp0"},     {"lpt2", 0, "/dev/lp1"}, {"LPT3", 0, "/tmp/printer.fifo"},
      {"Lpt255", 0, "/dev/lp254"}, {"LPT0", 10, ""},        {"LPT256", 10, ""},
      {"LPT", 10, ""},             {"LPT1x", 10, ""},       {"COM1", 10, ""},
      {"/dev/lp0", 10, ""},        {"", 10, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(kzcomm::ResolveParallelName(c.name, path), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

}  // namespace
