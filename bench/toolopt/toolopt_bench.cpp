// toolopt_bench (aid of bench/toolopt/run): 10,000 members (C, C++ and
// assembler, with defines and include lists) through the option model:
// load, option-file text, stored form, command line and templates each,
// timed in memory; then their option files written into DIR; and a
// Makefile in DIR with the same command lines, for make -n -B.
//   toolopt_bench DIR [COUNT]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/toolopt.h"
#include "kzsys/drives.h"

using namespace kzopt;

namespace {

struct Member {
  int tool, kind;
  std::string text, extra, source, option_file;
};

std::vector<Member> generate(int count, const std::string& win_dir) {
  std::vector<Member> out;
  for (int i = 0; i < count; ++i) {
    Member m;
    const int k = i % 3;
    m.tool = k == 2 ? 1 : 0;
    m.kind = k == 0 ? 1 : k == 1 ? 14 : 2;
    std::string defs = " -D N" + std::to_string(i) + "=" + std::to_string(i * 7) + " -D DEBUG -U OLD";
    std::string incs = " -I \"C:\\proj\\inc\" -I \"C:\\proj\\sub " + std::to_string(i % 50) + "\"";
    if (m.tool == 0) {
      m.text = "-O " + std::to_string(i % 5) + " -K LONGADDRESS -w 1 -g -Xdof -K NOUNROLL -K A1 -K SARG" + defs + incs;
      m.source = "C:\\proj\\src\\m" + std::to_string(i) + (k == 0 ? ".c" : ".cpp");
    } else {
      m.text = "-O 0 -linf ON -lsrc ON -pl 0 -pw 100 -tab 8 -w 2 -g -Xdof" + defs + incs;
      m.source = "C:\\proj\\src\\m" + std::to_string(i) + ".asm";
    }
    m.extra = i % 10 == 0 ? "-Zq " + std::to_string(i) : "";
    m.option_file = win_dir + "m" + std::to_string(i) + (m.tool == 0 ? ".opp" : ".ops");
    out.push_back(std::move(m));
  }
  return out;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Processor seconds of this process (user and system), which a loaded
// machine does not stretch the way it stretches elapsed time.
double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: toolopt_bench DIR [COUNT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
  const std::string win_dir = kzsys::from_native(dir) + "\\";
  std::vector<Member> members = generate(count, win_dir);
  std::vector<std::string> files(members.size()), lines(members.size());
  std::vector<char> buf(32768);

  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = cpu_seconds();
  size_t bytes = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    // Only the texts that loading may replace are copied.
    const Member& m = members[i];
    std::string text = m.text, extra = m.extra;
    std::unique_ptr<CTolOpt> o = KzFamily::CreateToolOption(m.tool);
    o->LoadOptionText(text, extra, 0, m.kind, nullptr);
    files[i] = o->GetOptionText(0, 0, 0);
    bytes += o->GetOptionText(1, 0, 0).size();
    o->GetCommandLine(m.source, m.option_file, "C:\\kv\\lib\\604\\604.csv", buf.data(), "",
                      static_cast<int>(buf.size()));
    lines[i] = buf.data();
    char t[260];
    o->GetOutputFileTemplate(t, sizeof t, 2, 0);
    o->GetOutputFileTemplate(t, sizeof t, 4, 0);
    o->GetListFileTemplate(t, sizeof t, 0);
    o->GetTpiFileTemplate(t, sizeof t);
    bytes += std::strlen(t);
  }
  const double mem = seconds_since(t0);
  const double mem_cpu = cpu_seconds() - c0;

  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = cpu_seconds();
  CTolOpt writer;
  for (size_t i = 0; i < members.size(); ++i)
    if (writer.WriteOptionFile(members[i].option_file, files[i]) != 1) return 1;
  const double write = seconds_since(t1);
  const double write_cpu = cpu_seconds() - c1;

  std::ofstream mk(dir + "/Makefile");
  mk << "all:";
  for (size_t i = 0; i < members.size(); ++i) mk << " m" << i << ".obj";
  mk << "\n";
  for (size_t i = 0; i < members.size(); ++i) {
    std::string line = lines[i];
    for (size_t p = 0; (p = line.find('$', p)) != std::string::npos; p += 2) line.insert(p, "$");
    mk << "m" << i << ".obj:\n\t" << line << "\n";
  }
  std::printf("toolopt  %d members  %.3f s in memory  %.0f members/s  (%zu bytes)\n", count, mem,
              mem > 0 ? count / mem : 0.0, bytes);
  std::printf("toolopt  %d members  %.3f s processor  %.0f members/s\n", count, mem_cpu,
              mem_cpu > 0 ? count / mem_cpu : 0.0);
  std::printf("toolopt  %d option files written  %.3f s  (%.3f s processor)\n", count, write, write_cpu);
  return 0;
}
