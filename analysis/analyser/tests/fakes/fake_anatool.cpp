// fake_anatool: stands for anadrive and the compiler drivers in the tests
// of the analyser's runs (linked as bin/anadrive, bin/ccdrive ... of a test
// tool root). Each call appends one line to $FAKE_ANATOOL_LOG: its own
// name and its arguments, tab-separated. It prints "out NAME" and a
// message line for its last argument (the source), the last line without a
// line end. An analysis call (an argument "-dir=FOLDER") writes the
// source's database FOLDER/BASE.q. The source chooses what else happens:
// one whose path holds $FAKE_ANATOOL_FAIL ends with status 3 after its
// output; one holding $FAKE_ANATOOL_KEEP leaves its database alone; one
// holding $FAKE_ANATOOL_BLOCK prints a line "blocking" (and a message line,
// so that the line is complete for the reader) and waits until it is
// ended; one holding $FAKE_ANATOOL_GATE_FOR waits until the pipe
// $FAKE_ANATOOL_GATE has been written and closed by the test.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool holds(const std::string& s, const char* var) {
  const char* v = std::getenv(var);
  return v && *v && s.find(v) != std::string::npos;
}

std::string base_of(const std::string& p) {
  std::string b = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  const size_t dot = b.rfind('.');
  return dot == std::string::npos ? b : b.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  self = self.substr(self.find_last_of('/') == std::string::npos ? 0 : self.find_last_of('/') + 1);
  std::string line = self, dir;
  for (int i = 1; i < argc; ++i) {
    line += '\t';
    line += argv[i];
    if (std::strncmp(argv[i], "-dir=", 5) == 0) dir = argv[i] + 5;
  }
  line += '\n';
  if (const char* log = std::getenv("FAKE_ANATOOL_LOG")) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      if (::write(fd, line.data(), line.size()) < 0) return 9;
      ::close(fd);
    }
  }
  const std::string source = argc > 1 ? argv[argc - 1] : "";
  if (holds(source, "FAKE_ANATOOL_BLOCK")) {
    std::printf("blocking\n*** waiting(0) I0001C: to be ended\n");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  if (holds(source, "FAKE_ANATOOL_GATE_FOR")) {
    if (const char* gate = std::getenv("FAKE_ANATOOL_GATE")) {
      const int fd = ::open(gate, O_RDONLY);
      char b[64];
      while (fd >= 0 && ::read(fd, b, sizeof b) > 0) {
      }
      if (fd >= 0) ::close(fd);
    }
  }
  if (!dir.empty() && !holds(source, "FAKE_ANATOOL_KEEP")) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string db = dir + base_of(source) + ".q", tmp = db + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
      std::fputs("#C  ", f);
      std::fclose(f);
      std::rename(tmp.c_str(), db.c_str());
    }
  }
  std::printf("out %s\n*** %s(1) W1001C: fake", self.c_str(), source.c_str());
  std::fflush(stdout);
  return holds(source, "FAKE_ANATOOL_FAIL") ? 3 : 0;
}
