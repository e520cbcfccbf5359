// End-to-end tests of the library file objlib writes and of its update
// commands: layout and byte order, member contents and cut points, add,
// replace, delete, extract, -O, older layouts, unreadable libraries, Ctrl-C,
// and a link by objlink against a library objlib built.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include "kzobjlib/objlib.h"
#include "objlib_run.h"

namespace objlib_test {
namespace {

const std::vector<std::string> kCpu = {"-cpu", "QC44010"};

std::vector<std::string> args(std::vector<std::string> a) {
  a.insert(a.end(), kCpu.begin(), kCpu.end());
  return a;
}

// The bytes of member name as stored (end record included).
std::string member_bytes(const std::string& lib_bytes, const LibFile& lib, const std::string& name) {
  for (const DirEntry& e : lib.dir)
    if (e.name == name) return lib_bytes.substr(e.offset, e.size);
  ADD_FAILURE() << "no member " << name;
  return {};
}

std::vector<std::string> dir_names(const LibFile& lib) {
  std::vector<std::string> out;
  for (const DirEntry& e : lib.dir) out.push_back(e.name);
  return out;
}

// A generation-2 object without the records of one type.
std::string without_records(const std::string& obj, uint8_t type) {
  std::string out;
  for (size_t at = 0; at < obj.size();) {
    uint8_t t = static_cast<uint8_t>(obj[at]);
    bool short_length = t == 0x80 || t == 0x81;
    uint32_t len = short_length ? (static_cast<uint8_t>(obj[at + 1]) << 8 | static_cast<uint8_t>(obj[at + 2]))
                                : be32(obj, at + 1);
    if (len == 0) break;
    if (t != type) out += obj.substr(at, len);
    at += len;
  }
  return out;
}
const std::string kLibEnd("\xEF\x00\x00\x00\x06\x0A", 6);

using LibraryTest = ObjlibTest;

TEST_F(LibraryTest, ThreeObjectsLayout) {
  put("a.obj", object("a", {"_a2", "_a1"}));
  put("B.obj", object("B", {"_b"}));
  put("c.obj", object("c", {}, {"_x"}));
  RunResult r = objlib(args({"t", "-a", "a.obj , B.obj,c.obj"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  std::string bytes = file("t.lib");
  LibFile lib = parse_library(bytes);
  EXPECT_EQ(lib.header_length, 49u + 7u);
  EXPECT_EQ(lib.version, 1);
  EXPECT_EQ(lib.cpu, "QC44010");
  EXPECT_EQ(lib.created, lib.revised);
  EXPECT_EQ(lib.created.size(), 14u);
  EXPECT_EQ(lib.members, 3u);
  EXPECT_EQ(lib.symbols, 3u);
  // "B" sorts before "a"; the dictionary is in byte order of the names.
  ASSERT_EQ(dir_names(lib), (std::vector<std::string>{"B", "a", "c"}));
  ASSERT_EQ(lib.dict.size(), 3u);
  EXPECT_EQ(lib.dict[0].name, "_a1");
  EXPECT_EQ(lib.dict[0].member, 1u);
  EXPECT_EQ(lib.dict[1].name, "_a2");
  EXPECT_EQ(lib.dict[2].name, "_b");
  EXPECT_EQ(lib.dict[2].member, 0u);
  EXPECT_EQ(lib.dir[0].symbols, 1u);
  EXPECT_EQ(lib.dir[1].symbols, 2u);
  EXPECT_EQ(lib.dir[2].symbols, 0u);
  // Header 56 bytes padded to 64; directory 6 + 3 * 32 = 102 padded to 112.
  EXPECT_EQ(lib.dict_offset, 64u + 112u);
  // Dictionary 6 + 3 * 11 = 39 padded to 48: the members start at 224.
  EXPECT_EQ(lib.dir[0].offset, 224u);
  for (const DirEntry& e : lib.dir) {
    EXPECT_EQ(e.offset % 16, 0u);
    EXPECT_EQ(e.generation, 0x00);
    EXPECT_EQ(e.stamp, lib.revised);
    // An object without debugging information is stored whole.
    EXPECT_EQ(bytes.substr(e.offset, e.size), file(e.name + ".obj")) << e.name;
  }
  const DirEntry& last = lib.dir.back();
  uint64_t end = kzobjlib::pad16(last.offset + last.size);
  EXPECT_EQ(bytes.substr(last.offset + last.size, end - last.offset - last.size),
            std::string(end - last.offset - last.size, '\0'));
  EXPECT_EQ(bytes.substr(end), kLibEnd);
}

TEST_F(LibraryTest, NoPublicSymbolLeavesDictionaryRoomZero) {
  put("a.obj", object("a", {}, {"_x"}));
  ASSERT_EQ(objlib(args({"t.lib", "-a", "a"})).status, 0);
  std::string bytes = file("t.lib");
  LibFile lib = parse_library(bytes);
  EXPECT_EQ(lib.symbols, 0u);
  EXPECT_EQ(lib.dict_offset, 0u);
  // Directory 6 + 32 = 38 bytes at 64, padded to 112; then 16 zero bytes.
  ASSERT_EQ(lib.dir.size(), 1u);
  EXPECT_EQ(lib.dir[0].offset, 128u);
  EXPECT_EQ(bytes.substr(112, 16), std::string(16, '\0'));
}

TEST_F(LibraryTest, DeletingMembers) {
  put("x.obj", object("x", {"_x"}));
  put("y.obj", object("y", {"_y"}));
  put("z.obj", object("z", {"_z"}));
  ASSERT_EQ(objlib(args({"t", "-a", "x,y,z"})).status, 0);
  RunResult r = objlib(args({"t", "-d", "x,y"}));
  EXPECT_EQ(r.out, "");
  LibFile lib = parse_library(file("t.lib"));
  EXPECT_EQ(dir_names(lib), std::vector<std::string>{"z"});
  ASSERT_EQ(lib.dict.size(), 1u);
  EXPECT_EQ(lib.dict[0].member, 0u);

  // A module that is not there is reported; the library is still rewritten.
  r = objlib(args({"t", "-d", "nothere,z"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "*** E0119U: Module not in library (nothere)\n");
  // The last member gone: header, pad and end record only.
  std::string bytes = file("t.lib");
  lib = parse_library(bytes);
  EXPECT_EQ(lib.members, 0u);
  EXPECT_EQ(lib.dict_offset, 0u);
  EXPECT_EQ(bytes.size(), 64u + 6u);
  EXPECT_EQ(bytes.substr(56, 8), std::string(8, '\0'));
  EXPECT_EQ(bytes.substr(64), kLibEnd);
}

struct UpdateCase {
  const char* name;
  std::vector<std::string> command;
  int status;
  std::string out;
  std::vector<std::string> members;  // members afterwards
  std::string a_from;                // object file whose bytes member a holds
};

class UpdateTest : public ObjlibTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateTest, AddAndReplace) {
  const UpdateCase& c = GetParam();
  put("a.obj", object("a", {"_a"}));
  put("b.obj", object("b", {"_b"}));
  put("a2.obj", object("a", {"_a", "_new"}, {"_b"}));
  put("a3.obj", object("a", {"_a", "_b"}));
  put("c.obj", object("c", {"_b"}));
  put("d.obj", object("d", {"_d", "_d"}));
  ASSERT_EQ(objlib(args({"t", "-a", "a,b"})).status, 0);
  RunResult r = objlib(args(c.command));
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
  std::string bytes = file("t.lib");
  LibFile lib = parse_library(bytes);
  EXPECT_EQ(dir_names(lib), c.members);
  EXPECT_EQ(member_bytes(bytes, lib, "a"), file(c.a_from));
  // Every public name of the library is there once and names its member.
  for (const DictEntry& d : lib.dict) {
    ASSERT_LT(d.member, lib.dir.size());
    std::string obj = member_bytes(bytes, lib, lib.dir[d.member].name);
    EXPECT_NE(obj.find(d.name), std::string::npos) << d.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UpdateTest,
    ::testing::Values(
        UpdateCase{"add_existing", {"t", "-a", "a2"}, 2, "*** E0102U: Module already in library (a2.obj : a)\n",
                   {"a", "b"}, "a.obj"},
        UpdateCase{"replace", {"t", "-r", "a2"}, 0, "", {"a", "b"}, "a2.obj"},
        UpdateCase{"replace_adds_absent", {"t", "-d", "b", "-r", "c.obj"}, 0, "", {"a", "c"}, "a.obj"},
        // A symbol another member defines keeps the old module in place.
        UpdateCase{"replace_conflict", {"t", "-r", "a3"}, 2,
                   "*** E0103U: Public symbol defined twice (a3.obj : _b)\n", {"a", "b"}, "a.obj"},
        UpdateCase{"add_conflict", {"t", "-a", "c"}, 2, "*** E0103U: Public symbol defined twice (c.obj : _b)\n",
                   {"a", "b"}, "a.obj"},
        UpdateCase{"twice_in_one_object", {"t", "-a", "d"}, 2,
                   "*** E0103U: Public symbol defined twice (d.obj : _d)\n", {"a", "b"}, "a.obj"},
        // A missing second object stops the run: the first is not added.
        UpdateCase{"missing_object", {"t", "-a", "c2,missing", "-d", "b"}, 2,
                   "*** E0130U: Can not open file (c2.obj)\n", {"a", "b"}, "a.obj"}),
    [](const ::testing::TestParamInfo<UpdateCase>& i) { return std::string(i.param.name); });

TEST_F(LibraryTest, ExtractKeepsTheMember) {
  put("in.obj", object("m", {"_m"}));
  ASSERT_EQ(objlib(args({"t", "-a", "in"})).status, 0);
  RunResult r = objlib(args({"t", "-x", "m"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(file("m.obj"), file("in.obj"));
  ASSERT_EQ(objlib(args({"t", "-x", "m,copy"})).status, 0);
  EXPECT_EQ(file("copy.obj"), file("in.obj"));
  EXPECT_EQ(dir_names(parse_library(file("t.lib"))), std::vector<std::string>{"m"});
  r = objlib(args({"t", "-x", "gone"}));
  EXPECT_EQ(r.out, "*** E0120U: Module not in library (gone)\n");
}

TEST_F(LibraryTest, DebugInformationCutAndOptimize) {
  kzobj::Bytes debug_start = kzobj::frame(0xB0, {}, 4);
  kzobj::Bytes debug_rest = kzobj::frame(0xB2, {0, 0, 0, 1, 0, 0, 0, 2}, 4);
  kzobj::Module m = object("m", {"_m"});
  put("plain.obj", m);
  put("dbg.obj", m, {debug_start, debug_rest});
  put("full.obj", m, {debug_start, debug_rest});

  // Without -g the member ends where its debugging information starts.
  ASSERT_EQ(objlib(args({"t", "-a", "dbg"})).status, 0);
  std::string bytes = file("t.lib");
  EXPECT_EQ(member_bytes(bytes, parse_library(bytes), "m"), file("plain.obj"));

  ASSERT_EQ(objlib(args({"t", "-r", "full", "-g"})).status, 0);
  bytes = file("t.lib");
  EXPECT_EQ(member_bytes(bytes, parse_library(bytes), "m"), file("full.obj"));
  RunResult r = objlib(args({"t", "-c"}));
  EXPECT_EQ(r.out, "*** W0126U: A member holds debugging information\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(objlib(args({"t", "-c", "-cwno"})).status, 1);

  // -O drops the 0x97 record (the builder writes one) and the debugging
  // information.
  r = objlib(args({"t", "-O"}));
  EXPECT_EQ(r.status, 0) << r.out;
  bytes = file("t.lib");
  std::string plain = file("plain.obj");
  std::string without = without_records(plain, 0x97);
  EXPECT_LT(without.size(), plain.size());
  EXPECT_EQ(member_bytes(bytes, parse_library(bytes), "m"), without);
}

// An object whose unit header carries the given memory model (the low
// seven bits of the unit header's byte 36), checksum fixed.
std::string with_model(std::string obj, uint8_t model) {
  for (size_t at = 0; at < obj.size();) {
    uint8_t t = static_cast<uint8_t>(obj[at]);
    bool short_length = t == 0x80 || t == 0x81;
    size_t width = short_length ? 2 : 4;
    uint32_t len = short_length ? (static_cast<uint8_t>(obj[at + 1]) << 8 | static_cast<uint8_t>(obj[at + 2]))
                                : be32(obj, at + 1);
    if (len == 0) break;
    if (t == 0x90) {
      size_t b36 = at + 1 + width + 36;
      obj[b36] = static_cast<char>((obj[b36] & 0x80) | model);
      uint8_t sum = 0;
      for (size_t i = at; i + 1 < at + len; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(obj[i]));
      obj[at + len - 1] = static_cast<char>(~sum);
    }
    at += len;
  }
  return obj;
}

TEST_F(LibraryTest, MemoryModelOfTheLastMember) {
  write_bytes(dir_ / "m0.obj", with_model(object_bytes(object("m0", {"_m0"})), 0));
  write_bytes(dir_ / "m1.obj", with_model(object_bytes(object("m1", {"_m1"})), 1));
  write_bytes(dir_ / "any.obj", with_model(object_bytes(object("any", {"_any"})), 127));
  // In one run the first object sets the model.
  RunResult r = objlib(args({"t", "-a", "m0,any,m1"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "*** E0106U: Memory model mismatch (m1.obj)\n");
  EXPECT_FALSE(fs::exists(dir_ / "t.lib"));
  ASSERT_EQ(objlib(args({"t", "-a", "m0"})).status, 0);
  r = objlib(args({"t", "-a", "m1"}));
  EXPECT_EQ(r.out, "*** E0106U: Memory model mismatch (m1.obj)\n");
  r = objlib(args({"t", "-a", "any,m1", "-@Xmc"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(dir_names(parse_library(file("t.lib"))), (std::vector<std::string>{"any", "m0", "m1"}));
}

// Rewrites the layout version byte of a library and its header checksum.
void set_layout_version(std::string& bytes, uint8_t version) {
  uint32_t len = static_cast<uint8_t>(bytes[1]) << 8 | static_cast<uint8_t>(bytes[2]);
  bytes[3] = static_cast<char>(version);
  uint8_t sum = 0;
  for (uint32_t i = 0; i + 1 < len; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
  bytes[len - 1] = static_cast<char>(~sum);
}

TEST_F(LibraryTest, OlderLayoutIsConvertedWithBackup) {
  put("a.obj", object("a", {"_a"}));
  put("b.obj", object("b", {"_b"}));
  ASSERT_EQ(objlib(args({"old.lib", "-a", "a"})).status, 0);
  std::string old = file("old.lib");
  set_layout_version(old, 0x00);
  write_bytes(dir_ / "old.lib", old);
  RunResult r = objlib(args({"old.lib", "-a", "b"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "*** W0411U: Library in an older layout (old.lib)\n");
  EXPECT_EQ(file("old.bak"), old);
  LibFile lib = parse_library(file("old.lib"));
  EXPECT_EQ(lib.version, 1);
  EXPECT_EQ(dir_names(lib), (std::vector<std::string>{"a", "b"}));

  // A backup name that is taken fails the step and keeps the library.
  std::string now = file("old.lib");
  std::string again = now;
  set_layout_version(again, 0x00);
  write_bytes(dir_ / "old.lib", again);
  r = objlib(args({"old.lib", "-d", "b"}));
  EXPECT_NE(r.out.find("F0132U"), std::string::npos) << r.out;
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(file("old.lib"), again);

  // An unknown layout version is reported and refused.
  std::string bad = now;
  set_layout_version(bad, 0x02);
  write_bytes(dir_ / "v2.lib", bad);
  r = objlib(args({"v2.lib", "-a", "b"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "*** W0411U: Library in an older layout (v2.lib)\n*** E0123U: Invalid file format (v2.lib)\n");
  EXPECT_EQ(file("v2.lib"), bad);
  EXPECT_FALSE(fs::exists(dir_ / "v2.bak"));
}

// A generation-1 member: file header, module header, unit header and end
// record, all with 16-bit lengths and inline names.
std::string gen1_member(const std::string& name) {
  auto inline_name = [](kzobj::Bytes& b, const std::string& s) {
    b.push_back(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  };
  const std::string stamp = "20240401093000";
  kzobj::Bytes module = {2, 0};
  module.insert(module.end(), stamp.begin(), stamp.end());
  module.insert(module.end(), {0, 1, '0', '1', '0', '2', 8, 0, 4, 32, 0, 0, 1, 0, 1, 0, 0});
  inline_name(module, name);
  inline_name(module, "VA20");
  kzobj::Bytes unit = {1, 0, 0, 0, 0, 0, 0};
  inline_name(unit, name);
  inline_name(unit, "A_VA20");
  unit.insert(unit.end(), stamp.begin(), stamp.end());
  unit.insert(unit.end(), {0, 0xFF, 0, 0, 0});
  std::string out;
  for (const kzobj::Bytes& r : {kzobj::frame(0x80, {3, 2, 3, 7, 0, 0xFF}, 2), kzobj::frame(0x84, module, 2),
                                kzobj::frame(0x90, unit, 2), kzobj::Bytes{0xFF, 0x00, 0x04, 0xFC}})
    out.append(r.begin(), r.end());
  return out;
}

TEST_F(LibraryTest, GenerationOneLibraryIsConverted) {
  std::string member = gen1_member("old");
  const std::string stamp = "20230105 80102";
  kzobj::Bytes header = {0xFF};
  header.insert(header.end(), stamp.begin(), stamp.end());
  header.insert(header.end(), stamp.begin(), stamp.end());
  header.insert(header.end(), {0, 1, 0, 0, 0, 0, 0, 0, 6, 'U', '_', 'V', 'A', '2', '0'});
  kzobj::Bytes entry(stamp.begin(), stamp.end());
  entry.insert(entry.end(), {0, 0, 0, 80});  // 48-byte header, 32-byte directory
  for (int s = 24; s >= 0; s -= 8) entry.push_back(static_cast<uint8_t>(member.size() >> s));
  entry.insert(entry.end(), {0, 0, 3, 'o', 'l', 'd'});
  kzobj::Bytes h = kzobj::frame(0xE0, header, 2), d = kzobj::frame(0xE2, entry, 2);
  std::string lib(h.begin(), h.end());
  ASSERT_EQ(lib.size(), 48u);
  lib.append(d.begin(), d.end());
  ASSERT_EQ(lib.size(), 80u);
  lib += member + std::string((16 - member.size() % 16) % 16, '\0') + kLibEnd;
  write_bytes(dir_ / "g1.lib", lib);
  put("b.obj", object("b", {"_b"}));

  RunResult r = objlib(args({"g1.lib", "-a", "b", "-x", "old,back"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "*** W0411U: Library in an older layout (g1.lib)\n"
            "*** W0409U: Old object format (back.obj)\n");
  EXPECT_EQ(file("g1.bak"), lib);
  EXPECT_EQ(file("back.obj"), member);
  std::string bytes = file("g1.lib");
  LibFile now = parse_library(bytes);
  EXPECT_EQ(now.version, 1);
  EXPECT_EQ(now.created, stamp);
  ASSERT_EQ(dir_names(now), (std::vector<std::string>{"b", "old"}));
  EXPECT_EQ(now.dir[1].generation, 0xFF);
  EXPECT_EQ(now.dir[1].stamp, stamp);
  EXPECT_EQ(member_bytes(bytes, now, "old"), member);
}

TEST_F(LibraryTest, BrokenOrUnreadableLibraryIsNeverTakenAsEmpty) {
  put("a.obj", object("a", {"_a"}));
  fs::create_directory(dir_ / "dir.lib");
  RunResult r = objlib(args({"dir.lib", "-a", "a"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "*** F0131U: File read error (dir.lib)\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "dir.lib"));

  ASSERT_EQ(objlib(args({"t.lib", "-a", "a"})).status, 0);
  std::string cut = file("t.lib");
  cut.resize(cut.size() - 20);
  write_bytes(dir_ / "t.lib", cut);
  r = objlib(args({"t.lib", "-d", "a"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "*** E0123U: Invalid file format (t.lib)\n");
  EXPECT_EQ(file("t.lib"), cut);
}

// Ctrl-C ends the run with status 3 and no message, and the library stays
// as it was. The option file is a FIFO, so objlib waits at a known place:
// the signal is sent before the line that would change the library arrives.
TEST_F(LibraryTest, InterruptLeavesOldLibrary) {
  put("a.obj", object("a", {"_a"}));
  put("b.obj", object("b", {"_b"}));
  ASSERT_EQ(objlib(args({"t.lib", "-a", "a"})).status, 0);
  std::string old = file("t.lib");
  ASSERT_EQ(mkfifo((dir_ / "opts").c_str(), 0600), 0);

  signal(SIGPIPE, SIG_IGN);  // objlib may be gone before the write
  hold_ = true;
  objlib({"-f", "opts"});
  pid_t pid = last_pid_;
  int fd = open((dir_ / "opts").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  kill(pid, SIGINT);
  std::string line = "t.lib -a b -cpu QC44010\n";
  ssize_t w = write(fd, line.data(), line.size());
  (void)w;
  close(fd);
  EXPECT_EQ(wait_for(pid), 3);
  EXPECT_EQ(read_file(dir_.parent_path() / (dir_.filename().string() + ".out")), "");
  EXPECT_EQ(file("t.lib"), old);
  EXPECT_EQ(folder(), (std::vector<std::string>{"a.obj", "b.obj", "opts", "t.lib"}));

  // The same run without the signal does change the library.
  hold_ = false;
  write_bytes(dir_ / "plain.opt", line);
  ASSERT_EQ(objlib({"-f", "plain.opt"}).status, 0);
  EXPECT_NE(file("t.lib"), old);
}

// objlink takes from an objlib library only the members that are needed:
// m_x refers to a name nothing defines and would fail the link.
TEST_F(LibraryTest, ObjlinkLinksAgainstTheLibrary) {
  put("main.obj", object("main", {"_main"}, {"_a"}));
  put("m_a.obj", object("m_a", {"_a"}, {"_b"}));
  put("m_b.obj", object("m_b", {"_b"}));
  put("m_x.obj", object("m_x", {"_x"}, {"_nowhere"}));
  ASSERT_EQ(objlib(args({"lib", "-a", "m_x,m_b,m_a"})).status, 0);
  RunResult r = run_tool("objlink", {"-XPLNK", "-cpu", "QC44010", "main.obj", "-l", "./lib.lib"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(LibraryHelpers, StampAndBackupName) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(kzobjlib::library_stamp(1772694489), "202603 5070809");  // 2026-03-05 07:08:09
  EXPECT_EQ(kzobjlib::backup_name("dir.v/lib"), "dir.v/lib.bak");
  EXPECT_EQ(kzobjlib::backup_name("a.b.lib"), "a.b.bak");
}

}  // namespace
}  // namespace objlib_test
