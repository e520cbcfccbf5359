// bench/emulinka: the LOAD timed inside one debug session. One session on
// the setup file (emulinka over LAN, as dbgcli opens it), then ROUNDS
// rounds, each LOADS runs of the command file LOADFILE (one LOAD) timed one
// by one: wall time and the process's processor time around the command,
// nothing of the session's start or end in it. Before the first round and
// after each round FLOORCMD runs (the lock-step floor of the LOAD's
// exchanges, replay_floor's figures read from its output), so each round
// sits between two floors of its own moment.
//
//   emuload_bench SUP LOADFILE LOADS ROUNDS FLOORCMD
//
// Prints per round "round K ours MS min MS median MS cpu MS replay MS peer
// MS mean-replay MS mean-peer MS": ours the mean wall time of a LOAD, min
// the fastest, median the median one, cpu the mean processor time; the
// floor's figures each the mean of the ones before and after the round
// (the best replay, the bare client on the peer, the means of their rounds).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "debug_session.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/session_project.h"

namespace {

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The floor command's figures ("NAME MS" pairs of its lines, replay_floor's
// form) for the names asked; a name it does not print is -1.
std::vector<double> floorFigures(const std::string& command, const std::vector<std::string>& names) {
  std::vector<double> v(names.size(), -1);
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return v;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream words(line);
    std::string name, value;
    while (words >> name >> value)
      for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) v[i] = std::atof(value.c_str());
  }
  ::pclose(p);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: emuload_bench SUP LOADFILE LOADS ROUNDS FLOORCMD\n");
    return 2;
  }
  const std::string loadFile = argv[2];
  const int loads = std::max(1, std::atoi(argv[3]));
  const int rounds = std::max(1, std::atoi(argv[4]));
  const std::string floorCommand = argv[5];
  DebugSessionOptions options;
  options.cpu.clear();
  options.sup = argv[1];
  options.trust = true;
  options.toolRoot = DebugSession::DefaultToolRoot();
  options.out = stderr;
  options.in = nullptr;
  options.projectExports = DebugSessionProjectExport;
  options.startCheckModule = DebugSessionStandInCheck;
  DebugSession session;
  if (session.Start(options) != 0) {
    std::fprintf(stderr, "emuload_bench: the debug session did not start: %s\n", session.StartError().c_str());
    return 1;
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  HeadlessCoreUi ui(sink, nullptr);
  ui.trustProjects = true;
  SetCoreUi(&ui);
  CoreCmdCore& core = TheCoreCmdCore();
  core.ResetRunState();
  // One LOAD before the rounds: the first one's page faults and caches.
  if (core.RunCommandFile(loadFile.c_str()) != 0 || core.FailedCommands() > 0) {
    std::fprintf(stderr, "emuload_bench: the LOAD failed\n");
    return 1;
  }
  // The best replay, the bare client on the peer, and their means.
  const std::vector<std::string> names{"replay", "peer", "mean-replay", "mean-peer"};
  std::vector<double> before = floorFigures(floorCommand, names);
  for (int r = 0; r < rounds; ++r) {
    double wall = 0, cpu = 0;
    std::vector<double> each;
    for (int i = 0; i < loads; ++i) {
      const double c0 = cpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      const int rc = core.RunCommandFile(loadFile.c_str());
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = cpuMs();
      if (rc != 0 || core.FailedCommands() > 0) {
        std::fprintf(stderr, "emuload_bench: the LOAD failed\n");
        return 1;
      }
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      wall += ms;
      each.push_back(ms);
      cpu += c1 - c0;
    }
    const std::vector<double> after = floorFigures(floorCommand, names);
    std::sort(each.begin(), each.end());
    std::printf("round %d ours %.3f min %.3f median %.3f cpu %.3f", r + 1, wall / loads, each.front(),
                each[each.size() / 2], cpu / loads);
    // Each floor figure the mean of the ones before and after the round.
    for (size_t i = 0; i < names.size(); ++i) std::printf(" %s %.3f", names[i].c_str(), (before[i] + after[i]) / 2);
    std::printf("\n");
    std::fflush(stdout);
    before = after;
  }
  SetCoreUi(nullptr);
  session.End();
  std::fclose(sink);
  return 0;
}
