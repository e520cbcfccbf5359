// The USB transfer library from outside: usbprobe on scripted buses (the
// events and answers compared whole), and bin/usbxfer.so by dlopen.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kztest/tool_run.h"
#include "kzsettings/registry.h"
#include "kzusbxfer/system_bus.h"

namespace {

namespace fs = std::filesystem;

// The cases' files live in a folder of this run's own, removed at its end.
const fs::path& CaseRoot() {
  static const struct Root {
    fs::path path;
    Root() {
      char made[] = "/tmp/kz_usbprobe_XXXXXX";
      if (mkdtemp(made)) path = made;
    }
    ~Root() {
      std::error_code ec;
      if (!path.empty()) fs::remove_all(path, ec);
    }
  } root;
  return root.path;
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

// Configuration descriptors as boards send them: the configuration, then
// each interface followed by its endpoints (and class descriptors between).
TEST(Usbxfer, BulkPipesOfInterfaceZero) {
  using Bytes = std::vector<uint8_t>;
  const Bytes config = {9, 2, 0, 0, 1, 1, 0, 0x80, 50};
  auto iface = [](uint8_t number, uint8_t alt) { return Bytes{9, 4, number, alt, 2, 0xFF, 0, 0, 0}; };
  auto ep = [](uint8_t address, uint8_t type) { return Bytes{7, 5, address, type, 64, 0, 0}; };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    uint8_t in, out;
  };
  const std::vector<Case> cases = {
      {"out then in", join({config, iface(0, 0), ep(0x02, 2), ep(0x83, 2)}), 0x83, 0x02},
      {"first of each direction", join({config, iface(0, 0), ep(0x81, 2), ep(0x82, 2), ep(0x01, 2), ep(0x03, 2)}),
       0x81, 0x01},
      {"interrupt and isochronous passed over", join({config, iface(0, 0), ep(0x84, 3), ep(0x05, 1), ep(0x86, 2)}),
       0x86, 0},
      {"class descriptor between", join({config, iface(0, 0), Bytes{5, 0x24, 0, 0, 0}, ep(0x02, 2), ep(0x81, 2)}),
       0x81, 0x02},
      {"other interface and alternate setting not taken",
       join({config, iface(1, 0), ep(0x81, 2), iface(0, 1), ep(0x02, 2), iface(0, 0), ep(0x83, 2)}), 0x83, 0},
      {"endpoint running past the end dropped", [&] {
         Bytes b = join({config, iface(0, 0), ep(0x02, 2), ep(0x81, 2)});
         b.pop_back();
         return b;
       }(), 0, 0x02},
      {"zero length ends the walk", join({config, iface(0, 0), Bytes{0, 5, 0x81, 2}, ep(0x02, 2)}), 0, 0},
      {"empty", Bytes{}, 0, 0},
  };
  for (const Case& c : cases) {
    const kzusbxfer::BulkPipes p = kzusbxfer::FindBulkPipes(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(p.in, c.in) << c.name;
    EXPECT_EQ(p.out, c.out) << c.name;
  }
}

// The system's bus takes only the configured vendor ids: none configured
// is the absent class; an id no board has finds no board (or, where the
// machine has no USB subsystem to reach, the class is absent too).
TEST(Usbxfer, SystemBusFollowsVendorIds) {
  auto& reg = kzsettings::Registry::user();
  const char* key = "Software\\kzsuite\\Comm\\Usb";
  reg.delete_value(kzsettings::Root::current_user, key, "VendorIds");
  auto bus = kzusbxfer::MakeSystemBus();
  EXPECT_FALSE(bus->classPresent());
  EXPECT_EQ(bus->open(0), -1);
  ASSERT_EQ(reg.set(kzsettings::Root::current_user, key, "VendorIds", kzsettings::Value::sz("fffe")),
            kzsettings::Status::ok);
  EXPECT_EQ(kzusbxfer::ConfiguredVendorIds(), std::vector<uint16_t>{0xFFFE});
  if (bus->classPresent()) {
    EXPECT_EQ(bus->boards(), 0);
  }
  EXPECT_EQ(bus->open(0), -1);
  uint8_t d[18];
  EXPECT_FALSE(bus->deviceDescriptor(0, d));
  EXPECT_EQ(bus->write(0, d, 1), 0);
  EXPECT_EQ(bus->read(0, d, 1), 0);
  reg.delete_value(kzsettings::Root::current_user, key, "VendorIds");
  EXPECT_FALSE(bus->classPresent());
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
  // No vendor id configured in this run's registry: the class counts as
  // absent, so the open fails at once.
  EXPECT_EQ(reinterpret_cast<Int>(dlsym(h, "UsbOpen"))(0x2002), -1);
  dlclose(h);
}

}  // namespace
