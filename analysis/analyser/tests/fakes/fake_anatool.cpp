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
// $FAKE_ANATOOL_STAMP names a file that gets the monotonic time
// (nanoseconds) of the call's end. The source's lines '#include "NAME"' name its includes (NAME in
// the source's folder): an argument "-Hf=FILE" writes their paths into
// FILE, one a line; the database's "#mac" record lists them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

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

void le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// {length, kind 16|17, 0, id, name padded to 4}.
std::string file_entry(uint16_t kind, const std::string& name) {
  std::string body(4, '\0');
  body += name;
  body += '\0';
  while (body.size() % 4) body += '\0';
  std::string e;
  le32(e, static_cast<uint32_t>(8 + body.size()));
  e += static_cast<char>(kind);
  e += std::string(3, '\0');
  return e + body;
}

std::string record(const char* tag, const std::string& payload) {
  std::string r;
  le32(r, static_cast<uint32_t>(8 + payload.size()));
  return r + tag + payload;
}

std::vector<std::string> includes_of(const std::string& source) {
  std::vector<std::string> out;
  std::ifstream in(source);
  const std::string folder = source.substr(0, source.find_last_of('/') + 1);
  for (std::string line; std::getline(in, line);) {
    const size_t q = line.find("#include \"");
    if (q != 0) continue;
    const size_t end = line.find('"', 10);
    if (end != std::string::npos) out.push_back(folder + line.substr(10, end - 10));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  self = self.substr(self.find_last_of('/') == std::string::npos ? 0 : self.find_last_of('/') + 1);
  std::string line = self, dir, trace;
  for (int i = 1; i < argc; ++i) {
    line += '\t';
    line += argv[i];
    if (std::strncmp(argv[i], "-dir=", 5) == 0) dir = argv[i] + 5;
    if (std::strncmp(argv[i], "-Hf=", 4) == 0) trace = argv[i] + 4;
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
  const std::vector<std::string> includes = includes_of(source);
  if (!trace.empty() && !holds(source, "FAKE_ANATOOL_KEEP")) {
    if (FILE* f = std::fopen(trace.c_str(), "w")) {
      for (const std::string& i : includes) std::fprintf(f, "%s\n", i.c_str());
      std::fclose(f);
    }
  }
  if (!dir.empty() && !holds(source, "FAKE_ANATOOL_KEEP")) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string db = dir + base_of(source) + ".q", tmp = db + ".tmp";
    std::string files = file_entry(16, source);
    for (const std::string& i : includes) files += file_entry(17, i);
    files += std::string(4, '\0');
    std::string mac;
    le32(mac, static_cast<uint32_t>(8 + files.size()));
    le32(mac, 1);
    mac += files;
    mac += std::string(4, '\0');
    const std::string body = record("#C  ", "") + record("#mac", mac) + std::string(4, '\0') + "####";
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
      std::fwrite(body.data(), 1, body.size(), f);
      std::fclose(f);
      std::rename(tmp.c_str(), db.c_str());
    }
  }
  std::printf("out %s\n*** %s(1) W1001C: fake", self.c_str(), source.c_str());
  std::fflush(stdout);
  // The monotonic time of the end, for the benchmarks that time what follows it.
  if (const char* stamp = std::getenv("FAKE_ANATOOL_STAMP")) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* f = std::fopen(stamp, "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(f);
    }
  }
  return holds(source, "FAKE_ANATOOL_FAIL") ? 3 : 0;
}
