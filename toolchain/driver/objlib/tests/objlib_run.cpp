// The librarian test fixture: scratch folders, running the built tools with
// their output captured, and a small independent parser of library files.
#include "objlib_run.h"

#include <algorithm>
#include <fstream>

namespace objlib_test {

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

uint32_t be32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

namespace {

uint32_t be16(const std::string& s, size_t at) {
  return at + 2 > s.size() ? 0 : uint32_t{static_cast<uint8_t>(s[at])} << 8 | static_cast<uint8_t>(s[at + 1]);
}

// Checks the frame at at (length field of width bytes) and returns its body.
std::string body_at(const std::string& b, size_t at, int type, int width) {
  EXPECT_LT(at, b.size());
  if (at >= b.size()) return {};
  EXPECT_EQ(static_cast<uint8_t>(b[at]), type) << "at " << at;
  uint32_t len = width == 2 ? be16(b, at + 1) : be32(b, at + 1);
  EXPECT_LE(at + len, b.size());
  if (at + len > b.size() || len < static_cast<uint32_t>(width) + 2) return {};
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < len; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(b[at + i]));
  EXPECT_EQ(static_cast<uint8_t>(~sum), static_cast<uint8_t>(b[at + len - 1])) << "checksum at " << at;
  return b.substr(at + 1 + width, len - width - 2);
}

}  // namespace

LibFile parse_library(const std::string& b) {
  LibFile lib;
  std::string h = body_at(b, 0, 0xE0, 2);
  if (h.size() < 45) {
    ADD_FAILURE() << "short header";
    return lib;
  }
  lib.header_length = be16(b, 1);
  lib.version = static_cast<uint8_t>(h[0]);
  lib.created = h.substr(1, 14);
  lib.revised = h.substr(15, 14);
  lib.members = be32(h, 29);
  lib.symbols = be32(h, 33);
  lib.dict_offset = be32(h, 37);
  lib.cpu = h.substr(45, be32(h, 41));
  size_t dir_at = (lib.header_length + 15) / 16 * 16;
  if (lib.members) {
    std::string d = body_at(b, dir_at, 0xE2, 4);
    for (size_t at = 0; at + 31 <= d.size();) {
      DirEntry e;
      e.stamp = d.substr(at, 14);
      e.generation = static_cast<uint8_t>(d[at + 14]);
      e.offset = be32(d, at + 15);
      e.size = be32(d, at + 19);
      e.symbols = be32(d, at + 23);
      e.name = d.substr(at + 31, be32(d, at + 27));
      at += 31 + e.name.size();
      lib.dir.push_back(e);
    }
  }
  if (lib.symbols) {
    std::string d = body_at(b, lib.dict_offset, 0xE4, 4);
    for (size_t at = 0; at + 8 <= d.size();) {
      DictEntry e;
      e.member = be32(d, at);
      e.name = d.substr(at + 8, be32(d, at + 4));
      at += 8 + e.name.size();
      lib.dict.push_back(e);
    }
  }
  return lib;
}

kzobj::Module object(const std::string& name, const std::vector<std::string>& defs,
                     const std::vector<std::string>& refs, const std::string& cpu) {
  kzobj::Module m = kzobj::object(name);
  m.cpu = cpu;
  kzobj::Unit& u = m.units[0];
  u.kind = 1;
  u.section("P", kzobj::kCode, 4).text = {0, 0, 0, 0};
  for (const std::string& d : defs) u.define(d, 0, 0);
  for (const std::string& r : refs) u.refer(r);
  return m;
}

std::string object_bytes(const kzobj::Module& m, const std::vector<kzobj::Bytes>& before_end) {
  kzobj::Bytes b = kzobj::write_module(m);
  std::string s(b.begin(), b.end());
  std::string extra;
  for (const kzobj::Bytes& r : before_end) extra.append(r.begin(), r.end());
  s.insert(s.size() - 6, extra);  // before the six-byte end record
  return s;
}

void ObjlibTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  home_ = fs::current_path();
  dir_ = fs::absolute(fs::path("e2e") / name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void ObjlibTest::TearDown() {}

std::vector<std::string> ObjlibTest::folder() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both streams are kept beside the test folder (NAME.out, NAME.err), so the
// folder holds only what the tool wrote; the result joins them.
RunResult ObjlibTest::run_tool(const std::string& tool, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir_.string(), "OPT=" + dir_.string()};
  o.env.insert(o.env.end(), env.begin(), env.end());
  o.cwd = dir_;
  o.out_file = dir_.parent_path() / (dir_.filename().string() + ".out");
  o.err_file = dir_.parent_path() / (dir_.filename().string() + ".err");
  std::vector<std::string> argv = {kztest::tool_path(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  last_pid_ = kztest::start(argv, o);
  RunResult r;
  if (hold_) return r;
  kztest::RunResult k = kztest::finish(last_pid_, o);
  r.status = k.status;
  r.out = k.out + k.err;
  return r;
}

int ObjlibTest::wait_for(pid_t pid) { return pid > 0 ? kzsys::wait_process(pid) : -1; }

}  // namespace objlib_test
