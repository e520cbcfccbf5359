// A stand-in for srecadjust and hexadjust in the converter's stop tests: it
// reads the option file that the converter hands it (-f FILE), writes the
// output named there when FAKE_ADJUST_WRITE is set (as an adjuster that has
// finished its file), writes its pid to FAKE_ADJUST_STARTED, and then waits
// to be stopped.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  std::string options;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "-f") options = argv[i + 1];
  std::ifstream in(options);
  std::string line, output;
  while (std::getline(in, line))
    if (line.rfind("-o \"", 0) == 0 && line.size() > 5) output = line.substr(4, line.size() - 5);
  if (std::getenv("FAKE_ADJUST_WRITE") && !output.empty()) std::ofstream(output) << "written by the adjuster\n";
  if (const char* started = std::getenv("FAKE_ADJUST_STARTED")) {
    std::ofstream(std::string(started) + ".part") << ::getpid() << "\n";
    std::rename((std::string(started) + ".part").c_str(), started);
  }
  for (int i = 0; i < 600; ++i) ::sleep(1);
  return 0;
}
