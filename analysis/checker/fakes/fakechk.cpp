// Test fake of the checker driver and the compiler drivers (installed in
// a test's tool root as bin/chkdrive, bin/ccdrive and bin/ccdrive817). It
// logs its name, working folder and words, one a line, to KZ_FAKECHK_LOG;
// writes its error output (--error_output or -@error_output) from
// KZ_FAKECHK_DIR/<name>.<source base>.err and its declaration file
// (--header_file_name) from <name>.<source's folder name>.<base>.dec, else
// <name>.<base>.dec; and ends with the status in
// <name>.<base>.status (default 0). With <name>.<base>.hold present it says
// "started" into the FIFO KZ_FAKECHK_NOTIFY and waits until the FIFO
// KZ_FAKECHK_RELEASE is opened for writing.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string env(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}

std::string read_all(const std::string& p, bool* found = nullptr) {
  std::ifstream in(p, std::ios::binary);
  if (found) *found = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string name = self.substr(self.rfind('/') + 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  char cwd[PATH_MAX] = "";
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  if (std::string log = env("KZ_FAKECHK_LOG"); !log.empty()) {
    std::ofstream out(log, std::ios::app);
    out << name << "\ncwd " << cwd << "\n";
    for (const std::string& a : args) out << a << "\n";
  }
  std::string err, dec;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--error_output" || args[i] == "-@error_output") err = args[i + 1];
    if (args[i] == "--header_file_name") dec = args[i + 1];
  }
  std::string source = args.empty() ? "" : args.back();
  if (source.size() > 2 && source[1] == ',') source = source.substr(2);
  std::string base = source.substr(source.rfind('/') + 1);
  base = base.substr(0, base.rfind('.'));
  std::string stem = env("KZ_FAKECHK_DIR") + "/" + name + "." + base + ".";
  if (!err.empty()) std::ofstream(err, std::ios::binary) << read_all(stem + "err");
  if (!dec.empty()) {
    std::string folder = source.substr(0, source.rfind('/') == std::string::npos ? 0 : source.rfind('/'));
    folder = folder.substr(folder.rfind('/') + 1);
    bool own = false;
    std::string text = read_all(env("KZ_FAKECHK_DIR") + "/" + name + "." + folder + "." + base + ".dec", &own);
    std::ofstream(dec, std::ios::binary) << (own ? text : read_all(stem + "dec"));
  }
  bool hold = false;
  read_all(stem + "hold", &hold);
  if (hold) {
    int fd = ::open(env("KZ_FAKECHK_NOTIFY").c_str(), O_WRONLY);
    if (fd >= 0) {
      ssize_t n = ::write(fd, "started\n", 8);
      (void)n;
      ::close(fd);
    }
    int rd = ::open(env("KZ_FAKECHK_RELEASE").c_str(), O_RDONLY);
    if (rd >= 0) ::close(rd);
  }
  bool found = false;
  std::string status = read_all(stem + "status", &found);
  return found ? std::atoi(status.c_str()) : 0;
}
