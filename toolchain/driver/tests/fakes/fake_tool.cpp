// A stand-in for the tools ccdrive runs (cccore, asmopt, objasm, objlink),
// chosen by the name it is started under. It appends "== tool" and its
// option file to $FAKE_LOG, writes the output file the driver names, and:
//   FAKE_FAIL=tool:text:status  ends with status when its option file holds
//                               text (before writing any output)
//   FAKE_STOP=tool:event        sets the named event and waits for SIGINT
//                               (then ends with 3)
// cccore makes an empty instantiation file when it is given --ii_file, and
// writes the file that FAKE_CC_OUTPUT names as its output when it is set.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzsys/event.h"

namespace {

void on_int(int) { _exit(3); }

std::string read_all(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The entries of a quoted-form option file, unescaped.
std::vector<std::string> entries(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string e;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') continue;
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      e += line[i];
    }
    out.push_back(e);
  }
  return out;
}

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tool = argv[0];
  tool = tool.substr(tool.rfind('/') + 1);
  std::string optfile, output;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-f" && i + 1 < argc) optfile = argv[++i];
    else if (a == "-o" && i + 1 < argc) output = argv[++i];
    else rest.push_back(a);
  }
  const std::string opts = read_all(optfile);
  if (const char* log = std::getenv("FAKE_LOG")) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << "== " << tool << "\n" << opts;
  }
  if (const char* fail = std::getenv("FAKE_FAIL")) {
    const std::string f = fail;
    const size_t a = f.find(':'), b = f.rfind(':');
    if (a != std::string::npos && b > a && f.substr(0, a) == tool &&
        opts.find(f.substr(a + 1, b - a - 1)) != std::string::npos)
      return std::atoi(f.c_str() + b + 1);
  }
  if (const char* stop = std::getenv("FAKE_STOP")) {
    const std::string f = stop;
    const size_t a = f.find(':');
    if (a != std::string::npos && f.substr(0, a) == tool) {
      signal(SIGINT, on_int);
      if (auto ev = kzsys::NamedEvent::open(f.substr(a + 1))) ev->set();
      for (;;) pause();
    }
  }
  if (tool == "cccore") {
    const std::vector<std::string> e = entries(opts);
    std::string source;
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i] == "--" && i > 0) source = e[i - 1];
      if (e[i] == "--ii_file" && i + 1 < e.size()) write(e[i + 1], "");
    }
    const char* made = std::getenv("FAKE_CC_OUTPUT");
    if (!e.empty()) write(e.back(), made && *made ? read_all(made) : "; compiled " + source + "\n");
  } else if (tool == "asmopt" || tool == "objasm") {
    if (!rest.empty()) write(output, read_all(rest.back()) + "; " + tool + "\n");
  } else if (tool == "objlink") {
    write(output, "linked\n");
  }
  return 0;
}
