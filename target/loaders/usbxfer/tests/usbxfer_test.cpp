// The USB transfer library from outside: usbprobe on scripted buses (the
// events and answers compared whole), and bin/usbxfer.so by dlopen.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kztest/tool_run.h"
#include "kzusbxfer/system_bus.h"

namespace {

namespace fs = std::filesystem;

// The cases' files live in a folder of this run's own.
const fs::path& CaseRoot() {
  static const fs::path root = [] {
    char made[] = "/tmp/kz_usbprobe_XXXXXX";
    return fs::path(mkdtemp(made) ? made : "/tmp");
  }();
  return root;
}

std::string Probe(const std::string& name, const std::string& bus, const std::string& script) {
  const fs::path dir = CaseRoot() / name;
  fs::create_directories(dir);
  std::ofstream(dir / "bus") << bus;
  std::ofstream(dir / "script") << script;
  const auto r = kztest::run({kztest::aid_path("usbprobe"), (dir / "bus").string(), (dir / "script").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

struct ProbeCase {
  const char* name;
  const char* bus;
  const char* script;
  std::string out;
};

void RunCases(const std::vector<ProbeCase>& cases) {
  for (const ProbeCase& c : cases) {
    std::string name = c.name;
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    EXPECT_EQ(Probe(name, c.bus, c.script), c.out) << c.name;
  }
}

std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

TEST(Usbxfer, OpenCases) {
  RunCases({
      {"no class", "class absent\nboard 0x2002\n", "open 0\n", "> open 0\nopen -1\n"},
      {"none active", "board 0x2002 active-from=99\n", "open 0x2002\n",
       "> open 0x2002\n" + Repeat("sleep 166\n", 12) + "bus open 0\nbus device 0\nbus config 0\nopen 0\n"},
      {"active in pass 3", "board 0x2002 active-from=3\n", "open 0x2002\n",
       "> open 0x2002\nsleep 166\nsleep 166\nsleep 3000\nbus open 0\nbus device 0\nbus config 0\nopen 0\n"},
      {"pid 0 the first board", "board 0x2001\nboard 0x2002\n", "open 0\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n"},
      {"another id first", "board 0x2001\nboard 0x2002\n", "open 0x2002\n",
       "> open 0x2002\nbus open 0\nbus device 0\nbus close 0\nbus open 1\nbus device 1\nbus config 1\nopen 1\n"},
      {"busy board", "board 0x2002 busy=4\nboard 0x2002\n", "open 0x2002\n",
       "> open 0x2002\nbus busy 0\nsleep 200\nbus busy 0\nsleep 200\nbus busy 0\nsleep 200\nbus busy 0\n"
       "bus open 1\nbus device 1\nbus config 1\nopen 1\n"},
      {"two interfaces", "board 0x2002 interfaces=2\n", "open 0x2002\n",
       "> open 0x2002\nbus open 0\nbus device 0\nbus config 0\nbus close 0\nopen -1\n"},
      {"interface 1", "board 0x2002 ifnum=1\n", "open 0x2002\n",
       "> open 0x2002\nbus open 0\nbus device 0\nbus config 0\nbus close 0\nopen -1\n"},
      // The last endpoint is checked too.
      {"last endpoint", "board 0x2002 eptypes=5,3\n", "open 0x2002\n",
       "> open 0x2002\nbus open 0\nbus device 0\nbus config 0\nbus close 0\nopen -1\n"},
      // A second open closes the device the first one opened.
      {"open twice", "board 0\n", "open 0\nopen 0\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n> open 0\nbus close 0\nbus open 0\nbus config 0\nopen 0\n"},
  });
}

TEST(Usbxfer, TransferCases) {
  RunCases({
      {"no device", "board 0\n", "read 4\nreaddma 4\ngetlen\nsetlen 8\n",
       "> read 4\nread 0\n> readdma 4\nread 0\n> getlen\ngetlen 4096\n> setlen 8\nsetlen 8\n"},
      {"write length and one more", "board 0\n", "open 0\nsetlen 8\nwrite 8\nwrite 9\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n> setlen 8\nsetlen 8\n> write 8\nbus write 0 0 8\nwrite 8\n"
       "> write 9\nbus write 0 0 8\nbus write 0 8 1\nwrite 9\n"},
      // A chunk taken in part goes on from where the driver stopped.
      {"chunk taken in part", "board 0 accept=3\n", "open 0\nsetlen 4\nwrite 6\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n> setlen 4\nsetlen 4\n> write 6\nbus write 0 0 4\n"
       "bus write 0 3 3\nwrite 6\n"},
      // A write with no device searches with the remembered id (no wait).
      {"write searches", "board 0\n", "write 2\n", "> write 2\nbus open 0\nbus config 0\nbus write 0 0 2\nwrite 2\n"},
      {"refused write reopens once", "board 0 accept=0\n", "open 0\nwrite 2\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n> write 2\nbus write 0 0 2\nbus close 0\nbus open 0\nbus config 0\n"
       "bus write 0 0 2\nwrite 0\n"},
      {"read", "board 0\n", "open 0\nread 5\nclose\nread 5\n",
       "> open 0\nbus open 0\nbus config 0\nopen 0\n> read 5\nbus read 0 5\nread 5\n> close\nbus close 0\n> read 5\nread 0\n"},
  });
}

TEST(Usbxfer, VendorIdList) {
  EXPECT_EQ(kzusbxfer::ParseVendorIds("0x1234; abcd;;zz;12345;0"), (std::vector<uint16_t>{0x1234, 0xABCD, 0}));
  EXPECT_TRUE(kzusbxfer::ParseVendorIds("").empty());
}

TEST(Usbxfer, ModuleExportsExactlyItsEntries) {
  const std::string path = kztest::env_or_empty("KVTOOL") + "/bin/usbxfer.so";
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  for (const char* name : {"UsbOpen", "UsbClose", "UsbRead", "UsbReadDMA", "UsbWrite", "UsbSetWriteLen",
                           "UsbGetWriteLen", "UsbReadFile", "UsbWriteFile", "InitDLL", "InitInstance", "ExitInstance",
                           "ExitDLL"})
    EXPECT_NE(dlsym(h, name), nullptr) << name;
  EXPECT_EQ(dlsym(h, "UsbIsConnect"), nullptr);
  using Int = int32_t (*)(int32_t);
  using None = int32_t (*)();
  EXPECT_EQ(reinterpret_cast<None>(dlsym(h, "UsbGetWriteLen"))(), 4096);
  EXPECT_EQ(reinterpret_cast<Int>(dlsym(h, "UsbSetWriteLen"))(512), 512);
  // This build reaches no board: the class counts as absent.
  EXPECT_EQ(reinterpret_cast<Int>(dlsym(h, "UsbOpen"))(0x2002), -1);
  dlclose(h);
}

}  // namespace
