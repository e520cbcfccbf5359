// Test fakes of the outside front end and converter (fake_srcfront,
// fake_ilconv; KZ_FAKE_PHASE names which). Each logs its words, one a
// line after a line with its phase name, to KZ_FAKE_PHASE_LOG; writes its
// output files from KZ_FAKE_PHASE_DIR/<phase>.<source base>.<slot> (empty
// when absent); and ends with the status in <phase>.<base>.status (default
// 0). A status file holding "block" makes it tell KZ_FAKE_PHASE_NOTIFY (a
// FIFO) that it started and wait until it is stopped by a signal; "kill"
// makes it end by SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string read_all(const std::string& path, bool* found = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (found) *found = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_all(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::string base_of(const std::string& source) {
  size_t slash = source.rfind('/');
  std::string b = slash == std::string::npos ? source : source.substr(slash + 1);
  size_t dot = b.rfind('.');
  return dot == std::string::npos ? b : b.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string phase = KZ_FAKE_PHASE;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string log = env("KZ_FAKE_PHASE_LOG"); !log.empty()) {
    std::ofstream out(log, std::ios::app);
    out << phase << "\n";
    for (const std::string& a : args) out << a << "\n";
  }
  std::string dir = env("KZ_FAKE_PHASE_DIR");
  std::string base;
  // Output files and the slot of the work-file table each one is.
  std::vector<std::pair<std::string, int>> outputs;
  if (phase == "srcfront") {
    base = args.empty() ? "" : base_of(args.back());
    bool logic = false;
    for (const std::string& a : args) logic = logic || a == "-E";
    for (const std::string& a : args) {
      if (a.rfind("--zvalg=", 0) == 0) outputs.push_back({a.substr(8), 1});
      else if (a.rfind("-o", 0) == 0 && a.size() > 2) outputs.push_back({a.substr(2), logic ? 2 : 0});
    }
  } else {
    // The converter learns the source from the front end's output.
    std::string in = args.empty() ? "" : read_all(args.back());
    if (in.rfind("FAKE-SOURCE ", 0) == 0) base = in.substr(12, in.find('\n') - 12);
    for (const std::string& a : args) {
      if (a.rfind("-zva=mc=", 0) == 0) outputs.push_back({a.substr(8), 3});
      if (a.rfind("-zva=xr=", 0) == 0) outputs.push_back({a.substr(8), 4});
      if (a.rfind("-zva=dt=", 0) == 0) outputs.push_back({a.substr(8), 5});
    }
  }
  std::string stem = dir + "/" + phase + "." + base + ".";
  for (const auto& [path, slot] : outputs) {
    std::string data = read_all(stem + std::to_string(slot));
    if (phase == "srcfront" && slot == 0) data = "FAKE-SOURCE " + base + "\n" + data;
    write_all(path, data);
  }
  bool found = false;
  std::string status = read_all(stem + "status", &found);
  if (found && status.rfind("kill", 0) == 0) ::kill(::getpid(), SIGKILL);
  if (found && status.rfind("block", 0) == 0) {
    int fd = ::open(env("KZ_FAKE_PHASE_NOTIFY").c_str(), O_WRONLY);
    std::string line = phase + " " + base + " " + std::to_string(::getpid()) + "\n";
    if (fd >= 0) {
      ssize_t n = ::write(fd, line.data(), line.size());
      (void)n;
      ::close(fd);
    }
    for (;;) ::pause();
  }
  return found ? std::atoi(status.c_str()) : 0;
}
