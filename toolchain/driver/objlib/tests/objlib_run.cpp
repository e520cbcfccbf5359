// The librarian test fixture: scratch folders, running the built tools with
// their output captured, and a small independent parser of library files.
#include "objlib_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace objlib_test {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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

RunResult ObjlibTest::run_tool(const std::string& tool, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  const char* root = std::getenv("KVTOOL");
  std::string program = std::string(root ? root : "") + "/bin/" + tool;
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    vars[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  vars["TMP"] = dir_.string();
  vars["OPT"] = dir_.string();
  for (const std::string& x : env) {
    size_t eq = x.find('=');
    if (eq == std::string::npos) vars.erase(x);
    else vars[x.substr(0, eq)] = x.substr(eq + 1);
  }
  std::vector<std::string> env_s, argv_s = {program};
  for (const auto& [k, v] : vars) env_s.push_back(k + "=" + v);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  fs::path out = dir_.parent_path() / (dir_.filename().string() + ".out");
  RunResult r;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || chdir(dir_.c_str()) != 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  last_pid_ = pid;
  if (hold_) return r;
  r.status = wait_for(pid);
  r.out = read_file(out);
  return r;
}

int ObjlibTest::wait_for(pid_t pid) {
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace objlib_test
